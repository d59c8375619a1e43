#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kqm::veltra::comm {

// The one budget of the bytes that wait in a process's queues of writes (CommandConnection):
// whatever the clients read or fail to read, those queues together hold at most MAX_BYTES.
// What waits is held in pieces of at most PIECE_BYTES. A piece counts once however many queues
// hold it, so a reliable packet relayed to many clients as one set of shared pieces costs its
// length once; and it leaves the budget as soon as the last of its holders has sent it, so
// that a command partly sent counts what remains of it (to a piece).
//
// Each queue is a Holder. A write whose new pieces would take the total past the cap fails the
// holders whose failure frees what the write needs, taken from those that have the most bytes
// still to go out: failing a holder frees only the pieces that no other holder keeps, so a
// holder that shares all it holds with others is failed only together with them, and never
// for nothing. When those that have more to go out than the writer (the writer first among
// equals) cannot free enough together, no other fails: the write fails instead. Each holder
// failed so gets one line.
//
// One lock, lock(), guards the budget and what every holder keeps in it (its queue and its
// failed state): taken after any connection's own lock, never while anything waits on a
// socket or takes another lock, so that a holder may be failed from any thread that writes.
class WriteBudget {
public:
    // Two of the longest blocks a command may carry and room for the short commands beside.
    static constexpr size_t MAX_BYTES = 40 * 1024 * 1024;
    // The longest piece: what a queue sends within one write time limit.
    static constexpr size_t PIECE_BYTES = 64 * 1024;

    // A piece of what waits, which nothing changes again.
    using Buffer = std::shared_ptr<const std::vector<uint8_t>>;
    // Bytes as pieces, in order.
    using Pieces = std::vector<Buffer>;

    // The bytes copied into pieces of PIECE_BYTES (the last one shorter); none for none.
    static Pieces piecesOf(std::span<const uint8_t> bytes);

    // What keeps pieces under the budget: a connection's queue. It registers with the budget
    // for its life, and tells it of each piece it takes, sends and lets go of, under lock().
    class Holder {
    public:
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

    protected:
        explicit Holder(std::shared_ptr<WriteBudget> budget);
        ~Holder();
        WriteBudget& budget() { return *budget_; }

        // Under lock(): the budget fails the holder to make room. It lets go of every piece
        // (release) and takes no more, without taking another lock or waiting.
        virtual void evicted() = 0;
        // Who the holder is, for the line that tells it was failed.
        virtual std::string description() const = 0;

    private:
        friend class WriteBudget;
        const std::shared_ptr<WriteBudget> budget_;
        // Under lock(): the bytes it still has to send, and how often it holds each piece.
        size_t unsent_ = 0;
        std::unordered_map<const std::vector<uint8_t>*, size_t> held_;
    };

    explicit WriteBudget(size_t maxBytes = MAX_BYTES) : maxBytes_(maxBytes) {}
    WriteBudget(const WriteBudget&) = delete;
    WriteBudget& operator=(const WriteBudget&) = delete;

    // The process's budget, which every command connection draws on unless made with another.
    // Each connection shares its ownership, so it outlives them all.
    static std::shared_ptr<WriteBudget> process();

    std::mutex& lock() { return lock_; }

    // The rest of this is called under lock().

    // Makes room for the pieces that the writer is to take: while those not yet held would
    // take the total past the cap, fails the holders whose failure frees what they need
    // (evicted), with their lines added to failures. False, and nobody failed beyond, when
    // the writer is to fail instead (its line is added).
    bool admit(Holder& writer, std::span<const Buffer> pieces, std::vector<std::string>& failures);
    // The holder takes the piece, of which unsent bytes are still to go out.
    void hold(Holder& holder, const Buffer& piece, size_t unsent);
    // The holder sent n bytes of what it holds.
    void sent(Holder& holder, size_t n);
    // The holder lets go of the piece, unsent bytes of it not sent.
    void release(Holder& holder, const Buffer& piece, size_t unsent);

    // Bytes held in all: each piece held once.
    size_t heldBytes() const { return heldBytes_; }
    size_t maxBytes() const { return maxBytes_; }

private:
    using Piece = const std::vector<uint8_t>*;
    struct Holds {
        size_t count = 0;  // by all holders
        size_t bytes = 0;
    };

    // Holders, of those that have more to go out than the writer (first among equals), whose
    // failure together frees `missing` bytes besides the pieces being written, and none of
    // them whose failure the others do not need; none when they cannot free that much.
    std::vector<Holder*> makingRoom(const Holder& writer, const std::unordered_set<Piece>& writing, size_t missing) const;
    std::string failureLine(const Holder& holder) const;

    const size_t maxBytes_;
    std::mutex lock_;
    size_t heldBytes_ = 0;
    std::unordered_map<Piece, Holds> holds_;
    std::vector<Holder*> holders_;
};

}  // namespace kqm::veltra::comm
