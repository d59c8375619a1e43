/*
 * Shows the market as a slanted grid of squares and keeps the two in step. initTiles builds one
 * BoardTile for each active market tile, links the neighbours and registers the board as an
 * observer; from then on update either repaints or has refreshTiles add and remove single squares.
 * The squares live both in the mTiles grid and among the container's children, and methods that
 * change them hold the tree lock. generateMapCoordinates turns screen points into grid cells, for
 * hit tests and for choosing which squares to draw.
 */
#include "vrk/ge/gui/Board.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/VRKRect.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(Board);

namespace {

// Grid steps to the neighbour in each direction N .. NW.
constexpr int32_t NEIGHBOR_DX[BoardTile::DIRECTION_COUNT] = {1, 1, 1, 0, -1, -1, -1, 0};
// Read together with the x step at the same index. Index 0 is (1,-1), straight up on the screen,
// and index 2 is (1,1), straight right, because screen x grows with x + y and screen y with y - x.
// Directions four apart are opposites.
constexpr int32_t NEIGHBOR_DY[BoardTile::DIRECTION_COUNT] = {-1, 0, 1, 1, 1, 0, -1, -1};

// A bounding box that the first rectangle added replaces.
util::VRKRect emptyBox() {
    util::VRKRect r;
    r.clear();
    return r;
}

void addBounds(util::VRKRect& box, const VComponent& c) { box.add(c.getX(), c.getY(), c.getWidth(), c.getHeight()); }

}  // namespace

Board::Board() = default;

Board::~Board() {
    // The registration ends first, because its callback uses this board.
    mObservation.reset();
    for (auto& t : mTiles)
        if (t) retire(*t);
    // Another board may have taken the place by now, and it must stay set.
    if (Building::getBoard() == this) Building::setBoard(nullptr);
}

bool Board::init() {
    if (!VContainer::init()) return false;
    setAttribute(CLIP_CHILDREN, true);
    xOffset.store(0);
    yOffset.store(0);
    mObservation.reset();
    mMarket.reset();
    for (auto& t : mTiles)
        if (t) retire(*t);
    mTiles.clear();
    mGridW = 0;
    mGridH = 0;
    mSelectedTile.reset();
    // Starts as true so that the first clearTileHighlights makes a full pass instead of returning
    // early.
    mRadiusInEffect = true;
    return true;
}

void Board::calculateCoordinates(bool fromLocal) {
    VContainer::calculateCoordinates(fromLocal);
    // The board's absolute position: screen points are absolute, whatever the parent's place.
    xOffset.store(mX);
    yOffset.store(mY);
}

// ---- Geometry ------------------------------------------------------------------------------

util::VRKPoint Board::generateMapCoordinates(int32_t screenX, int32_t screenY) {
    // The arithmetic is done in 64 bits, so extreme screen points cannot overflow the differences
    // or the products below.
    const int64_t dx = int64_t{screenX} - xOffset.load() - GRID_ORIGIN_X;
    const int64_t dy = int64_t{screenY} - yOffset.load() - GRID_ORIGIN_Y;
    // Undoes the slanted projection: moving right raises both grid coordinates, moving down lowers
    // x and raises y. A point straight below the origin, dx 0 and dy 10, therefore has a negative
    // x and lies off the grid.
    const double fx = static_cast<double>(TILE_Y * dx - TILE_X * dy) / TILE_XY;
    const double fy = static_cast<double>(TILE_Y * dx + TILE_X * dy) / TILE_XY;
    util::VRKPoint cell(-1, -1);
    // The sign is tested before the conversion, since -0.5 would be cut to 0 and pass for a real
    // cell. There is no upper limit here: callers get cells past the far edges and must go through
    // tileAt or clamp.
    if (fx >= 0 && fy >= 0) cell = util::VRKPoint(platform::num::d2i(fx), platform::num::d2i(fy));
    mMapX.store(cell.x);
    mMapY.store(cell.y);
    return cell;
}

// Gives a reference to a slot, or to a shared empty pointer outside the grid. A reference into
// mTiles lasts only until the vector is rebuilt. Slots run column by column: with a grid height of
// 20, cell (3,5) is slot 3 * 20 + 5 = 65.
const std::shared_ptr<BoardTile>& Board::tileAt(int32_t x, int32_t y) const {
    static const std::shared_ptr<BoardTile> none;
    if (!inGrid(x, y)) return none;
    return mTiles[static_cast<size_t>(x) * static_cast<size_t>(mGridH) + static_cast<size_t>(y)];
}

// Returns a copy made under the lock, so the caller keeps the square alive even if the board drops
// it afterwards.
std::shared_ptr<BoardTile> Board::getTile(int32_t x, int32_t y) {
    auto lock = lockTree();
    return tileAt(x, y);
}

// ---- Building the squares ------------------------------------------------------------------

bool Board::cellExists(const Market& market, int32_t x, int32_t y) {
    const Tile* t = market.getTile(x, y);
    return t && t->isActive();
}

// The square comes back with its local position but without neighbours and not yet among the
// children; the caller must add it, link it and have its coordinates calculated.
std::shared_ptr<BoardTile> Board::makeTile(const Market& market, int32_t x, int32_t y) {
    auto tile = std::make_shared<BoardTile>();
    if (!tile->init()) throw platform::IllegalStateException("a square did not init");
    tile->setTile(market.getTile(x, y));
    tile->setID("BT:" + std::to_string(x) + ":" + std::to_string(y));
    tile->setSize(TILE_X, TILE_Y);
    const util::VRKPoint p = getScreenCoordinates(x, y);
    tile->setLocalLocation(p.x, p.y);
    tile->setMapXY(x, y);
    tile->setTileHighlight(false);
    return tile;
}

// Neighbour links are raw pointers, and a square may outlive the board's grid through another
// shared pointer, so its links are cleared when it leaves. Links that point to it from other
// squares are untouched; refreshTiles renews those through linkNeighbours.
void Board::retire(BoardTile& tile) {
    for (int32_t d = 0; d < BoardTile::DIRECTION_COUNT; ++d) tile.setNeighbor(nullptr, d);
}

// Rewrites all eight links of every square. A hole or a cell outside the grid gives null, so at
// (0,0) direction 0, cell (1,-1), has no neighbour.
void Board::linkNeighbours() {
    for (int32_t x = 0; x < mGridW; ++x) {
        for (int32_t y = 0; y < mGridH; ++y) {
            const auto& t = tileAt(x, y);
            if (!t) continue;
            for (int32_t d = 0; d < BoardTile::DIRECTION_COUNT; ++d)
                t->setNeighbor(tileAt(x + NEIGHBOR_DX[d], y + NEIGHBOR_DY[d]).get(), d);
        }
    }
}

void Board::observe(Market& market) {
    mObservation.reset();
    market.addObserver(this);
    // mMarket must already refer to this market. The callback holds it weakly, so the registration
    // does not keep the market alive and can end after the market is gone.
    std::weak_ptr<Market> weak = mMarket;
    mObservation = platform::Registration([weak, this] {
        if (auto m = weak.lock()) m->deleteObserver(this);
    });
}

void Board::initTiles() {
    auto lock = lockTree();
    try {
        auto* state = QLZState::current();
        Market* m = state ? state->getMarket() : nullptr;
        if (!m) throw platform::NullPointerException("no market");
        // The board needs shared ownership to hold the market weakly; a market not owned by a
        // shared pointer is refused here, before the old squares are touched.
        auto shared = std::static_pointer_cast<Market>(m->weak_from_this().lock());
        if (!shared) throw platform::IllegalStateException("the market is not shared-owned");
        mMarket = shared;
        if (auto* session = Mgr::getSessionMgr()) BoardTile::mTileOpacity.store(session->getParameterInt("tile_opacity"));
        // The old callback carries its own pointer to the previous market, so it still unregisters
        // there although mMarket has already changed.
        mObservation.reset();
        for (auto& t : mTiles)
            if (t) retire(*t);
        removeAll();
        mSelectedTile.reset();
        // A negative size becomes 0 and an oversized one is cut to the market's limits, which
        // bounds the allocation below.
        mGridW = std::clamp(m->getWidth(), 0, Market::MARKET_WIDTH);
        mGridH = std::clamp(m->getHeight(), 0, Market::MARKET_HEIGHT);
        mTiles.assign(static_cast<size_t>(mGridW) * static_cast<size_t>(mGridH), nullptr);
        for (int32_t x = 0; x < mGridW; ++x) {
            for (int32_t y = 0; y < mGridH; ++y) {
                if (!cellExists(*m, x, y)) continue;
                auto& slot = mTiles[static_cast<size_t>(x) * static_cast<size_t>(mGridH) + static_cast<size_t>(y)];
                slot = makeTile(*m, x, y);
                add(slot);
            }
        }
        // Linking waits until the whole grid is filled, since a square's neighbours in later
        // columns do not exist earlier.
        linkNeighbours();
        calculateCoordinates(true);
        addUpdateRegion();
        observe(*m);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "initTiles() " + platform::describe(e));
    }
}

// Compares each slot with the market and changes just those that differ, so the remaining squares
// keep their marks and state. The grid size stays as initTiles set it.
void Board::refreshTiles() {
    auto lock = lockTree();
    try {
        auto m = market();
        if (!m) return;
        bool changed = false;
        for (int32_t x = 0; x < mGridW; ++x) {
            for (int32_t y = 0; y < mGridH; ++y) {
                auto& slot = mTiles[static_cast<size_t>(x) * static_cast<size_t>(mGridH) + static_cast<size_t>(y)];
                const bool exists = cellExists(*m, x, y);
                if (slot && !exists) {
                    retire(*slot);
                    // The selection is also an owning pointer and would otherwise keep the removed
                    // square alive and selected.
                    if (mSelectedTile == slot) mSelectedTile.reset();
                    remove(slot.get());
                    slot.reset();
                    changed = true;
                } else if (!slot && exists) {
                    // Only the new square is placed: the others may be pulsing on the
                    // display thread.
                    slot = makeTile(*m, x, y);
                    add(slot);
                    slot->calculateCoordinates(true);
                    changed = true;
                }
            }
        }
        // The whole grid is relinked before the lock is released, because neighbours of a removed
        // square still hold raw pointers to it.
        if (changed) linkNeighbours();
        addUpdateRegion();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "refreshTiles() " + platform::describe(e));
    }
}

// A null argument asks for a repaint, "shrinkMarket" for a comparison with the market; other
// arguments are ignored.
void Board::update(platform::Observable<platform::Value>&, const platform::Value& arg) {
    if (arg.isNull()) {
        auto lock = lockTree();
        addUpdateRegion();
    } else if (arg.is(platform::Value::Kind::String) && arg.asString() == "shrinkMarket") {
        refreshTiles();
    }
}

// ---- Modes and marks -----------------------------------------------------------------------

void Board::setTileMode(int32_t mode) {
    auto lock = lockTree();
    try {
        const auto children = getChildren();
        for (int32_t i = children->count - 1; i >= 0; --i)
            if (auto* t = dynamic_cast<BoardTile*>(children->array[static_cast<size_t>(i)].get())) t->setMode(mode);
    } catch (const std::exception&) {
        // The pass ends here.
    }
    // Also reached after an exception, since the squares switched before it need repainting.
    addUpdateRegion();
}

// Only turns marks on: a square whose mask entry is false keeps the mark it had. The mask may be
// smaller or larger than the grid, so the loops cover the part they share.
void Board::setPlacementTiles() {
    auto lock = lockTree();
    try {
        auto* state = QLZState::current();
        if (!state) throw platform::NullPointerException("no game state");
        const QLZState::PlacementMask p = state->getPlacementInfo(BoardTile::localPlayer());
        const int32_t w = std::min<int32_t>(mGridW, static_cast<int32_t>(p.size()));
        for (int32_t x = 0; x < w; ++x) {
            const auto& column = p[static_cast<size_t>(x)];
            const int32_t h = std::min<int32_t>(mGridH, static_cast<int32_t>(column.size()));
            for (int32_t y = 0; y < h; ++y)
                if (column[static_cast<size_t>(y)])
                    if (const auto& t = tileAt(x, y)) t->setCanPlace(true);
        }
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "setPlacementTiles() " + platform::describe(e));
    }
    addUpdateRegion();
}

void Board::resetTiles() {
    auto lock = lockTree();
    for (const auto& t : mTiles)
        if (t) t->setWillBePatented(false);
    addUpdateRegion();
}

// Asks whether some square's tile is patented under an owner other than the local player.
bool Board::anyEnemyPatents() {
    auto lock = lockTree();
    const int32_t me = BoardTile::localPlayer();
    const auto children = getChildren();
    for (int32_t i = children->count - 1; i >= 0; --i) {
        auto* t = dynamic_cast<BoardTile*>(children->array[static_cast<size_t>(i)].get());
        const Tile* world = t ? t->getTile() : nullptr;
        if (world && world->getOwner() != me && world->isPatented()) return true;
    }
    return false;
}

// ---- Highlights ----------------------------------------------------------------------------

void Board::clearTileHighlights() {
    auto lock = lockTree();
    // The tree lock is taken before mMutex, here and in highlightTileRadius; keep this order, as
    // the reverse could deadlock.
    std::lock_guard<std::mutex> guard(mMutex);
    if (!mRadiusInEffect) return;
    util::VRKRect changed = emptyBox();
    const auto children = getChildren();
    for (int32_t i = children->count - 1; i >= 0; --i) {
        auto* t = dynamic_cast<BoardTile*>(children->array[static_cast<size_t>(i)].get());
        // Only squares that report a change enlarge the box, so an unchanged board requests no
        // repaint.
        if (t && t->resetTileEffects()) addBounds(changed, *t);
    }
    if (!changed.isEmpty()) addUpdateRegion(changed);
    mRadiusInEffect = false;
}

void Board::highlightTileRadius(int32_t x, int32_t y, int32_t radius) {
    auto lock = lockTree();
    // Must run before mMutex is taken below: it locks the same mutex, which is not recursive.
    clearTileHighlights();
    if (mSelectedTile) mSelectedTile->setHighlight(false);
    std::lock_guard<std::mutex> guard(mMutex);
    util::VRKRect changed = emptyBox();
    // Stays null when the centre has no square; that failure is printed and the radius pass still
    // runs.
    Company* centre = nullptr;
    try {
        const auto& t = tileAt(x, y);
        if (!t) throw platform::IndexOutOfBoundsException("no square at " + std::to_string(x) + "," + std::to_string(y));
        t->setGlow(true);
        centre = t->getCompany();
        addBounds(changed, *t);
    } catch (const std::exception& e) {
        std::cerr << CNAME << ": highlightTileRadius(): " << platform::describe(e) << '\n';
    }
    const auto m = market();
    if (radius > 0 && m) {
        // The limits are computed in 64 bits and cut to the grid: with x 2, radius 3 and width 30
        // the columns run from 0 to 5.
        const auto low = [radius](int32_t c) { return static_cast<int32_t>(std::max<int64_t>(0, int64_t{c} - radius)); };
        const auto high = [radius](int32_t c, int32_t size) {
            return static_cast<int32_t>(std::min<int64_t>(int64_t{c} + radius, size - 1));
        };
        for (int32_t i = low(x); i <= high(x, mGridW); ++i) {
            for (int32_t j = low(y); j <= high(y, mGridH); ++j) {
                const auto& t = tileAt(i, j);
                // The loops cover a rectangle of candidates; the market decides which of them are
                // within the radius.
                if (!t || !m->isInRange(x, y, i, j, radius)) continue;
                t->setTileHighlight(true);
                // Squares whose product company is the centre's company get 1, the others in range
                // get -1.
                t->setShine(t->getProdCompany() == centre ? 1 : -1);
                addBounds(changed, *t);
            }
        }
    }
    if (!changed.isEmpty()) addUpdateRegion(changed);
    mRadiusInEffect = true;
}

// ---- Saved record --------------------------------------------------------------------------

void Board::saveGameState(io::VRKDataOutputStream& out) {
    try {
        // In grid order (x, then y), the order the squares are built in: squares that came
        // back with a growth stand last among the children, and the list must not depend
        // on the board's history.
        std::vector<int32_t> ids;
        {
            // The ids are gathered under the lock and written after it is released, so a slow
            // stream does not hold up the tree. Marks on tiles 7 and 12 are written as 2, 7, 12.
            auto lock = lockTree();
            for (const auto& t : mTiles) {
                const Tile* world = t && t->willBePatented() ? t->getTile() : nullptr;
                if (world) ids.push_back(world->getID());
            }
        }
        out.writeInt(static_cast<int32_t>(ids.size()));
        for (int32_t id : ids) out.writeInt(id);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "saveGameState() " + platform::describe(e));
    }
}

bool Board::loadGameState(io::VRKDataInputStream& in) {
    // The whole record is read before a mark is set, so a damaged or short one leaves the squares'
    // marks as they were.
    std::vector<int32_t> ids;
    try {
        const int32_t n = in.readInt();
        if (n > Market::MARKET_WIDTH * Market::MARKET_HEIGHT)
            throw platform::IOException("patent mark count " + std::to_string(n));
        // Each id takes four bytes; the product is formed in 64 bits.
        in.checkCount(n, int64_t{n} * 4, "patent marks");
        for (int32_t i = 0; i < n && !in.hasFailed(); ++i) ids.push_back(in.readInt());
        if (in.hasFailed()) throw platform::IOException("record cut short");
    } catch (const std::exception& e) {
        // Lets later readers of the same stream see the failure through hasFailed().
        in.markFailed();
        VRK_DEBUG(CNAME, 0, "loadGameState() " + platform::describe(e));
        calculateCoordinates(true);
        return false;
    }
    auto lock = lockTree();
    const auto children = getChildren();
    // Squares are matched by tile id, not position. An id without a square is skipped, and marks
    // already set are not cleared.
    for (int32_t id : ids) {
        for (int32_t i = children->count - 1; i >= 0; --i) {
            auto* t = dynamic_cast<BoardTile*>(children->array[static_cast<size_t>(i)].get());
            const Tile* world = t ? t->getTile() : nullptr;
            if (world && world->getID() == id) {
                t->setWillBePatented(true);
                break;
            }
        }
    }
    calculateCoordinates(true);
    addUpdateRegion();
    return true;
}

// ---- Input and drawing ---------------------------------------------------------------------

std::shared_ptr<VComponent> Board::componentAt(int32_t x, int32_t y) {
    if (!getAttribute(CLICKABLE) || getAttribute(DRAGGED)) return nullptr;
    if (!VComponent::contains(x - mX, y - mY)) return nullptr;
    // The square is computed from the point rather than searched for among the children. A hole or
    // a point beside the grid falls through to the board itself.
    const util::VRKPoint cell = generateMapCoordinates(x, y);
    if (const auto& t = tileAt(cell.x, cell.y)) return t;
    return self();
}

bool Board::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<event::UIEvent*>(&e);
    if (!ui || ui->getID() != event::UIEvent::COMPONENT_SELECT) return false;
    auto* source = dynamic_cast<BoardTile*>(ui->getSource());
    if (!source) return false;
    {
        // The lock covers only the change of selection and is released before the parent is
        // called.
        auto lock = lockTree();
        if (mRadiusInEffect) clearTileHighlights();
        // Off before on, so selecting the same square twice leaves it highlighted.
        if (mSelectedTile) mSelectedTile->setHighlight(false);
        mSelectedTile = std::static_pointer_cast<BoardTile>(source->self());
        if (mSelectedTile) mSelectedTile->setHighlight(true);
    }
    auto parent = getParent();
    // The selection is passed on, and the parent's answer becomes the result; without a parent the
    // event counts as unhandled.
    return parent ? parent->processEventFromChild(e) : false;
}

void Board::drawBody(VRK2D& g) { drawChildren(g); }

void Board::drawChildren(VRK2D& g) {
    const int32_t l = g.getClipLeft();
    const int32_t t = g.getClipTop();
    const int32_t r = g.getClipRight();
    const int32_t b = g.getClipBottom();
    const util::VRKPoint tl = generateMapCoordinates(l, t);
    const util::VRKPoint tr = generateMapCoordinates(r, t);
    const util::VRKPoint bl = generateMapCoordinates(l, b);
    const util::VRKPoint br = generateMapCoordinates(r, b);
    // With a left corner off the grid, the lowest cells are unknown, so the container draws its
    // children instead. Checking the left corners is enough: moving right raises both coordinates,
    // so the right corners are then valid too.
    if (tl.x == -1 || bl.x == -1) {
        VContainer::drawChildren(g);
        return;
    }
    // The corners give a box of cells around the slanted clip area. Left corners (4,2) and (1,5)
    // with right corners (9,7) and (6,10) give x 1 to 9 and y 2 to 10, and a grid height of 8 cuts
    // y to 7. The box can include squares outside the clip.
    const int32_t x0 = std::max(0, std::min(tl.x, bl.x));
    const int32_t x1 = std::min(mGridW - 1, std::max(tr.x, br.x));
    const int32_t y0 = std::max(0, std::min(tl.y, bl.y));
    const int32_t y1 = std::min(mGridH - 1, std::max(tr.y, br.y));
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            const auto& tile = tileAt(x, y);
            if (!tile) continue;
            // Caught per square, so one that fails to draw does not stop the rest.
            try {
                tile->draw(g, 0, 0, 0, -1);
            } catch (const std::exception& e) {
                VRK_DEBUG(CNAME, 1, "drawChildren() skips " + tile->getID().value_or("null") + ": " + platform::describe(e));
            }
        }
    }
}

}  // namespace vrk::ge::gui
