/*
 * Reads the common tail of an event request and sends it on through one channel per forwarder. A
 * subclass's event opens the bytes with payload, reads any prefix of its own and then calls
 * readRequest. The result goes to send, either directly or through forward, which first turns a
 * group and a receiver name into event receivers. Failures leave as exceptions, and the subclass
 * decides whether they are printed or dropped.
 */
#include "kqm/veltra/server/EventForwarder.h"

#include "kqm/veltra/Session.h"
#include "kqm/veltra/channels/EventReceiverChannel.h"
#include "kqm/veltra/comm/GroupEventReceiver.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::server {

EventForwarder::Request EventForwarder::readRequest(util::ByteArrayDataInputStream& in) {
    Request request;
    request.receiverName = in.readUTF();
    const int32_t length = in.readInt();
    // Tested before the buffer is made, so a claimed length cannot allocate more than the bytes
    // that are left. With 10 bytes left, -1 and 0 to 10 pass, while -2 and 11 throw.
    if (length < -1 || length > in.available())
        throw platform::IOException("event data of " + std::to_string(length) + " bytes in " + std::to_string(in.available()));
    if (length >= 0) {
        // A length of 0 gives an empty vector, whereas -1 leaves data unset, so the two stay
        // distinct when sent on.
        request.data.emplace(static_cast<size_t>(length));
        in.readFully(*request.data);
    }
    return request;
}

util::ByteArrayDataInputStream EventForwarder::payload(const std::optional<std::vector<uint8_t>>& data) {
    if (!data) throw platform::IOException("an event request without a payload");
    return util::ByteArrayDataInputStream(*data);
}

void EventForwarder::forward(const std::shared_ptr<comm::Group>& group, const std::string& sender, const Request& request) {
    if (!group) throw platform::IOException("no peer to forward to");
    const std::shared_ptr<comm::GroupEventReceiver> receivers = session_.getEventReceiverGroup(group, request.receiverName);
    if (!receivers) throw platform::IOException("no event receivers " + request.receiverName);
    send(*receivers, sender, request);
}

void EventForwarder::send(comm::GroupEventReceiver& receivers, const std::string& sender, const Request& request) {
    std::shared_ptr<channels::EventReceiverChannel> channel;
    {
        // Held only while the channel is made or its pointer copied; the send runs outside the
        // lock, so one thread's slow send does not hold up another's.
        const std::lock_guard<std::mutex> held(channelMaking_);
        if (!channel_) channel_ = std::make_shared<channels::EventReceiverChannel>(session_);
        channel = channel_;
    }
    channel->sendRequest(receivers, sender, request.data);
}

}  // namespace kqm::veltra::server
