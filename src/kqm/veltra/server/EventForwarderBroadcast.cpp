/*
 * Reads the request, finds the event-receiver group for its receiver name and sends to that group
 * once. The groups are looked up through the session's broadcast group, which is fetched at the
 * first event and kept. The lock covers the lookup only, not the send.
 */
#include "kqm/veltra/server/EventForwarderBroadcast.h"

#include "kqm/veltra/Session.h"
#include "kqm/veltra/comm/GroupBroadcast.h"
#include "kqm/veltra/comm/GroupEventReceiver.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::server {

std::shared_ptr<comm::GroupEventReceiver> EventForwarderBroadcast::receiversOf(const std::string& receiverName) {
    const std::lock_guard<std::mutex> held(lock_);
    if (!group_) group_ = session_.getBroadcastGroup();
    if (!group_) throw platform::IOException("the session has no broadcast group");
    // The subscript enters a null pointer for a new name, and the reference lets the next line
    // fill that entry in place.
    std::shared_ptr<comm::GroupEventReceiver>& receivers = groupHashtable_[receiverName];
    if (!receivers) receivers = session_.getEventReceiverGroup(group_, receiverName);
    if (!receivers) {
        // Takes the null entry out again, so names without receivers do not pile up in the table.
        // The reference must not be used after this.
        groupHashtable_.erase(receiverName);
        throw platform::IOException("no event receivers " + receiverName);
    }
    return receivers;
}

void EventForwarderBroadcast::event(const std::string& sender, const std::optional<std::vector<uint8_t>>& data) {
    try {
        util::ByteArrayDataInputStream in = payload(data);
        const Request request = readRequest(in);
        // The returned pointer shares ownership until the send is over, so the group stays alive
        // without the lock.
        send(*receiversOf(request.receiverName), sender, request);
    } catch (const std::exception&) {
        // Nothing to tell: the sender's request has been carried out as far as it could be.
    }
}

}  // namespace kqm::veltra::server
