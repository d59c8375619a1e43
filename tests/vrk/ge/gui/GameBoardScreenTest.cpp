// The game screen's board and buildings over a small world, driven through the harness as a
// player sees them. TARVEL_UPDATE_GOLDEN=1 rewrites the goldens under tests/vrk/ge/gui/golden/
// (game_board_*.png, game_animations_*.png); look at them before committing. With
// TARVEL_REVIEW_DIR set, every animation of the round below is saved there at its instants.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameWorldSupport.h"
#include "support/Golden.h"
#include "support/ScreenHarness.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/VContainer.h"

namespace {

using vrk::ge::Company;
using vrk::ge::Mgr;
using vrk::ge::gui::Board;
using vrk::ge::gui::BoardTile;
using vrk::ge::gui::Building;
using vrk::ge::gui::CompanyLayer;
using vrk::ge::gui::VContainer;

// The placeholder game screen that notes the selections reaching it from the board.
class GameBoardScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.startedUp());
        game = std::dynamic_pointer_cast<VContainer>(h.widget("GAME"));
        board = std::dynamic_pointer_cast<Board>(h.widget("BOARD"));
        companies = std::dynamic_pointer_cast<CompanyLayer>(h.widget("COMPANY LAYER"));
        ASSERT_TRUE(game && board && companies);
        Mgr::getPlayerMgr()->newGame();  // this machine plays seat 0
    }
    vrk::ge::QLZState& state() { return dynamic_cast<vrk::ge::QLZState&>(*Mgr::getGameState()); }
    vrk::ge::Market& market() { return *state().getMarket(); }

    // A company of the seat's corporation standing at the cell.
    Company* place(int32_t seat, int32_t x, int32_t y, std::vector<int32_t> depts) {
        return guitest::placeCompany(state(), seat, x, y, depts);
    }
    // A record of this round about the company, on an order layer.
    static void happened(Building& b, Company* c, int32_t orderId, int32_t layer) {
        auto h = std::make_shared<vrk::ge::HistoryObject>();
        h->mOrderID = static_cast<int8_t>(orderId);
        h->mStatus = vrk::ge::HistoryObject::ACTIVE;
        h->mLayer = static_cast<int8_t>(layer);
        h->mDestCompID = static_cast<int16_t>(c->getID());
        b.update(h);
    }
    // A record of an order about the company, as the rules leave it on the company: entered
    // this round (pending) or resolved with its success roll (active). The acting company is
    // another one unless the company acts itself.
    static std::shared_ptr<vrk::ge::HistoryObject> record(Company* about, int32_t orderId, bool pending,
                                                          int32_t success = 0, bool acting = false,
                                                          Company* other = nullptr) {
        auto h = std::make_shared<vrk::ge::HistoryObject>();
        h->mOrderID = static_cast<int8_t>(orderId);
        h->mSuccess = static_cast<int16_t>(success);
        h->mSrcPlayer = 0;  // this machine's player gave it
        Company* source = acting ? about : other;
        Company* target = acting ? other : about;
        h->mSrcCompanyID = static_cast<int16_t>(source ? source->getID() : -1);
        h->mDestCompID = static_cast<int16_t>(target ? target->getID() : -1);
        if (pending)
            about->notifyAddHistory(h);
        else
            about->addHistory(h);
        return h;
    }
    // Shows the game screen with its squares and the layer's buildings.
    void openGame(std::initializer_list<Company*> shown) {
        VContainer::sendVisible(*h.widget("MAIN"), nullptr, false);
        VContainer::sendVisible(*game, nullptr, true);
        board->initTiles();
        board->setTileMode(BoardTile::MODE_NORMAL);
        companies->initBuildings();
        for (Company* c : shown) companies->addCompany(c);
        h.run(200);
    }
    // How many pixels of the building's own rectangle differ between two frames.
    int32_t changedPixels(const platform::Picture& a, const platform::Picture& b, const Building& building) const {
        int32_t n = 0;
        for (int32_t y = building.getY(); y < building.getY() + building.getHeight(); ++y)
            for (int32_t x = building.getX(); x < building.getX() + building.getWidth(); ++x)
                n += a.getPixel(x, y) != b.getPixel(x, y);
        return n;
    }

    // The screen point of a cell's middle.
    std::pair<int32_t, int32_t> middleOf(int32_t x, int32_t y) const {
        const auto p = Board::getScreenCoordinates(x, y);
        return {board->getX() + p.x + 30, board->getY() + p.y + 22};
    }

    // The chiefs outlive the game, which the harness ends.
    vrk::ge::Executive chief, rivalChief, thirdChief;
    test::ScreenHarness h;
    std::shared_ptr<VContainer> game;
    std::shared_ptr<Board> board;
    std::shared_ptr<CompanyLayer> companies;
};

}  // namespace

TEST_F(GameBoardScreen, ThreeCorporationsOnEveryLayerWithARadiusAndAClickedSquare) {
    // Three corporations in red, blue and yellow; the local player is seat 0.
    state().setSkin(0, 0);
    state().setSkin(1, 1);
    state().setSkin(2, 3);
    Company* hq = place(0, 9, 8, {0, 0, 1, 6, 8});
    Company* second = place(0, 12, 11, {0, 6});
    for (Company* mine : {hq, second}) mine->setVisibleTo(0);
    hq->setHQ(true);
    hq->addExecutive(&chief);
    hq->setLegalPts(12);
    hq->setHackingPts(7);
    Company* rival = place(1, 14, 7, {0, 0, 8, 2});
    rival->setHQ(true);
    rival->addExecutive(&rivalChief);
    rival->setVisibleTo(0);
    rival->setHackingPts(31);
    Company* rival2 = place(1, 16, 10, {0, 7});
    Company* third = place(2, 8, 13, {0, 0, 0, 1, 2, 4});
    third->setHQ(true);
    third->addExecutive(&thirdChief);
    // The local player is preparing a lawsuit against the blue headquarters.
    auto suit = std::make_shared<vrk::ge::Lawsuit>();
    suit->mTargetCompany = rival->getID();
    suit->mResearchPts = 45;
    state().getCorp(0)->addLawsuit(suit);
    // The red network links its two companies; a blue square is patented.
    ASSERT_TRUE(market().addConnection(9, 8, 10, 9, 0));
    ASSERT_TRUE(market().addConnection(10, 9, 11, 10, 0));
    ASSERT_TRUE(market().addConnection(11, 10, 12, 11, 0));
    market().calcOwners();
    market().setPatent(15, 8, true);

    // The game screen opens over the main screen; the board builds its squares, the layer
    // its buildings.
    VContainer::sendVisible(*h.widget("MAIN"), nullptr, false);
    VContainer::sendVisible(*game, nullptr, true);
    board->initTiles();
    board->setTileMode(BoardTile::MODE_NORMAL);
    companies->initBuildings();
    companies->addCompany(hq);
    companies->addCompany(second);
    companies->setValue(0);
    h.run(500);
    EXPECT_EQ(h.visibleScreen(), "GAME");
    EXPECT_EQ(board->getComponentCount(), 207);
    EXPECT_EQ(companies->getComponentCount(), 5);
    // This round's news: something on the corporate and legal layers of three buildings, on
    // the security layer of a fourth (orders that play no animation, so that only the event
    // badges show).
    for (auto* c : {hq, rival, third}) {
        happened(*companies->getBuilding(c), c, vrk::ge::OrderConstants::CORPORATE_PR, 0);
        happened(*companies->getBuilding(c), c, vrk::ge::OrderConstants::LEGAL_DEFENSE, 1);
    }
    happened(*companies->getBuilding(rival2), rival2, vrk::ge::OrderConstants::SECURITY_FORCE, 2);

    // A click on an open square picks it: the board highlights it and the screen hears of it.
    const auto [sx, sy] = middleOf(5, 12);
    h.click(sx, sy);
    h.run(100);
    const auto picked = board->getTile(5, 12);
    EXPECT_TRUE(picked->getAttribute(BoardTile::HIGHLIGHTED));
    EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/game_board_picked.png"));

    // The headquarters' product radius over every layer.
    board->highlightTileRadius(9, 8, 3);
    const char* layers[] = {"corporate", "legal", "security", "computer"};
    for (int32_t layer = 0; layer < 4; ++layer) {
        companies->setValue(layer);
        h.run(100);
        EXPECT_TRUE(h.matchesGolden(std::string("vrk/ge/gui/golden/game_board_") + layers[layer] + ".png"))
            << layers[layer];
    }
}

TEST_F(GameBoardScreen, EachLayerShowsABuildingsAnimationAtAFixedFrame) {
    state().setSkin(0, 0);
    state().setSkin(1, 1);
    state().setSkin(2, 3);
    Company* builder = place(0, 9, 8, {0, 0, 1});
    Company* burning = place(0, 12, 11, {0, 7, 8});
    Company* sued = place(1, 14, 7, {0, 0, 6, 2});
    Company* bombed = place(2, 8, 13, {0, 8, 8, 1, 2});
    for (Company* c : {builder, burning, sued, bombed}) c->setVisibleTo(0);
    openGame({builder, burning});
    // A department under way, a lawsuit being prepared, a fire bomb that went off (on the local
    // player's own company, so that it starts at once) and a data bomb that went off.
    record(builder, vrk::ge::OrderConstants::BUILD_PRODUCT, true);
    record(sued, vrk::ge::OrderConstants::SUE, true, 0, false, builder);
    record(burning, vrk::ge::OrderConstants::FIREBOMB, false, 1, false, sued);
    record(bombed, vrk::ge::OrderConstants::DATA_BOMB, false, 0, false, builder);
    // Each layer's animation starts when its layer shows and is caught at its own instant:
    // the scaffold in its loop, the dossier, the fire after the blast, the bits of the bomb.
    const struct {
        const char* name;
        int32_t millis;
    } layers[] = {{"corporate", 650}, {"legal", 300}, {"security", 1200}, {"computer", 450}};
    for (int32_t layer = 0; layer < 4; ++layer) {
        companies->setValue(layer);
        h.run(layers[layer].millis);
        EXPECT_TRUE(h.matchesGolden(std::string("vrk/ge/gui/golden/game_animations_") + layers[layer].name + ".png"))
            << layers[layer].name;
    }
}

// A round's worth of records, one of every row that shows something, and the building's
// standing effects: each is drawn through the board at two instants of the fake clock and must
// change the building's own rectangle against the same building without it (with the same
// event badges).
TEST_F(GameBoardScreen, EveryAnimationOfARoundShowsOnItsBuilding) {
    using O = vrk::ge::OrderConstants;
    state().setSkin(0, 2);
    state().setSkin(1, 5);
    Company* mine = place(0, 12, 11, {0, 0, 6, 7, 8});
    Company* rival = place(1, 14, 7, {0, 0, 6});
    mine->setVisibleTo(0);
    rival->setVisibleTo(0);
    mine->setHQ(true);
    mine->addExecutive(&chief);
    openGame({mine});
    std::shared_ptr<Building> building = companies->getBuilding(mine);
    ASSERT_TRUE(building);

    enum Kind { TARGET, ACTOR, FIREWALL_UP, SCRUTINY_ON, LOCKDOWN_ON, SECURE_ON };
    struct Case {
        const char* name;
        int32_t layer;
        Kind kind;
        int32_t order = 0;
        bool pending = false;
        int32_t success = 0;
        int32_t wait = 0;  // before the first instant: a standing firewall waits up to 150 ms
    };
    const Case cases[] = {
        {"build_under_way", 0, TARGET, O::BUILD_PRODUCT, true},
        {"build_done", 0, TARGET, O::BUILD_MARKETING},
        {"downsize", 0, TARGET, O::DOWNSIZE_DEPT},
        {"fire_exec", 0, TARGET, O::FIRE_EXEC},
        {"scandal", 0, ACTOR, O::SABOTAGE, false, -3},
        {"lawsuit_prepared", 1, TARGET, O::SUE, true},
        {"scrutiny_prepared", 1, TARGET, O::LEGAL_SCRUTINY, true},
        {"lawsuit_won", 1, TARGET, O::WIN_LAWSUIT},
        {"lawsuit_lost", 1, TARGET, O::LOSE_LAWSUIT},
        {"scrutiny", 1, SCRUTINY_ON},
        {"lockdown_ordered", 2, TARGET, O::LOCKDOWN, true},
        {"crime_under_way", 2, TARGET, O::SABOTAGE, true},
        {"sabotage", 2, TARGET, O::SABOTAGE},
        {"firebomb", 2, TARGET, O::FIREBOMB},
        {"purge", 2, TARGET, O::PURGE},
        {"criminal_seen", 2, TARGET, O::THEFT, false, -1},
        {"criminal_caught", 2, TARGET, O::THEFT, false, -3},
        {"infiltration", 2, TARGET, O::INFILTRATE_COMP},
        {"accident", 2, TARGET, O::ASSASSINATE},
        {"lockdown", 2, LOCKDOWN_ON},
        {"firewall_going_up", 3, TARGET, O::FIREWALL, true},
        {"passwords_changed", 3, TARGET, O::CHANGE_PASSWORDS},
        {"passwords_being_secured", 3, TARGET, O::SECURE_PASSWORDS, true},
        {"virus_scan", 3, TARGET, O::VIRUS_SCAN},
        {"data_run", 3, TARGET, O::DATA_RUN, true},
        {"data_bomb", 3, TARGET, O::DATA_BOMB},
        {"simple_virus", 3, TARGET, O::SIMPLE_VIRUS, true},
        {"lockout", 3, TARGET, O::LOCKOUT},
        {"firewall_destroyed", 3, TARGET, O::DESTROY_FIREWALL},
        {"firewall", 3, FIREWALL_UP, 0, false, 0, 150},
        {"secure_passwords", 3, SECURE_ON},
    };
    // The standing effects follow the company's state when the building refreshes.
    const auto standing = [&](Kind kind, bool on) {
        if (kind == FIREWALL_UP) mine->addFirewall(on ? std::make_shared<vrk::ge::Firewall>() : nullptr);
        if (kind == SCRUTINY_ON) mine->setLegalScrutiny(on);
        if (kind == LOCKDOWN_ON) mine->setLockdown(on);
        if (kind == SECURE_ON) mine->setSecurePwds(on);
        building->doUpdate();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        companies->clearEventFlags();
        companies->setValue(c.layer);
        h.run(100);
        if (c.kind == TARGET || c.kind == ACTOR)
            record(mine, c.order, c.pending, c.success, c.kind == ACTOR, rival);
        else
            standing(c.kind, true);
        // Two instants within the shortest animation (four cels, 400 ms).
        h.run(c.wait);
        std::vector<platform::Picture> shown;
        for (int32_t millis : {200, 150}) {
            h.run(millis);
            shown.push_back(h.frame());
            test::ScreenHarness::snapshot(shown.back(), std::string(c.name) + "_" + std::to_string(shown.size()));
        }
        // The same building with the same badges, the animation taken away.
        if (c.kind == TARGET || c.kind == ACTOR) {
            companies->clearPendingAnimations();
            companies->clearActiveAnimations();
        } else {
            standing(c.kind, false);
        }
        h.run(100);
        const platform::Picture bare = h.frame();
        test::ScreenHarness::snapshot(bare, std::string(c.name) + "_bare");
        for (const platform::Picture& frame : shown) EXPECT_GE(changedPixels(frame, bare, *building), 40);
    }
}
