#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kqm/veltra/channels/MotionListener.h"
#include "kqm/veltra/listeners/Heartbeat5Listener.h"

namespace kqm::veltra::channels {
class MotionChannel;
}
namespace kqm::veltra::server {
class ProximityDeterminator;
class ServerSession;
}  // namespace kqm::veltra::server

namespace kqm::veltra::agents::serverMotion {

// Moves the server session's world objects as their motion updates arrive and brings the
// session's proximity up to date every 5 seconds.
//
// An update moves the object its sender name names; the server's packet filter has already
// tied that name to the session the datagram came from. A name that is not registered is
// ignored. The object is looked up and moved under the session's monitor, so a proximity
// check on the heartbeat thread sees its position and orientation whole, and an object
// deleted meanwhile is not moved.
//
// Made, it installs its proximity determinator on the session and listens to the channel and
// to the session's 5-second heartbeat; freed, it stops listening. It is freed before the
// channel, and only once the session's threads cannot call it any more (the session
// destroyed).
class ServerMotionAgent : public channels::MotionListener, public listeners::Heartbeat5Listener {
public:
    static constexpr int32_t PROXIMITY_DEFAULT = 0;
    static constexpr int32_t PROXIMITY_CARTESIAN = 1;
    static constexpr int32_t PROXIMITY_REGION = 2;

    // With the session's default determinator.
    ServerMotionAgent(channels::MotionChannel& channel, server::ServerSession& server);
    // PROXIMITY_CARTESIAN and PROXIMITY_REGION make a determinator of that kind; any other
    // kind installs the default one.
    ServerMotionAgent(channels::MotionChannel& channel, server::ServerSession& server, int32_t kind);
    // That determinator; none installs the default one.
    ServerMotionAgent(channels::MotionChannel& channel, server::ServerSession& server,
                      std::shared_ptr<server::ProximityDeterminator> determinator);
    ~ServerMotionAgent() override;
    ServerMotionAgent(const ServerMotionAgent&) = delete;
    ServerMotionAgent& operator=(const ServerMotionAgent&) = delete;

    // The sender's clock is not used.
    void newPositionOrientation(const std::string& universalName, int64_t senderClock, float x, float y, float z, float rx, float ry,
                                float rz, float theta) override;
    void heartbeat5() override;

private:
    channels::MotionChannel& channel_;
    server::ServerSession& server_;
};

}  // namespace kqm::veltra::agents::serverMotion
