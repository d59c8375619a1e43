#pragma once

namespace kqm::veltra::listeners {

// Called on the heartbeat thread every 60 seconds.
class Heartbeat60Listener {
public:
    virtual ~Heartbeat60Listener() = default;
    virtual void heartbeat60() = 0;
};

}  // namespace kqm::veltra::listeners
