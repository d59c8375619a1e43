/*
 * Works on squared distances, which needs no square root, once the infinite range has been let
 * through.
 */
#include "kqm/veltra/server/CartesianProximityDeterminator.h"

#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/WorldObjectDescriptor.h"

namespace kqm::veltra::server {

bool CartesianProximityDeterminator::proximityTest(const comm::WorldObjectDescriptor& a, const comm::WorldObjectDescriptor& b,
                                                   float range) {
    // Has to come before the squares: -1.0 squared is 1, which would shrink the infinite range to
    // one unit.
    if (range == comm::Constants::VAL_VISIBILITY_INFINITE) return true;
    const float dx = a.x() - b.x();
    const float dy = a.y() - b.y();
    const float dz = a.z() - b.z();
    // Offsets of 3, 4 and 0 with a range of 5 give 25 <= 25, so the edge counts as within.
    return dx * dx + dy * dy + dz * dz <= range * range;
}

}  // namespace kqm::veltra::server
