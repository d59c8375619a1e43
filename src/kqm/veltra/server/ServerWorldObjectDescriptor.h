#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/comm/WorldObjectDescriptorImpl.h"

namespace kqm::veltra::comm {
class Group;
}

namespace kqm::veltra::server {

// What the server session keeps for each registered world object: the descriptor made from
// the client's registration table, the session id of the client that registered it, the
// object's individual group and the peer information by which clients reach its client, and
// for users the spray lists: the users that receive this user's packets straight from its
// client, and those to which the server relays them.
//
// The position counts as invalid until the object has one: until setPosition, unless the
// table held all of "PositionX", "PositionY" and "PositionZ".
//
// The descriptor's own fields keep the base's locking; the server's bookkeeping (group, peer
// information, spray lists) is guarded by the server session's monitor, which its callers
// hold. The spray lists do not own the users they name.
class ServerWorldObjectDescriptor : public comm::WorldObjectDescriptorImpl {
public:
    using SprayList = std::vector<std::weak_ptr<ServerWorldObjectDescriptor>>;

    // NumberFormatException as the base's table constructor.
    ServerWorldObjectDescriptor(const comm::RegistrationTable& table, int32_t sessionID);
    ServerWorldObjectDescriptor(const comm::RegistrationTable& table, int32_t sessionID,
                                std::shared_ptr<comm::Group> group, std::string peerInfoString);

    // Stores the position and makes it valid.
    void setPosition(float x, float y, float z) override;

    int32_t sessionID() const { return sessionID_; }
    const std::shared_ptr<comm::Group>& group() const { return group_; }
    void group(std::shared_ptr<comm::Group> g) { group_ = std::move(g); }
    const std::optional<std::string>& peerInfoString() const { return peerInfoString_; }
    void peerInfoString(std::optional<std::string> text) { peerInfoString_ = std::move(text); }
    // Users only; null for other objects.
    SprayList* clientSprayUsers() { return clientSprayUsers_ ? &*clientSprayUsers_ : nullptr; }
    SprayList* serverSprayUsers() { return serverSprayUsers_ ? &*serverSprayUsers_ : nullptr; }
    bool positionInvalid() const { return positionInvalid_.load(); }

private:
    const int32_t sessionID_;
    std::shared_ptr<comm::Group> group_;
    std::optional<std::string> peerInfoString_;
    std::optional<SprayList> clientSprayUsers_;
    std::optional<SprayList> serverSprayUsers_;
    std::atomic<bool> positionInvalid_{true};
};

}  // namespace kqm::veltra::server
