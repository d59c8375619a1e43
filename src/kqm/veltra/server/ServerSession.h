#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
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
    // Checks every pair of users with valid positions and brings the spray lists and the
    // clients' views up to date.
    virtual void updateUserProximity() = 0;
    // The session's re-entrant monitor, under which it reads and changes its tables and runs
    // its proximity checks: held while changing an object's position and orientation, the
    // change is whole to every check.
    virtual std::recursive_mutex& monitor() = 0;
};

}  // namespace kqm::veltra::server
