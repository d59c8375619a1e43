#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace kqm::veltra::comm {

// The one budget of the bytes that wait in a process's queues of writes (CommandConnection):
// whatever the clients read or fail to read, those queues together hold at most MAX_BYTES.
// A buffer counts once however many queues hold it, so a reliable packet relayed to many
// clients as one shared buffer costs its length once.
//
// Each queue is a Holder. A write whose new buffers would take the total past the cap fails
// the holder that has the most bytes still to go out, then the next, until the write fits;
// when the writing holder is the one that has the most (first among equals), the write fails
// instead. Each holder failed so gets one line.
//
// One lock, lock(), guards the budget and what every holder keeps in it (its queue and its
// failed state): taken after any connection's own lock, never while anything waits on a
// socket or takes another lock, so that a holder may be failed from any thread that writes.
class WriteBudget {
public:
    // Two of the longest blocks a command may carry and room for the short commands beside.
    static constexpr size_t MAX_BYTES = 40 * 1024 * 1024;

    using Buffer = std::shared_ptr<const std::vector<uint8_t>>;

    // What keeps buffers under the budget: a connection's queue. It registers with the budget
    // for its life, and tells it of each buffer it takes, sends and lets go of, under lock().
    class Holder {
    public:
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

    protected:
        explicit Holder(std::shared_ptr<WriteBudget> budget);
        ~Holder();
        WriteBudget& budget() { return *budget_; }

        // Under lock(): the budget fails the holder to make room. It lets go of every buffer
        // (release) and takes no more, without taking another lock or waiting.
        virtual void evicted() = 0;
        // Who the holder is, for the line that tells it was failed.
        virtual std::string description() const = 0;

    private:
        friend class WriteBudget;
        const std::shared_ptr<WriteBudget> budget_;
        size_t unsent_ = 0;  // under lock()
    };

    explicit WriteBudget(size_t maxBytes = MAX_BYTES) : maxBytes_(maxBytes) {}
    WriteBudget(const WriteBudget&) = delete;
    WriteBudget& operator=(const WriteBudget&) = delete;

    // The process's budget, which every command connection draws on unless made with another.
    // Each connection shares its ownership, so it outlives them all.
    static std::shared_ptr<WriteBudget> process();

    std::mutex& lock() { return lock_; }

    // The rest of this is called under lock().

    // Makes room for the buffers that the writer is to take: while the bytes of those not yet
    // held would take the total past the cap, fails the holder with the most bytes to go out
    // (evicted), with its line added to failures. False, and nothing failed beyond, once that
    // holder is the writer: the writer is to fail.
    bool admit(Holder& writer, std::span<const Buffer> buffers, std::vector<std::string>& failures);
    // The holder takes the buffer, of which unsent bytes are still to go out.
    void hold(Holder& holder, const Buffer& buffer, size_t unsent);
    // The holder sent n bytes of what it holds.
    void sent(Holder& holder, size_t n);
    // The holder lets go of the buffer, unsent bytes of it not sent.
    void release(Holder& holder, const Buffer& buffer, size_t unsent);

    // Bytes held in all: each buffer held once.
    size_t heldBytes() const { return heldBytes_; }
    size_t maxBytes() const { return maxBytes_; }

private:
    const size_t maxBytes_;
    std::mutex lock_;
    size_t heldBytes_ = 0;
    // How many times each held buffer is held.
    std::unordered_map<const std::vector<uint8_t>*, size_t> holds_;
    std::vector<Holder*> holders_;
};

}  // namespace kqm::veltra::comm
