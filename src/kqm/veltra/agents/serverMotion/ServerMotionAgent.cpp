/*
 * Applies incoming motion to the server session's world objects and triggers its proximity check.
 * All constructors funnel into the last one, which hands the determinator to the session and
 * registers the agent with the heartbeat directory and the motion channel. From then on the
 * channel drives newPositionOrientation and the directory drives heartbeat5, until the destructor
 * withdraws both registrations in reverse order.
 */
#include "kqm/veltra/agents/serverMotion/ServerMotionAgent.h"

#include <mutex>

#include "kqm/veltra/channels/MotionChannel.h"
#include "kqm/veltra/comm/WorldObjectDescriptor.h"
#include "kqm/veltra/server/CartesianProximityDeterminator.h"
#include "kqm/veltra/server/RegionProximityDeterminator.h"
#include "kqm/veltra/server/ServerSession.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"

namespace kqm::veltra::agents::serverMotion {

namespace {

std::shared_ptr<server::ProximityDeterminator> ofKind(int32_t kind) {
    switch (kind) {
        case ServerMotionAgent::PROXIMITY_CARTESIAN: return std::make_shared<server::CartesianProximityDeterminator>();
        case ServerMotionAgent::PROXIMITY_REGION: return std::make_shared<server::RegionProximityDeterminator>();
        // Null travels on through the constructors to setProximityDeterminator, so kind 0 and an
        // unknown kind such as 7 end the same way.
        default: return nullptr;
    }
}

}  // namespace

ServerMotionAgent::ServerMotionAgent(channels::MotionChannel& channel, server::ServerSession& server)
    : ServerMotionAgent(channel, server, PROXIMITY_DEFAULT) {}

ServerMotionAgent::ServerMotionAgent(channels::MotionChannel& channel, server::ServerSession& server, int32_t kind)
    : ServerMotionAgent(channel, server, ofKind(kind)) {}

ServerMotionAgent::ServerMotionAgent(channels::MotionChannel& channel, server::ServerSession& server,
                                     std::shared_ptr<server::ProximityDeterminator> determinator)
    : channel_(channel), server_(server) {
    // Installed before the heartbeat registration, so the first beat this agent hears already
    // works with the chosen determinator.
    server_.setProximityDeterminator(std::move(determinator));
    if (util::NotificationDirectoryImpl* directory = server_.getNotificationDirectory()) directory->addHeartbeat5Listener(this);
    channel_.addMotionListener(this);
}

ServerMotionAgent::~ServerMotionAgent() {
    channel_.removeMotionListener(this);
    // The directory is asked for again and not kept from construction, because a destroyed session
    // may no longer have one.
    if (util::NotificationDirectoryImpl* directory = server_.getNotificationDirectory()) directory->removeHeartbeat5Listener(this);
}

void ServerMotionAgent::newPositionOrientation(const std::string& universalName, int64_t, float x, float y, float z, float rx,
                                               float ry, float rz, float theta) {
    // Held across the lookup and both setters: released between them, a proximity check could pair
    // the new position with the old orientation.
    const std::lock_guard<std::recursive_mutex> held(server_.monitor());
    const std::shared_ptr<comm::WorldObjectDescriptor> object = server_.getWorldObjectDescriptor(universalName);
    if (!object) return;
    object->setPosition(x, y, z);
    object->setOrientation(rx, ry, rz, theta);
}

void ServerMotionAgent::heartbeat5() { server_.updateUserProximity(); }

}  // namespace kqm::veltra::agents::serverMotion
