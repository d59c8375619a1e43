#pragma once

#include <cstdint>
#include <memory>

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
};

}  // namespace kqm::veltra::server
