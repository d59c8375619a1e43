#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/TcpSocket.h"

namespace kqm::veltra::comm {

// A connection of the command server: a client's request connection while the server
// serves it, and a joined connection from the join on, when the client's session record
// holds it and several server threads write commands on it.
//
// Every command is written whole under the connection's lock, so commands never interleave;
// the join holds the lock (inside the server session's monitor, which is always taken first)
// around entering the record and answering its session id, so no command precedes that
// answer. The lock is re-entrant.
//
// A write never waits for the peer: the command goes out at once as far as the connection
// takes it, and the rest waits in the connection's queue, which a writer thread of the
// connection sends on, WRITE_CHUNK bytes at a time, each within the socket's write time
// limit. So a thread that writes while it holds another lock (the server session's monitor)
// is never held up by a client that reads slowly or not at all, and a long backlog to a
// client that keeps reading is not held to one limit. A connection that takes nothing of
// its queue within the limit, or whose queue would grow past MAX_QUEUED_BYTES, has failed:
// it is shut down, its queue dropped, and every later write fails.
class CommandConnection {
public:
    // The most bytes that may wait to go out: two of the longest blocks a command may carry.
    static constexpr size_t MAX_QUEUED_BYTES = 32 * 1024 * 1024;
    // What the writer sends within one write time limit.
    static constexpr size_t WRITE_CHUNK = 64 * 1024;

    explicit CommandConnection(std::unique_ptr<platform::TcpSocket> socket) : socket_(std::move(socket)) {}
    CommandConnection(const CommandConnection&) = delete;
    CommandConnection& operator=(const CommandConnection&) = delete;
    // Closes the connection and waits for its writer to end.
    ~CommandConnection();

    platform::TcpSocket& socket() { return *socket_; }
    std::recursive_mutex& lock() { return lock_; }

    // Sends the command whole after every command written before it, without waiting for the
    // peer. SocketException once the connection has failed or been closed; IOException when
    // the queue would pass its cap. A failing write fails the connection before it passes
    // out: part of the command may have gone, and the reader at the other end would take
    // whatever followed for the rest of it.
    void write(std::span<const uint8_t> command);
    // Waits until everything written has gone out or the connection has failed (within the
    // socket's write time limit); whether it all went out.
    bool awaitWritten();
    // Closes the connection through the socket manager; only the first close counts. What
    // still waits to go out is dropped.
    void close();

private:
    // Under the lock: starts the writer on the queue.
    void startWriter();
    // The writer's run: sends the queue, batch after batch, until it is empty or fails.
    void writeQueued();
    // Under the lock: the connection has failed; the queue goes and the connection shuts.
    void fail();

    std::unique_ptr<platform::TcpSocket> socket_;
    std::recursive_mutex lock_;  // orders the commands; guards the fields below
    std::condition_variable_any written_;
    std::vector<uint8_t> queued_;  // not empty only while writing_
    bool writing_ = false;
    bool failed_ = false;
    std::thread writer_;
};

}  // namespace kqm::veltra::comm
