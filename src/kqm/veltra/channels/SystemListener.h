#pragma once

#include <cstdint>
#include <string>

namespace kqm::veltra::channels {

// The one listener of a system channel: the session's system agent. Each operation gets the
// packet header's sender name and sender clock first, then the message's fields. Called on
// the thread that delivers the message; a failure goes back to the channel, which prints it.
class SystemListener {
public:
    virtual ~SystemListener() = default;
    // arrival: this machine's framework clock when the message was taken from the packet.
    virtual void clockSynchronized(const std::string& senderName, int64_t senderClock, int64_t originate, int64_t receive,
                                   int64_t arrival) = 0;
    virtual void clientServerLatency(const std::string& senderName, int64_t senderClock, int64_t latency) = 0;
    virtual void keepAlive(const std::string& senderName, int64_t senderClock) = 0;
    virtual void ping(const std::string& senderName, int64_t senderClock, const std::string& host, int32_t port,
                      int32_t replyMode, int64_t stamp) = 0;
};

}  // namespace kqm::veltra::channels
