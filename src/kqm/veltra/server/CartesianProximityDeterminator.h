#pragma once

#include "kqm/veltra/server/ProximityDeterminator.h"

namespace kqm::veltra::server {

// Proximity as distance in space: b sees a when a lies within b's range of b, the distance
// equal to the range counting as within. The range Constants::VAL_VISIBILITY_INFINITE (-1.0
// exactly) sees everything; the test is made on squares, so any other negative range acts as
// its absolute value. A coordinate or range that is NaN sees nothing. Single-precision
// arithmetic throughout.
class CartesianProximityDeterminator : public ProximityDeterminator {
public:
    bool proximityTest(const comm::WorldObjectDescriptor& a, const comm::WorldObjectDescriptor& b, float range) override;
};

}  // namespace kqm::veltra::server
