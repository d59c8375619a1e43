#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Observable.h"
#include "platform/Value.h"
#include "vrk/ge/gui/AnimListener.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {
class Company;
class Corporation;
class Executive;
class HistoryObject;
}  // namespace vrk::ge

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::gui {

class Building;
struct BuildingRecord;

// The transparent layer of company buildings above the board ("COMPANY LAYER" of the game
// screen). Its value is the board layer shown (corporate 0, legal 1, security 2, computer
// 3, between rounds 4), which the buildings read to choose what they draw. It places each
// building at its company's cell (the picture's vertical centre on the cell's top edge),
// draws lower buildings over higher ones and the building under the mouse over all, lets
// clicks between buildings fall through to the board, finds buildings by company, owner
// or headquarters, counts what the order screen needs, replays the new-company records
// between rounds and saves every building.
//
// A building is valid for the lookups and counts when it has a company and is not the
// ghost of a company being moved (a moved destination). Building IDs are "COMPANY:" + x +
// ":" + y.
//
// Ownership: the layer owns its buildings. A building that leaves the layer (remove,
// clearBuildings, the company's "remove", a load) is detached first: it no longer observes
// its company, ticks with the clock or listens to frames. The mouse building is held weakly
// and forgotten when it leaves.
//
// Threads: buildings are added, removed, reordered and refreshed under the display
// buffer's graphics lock (taken here), which drawing and input dispatch hold; phase events
// and order editing call in on the clock thread, mouse changes come from input dispatch.
// The counts are read and computed on the clock thread.
class CompanyLayer : public VContainer,
                     public CompanyLayerLink,
                     public AnimListener,
                     public platform::Observer<platform::Value> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.CompanyLayer")
    static constexpr const char* CNAME = "CompanyLayer";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t TILE_X = 60;
    static constexpr int32_t TILE_Y = 44;
    static constexpr int32_t TILE_HALF_X = 30;
    static constexpr int32_t TILE_HALF_Y = 22;
    // Department types 0 (product) .. 8 (computer core).
    static constexpr int32_t DEPT_TYPES = 9;

    CompanyLayer();
    ~CompanyLayer() override;

    // The container's init, then all counts 0.
    bool init() override;
    // A changed layer refreshes every valid building first.
    void setValue(int32_t layer) override;
    // The container's, then every building's base point follows its new position.
    void calculateCoordinates(bool fromLocal) override;
    // After the container's rules, every UI event goes on to the parent.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The building under the point, from the top of the drawing order down; never the layer
    // itself, so that a point between buildings falls through to the board.
    std::shared_ptr<VComponent> componentAt(int32_t x, int32_t y) override;
    // The buildings in drawing order, then the mouse building once more.
    void drawBody(VRK2D& g) override;
    void drawPostViewable(VRK2D& g) override;
    // Ascending absolute y; equal y keep their child order.
    void updateDrawingOrder() override;
    // A building is detached before it leaves.
    void remove(VComponent* c) override;
    void animUpdate(platform::Object*, const char*, int32_t, int32_t, int64_t) override {}

    // ---- Buildings ----------------------------------------------------------------------
    // The company's building: the one already standing at its cell (given the company), or
    // a new one. Null (logged) for no company. The board that all buildings share (the
    // parent's "BOARD") is linked first: the local headquarters pulses on it as soon as the
    // rules end the placement, and the screens hear of that end only at the event manager's
    // next dispatch.
    std::shared_ptr<Building> addCompany(Company* c);
    // A preview at a cell in the local player's skin, bound to the company (which may be
    // null) without observing it. On a failure, the building as far as it was made.
    std::shared_ptr<Building> createBuilding(int32_t x, int32_t y, Company* c);
    // The child standing exactly where a building of the company's cell would stand.
    std::shared_ptr<Building> lookForBuilding(const Company* c);
    // Some building's company (moved destinations included) stands at the cell.
    bool alreadyBuildingThere(int32_t x, int32_t y);
    void setMouseBuilding(Building* building) override;
    // The first building without a company at the record's destination cell takes it.
    void handleHistoryObject(const std::shared_ptr<const HistoryObject>& h) override;
    // Removes (and detaches) every building.
    void clearBuildings();
    // Every valid building re-reads its company.
    void updateBuildings();
    // Buildings for every company that is not the local player's, then the board that all
    // buildings share (the parent's "BOARD").
    void initBuildings();
    std::vector<std::shared_ptr<Building>> getMyBuildings();
    std::shared_ptr<Building> getBuilding(const Company* c);
    std::shared_ptr<Building> getCEOBuilding(int32_t player);

    // ---- Counts -------------------------------------------------------------------------
    void computeCounts();
    // The values of the last computeCounts; a type outside 0..8 throws
    // IndexOutOfBoundsException.
    bool canBuildAnyDepts() const { return mCanBuildAnyDepts; }
    int32_t getNumDepts(int32_t type) const { return count(mNumDepts, type); }
    int32_t getNumAvailDepts(int32_t type) const { return count(mNumAvailDepts, type); }
    int32_t getNumNewDepts(int32_t type) const { return count(mNumNewDepts, type); }
    int32_t getNumAvailEnemyDepts(int32_t type) const { return count(mNumAvailEnemyDepts, type); }
    bool anyAvailEnemyDepts() const;
    int32_t getNumEnemyFirewalls() const { return mNumEnemyFirewalls; }
    int32_t getNumEnemyExecGuards() const { return mNumEnemyExecGuards; }
    int32_t getNumLegalScrutiny() const { return mNumLegalScrutiny; }
    // Some company of the local player can pay for a department of the type: the table cost,
    // or 2500 for the first of a type other than administration, human resources and
    // acquisitions, both after the executive's discount. False without a corporation.
    bool canBuildDept(int32_t type, const Executive* exec, const Corporation* corp);

    // ---- Rounds and saved games ---------------------------------------------------------
    void clearActiveAnimations();
    void clearPendingAnimations();
    void clearEventFlags();
    // Drops the moved destinations, clears every plan and replays, once, the new-company
    // record of the last round (value 42) on its building.
    void resetBuildings();
    // "remove" from a company takes its valid building out of the layer.
    void update(platform::Observable<platform::Value>& source, const platform::Value& arg) override;
    // The building count, then each building's record, last child first.
    void saveGameState(io::VRKDataOutputStream& out);
    // Reads every building into a layer of its own first; only a whole read replaces the
    // buildings (the layer's value becomes 0), in the child order they were saved from. A
    // count beyond the bytes left or a bad building record is logged, fails the stream and
    // leaves the layer as it was (false).
    bool loadGameState(io::VRKDataInputStream& in);
    // The two steps of loadGameState, for a caller that installs the buildings only once
    // its own record is whole: the buildings read (nothing on a failure, logged, the stream
    // failed), in the record's order; and their installation in place of the present ones.
    std::optional<std::vector<std::shared_ptr<Building>>> readBuildings(io::VRKDataInputStream& in);
    void installBuildings(const std::vector<std::shared_ptr<Building>>& loaded);
    // readBuildings in two steps, for a load that reads the record before the world it names
    // is there: the records read whole (nothing on a failure, logged, the stream failed);
    // then the buildings made of them in a layer of their own (nothing, logged, when a record
    // names no company of the world).
    using SavedBuildings = std::vector<std::shared_ptr<const BuildingRecord>>;
    static std::optional<SavedBuildings> readSavedBuildings(io::VRKDataInputStream& in);
    static std::optional<std::vector<std::shared_ptr<Building>>> makeBuildings(const SavedBuildings& records);

    // The local position of a building at the cell: the board position of the cell, raised
    // by half the height of the first building picture.
    static util::VRKPoint buildingPosition(int32_t x, int32_t y);

private:
    using Counts = std::array<int32_t, DEPT_TYPES>;
    static int32_t count(const Counts& counts, int32_t type);
    // Every count 0, no room for departments.
    void resetCounts();
    static bool isValid(const Building& b);
    // Links the parent's "BOARD" as the board that all buildings share (none without one).
    void linkBoard();
    // The buildings among the children, in child order.
    std::vector<std::shared_ptr<Building>> buildings() const;
    // Calls f on every building from the last child to the first inside one guarded block;
    // a failure ends the pass and is logged with `what`.
    template <class F>
    void forEachBuilding(const char* what, F&& f);

    Counts mNumDepts{};
    Counts mNumAvailDepts{};
    Counts mNumNewDepts{};
    Counts mNumAvailEnemyDepts{};
    int32_t mNumEnemyFirewalls = 0;
    int32_t mNumEnemyExecGuards = 0;
    int32_t mNumLegalScrutiny = 0;
    bool mCanBuildAnyDepts = false;
    std::weak_ptr<Building> mMouseBuilding;
};

}  // namespace vrk::ge::gui
