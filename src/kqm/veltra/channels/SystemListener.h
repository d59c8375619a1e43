#pragma once

#include <cstdint>
#include <string>

#include "platform/InetAddress.h"

namespace kqm::veltra::channels {

// Where a system message came from: the datagram's source address and port. A message that
// did not come as a datagram (over the command link, or handed over in a test) has no port
// (-1): it proves no endpoint.
struct PacketSource {
    platform::InetAddress address;
    int32_t port = -1;

    bool isDatagram() const { return port >= 0; }
    bool operator==(const PacketSource&) const = default;
};

// The one listener of a system channel: the session's system agent. Each operation gets the
// packet header's sender name and sender clock first, then the message's fields, and last
// the message's source. Called on the thread that delivers the message; a failure goes back
// to the channel, which prints it.
class SystemListener {
public:
    virtual ~SystemListener() = default;
    // arrival: this machine's framework clock when the message was taken from the packet.
    virtual void clockSynchronized(const std::string& senderName, int64_t senderClock, int64_t originate, int64_t receive,
                                   int64_t arrival, const PacketSource& source) = 0;
    virtual void clientServerLatency(const std::string& senderName, int64_t senderClock, int64_t latency,
                                     const PacketSource& source) = 0;
    virtual void keepAlive(const std::string& senderName, int64_t senderClock, const PacketSource& source) = 0;
    // host and port are the ping's own fields: what the sender says it is, proven by nothing.
    virtual void ping(const std::string& senderName, int64_t senderClock, const std::string& host, int32_t port,
                      int32_t replyMode, int64_t stamp, const PacketSource& source) = 0;
};

}  // namespace kqm::veltra::channels
