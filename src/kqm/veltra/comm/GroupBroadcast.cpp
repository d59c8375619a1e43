/*
 * Keeps world object descriptors on the members of a group, whichever of the two comes first. A
 * descriptor without a member gets a placeholder under its name. When the real member arrives,
 * newMember hands it the placeholder's descriptor and puts it in that place.
 */
#include "kqm/veltra/comm/GroupBroadcast.h"

#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/comm/Packet.h"

namespace kqm::veltra::comm {

void GroupBroadcast::newMember(const std::string& name, std::shared_ptr<GroupIndividual> member) {
    if (member) {
        // Must come before the base call, after which the name leads to the new member and the old
        // descriptor is out of reach.
        if (const std::shared_ptr<GroupIndividual> old = getMember(name)) member->worldObjectDescriptor(old->worldObjectDescriptor());
    }
    GroupMultipoint::newMember(name, std::move(member));
}

void GroupBroadcast::newUnreliableData(GroupProximity* clientProximity, Packet& packet, platform::DatagramSocket& socket) {
    packet.setDistribution(Packet::DIST_BROADCAST);
    if (clientProximity) clientProximity->sprayToAll(packet, socket);
    else sprayToAll(packet, socket);
}

void GroupBroadcast::addWorldObjectDescriptor(const std::shared_ptr<WorldObjectDescriptor>& descriptor) {
    if (!descriptor) throw platform::NullPointerException("GroupBroadcast.addWorldObjectDescriptor: null descriptor");
    const std::string name = descriptor->universalName().value_or("");
    // A member already there keeps its address and peer number; only its descriptor changes.
    if (const std::shared_ptr<GroupIndividual> present = getMember(name)) {
        present->worldObjectDescriptor(descriptor);
        return;
    }
    auto member = std::make_shared<GroupIndividual>(std::nullopt, -1, -1, name, nullptr, nullptr);
    member->worldObjectDescriptor(descriptor);
    newMember(name, std::move(member));
}

std::shared_ptr<WorldObjectDescriptor> GroupBroadcast::getWorldObjectDescriptor(std::string_view name) const {
    const std::shared_ptr<GroupIndividual> member = getMember(name);
    // A null result can also mean a member that has no descriptor yet.
    return member ? member->worldObjectDescriptor() : nullptr;
}

}  // namespace kqm::veltra::comm
