#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kqm/veltra/comm/Group.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/util/HashLink.h"
#include "platform/DatagramSocket.h"

namespace kqm::veltra::comm {

class GroupProximity;
class Packet;

// A group of peers, each kept under the universal name it was added with (normally its own)
// in the framework's linked hash table, whose list fixes the member order: the order of
// every spray and of every list of peer numbers made from the group. A member added again
// under a name present takes the old member's place in that order.
//
// The member table is safe to change from one thread while another sends: a spray walks the
// members as the links stand when it passes (HashLink). The group takes no lock of its own.
class GroupMultipoint : public Group {
public:
    using Members = util::HashLink<GroupIndividual>;
    // A member and the name it is kept under.
    using NamedMember = std::pair<std::string, std::shared_ptr<GroupIndividual>>;

    // Puts the member under the name; NullPointerException for none.
    virtual void newMember(const std::string& name, std::shared_ptr<GroupIndividual> member);
    // Puts the member under its own universal name.
    void newMember(std::shared_ptr<GroupIndividual> member);
    // Removes and returns the member of the name; none when absent.
    std::shared_ptr<GroupIndividual> deleteMember(std::string_view name) { return members_.remove(name); }
    std::shared_ptr<GroupIndividual> getMember(std::string_view name) const { return members_.get(name); }
    // The first entry of the member list, from which the members are walked in member order
    // (HashEntry::getNext); none when empty.
    Members::EntryPtr getMemberList() const { return members_.getLinkedList(); }
    int32_t size() const { return members_.size(); }
    // The members in member order, as the list stood when the walk passed.
    std::vector<NamedMember> members() const;

    // The unreliable send of the group through the backplane's socket. clientProximity is the
    // sending session's proximity group on a client, none on a server. Here: every member in
    // member order (sprayToAll), the distribution byte unchanged.
    virtual void newUnreliableData(GroupProximity* clientProximity, Packet& packet, platform::DatagramSocket& socket);
    // The endpoint send to every member in member order; a member whose send fails is
    // printed and skipped (GroupEndpoint).
    void sprayToAll(Packet& packet, platform::DatagramSocket& socket);

private:
    Members members_;
};

}  // namespace kqm::veltra::comm
