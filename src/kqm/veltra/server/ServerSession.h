#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kqm/veltra/Session.h"

namespace kqm::veltra::server {

class ProximityDeterminator;

// The server session as the application that hosts it holds it. Made by
// Server::createSession.
class ServerSession : public virtual Session {
public:
    // The keep-alive warning count and burst of every server session of the process.
    virtual void setKeepAliveValues(int32_t staleWarningCount, int32_t burst) = 0;
    // Names the client that runs in the hosting process itself.
    virtual void setServerClient(const std::string& universalName) = 0;
    // Dotted local address ":" command port ":" UDP port.
    virtual std::string getServerRef() = 0;
    virtual std::shared_ptr<ProximityDeterminator> getProximityDeterminator() = 0;
    // None installs the default test unless that is in force already.
    virtual void setProximityDeterminator(std::shared_ptr<ProximityDeterminator> determinator) = 0;
};

}  // namespace kqm::veltra::server
