#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Observable.h"
#include "platform/Registration.h"
#include "platform/Value.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {
class Market;
}

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::gui {

class BoardTile;

// The isometric view of the market board ("BOARD" of the game screen): one square widget
// (BoardTile) for every cell where the market has an active square, placed on the grid,
// linked to its eight neighbours and named "BT:" + x + ":" + y. It converts between grid
// cells and board pixels, draws only the squares that the clip can touch, picks the square
// under the mouse, keeps the clicked square highlighted, lights a radius of squares around
// a company, marks the squares of the local player's placement, and saves which squares
// are about to be patented.
//
// The board owns its squares (as children and in the grid) and observes the game's market
// through a registration that ends when the board goes or binds another market; the market
// is held weakly, so a market replaced by a load may go first. When the market grows or
// shrinks ("shrinkMarket"), squares follow both ways: cells that left lose their square,
// cells that came back get one, and all neighbour links are made again.
//
// Threads: the squares change (built, dropped, linked, re-moded, highlighted) only under
// the display buffer's graphics lock, which drawing and input dispatch hold; the market's
// changes arrive on the clock thread and take it. The highlight passes also hold mMutex,
// taken after the graphics lock. A conversion returns its own cell, so that a picking step
// never reads the result of a drawing pass's conversion.
class Board : public VContainer, public BoardLink, public platform::Observer<platform::Value> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.Board")
    static constexpr const char* CNAME = "Board";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t DEPT_HGT = 8;
    static constexpr int32_t TILE_X = 60;
    static constexpr int32_t TILE_Y = 44;
    static constexpr int32_t TILE_HALF_X = 30;
    static constexpr int32_t TILE_HALF_Y = 22;
    static constexpr int32_t TILE_XY = TILE_X * TILE_Y;
    static constexpr int32_t GRID_ORIGIN_X = -240;
    static constexpr int32_t GRID_ORIGIN_Y = 220;

    Board();
    ~Board() override;

    // The container's init, then CLIP_CHILDREN, no market, no squares, a radius possibly in
    // effect.
    bool init() override;
    // The container's, then the conversion offset follows the board's absolute position.
    void calculateCoordinates(bool fromLocal) override;

    // Screen point to grid cell: the cell whose diamond holds the point, (-1, -1) above or
    // left of the grid; cells beyond the grid are returned as they are (callers guard their
    // index). The result is also kept in mMapX, mMapY.
    util::VRKPoint generateMapCoordinates(int32_t screenX, int32_t screenY);
    int32_t getMapX() const { return mMapX.load(); }
    int32_t getMapY() const { return mMapY.load(); }

    // The square of the cell; null outside the grid or where no square stands.
    std::shared_ptr<BoardTile> getTile(int32_t x, int32_t y) override;

    // Rebuilds every square from the game's market and observes it; "tile_opacity" becomes
    // the squares' opacity. A failure is logged and keeps what was built.
    void initTiles();
    // Brings the squares in line with the market: drops those of cells that left, makes
    // those of cells that came back, relinks all neighbours and redraws the board.
    void refreshTiles();
    // BoardTile::setMode on every square (last child first); a failure ends the pass.
    void setTileMode(int32_t mode);
    // Marks the squares where the local player may place a company (never clears one).
    void setPlacementTiles();
    // Clears every square's patent mark.
    void resetTiles();
    // Resets glow, highlight and shine of every square (when a radius may be in effect) and
    // redraws what changed, once.
    void clearTileHighlights();
    // Clears, then glows the centre square and, for radius > 0, highlights every square
    // within that grid (Manhattan) distance: shine 1 where the centre's company's product
    // reaches, -1 elsewhere. The selected square loses its highlight.
    void highlightTileRadius(int32_t x, int32_t y, int32_t radius);
    // A square of another player (or of nobody) is patented.
    bool anyEnemyPatents();

    // The market's notification: no text redraws the board, "shrinkMarket" refreshes it.
    void update(platform::Observable<platform::Value>& source, const platform::Value& arg) override;

    // The ids of the world squares of the patent-marked squares, in grid order (x, then y),
    // after their count.
    void saveGameState(io::VRKDataOutputStream& out);
    // Reads the whole list before marking anything: a count beyond the bytes left or a
    // short list is logged, fails the stream and marks nothing (false). Ids that no square
    // has are skipped.
    bool loadGameState(io::VRKDataInputStream& in);

    // Hit test: null outside the board (or when it takes no clicks); the square under the
    // point; the board itself where the cell has none.
    std::shared_ptr<VComponent> componentAt(int32_t x, int32_t y) override;
    // A click on a square: clears a radius, moves the selection highlight to it and passes
    // the event to the game screen, returning its answer.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The squares only.
    void drawBody(VRK2D& g) override;
    // The squares whose cells the clip can touch; all of them when a clip corner lies
    // above or left of the grid.
    void drawChildren(VRK2D& g) override;

private:
    // The square at the cell; null outside the grid. Under the graphics lock.
    const std::shared_ptr<BoardTile>& tileAt(int32_t x, int32_t y) const;
    bool inGrid(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < mGridW && y < mGridH; }
    // Whether the market holds an active square at the cell.
    static bool cellExists(const Market& market, int32_t x, int32_t y);
    std::shared_ptr<BoardTile> makeTile(const Market& market, int32_t x, int32_t y);
    // Every square linked to its neighbours (none where no square stands).
    void linkNeighbours();
    // Unlinks a square that leaves the board, so that a pulse still running on it ends there.
    static void retire(BoardTile& tile);
    void observe(Market& market);
    std::shared_ptr<Market> market() const { return mMarket.lock(); }

    std::weak_ptr<Market> mMarket;
    platform::Registration mObservation;
    int32_t mGridW = 0;
    int32_t mGridH = 0;
    std::vector<std::shared_ptr<BoardTile>> mTiles;  // x * mGridH + y
    std::atomic<int32_t> xOffset{0};
    std::atomic<int32_t> yOffset{0};
    std::atomic<int32_t> mMapX{-1};
    std::atomic<int32_t> mMapY{-1};
    bool mRadiusInEffect = true;
    std::mutex mMutex;  // the highlight passes
    std::shared_ptr<BoardTile> mSelectedTile;
};

}  // namespace vrk::ge::gui
