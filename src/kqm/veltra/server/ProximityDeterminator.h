#pragma once

namespace kqm::veltra::comm {
class WorldObjectDescriptor;
}

namespace kqm::veltra::server {

// The server session's test of which users see which.
class ProximityDeterminator {
public:
    virtual ~ProximityDeterminator() = default;
    // Whether a lies within the range of b, that is, whether b sees a (range: b's visibility
    // range). Called under the server session's monitor.
    virtual bool proximityTest(const comm::WorldObjectDescriptor& a, const comm::WorldObjectDescriptor& b, float range) = 0;
};

}  // namespace kqm::veltra::server
