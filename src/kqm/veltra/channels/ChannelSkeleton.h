#pragma once

#include <cstdint>
#include <string>

#include "kqm/veltra/comm/ChannelBackplane.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"

namespace kqm::veltra {
class Session;
}
namespace kqm::veltra::comm {
class Packet;
}

namespace kqm::veltra::channels {

// The base of a channel: the messages of one channel number, which the session's backplane
// hands to the channel entered in its table under that number.
//
// A concrete channel calls enable() as the last step of its own constructor, so that the
// backplane's threads never see it half made. The table does not own the channel: a channel
// is disabled before it is freed, and not freed while its backplane may be handing it a
// message on another thread (destroy the backplane first, or free it on the thread that
// delivers).
class ChannelSkeleton {
public:
    ChannelSkeleton(const ChannelSkeleton&) = delete;
    ChannelSkeleton& operator=(const ChannelSkeleton&) = delete;
    virtual ~ChannelSkeleton() = default;

    // Enters this channel into the backplane's table under its number; disable removes the
    // table's entry of that number.
    virtual void enable();
    virtual void disable();
    // One message of the channel: the header's sender name and clock, the message type and
    // the packet's input stream positioned at the message. Called on the backplane's
    // dispatcher thread for datagrams and on a command link thread for reliable packets. The
    // base does nothing.
    virtual void newNetworkData(const std::string& senderName, util::ByteArrayDataInputStream& in, int32_t minorType,
                                int64_t senderClock);
    // What the backplane calls for a received packet whose header has been read: the base
    // hands the packet's input stream to newNetworkData. A channel that needs more of the
    // packet than its message (where it came from) takes it here.
    virtual void newNetworkPacket(const std::string& senderName, comm::Packet& packet, int32_t minorType, int64_t senderClock);
    comm::ChannelBackplane* getChannelBackplane() const { return channelBackplane_; }
    int32_t channelType() const { return channelType_; }

protected:
    // Takes the session's backplane and keeps the number; does not enable.
    ChannelSkeleton(Session& session, int32_t channelType);

private:
    comm::ChannelBackplane* const channelBackplane_;
    const int32_t channelType_;
};

}  // namespace kqm::veltra::channels
