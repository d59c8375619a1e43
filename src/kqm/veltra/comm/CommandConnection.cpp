#include "kqm/veltra/comm/CommandConnection.h"

#include <algorithm>
#include <exception>
#include <span>
#include <string>

#include "kqm/veltra/util/Diagnostics.h"
#include "kqm/veltra/util/SocketManager.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::comm {

using Held = std::unique_lock<std::recursive_mutex>;
using Budgeted = std::unique_lock<std::mutex>;

CommandConnection::CommandConnection(std::unique_ptr<platform::TcpSocket> socket, std::shared_ptr<WriteBudget> budget)
    : Holder(std::move(budget)), socket_(std::move(socket)) {}

CommandConnection::~CommandConnection() {
    // Closed, it holds nothing, so the budget picks it no more.
    close();
    if (writer_.joinable()) writer_.join();
}

void CommandConnection::write(std::span<const uint8_t> command) { writeParts(command, nullptr); }

void CommandConnection::write(std::span<const uint8_t> head, const WriteBudget::Pieces& body) { writeParts(head, &body); }

void CommandConnection::writeParts(std::span<const uint8_t> head, const WriteBudget::Pieces* body) {
    const Held held(lock_);
    if (failed_) throw platform::SocketException("Socket closed");
    const WriteBudget::Pieces none;
    const WriteBudget::Pieces& tail = body ? *body : none;
    size_t headSent = 0;
    // The first piece of the body not sent whole, and what went of it.
    size_t piece = 0;
    size_t pieceSent = 0;
    // Nothing waits (writing_ is false only with the queue empty): what the connection
    // takes at once goes out now.
    if (!writing_) {
        try {
            headSent = socket_->writeSome(head);
            for (; headSent == head.size() && piece < tail.size(); ++piece) {
                pieceSent = socket_->writeSome(*tail[piece]);
                if (pieceSent < tail[piece]->size()) break;
                pieceSent = 0;
            }
        } catch (...) {
            fail();
            throw;
        }
    }
    std::vector<Queued> waiting;
    for (WriteBudget::Buffer& rest : WriteBudget::piecesOf(head.subspan(headSent))) waiting.push_back({std::move(rest), 0});
    for (; piece < tail.size(); ++piece, pieceSent = 0) waiting.push_back({tail[piece], pieceSent});
    if (waiting.empty()) return;

    WriteBudget::Pieces pieces;
    for (const Queued& q : waiting) pieces.push_back(q.buffer);
    std::vector<std::string> failures;
    bool admitted = false;
    {
        const Budgeted budgeted(budget().lock());
        // The budget may have failed this connection since the look above.
        if (failed_) throw platform::SocketException("Socket closed");
        admitted = budget().admit(*this, pieces, failures);
        if (admitted) {
            for (Queued& q : waiting) {
                budget().hold(*this, q.buffer, q.buffer->size() - q.at);
                queued_.push_back(std::move(q));
            }
        } else {
            failHeld();
        }
    }
    for (const std::string& line : failures) util::diagnostics::printLine(line);
    if (!admitted)
        throw platform::IOException("more than " + std::to_string(budget().maxBytes()) +
                                    " bytes would wait to go out, and nothing else failed would free enough: " +
                                    description());
    if (!writing_) startWriter();
}

void CommandConnection::startWriter() {
    // The writer before has let go of the lock for the last time.
    if (writer_.joinable()) writer_.join();
    writing_ = true;
    try {
        writer_ = std::thread([this] { writeQueued(); });
    } catch (...) {
        // No writer: nobody would ever send the queue or end the wait for it.
        writing_ = false;
        fail();
        written_.notify_all();
        throw;
    }
}

void CommandConnection::writeQueued() {
    for (;;) {
        const bool sending = sendQueued();
        // Writes that came while the queue was seen empty are sent before the writer ends.
        const Held held(lock_);
        {
            const Budgeted budgeted(budget().lock());
            if (sending && !queued_.empty()) continue;
        }
        writing_ = false;
        written_.notify_all();
        return;
    }
}

bool CommandConnection::sendQueued() {
    for (;;) {
        WriteBudget::Buffer buffer;
        size_t at = 0;
        {
            const Budgeted budgeted(budget().lock());
            if (failed_) return false;
            if (queued_.empty()) return true;
            buffer = queued_.front().buffer;
            at = queued_.front().at;
        }
        // The buffer is kept alive here while it goes out, even if the connection fails and
        // drops it meanwhile.
        const size_t n = std::min(WRITE_CHUNK, buffer->size() - at);
        try {
            socket_->write(std::span<const uint8_t>(*buffer).subspan(at, n));
        } catch (const std::exception& e) {
            bool closed = false;
            {
                const Budgeted budgeted(budget().lock());
                // A close meanwhile, or the budget's failing the connection, is no failure of
                // the peer's.
                closed = failed_;
                failHeld();
            }
            if (!closed)
                util::diagnostics::printException(
                    "Exception CommandConnection.write (to " + socket_->getInetAddress().toString() + "):  ", e);
            return false;
        }
        const Budgeted budgeted(budget().lock());
        if (failed_) return false;
        Queued& front = queued_.front();
        front.at += n;
        budget().sent(*this, n);
        if (front.at == front.buffer->size()) {
            budget().release(*this, front.buffer, 0);
            queued_.pop_front();
        }
    }
}

void CommandConnection::fail() {
    const Budgeted budgeted(budget().lock());
    failHeld();
}

void CommandConnection::failHeld() {
    dropQueued();
    socket_->shutdown();
}

void CommandConnection::dropQueued() {
    failed_ = true;
    for (const Queued& q : queued_) budget().release(*this, q.buffer, q.buffer->size() - q.at);
    queued_.clear();
}

std::string CommandConnection::description() const {
    return socket_->getInetAddress().toString() + ":" + std::to_string(socket_->getPort());
}

bool CommandConnection::awaitWritten() {
    Held held(lock_);
    written_.wait(held, [this] { return !writing_; });
    return !failed_;
}

void CommandConnection::close() {
    {
        const Budgeted budgeted(budget().lock());
        dropQueued();
    }
    util::SocketManager::closeSocket(*socket_);
}

}  // namespace kqm::veltra::comm
