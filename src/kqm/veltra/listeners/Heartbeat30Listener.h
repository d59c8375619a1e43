#pragma once

namespace kqm::veltra::listeners {

// Called on the heartbeat thread every 30 seconds.
class Heartbeat30Listener {
public:
    virtual ~Heartbeat30Listener() = default;
    virtual void heartbeat30() = 0;
};

}  // namespace kqm::veltra::listeners
