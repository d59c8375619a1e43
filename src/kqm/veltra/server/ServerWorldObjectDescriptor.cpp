/*
 * Sets up the server's descriptor of a registered object: the shorter constructor does the
 * groundwork, and the longer one runs it first and then adds the group and peer information.
 */
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"

namespace kqm::veltra::server {

ServerWorldObjectDescriptor::ServerWorldObjectDescriptor(const comm::RegistrationTable& table, int32_t sessionID)
    : WorldObjectDescriptorImpl(table), sessionID_(sessionID) {
    if (objectType() == USER_TYPE) {
        clientSprayUsers_.emplace();
        serverSprayUsers_.emplace();
    }
    if (table.containsKey("PositionX") && table.containsKey("PositionY") && table.containsKey("PositionZ"))
        positionInvalid_ = false;
}

ServerWorldObjectDescriptor::ServerWorldObjectDescriptor(const comm::RegistrationTable& table, int32_t sessionID,
                                                         std::shared_ptr<comm::Group> group, std::string peerInfoString)
    : ServerWorldObjectDescriptor(table, sessionID) {
    // Assigned in the body because a constructor that delegates cannot initialise members itself.
    group_ = std::move(group);
    peerInfoString_ = std::move(peerInfoString);
}

void ServerWorldObjectDescriptor::setPosition(float x, float y, float z) {
    WorldObjectDescriptorImpl::setPosition(x, y, z);
    // Cleared after the base has stored the coordinates, so a reader that sees false finds them in
    // place.
    positionInvalid_ = false;
}

}  // namespace kqm::veltra::server
