#include "kqm/veltra/comm/CommandInput.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/TcpSocket.h"

namespace kqm::veltra::comm {

namespace {
// How much a long block grows at a time while its bytes arrive.
constexpr size_t BLOCK_CHUNK = 64 * 1024;

template <class T>
T bigEndian(const uint8_t* p) {
    std::make_unsigned_t<T> v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v = static_cast<std::make_unsigned_t<T>>(v << 8 | p[i]);
    return static_cast<T>(v);
}
}  // namespace

CommandInput::CommandInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}

CommandInput::CommandInput(platform::TcpSocket& connection, Deadline deadline) : socket_(&connection) { setDeadline(deadline); }

void CommandInput::setDeadline(Deadline deadline) {
    deadline_ = deadline;
    lateReadCameShort_ = false;
    ran_ = std::chrono::steady_clock::now();
    lost_ = {};
    if (socket_ && !deadline_) socket_->setReadTimeout(0);
}

void CommandInput::awaitInput(std::chrono::steady_clock::time_point deadline) {
    if (!socket_ || aheadAt_ < ahead_.size()) return;
    const Deadline whole = deadline_;
    deadline_ = whole ? std::min(*whole, deadline) : deadline;
    // The time lost while waiting moves both deadlines on.
    const auto restore = [&] {
        deadline_ = whole;
        lateReadCameShort_ = false;
        if (!deadline_) socket_->setReadTimeout(0);
    };
    ahead_.resize(READ_AHEAD);
    size_t got = 0;
    try {
        receive(ahead_, got);
    } catch (...) {
        ahead_.clear();
        aheadAt_ = 0;
        restore();
        throw;
    }
    ahead_.resize(got);
    aheadAt_ = 0;
    restore();
}

void CommandInput::readFully(std::span<uint8_t> into) {
    if (socket_) {
        readFromConnection(into);
        return;
    }
    if (into.size() > bytes_.size() - position_) {
        position_ = bytes_.size();
        throw platform::EOFException("a command cut short");
    }
    if (!into.empty()) std::memcpy(into.data(), bytes_.data() + position_, into.size());
    position_ += into.size();
}

void CommandInput::readFromConnection(std::span<uint8_t> into) {
    size_t done = std::min(into.size(), ahead_.size() - aheadAt_);
    if (done > 0) std::memcpy(into.data(), ahead_.data() + aheadAt_, done);
    aheadAt_ += done;
    while (done < into.size()) {
        // What is as long as a read ahead goes straight where it is wanted.
        if (into.size() - done >= READ_AHEAD) {
            if (!receive(into, done)) break;
            continue;
        }
        ahead_.resize(READ_AHEAD);
        size_t got = 0;
        if (!receive(ahead_, got)) {
            ahead_.clear();
            break;
        }
        ahead_.resize(got);
        aheadAt_ = std::min(into.size() - done, got);
        std::memcpy(into.data() + done, ahead_.data(), aheadAt_);
        done += aheadAt_;
    }
    if (done < into.size())
        throw platform::EOFException("end of stream after " + std::to_string(done) + " of " + std::to_string(into.size()) +
                                     " bytes");
}

bool CommandInput::receive(std::span<uint8_t> into, size_t& done) {
    const std::span<uint8_t> room = into.subspan(done);
    for (;;) {
        bool late = false;
        std::chrono::milliseconds wait{0};
        if (deadline_) {
            // Past the deadline, what arrived before it is still taken, but nothing is
            // waited for: reads go on while each fills its room, and after one that comes
            // back short (what had arrived is taken) the next is refused, however fast a
            // sender drips.
            countLostTime(wait);
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline_ + lost_ - std::chrono::steady_clock::now()).count();
            late = left <= 0;
            if (late && lateReadCameShort_) throw platform::SocketTimeoutException("read timed out");
            wait = std::chrono::milliseconds(std::clamp<int64_t>(left, 1, INT32_MAX));
            socket_->setReadTimeout(static_cast<int32_t>(wait.count()));
        }
        int32_t n = 0;
        try {
            n = socket_->read(room);
        } catch (const platform::SocketTimeoutException&) {
            // A wait that ended long after its time: the sender may get that time again.
            if (deadline_ && countLostTime(wait)) continue;
            throw;
        }
        if (deadline_) countLostTime(wait);
        if (n < 0) return false;
        if (late) lateReadCameShort_ = static_cast<size_t>(n) < room.size();
        done += static_cast<size_t>(n);
        return true;
    }
}

bool CommandInput::countLostTime(std::chrono::milliseconds waited) {
    const auto now = std::chrono::steady_clock::now();
    const auto away = now - ran_;
    ran_ = now;
    // Whole, since the stop may have begun as the wait did; but only the longest: stops that
    // add up would keep a silent sender for as long as they go on.
    if (away <= waited + std::chrono::milliseconds(STALL_MILLIS) || away <= lost_) return false;
    lost_ = away;
    return true;
}

int32_t CommandInput::readInt() {
    uint8_t b[4];
    readFully(b);
    return bigEndian<int32_t>(b);
}

int64_t CommandInput::readLong() {
    uint8_t b[8];
    readFully(b);
    return bigEndian<int64_t>(b);
}

float CommandInput::readFloat() { return std::bit_cast<float>(readInt()); }

std::string CommandInput::readUTF() {
    uint8_t b[2];
    readFully(b);
    const std::vector<uint8_t> encoded = readBytes(bigEndian<uint16_t>(b));
    return platform::str::fromUtf16(platform::str::decodeModifiedUtf8(encoded.data(), encoded.size()));
}

std::optional<std::vector<uint8_t>> CommandInput::readBlock() {
    const int32_t n = readInt();
    if (n < 0) return std::nullopt;
    return readBytes(n);
}

std::vector<uint8_t> CommandInput::readBytes(int32_t n) {
    if (n < 0 || n > MAX_BLOCK_LENGTH)
        throw platform::IOException("a block of " + std::to_string(n) + " bytes (at most " + std::to_string(MAX_BLOCK_LENGTH) +
                                    ")");
    std::vector<uint8_t> out;
    while (out.size() < static_cast<size_t>(n)) {
        const size_t had = out.size();
        out.resize(had + std::min(static_cast<size_t>(n) - had, BLOCK_CHUNK));
        readFully(std::span(out).subspan(had));
    }
    return out;
}

}  // namespace kqm::veltra::comm
