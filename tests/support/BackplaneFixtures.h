#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "kqm/veltra/Session.h"
#include "kqm/veltra/channels/ChannelSkeleton.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/comm/PacketFilter.h"
#include "kqm/veltra/listeners/FatalErrorInternalListener.h"
#include "kqm/veltra/listeners/PeerPacketProcessedListener.h"
#include "kqm/veltra/listeners/UDPPeerPacketListener.h"

namespace test {

// Waits on the lock and condition for pred, at most 10 seconds; whether it holds.
template <class Pred>
bool awaitFor(std::unique_lock<std::mutex>& held, std::condition_variable& changed, Pred pred) {
    return changed.wait_for(held, std::chrono::seconds(10), pred);
}

// A channel that records its messages; it can hold the delivering thread at one message type
// until released, and throw a failure for another.
class RecordingChannel : public kqm::veltra::channels::ChannelSkeleton {
public:
    struct Message {
        std::string sender;
        int32_t minorType;
        int64_t senderClock;
        std::vector<uint8_t> rest;  // the message's bytes
    };

    RecordingChannel(kqm::veltra::Session& session, int32_t number) : ChannelSkeleton(session, number) { enable(); }

    void newNetworkData(const std::string& sender, kqm::veltra::util::ByteArrayDataInputStream& in, int32_t minorType,
                        int64_t senderClock) override {
        std::vector<uint8_t> rest(static_cast<size_t>(in.available()));
        in.readFully(rest);
        std::unique_lock<std::mutex> held(lock_);
        messages_.push_back({sender, minorType, senderClock, rest});
        changed_.notify_all();
        if (minorType == holdAt_) {
            held_ = true;
            changed_.notify_all();
            awaitFor(held, changed_, [&] { return !held_; });
        }
        if (failure && minorType == failAt) failure();
    }

    // Waits until n messages arrived (at most 10 s) and returns them all.
    std::vector<Message> await(size_t n) {
        std::unique_lock<std::mutex> held(lock_);
        awaitFor(held, changed_, [&] { return messages_.size() >= n; });
        return messages_;
    }
    std::vector<Message> messages() {
        const std::lock_guard<std::mutex> held(lock_);
        return messages_;
    }
    // Holds the thread that delivers a message of this type, from then on.
    void holdAt(int32_t minorType) {
        const std::lock_guard<std::mutex> held(lock_);
        holdAt_ = minorType;
    }
    // Waits until a thread is held.
    bool awaitHeld() {
        std::unique_lock<std::mutex> held(lock_);
        return awaitFor(held, changed_, [&] { return held_; });
    }
    void release() {
        const std::lock_guard<std::mutex> held(lock_);
        held_ = false;
        holdAt_ = -1;
        changed_.notify_all();
    }

    // Raised after a message of type failAt is recorded.
    std::function<void()> failure;
    int32_t failAt = -1;

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Message> messages_;
    int32_t holdAt_ = -1;
    bool held_ = false;
};

// A filter that records what it is shown and lets through what pass says.
class RecordingFilter : public kqm::veltra::comm::PacketFilter {
public:
    struct Shown {
        std::string sender;
        int8_t distribution;
        int32_t listOffset;
        int32_t majorType;
        int64_t senderClock;
        int64_t receipt;
    };
    bool newNetworkData(const std::string& sender, kqm::veltra::comm::Packet&, int8_t distribution, int32_t listOffset,
                        int32_t majorType, int64_t senderClock, int64_t receipt) override {
        const std::lock_guard<std::mutex> held(lock_);
        shown_.push_back({sender, distribution, listOffset, majorType, senderClock, receipt});
        return pass;
    }
    std::vector<Shown> shown() {
        const std::lock_guard<std::mutex> held(lock_);
        return shown_;
    }

    bool pass = true;

private:
    std::mutex lock_;
    std::vector<Shown> shown_;
};

// Counts the notifications of received and handled packets and of fatal internal errors.
class PacketCounts : public kqm::veltra::listeners::PeerPacketProcessedListener,
                     public kqm::veltra::listeners::UDPPeerPacketListener,
                     public kqm::veltra::listeners::FatalErrorInternalListener {
public:
    void peerPacketProcessed() override { bump(processed_); }
    void udpPeerPacketProcessed() override { bump(dispatched_); }
    void udpPeerPacketReceived(int32_t sizeInBits) override {
        const std::lock_guard<std::mutex> held(lock_);
        receivedBits_.push_back(sizeInBits);
        changed_.notify_all();
    }
    void udpPeerPacketSent(int32_t, const platform::InetAddress&) override {}
    void fatalErrorInternal(const std::string& text) override {
        {
            const std::lock_guard<std::mutex> held(lock_);
            fatal_.push_back(text);
            changed_.notify_all();
        }
        if (onFatal) onFatal();
    }

    int32_t processed() {
        const std::lock_guard<std::mutex> held(lock_);
        return processed_;
    }
    int32_t dispatched() {
        const std::lock_guard<std::mutex> held(lock_);
        return dispatched_;
    }
    std::vector<int32_t> receivedBits() {
        const std::lock_guard<std::mutex> held(lock_);
        return receivedBits_;
    }
    std::vector<std::string> fatal() {
        const std::lock_guard<std::mutex> held(lock_);
        return fatal_;
    }
    bool awaitReceived(size_t n) {
        std::unique_lock<std::mutex> held(lock_);
        return awaitFor(held, changed_, [&] { return receivedBits_.size() >= n; });
    }
    bool awaitDispatched(int32_t n) {
        std::unique_lock<std::mutex> held(lock_);
        return awaitFor(held, changed_, [&] { return dispatched_ >= n; });
    }
    bool awaitFatal(size_t n) {
        std::unique_lock<std::mutex> held(lock_);
        return awaitFor(held, changed_, [&] { return fatal_.size() >= n; });
    }

    // Run on the receiver's thread after a fatal error is recorded.
    std::function<void()> onFatal;

private:
    void bump(int32_t& count) {
        const std::lock_guard<std::mutex> held(lock_);
        ++count;
        changed_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    int32_t processed_ = 0;
    int32_t dispatched_ = 0;
    std::vector<int32_t> receivedBits_;
    std::vector<std::string> fatal_;
};

// The bytes of a packet from the sender for the channel and type, as they arrive.
inline std::vector<uint8_t> packetBytes(const std::string& sender, int32_t majorType, int32_t minorType,
                                        const std::vector<uint8_t>& message = {}) {
    kqm::veltra::comm::Packet packet(sender, majorType, minorType, static_cast<int32_t>(message.size()) + 2);
    packet.outputStream()->write(message);
    return {packet.bytes().begin(), packet.bytes().end()};
}

}  // namespace test
