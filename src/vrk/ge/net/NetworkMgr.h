#pragma once

#include <string>

#include "platform/Observable.h"
#include "vrk/ge/ResetListener.h"

namespace vrk::ge::net {

// The game's network manager. The registry makes it, initialises it, resets it and lets it
// observe the session manager; the network layer arrives with the networking subsystem.
class NetworkMgr : public ResetListener, public platform::Observer<std::string> {
public:
    static constexpr const char* CNAME = "NetworkMgr";

    NetworkMgr();
    bool init();
    void reset() override;
    // The local machine leaves the network game it takes part in, or abandons a connection
    // under way. PENDING-WIRING: the network layer's leaving; until then it is reset().
    void doClientQuit();
    // Told of every announced session change: the key, "GAME_START" or "GAME_END".
    void update(platform::Observable<std::string>& source, const std::string& key) override;
};

}  // namespace vrk::ge::net
