#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kqm/veltra/server/ServerSession.h"

namespace kqm::veltra::server {

// The framework's factory of server sessions. Each session comes with its command server
// listening and its backplane running.
class Server {
public:
    Server() = delete;

    // The command server on its default port; tables of 255 sessions and 255 objects.
    static std::unique_ptr<ServerSession> createSession();
    static std::unique_ptr<ServerSession> createSession(int32_t tcpPort);
    // platform::IllegalArgumentException "max sessions (<n>) must be > 0, max world objects
    // (<m>) must be >= max Sessions" unless maxSessions > 0 and maxWorldObjects >= maxSessions.
    static std::unique_ptr<ServerSession> createSession(int32_t tcpPort, int32_t maxSessions, int32_t maxWorldObjects);

    // The stand-alone server, a bare session that moves its world objects as their motion
    // updates arrive. With "nonet" as the first argument it prints "... detected standalone
    // test mode ..." and clears ChannelBackplaneImpl::onNetwork before anything is made (any
    // other argument changes nothing). Then a session with its command server on the port, a
    // motion channel and a motion agent with the default proximity; "... up and running ...";
    // and the session serves until SIGINT or SIGTERM comes, when it is destroyed, its threads
    // joined, and 0 returned. A session that cannot be made prints "Exception
    // ServerSessionImpl.main (create server): " and the failure, and 1 is returned. The lines
    // go to standard output. The signals are caught from the call on (one call at a time in a
    // process: platform::TerminationSignals); one that comes before the session is up ends it
    // as soon as it is.
    static int main(const std::vector<std::string>& args, int32_t tcpPort);
};

}  // namespace kqm::veltra::server
