#include "kqm/veltra/server/Server.h"

#include "kqm/veltra/server/ServerSessionImpl.h"

namespace kqm::veltra::server {

std::unique_ptr<ServerSession> Server::createSession() { return std::make_unique<ServerSessionImpl>(); }

std::unique_ptr<ServerSession> Server::createSession(int32_t tcpPort) { return std::make_unique<ServerSessionImpl>(tcpPort); }

std::unique_ptr<ServerSession> Server::createSession(int32_t tcpPort, int32_t maxSessions, int32_t maxWorldObjects) {
    return std::make_unique<ServerSessionImpl>(tcpPort, maxSessions, maxWorldObjects);
}

}  // namespace kqm::veltra::server
