#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kqm/veltra/comm/PacketFilter.h"
#include "platform/RefusalLog.h"

namespace kqm::veltra::comm {
class Group;
}

namespace kqm::veltra::server {

class ServerSessionImpl;
class ServerWorldObjectDescriptor;
class SessionRecord;

// The server backplane's filter. A packet is taken only from where its sender really is: a
// system packet (channel 1) names its session id, any other packet a registered world object,
// and the datagram's source must be the address and UDP port of that session's record (a packet
// from the command link carries no port: its connection's address must be the record's). A
// taken packet refreshes its session's keep-alive fields and, on the other channels, is relayed
// to the peers its distribution byte names before the server's own channel processes it.
//
// The same refusal line for the same source address is printed at most once a second
// (RefusalLog), so that forged datagrams cannot fill the output.
//
// Runs on the backplane's dispatcher thread and on the command link's threads. The session's
// tables are read under its monitor; the relays are sent after it is let go.
class ServerPacketFilter : public comm::PacketFilter {
public:
    explicit ServerPacketFilter(ServerSessionImpl& server) : server_(server) {}

    bool newNetworkData(const std::string& senderName, comm::Packet& packet, int8_t distribution, int32_t listOffset, int32_t majorType,
                        int64_t senderClock, int64_t timeOfReceipt) override;

private:
    // Whether the packet came from the record's client.
    static bool fromRecord(const comm::Packet& packet, const SessionRecord& record);
    // Sends the packet to each group, last first, printing each failure after the prefix.
    void relay(comm::Packet& packet, const std::vector<std::shared_ptr<comm::Group>>& groups, const char* failurePrefix);

    ServerSessionImpl& server_;
    platform::RefusalLog refusals_;
};

}  // namespace kqm::veltra::server
