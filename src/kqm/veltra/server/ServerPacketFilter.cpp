/*
 * Checks each arriving packet against the session its sender belongs to and passes accepted ones
 * on to other peers. A system channel packet is matched to a session record directly, while any
 * other goes from the sender's name to a world object and from there to that object's record. The
 * target groups are collected under the session's monitor and sent to after its release, with
 * shared pointers keeping them alive if an object is deleted in between.
 */
#include "kqm/veltra/server/ServerPacketFilter.h"

#include <mutex>
#include <optional>
#include <vector>

#include "kqm/veltra/comm/ChannelBackplane.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"

namespace kqm::veltra::server {

namespace {

constexpr int32_t SYSTEM_CHANNEL = 1;

using Groups = std::vector<std::shared_ptr<comm::Group>>;

// The system channel path calls this without the monitor, and the two stores are separate, so a
// reader may see the new time beside the old count.
void refresh(SessionRecord& record, int64_t timeOfReceipt) {
    record.lastSeenTimestamp.store(timeOfReceipt);
    record.staleWarningCount.store(0);
}

// The groups of the listed users that are still there, in list order.
void appendGroups(Groups& groups, const ServerWorldObjectDescriptor::SprayList* list) {
    if (!list) return;
    for (const auto& entry : *list)
        if (const auto user = entry.lock()) groups.push_back(user->group());
}

bool listed(const ServerWorldObjectDescriptor::SprayList* list, const comm::WorldObjectDescriptor* object) {
    // The null check on the object matters: an expired entry locks to null and would otherwise
    // match a null object.
    if (!list || !object) return false;
    for (const auto& entry : *list)
        if (entry.lock().get() == object) return true;
    return false;
}

}  // namespace

bool ServerPacketFilter::fromRecord(const comm::Packet& packet, const SessionRecord& record) {
    if (!(packet.sourceAddress() == record.hostAddress)) return false;
    return packet.sourcePort() == -1 || packet.sourcePort() == record.clientUDPPort;
}

bool ServerPacketFilter::newNetworkData(const std::string& senderName, comm::Packet& packet, int8_t distribution, int32_t listOffset,
                                        int32_t majorType, int64_t, int64_t timeOfReceipt) {
    // The sender's address in words, made only for a refusal: nearly every packet passes.
    const auto source = [&] { return packet.sourceAddress().toString(); };
    const auto bogus = [&] {
        util::diagnostics::printRefusal(refusals_, source(), "Discarding packet from bogus user " + senderName);
        return false;
    };
    if (majorType == SYSTEM_CHANNEL) {
        // A name that is not a number and an id without a record both end in a silent false; only
        // a mismatched source prints a refusal.
        const std::optional<int32_t> id = platform::num::parseInt(senderName);
        const std::shared_ptr<SessionRecord> record = id ? server_.getSessionRecord(*id) : nullptr;
        if (!record) return false;
        if (!fromRecord(packet, *record)) return bogus();
        refresh(*record, timeOfReceipt);
        return true;
    }

    Groups groups;
    const char* failurePrefix = "";
    {
        // One hold covers the lookups and the gathering, so object, record and spray lists belong
        // to the same state. The getters called below lock the same mutex again, which needs it to
        // be recursive.
        const std::lock_guard<std::recursive_mutex> held(server_.monitor());
        const std::shared_ptr<ServerWorldObjectDescriptor> object = server_.getServerWorldObjectDescriptor(senderName);
        if (!object) return bogus();
        const std::shared_ptr<SessionRecord> record = server_.getSessionRecord(object->sessionID());
        if (!record || !fromRecord(packet, *record)) return bogus();
        // This comes before the distribution is examined, so a packet refused further down still
        // counts as a sign of life.
        refresh(*record, timeOfReceipt);

        switch (distribution) {
        case comm::Packet::DIST_BROADCAST:
            failurePrefix = "Exception ServerPacketFilter.newNetworkData (send to broadcast):";
            // Gathered from 0 up: relay sends last first, so the highest peer number goes
            // first.
            for (int32_t peer = 0; peer < server_.getMaxWorldObjects(); ++peer) {
                const std::shared_ptr<comm::GroupIndividual> group = server_.getIndividualGroup(peer);
                if (group && !listed(object->clientSprayUsers(), group->worldObjectDescriptor().get())) groups.push_back(group);
            }
            break;
        case comm::Packet::DIST_PRIVATE: {
            const std::optional<std::vector<int32_t>> peers = packet.getDistributionList(listOffset);
            if (!peers) return false;
            failurePrefix = "Exception ServerPacketFilter.newNetworkData (send to distribution list):";
            // A free or out-of-range peer number stays in as none: its send fails on its own.
            for (const int32_t peer : *peers) groups.push_back(server_.getIndividualGroup(peer));
            break;
        }
        case comm::Packet::DIST_PROXIMITY:
            failurePrefix = "Exception ServerPacketFilter.newNetworkData (send to server spray list):";
            // These are the viewers that did not fit the client's own list: with a spray capacity
            // of 2 and three viewers, the third is relayed here.
            appendGroups(groups, object->serverSprayUsers());
            break;
        case comm::Packet::DIST_PUBLIC:
            util::diagnostics::printRefusal(refusals_, source(), "Public group support not yet implemented");
            return false;
        default:
            util::diagnostics::printRefusal(refusals_, source(), "Discarding corrupted packet from " + senderName);
            return false;
        }
    }
    // Failed sends are printed in relay and do not change the result.
    relay(packet, groups, failurePrefix);
    return true;
}

void ServerPacketFilter::relay(comm::Packet& packet, const Groups& groups, const char* failurePrefix) {
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        try {
            comm::ChannelBackplane* backplane = server_.getChannelBackplane();
            // Throwing inside the loop's own try makes a missing backplane or peer cost just this
            // one send, and the null group is never dereferenced.
            if (!backplane) throw platform::IOException("the session has no backplane");
            if (!*group) throw platform::IOException("no peer of that number");
            backplane->sendPacket(**group, packet, false);
        } catch (const std::exception& e) {
            util::diagnostics::printException(failurePrefix, e);
        }
    }
}

}  // namespace kqm::veltra::server
