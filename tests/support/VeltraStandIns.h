#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "kqm/veltra/Session.h"
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/CommandLinks.h"
#include "kqm/veltra/comm/GroupBroadcast.h"
#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/server/ServerManagement.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"

// Test doubles for the framework's sessions around a backplane or command link under test,
// and recording command links for the backplane's own tests. StandInSession takes any
// backplane the test makes (ClientSessionImpl and ServerSessionImpl make their own);
// StandInServer records what the command server asks and fails on request, which the real
// server session does not.
namespace test {

// A session that owns a notification directory, a broadcast group, a proximity group and
// one backplane made by one of the make functions. Freed, it destroys the backplane, then
// the directory.
class StandInSession : public kqm::veltra::Session {
public:
    StandInSession();
    ~StandInSession() override;

    // A backplane without a command link.
    kqm::veltra::comm::ChannelBackplaneImpl& makeBare(std::shared_ptr<kqm::veltra::comm::PacketFilter> filter = nullptr);
    // A client's backplane with the link as its command client and the session's proximity
    // group.
    kqm::veltra::comm::ChannelBackplaneImpl& makeClient(std::unique_ptr<kqm::veltra::comm::ClientCommandLink> link);
    // The same with the command client that the maker makes for the backplane.
    kqm::veltra::comm::ChannelBackplaneImpl& makeClient(const kqm::veltra::comm::ChannelBackplaneImpl::ClientLinkMaker& maker);
    // A server's backplane with the server management, the filter and the link.
    kqm::veltra::comm::ChannelBackplaneImpl& makeServer(kqm::veltra::server::ServerManagement& server,
                                                        std::shared_ptr<kqm::veltra::comm::PacketFilter> filter,
                                                        std::unique_ptr<kqm::veltra::comm::ServerCommandLink> link);
    // The same with the command server that the maker makes for the backplane.
    kqm::veltra::comm::ChannelBackplaneImpl& makeServer(kqm::veltra::server::ServerManagement& server,
                                                        std::shared_ptr<kqm::veltra::comm::PacketFilter> filter,
                                                        const kqm::veltra::comm::ChannelBackplaneImpl::ServerLinkMaker& maker);

    kqm::veltra::comm::ChannelBackplaneImpl& backplane() { return *backplane_; }

    std::shared_ptr<kqm::veltra::comm::GroupBroadcast> getBroadcastGroup() override { return broadcast; }
    std::shared_ptr<kqm::veltra::comm::GroupIndividual> getIndividualGroup(const std::string& name) override;
    std::shared_ptr<kqm::veltra::comm::Group> getPublicGroup(const std::string&) override { return nullptr; }
    std::shared_ptr<kqm::veltra::comm::GroupEventReceiver> getEventReceiverGroup(std::shared_ptr<kqm::veltra::comm::Group> group,
                                                                                 const std::string& receiverName) override;
    kqm::veltra::comm::ChannelBackplane* getChannelBackplane() override { return backplane_.get(); }
    kqm::veltra::util::NotificationDirectoryImpl* getNotificationDirectory() override { return directory.get(); }
    std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor> getWorldObjectDescriptor(const std::string& name) override;
    void destroy() override;

    std::unique_ptr<kqm::veltra::util::NotificationDirectoryImpl> directory;
    std::shared_ptr<kqm::veltra::comm::GroupBroadcast> broadcast = std::make_shared<kqm::veltra::comm::GroupBroadcast>();
    std::shared_ptr<kqm::veltra::comm::GroupProximity> proximity = std::make_shared<kqm::veltra::comm::GroupProximity>();

private:
    std::unique_ptr<kqm::veltra::comm::ChannelBackplaneImpl> backplane_;
};

// A command client that records what the backplane asks of it.
class RecordingClientLink : public kqm::veltra::comm::ClientCommandLink {
public:
    struct Request {
        std::string sender;
        std::string name;  // the servlet's or the event receiver's
        std::optional<std::vector<uint8_t>> data;
    };
    struct Stream {
        std::vector<std::string> destinations;
        std::vector<uint8_t> bytes;
    };

    std::optional<std::vector<uint8_t>> servletRequest(const std::string& requester, const std::string& servletName,
                                                       const std::optional<std::vector<uint8_t>>& data) override;
    void eventRequest(const std::string& sender, const std::string& receiverName,
                      const std::optional<std::vector<uint8_t>>& payload) override;
    void streamReliableData(const std::vector<std::string>& destinations, std::span<const uint8_t> packet) override;
    // "ReliableCommClient:  destroy with error code <code>\n"
    std::string destroy(int32_t errorCode) override;

    std::optional<std::vector<uint8_t>> servletAnswer;
    std::vector<Request> servletRequests;
    std::vector<Request> eventRequests;
    std::vector<Stream> streams;
};

// A command server whose writes to the sessions of some ids fail, and that records every
// write it is asked for by session id.
class RecordingServerLink : public kqm::veltra::comm::ServerCommandLink {
public:
    int32_t serverPort() const override { return 11011; }
    void streamReliableData(kqm::veltra::server::SessionRecord& client, const kqm::veltra::comm::WriteBudget::Pieces& packet) override;
    void eventRequest(kqm::veltra::server::SessionRecord& client, const std::string& sender, const std::string& receiverName,
                      const std::optional<std::vector<uint8_t>>& payload) override;
    // "ReliableCommServer:  destroy with error code <code>\n"
    std::string destroy(int32_t errorCode) override;

    std::set<int32_t> failing;  // writes to these session ids fail with IOException "write to <id> failed"
    std::vector<int32_t> streamed;
    std::vector<kqm::veltra::comm::WriteBudget::Pieces> buffers;  // of the streamed packets, in order
    std::vector<int32_t> eventTries;
};

// A server session's table of client sessions and world objects, as far as the command
// server and the backplane need one: a registered object gets a peer number (the count of
// registrations before it), its group and its peer information; deleting a session closes
// its connection.
class StandInServer : public kqm::veltra::server::ServerManagement {
public:
    static constexpr int32_t MAX_SESSIONS = 8;

    // Enters a client session of the id (0 to MAX_SESSIONS - 1), without a connection, at the
    // address, whose user object has the universal name.
    void addClient(int32_t sessionID, const std::string& userName,
                   platform::InetAddress address = platform::InetAddress::loopback());

    std::recursive_mutex& monitor() override { return monitor_; }
    int32_t getMaxSessions() override { return MAX_SESSIONS; }
    int32_t getMaxWorldObjects() const override { return 2 * MAX_SESSIONS; }
    int32_t findClientSession(const std::string& universalName) override;
    void newClientSession(const std::shared_ptr<kqm::veltra::server::SessionRecord>& record) override;
    std::shared_ptr<kqm::veltra::server::SessionRecord> getClientSession(int32_t sessionID) override;
    void deleteClientSession(int32_t sessionID) override;
    void newWorldObject(const std::shared_ptr<kqm::veltra::server::ServerWorldObjectDescriptor>& descriptor) override;
    void deleteWorldObject(const std::string& universalName) override;
    std::shared_ptr<kqm::veltra::server::ServerWorldObjectDescriptor> getServerWorldObjectDescriptor(
        const std::string& universalName) override;
    std::shared_ptr<kqm::veltra::comm::GroupIndividual> getIndividualGroup(int32_t peerNumber) override;
    void downloadWorldState(kqm::veltra::server::SessionRecord& record) override;
    void announceNewWorldObject(const std::shared_ptr<kqm::veltra::server::ServerWorldObjectDescriptor>& descriptor) override;

    // What the server was asked, read under the lock.
    std::vector<int32_t> deletedSessions();
    std::vector<int32_t> downloadedSessions();
    std::vector<std::string> announcedObjects();

    std::vector<int32_t> deleted;  // session ids deleted, in order
    // newWorldObject fails with ServerException "Too many objects!" while set.
    std::atomic<bool> failRegistration{false};

private:
    std::recursive_mutex monitor_;
    std::mutex lock_;
    std::vector<int32_t> downloaded_;
    std::vector<std::string> announced_;
    int32_t registrations_ = 0;
    std::vector<std::shared_ptr<kqm::veltra::server::SessionRecord>> records_ =
        std::vector<std::shared_ptr<kqm::veltra::server::SessionRecord>>(MAX_SESSIONS);
    std::map<std::string, std::shared_ptr<kqm::veltra::server::ServerWorldObjectDescriptor>> objects_;
};

}  // namespace test
