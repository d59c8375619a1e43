#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/WorldLink.h"

using vrk::ge::Company;
using vrk::ge::CompanyConstants;
using vrk::ge::Corporation;
using vrk::ge::Executive;
using vrk::ge::GameObjectImpl;
using vrk::ge::GameObjMgr;
using vrk::ge::Mgr;
using vrk::ge::WorldLink;
using worldtest::Bytes;

namespace {

constexpr int32_t ADMIN = CompanyConstants::ADMIN;
constexpr int32_t PRODUCT = CompanyConstants::PRODUCT;
constexpr int32_t LEGAL = CompanyConstants::LEGAL;

using Watched = std::vector<std::weak_ptr<GameObjectImpl>>;

// The lifetime of a game's objects through what the screens do between games: the main
// menu resets the registry before every selection, a new game drops the previous world, a
// load replaces it.
class GameObjMgrWorldTest : public worldtest::CorporationGameFixture {
protected:
    // A game on the board: two corporations, each with a headquarters and a branch wired
    // to it, an executive running each headquarters, a branch run by an executive who has
    // already left the registry, and an executive in the pool. Returns the number of
    // departments of seat 0.
    int32_t setUpGame(int32_t variant) {
        market = state->getMarket();
        for (int32_t s = 0; s < 2; ++s) {
            Corporation* corp = seat(s, "W" + std::to_string(s));
            const int32_t x = 6 + 4 * s + variant % 2;
            Company* hq = place(*corp, x, 8, {ADMIN, PRODUCT});
            Company* branch = place(*corp, x, 10, {PRODUCT, LEGAL, PRODUCT}, hq);
            hq->addExecutive(makeExec(2).get());
            branch->addExecutive(makeExec(3).get());
            Executive::removeExec(branch->getExecutive());
        }
        state->addExecToPool(makeExec(1).get());
        return state->getCorp(0)->getNumDepts();
    }

    // Reads through every link from the state to the world it holds, as the game would
    // (the sanitizer sees a freed object); the number of departments of seat 0.
    int32_t readWorld() {
        vrk::ge::Market* board = state->getMarket();
        board->calcOwners();
        for (int32_t s = 0; s < 2; ++s) {
            for (Company* c : state->getCorp(s)->getCompVector()) {
                EXPECT_EQ(board->getTile(c->getX(), c->getY())->getCompany(), c);
                // A saved game carries no executive who had left the registry.
                if (const Executive* e = c->getExecutive()) {
                    EXPECT_GT(e->getLevel(), 0);
                }
            }
        }
        return state->getCorp(0)->getNumDepts();
    }

    // The registered objects that a registry reset drops: the world of the game.
    static Watched gameObjects(bool withPlayers = true) {
        Watched out;
        for (int32_t id = 0; id < GameObjMgr::PLYR_RANGE_SIZE; ++id) {
            GameObjectImpl* o = registry().getObject(id);
            if (!o || o->survivesReset() || (!withPlayers && dynamic_cast<vrk::ge::Player*>(o))) continue;
            out.push_back(std::static_pointer_cast<GameObjectImpl>(o->shared_from_this()));
        }
        return out;
    }
    static int live(const Watched& watched) {
        int n = 0;
        for (const auto& w : watched) n += !w.expired();
        return n;
    }

    // What the main menu does to the registry before each selection.
    static void menuReset() { registry().reset(); }
    static void newGame() {
        iotest::LogCapture quiet;
        ASSERT_TRUE(Mgr::getGameMgr()->createGame());
    }
    static Bytes saveGame() {
        bool failed = true;
        iotest::LogCapture quiet;
        Bytes b = bytesOf([](auto& out) { Mgr::saveGameState(out); }, &failed);
        EXPECT_FALSE(failed);
        return b;
    }
};

TEST_F(GameObjMgrWorldTest, ResetsOfTheRegistryFreeNothingThatTheStateReaches) {
    const int32_t depts = setUpGame(0);
    const Watched world = gameObjects(false);
    ASSERT_GT(world.size(), 10u);
    for (int i = 0; i < 3; ++i) menuReset();
    EXPECT_EQ(live(world), static_cast<int>(world.size()));
    EXPECT_EQ(readWorld(), depts);

    newGame();
    EXPECT_EQ(live(world), 0);
    EXPECT_EQ(state->getCorp(0)->getNumCompanies(), 0);
    EXPECT_EQ(readWorld(), 0);
}

TEST_F(GameObjMgrWorldTest, TheMainMenuSequenceFreesEachWorldOnceReplaced) {
    const int32_t savedDepts = setUpGame(0);
    const Bytes saved = saveGame();
    const Watched first = gameObjects(false);
    menuReset();
    menuReset();
    EXPECT_EQ(readWorld(), savedDepts);
    EXPECT_EQ(live(first), static_cast<int>(first.size()));

    newGame();
    EXPECT_EQ(live(first), 0);
    setUpGame(1);
    const Watched second = gameObjects(false);
    menuReset();
    menuReset();
    EXPECT_EQ(live(second), static_cast<int>(second.size()));

    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(Mgr::loadGameState(saved));
    }
    EXPECT_EQ(live(second), 0);
    EXPECT_EQ(readWorld(), savedDepts);
    // Everything the loaded state reaches is registered: it is the new world.
    for (Company* c : state->getCorp(0)->getCompVector()) EXPECT_EQ(registry().getObject(c->getID()), c);

    const Watched loaded = gameObjects(false);
    menuReset();
    menuReset();
    EXPECT_EQ(readWorld(), savedDepts);
    newGame();
    EXPECT_EQ(live(loaded), 0);
}

TEST_F(GameObjMgrWorldTest, TwentyNewGamesEachFreeThePreviousWorld) {
    for (int game = 0; game < 20; ++game) {
        setUpGame(game);
        const Watched world = gameObjects();
        menuReset();
        const int32_t survivors = registry().size();
        // A new game: the state drops the world, then the player manager seats new players.
        newGame();
        Mgr::getPlayerMgr()->newGame();
        EXPECT_EQ(live(world), 0) << "game " << game;
        EXPECT_EQ(registry().size(), survivors + 6);
    }
}

// A link kept outside the world (a screen's) lets go at the world's end, the menu's reset for
// a new game or a load, also of a corporation that the reset keeps for the next game; one
// taken in the new world holds. A link to an object that is gone reads null as well.
TEST_F(GameObjMgrWorldTest, LinksFromOutsideLetGoWhenTheWorldEnds) {
    setUpGame(0);
    const Bytes saved = saveGame();
    Company* company = state->getCorp(0)->getCompVector().front();
    WorldLink<Company> companyLink = company;
    WorldLink<Corporation> corpLink = state->getCorp(0);
    EXPECT_EQ(companyLink, company);
    EXPECT_EQ(companyLink->getOwner(), 0);
    menuReset();
    EXPECT_EQ(companyLink.get(), nullptr);
    EXPECT_EQ(corpLink.get(), nullptr);
    EXPECT_THROW(companyLink->getOwner(), platform::NullPointerException);

    newGame();
    setUpGame(1);
    corpLink = state->getCorp(0);
    std::vector<WorldLink<Company>> companies(1, state->getCorp(0)->getCompVector().front());
    ASSERT_EQ(corpLink, state->getCorp(0));
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(Mgr::loadGameState(saved));
    }
    EXPECT_EQ(corpLink.get(), nullptr);
    EXPECT_EQ(vrk::ge::linkedObjects(companies), std::vector<Company*>{nullptr});
    corpLink = state->getCorp(0);
    EXPECT_EQ(corpLink, state->getCorp(0));

    auto unregistered = std::make_shared<Executive>();
    WorldLink<Executive> execLink = unregistered.get();
    EXPECT_EQ(execLink, unregistered.get());
    unregistered.reset();
    EXPECT_EQ(execLink.get(), nullptr);
}

}  // namespace
