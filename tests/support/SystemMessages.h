#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/channels/SystemChannel.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "kqm/veltra/util/ByteArrayDataOutputStream.h"
#include "platform/InetAddress.h"
#include "support/UdpPeer.h"

namespace test {

// System messages (channel 1) as a test's peer writes and reads them.

// The bytes of a system message of the type in the sender's name, with the fields that write
// adds; clock, when given, replaces the header's sender clock (the time of writing).
inline std::vector<uint8_t> systemMessage(const std::string& sender, int32_t type,
                                          const std::function<void(kqm::veltra::util::ByteArrayDataOutputStream&)>& write,
                                          std::optional<int64_t> clock = std::nullopt) {
    kqm::veltra::comm::Packet out(sender, kqm::veltra::channels::SystemChannel::CHANNEL_NUMBER, type, 64);
    write(*out.outputStream());
    std::vector<uint8_t> bytes(out.bytes().begin(), out.bytes().end());
    if (clock) {
        for (int i = 0; i < 8; ++i) bytes[static_cast<size_t>(5 + i)] = static_cast<uint8_t>(static_cast<uint64_t>(*clock) >> (56 - 8 * i));
    }
    return bytes;
}

// A message of int64 fields.
inline std::vector<uint8_t> longsMessage(const std::string& sender, int32_t type, const std::vector<int64_t>& longs,
                                         std::optional<int64_t> clock = std::nullopt) {
    return systemMessage(
        sender, type,
        [&](kqm::veltra::util::ByteArrayDataOutputStream& out) {
            for (const int64_t v : longs) out.writeLong(v);
        },
        clock);
}

// A ping with its four fields.
inline std::vector<uint8_t> pingMessage(const std::string& sender, const std::string& host, int32_t port, int32_t replyMode,
                                        int64_t stamp = 0, std::optional<int64_t> clock = std::nullopt) {
    return systemMessage(
        sender, kqm::veltra::channels::SystemChannel::PING,
        [&](kqm::veltra::util::ByteArrayDataOutputStream& out) {
            out.writeUTF(host);
            out.writeInt(port);
            out.writeInt(replyMode);
            out.writeLong(stamp);
        },
        clock);
}

// A received system message as text: the type and the header's sender name and clock, then
// its fields (a ping's host, port, reply mode and stamp; the int64 fields of the others).
inline std::vector<std::string> readSystemMessage(const std::vector<uint8_t>& bytes) {
    kqm::veltra::comm::Packet in(bytes, platform::InetAddress::loopback());
    const kqm::veltra::comm::Packet::Header header = in.readHeader();
    kqm::veltra::util::ByteArrayDataInputStream& fields = *in.inputStream();
    std::vector<std::string> got{std::to_string(header.minorType), header.senderName, std::to_string(header.senderClock)};
    switch (header.minorType) {
        case kqm::veltra::channels::SystemChannel::CLOCK_SYNCHRONIZATION:
            got.push_back(std::to_string(fields.readLong()));
            got.push_back(std::to_string(fields.readLong()));
            break;
        case kqm::veltra::channels::SystemChannel::CLIENT_SERVER_LATENCY: got.push_back(std::to_string(fields.readLong())); break;
        case kqm::veltra::channels::SystemChannel::PING:
            got.push_back(fields.readUTF());
            got.push_back(std::to_string(fields.readInt()));
            got.push_back(std::to_string(fields.readInt()));
            got.push_back(std::to_string(fields.readLong()));
            break;
        default: break;
    }
    return got;
}

// The number of datagrams the peer takes before it falls quiet.
inline int datagrams(UdpPeer& peer) {
    int n = 0;
    while (!peer.quiet()) ++n;
    return n;
}

}  // namespace test
