/*
 * Sends the position and orientation of objects as unreliable datagrams and hands the received
 * ones to the registered listeners. Sender and receiver agree on nothing but the order of seven
 * floats, so the two loops over them belong together. The listener list is shared between the
 * threads that change it and the thread that delivers, and its lock is held just long enough to
 * change or copy it.
 */
#include "kqm/veltra/channels/MotionChannel.h"

#include <algorithm>
#include <array>
#include <exception>

#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/util/Diagnostics.h"

namespace kqm::veltra::channels {

MotionChannel::MotionChannel(Session& session) : ChannelSkeleton(session, CHANNEL_NUMBER) { enable(); }

void MotionChannel::sendPositionOrientation(comm::Group& group, const std::string& universalName, float x, float y, float z, float rx,
                                            float ry, float rz, float theta) {
    try {
        comm::Packet packet(universalName, CHANNEL_NUMBER, MOTION, PAYLOAD_LENGTH);
        // Seven floats of 4 bytes each fill the 28 bytes of PAYLOAD_LENGTH exactly; an added value
        // needs a larger length.
        for (const float value : {x, y, z, rx, ry, rz, theta}) packet.outputStream()->writeFloat(value);
        getChannelBackplane()->sendPacket(group, packet, false);
    } catch (const std::exception& e) {
        util::diagnostics::printException("Exception MotionChannel.sendPositionOrientation (sending packet): ", e);
    }
}

void MotionChannel::addMotionListener(MotionListener* listener) {
    const std::lock_guard<std::mutex> held(listenersLock_);
    motionListeners_.push_back(listener);
}

void MotionChannel::removeMotionListener(MotionListener* listener) {
    const std::lock_guard<std::mutex> held(listenersLock_);
    const auto first = std::find(motionListeners_.begin(), motionListeners_.end(), listener);
    if (first != motionListeners_.end()) motionListeners_.erase(first);
}

void MotionChannel::newNetworkData(const std::string& senderName, util::ByteArrayDataInputStream& in, int32_t minorType,
                                   int64_t senderClock) {
    if (minorType != MOTION) {
        util::diagnostics::printRefusal(illegalTypes_, senderName, "Illegal update type (Motion)." + std::to_string(minorType));
        return;
    }
    std::vector<MotionListener*> listeners;
    {
        const std::lock_guard<std::mutex> held(listenersLock_);
        // Working on a copy frees the lock before a listener runs, so a listener can add or remove
        // listeners inside its call without deadlocking on this non-recursive mutex.
        listeners = motionListeners_;
    }
    if (listeners.empty()) return;
    try {
        std::array<float, 7> v{};
        // The whole payload is read before the first call, so a cut one reaches no listener at
        // all.
        for (float& value : v) value = in.readFloat();
        for (auto listener = listeners.rbegin(); listener != listeners.rend(); ++listener)
            (*listener)->newPositionOrientation(senderName, senderClock, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    } catch (const std::exception& e) {
        util::diagnostics::printRefusal(unreadable_, senderName, "Exception MotionChannel.newNetworkData (parse packet): ", e);
    } catch (...) {
        util::diagnostics::printUnknownException("Exception MotionChannel.newNetworkData (parse packet): ");
    }
}

}  // namespace kqm::veltra::channels
