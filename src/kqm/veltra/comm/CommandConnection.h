#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/comm/WriteBudget.h"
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
// connection sends on, a piece (WriteBudget::PIECE_BYTES at most) at a time, each within the
// socket's write time limit. So a thread that writes while it holds another lock (the server
// session's monitor) is never held up by a client that reads slowly or not at all, and a long
// backlog to a client that keeps reading is not held to one limit. The queue holds pieces: a
// copy of what waits of a command, or pieces that the queues of several connections share
// (one reliable packet to many clients); each is let go of once it has gone out. What all
// queues hold is under the process's WriteBudget, which may fail this connection to make room
// for another's write. A connection that takes nothing of its queue within the limit, or that
// the budget fails, has failed: it is shut down, its queue dropped, and every later write
// fails.
class CommandConnection final : private WriteBudget::Holder {
public:
    // What the writer sends within one write time limit.
    static constexpr size_t WRITE_CHUNK = WriteBudget::PIECE_BYTES;

    explicit CommandConnection(std::unique_ptr<platform::TcpSocket> socket,
                               std::shared_ptr<WriteBudget> budget = WriteBudget::process());
    CommandConnection(const CommandConnection&) = delete;
    CommandConnection& operator=(const CommandConnection&) = delete;
    // Closes the connection and waits for its writer to end.
    ~CommandConnection();

    platform::TcpSocket& socket() { return *socket_; }
    std::recursive_mutex& lock() { return lock_; }

    // Sends the command whole after every command written before it, without waiting for the
    // peer. SocketException once the connection has failed or been closed; IOException when
    // the budget fails this connection rather than hold what waits of the command. A failing
    // write fails the connection before it passes out: part of the command may have gone,
    // and the reader at the other end would take whatever followed for the rest of it.
    void write(std::span<const uint8_t> command);
    // The same for the command of head followed by body, pieces that are not changed again:
    // what waits of them is queued as those pieces, not a copy.
    void write(std::span<const uint8_t> head, const WriteBudget::Pieces& body);
    // Waits until everything written has gone out or the connection has failed (within the
    // socket's write time limit); whether it all went out.
    bool awaitWritten();
    // Closes the connection through the socket manager; only the first close counts. What
    // still waits to go out is dropped.
    void close();

private:
    // A piece in the queue and where its bytes still to go out begin.
    struct Queued {
        WriteBudget::Buffer buffer;
        size_t at = 0;
    };

    void writeParts(std::span<const uint8_t> head, const WriteBudget::Pieces* body);
    // Under the lock: starts the writer on the queue.
    void startWriter();
    // The writer's run: sends the queue's pieces until it is empty or the connection fails.
    void writeQueued();
    // Sends the queue's front piece by piece while there is one; false once the connection
    // has failed.
    bool sendQueued();
    // The connection has failed: the queue goes and the connection shuts.
    void fail();
    // The same under the budget's lock.
    void failHeld();
    // Under the budget's lock: the connection fails, and its queue goes out of the budget.
    void dropQueued();
    void evicted() override { failHeld(); }
    std::string description() const override;

    std::unique_ptr<platform::TcpSocket> socket_;
    std::recursive_mutex lock_;  // orders the commands; guards writing_ and writer_
    std::condition_variable_any written_;
    std::deque<Queued> queued_;  // under the budget's lock; not empty only while writing_
    std::atomic<bool> failed_{false};  // set under the budget's lock
    bool writing_ = false;
    std::thread writer_;
};

}  // namespace kqm::veltra::comm
