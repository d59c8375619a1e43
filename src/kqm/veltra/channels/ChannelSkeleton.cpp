/*
 * Ties a channel number to its session's backplane and unwraps each received packet into the
 * stream that newNetworkData reads. The backplane is looked up once, at construction, so enable
 * and disable act on that same one from then on.
 */
#include "kqm/veltra/channels/ChannelSkeleton.h"

#include "kqm/veltra/Session.h"
#include "kqm/veltra/comm/Packet.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::channels {

namespace {
comm::ChannelBackplane& backplaneOf(Session& session) {
    comm::ChannelBackplane* backplane = session.getChannelBackplane();
    if (!backplane) throw platform::NullPointerException("a channel on a session without a backplane");
    return *backplane;
}
}  // namespace

ChannelSkeleton::ChannelSkeleton(Session& session, int32_t channelType)
    : channelBackplane_(&backplaneOf(session)), channelType_(channelType) {}

void ChannelSkeleton::enable() { channelBackplane_->addChannel(channelType_, this); }

void ChannelSkeleton::disable() { channelBackplane_->removeChannel(channelType_); }

void ChannelSkeleton::newNetworkData(const std::string&, util::ByteArrayDataInputStream&, int32_t, int64_t) {}

void ChannelSkeleton::newNetworkPacket(const std::string& senderName, comm::Packet& packet, int32_t minorType, int64_t senderClock) {
    util::ByteArrayDataInputStream* in = packet.inputStream();
    // A packet without an input stream is refused here, because the call below dereferences the
    // pointer.
    if (!in) throw platform::IllegalStateException("an outgoing packet handed to a channel");
    newNetworkData(senderName, *in, minorType, senderClock);
}

}  // namespace kqm::veltra::channels
