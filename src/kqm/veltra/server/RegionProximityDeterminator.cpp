/*
 * Answers proximity tests from two tables, one placing users in regions and one giving each region
 * the set of regions it sees. The setters fill the tables and the test, getters and dumps read
 * them, all under one lock that is not recursive. A public method that holds the lock must
 * therefore not call another public one; the shared lookup, placed, takes no lock itself. The
 * self-check at the end runs the setters, the test and the dumps together.
 */
#include "kqm/veltra/server/RegionProximityDeterminator.h"

#include <algorithm>

#include "kqm/veltra/comm/WorldObjectDescriptor.h"
#include "kqm/veltra/server/dummy.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::server {

namespace {

using util::diagnostics::printLine;

const std::string RULE(33, '-');
const std::string GAP(7, ' ');

}  // namespace

// The caller must hold the lock, and may use the returned pointer only while holding it: a later
// setUserRegion can grow the vector and move its entries.
const RegionProximityDeterminator::Placed* RegionProximityDeterminator::placed(const comm::WorldObjectDescriptor& user) const {
    // Compares addresses, not names, so another descriptor with the same universal name is not
    // found. The entry shares ownership of its user, so the address cannot pass to a new object
    // while the entry stands.
    const auto found = std::find_if(userRegion_.begin(), userRegion_.end(), [&](const Placed& p) { return p.user.get() == &user; });
    return found == userRegion_.end() ? nullptr : &*found;
}

bool RegionProximityDeterminator::proximityTest(const comm::WorldObjectDescriptor& a, const comm::WorldObjectDescriptor& b, float) {
    // Held through the printing too, so the lines of one test are not mixed with those of another
    // test or dump of this determinator.
    const std::lock_guard<std::mutex> held(lock_);
    const Placed* source = placed(a);
    const Placed* dest = placed(b);
    // Comes before the first print, so a test with an unplaced user leaves no lines.
    if (!source || !dest) return false;
    printLine("user source region " + source->region);
    printLine("user dest region " + dest->region);
    if (source->region == dest->region) {
        printLine("MATCH ");
        return true;
    }
    // Uses find because a subscript would add an empty view for the region, which the dump would
    // then list.
    const auto view = regionView_.find(source->region);
    if (view != regionView_.end()) {
        for (const Region& seen : view->second) {
            if (seen == dest->region) {
                printLine("MATCH " + seen + "  " + dest->region);
                return true;
            }
            printLine("NO " + seen + "  " + dest->region);
        }
    }
    printLine("FALSE MATCH ");
    return false;
}

void RegionProximityDeterminator::setUserRegion(std::shared_ptr<const comm::WorldObjectDescriptor> user, const Region& region) {
    if (!user) throw platform::NullPointerException("a region for no user");
    const std::lock_guard<std::mutex> held(lock_);
    for (Placed& p : userRegion_) {
        // Overwriting the entry keeps one per user. A second entry would never be read, since
        // placed stops at the first match.
        if (p.user == user) {
            p.region = region;
            return;
        }
    }
    userRegion_.push_back({std::move(user), region});
}

void RegionProximityDeterminator::setRegionView(const Region& region, const Region& other, bool visible) {
    const std::lock_guard<std::mutex> held(lock_);
    // The subscript makes the view even when the call is a removal, after which getRegionView
    // returns an empty map instead of none.
    std::set<Region>& view = regionView_[region];
    if (visible) view.insert(other);
    else view.erase(other);
}

void RegionProximityDeterminator::setRegionView(const Region& region, const std::vector<Region>& others, bool visible) {
    // Takes and releases the lock once per region, so a test on another thread can see part of the
    // list applied. An empty list changes nothing and makes no view.
    for (const Region& other : others) setRegionView(region, other, visible);
}

std::optional<RegionProximityDeterminator::Region> RegionProximityDeterminator::getUserRegion(const comm::WorldObjectDescriptor& user) const {
    const std::lock_guard<std::mutex> held(lock_);
    const Placed* p = placed(user);
    if (!p) return std::nullopt;
    // Copied into the result before the lock is released, so the caller holds no pointer into the
    // table.
    return p->region;
}

std::optional<std::map<RegionProximityDeterminator::Region, RegionProximityDeterminator::Region>> RegionProximityDeterminator::getRegionView(
    const Region& region) const {
    const std::lock_guard<std::mutex> held(lock_);
    const auto view = regionView_.find(region);
    if (view == regionView_.end()) return std::nullopt;
    std::map<Region, Region> copy;
    // With D's view holding only E, the copy is the single pair E to D.
    for (const Region& seen : view->second) copy.emplace(seen, region);
    return copy;
}

void RegionProximityDeterminator::dumpUserRegion() const {
    const std::lock_guard<std::mutex> held(lock_);
    printLine("User      Regions");
    printLine(RULE);
    // The user is never null here, since setUserRegion refuses one; a user without a universal
    // name gets an empty name.
    for (const Placed& p : userRegion_) printLine(p.user->universalName().value_or("") + GAP + p.region);
    printLine("   ");
}

void RegionProximityDeterminator::dumpRegionView() const {
    const std::lock_guard<std::mutex> held(lock_);
    printLine("Region");
    printLine(RULE);
    for (const auto& [region, view] : regionView_) {
        std::string line = region + GAP;
        for (const Region& seen : view) line += seen + ",";
        printLine(line + " ");
    }
}

void RegionProximityDeterminator::main() {
    RegionProximityDeterminator d;
    const auto tom = std::make_shared<dummy>("tom");
    const auto bob = std::make_shared<dummy>("bob");
    const auto harry = std::make_shared<dummy>("harry");
    const Region A = "A", B = "B", D = "D", E = "E", X = "X";
    d.setUserRegion(tom, E);
    d.setUserRegion(bob, D);
    d.setUserRegion(harry, X);
    d.setRegionView(B, std::vector<Region>{X, E}, true);
    d.setRegionView(D, E, true);
    d.setRegionView(E, std::vector<Region>{B, D}, true);
    d.setRegionView(X, B, true);
    d.dumpUserRegion();
    d.dumpRegionView();
    const auto bobNextToTom = [&](const dummy& first, const dummy& second) {
        printLine(d.proximityTest(first, second, 0.0f) ? "bob next to tom " : "bob NOT next to tom ");
    };
    // Tom is in E, whose view is B and D, and Bob is in D: the test prints NO for B, then MATCH
    // for D, and the verdict is true.
    bobNextToTom(*tom, *bob);

    printLine("--modify user region for Bob--");
    d.setUserRegion(bob, A);
    d.dumpUserRegion();
    // Bob is now in A, which has no view yet, so the test goes straight to FALSE MATCH.
    bobNextToTom(*bob, *tom);

    printLine("--modify region View not symmetric--");
    d.setRegionView(A, E, true);
    d.dumpRegionView();
    // A now sees E, so the same question comes out true.
    bobNextToTom(*bob, *tom);
    // The other way round fails: Tom's region E still sees only B and D, not A, which shows that
    // views work in one direction.
    printLine(d.proximityTest(*tom, *bob, 0.0f) ? "Tom next to bob " : "Tom NOT next to Bob ");
}

}  // namespace kqm::veltra::server
