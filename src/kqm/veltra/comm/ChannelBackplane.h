#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kqm::veltra::channels {
class ChannelSkeleton;
}
namespace kqm::veltra::client {
class EventReceiver;
}
namespace kqm::veltra::server {
class Servlet;
}

namespace kqm::veltra::comm {

class Group;
class Packet;

// A session's transport hub as its channels and applications see it: sends to groups,
// requests to servlets and event receivers, and the tables of channels (by channel number),
// servlets and event receivers (by name). ChannelBackplaneImpl is the one implementation.
class ChannelBackplane {
public:
    virtual ~ChannelBackplane() = default;

    // Tries of a server's event request to a client before its session is deleted, less one.
    virtual void setAutoDeleteTolerance(int32_t n) = 0;
    // Sends the packet to the group: as datagrams, or over the command link when reliable.
    virtual void sendPacket(Group& group, Packet& packet, bool reliable) = 0;
    // A request to a servlet (its answer) or to the event receivers of a group (none).
    virtual std::optional<std::vector<uint8_t>> reliableEndpointRequest(Group& group, const std::string& senderName,
                                                                        const std::optional<std::vector<uint8_t>>& data) = 0;

    // The channel table, slots 0 to 4; other numbers are ignored (getChannel: none). The
    // table does not own its channels (see ChannelSkeleton).
    virtual void addChannel(int32_t number, channels::ChannelSkeleton* channel) = 0;
    virtual channels::ChannelSkeleton* getChannel(int32_t number) = 0;
    virtual void removeChannel(int32_t number) = 0;

    virtual void addServlet(const std::string& name, std::shared_ptr<server::Servlet> servlet) = 0;
    // The registered servlet, else one made once from a fixed table of servlet names; none
    // for any other name.
    virtual std::shared_ptr<server::Servlet> getServlet(const std::string& name) = 0;
    virtual void removeServlet(const std::string& name) = 0;

    virtual void addEventReceiver(const std::string& name, std::shared_ptr<client::EventReceiver> receiver) = 0;
    // The registered receiver; none when absent.
    virtual std::shared_ptr<client::EventReceiver> getEventReceiver(const std::string& name) = 0;
    virtual void removeEventReceiver(const std::string& name) = 0;

    // The local UDP port on which the backplane receives and from which it sends.
    virtual int32_t localUDPPort() const = 0;
};

}  // namespace kqm::veltra::comm
