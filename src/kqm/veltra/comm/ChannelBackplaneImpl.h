#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/comm/ChannelBackplane.h"
#include "kqm/veltra/comm/CommandLinks.h"
#include "kqm/veltra/comm/PacketFilter.h"
#include "kqm/veltra/notifiers/PeerPacketProcessedNotifier.h"
#include "kqm/veltra/util/HashLink.h"
#include "platform/DatagramSocket.h"
#include "platform/RefusalLog.h"

namespace kqm::veltra {
class Session;
}
namespace kqm::veltra::server {
class ServerManagement;
}

namespace kqm::veltra::comm {

class GroupBroadcast;
class GroupProximity;
class PacketDispatcher;
class PacketReceiver;

// Every session's transport hub.
//
// The UDP side: one socket, bound to a free port of Constants::LOCAL_HOST, on which the
// packet receiver receives and from which every datagram is sent, so a client's datagrams
// come from the address and port it announces when it joins. The receiver and the
// dispatcher (PacketReceiver, PacketDispatcher) hand every datagram to newNetworkData.
//
// The reliable side: the command client on a client, the command server on a server
// (CommandLinks.h), made by the maker the constructor is given and owned here.
//
// Received packets (newNetworkData, from the dispatcher thread and the command link's
// threads): the header is read, a packet for a channel number with a channel in the table
// is shown to the packet filter with the header's fields, and when the filter lets it
// through, the channel gets the message. Sends (sendPacket) and requests
// (reliableEndpointRequest) run on the caller's thread and pick the way by the kind of
// group.
//
// Tables: the channel table (numbers 0 to 4) holds channels it does not own
// (ChannelSkeleton); servlets and event receivers are shared. Each table may be changed and
// read from any thread.
//
// Lifetime: the threads run from the end of construction until destroy; sends and requests
// fail from destroy on. destroy may be called on any thread, the backplane's own included,
// but the backplane is not freed on its receiver or dispatcher thread (the destructor
// destroys it first when that has not been done).
class ChannelBackplaneImpl final : public ChannelBackplane {
public:
    static constexpr int32_t CHANNEL_COUNT = 5;
    static constexpr int32_t DEFAULT_AUTO_DELETE_TOLERANCE = 3;

    // Whether the process's backplanes are meant for a network; the stand-alone server's
    // "nonet" clears it before it makes its session. Nothing reads it.
    static inline std::atomic<bool> onNetwork{true};

    using ClientLinkMaker = std::function<std::unique_ptr<ClientCommandLink>(ChannelBackplaneImpl&)>;
    using ServerLinkMaker = std::function<std::unique_ptr<ServerCommandLink>(ChannelBackplaneImpl&)>;

    // A backplane without a command link: the UDP side and the tables, with the filter (a
    // DefaultPacketFilter for none). Reliable sends and requests are refused.
    ChannelBackplaneImpl(Session& session, std::shared_ptr<PacketFilter> filter);
    // A client's: a DefaultPacketFilter, the session's proximity group, and the command
    // client that makeClient makes for this backplane (it may ask localUDPPort()).
    ChannelBackplaneImpl(Session& session, std::shared_ptr<GroupProximity> proximity, const ClientLinkMaker& makeClient);
    // A server's: the server's packet filter, the server session's management face, and the
    // command server that makeServer makes for this backplane; localTCPPort() is its port.
    ChannelBackplaneImpl(Session& session, server::ServerManagement& server, std::shared_ptr<PacketFilter> filter,
                         const ServerLinkMaker& makeServer);
    ChannelBackplaneImpl(const ChannelBackplaneImpl&) = delete;
    ChannelBackplaneImpl& operator=(const ChannelBackplaneImpl&) = delete;
    ~ChannelBackplaneImpl() override;

    // The one UDP socket: inSocket and outSocket are the same.
    platform::DatagramSocket& inSocket();
    platform::DatagramSocket& outSocket() { return inSocket(); }
    ClientCommandLink* reliableCommClient() { return clientLink_.get(); }
    ServerCommandLink* reliableCommServer() { return serverLink_.get(); }
    int32_t localUDPPort() const override { return localUDPPort_; }
    // The command server's port on a server; -1 otherwise.
    int32_t localTCPPort() const { return localTCPPort_; }

    void addChannel(int32_t number, channels::ChannelSkeleton* channel) override;
    channels::ChannelSkeleton* getChannel(int32_t number) override;
    void removeChannel(int32_t number) override;
    void addServlet(const std::string& name, std::shared_ptr<server::Servlet> servlet) override;
    void removeServlet(const std::string& name) override;
    void setAutoDeleteTolerance(int32_t n) override { retryAutomaticDelete.store(n); }
    // The registered servlet; else, for a name of the fixed table of servlets (today
    // Constants::SERVLET_AUTHENTICATOR alone), a new one of that kind, registered and
    // returned; made once however many threads ask. Any other name gives none, after the line
    // "ChannelBackplane.getServlet (create servlet):  " and the name, and makes nothing.
    std::shared_ptr<server::Servlet> getServlet(const std::string& name) override;
    void addEventReceiver(const std::string& name, std::shared_ptr<client::EventReceiver> receiver) override;
    std::shared_ptr<client::EventReceiver> getEventReceiver(const std::string& name) override;
    void removeEventReceiver(const std::string& name) override;

    // Unreliable: as datagrams from the backplane's socket, by the group's own send: the
    // session's proximity group (client only) marked DIST_PROXIMITY to every member; the
    // session's broadcast group marked DIST_BROADCAST (on a client to the proximity group's
    // members); an endpoint with its distribution byte as it is; a private group by its
    // spray. A datagram that fails is printed inside the group.
    //
    // Reliable, on a server: to a peer (GroupIndividual), the packet's bytes on the joined
    // connection of the client session of the peer's world object; to the session's
    // broadcast group, on every client session's connection from the highest session id
    // down, trying all and then throwing the failures (one failure as it is, two or more in
    // a util::GroupException). Every connection gets the same pieces of the packet's bytes
    // (Packet::sharedPieces), so what waits to go out to many clients is held once. On a
    // client: to a peer, through the command client, addressed to the peer's universal name.
    //
    // Fails with util::InvalidSessionException "Veltra session has been destroyed" after
    // destroy, with platform::IOException "Not yet implemented!" for a group it does not
    // serve, with an IOException when a server's peer has no world object or session, and
    // with the failures of the reliable transport.
    void sendPacket(Group& group, Packet& packet, bool reliable) override;

    // To a servlet (GroupServlet, client only): the command client's servlet request, whose
    // answer is returned. To event receivers (GroupEventReceiver), none returned:
    //   - on a server, the event request is written on the joined connection of each
    //     addressed client session (a peer's, or each member's in member order for a private,
    //     proximity or broadcast group), each tried up to the auto-delete tolerance + 1 times;
    //     after the last failed try the lines "Deleted the client session after retries" and
    //     the failure's message are printed and, unless the tolerance is 0 or less, the
    //     client session is deleted; the failure is thrown (for several members, collected as
    //     in sendPacket);
    //   - on a client, one event request to the server's event forwarder for the receiver
    //     group (its broadcast or proximity group, a peer, a private group), whose payload is
    //     [int32 peer number | int32 k, k peer numbers], string event name, int32 data length
    //     (-1 for none) and the data, in an array of the worst-case size for the name (three
    //     bytes per 16-bit unit) sent whole, zeros after the fields.
    // Fails as sendPacket does.
    std::optional<std::vector<uint8_t>> reliableEndpointRequest(Group& group, const std::string& senderName,
                                                                const std::optional<std::vector<uint8_t>>& data) override;

    // A received packet. Failures of index (a channel number outside 0 to 4:
    // "Invalid major packet type received: ") and of reading ("ChannelBackplaneImpl.newNetworkData
    // (packet parsing): "), also ones the filter or the channel raise, are printed and the
    // packet dropped; other failures pass out. Last, always, the peer-packet-processed
    // notifier is told (notification).
    void newNetworkData(Packet& packet);

    // Stops the command link, the receiver and the dispatcher, in that order. Returns
    // "ChannelBackplaneImpl:  destroy with error code <code>\n" followed by the reports of the
    // receiver, the dispatcher, the command client and the command server; a second call
    // returns the first line only.
    std::string destroy(int32_t errorCode);

private:
    // The fields and the UDP side, not yet started: each public constructor starts the
    // threads as its last step, once the backplane is whole.
    struct Unstarted {};
    ChannelBackplaneImpl(Session& session, std::shared_ptr<PacketFilter> filter, Unstarted);
    // Starts the dispatcher, then the receiver.
    void start();
    // Throws InvalidSessionException once destroyed.
    void checkNotDestroyed() const;
    // A server's event request to the client session of the id, with its retries.
    void requestToSession(int32_t sessionID, const std::string& sender, const std::string& eventName,
                          const std::optional<std::vector<uint8_t>>& data);
    void serverEventRequest(Group& receivers, const std::string& sender, const std::string& eventName,
                            const std::optional<std::vector<uint8_t>>& data);
    void clientEventRequest(Group& receivers, const std::string& sender, const std::string& eventName,
                            const std::optional<std::vector<uint8_t>>& data);
    void serverReliableSend(Group& group, Packet& packet);

    int32_t localUDPPort_ = -1;
    int32_t localTCPPort_ = -1;
    std::unique_ptr<PacketReceiver> receiver_;
    std::unique_ptr<PacketDispatcher> dispatcher_;
    std::array<std::atomic<channels::ChannelSkeleton*>, CHANNEL_COUNT> channels_{};
    util::HashLink<server::Servlet> servlets_;
    std::mutex servletMaking_;  // one servlet made from the fixed table at a time
    util::HashLink<client::EventReceiver> eventReceivers_;
    std::shared_ptr<PacketFilter> packetFilter_;
    std::shared_ptr<notifiers::PeerPacketProcessedNotifier> peerPacketProcessedNotifier_;
    // The owning session, kept as given; nothing of the backplane asks it anything yet.
    [[maybe_unused]] Session& session_;
    std::unique_ptr<ClientCommandLink> clientLink_;
    std::unique_ptr<ServerCommandLink> serverLink_;
    server::ServerManagement* server_ = nullptr;
    std::shared_ptr<GroupProximity> groupProximity_;
    std::shared_ptr<GroupBroadcast> groupBroadcast_;
    std::atomic<int32_t> retryAutomaticDelete{DEFAULT_AUTO_DELETE_TOLERANCE};
    std::atomic<bool> destroyed_{false};
    // Of received packets: with a channel number out of range, that do not read.
    platform::RefusalLog badChannels_;
    platform::RefusalLog unreadable_;
};

}  // namespace kqm::veltra::comm
