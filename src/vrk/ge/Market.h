#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vrk/ge/GameObjectImpl.h"
#include "vrk/ge/Savable.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {

class Company;
class Node;
class Path;
class QLZState;
class Tile;

// The market board: a grid of MARKET_WIDTH x MARKET_HEIGHT positions, of which the 207
// with 8 <= x + y <= 30 and -8 <= x - y <= 9 hold a square (Tile), laid out as a diamond.
// Squares exist for the whole program; the market grows and shrinks by switching their
// active flag.
//
// The board places companies and takes them off, lays and lifts network lines, finds
// routes between company tiles, and computes the territory that the companies' products
// serve. It keeps a free-passage grid at half-square resolution: cell [2x][2y] is square
// (x, y), cell [x1 + x2][y1 + y2] the point between neighbouring squares; a cell is free
// unless a company stands on the square or a line runs through the square or the point.
// Two crossing diagonal steps share their point, so a laid diagonal blocks the other.
//
// Distances between squares, dx and dy the absolute differences: reach dx + dy; octile
// distance 1.4 * min(dx, dy) + |dx - dy| (single precision); the route search's measure,
// DIAGONAL_COST per diagonal and 2 per straight step.
//
// Record (type code 1170): the link block ("STATE", "MARKET"), then the free-passage grid
// as a two-dimensional boolean value; the id follows the record as its trailer. A grid of
// another shape, or links that do not give exactly the squares of the diamond, are
// refused.
//
// All work runs on the clock thread; the board views only read.
class Market : public GameObjectImpl, public Savable, public io::QLZSerial::Trailer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Market")
    static constexpr const char* CNAME = "Market";
    static constexpr int DEBUG_LEVEL = 1;
    static constexpr bool DB = false;
    static constexpr int32_t MARKET_WIDTH = 20;
    static constexpr int32_t MARKET_HEIGHT = 20;
    static constexpr float DIAGONAL_COST = 3.0f;
    // Number of squares of the diamond.
    static constexpr int32_t NUM_TILES = 207;

    Market();
    explicit Market(QLZState* state);
    ~Market() override;

    // The board of the running game (the game state's), or null.
    static Market* getGameMarket();

    // Registers the board, then makes and registers every square with its spokes, for x
    // from 19 down to 0 and y from 19 down to 0, so that every machine gives them the same
    // ids. With slow growth only the 7 x 7 block x 7..13, y 6..12 starts active.
    void init() override;
    // Every square back to its start; every cell of the free-passage grid free.
    void reset();

    // ---- Positions ---------------------------------------------------------------------
    // True when the position lies in the grid and holds a square.
    bool coordsInBounds(int32_t x, int32_t y) const;
    Tile* getTile(int32_t x, int32_t y) const;
    bool isActive(int32_t x, int32_t y) const;
    bool isZoned(int32_t x, int32_t y) const;
    bool isPatented(int32_t x, int32_t y) const;
    int32_t getOwner(int32_t x, int32_t y) const;
    Company* getCompany(int32_t x, int32_t y) const;
    int32_t getWidth() const { return MARKET_WIDTH; }
    int32_t getHeight() const { return MARKET_HEIGHT; }
    // The 207 squares by column c = 0..22 (the diagonal x + y = c + 8) and row r = 0..8.
    std::shared_ptr<util::VRKPoint> getAltColumn(int32_t c) const;
    std::shared_ptr<util::VRKPoint> getAltPoint(int32_t c, int32_t r) const;
    // An orthogonal neighbour (or the square itself) is active.
    bool hasActiveNeighbor(int32_t x, int32_t y) const;
    // The square lies on the rim of the diamond or of the grid, or an orthogonal neighbour
    // (or the square itself) is inactive.
    bool hasInactiveNeighbor(int32_t x, int32_t y) const;
    int32_t getNumActiveTiles() const;
    // Active, zoned squares without a company and without a territory owner.
    int32_t getNumOpenTiles() const;
    int32_t getNumZonedTiles() const;
    // The companies whose products reach the square: each corporation's in its order
    // (players 0..5), then the startups.
    std::vector<Company*> getCompanyList(int32_t x, int32_t y) const;

    // ---- Changes -------------------------------------------------------------------------
    // An active, zoned square without a company and without a line through it.
    bool canAddCompany(int32_t player, int32_t x, int32_t y) const;
    // canAddCompany, and no company's products serve the square.
    bool canAddStartup(int32_t x, int32_t y) const;
    // Places the company on an active square; while the game is in progress it also sets
    // the company's position and, with notify, announces it (NEW_COMPANY).
    bool addCompany(int32_t x, int32_t y, Company* company, bool notify);
    // Takes the company off its square; the centre is free again unless a line leaves it.
    bool removeCompany(int32_t x, int32_t y);
    // Takes the square out of the market; a company on it leaves the game (see the .cpp).
    void removeTile(int32_t x, int32_t y);
    void addTile(int32_t x, int32_t y);
    void setPatent(int32_t x, int32_t y, bool patented);
    // Patents every square served by the company standing at the location.
    void patentAll(const util::VRKPoint& location);
    // Squares served from (oldX, oldY) are served by the company now at (newX, newY).
    void companyMoved(int32_t oldX, int32_t oldY, int32_t newX, int32_t newY);
    // Tells the observers (no text: a null argument).
    void updateMarket(const std::optional<std::string>& message = std::nullopt);

    // ---- Network lines ---------------------------------------------------------------------
    // |x1 - x2| <= 1 and |y1 - y2| <= 1 (a cell is its own neighbour).
    static bool isNeighbor(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The spoke code of the step from (x1, y1) to (x2, y2); NO_CONN for cells that are not
    // distinct neighbours.
    static int8_t getDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Lays one segment between distinct neighbouring squares: spokes at both ends, the
    // network owner of an end without one, both centres and the point between marked
    // used. False, with nothing changed, when an end is full or missing.
    bool addConnection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t owner);
    // Lifts one laid segment: spokes, the network owner and the centre mark of an end left
    // without company and spokes, and the mark of the point between. A segment that is not
    // laid changes nothing.
    void removeConnection(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Lays a route segment by segment, stopping at the first that fails (those laid stay).
    bool connectTiles(const Path* route, int32_t owner);
    void removeConnections(const Path* route);

    // ---- Routes ---------------------------------------------------------------------------
    static float getDistance(const util::VRKPoint& a, const util::VRKPoint& b);
    static float getDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    static float getSPDistance(const util::VRKPoint& a, const util::VRKPoint& b);
    static float getSPDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Both centres and the point between are free.
    bool pathBetweenAdj(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // The first cheapest route (under the search measure) from (x1, y1) to (x2, y2) that
    // passes only free cells, registered under the next id of the registry's shared
    // sequence; null when every cheapest route is blocked or an end holds no square. Leaves
    // the free-passage grid as it found it. Only the rules call it, alike on every machine of
    // a game; a search of one machine's own is findRoute or hasShortPath.
    std::shared_ptr<Path> getShortPath(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    std::shared_ptr<Path> getShortestPath(const util::VRKPoint& from, const util::VRKPoint& to, int32_t owner);
    // The route getShortPath finds, not registered: for a caller that registers the route it
    // keeps under an id of its own, or none.
    std::shared_ptr<Path> findRoute(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Whether getShortPath would find a route; nothing is registered.
    bool hasShortPath(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The free-passage mark of cell [i][j] (0..39); false outside the grid.
    bool isPathFree(int32_t i, int32_t j) const;

    // ---- Territory ---------------------------------------------------------------------------
    // Rebuilds owners, product companies, qualities, touched-by marks and the companies'
    // product-tile counts from the companies on the board, then tells the observers.
    void calcOwners();
    bool isTouchedBy(int32_t x, int32_t y, int32_t player) const;
    // How many squares the company would take from a stand at (x, y).
    int32_t getExpectedTiles(const Company* company, int32_t x, int32_t y) const;
    // The node of the player's network nearest to (x, y) (octile distance below 100) that
    // can take another child; null when none.
    Node* findNearestCompany(int32_t player, int32_t x, int32_t y) const;
    static float getDistance(const Company* a, const Company* b);
    bool isInRange(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t range) const;
    // Squares served by the company (by id) that the player touches.
    int32_t getInfringementOn(int32_t companyId, int32_t player) const;
    // Patented squares of other owners that the player touches.
    int32_t numInfringingEnemyPatents(int32_t player) const;

    // ---- Persistence ---------------------------------------------------------------------------
    // The id alone, as int32; a stream failure is logged and ends the call.
    void saveGameState(io::VRKDataOutputStream& out) override;
    void loadGameState(io::VRKDataInputStream& in) override;
    void saveObjectLinks() override;
    void restoreObjectLinks() override;
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    void writeTrailer(io::VRKDataOutputStream& out) override;
    void readTrailer(io::VRKDataInputStream& in) override;
    int32_t getSerialType() const override;
    bool survivesReset() const override { return true; }

    // One line per row y, one character per column x: "_" no square, "A" zoned and
    // active, "X" zoned and inactive, "0" not zoned.
    std::string toString() const override;

private:
    static constexpr int32_t PATH_WIDTH = 2 * MARKET_WIDTH;
    static constexpr int32_t PATH_HEIGHT = 2 * MARKET_HEIGHT;
    using Grid = std::array<std::array<std::shared_ptr<Tile>, MARKET_HEIGHT>, MARKET_WIDTH>;
    using PathGrid = std::array<std::array<bool, PATH_HEIGHT>, PATH_WIDTH>;

    static bool inGrid(int32_t x, int32_t y);
    static bool inShape(int32_t x, int32_t y);
    int32_t marketBehavior() const;
    static bool startsActive(int32_t behavior, int32_t x, int32_t y);
    // The square at (x, y), null outside the grid or off the diamond.
    Tile* tileAt(int32_t x, int32_t y) const;
    // The company whose products serve the square, looked up where it stands.
    Company* productCompanyOf(const Tile& tile) const;
    void announceNewCompany(const Company& company) const;
    void clearPath();
    // Frees the centre of a square that holds no company and no spoke.
    void freeCentreOfBareSquare(int32_t x, int32_t y);

    // Territory steps.
    void clearOwners();
    void claimTiles(int32_t x, int32_t y, Company& company);
    void setNewOwner(int32_t x, int32_t y, Company& company);
    bool challengerWinsTie(int32_t x, int32_t y, const Company& challenger) const;
    // The company standing where the square's product company stood, when its patent still
    // holds there; null when the patent has lapsed.
    const Company* patentKeeper(const Tile& tile, int32_t x, int32_t y) const;

    Grid mMarket;
    QLZState* mState = nullptr;
    PathGrid mPath;
};

}  // namespace vrk::ge
