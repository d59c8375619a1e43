/*
 * Keeps the game board: a diamond of squares inside a rectangular grid, plus a finer grid of
 * marks, mPath, saying where a network line may still pass. Placing a company or laying a line
 * closes marks, removing them opens marks again, and the route search reads them. Control of the
 * squares is worked out by calcOwners, which wipes the previous result and lets the companies
 * claim the squares in their reach; the tie, patent and infringement methods read what it leaves
 * on the squares. The squares come from init or, for a saved game, from restoreObjectLinks, and
 * until one of these has run the position queries find nothing.
 */
#include "vrk/ge/Market.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Path.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/Severance.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/VRKEventConstants.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

namespace {
// The constant exists for its initialiser: static initialisation registers the record type with a
// factory, so that a saved board can be created before its contents are read.
const bool kMarketRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::MARKET, Market::CLASS_NAME,
                                                             [] { return std::make_shared<Market>(); }, 9600);

// The game event that announces a company placed during play.
constexpr int32_t NEW_COMPANY = 405;
constexpr int32_t STARTUP = Tile::STARTUP;
constexpr int32_t MARKETING = CompanyConstants::MARKETING;
// A straight step of the route search costs this much.
constexpr float STRAIGHT_COST = 2.0f;
// Close to the square root of 2, the length of a diagonal step when a straight one counts 1.
constexpr float OCTILE_DIAGONAL = 1.4f;
// findNearestCompany looks no farther.
constexpr float NEAREST_LIMIT = 100.0f;

// floor(a / 2) for any int.
int32_t floorHalf(int32_t a) { return a >= 0 ? a / 2 : -((1 - a) / 2); }

std::string place(int32_t x, int32_t y) { return "[" + std::to_string(x) + "," + std::to_string(y) + "]"; }

// An index outside the grid is logged and not thrown; the callers then go on to return their empty
// answer.
void logInvalidIndex(const char* operation, int32_t x, int32_t y) {
    VRK_DEBUG(Market::CNAME, Market::DEBUG_LEVEL, std::string(operation) + "(): invalid index " + place(x, y));
}
}  // namespace

// Used by the registered factory. Such a board has no state until restoreObjectLinks sets mState,
// which is why the methods here test mState before using it.
Market::Market() : Market(nullptr) {}

// Opens the passage marks but makes no squares; tileAt gives null everywhere until init or
// restoreObjectLinks fills the grid.
Market::Market(QLZState* state) : mState(state) { clearPath(); }

Market::~Market() = default;

// Null when no game state is current, so callers must test the result.
Market* Market::getGameMarket() {
    auto* state = QLZState::current();
    return state ? state->getMarket() : nullptr;
}

// ---- Shape and building ---------------------------------------------------------------------------

bool Market::inGrid(int32_t x, int32_t y) { return x >= 0 && x < MARKET_WIDTH && y >= 0 && y < MARKET_HEIGHT; }

// Bounds on the sum and the difference of the coordinates cut a diamond out of the grid. (8,0) is
// a square, with sum 8 and difference 8; (0,0) is not, its sum 0 being below 8. Other methods rely
// on (0,0) holding no square.
bool Market::inShape(int32_t x, int32_t y) {
    return inGrid(x, y) && x + y >= 8 && x + y <= 30 && x - y >= -8 && x - y <= 9;
}

// A board without a state counts as STABLE, so startsActive then makes the whole diamond active.
int32_t Market::marketBehavior() const { return mState ? mState->getMarketBehavior() : QLZState::STABLE; }

// Under SLOW_GROWTH play begins on a central block of 7 by 7 squares, 49 in number; the others
// exist but stay inactive until addTile opens them.
bool Market::startsActive(int32_t behavior, int32_t x, int32_t y) {
    if (behavior != QLZState::SLOW_GROWTH) return true;
    return x >= 7 && x <= 13 && y >= 6 && y <= 12;
}

// The common gate to the grid: null both for a position outside the array and for one inside it
// that lies off the diamond. Callers can therefore pass neighbour coordinates without checking
// them first.
Tile* Market::tileAt(int32_t x, int32_t y) const {
    return inGrid(x, y) ? mMarket[static_cast<size_t>(x)][static_cast<size_t>(y)].get() : nullptr;
}

// The marks have twice the board's resolution. The centre of square (x,y) is mark (2x,2y), and the
// point halfway between adjacent squares is (x1+x2,y1+y2): from (3,4) to (4,5) that is (7,9). True
// means that a line may pass.
void Market::clearPath() {
    for (auto& column : mPath) column.fill(true);
}

// Builds new Tile objects and drops the old ones, so Tile pointers kept from before must not be
// used afterwards. For a new round on the same squares there is reset.
void Market::init() {
    const int32_t behavior = marketBehavior();
    GameObjectImpl::init();
    for (int32_t x = MARKET_WIDTH - 1; x >= 0; --x) {
        for (int32_t y = MARKET_HEIGHT - 1; y >= 0; --y) {
            auto& cell = mMarket[static_cast<size_t>(x)][static_cast<size_t>(y)];
            // Emptied before the shape test, so a position off the diamond ends up null whatever
            // it held.
            cell.reset();
            if (!inShape(x, y)) continue;
            auto tile = std::make_shared<Tile>();
            tile->init();
            tile->setIsActive(startsActive(behavior, x, y));
            tile->setZoned(true);
            cell = std::move(tile);
        }
    }
    clearPath();
}

// Returns the existing squares to their starting state without replacing them, so pointers to them
// stay good. The marks have to be cleared along with the squares, or lines and companies of the
// old game would still block routes.
void Market::reset() {
    const int32_t behavior = marketBehavior();
    for (int32_t x = MARKET_WIDTH - 1; x >= 0; --x) {
        for (int32_t y = MARKET_HEIGHT - 1; y >= 0; --y) {
            Tile* tile = tileAt(x, y);
            if (!tile) continue;
            tile->reset();
            tile->setIsActive(startsActive(behavior, x, y));
            tile->setZoned(true);
        }
    }
    clearPath();
}

// ---- Position queries ---------------------------------------------------------------------------

bool Market::coordsInBounds(int32_t x, int32_t y) const { return tileAt(x, y) != nullptr; }

Tile* Market::getTile(int32_t x, int32_t y) const { return tileAt(x, y); }

// A position outside the grid is logged, while one inside the grid but off the diamond gives false
// without a log entry.
bool Market::isActive(int32_t x, int32_t y) const {
    if (!inGrid(x, y)) logInvalidIndex("isActive", x, y);
    const Tile* tile = tileAt(x, y);
    return tile && tile->isActive();
}

bool Market::isZoned(int32_t x, int32_t y) const {
    if (!inGrid(x, y)) logInvalidIndex("isZoned", x, y);
    const Tile* tile = tileAt(x, y);
    return tile && tile->isZoned();
}

bool Market::isPatented(int32_t x, int32_t y) const {
    const Tile* tile = tileAt(x, y);
    return tile && tile->isPatented();
}

int32_t Market::getOwner(int32_t x, int32_t y) const {
    const Tile* tile = tileAt(x, y);
    return tile ? tile->getOwner() : Tile::NO_OWNER;
}

Company* Market::getCompany(int32_t x, int32_t y) const {
    if (!inGrid(x, y)) logInvalidIndex("getCompany", x, y);
    const Tile* tile = tileAt(x, y);
    return tile ? tile->getCompany() : nullptr;
}

// Walks straight down the board in a zigzag between x 8 and x 9: c = 2 gives (8,1), c = 3 gives
// (9,1), c = 4 gives (8,2). Rounding down keeps the alternation going for negative c.
std::shared_ptr<util::VRKPoint> Market::getAltColumn(int32_t c) const {
    return util::VRKPoint::create(8 + (c - 2 * floorHalf(c)), floorHalf(c));
}

// Addresses the board by diagonals: x + y is 8 + c, and one more r moves one square left in x and
// one on in y. For c = 3, r = 0 gives (10,1) and r = 1 gives (9,2). The sums and differences
// inShape accepts correspond to c from 0 to 22 and r from 0 to 8.
std::shared_ptr<util::VRKPoint> Market::getAltPoint(int32_t c, int32_t r) const {
    return util::VRKPoint::create(floorHalf(c + 1) - r + 8, r + floorHalf(c));
}

bool Market::hasActiveNeighbor(int32_t x, int32_t y) const {
    if (!tileAt(x, y)) return false;
    for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
            // Diagonal neighbours are left out. The centre stays in, so an active square answers
            // true by itself.
            if (dx != 0 && dy != 0) continue;
            const Tile* tile = tileAt(x + dx, y + dy);
            if (tile && tile->isActive()) return true;
        }
    }
    return false;
}

// Tells whether a square lies at an edge of the active board. A missing square counts in any of
// the eight directions, an inactive one only for the square itself and the four that share a side
// with it.
bool Market::hasInactiveNeighbor(int32_t x, int32_t y) const {
    if (!tileAt(x, y)) return false;
    if (x == 0 || x == MARKET_WIDTH - 1 || y == 0 || y == MARKET_HEIGHT - 1) return true;
    for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
            const Tile* tile = tileAt(x + dx, y + dy);
            if (!tile) return true;
            if ((dx == 0 || dy == 0) && !tile->isActive()) return true;
        }
    }
    return false;
}

namespace {
// Positions without a square are skipped, so the tests passed in can take a Tile reference and
// need no null check.
template <class Grid, class Test>
int32_t countTiles(const Grid& grid, Test&& test) {
    int32_t n = 0;
    for (const auto& column : grid)
        for (const auto& tile : column)
            if (tile && test(*tile)) ++n;
    return n;
}
}  // namespace

int32_t Market::getNumActiveTiles() const {
    return countTiles(mMarket, [](const Tile& t) { return t.isActive(); });
}

// Open means active, zoned, without a company and outside anyone's territory. The network owner
// plays no part here, whereas canAddCompany does ask for it.
int32_t Market::getNumOpenTiles() const {
    return countTiles(mMarket, [](const Tile& t) {
        return !t.getCompany() && t.isZoned() && t.getOwner() == Tile::NO_OWNER && t.isActive();
    });
}

int32_t Market::getNumZonedTiles() const {
    return countTiles(mMarket, [](const Tile& t) { return t.isZoned() && t.isActive(); });
}

// Lists the companies whose product radius reaches the position, corporations 0 to 5 first and
// then the startups. Reach is counted in side steps: a company at (5,5) with radius 3 reaches
// (7,6), at 2 + 1 steps, but not (7,7), at 4.
std::vector<Company*> Market::getCompanyList(int32_t x, int32_t y) const {
    std::vector<Company*> list;
    auto consider = [&](Company* c) {
        if (c && c->getProductRadius() >= std::abs(c->getX() - x) + std::abs(c->getY() - y)) list.push_back(c);
    };
    if (!mState) return list;
    for (int32_t player = 0; player <= 5; ++player) {
        Corporation* corp = mState->getCorp(player);
        if (!corp) continue;
        for (Company* c : corp->getCompanies()) consider(c);
    }
    for (Company* c : mState->getStartups()) consider(c);
    return list;
}

// ---- Changes ---------------------------------------------------------------------------------------

bool Market::canAddCompany(int32_t player, int32_t x, int32_t y) const {
    const Tile* tile = tileAt(x, y);
    return tile && !tile->getCompany() && tile->isZoned() && tile->isActive() &&
           tile->getNetworkOwner() == Tile::NO_OWNER;
}

// A startup also needs unclaimed ground. The second tileAt cannot be null, because canAddCompany
// is true only where a square exists and && stops otherwise.
bool Market::canAddStartup(int32_t x, int32_t y) const {
    return canAddCompany(STARTUP, x, y) && tileAt(x, y)->getOwner() == Tile::NO_OWNER;
}

// Puts the company on an active square if the square accepts it; a false return leaves the marks
// and the company's coordinates as they were.
bool Market::addCompany(int32_t x, int32_t y, Company* company, bool notify) {
    if (!inGrid(x, y)) {
        logInvalidIndex("addCompany", x, y);
        return false;
    }
    Tile* tile = tileAt(x, y);
    if (!tile || !tile->isActive()) return false;
    if (!tile->addCompany(company)) return false;
    // Closes the square's centre, so routes between other squares cannot run through the company.
    // findRoute opens it again for a search that starts or ends here.
    mPath[static_cast<size_t>(2 * x)][static_cast<size_t>(2 * y)] = false;
    if (mState && mState->isGameInProgress()) {
        // The position is set before the announcement, so a receiver that looks the company up by
        // its ID already finds it in the right place.
        company->setX(x);
        company->setY(y);
        if (notify) announceNewCompany(*company);
    }
    return true;
}

// Sends the company's ID as an internal event and handles it within this call. Without an event
// manager nothing is sent.
void Market::announceNewCompany(const Company& company) const {
    try {
        event::EventMgr* events = Mgr::getEventMgr();
        if (!events) return;
        auto e = event::GameEvent::create(NEW_COMPANY);
        e->setOutput();
        e->addReceiver(event::VRKEventConstants::INTERNAL);
        e->setPayload(company.getID());
        events->processGameEvent(e);
        e->destroy();
    } catch (const std::exception&) {
        // The announcement is only for the screens; the company stands all the same.
    }
}

// The result says whether a square exists there, not whether a company stood on it. The centre
// mark stays closed while a line still leaves the square.
bool Market::removeCompany(int32_t x, int32_t y) {
    Tile* tile = tileAt(x, y);
    if (!tile) return false;
    tile->removeCompany();
    freeCentreOfBareSquare(x, y);
    return true;
}

// Takes a square out of play with whatever stands on it. The Tile object stays in the grid and
// merely turns inactive, which keeps the diamond complete, as restoreObjectLinks demands.
void Market::removeTile(int32_t x, int32_t y) {
    Tile* tile = tileAt(x, y);
    if (!tile) return;
    Company* company = tile->getCompany();
    if (company && company->getOwner() >= 0 && company->getOwner() <= 5) {
        const int32_t owner = company->getOwner();
        // The headline goes out before the company is removed. Source and destination are the same
        // corporation, since the loss concerns its owner alone.
        auto headline = std::make_shared<Headline>(Headline::BUILDING_LOST);
        headline->mSrcCorpIdx = owner;
        headline->mDestCorpIdx = owner;
        headline->mIntParam1 = company->getID();
        if (mState) mState->sendHeadline(headline);
        // The branches below the company hang on its node, so they are cut off before the
        // corporation gives the company up. Empty slots in next are passed over.
        if (Node* node = company->getNode()) {
            for (size_t i = 0; i < node->next.size(); ++i)
                if (Node* child = node->next[i]) Severance::severBranch(node, child);
        }
        if (Corporation* corp = company->getCorp()) corp->removeCompany(company->getID());
        else removeCompany(x, y);
    } else if (company && company->getOwner() == STARTUP) {
        if (mState) mState->removeSuitsAgainst(company->getID());
        // The board's own removal frees the square's mark along with the square.
        removeCompany(x, y);
        company->updateObservers(platform::Value("remove"));
        // The startup leaves the state's list after the lines above, which still use the pointer.
        if (mState) mState->removeStartup(company);
    }
    tile->setIsActive(false);
}

// The counterpart of removeTile's last step: it activates an existing square and cannot create one
// off the diamond.
void Market::addTile(int32_t x, int32_t y) {
    if (Tile* tile = tileAt(x, y)) tile->setIsActive(true);
}

void Market::setPatent(int32_t x, int32_t y, bool patented) {
    if (Tile* tile = tileAt(x, y)) tile->setPatent(patented);
}

// Goes by the product company's position and not by the stored pointer, so the answer is whatever
// company stands there now, or null once that square is empty.
Company* Market::productCompanyOf(const Tile& tile) const {
    const Company* prod = tile.getProdCompany();
    if (!prod) return nullptr;
    return getCompany(prod->getX(), prod->getY());
}

// Patents the squares whose product company stands at the location, wherever on the board they
// lie.
void Market::patentAll(const util::VRKPoint& location) {
    // (0, 0) holds no square: it marks a square without a product company.
    if (location.x == 0 && location.y == 0) return;
    for (auto& column : mMarket) {
        for (auto& tile : column) {
            const Company* prod = tile ? tile->getProdCompany() : nullptr;
            if (prod && prod->getX() == location.x && prod->getY() == location.y) tile->setPatent(true);
        }
    }
}

// Points the territory of a moved company at whatever stands on the new square and leaves the
// owner unchanged. The company must already be on the board there: on an empty square getCompany
// gives null, and the territory would be left without a product company.
void Market::companyMoved(int32_t oldX, int32_t oldY, int32_t newX, int32_t newY) {
    if (oldX == 0 && oldY == 0) return;
    for (auto& column : mMarket) {
        for (auto& tile : column) {
            const Company* prod = tile ? tile->getProdCompany() : nullptr;
            if (prod && prod->getX() == oldX && prod->getY() == oldY) tile->setOwner(tile->getOwner(), getCompany(newX, newY));
        }
    }
}

// Tells the observers that the board changed, with the message as the value or an empty value when
// there is none.
void Market::updateMarket(const std::optional<std::string>& message) {
    notifyChange(message ? platform::Value(*message) : platform::Value());
    clearChanged();
}

// ---- Network lines -----------------------------------------------------------------------------

bool Market::isNeighbor(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return std::abs(x1 - x2) <= 1 && std::abs(y1 - y2) <= 1;
}

// Codes the step from the first square to the second. Squares that are not adjacent, and a square
// paired with itself, give NO_CONN.
int8_t Market::getDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!isNeighbor(x1, y1, x2, y2)) return Connection::NO_CONN;
    // By (dx + 1) * 3 + (dy + 1).
    static constexpr int8_t CODES[9] = {Connection::WEST, Connection::SW,      Connection::SOUTH,
                                        Connection::NW,   Connection::NO_CONN, Connection::SE,
                                        Connection::NORTH, Connection::NE,     Connection::EAST};
    // A step of dx 1, dy 0 has index 7, NE; the way back has index 1, SW. Swapping the two ends
    // turns index i into 8 - i, the opposite direction, so the table must keep that symmetry.
    return CODES[(x2 - x1 + 1) * 3 + (y2 - y1 + 1)];
}

// Lays one segment between adjacent squares. The refusals come before the first change, so a false
// return leaves both squares and the marks untouched. The marks are not consulted here; finding a
// free way is the route search's task.
bool Market::addConnection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t owner) {
    if (!inGrid(x1, y1) || !inGrid(x2, y2)) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "addConnection(): invalid index " + place(x1, y1) + "/" + place(x2, y2));
        return false;
    }
    Tile* first = tileAt(x1, y1);
    Tile* second = tileAt(x2, y2);
    if (!first || !second) return false;
    const int8_t there = getDirection(x1, y1, x2, y2);
    if (there == Connection::NO_CONN) return false;
    if (first->getConnection()->isFull() || second->getConnection()->isFull()) return false;
    first->getConnection()->addConnection(there);
    second->getConnection()->addConnection(getDirection(x2, y2, x1, y1));
    // The first line to reach a square fixes its network owner; a later line does not replace it.
    if (first->getNetworkOwner() == Tile::NO_OWNER) first->setNetworkOwner(owner);
    if (second->getNetworkOwner() == Tile::NO_OWNER) second->setNetworkOwner(owner);
    mPath[static_cast<size_t>(2 * x1)][static_cast<size_t>(2 * y1)] = false;
    mPath[static_cast<size_t>(2 * x2)][static_cast<size_t>(2 * y2)] = false;
    // The halfway point is shared by the two diagonals that cross there: (3,4)-(4,5) and
    // (4,4)-(3,5) both use (7,9). Closing it keeps the search from crossing this line.
    mPath[static_cast<size_t>(x1 + x2)][static_cast<size_t>(y1 + y2)] = false;
    return true;
}

// Takes up one segment, undoing addConnection, but the ends give up their network owner and centre
// only when nothing else needs them.
void Market::removeConnection(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!inGrid(x1, y1) || !inGrid(x2, y2)) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "removeConnection(): invalid index " + place(x1, y1) + "/" + place(x2, y2));
        return;
    }
    Tile* first = tileAt(x1, y1);
    Tile* second = tileAt(x2, y2);
    if (!first || !second) return;
    const int8_t there = getDirection(x1, y1, x2, y2);
    const int8_t back = getDirection(x2, y2, x1, y1);
    // A segment that is not laid leaves everything alone: its marks may belong to other
    // lines (a crossing diagonal shares the point, a line through an end its centre).
    if (there == Connection::NO_CONN ||
        (!first->getConnection()->hasConnection(there) && !second->getConnection()->hasConnection(back)))
        return;
    first->getConnection()->removeConnection(there);
    second->getConnection()->removeConnection(back);
    // An end keeps its centre and network owner while a company stands there or another
    // line still leaves it.
    for (Tile* end : {first, second})
        if (end->getConnection()->getNumSpokes() == 0 && !end->getCompany()) end->setNetworkOwner(Tile::NO_OWNER);
    freeCentreOfBareSquare(x1, y1);
    freeCentreOfBareSquare(x2, y2);
    // The halfway point belonged to this segment alone, so it can be opened whatever else the two
    // ends still carry.
    mPath[static_cast<size_t>(x1 + x2)][static_cast<size_t>(y1 + y2)] = true;
}

// Bare means no company and no spokes. The spokes must be taken off before this is called, or the
// centre stays closed.
void Market::freeCentreOfBareSquare(int32_t x, int32_t y) {
    const Tile* tile = tileAt(x, y);
    if (tile && !tile->getCompany() && tile->getConnection()->getNumSpokes() == 0)
        mPath[static_cast<size_t>(2 * x)][static_cast<size_t>(2 * y)] = true;
}

// Lays the route's segments in order and stops at the first refusal; the segments laid before it
// stay. A null route fails, while one with fewer than two points has nothing to lay and succeeds.
bool Market::connectTiles(const Path* route, int32_t owner) {
    if (!route) return false;
    const auto& points = route->getRoute();
    bool ok = true;
    for (size_t i = 1; ok && i < points.size(); ++i)
        ok = addConnection(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, owner);
    return ok;
}

// Segments that are not laid are ignored by removeConnection, so a route that connectTiles laid
// only in part can be passed whole.
void Market::removeConnections(const Path* route) {
    if (!route) return;
    const auto& points = route->getRoute();
    for (size_t i = 1; i < points.size(); ++i) removeConnection(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

// ---- Routes ---------------------------------------------------------------------------------------

float Market::getDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Takes as many diagonal steps as possible and the rest straight. For offsets of 3 and 1 that
    // is 1.4 * 1 + 2 = 3.4.
    const int32_t dx = std::abs(x1 - x2);
    const int32_t dy = std::abs(y1 - y2);
    return OCTILE_DIAGONAL * static_cast<float>(std::min(dx, dy)) + static_cast<float>(std::abs(dx - dy));
}

float Market::getDistance(const util::VRKPoint& a, const util::VRKPoint& b) { return getDistance(a.x, a.y, b.x, b.y); }

// The same shape of measure as getDistance, but in the step costs of the route search. The two
// scales differ, so their results must not be compared with each other.
float Market::getSPDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t dx = std::abs(x1 - x2);
    const int32_t dy = std::abs(y1 - y2);
    return DIAGONAL_COST * static_cast<float>(std::min(dx, dy)) + STRAIGHT_COST * static_cast<float>(std::abs(dx - dy));
}

float Market::getSPDistance(const util::VRKPoint& a, const util::VRKPoint& b) { return getSPDistance(a.x, a.y, b.x, b.y); }

// A mark outside the grid counts as closed, so callers may ask about steps over the edge.
bool Market::isPathFree(int32_t i, int32_t j) const {
    if (i < 0 || i >= PATH_WIDTH || j < 0 || j >= PATH_HEIGHT) return false;
    return mPath[static_cast<size_t>(i)][static_cast<size_t>(j)];
}

// A step needs three free marks: both centres and the point between them. The sum of the
// coordinates is the halfway mark for adjacent squares only.
bool Market::pathBetweenAdj(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    return isPathFree(2 * x1, 2 * y1) && isPathFree(x1 + x2, y1 + y2) && isPathFree(2 * x2, 2 * y2);
}

// Finds a route and enters it in the object registry; hasShortPath runs the same search without
// registering anything. Null means no route.
std::shared_ptr<Path> Market::getShortPath(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    std::shared_ptr<Path> route = findRoute(x1, y1, x2, y2);
    if (route)
        if (GameObjMgr* registry = Mgr::getGameObjMgr()) registry->addSharedObject(route.get());
    return route;
}

bool Market::hasShortPath(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return findRoute(x1, y1, x2, y2) != nullptr; }

// Looks for a free route among the cheapest ones an empty board would allow. It does not go round
// an obstacle: when those ways are all blocked the result is null, even if a longer way is free.
// Equal ends give a route of one point.
std::shared_ptr<Path> Market::findRoute(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Tile* start = tileAt(x1, y1);
    Tile* end = tileAt(x2, y2);
    if (!start || !end) return nullptr;

    // The two centres are opened for this search and then given back exactly as they were.
    bool& startMark = mPath[static_cast<size_t>(2 * x1)][static_cast<size_t>(2 * y1)];
    bool& endMark = mPath[static_cast<size_t>(2 * x2)][static_cast<size_t>(2 * y2)];
    // Both old values are read before either mark changes, which matters when start and end are
    // the same square and the two references name one mark.
    const bool startWas = startMark;
    const bool endWas = endMark;
    startMark = true;
    // The end is opened only for a company standing there. An empty square that a line already
    // uses keeps its closed centre and cannot be reached.
    if (end->getCompany()) endMark = true;

    // A depth-first search over the steps that lie on a cheapest route to the end; the
    // neighbour pushed last (greatest dx, then greatest dy) is tried first. Each entry
    // remembers the entry it was reached from. A cell popped a second time is passed
    // over: its first visit searched everything reachable from it.
    struct Entry {
        int32_t x, y, from;
    };
    std::vector<Entry> entries{{x1, y1, -1}};
    std::vector<int32_t> stack{0};
    std::array<std::array<bool, MARKET_HEIGHT>, MARKET_WIDTH> expanded{};
    int32_t found = -1;
    while (!stack.empty()) {
        const int32_t index = stack.back();
        stack.pop_back();
        // Copied and not referenced, because the push_back below may move the vector's storage.
        const Entry e = entries[static_cast<size_t>(index)];
        if (e.x == x2 && e.y == y2) {
            found = index;
            break;
        }
        bool& seen = expanded[static_cast<size_t>(e.x)][static_cast<size_t>(e.y)];
        if (seen) continue;
        seen = true;
        const float d0 = getSPDistance(e.x, e.y, x2, y2);
        for (int32_t dx = -1; dx <= 1; ++dx) {
            for (int32_t dy = -1; dy <= 1; ++dy) {
                const int32_t nx = e.x + dx;
                const int32_t ny = e.y + dy;
                // Keeps a step only if its cost plus the cheapest remainder does not exceed the
                // cost from here. From (5,5) to (8,6) a straight step to (6,5) costs 2 and leaves
                // 2 less, so it stays; one to (4,5) costs 2 and leaves 2 more, so it is dropped.
                if (getSPDistance(e.x, e.y, nx, ny) + getSPDistance(nx, ny, x2, y2) > d0) continue;
                if (!pathBetweenAdj(e.x, e.y, nx, ny)) continue;
                // Standing still passes the cost test, since it costs nothing and leaves the
                // remainder unchanged, so it has to be excluded by itself.
                if (dx == 0 && dy == 0) continue;
                entries.push_back({nx, ny, index});
                stack.push_back(static_cast<int32_t>(entries.size() - 1));
            }
        }
    }

    // Both marks must be put back before any return, or later searches could run through an
    // occupied square. A new early exit from the loop has to come through here too.
    endMark = endWas;
    startMark = startWas;
    if (found < 0) return nullptr;

    // Pointers into entries are possible now that the search is over and the vector no longer
    // grows. The chain runs from the end back to the start and is reversed for the route.
    std::vector<const Entry*> chain;
    for (int32_t i = found; i >= 0; i = entries[static_cast<size_t>(i)].from) chain.push_back(&entries[static_cast<size_t>(i)]);
    auto route = std::make_shared<Path>();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) route->addPoint((*it)->x, (*it)->y);
    return route;
}

std::shared_ptr<Path> Market::getShortestPath(const util::VRKPoint& from, const util::VRKPoint& to, int32_t owner) {
    return getShortPath(from.x, from.y, to.x, to.y);
}

// ---- Territory -------------------------------------------------------------------------------------

const Company* Market::patentKeeper(const Tile& tile, int32_t x, int32_t y) const {
    // The company whose presence keeps the square's patent alive, or null when the patent lapses.
    // With no company left at the product company's position there is nobody to hold it.
    const Company* standing = productCompanyOf(tile);
    if (!standing) return nullptr;
    if (standing->getOwner() == STARTUP) {
        // A startup must reach the square itself, by getDistance within its product radius; a
        // corporation's patent holds as long as the corporation has a product in range.
        const bool reaches = getDistance(standing->getX(), standing->getY(), x, y) <= static_cast<float>(standing->getProductRadius());
        return reaches ? standing : nullptr;
    }
    const Corporation* corp = standing->getCorp();
    return corp && corp->hasProductInRange(x, y) ? standing : nullptr;
}

// Prepares the squares for a new round of claims. The keeper is looked up before setOwner drops
// the product company, because patentKeeper depends on it.
void Market::clearOwners() {
    for (int32_t x = 0; x < MARKET_WIDTH; ++x) {
        for (int32_t y = 0; y < MARKET_HEIGHT; ++y) {
            Tile* tile = tileAt(x, y);
            if (!tile) continue;
            const Company* keeper = tile->isPatented() && tile->isActive() ? patentKeeper(*tile, x, y) : nullptr;
            if (keeper) {
                // The patent holds: its owner keeps the square, for now without a product company.
                tile->setOwner(keeper->getOwner(), nullptr);
            } else {
                // On an inactive square the patent mark is left alone, though the owner is
                // cleared.
                if (tile->isPatented() && tile->isActive()) tile->setPatent(false);
                tile->setOwner(Tile::NO_OWNER, nullptr);
            }
            // With quality 0 on the square, a company needs a positive quality to claim it. This
            // holds for a patented square as well, which its owner has to claim anew.
            tile->setQuality(0);
            tile->clearTouches();
        }
    }
}

// Recomputes the territory from scratch, so it has to run again after changes to companies,
// qualities or active squares. After an exception the observers are not notified.
void Market::calcOwners() {
    // Remembers the company being handled, so that the log entry for an exception can name it.
    std::string at = "start";
    try {
        clearOwners();
        for (int32_t x = 0; x < MARKET_WIDTH; ++x) {
            for (int32_t y = 0; y < MARKET_HEIGHT; ++y) {
                Tile* tile = tileAt(x, y);
                Company* company = tile ? tile->getCompany() : nullptr;
                if (!company) continue;
                at = "Company at " + place(x, y);
                claimTiles(x, y, *company);
            }
        }
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "Exception in calcOwners(): " + platform::describe(e) + " at location [" + at + "]");
        return;
    }
    updateMarket();
}

// Claims the active squares within r side steps of the company. Higher quality wins; equal quality
// goes to challengerWinsTie. With 5 on a square, a claim of 7 takes it, 5 goes to the tie rules
// and 4 fails.
void Market::claimTiles(int32_t x, int32_t y, Company& company) {
    // Resetting here does not lose squares counted in this round: clearOwners left no product
    // companies, so a company holds none before its own turn.
    company.resetProductTiles();
    const int32_t q = company.getEffectiveQuality();
    const int32_t r = company.getProductRadius();
    const int32_t owner = company.getOwner();
    // Positions outside the grid hold no square; the loops leave them out.
    for (int32_t dx = std::max(-r, -x); dx <= std::min(r, MARKET_WIDTH - 1 - x); ++dx) {
        for (int32_t dy = std::max(-r, -y); dy <= std::min(r, MARKET_HEIGHT - 1 - y); ++dy) {
            Tile* target = tileAt(x + dx, y + dy);
            if (!target || std::abs(dx) + std::abs(dy) > r || !target->isActive()) continue;
            const int32_t q2 = target->getQuality();
            // On a patented square only the owner's companies can claim, and only with a higher
            // quality; the tie rules do not apply there.
            if (q > q2 && (!target->isPatented() || target->getOwner() == owner)) {
                setNewOwner(x + dx, y + dy, company);
            } else if (q == q2 && q > 0 && !target->isPatented() && challengerWinsTie(x + dx, y + dy, company)) {
                setNewOwner(x + dx, y + dy, company);
            }
            // The touch is recorded whoever won the square. It is what isTouchedBy and the
            // infringement counts read.
            target->addTouch(owner);
        }
    }
}

// Hands a square over and keeps both companies' product counts in step. An exception is logged
// here, so the claims on the remaining squares go on.
void Market::setNewOwner(int32_t x, int32_t y, Company& company) {
    try {
        Tile* tile = tileAt(x, y);
        if (!tile) return;
        if (tile->getOwner() != Tile::NO_OWNER) {
            // A patented square kept by clearOwners has an owner but no product company yet, so
            // there is no count to lower.
            if (Company* previous = productCompanyOf(*tile)) previous->decrProductTiles();
        }
        tile->setQuality(company.getEffectiveQuality());
        tile->setOwner(company.getOwner(), getCompany(company.getX(), company.getY()));
        company.incrProductTiles();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "Exception in setNewOwner(): " + platform::describe(e) + " at location " + place(x, y));
    }
}

namespace {
// Counts that decide a tie: a corporation's company counts its whole corporation, a startup
// itself.
int32_t marketingDepts(const Company& c) {
    const Corporation* corp = c.getCorp();
    return corp ? corp->getNumDepts(MARKETING) : c.getNumDepts(MARKETING);
}
int32_t allDepts(const Company& c) {
    const Corporation* corp = c.getCorp();
    return corp ? corp->getNumDepts() : c.getNumDepts();
}
// Without a corporation the price is 0. The decltype does not evaluate its operand, so it takes
// the price's type without touching the null pointer.
auto stockPrice(const Company& c) {
    const Corporation* corp = c.getCorp();
    return corp ? corp->getStockPrice() : decltype(corp->getStockPrice())(0);
}
}  // namespace

// Settles equal qualities by the first difference in this order: shorter distance, more marketing
// departments, more departments in total, higher stock price. Without a product company in place
// the challenger wins.
bool Market::challengerWinsTie(int32_t x, int32_t y, const Company& challenger) const {
    const Tile* tile = tileAt(x, y);
    const Company* incumbent = tile ? productCompanyOf(*tile) : nullptr;
    if (!incumbent) return true;
    // Two companies two side steps away can still differ: offsets (1,1) give 1.4 and (2,0) give
    // 2.0, so the diagonal one wins.
    const float incumbentDistance = getDistance(incumbent->getX(), incumbent->getY(), x, y);
    const float challengerDistance = getDistance(challenger.getX(), challenger.getY(), x, y);
    if (challengerDistance != incumbentDistance) return challengerDistance < incumbentDistance;
    if (marketingDepts(challenger) != marketingDepts(*incumbent)) return marketingDepts(challenger) > marketingDepts(*incumbent);
    if (allDepts(challenger) != allDepts(*incumbent)) return allDepts(challenger) > allDepts(*incumbent);
    // A full tie leaves the square with the incumbent, so the scan order of calcOwners, by x and
    // then by y, decides in favour of the company visited earlier.
    return stockPrice(challenger) > stockPrice(*incumbent);
}

bool Market::isTouchedBy(int32_t x, int32_t y, int32_t player) const {
    const Tile* tile = tileAt(x, y);
    return tile && tile->isTouchedBy(player);
}

// Estimates how many squares the company would win at the position from the qualities that
// calcOwners left on the board. Squares of equal quality are not counted, its own included when it
// already holds them.
int32_t Market::getExpectedTiles(const Company* company, int32_t x, int32_t y) const {
    const Tile* tile = tileAt(x, y);
    if (!company || !tile || !tile->isActive()) return 0;
    // The position must be free for a company or already be this company's own.
    if (!canAddCompany(STARTUP, x, y) && tile->getCompany() != company) return 0;
    const int32_t r = company->getProductRadius();
    const int32_t q = company->getEffectiveQuality();
    int32_t n = 0;
    for (int32_t dx = std::max(-r, -x); dx <= std::min(r, MARKET_WIDTH - 1 - x); ++dx) {
        for (int32_t dy = std::max(-r, -y); dy <= std::min(r, MARKET_HEIGHT - 1 - y); ++dy) {
            const Tile* target = tileAt(x + dx, y + dy);
            if (target && std::abs(dx) + std::abs(dy) <= r && target->getQuality() < q) ++n;
        }
    }
    return n;
}

// Finds the node of the player's network that a new company at the position could be attached to.
// Null when there is no state, corporation or network, or no suitable node.
Node* Market::findNearestCompany(int32_t player, int32_t x, int32_t y) const {
    if (!mState) return nullptr;
    const Corporation* corp = mState->getCorp(player);
    Node* root = corp ? corp->getNetwork() : nullptr;
    if (!root) return nullptr;
    Node* best = nullptr;
    float bestDistance = NEAREST_LIMIT;
    Node::NodeList list = root->getList();
    while (Node* node = list.nextElement()) {
        if (!node->comp) continue;
        const float d = getDistance(x, y, node->comp->getX(), node->comp->getY());
        // The strict comparison lets the earlier node win at equal distance and shuts out nodes at
        // the limit itself. A closer node that cannot take another child is passed over.
        if (d < bestDistance && node->canAddChild()) {
            best = node;
            bestDistance = d;
        }
    }
    return best;
}

// Unlike the coordinate versions this one throws when a company is missing, as no number could
// stand for that case.
float Market::getDistance(const Company* a, const Company* b) {
    if (!a || !b) throw platform::NullPointerException("a distance to no company");
    return getDistance(a->getX(), a->getY(), b->getX(), b->getY());
}

// Counts side steps, like the claims of claimTiles, and not the diagonal measure of getDistance.
// Both positions must hold squares, active or not.
bool Market::isInRange(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t range) const {
    return tileAt(x1, y1) && tileAt(x2, y2) && std::abs(x1 - x2) + std::abs(y1 - y2) <= range;
}

// The number of squares won by the company that the player's companies also reach. It rests on the
// touches and owners of the last calcOwners run.
int32_t Market::getInfringementOn(int32_t companyId, int32_t player) const {
    const Company* company = nullptr;
    try {
        // An ID that cannot be resolved counts as no infringement and is not passed on to the
        // caller as an error.
        company = lookUp<Company>(companyId);
    } catch (const std::exception&) {
        return 0;
    }
    if (!company) return 0;
    return countTiles(mMarket, [&](const Tile& t) {
        return t.getOwner() == company->getOwner() && t.getProdCompany() && t.getProdCompany()->getID() == companyId &&
               t.isTouchedBy(player);
    });
}

int32_t Market::numInfringingEnemyPatents(int32_t player) const {
    return countTiles(mMarket, [&](const Tile& t) { return t.isPatented() && t.getOwner() != player && t.isTouchedBy(player); });
}

// ---- Persistence -------------------------------------------------------------------------------------

void Market::saveGameState(io::VRKDataOutputStream& out) {
    try {
        out.writeInt(getID());
    } catch (const platform::IOException& e) {
        logFailure(CLASS_NAME, "saveGameState", e);
    }
}

// A read error is marked on the stream as well as logged, so later readers can see that the data
// is incomplete.
void Market::loadGameState(io::VRKDataInputStream& in) {
    try {
        setID(in.readInt());
    } catch (const platform::IOException& e) {
        in.markFailed();
        logFailure(CLASS_NAME, "loadGameState", e);
    }
}

// The squares' IDs are written column by column, so (3,4) stands at 3 * MARKET_HEIGHT + 4.
// restoreObjectLinks divides the index in the same way, and the two must change together.
void Market::saveObjectLinks() {
    newObjectLinkTable();
    putLink("STATE", mState);
    std::vector<int32_t> ids;
    ids.reserve(MARKET_WIDTH * MARKET_HEIGHT);
    for (const auto& column : mMarket)
        for (const auto& tile : column) ids.push_back(getRefID(tile));
    putLinkIDs("MARKET", ids);
}

void Market::restoreObjectLinks() {
    restoreLinks(CNAME, DB, [&] {
        QLZState* state = resolveLink<QLZState>("STATE");
        const std::vector<int32_t> ids = getLinkIDs("MARKET", MARKET_WIDTH * MARKET_HEIGHT);
        // Filled aside and moved in at the end, so a link that fails to resolve or does not fit
        // the diamond leaves the present state and squares as they are.
        Grid grid;
        for (int32_t i = 0; i < MARKET_WIDTH * MARKET_HEIGHT; ++i) {
            const int32_t x = i / MARKET_HEIGHT;
            const int32_t y = i % MARKET_HEIGHT;
            Tile* tile = lookUp<Tile>(ids[static_cast<size_t>(i)]);
            // Every square of the diamond exists, and nothing else is a square.
            if ((tile != nullptr) != inShape(x, y))
                throw platform::IOException("the board's links give " + std::string(tile ? "a square at " : "no square at ") + place(x, y));
            // Joins the ownership the square already has. A new shared_ptr from the raw pointer
            // would count separately and delete the square twice.
            if (tile) grid[static_cast<size_t>(x)][static_cast<size_t>(y)] = std::static_pointer_cast<Tile>(tile->shared_from_this());
        }
        mState = state;
        mMarket = std::move(grid);
    });
}

// Reads in the order write uses: first the link block, then the passage marks. The marks take
// effect only after their type and both dimensions have been checked.
void Market::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, DB, DEBUG_LEVEL, "Exception in read() ", [&] {
        readLinkBlock(in);
        const platform::Value v = io::SerialMgr::of(in).readFromStream(in);
        if (in.hasFailed()) throw platform::IOException("the free-passage grid was not read whole");
        const auto rows = v.as<platform::ObjectArray>();
        if (!rows || rows->length() != PATH_WIDTH)
            throw platform::IOException("a free-passage grid of " + std::to_string(rows ? rows->length() : -1) + " columns");
        PathGrid grid;
        for (int32_t i = 0; i < PATH_WIDTH; ++i) {
            // The cast gives null for a missing column as well as for one of another type, so the
            // test below covers both.
            const auto column = std::dynamic_pointer_cast<platform::BooleanArray>((*rows)[i]);
            if (!column || column->length() != PATH_HEIGHT)
                throw platform::IOException("column " + std::to_string(i) + " of the free-passage grid is not " +
                                            std::to_string(PATH_HEIGHT) + " marks");
            for (int32_t j = 0; j < PATH_HEIGHT; ++j) grid[static_cast<size_t>(i)][static_cast<size_t>(j)] = (*column)[j];
        }
        mPath = grid;
    });
}

void Market::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, DEBUG_LEVEL, "Exception in write()", [&] {
        writeLinkBlock(out);
        // "[Z" is the Java descriptor of a boolean array, the element type of the outer array. The
        // outer index is the x direction, as in mPath.
        auto rows = std::make_shared<platform::ObjectArray>("[Z", PATH_WIDTH);
        for (int32_t i = 0; i < PATH_WIDTH; ++i) {
            auto column = std::make_shared<platform::BooleanArray>(PATH_HEIGHT);
            for (int32_t j = 0; j < PATH_HEIGHT; ++j) (*column)[j] = mPath[static_cast<size_t>(i)][static_cast<size_t>(j)];
            (*rows)[i] = column;
        }
        io::SerialMgr::of(out).writeToStream(out, platform::Value(rows), io::VRKSerialTypes::BOOLEAN_ARRAY2);
    });
}

// Writes the ID that readTrailer takes back; the two must stay a matching pair.
void Market::writeTrailer(io::VRKDataOutputStream& out) { out.writeInt(getID()); }

void Market::readTrailer(io::VRKDataInputStream& in) { setID(in.readInt()); }

int32_t Market::getSerialType() const { return io::QLZSerialTypes::MARKET; }

// Draws the board as text, one line for each y: '_' for no square, '0' for an unzoned one, 'A' for
// active and 'X' for inactive.
std::string Market::toString() const {
    std::string s;
    s.reserve(static_cast<size_t>((MARKET_WIDTH + 1) * MARKET_HEIGHT));
    for (int32_t y = 0; y < MARKET_HEIGHT; ++y) {
        for (int32_t x = 0; x < MARKET_WIDTH; ++x) {
            const Tile* tile = tileAt(x, y);
            s += !tile ? '_' : !tile->isZoned() ? '0' : tile->isActive() ? 'A' : 'X';
        }
        s += '\n';
    }
    return s;
}

}  // namespace vrk::ge
