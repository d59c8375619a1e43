/*
 * Tests the board widget against a market: converting between map cells and screen points,
 * building and linking squares, picking, clicking, highlighting, patent marks and clipped drawing.
 * Each test starts with a board at (40, 30) on a screen double, its squares built from the market
 * by initTiles. A test then changes the market or calls the board and reads the squares back,
 * often as a set of cells. The shrink test edits the market's cells first and announces the change
 * through updateMarket, after which the board's squares follow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BoardTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

using namespace boardtest;
using vrk::ge::Market;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::Board;

namespace {

using Cell = std::pair<int32_t, int32_t>;

class BoardViewTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        screen = std::make_shared<ScreenDouble>();
        screen->init();
        screen->setSize(800, 600);
        view = std::make_shared<Board>();
        ASSERT_TRUE(view->init());
        view->setID("BOARD");
        // A position other than (0, 0) makes a mix-up of board-relative and absolute coordinates
        // show in the results.
        view->setLocalLocation(40, 30);
        view->setSize(720, 420);
        screen->add(view);
        screen->setDisplayBuffer(Mgr::getUIMgr());
        // This has to be in the session before initTiles runs, since a test expects the new
        // squares to use an opacity of 60.
        Mgr::getSessionMgr()->putParameter("tile_opacity", int32_t{60});
        view->initTiles();
    }
    void TearDown() override {
        // The widgets are released before the base fixture takes down the state that its own SetUp
        // built first.
        view.reset();
        screen.reset();
        BoardFixture::TearDown();
    }
    static Market& market() { return *state().getMarket(); }
    // The market is a diamond inside the 20 x 20 grid. x + y and x - y share their parity, so 12
    // even sums with 9 even differences and 11 odd sums with 9 odd differences give 108 + 99 = 207
    // cells.
    static bool onMarket(int32_t x, int32_t y) { return x + y >= 8 && x + y <= 30 && x - y >= -8 && x - y <= 9; }
    // The test is a plain function pointer, so a lambda passed here cannot capture anything. A
    // child that is not a BoardTile makes the reference cast throw.
    std::set<Cell> cellsWhere(bool (*test)(BoardTile&)) {
        std::set<Cell> out;
        for (auto& c : view->getComponents()) {
            auto& t = dynamic_cast<BoardTile&>(*c);
            if (test(t)) out.insert({t.getMapX(), t.getMapY()});
        }
        return out;
    }
    // A click on the square as the square itself reports it.
    bool click(const std::shared_ptr<BoardTile>& t) {
        // The event goes straight to the board, without picking by position. The answer is kept in
        // a variable so that the event can be destroyed before returning.
        auto e = UIEvent::create(t.get(), UIEvent::COMPONENT_SELECT);
        const bool answer = view->processEventFromChild(*e);
        e->destroy();
        return answer;
    }

    std::shared_ptr<ScreenDouble> screen;
    std::shared_ptr<Board> view;
};

}  // namespace

TEST_F(BoardViewTest, MapAndScreenConvertBothWays) {
    struct Case {
        Cell cell;
        int32_t x, y;
    };
    // The cases fit left = 30 * (x + y - 8) and top = 22 * (9 - (x - y)), relative to the board.
    // For (19, 11) that is 30 * 22 = 660 and 22 * 1 = 22. One step in x moves right and up, one
    // step in y right and down.
    for (const Case& k : {Case{{4, 4}, 0, 198}, Case{{10, 10}, 360, 198}, Case{{19, 11}, 660, 22}}) {
        const auto p = Board::getScreenCoordinates(k.cell.first, k.cell.second);
        EXPECT_EQ(p.x, k.x) << k.cell.first << "," << k.cell.second;
        EXPECT_EQ(p.y, k.y) << k.cell.first << "," << k.cell.second;
    }
    // Screen points are absolute: the board stands at (40, 30).
    const auto centre = view->generateMapCoordinates(40 + 390, 30 + 220);
    EXPECT_EQ(Cell(centre.x, centre.y), Cell(10, 10));
    // The board also remembers the cell of the last conversion.
    EXPECT_EQ(Cell(view->getMapX(), view->getMapY()), Cell(10, 10));
    // Every cell's left corner and centre give the cell back.
    for (int32_t x = 0; x < 20; ++x) {
        for (int32_t y = 0; y < 20; ++y) {
            if (!onMarket(x, y)) continue;
            const auto p = Board::getScreenCoordinates(x, y);
            // The left corner lies halfway down the 44 pixel height, where neighbouring diamonds
            // meet, so a rounding slip would show here first.
            const auto left = view->generateMapCoordinates(40 + p.x, 30 + p.y + 22);
            const auto mid = view->generateMapCoordinates(40 + p.x + 30, 30 + p.y + 22);
            ASSERT_EQ(Cell(left.x, left.y), Cell(x, y));
            ASSERT_EQ(Cell(mid.x, mid.y), Cell(x, y));
        }
    }
    // Above or left of the grid; beyond it the cell comes as it is; far points do not wrap.
    for (Cell p : {Cell{40, 30}, Cell{0, 0}, Cell{40 + 10, 30 + 410}, Cell{-2000000000, 300}}) {
        const auto c = view->generateMapCoordinates(p.first, p.second);
        EXPECT_EQ(Cell(c.x, c.y), Cell(-1, -1)) << p.first << "," << p.second;
    }
    // By the same formula 1000 = 30 * (x + y - 8) + 30 gives x + y of about 40, and the height
    // gives x = y, so the cell is near (20, 20). Callers have to check the upper bound themselves.
    const auto beyond = view->generateMapCoordinates(40 + 1000, 30 + 220);
    EXPECT_GE(beyond.x, 20);
}

TEST_F(BoardViewTest, TwoHundredSevenSquaresLinkedToTheirNeighbours) {
    const auto children = view->getComponents();
    ASSERT_EQ(children.size(), 207u);
    EXPECT_EQ(BoardTile::mTileOpacity.load(), 60);
    // In x, then y order, named after their cell, at their board position.
    std::vector<std::string> ids;
    for (int32_t x = 0; x < 20; ++x)
        for (int32_t y = 0; y < 20; ++y)
            if (onMarket(x, y)) ids.push_back("BT:" + std::to_string(x) + ":" + std::to_string(y));
    for (size_t i = 0; i < children.size(); ++i) {
        auto& t = dynamic_cast<BoardTile&>(*children[i]);
        ASSERT_EQ(t.getID().value_or(""), ids[i]);
        const auto p = Board::getScreenCoordinates(t.getMapX(), t.getMapY());
        EXPECT_EQ(t.getX(), 40 + p.x);
        EXPECT_EQ(t.getY(), 30 + p.y);
        EXPECT_EQ(t.getWidth(), 60);
        EXPECT_EQ(t.getHeight(), 44);
        EXPECT_EQ(t.getTile(), market().getTile(t.getMapX(), t.getMapY()));
    }
    // Neighbours by direction; none beyond the diamond.
    const auto t = view->getTile(10, 10);
    // Indexed by direction, clockwise from N. N is (+1, -1) because the sideways parts of the two
    // steps cancel out and the square moves straight up by 44 pixels.
    const Cell expected[8] = {{11, 9}, {11, 10}, {11, 11}, {10, 11}, {9, 11}, {9, 10}, {9, 9}, {10, 9}};
    for (int32_t d = 0; d < 8; ++d) EXPECT_EQ(t->getNeighbor(d), view->getTile(expected[d].first, expected[d].second).get()) << d;
    const auto corner = view->getTile(4, 4);  // the left corner: x + y = 8
    // The three cells are (3,4), (3,3) and (4,3), with sums 7, 6 and 7, all below the market's
    // lower limit of 8.
    for (int32_t d : {BoardTile::SW, BoardTile::W, BoardTile::NW}) EXPECT_EQ(corner->getNeighbor(d), nullptr) << d;
    for (int32_t d : {BoardTile::N, BoardTile::NE, BoardTile::S}) EXPECT_NE(corner->getNeighbor(d), nullptr) << d;
    EXPECT_EQ(view->getTile(0, 0), nullptr);
    EXPECT_EQ(view->getTile(20, 10), nullptr);
    EXPECT_EQ(view->getTile(-1, 10), nullptr);

    // A second build replaces the squares and observes the market once.
    const int observers = market().countObservers();
    view->initTiles();
    EXPECT_EQ(market().countObservers(), observers);
    EXPECT_NE(view->getTile(10, 10), t);
    // Neighbours are plain pointers, so links left in a square that someone still holds would
    // point at squares that may already be gone.
    EXPECT_EQ(t->getNeighbor(BoardTile::N), nullptr);  // an old square keeps no links
}

TEST_F(BoardViewTest, PickingFindsTheSquareOrTheBoard) {
    const auto p = Board::getScreenCoordinates(7, 9);
    EXPECT_EQ(view->componentAt(40 + p.x + 30, 30 + p.y + 22), view->getTile(7, 9));
    // Inside the board but off the diamond: the board; outside the board: nothing.
    EXPECT_EQ(view->componentAt(45, 35), view);
    EXPECT_EQ(view->componentAt(30, 300), nullptr);
    // The right edge is exclusive: with a left edge of 40 and a width of 720, the last column
    // inside is 759.
    EXPECT_EQ(view->componentAt(40 + 720, 300), nullptr);
}

TEST_F(BoardViewTest, ClickSelectsOneSquareAndTellsTheScreen) {
    const auto a = view->getTile(8, 8);
    const auto b = view->getTile(9, 8);
    view->highlightTileRadius(10, 10, 1);
    EXPECT_TRUE(click(a));
    EXPECT_TRUE(a->getAttribute(BoardTile::HIGHLIGHTED));
    EXPECT_TRUE(cellsWhere([](BoardTile& t) { return t.isGlowing(); }).empty());  // the radius is cleared
    // The board passes the screen's answer back to the caller, but the selection moves to the new
    // square even when that answer is false.
    screen->answer = false;
    EXPECT_FALSE(click(b));
    EXPECT_FALSE(a->getAttribute(BoardTile::HIGHLIGHTED));
    EXPECT_TRUE(b->getAttribute(BoardTile::HIGHLIGHTED));
    EXPECT_EQ(screen->seen, (std::vector<std::string>{"BT:8:8", "BT:9:8"}));
}

TEST_F(BoardViewTest, RadiusHighlightShinesTheCentreCompanysProduct) {
    Company* c = company(40, 0, 5, 4, {0});
    Company* other = company(41, 1, 7, 4, {0});
    ASSERT_TRUE(market().addCompany(5, 4, c, false));
    ASSERT_TRUE(market().addCompany(7, 4, other, false));
    // These three squares belong to the centre company at (5,4). The square at (5,5) is also in
    // range but belongs to the company at (7,4), so it must turn dim and not bright.
    for (Cell cell : {Cell{5, 4}, Cell{4, 4}, Cell{6, 4}}) market().getTile(cell.first, cell.second)->setOwner(0, 5, 4);
    market().getTile(5, 5)->setOwner(1, 7, 4);

    // With radius 0 the centre glows, but no square is highlighted, not even the centre.
    view->highlightTileRadius(5, 4, 0);
    EXPECT_EQ(cellsWhere([](BoardTile& t) { return t.isGlowing(); }), (std::set<Cell>{{5, 4}}));
    EXPECT_TRUE(cellsWhere([](BoardTile& t) { return t.getAttribute(BoardTile::HIGHLIGHTED); }).empty());

    // Radius 2 at the board's edge: the diamond of Manhattan distance 2, cut to the market.
    view->highlightTileRadius(5, 4, 2);
    // A full diamond of radius 2 has 13 cells. (3,4), (4,3) and (5,2) have a sum of 7 and lie off
    // the market, which leaves 10.
    std::set<Cell> diamond;
    for (int32_t x = 3; x <= 7; ++x)
        for (int32_t y = 2; y <= 6; ++y)
            if (std::abs(x - 5) + std::abs(y - 4) <= 2 && onMarket(x, y)) diamond.insert({x, y});
    EXPECT_EQ(cellsWhere([](BoardTile& t) { return t.getAttribute(BoardTile::HIGHLIGHTED); }), diamond);
    EXPECT_EQ(cellsWhere([](BoardTile& t) { return t.getShine() == 1; }), (std::set<Cell>{{5, 4}, {4, 4}, {6, 4}}));
    EXPECT_EQ(cellsWhere([](BoardTile& t) { return t.getShine() == -1; }).count({5, 5}), 1u);
    EXPECT_EQ(cellsWhere([](BoardTile& t) { return t.isGlowing(); }), (std::set<Cell>{{5, 4}}));

    // A new radius clears the old one; a second clear without a radius changes nothing.
    view->highlightTileRadius(12, 12, 1);
    EXPECT_EQ(cellsWhere([](BoardTile& t) { return t.getAttribute(BoardTile::HIGHLIGHTED); }).count({5, 4}), 0u);
    view->clearTileHighlights();
    EXPECT_TRUE(cellsWhere([](BoardTile& t) { return t.isGlowing() || t.getShine() != 0; }).empty());
    view->getTile(9, 9)->setGlow(true);
    // No radius is active after the first clear, so this one returns without touching the squares
    // and the glow set by hand survives.
    view->clearTileHighlights();
    EXPECT_TRUE(view->getTile(9, 9)->isGlowing());
    view->getTile(9, 9)->setGlow(false);

    // A centre off the market is logged and lights nothing: the range needs both cells.
    {
        iotest::LogCapture quiet;
        view->highlightTileRadius(3, 4, 1);
    }
    EXPECT_TRUE(cellsWhere([](BoardTile& t) { return t.getAttribute(BoardTile::HIGHLIGHTED) || t.isGlowing(); }).empty());
}

TEST_F(BoardViewTest, ShrinkAndGrowthDropAndRestoreExactlyThoseCells) {
    const std::vector<Cell> gone = {{4, 4}, {10, 10}, {19, 11}};
    const auto before = view->getComponents();
    const auto centre = view->getTile(10, 10);
    const auto kept = view->getTile(9, 9);
    // Selecting the centre first makes the board drop a selected square; the one that later takes
    // its place must not start out highlighted.
    ASSERT_TRUE(click(centre));
    for (Cell c : gone) market().removeTile(c.first, c.second);
    market().updateMarket("shrinkMarket");

    EXPECT_EQ(view->getComponentCount(), 207 - 3);
    for (Cell c : gone) EXPECT_EQ(view->getTile(c.first, c.second), nullptr);
    EXPECT_EQ(view->getTile(11, 10)->getNeighbor(BoardTile::SW), nullptr);
    EXPECT_EQ(centre->getNeighbor(BoardTile::NE), nullptr);  // the dropped square is unlinked
    const auto p = Board::getScreenCoordinates(10, 10);
    EXPECT_EQ(view->componentAt(40 + p.x + 30, 30 + p.y + 22), view);
    EXPECT_EQ(view->getTile(9, 9), kept);  // the others stay the same squares

    for (Cell c : gone) market().addTile(c.first, c.second);
    // Growth is announced with the same word as shrinking, so the board has to add squares as well
    // as remove them on this news.
    market().updateMarket("shrinkMarket");
    const auto ids = [](const std::vector<std::shared_ptr<vrk::ge::gui::VComponent>>& widgets) {
        // Sets are compared because restored squares join at the end of the children, so the two
        // lists differ in order.
        std::set<std::string> out;
        for (const auto& w : widgets) out.insert(w->getID().value_or(""));
        return out;
    };
    const auto after = view->getComponents();
    ASSERT_EQ(after.size(), 207u);
    EXPECT_EQ(ids(after), ids(before));
    const auto back = view->getTile(10, 10);
    // The old square is still held here, so the new one cannot have reused its address and the
    // comparison is meaningful.
    EXPECT_NE(back, centre);
    EXPECT_FALSE(back->getAttribute(BoardTile::HIGHLIGHTED));
    EXPECT_EQ(back->getNeighbor(BoardTile::NE), view->getTile(11, 10).get());
    EXPECT_EQ(view->getTile(11, 10)->getNeighbor(BoardTile::SW), back.get());
    EXPECT_EQ(back->getX(), 40 + p.x);
    // The market's other news only redraws.
    market().updateMarket();
    EXPECT_EQ(view->getComponentCount(), 207);
    // The square that came back stands last among the children; saved marks keep grid order.
    back->setWillBePatented(true);
    view->getTile(10, 11)->setWillBePatented(true);
    const Bytes marks = savedRecord(*view);
    ASSERT_EQ(marks.size(), 12u);
    // The record is a 4 byte count followed by 4 byte ids, high byte first, so bytes 4 to 7 hold
    // the first id. Child order would put (10,11) there.
    const auto first = int32_t(uint32_t(marks[4]) << 24 | uint32_t(marks[5]) << 16 | uint32_t(marks[6]) << 8 | marks[7]);
    EXPECT_EQ(first, market().getTile(10, 10)->getID());
}

TEST_F(BoardViewTest, PlacementModesAndPatents) {
    // The local player's placement region marks its squares; the mark is never cleared.
    auto grid = state().getFullPlacementInfo();
    const int32_t mine = state().getCorp(0)->getPositionNum();
    // Filling the grid with another player's number leaves (9,9) as the only real square in the
    // local player's region. The entry at (0,0) must be passed over without a square.
    for (auto& column : grid) column.fill(static_cast<int8_t>(mine + 1));
    grid[9][9] = static_cast<int8_t>(mine);
    grid[0][0] = static_cast<int8_t>(mine);  // no square there
    state().setFullPlacementInfo(grid);
    view->setPlacementTiles();
    EXPECT_EQ(cellsWhere([](BoardTile& t) { return t.canPlace(); }), (std::set<Cell>{{9, 9}}));

    view->setTileMode(BoardTile::MODE_NORMAL);
    EXPECT_TRUE(cellsWhere([](BoardTile& t) { return t.getMode() != BoardTile::MODE_NORMAL; }).empty());

    EXPECT_FALSE(view->anyEnemyPatents());
    market().getTile(9, 9)->setOwner(0, 0, 0);
    market().getTile(9, 9)->setPatent(true);
    EXPECT_FALSE(view->anyEnemyPatents());
    // The local player's own patent did not count, so it takes this one, held by player 2, to turn
    // the answer to true.
    market().getTile(12, 9)->setOwner(2, 0, 0);
    market().getTile(12, 9)->setPatent(true);
    EXPECT_TRUE(view->anyEnemyPatents());

    view->getTile(9, 9)->setWillBePatented(true);
    view->resetTiles();
    EXPECT_TRUE(cellsWhere([](BoardTile& t) { return t.willBePatented(); }).empty());
}

TEST_F(BoardViewTest, PatentMarksSaveAndLoadWhole) {
    EXPECT_EQ(savedRecord(*view), (Bytes{0, 0, 0, 0}));
    // The marks are set against grid order, so the saved order cannot simply repeat the order of
    // marking.
    for (Cell c : {Cell{12, 7}, Cell{6, 6}}) view->getTile(c.first, c.second)->setWillBePatented(true);
    const Bytes marked = savedRecord(*view);
    ASSERT_EQ(marked.size(), 12u);
    const auto id = [&](int32_t x, int32_t y) { return market().getTile(x, y)->getID(); };
    const auto word = [&](size_t at) {
        // Each byte is made unsigned before shifting, since a high byte of 0x80 or more moved up
        // by 24 would not fit a signed int.
        return int32_t(uint32_t(marked[at]) << 24 | uint32_t(marked[at + 1]) << 16 | uint32_t(marked[at + 2]) << 8 | marked[at + 3]);
    };
    EXPECT_EQ(word(4), id(6, 6));  // grid order
    EXPECT_EQ(word(8), id(12, 7));

    view->resetTiles();
    ASSERT_TRUE(loadRecord(*view, marked));
    EXPECT_EQ(cellsWhere([](BoardTile& t) { return t.willBePatented(); }), (std::set<Cell>{{12, 7}, {6, 6}}));
    EXPECT_EQ(savedRecord(*view), marked);

    // Ids of no square are skipped; a list longer than its bytes or cut short marks nothing.
    view->resetTiles();
    // The count of 1 matches the 4 bytes that follow, so the record loads even though no square
    // has that id.
    EXPECT_TRUE(loadRecord(*view, Bytes{0, 0, 0, 1, 0x7f, 0, 0, 0}));
    Bytes shortList = marked;
    // Ten bytes hold the count, the whole first id and half of the second. Marking ids while
    // reading would leave (6,6) marked, so the list must be complete before the squares change.
    shortList.resize(10);
    Bytes hugeCount = marked;
    // The count becomes 0x7f000002 with only 8 bytes behind it. The next record in the list claims
    // a count of -1, and the last one is shorter than a count.
    hugeCount[0] = 0x7f;
    for (const Bytes& bad : {shortList, hugeCount, Bytes{0xff, 0xff, 0xff, 0xff, 0, 0}, Bytes{0, 0}}) EXPECT_FALSE(loadRecord(*view, bad));
    EXPECT_TRUE(cellsWhere([](BoardTile& t) { return t.willBePatented(); }).empty());
}

TEST_F(BoardViewTest, DrawingVisitsOnlyTheCellsTheClipTouches) {
    const auto drawnCells = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
        test::RecordingVRK2D g;
        g.clip(x, y, w, h);
        g.clear();
        view->drawChildren(g);
        size_t squares = 0;
        // No square has an owner here, so each square drawn shows up as picture 145.
        for (const std::string& line : g.calls()) squares += line.rfind("img145/", 0) == 0 ? 1 : 0;
        return squares;
    };
    // A few pixels around the centre of (10, 10): a handful of squares, not all.
    const auto p = Board::getScreenCoordinates(10, 10);
    // The centre of the square is at (30, 22) from its corner, so this clip reaches 2 pixels to
    // each side of it.
    const size_t few = drawnCells(40 + p.x + 28, 30 + p.y + 20, 4, 4);
    EXPECT_GT(few, 0u);
    EXPECT_LT(few, 20u);
    // A clip that reaches above and left of the grid draws every square.
    const size_t all = drawnCells(0, 0, 800, 600);
    EXPECT_GT(all, 10 * few);
}
