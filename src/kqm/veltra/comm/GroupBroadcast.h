#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kqm/veltra/comm/GroupMultipoint.h"
#include "kqm/veltra/comm/WorldObjectDescriptor.h"

namespace kqm::veltra::comm {

// Every peer and world object that a session knows. Its members carry the world object
// descriptors of the objects, also members the session knows only from an announcement
// (peer number -1, no address).
class GroupBroadcast : public GroupMultipoint {
public:
    using GroupMultipoint::newMember;

    // When a member of that name is present, the new member takes over its descriptor; then
    // it is put under the name, in the old member's place.
    void newMember(const std::string& name, std::shared_ptr<GroupIndividual> member) override;

    // Marks the packet DIST_BROADCAST. On a client it goes to the members of the client's
    // proximity group (the server relays it to the others); on a server to every member.
    void newUnreliableData(GroupProximity* clientProximity, Packet& packet, platform::DatagramSocket& socket) override;

    // Gives the member of the descriptor's universal name the descriptor; when there is none,
    // adds a member of that name first, without address, port -1 and peer number -1. A
    // descriptor without a universal name is kept under the empty name.
    void addWorldObjectDescriptor(const std::shared_ptr<WorldObjectDescriptor>& descriptor);
    // The descriptor of the member of that name; none when there is no such member.
    std::shared_ptr<WorldObjectDescriptor> getWorldObjectDescriptor(std::string_view name) const;
};

}  // namespace kqm::veltra::comm
