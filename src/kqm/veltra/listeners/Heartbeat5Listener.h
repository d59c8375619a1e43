#pragma once

namespace kqm::veltra::listeners {

// Called on the heartbeat thread every 5 seconds.
class Heartbeat5Listener {
public:
    virtual ~Heartbeat5Listener() = default;
    virtual void heartbeat5() = 0;
};

}  // namespace kqm::veltra::listeners
