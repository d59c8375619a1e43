/*
 * Keeps the peers of a group in a linked table and sends to them by walking its links entry by
 * entry. The listing and the spray walk the same way, so both follow one member order.
 */
#include "kqm/veltra/comm/GroupMultipoint.h"

namespace kqm::veltra::comm {

void GroupMultipoint::newMember(const std::string& name, std::shared_ptr<GroupIndividual> member) {
    members_.put(name, std::move(member));
}

void GroupMultipoint::newMember(std::shared_ptr<GroupIndividual> member) {
    if (!member) throw platform::NullPointerException("GroupMultipoint.newMember: null member");
    // The name is copied before the member is moved; reading it inside the call below could
    // dereference a pointer that was already moved from.
    const std::string name = member->getUniversalName();
    newMember(name, std::move(member));
}

std::vector<GroupMultipoint::NamedMember> GroupMultipoint::members() const {
    std::vector<NamedMember> list;
    for (Members::EntryPtr e = members_.getLinkedList(); e; e = e->getNext()) list.emplace_back(e->getKey(), e->getValue());
    return list;
}

void GroupMultipoint::newUnreliableData(GroupProximity*, Packet& packet, platform::DatagramSocket& socket) {
    sprayToAll(packet, socket);
}

void GroupMultipoint::sprayToAll(Packet& packet, platform::DatagramSocket& socket) {
    for (Members::EntryPtr e = members_.getLinkedList(); e; e = e->getNext()) e->getValue()->newUnreliableData(packet, socket);
}

}  // namespace kqm::veltra::comm
