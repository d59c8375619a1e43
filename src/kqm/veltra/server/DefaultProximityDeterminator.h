#pragma once

#include "kqm/veltra/server/ProximityDeterminator.h"

namespace kqm::veltra::server {

// The server session's proximity test unless told otherwise: everybody sees everybody.
class DefaultProximityDeterminator : public ProximityDeterminator {
public:
    bool proximityTest(const comm::WorldObjectDescriptor&, const comm::WorldObjectDescriptor&, float) override { return true; }
};

}  // namespace kqm::veltra::server
