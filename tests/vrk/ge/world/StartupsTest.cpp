#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::util::HashVector;
using CC = vrk::ge::CompanyConstants;

namespace {

// The startups of a game state on this machine, the host, on a board whose squares are all
// active. Each pass draws through a results table that a test may fill beforehand, as a
// client's replay does.
class StartupsTest : public worldtest::CorporationGameFixture {
protected:
    // A startup of the types standing at (x, y) with that much cash.
    Company* startup(std::initializer_list<int32_t> types, int32_t x, int32_t y, int32_t cash = 0) {
        auto c = makeCompany(types);
        c->setX(x);
        c->setY(y);
        EXPECT_TRUE(market->addCompany(x, y, c.get(), true));
        state->changeToStartup(c.get());
        c->addCash(cash - c->getCash());
        made.push_back(c);
        return c.get();
    }
    static HashVector preset(std::initializer_list<std::pair<std::string, int32_t>> draws) {
        HashVector results;
        for (const auto& [key, value] : draws) results.addWithKey(Value(key), value);
        return results;
    }
    static std::vector<std::string> keysOf(const HashVector& results) {
        std::vector<std::string> keys;
        for (const Value& k : results.getKeyVector()) keys.push_back(k.asString());
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    static bool registered(const Company* c) { return vrk::ge::Mgr::getGameObjMgr()->getObject(c->getID()) == c; }

    std::vector<std::shared_ptr<Company>> made;
};

TEST_F(StartupsTest, ANewStartupDrawsItsDepartmentAndTileUnderItsNumber) {
    // Startup 1: research (1 on the first die), a miss off the board, then the centre.
    HashVector results = preset({{"newSU10", 1}, {"newSU11", 1}, {"newSU12", 1}, {"newSU13", 11}, {"newSU14", 11}});
    state->placeStartup(results);
    EXPECT_EQ(keysOf(results), (std::vector<std::string>{"SUID", "newSU10", "newSU11", "newSU12", "newSU13", "newSU14"}));
    const auto su = results.getWithKey(Value("SUID")).as<Company>();
    ASSERT_NE(su, nullptr);
    ASSERT_EQ(state->getStartups().size(), 1u);
    Company& placed = *state->getStartups()[0];
    EXPECT_TRUE(registered(&placed));
    for (const Company* c : {su.get(), &placed}) {
        EXPECT_EQ(c->getID(), placed.getID());
        EXPECT_EQ(c->getName(), "S 1");
        EXPECT_EQ(c->getDeptTypeAt(0), CC::RES_AND_DEV);
        EXPECT_EQ(std::make_pair(c->getX(), c->getY()), std::make_pair(10, 10));
        EXPECT_EQ(c->getOwner(), vrk::ge::Corporation::STARTUP);
    }
    // The clients get it as it was placed: what the rest of the phase does to it, their
    // replay does again.
    const int32_t cash = su->getCash();
    placed.addCash(300);
    EXPECT_EQ(su->getCash(), cash);
}

TEST_F(StartupsTest, AStartupWithoutAFreeTileLeavesTheRegistryAndItsNumberStaysUsed) {
    HashVector results;
    for (int32_t i = 1; i <= 2 * vrk::ge::QLZState::STARTUP_PLACEMENT_TRIES; ++i)
        results.addWithKey(Value("newSU1" + std::to_string(i)), 1);  // (0, 0), off the board
    state->placeStartup(results);
    const auto lost = results.getWithKey(Value("SUID")).as<Company>();
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(state->getStartups().empty());
    EXPECT_FALSE(registered(lost.get()));
    EXPECT_EQ(vrk::ge::Mgr::getGameObjMgr()->getObject(lost->getDeptAt(0)->getID()), nullptr);

    // A startup that the host placed under number 7 moves the numbers on past it.
    auto received = makeCompany({CC::PRODUCT}, "S 7");
    received->setName("S 7", 7);
    received->setOwner(vrk::ge::Corporation::STARTUP);
    received->setX(10);
    received->setY(10);
    state->newStartup(received.get());
    EXPECT_EQ(state->getStartups(), std::vector<Company*>{received.get()});
    EXPECT_TRUE(registered(received.get()));
    HashVector next;
    state->placeStartup(next);
    EXPECT_TRUE(next.containsKey(Value("newSU80")));
}

TEST_F(StartupsTest, TheStartupsRoundDrawsUnderOneCounter) {
    // Without startups: no improvement, and the new-startup die is the first of the pass.
    HashVector none = preset({{"opS0", 100}});
    state->operateStartups(none);
    EXPECT_EQ(keysOf(none), std::vector<std::string>{"opS0"});

    startup({CC::PRODUCT}, 10, 10);
    Company* b = startup({CC::PRODUCT, CC::RES_AND_DEV}, 12, 4);
    // opS0: which startup improves; opS1: the kind (a product); opS2: b's research die;
    // opS3: no new startup.
    HashVector results = preset({{"opS0", 1}, {"opS1", 1}, {"opS2", 2}, {"opS3", 100}});
    state->operateStartups(results);
    EXPECT_EQ(keysOf(results), (std::vector<std::string>{"opS0", "opS1", "opS2", "opS3"}));
    const Company* improved = state->getStartups().front();
    EXPECT_EQ(improved->getNumDepts(CC::PRODUCT), 2);
    EXPECT_EQ(b->getNumIdeasForSale(), 1);  // its research made an idea for auction
    EXPECT_EQ(state->getStartups().size(), 2u);
}

TEST_F(StartupsTest, StartupsDeepInDebtCloseADepartmentEachEvenWhenOneCloses) {
    Company* a = startup({CC::SECURITY}, 10, 10, -5000);
    Company* b = startup({CC::SECURITY}, 12, 4, -5000);
    Company* products = startup({CC::PRODUCT}, 8, 8, -5000);
    HashVector results;
    state->payStartups(results);
    EXPECT_EQ(keysOf(results), (std::vector<std::string>{"pay0", "pay1"}));
    EXPECT_EQ(a->getNumDepts(), 0);
    EXPECT_EQ(b->getNumDepts(), 0);
    EXPECT_EQ(products->getNumDepts(), 1);  // only products: kept
    EXPECT_EQ(state->getStartups(), std::vector<Company*>{products});
}

}  // namespace
