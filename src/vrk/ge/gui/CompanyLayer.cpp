/*
 * Keeps the company buildings on the board as child widgets: it makes them, finds them by company
 * or position, counts what they hold for order entry, and saves and restores them. A building
 * comes in through addCompany (bound to its company), createBuilding (a move destination) or a
 * load, and leaves through remove, which detaches it first. Lookups by company or owner, and the
 * counts, skip move destinations through isValid. The layer's children change under the graphics
 * lock, which nests, and an added building is followed by calculateCoordinates and
 * updateDrawingOrder. The count fields hold the result of the last computeCounts.
 */
#include "vrk/ge/gui/CompanyLayer.h"

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(CompanyLayer);

namespace {

// The three department types whose price in canBuildDept stays the base cost even when the company
// has none of them yet.
constexpr int32_t DEPT_ADMIN = 3;
constexpr int32_t DEPT_HR = 4;
constexpr int32_t DEPT_ACQUISITIONS = 5;
// Price of a company's first department of the other types, before the executive's modifier is
// applied.
constexpr int32_t FIRST_DEPT_COST = 2500;
// The value order resolution leaves in the record of a successful new-company order.
constexpr int32_t NEW_COMPANY_VALUE = 42;

// The widget ID of a building comes from its tile, so tile (3, 7) gives "COMPANY:3:7".
std::string cellId(int32_t x, int32_t y) { return "COMPANY:" + std::to_string(x) + ":" + std::to_string(y); }

}  // namespace

CompanyLayer::CompanyLayer() = default;

CompanyLayer::~CompanyLayer() = default;

bool CompanyLayer::init() {
    if (!VContainer::init()) return false;
    resetCounts();
    mMouseBuilding.reset();
    return true;
}

// Run by init and again at the start of computeCounts, which only adds to these fields: without it
// a second count would pile onto the first.
void CompanyLayer::resetCounts() {
    mNumDepts.fill(0);
    mNumAvailDepts.fill(0);
    mNumNewDepts.fill(0);
    mNumAvailEnemyDepts.fill(0);
    mNumEnemyFirewalls = 0;
    mNumEnemyExecGuards = 0;
    mNumLegalScrutiny = 0;
    mCanBuildAnyDepts = false;
}

// A move destination can carry a company too (createBuilding binds one), so having a company is
// not enough: without the second test a moving company could be found or counted at two places.
bool CompanyLayer::isValid(const Building& b) { return b.getCompany() && !b.isMovedDestination(); }

// Returns a copy of the list, in child order, that shares ownership of the buildings. Callers may
// therefore remove children while they walk it, and a building taken out in mid-loop stays alive
// until the list goes.
std::vector<std::shared_ptr<Building>> CompanyLayer::buildings() const {
    std::vector<std::shared_ptr<Building>> out;
    const auto children = getChildren();
    for (int32_t i = 0; i < children->count; ++i)
        if (auto b = std::dynamic_pointer_cast<Building>(children->array[static_cast<size_t>(i)])) out.push_back(b);
    return out;
}

// Runs f on the buildings from the last child to the first, under the graphics lock. The try block
// is around the whole loop, so an exception from one building is logged and ends the walk: those
// not yet visited are skipped, and what f did before stays done.
template <class F>
void CompanyLayer::forEachBuilding(const char* what, F&& f) {
    auto lock = lockTree();
    try {
        const auto all = buildings();
        for (auto it = all.rbegin(); it != all.rend(); ++it) f(**it);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, std::string(what) + platform::describe(e));
    }
}

// The local position of a building on tile (x, y): the tile's screen point raised by half the
// height of the red fire picture. With a point of (300, 200) and a picture 60 high this gives
// (300, 170); without a picture the height counts as 0 and the point is returned unchanged.
// lookForBuilding and handleHistoryObject compare it for exact equality with a building's local
// location.
util::VRKPoint CompanyLayer::buildingPosition(int32_t x, int32_t y) {
    const util::VRKPoint p = BoardLink::getScreenCoordinates(x, y);
    VRKImage* picture = BoardTile::picture(id::ImageID::BLDG_RED_FIRE);
    return util::VRKPoint(p.x, p.y - (picture ? picture->getHeight() : 0) / 2);
}

// ---- Widget behaviour ----------------------------------------------------------------------

void CompanyLayer::setValue(int32_t layer) {
    if (layer != getValue()) updateBuildings();
    VContainer::setValue(layer);
}

void CompanyLayer::calculateCoordinates(bool fromLocal) {
    auto lock = lockTree();
    VContainer::calculateCoordinates(fromLocal);
    // The base pass comes first, so that the buildings work out their drawing values from the new
    // coordinates.
    for (const auto& b : buildings()) b->updateDrawingVars();
}

bool CompanyLayer::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    // Of the events the base class leaves unhandled, UI events go on to the parent; other kinds
    // stop here as not handled.
    if (!dynamic_cast<event::UIEvent*>(&e)) return false;
    auto parent = getParent();
    return parent ? parent->processEventFromChild(e) : false;
}

std::shared_ptr<VComponent> CompanyLayer::componentAt(int32_t x, int32_t y) {
    if (!getAttribute(CLICKABLE) || getAttribute(DRAGGED)) return nullptr;
    // The bounds test takes coordinates relative to this layer, while the children below are given
    // x and y unchanged.
    if (!VComponent::contains(x - mX, y - mY)) return nullptr;
    const auto children = getChildren();
    // Runs against the drawing order, so where buildings overlap the one drawn last takes the hit.
    for (int32_t i = children->count - 1; i >= 0; --i) {
        const auto& child = children->drawnAt(i);
        if (!child) continue;
        if (auto hit = child->componentAt(x, y)) return hit;
    }
    // The layer does not offer itself as the hit, so a point between the buildings counts as no
    // component here.
    return nullptr;
}

void CompanyLayer::drawBody(VRK2D& g) {
    drawChildren(g);
    drawPostViewable(g);
}

void CompanyLayer::drawPostViewable(VRK2D& g) {
    // Draws the building under the mouse a second time, after the children, so that it lies over
    // its neighbours. The pointer is weak and the building may have left the layer, hence the two
    // tests.
    auto b = mMouseBuilding.lock();
    if (b && isChild(b.get())) b->draw(g, 0, 0, 0, -1);
}

void CompanyLayer::updateDrawingOrder() {
    sortDrawingOrder([](const VComponent& c) { return int64_t{c.getY()}; });
}

void CompanyLayer::remove(VComponent* c) {
    auto lock = lockTree();
    // Detaching undoes the company observation, the clock and the frame listening before the
    // building leaves. It is done for this layer's own children alone; another component goes
    // straight to the base class.
    if (auto* b = dynamic_cast<Building*>(c); b && isChild(b)) {
        b->detach();
        if (mMouseBuilding.lock().get() == b) mMouseBuilding.reset();
    }
    VContainer::remove(c);
}

void CompanyLayer::setMouseBuilding(Building* building) {
    auto lock = lockTree();
    auto old = mMouseBuilding.lock();
    // With no new mouse building, the area the old one covered must be repainted, or its raised
    // picture would stay on the screen. The region goes to the display buffer directly when the
    // layer has one.
    if (!building && old) {
        if (mDisplayBuffer) mDisplayBuffer->addUpdateRegion(old->getX(), old->getY(), old->getWidth(), old->getHeight());
        else old->addUpdateRegion();
    }
    mMouseBuilding = building ? std::static_pointer_cast<Building>(building->self()) : nullptr;
    if (building) building->addUpdateRegion();
}

// ---- Buildings -----------------------------------------------------------------------------

std::shared_ptr<Building> CompanyLayer::addCompany(Company* c) {
    if (!c) {
        VRK_DEBUG(CNAME, 0, "addCompany(): no company");
        return nullptr;
    }
    auto lock = lockTree();
    linkBoard();
    // A building already at the company's position is bound again instead of stacking a second one
    // on the tile. This setCompany passes MOVED_NONE, so a move destination found there becomes an
    // ordinary building.
    if (auto b = lookForBuilding(c)) {
        b->setCompany(c);
        return b;
    }
    auto b = std::make_shared<Building>();
    b->init();
    b->setID(cellId(c->getX(), c->getY()));
    b->setCompany(c);
    add(b);
    calculateCoordinates(true);
    updateDrawingOrder();
    return b;
}

// Makes the building that stands for a company's new place. It wears the local player's skin and
// is bound as MOVED_DESTINATION, so isValid rejects it and resetBuildings takes it away again. The
// company may be null, which leaves the cel unset.
std::shared_ptr<Building> CompanyLayer::createBuilding(int32_t x, int32_t y, Company* c) {
    std::shared_ptr<Building> b;
    try {
        auto lock = lockTree();
        const util::VRKPoint p = BoardLink::getScreenCoordinates(x, y);
        b = std::make_shared<Building>();
        b->init();
        b->setID(cellId(x, y));
        const int32_t skin = BoardTile::skinOf(BoardTile::localPlayer(), CNAME);
        // The skins' pictures follow one another from the red fire one, so the skin number is the
        // offset; a negative skin means no picture.
        VRKImage* picture = skin < 0 ? nullptr : BoardTile::picture(id::ImageID::BLDG_RED_FIRE + skin);
        b->setViewable(picture);
        // The size must be set before the location, which is raised by half the building's height.
        if (picture) b->setSize(picture->getWidth(), picture->getHeight());
        b->setLocalLocation(p.x, p.y - b->getHeight() / 2);
        b->setCompany(c, Building::MOVED_DESTINATION);
        // The cel follows the department count: 5 departments give (5 + 1) / 2 - 1 = 2.
        if (c) b->setState(Building::getBuildingCel(c->getNumDepts()));
        b->updateDrawingVars();
        add(b);
        calculateCoordinates(true);
        updateDrawingOrder();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "createBuilding() " + platform::describe(e));
    }
    return b;
}

// Matches on position, not on the bound company, so it also finds a building that has no company
// yet. Use getBuilding to look up by company.
std::shared_ptr<Building> CompanyLayer::lookForBuilding(const Company* c) {
    if (!c) return nullptr;
    try {
        const util::VRKPoint at = buildingPosition(c->getX(), c->getY());
        const auto all = buildings();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->getLocalX() == at.x && (*it)->getLocalY() == at.y) return *it;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "lookForBuilding() " + platform::describe(e));
    }
    return nullptr;
}

// Compares the tiles of the bound companies, not the widgets' positions: a building without a
// company does not occupy its tile here, and a move destination counts at the tile its company
// reports.
bool CompanyLayer::alreadyBuildingThere(int32_t x, int32_t y) {
    for (const auto& b : buildings()) {
        const Company* c = b->getCompany();
        if (c && c->getX() == x && c->getY() == y) return true;
    }
    return false;
}

void CompanyLayer::handleHistoryObject(const std::shared_ptr<const HistoryObject>& h) {
    if (!h) return;
    try {
        auto lock = lockTree();
        const util::VRKPoint at = buildingPosition(h->mDestTileX, h->mDestTileY);
        for (const auto& b : buildings()) {
            // Takes the first building at the record's destination tile that has no company.
            // Buildings with a company are passed over, since they get records through observing
            // it.
            if (b->getCompany() || b->getLocalX() != at.x || b->getLocalY() != at.y) continue;
            b->update(h);
            return;
        }
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "handleHistoryObject() " + platform::describe(e));
    }
}

void CompanyLayer::clearBuildings() {
    auto lock = lockTree();
    const auto all = buildings();
    for (auto it = all.rbegin(); it != all.rend(); ++it) remove(it->get());
    mMouseBuilding.reset();
}

void CompanyLayer::updateBuildings() {
    auto lock = lockTree();
    for (const auto& b : buildings())
        if (isValid(*b)) b->doUpdate();
}

void CompanyLayer::initBuildings() {
    auto lock = lockTree();
    try {
        QLZState* state = QLZState::current();
        // The throw is caught just below and logged, so without a game state the order, the
        // repaint and the board link are still brought up to date.
        if (!state) throw platform::NullPointerException("no game state");
        const int32_t me = BoardTile::localPlayer();
        // The local player's own companies are left out here.
        for (Company* c : state->getAllCompanies())
            if (c && c->getOwner() != me) addCompany(c);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "initBuildings() " + platform::describe(e));
    }
    updateDrawingOrder();
    addUpdateRegion();
    linkBoard();
}

void CompanyLayer::linkBoard() {
    auto parent = getParent();
    // The board is looked up beside this layer, in its parent, and shared by all buildings;
    // without a parent, or when the component is no BoardLink, the shared pointer becomes null.
    Building::setBoard(parent ? dynamic_cast<BoardLink*>(parent->getComponent("BOARD").get()) : nullptr);
}

std::vector<std::shared_ptr<Building>> CompanyLayer::getMyBuildings() {
    const int32_t me = BoardTile::localPlayer();
    std::vector<std::shared_ptr<Building>> mine;
    const auto all = buildings();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (isValid(**it) && (*it)->getCompany()->getOwner() == me) mine.push_back(*it);
    return mine;
}

std::shared_ptr<Building> CompanyLayer::getBuilding(const Company* c) {
    const auto all = buildings();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (isValid(**it) && (*it)->getCompany() == c) return *it;
    return nullptr;
}

// The player's headquarters, found only while an executive is in it; null otherwise.
std::shared_ptr<Building> CompanyLayer::getCEOBuilding(int32_t player) {
    const auto all = buildings();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!isValid(**it)) continue;
        const Company* c = (*it)->getCompany();
        if (c->getOwner() == player && c->getExecutive() && c->isHQ()) return *it;
    }
    return nullptr;
}

// ---- Counts --------------------------------------------------------------------------------

int32_t CompanyLayer::count(const Counts& counts, int32_t type) {
    if (type < 0 || type >= DEPT_TYPES)
        throw platform::IndexOutOfBoundsException("department type " + std::to_string(type));
    return counts[static_cast<size_t>(type)];
}

bool CompanyLayer::anyAvailEnemyDepts() const {
    for (int32_t n : mNumAvailEnemyDepts)
        if (n > 0) return true;
    return false;
}

// Rebuilds the count fields in one pass over the valid buildings. Own companies feed the
// department counts, the scrutiny count and mCanBuildAnyDepts; those of other owners feed the
// enemy counts. The results do not follow later changes to the plan or the department states, so
// it must run again after them.
void CompanyLayer::computeCounts() {
    resetCounts();
    const int32_t me = BoardTile::localPlayer();
    // Counts by a department type read from the world, which must name one of the nine.
    const auto bump = [](Counts& counts, int32_t type) {
        if (type < 0 || type >= DEPT_TYPES)
            throw platform::IndexOutOfBoundsException("department type " + std::to_string(type));
        ++counts[static_cast<size_t>(type)];
    };
    forEachBuilding("computeCounts() ", [&](Building& b) {
        if (!isValid(b)) return;
        const Company& c = *b.getCompany();
        const auto depts = c.getDepts();
        if (c.getOwner() == me) {
            const auto news = b.getNewDepts();
            int32_t added = 0;
            for (size_t i = 0; i < depts.size(); ++i) {
                if (depts[i] == -1) continue;
                bump(mNumDepts, depts[i]);
                // A department marked as used, or as one that might be used, still counts in
                // mNumDepts but not as available.
                if (b.getDeptState(static_cast<int32_t>(i)) == Building::DS_AVAILABLE) bump(mNumAvailDepts, depts[i]);
                if (i < news.size() && news[i] != -1) {
                    ++added;
                    bump(mNumNewDepts, news[i]);
                }
            }
            // One company with room is enough. 4 departments and 1 added make 5, under the six
            // slots, and set the flag; 4 and 2 make 6 and leave it as it was.
            if (c.getNumDepts() + added < Building::DEPT_SLOTS) mCanBuildAnyDepts = true;
            if (c.isUnderScrutiny()) ++mNumLegalScrutiny;
        } else {
            if (c.hasFirewall()) ++mNumEnemyFirewalls;
            // Guards the local player has infiltrated do not count as an obstacle.
            if (c.getNumBodyguards() > 0 && !c.isInfilGuards(me)) ++mNumEnemyExecGuards;
            // Departments are counted only for companies the local player can see; the firewall
            // and guard counts above do not depend on this.
            if (c.isVisibleTo(me))
                for (size_t i = 0; i < depts.size(); ++i)
                    if (depts[i] != -1 && b.getDeptState(static_cast<int32_t>(i)) == Building::DS_AVAILABLE)
                        bump(mNumAvailEnemyDepts, depts[i]);
        }
    });
}

// Tells whether the corporation can pay for the department in at least one of the local player's
// companies. It looks at money alone: free slots are a matter for mCanBuildAnyDepts and the
// building's own plan. A type out of range throws even when there is no corporation.
bool CompanyLayer::canBuildDept(int32_t type, const Executive* exec, const Corporation* corp) {
    if (type < 0 || type >= DEPT_TYPES)
        throw platform::IndexOutOfBoundsException("department type " + std::to_string(type));
    if (!corp) return false;
    const int32_t me = BoardTile::localPlayer();
    const auto all = buildings();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!isValid(**it)) continue;
        const Company& c = *(*it)->getCompany();
        if (c.getOwner() != me) continue;
        int32_t cost = OrderCosts::modifyCost(OrderCosts::getBaseCost(type), exec);
        // The price depends on the company: where it has none of this type, FIRST_DEPT_COST
        // replaces the base cost, unless the type is one of the three exempt ones.
        if (c.getNumDepts(type) == 0 && type != DEPT_ADMIN && type != DEPT_HR && type != DEPT_ACQUISITIONS)
            cost = OrderCosts::modifyCost(FIRST_DEPT_COST, exec);
        if (corp->canAfford(cost)) return true;
    }
    return false;
}

// ---- Rounds --------------------------------------------------------------------------------

void CompanyLayer::clearActiveAnimations() {
    forEachBuilding("clearActiveAnimations() Exception: ", [](Building& b) { b.clearActiveAnimations(); });
}

void CompanyLayer::clearPendingAnimations() {
    forEachBuilding("clearPendingAnimations() Exception: ", [](Building& b) { b.clearPendingAnimations(); });
}

void CompanyLayer::clearEventFlags() {
    forEachBuilding("clearEventFlags() Exception: ", [](Building& b) { b.clearEventFlags(); });
}

// Prepares the buildings for a new round: move destinations go, the others lose their department
// plan and states, and a new company's order from the round before is shown at its building.
void CompanyLayer::resetBuildings() {
    auto* phases = Mgr::getPhaseMgr();
    const int32_t round = phases ? phases->getCurrentRound() : 0;
    forEachBuilding("resetBuildings() ", [&](Building& b) {
        if (b.isMovedDestination()) {
            // Removing inside the walk works because forEachBuilding goes over a copied list that
            // keeps b alive.
            remove(&b);
            return;
        }
        b.clearDeptInfo();
        const Company* c = b.getCompany();
        const auto& history = c ? c->getHistory() : nullptr;
        if (!history) return;
        // Newest first.
        for (const auto& h : history->getRound(round - 1)) {
            if (!h || h->mValue != NEW_COMPANY_VALUE) continue;
            // Overwriting the value marks the record as handled, so a later reset does not show it
            // again. It is done before update, which therefore sees -1.
            h->mValue = -1;
            b.update(h);
            break;
        }
    });
    updateDrawingOrder();
}

void CompanyLayer::update(platform::Observable<platform::Value>& source, const platform::Value& arg) {
    if (!arg.is(platform::Value::Kind::String) || arg.asString() != "remove") return;
    auto* c = dynamic_cast<Company*>(&source);
    if (!c) return;
    auto lock = lockTree();
    // getBuilding skips move destinations, so the company's ordinary building is the one removed.
    if (auto b = getBuilding(c)) remove(b.get());
}

// ---- Saved record --------------------------------------------------------------------------

void CompanyLayer::saveGameState(io::VRKDataOutputStream& out) {
    try {
        const auto all = buildings();
        out.writeInt(static_cast<int32_t>(all.size()));
        // The count covers the same list that is written, move destinations included. Records go
        // out from the last child to the first, an order installBuildings turns back.
        for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->saveGameState(out);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "saveGameState() " + platform::describe(e));
    }
}

// Reads and makes the buildings before it touches the layer, so a failed load leaves the present
// buildings in place.
bool CompanyLayer::loadGameState(io::VRKDataInputStream& in) {
    auto loaded = readBuildings(in);
    if (!loaded) return false;
    installBuildings(*loaded);
    return true;
}

std::optional<std::vector<std::shared_ptr<Building>>> CompanyLayer::readBuildings(io::VRKDataInputStream& in) {
    const std::optional<SavedBuildings> records = readSavedBuildings(in);
    if (!records) return std::nullopt;
    auto loaded = makeBuildings(*records);
    // readSavedBuildings marks the stream itself when it fails; a record that reads well but
    // cannot be made is marked here, so the caller sees a failed stream either way.
    if (!loaded) in.markFailed();
    return loaded;
}

std::optional<CompanyLayer::SavedBuildings> CompanyLayer::readSavedBuildings(io::VRKDataInputStream& in) {
    SavedBuildings records;
    try {
        const int32_t n = in.readInt();
        // Weighs the count against the bytes it needs at the least before a record is read: 10
        // buildings need 790. The product is taken in 64 bits, since 30,000,000 times 79 already
        // exceeds a 32-bit integer.
        in.checkCount(n, int64_t{n} * Building::MIN_SAVED_BYTES, "buildings");
        if (in.hasFailed()) throw platform::IOException("building count cut short");
        for (int32_t i = 0; i < n; ++i) {
            auto record = Building::readSaved(in);
            if (!record) throw platform::IOException("building " + std::to_string(i) + " did not read");
            records.push_back(std::move(record));
        }
    } catch (const std::exception& e) {
        in.markFailed();
        VRK_DEBUG(CNAME, 0, "loadGameState() " + platform::describe(e));
        return std::nullopt;
    }
    return records;
}

std::optional<std::vector<std::shared_ptr<Building>>> CompanyLayer::makeBuildings(const SavedBuildings& records) {
    // The buildings are made in a layer of their own, as they would be in this one, so that
    // a record routed between them (a new company's preview) finds its building.
    auto staging = std::make_shared<CompanyLayer>();
    staging->init();
    staging->setValue(0);
    try {
        for (size_t i = 0; i < records.size(); ++i) {
            auto b = std::make_shared<Building>();
            if (!b->init()) throw platform::IllegalStateException("a building did not init");
            // Added before its record is taken, so that the building already has a parent to ask
            // for the layer and its siblings.
            staging->add(b);
            if (!records[i] || !b->takeSaved(*records[i]))
                throw platform::IOException("building " + std::to_string(i) + " was not made");
        }
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "loadGameState() " + platform::describe(e));
        // Removes the buildings made so far one by one, which detaches them from companies they
        // were already bound to.
        staging->clearBuildings();
        return std::nullopt;
    }
    // The list shares ownership, so the buildings outlive the staging layer, which gives them up
    // before they are added to this one.
    auto loaded = staging->buildings();
    staging->removeAll();
    return loaded;
}

void CompanyLayer::installBuildings(const std::vector<std::shared_ptr<Building>>& loaded) {
    auto lock = lockTree();
    clearBuildings();
    // Set after the clearing, so that a change of layer refreshes no old building.
    setValue(0);
    // The record lists the last child first: the children come back in their saved order,
    // so that the next save writes the same bytes.
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) add(*it);
    calculateCoordinates(true);
    updateDrawingOrder();
    addUpdateRegion();
}

}  // namespace vrk::ge::gui
