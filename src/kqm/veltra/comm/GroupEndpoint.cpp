/*
 * Sends a packet to one fixed address and port and reports its size to the notifier only when the
 * send went through.
 */
#include "kqm/veltra/comm/GroupEndpoint.h"

#include <exception>

#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::comm {

GroupEndpoint::GroupEndpoint(std::optional<platform::InetAddress> host, int32_t port,
                             std::shared_ptr<notifiers::UDPPeerPacketNotifier> notifier)
    : remoteHostAddress_(host), remoteHostPort_(port), udpPeerPacketNotifier_(std::move(notifier)) {}

void GroupEndpoint::newUnreliableData(Packet& packet, platform::DatagramSocket& socket) {
    try {
        // Thrown inside the try so that a missing address ends like a failed send, printed and not
        // passed on.
        if (!remoteHostAddress_) throw platform::NullPointerException("no host address for the endpoint");
        packet.send(socket, *remoteHostAddress_, remoteHostPort_);
    } catch (const std::exception& e) {
        util::diagnostics::printException("GroupEndpoint.newUnreliableData() (packet send): ", e);
        // Leaving here also keeps the notification below from dereferencing an empty address.
        return;
    }
    if (udpPeerPacketNotifier_) udpPeerPacketNotifier_->packetSentNotification(packet.length() * 8, *remoteHostAddress_);
}

}  // namespace kqm::veltra::comm
