#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "kqm/veltra/channels/ChannelSkeleton.h"
#include "kqm/veltra/channels/MotionListener.h"
#include "platform/RefusalLog.h"

namespace kqm::veltra::comm {
class Group;
}

namespace kqm::veltra::channels {

// Channel 2: where world objects are and which way they face. One message, MOTION, sent as a
// datagram whose sender name is the universal name of the object that moved; its payload is
// seven IEEE single floats, big-endian, 28 bytes: x, y, z, rx, ry, rz, theta.
//
// Listeners are called from the last added to the first; one added twice is called twice.
// They may be added and removed from any thread, also while a message is being delivered: a
// delivery calls the listeners as they stood when it began. A listener is removed before it
// is freed and not freed while a delivery may still be calling it on another thread. No
// operation raises: failures are printed.
class MotionChannel : public ChannelSkeleton {
public:
    static constexpr int32_t CHANNEL_NUMBER = 2;
    static constexpr int32_t MOTION = 0;
    static constexpr int32_t PAYLOAD_LENGTH = 28;

    // Made and entered into the session backplane's table as channel 2.
    explicit MotionChannel(Session& session);

    // Sends the update of the named object to the group as one datagram.
    void sendPositionOrientation(comm::Group& group, const std::string& universalName, float x, float y, float z, float rx, float ry,
                                 float rz, float theta);
    void addMotionListener(MotionListener* listener);
    // Removes the first occurrence; nothing when the listener is not there.
    void removeMotionListener(MotionListener* listener);

    // One channel-2 message. A type other than MOTION prints "Illegal update type (Motion)."
    // and the type; without listeners the payload is not read; a payload that is cut, or a
    // listener that fails, is printed and the listeners after it are not called. The same line
    // for the same sender is printed at most once a second (RefusalLog).
    void newNetworkData(const std::string& senderName, util::ByteArrayDataInputStream& in, int32_t minorType,
                        int64_t senderClock) override;

private:
    std::mutex listenersLock_;  // guards motionListeners_
    std::vector<MotionListener*> motionListeners_;
    // Of messages, by sender: of another type, that do not read (or whose listener failed).
    platform::RefusalLog illegalTypes_;
    platform::RefusalLog unreadable_;
};

}  // namespace kqm::veltra::channels
