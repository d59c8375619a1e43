#include "kqm/veltra/channels/ChannelSkeleton.h"

#include "kqm/veltra/Session.h"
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

}  // namespace kqm::veltra::channels
