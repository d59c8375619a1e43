#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kqm/veltra/comm/Constants.h"

namespace kqm::veltra::comm {
class ChannelBackplane;
class Group;
class GroupBroadcast;
class GroupEventReceiver;
class GroupIndividual;
class WorldObjectDescriptor;
}  // namespace kqm::veltra::comm

namespace kqm::veltra::util {
class NotificationDirectoryImpl;
}

namespace kqm::veltra {

// One participant's membership of the shared world, client or server: what every session
// offers its channels, groups and applications. The session owns its broadcast group, its
// channel backplane and its notification directory; the pointers it hands out stay valid
// while the session lives.
class Session {
public:
    // The server's universal name, which names the server itself in groups and requests.
    static constexpr std::string_view SERVER_UNIVERSAL_NAME = comm::Constants::SERVER_UNIVERSAL_NAME;

    virtual ~Session() = default;

    // Every peer and world object the session knows.
    virtual std::shared_ptr<comm::GroupBroadcast> getBroadcastGroup() = 0;
    // The peer of that universal name; none when the session cannot find it.
    virtual std::shared_ptr<comm::GroupIndividual> getIndividualGroup(const std::string& universalName) = 0;
    // Public groups are not supported: none.
    virtual std::shared_ptr<comm::Group> getPublicGroup(const std::string& name) = 0;
    // A new group for the event receiver of that name at each receiver of the group.
    virtual std::shared_ptr<comm::GroupEventReceiver> getEventReceiverGroup(std::shared_ptr<comm::Group> group,
                                                                            const std::string& receiverName) = 0;
    // The session's backplane; none once the session is destroyed.
    virtual comm::ChannelBackplane* getChannelBackplane() = 0;
    // The session's notification directory; none once the session is destroyed.
    virtual util::NotificationDirectoryImpl* getNotificationDirectory() = 0;
    // The descriptor of the world object of that universal name; none when unknown.
    virtual std::shared_ptr<comm::WorldObjectDescriptor> getWorldObjectDescriptor(const std::string& universalName) = 0;
    // Ends the session (error code 0).
    virtual void destroy() = 0;
};

}  // namespace kqm::veltra
