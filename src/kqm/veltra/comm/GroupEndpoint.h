#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kqm/veltra/comm/Group.h"
#include "kqm/veltra/notifiers/UDPPeerPacketNotifier.h"
#include "platform/DatagramSocket.h"
#include "platform/InetAddress.h"

namespace kqm::veltra::comm {

class Packet;

// One UDP endpoint: a host address and a port, reached by one datagram. The system agents
// make bare endpoints for a host and port; GroupIndividual (a peer) and GroupSession (a
// client session on the server) add what they are.
//
// The endpoint's fields never change after construction.
class GroupEndpoint : public Group {
public:
    // host: none for a peer whose address is not known (a member made from a world object
    // announcement); sends to it fail. notifier: none, or told of every datagram sent.
    GroupEndpoint(std::optional<platform::InetAddress> host, int32_t port,
                  std::shared_ptr<notifiers::UDPPeerPacketNotifier> notifier);

    // Sends the packet's whole buffer as one datagram to the endpoint on the socket, then
    // tells the notifier the packet's length() in bits and the address. The distribution
    // byte is left as it is. Never fails: a failure of the send is printed
    // ("GroupEndpoint.newUnreliableData() (packet send): " and its message) and nothing is
    // notified.
    virtual void newUnreliableData(Packet& packet, platform::DatagramSocket& socket);

    const std::optional<platform::InetAddress>& remoteHostAddress() const { return remoteHostAddress_; }
    int32_t remoteHostPort() const { return remoteHostPort_; }
    const std::shared_ptr<notifiers::UDPPeerPacketNotifier>& udpPeerPacketNotifier() const { return udpPeerPacketNotifier_; }

private:
    const std::optional<platform::InetAddress> remoteHostAddress_;
    const int32_t remoteHostPort_;
    const std::shared_ptr<notifiers::UDPPeerPacketNotifier> udpPeerPacketNotifier_;
};

}  // namespace kqm::veltra::comm
