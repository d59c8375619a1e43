/*
 * Builds a peer on top of its UDP endpoint and passes its descriptor between threads. Getter and
 * setter take the same lock, so a reader gets the old pointer or the new one whole.
 */
#include "kqm/veltra/comm/GroupIndividual.h"

namespace kqm::veltra::comm {

GroupIndividual::GroupIndividual(std::optional<platform::InetAddress> host, int32_t port, int32_t peerNumber,
                                 std::string universalName, std::shared_ptr<WorldObjectDescriptor> descriptor,
                                 std::shared_ptr<notifiers::UDPPeerPacketNotifier> notifier)
    : GroupEndpoint(host, port, std::move(notifier)),
      peerNumber_(peerNumber),
      worldObjectDescriptor_(std::move(descriptor)),
      universalName_(std::move(universalName)) {}

std::shared_ptr<WorldObjectDescriptor> GroupIndividual::worldObjectDescriptor() const {
    // The pointer is copied under the lock, so the caller's copy keeps its descriptor alive when a
    // setter replaces it.
    const std::lock_guard<std::mutex> held(descriptorLock_);
    return worldObjectDescriptor_;
}

void GroupIndividual::worldObjectDescriptor(std::shared_ptr<WorldObjectDescriptor> descriptor) {
    const std::lock_guard<std::mutex> held(descriptorLock_);
    worldObjectDescriptor_ = std::move(descriptor);
}

}  // namespace kqm::veltra::comm
