#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {
class TcpSocket;
}

namespace kqm::veltra::comm {

// Reads the command link's field encodings, all big-endian: int32, int64, float32, strings
// (16-bit byte count, then modified UTF-8) and byte blocks (int32 count, then the bytes; a
// negative count is an absent block). The bytes come from a span (tests, fuzzing) or from a
// TCP connection. From a connection it reads ahead, up to READ_AHEAD bytes a read, so that a
// command costs one or two reads rather than one for each field: the bytes it read ahead are
// its own, so the input reads the connection from where it is made for as long as anything
// on the connection is read (a joined connection's reader takes over the input that read
// the join's answer).
//
// Failures: EOFException when the bytes end first, UTFDataFormatException for a malformed
// string, IOException for a count above MAX_BLOCK_LENGTH; a connection's failures pass out,
// SocketTimeoutException once its deadline has passed and nothing more is there to read.
// Time in which the reader itself did not run does not count against the deadline: when the
// reader finds that STALL_MILLIS more than it waited have gone by since it last ran (its
// process was stopped, or the machine gave it no core), the deadline moves on by that time,
// since a sender on the same machine was held up with it (a client of the server in its own
// process, above all). Only the longest such time counts, not their sum: one stop of any
// length is given back whole, while a reader stopped again and again gives up by its
// deadline and about twice its longest stop. A sender cannot bring that about; a reader that
// runs sees its deadlines as they were set.
// One thread at a time.
class CommandInput {
public:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;

    // The most bytes a block or a reply may count, the cap of an expanded event payload: a
    // larger count ends the read before anything is allocated.
    static constexpr int32_t MAX_BLOCK_LENGTH = 16 * 1024 * 1024;
    // The most bytes read ahead from a connection at a time.
    static constexpr size_t READ_AHEAD = 8 * 1024;
    // How much longer than it waited a reader may be away before the time counts as lost.
    static constexpr int32_t STALL_MILLIS = 500;

    explicit CommandInput(std::span<const uint8_t> bytes);
    // Reads from the connection, every read ending by the deadline (none: no limit). The
    // connection's read time limit is the reader's from now on.
    CommandInput(platform::TcpSocket& connection, Deadline deadline);
    CommandInput(const CommandInput&) = delete;
    CommandInput& operator=(const CommandInput&) = delete;

    // The deadline of the reads from now on, as the constructor's.
    void setDeadline(Deadline deadline);
    // From a connection: waits until it has sent something or ended, by the earlier of the
    // given deadline and the input's (SocketTimeoutException); what came is read ahead. Nothing
    // for a span, or when bytes are read ahead already.
    void awaitInput(std::chrono::steady_clock::time_point deadline);

    int32_t readInt();
    int64_t readLong();
    float readFloat();
    std::string readUTF();
    // A byte block: none for a negative count.
    std::optional<std::vector<uint8_t>> readBlock();
    // Exactly n bytes; IOException for a negative n or one above MAX_BLOCK_LENGTH. Memory
    // grows with the bytes that arrive, not with the count a sender claims.
    std::vector<uint8_t> readBytes(int32_t n);
    // Bytes left in a span; 0 for a connection.
    size_t available() const { return socket_ ? 0 : bytes_.size() - position_; }

private:
    void readFully(std::span<uint8_t> into);
    void readFromConnection(std::span<uint8_t> into);
    // One read from the connection into the bytes; false at the end of the stream.
    bool receive(std::span<uint8_t> into, size_t& done);
    // The reader runs again after a wait of the given length (none between reads): the time
    // it was away is lost when it is more than STALL_MILLIS longer than that wait and longer
    // than any lost before; true when it moved the deadline so.
    bool countLostTime(std::chrono::milliseconds waited);

    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    platform::TcpSocket* socket_ = nullptr;
    Deadline deadline_;
    // When the reader last ran, and the longest time it was away, which moves the deadline on.
    std::chrono::steady_clock::time_point ran_;
    std::chrono::steady_clock::duration lost_{};
    // A read past the deadline came back with less than it had room for.
    bool lateReadCameShort_ = false;
    // Bytes read ahead from the connection; those from aheadAt_ on are not yet taken.
    std::vector<uint8_t> ahead_;
    size_t aheadAt_ = 0;
};

}  // namespace kqm::veltra::comm
