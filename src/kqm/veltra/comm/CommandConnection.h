#pragma once

#include <memory>
#include <mutex>
#include <span>

#include "platform/TcpSocket.h"

namespace kqm::veltra::comm {

// A connection of the command server: a client's request connection while the command
// thread serves it, and a joined connection from the join on, when the client's session
// record holds it and several server threads write commands on it.
//
// Every command is written whole under the connection's lock, so commands never interleave;
// the join holds the lock (inside the server session's monitor, which is always taken first)
// around entering the record and answering its session id, so no
// command precedes that answer. The lock is re-entrant.
class CommandConnection {
public:
    explicit CommandConnection(std::unique_ptr<platform::TcpSocket> socket) : socket_(std::move(socket)) {}
    CommandConnection(const CommandConnection&) = delete;
    CommandConnection& operator=(const CommandConnection&) = delete;

    platform::TcpSocket& socket() { return *socket_; }
    std::recursive_mutex& lock() { return lock_; }

    // Writes the bytes in one write under the lock, within the socket's write time limit. A
    // write that fails shuts the connection down before the failure passes out: part of the
    // command may have gone, and the reader at the other end would take whatever followed
    // for the rest of it.
    void write(std::span<const uint8_t> command);
    // Closes the connection through the socket manager; only the first close counts.
    void close();

private:
    std::unique_ptr<platform::TcpSocket> socket_;
    std::recursive_mutex lock_;
};

}  // namespace kqm::veltra::comm
