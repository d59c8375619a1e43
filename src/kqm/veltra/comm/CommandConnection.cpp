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

CommandConnection::~CommandConnection() {
    close();
    if (writer_.joinable()) writer_.join();
}

void CommandConnection::write(std::span<const uint8_t> command) {
    const Held held(lock_);
    if (failed_) throw platform::SocketException("Socket closed");
    size_t sent = 0;
    if (!writing_) {
        try {
            sent = socket_->writeSome(command);
        } catch (...) {
            fail();
            throw;
        }
    }
    const std::span<const uint8_t> rest = command.subspan(sent);
    if (rest.empty()) return;
    if (queued_.size() + rest.size() > MAX_QUEUED_BYTES) {
        fail();
        throw platform::IOException("more than " + std::to_string(MAX_QUEUED_BYTES) + " bytes waiting to go out to " +
                                    socket_->getInetAddress().toString());
    }
    queued_.insert(queued_.end(), rest.begin(), rest.end());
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
        throw;
    }
}

void CommandConnection::writeQueued() {
    std::vector<uint8_t> batch;
    for (;;) {
        {
            const Held held(lock_);
            if (queued_.empty() || failed_) {
                writing_ = false;
                written_.notify_all();
                return;
            }
            batch.swap(queued_);
        }
        try {
            for (size_t at = 0; at < batch.size(); at += WRITE_CHUNK)
                socket_->write(std::span<const uint8_t>(batch).subspan(at, std::min(WRITE_CHUNK, batch.size() - at)));
        } catch (const std::exception& e) {
            bool closed = false;
            {
                const Held held(lock_);
                // A close meanwhile is no failure of the peer's.
                closed = failed_;
                fail();
                writing_ = false;
            }
            if (!closed)
                util::diagnostics::printException(
                    "Exception CommandConnection.write (to " + socket_->getInetAddress().toString() + "):  ", e);
            return;
        }
        batch.clear();
    }
}

void CommandConnection::fail() {
    failed_ = true;
    queued_.clear();
    queued_.shrink_to_fit();
    socket_->shutdown();
    written_.notify_all();
}

bool CommandConnection::awaitWritten() {
    Held held(lock_);
    written_.wait(held, [this] { return !writing_; });
    return !failed_;
}

void CommandConnection::close() {
    {
        const Held held(lock_);
        failed_ = true;
        queued_.clear();
    }
    util::SocketManager::closeSocket(*socket_);
}

}  // namespace kqm::veltra::comm
