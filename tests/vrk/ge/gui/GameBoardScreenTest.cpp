// The game screen's board and buildings over a small world, driven through the harness as a
// player sees them. TARVEL_UPDATE_GOLDEN=1 rewrites the goldens under tests/vrk/ge/gui/golden/
// (game_board_*.png); look at them before committing.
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
    // the security layer of a fourth.
    for (auto* c : {hq, rival, third}) {
        happened(*companies->getBuilding(c), c, vrk::ge::OrderConstants::BUILD_MARKETING, 0);
        happened(*companies->getBuilding(c), c, vrk::ge::OrderConstants::BUILD_LEGAL, 1);
    }
    happened(*companies->getBuilding(rival2), rival2, vrk::ge::OrderConstants::BUILD_SECURITY, 2);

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
