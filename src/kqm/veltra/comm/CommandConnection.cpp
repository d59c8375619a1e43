#include "kqm/veltra/comm/CommandConnection.h"

#include "kqm/veltra/util/SocketManager.h"

namespace kqm::veltra::comm {

void CommandConnection::write(std::span<const uint8_t> command) {
    const std::lock_guard<std::recursive_mutex> held(lock_);
    try {
        socket_->write(command);
    } catch (...) {
        socket_->shutdown();
        throw;
    }
}

void CommandConnection::close() { util::SocketManager::closeSocket(*socket_); }

}  // namespace kqm::veltra::comm
