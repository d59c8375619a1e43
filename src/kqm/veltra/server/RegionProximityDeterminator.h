#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kqm/veltra/server/ProximityDeterminator.h"

namespace kqm::veltra::server {

// Proximity by named regions: each user stands in one region, and each region has a view,
// the regions it sees. A user is seen by a user of the same region, or of a region that the
// first user's region lists in its view; views need not be symmetric. The range is not used.
// A user without a region sees and is seen by nobody.
//
// The tables are the determinator's own; any thread may change them while the server's
// heartbeat runs its proximity checks, under the determinator's lock. Users are kept (not
// only named) while they have a region, so a user the session has deleted still shows in the
// dump. Regions and views are listed in the order of their texts.
//
// The test and the dumps print their diagnostic lines on standard output.
class RegionProximityDeterminator : public ProximityDeterminator {
public:
    using Region = std::string;

    // Whether a's region is b's or sees it. Prints "user source region " and a's region,
    // "user dest region " and b's, then "MATCH " for the same region; else, through a's
    // view, "NO <region>  <b's region>" for each region that is not b's until "MATCH
    // <region>  <b's region>"; "FALSE MATCH " when none is, or a's region has no view.
    bool proximityTest(const comm::WorldObjectDescriptor& a, const comm::WorldObjectDescriptor& b, float range) override;

    // Places the user in the region, replacing its earlier one. NullPointerException for
    // none.
    void setUserRegion(std::shared_ptr<const comm::WorldObjectDescriptor> user, const Region& region);
    // Makes the region's view when it has none; then adds the other region to it when visible
    // is set, else removes it.
    void setRegionView(const Region& region, const Region& other, bool visible);
    // The same for each of the others, first to last.
    void setRegionView(const Region& region, const std::vector<Region>& others, bool visible);
    std::optional<Region> getUserRegion(const comm::WorldObjectDescriptor& user) const;
    // A copy of the region's view, each region of it mapped to the given region; none when
    // the region has no view.
    std::optional<std::map<Region, Region>> getRegionView(const Region& region) const;

    // "User      Regions", a rule, a line per user (its universal name, seven blanks, its
    // region) in the order they were first placed, and a line of three blanks.
    void dumpUserRegion() const;
    // "Region", a rule, and a line per region with a view: the region, seven blanks, each
    // region of the view followed by ",", and a blank.
    void dumpRegionView() const;

    // The self-check: three users in five regions, tested before and after a user moves and
    // a view is made that is not symmetric; each test's verdict is printed after the test's
    // own lines.
    static void main();

private:
    struct Placed {
        std::shared_ptr<const comm::WorldObjectDescriptor> user;
        Region region;
    };
    const Placed* placed(const comm::WorldObjectDescriptor& user) const;

    mutable std::mutex lock_;  // guards both tables
    std::vector<Placed> userRegion_;
    std::map<Region, std::set<Region>> regionView_;
};

}  // namespace kqm::veltra::server
