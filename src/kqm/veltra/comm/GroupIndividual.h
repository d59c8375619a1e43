#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kqm/veltra/comm/GroupEndpoint.h"
#include "kqm/veltra/comm/WorldObjectDescriptor.h"

namespace kqm::veltra::comm {

// One peer: the UDP endpoint of a client (or of the server itself), its peer number on the
// server, its universal name and the world object descriptor known for it. The server
// session makes one per world object, the command client one per proximity peer, and a
// broadcast group one for an object it knows only from an announcement (peer number -1, no
// address).
//
// The descriptor may be set and read from any thread; the other fields never change.
class GroupIndividual : public GroupEndpoint {
public:
    GroupIndividual(std::optional<platform::InetAddress> host, int32_t port, int32_t peerNumber, std::string universalName,
                    std::shared_ptr<WorldObjectDescriptor> descriptor,
                    std::shared_ptr<notifiers::UDPPeerPacketNotifier> notifier);

    const std::string& getUniversalName() const { return universalName_; }
    int32_t peerNumber() const { return peerNumber_; }
    std::shared_ptr<WorldObjectDescriptor> worldObjectDescriptor() const;
    void worldObjectDescriptor(std::shared_ptr<WorldObjectDescriptor> descriptor);

private:
    const int32_t peerNumber_;
    mutable std::mutex descriptorLock_;  // guards worldObjectDescriptor_
    std::shared_ptr<WorldObjectDescriptor> worldObjectDescriptor_;
    const std::string universalName_;
};

}  // namespace kqm::veltra::comm
