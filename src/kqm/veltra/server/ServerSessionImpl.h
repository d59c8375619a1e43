#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kqm/veltra/SessionImpl.h"
#include "kqm/veltra/server/ServerManagement.h"
#include "kqm/veltra/server/ServerSession.h"
#include "kqm/veltra/util/HashLink.h"

namespace kqm::veltra::agents::system {
class ServerSystemAgent;
}
namespace kqm::veltra::comm {
class GroupIndividual;
}
namespace kqm::veltra::notifiers {
class SessionNotifier;
class UDPPeerPacketNotifier;
class WorldObjectNotifier;
}  // namespace kqm::veltra::notifiers

namespace kqm::veltra::server {

class ServerWorldObjectDescriptor;
class SessionRecord;

// The server side of a framework session: the table of joined clients (index = session id),
// the registered world objects (users and others, each under its universal name and by its
// peer number in the peer table), the users' spray lists and the proximity test that fills
// them. The command server drives it through ServerManagement; it pushes peers and objects
// to the clients on their joined connections (ReliableCommServer's senders, each write
// bounded by the joined connection's write limit).
//
// Ids and peer numbers are handed out round-robin: the search starts after the last one
// handed out and tries the last one itself last.
//
// Every operation that reads or changes the tables, the records' places or the spray lists
// holds the session's monitor (re-entrant), pushes included, so the command thread, the
// heartbeat thread and the packet dispatcher see the tables whole.
//
// A registration is refused (util::ServerException, -1 on the link) for a session id
// without a record, for a universal name already registered, for a user whose universal
// name's host is not its session's address, and, for a session whose admission named its
// user (SessionRecord::userName), for any object but that user.
class ServerSessionImpl final : public SessionImpl, public ServerSession, public ServerManagement {
public:
    static constexpr int32_t MAX_SESSIONS = 255;
    static constexpr int32_t MAX_WORLD_OBJECTS = 255;

    // The command server on its default port.
    ServerSessionImpl();
    explicit ServerSessionImpl(int32_t tcpPort);
    // platform::IllegalArgumentException unless maxSessions > 0 and maxWorldObjects >=
    // maxSessions. The failure to listen on the port passes out.
    ServerSessionImpl(int32_t tcpPort, int32_t maxSessions, int32_t maxWorldObjects);
    ~ServerSessionImpl() override;

    // Whether the universal name ("host:port") names the address as its host.
    static bool nameOfAddress(const std::string& universalName, const platform::InetAddress& address);

    using SessionImpl::destroy;
    // "ServerSessionImpl:  destroy with error code <code>\n" and the base's report; the
    // tables are emptied.
    std::string destroy(int32_t errorCode) override;

    // The user's individual group; none for a name that is no user.
    std::shared_ptr<comm::GroupIndividual> getIndividualGroup(const std::string& universalName) override;
    std::shared_ptr<comm::Group> getPublicGroup(const std::string&) override { return nullptr; }
    std::shared_ptr<comm::GroupIndividual> getIndividualGroup(int32_t peerNumber) override;
    std::shared_ptr<SessionRecord> getSessionRecord(int32_t sessionID);
    std::shared_ptr<comm::WorldObjectDescriptor> getWorldObjectDescriptor(const std::string& universalName) override;

    std::recursive_mutex& monitor() override { return monitor_; }
    int32_t getMaxSessions() override { return static_cast<int32_t>(sessionRecords_.size()); }
    int32_t getMaxWorldObjects() const override { return static_cast<int32_t>(groupIndividuals_.size()); }
    int32_t findClientSession(const std::string& universalName) override;
    void newClientSession(const std::shared_ptr<SessionRecord>& record) override;
    std::shared_ptr<SessionRecord> getClientSession(int32_t sessionID) override { return getSessionRecord(sessionID); }
    void deleteClientSession(int32_t sessionID) override;
    void newWorldObject(const std::shared_ptr<ServerWorldObjectDescriptor>& descriptor) override;
    void deleteWorldObject(const std::string& universalName) override;
    // Takes the object out of the tables as deleteWorldObject does, but tells no client and
    // no listener: the application announces the departure its own way.
    void withdrawWorldObject(const std::string& universalName);
    std::shared_ptr<ServerWorldObjectDescriptor> getServerWorldObjectDescriptor(const std::string& universalName) override;
    void downloadWorldState(SessionRecord& record) override;
    void announceNewWorldObject(const std::shared_ptr<ServerWorldObjectDescriptor>& descriptor) override;

    // Announces a new user with a valid position to the users that see it and shows it the
    // users it sees, filling both sides' spray lists.
    void initializeUserProximity(const std::shared_ptr<ServerWorldObjectDescriptor>& user);
    // Checks every ordered pair of users with valid positions and brings the spray lists and
    // the clients' views up to date.
    void updateUserProximity() override;

    void setKeepAliveValues(int32_t staleWarningCount, int32_t burst) override;
    void setServerClient(const std::string& universalName) override;
    // The session's system agent, which lives as long as the session.
    agents::system::ServerSystemAgent& systemAgent() { return *systemAgent_; }
    std::string getServerRef() override { return serverRef_; }
    std::shared_ptr<ProximityDeterminator> getProximityDeterminator() override;
    void setProximityDeterminator(std::shared_ptr<ProximityDeterminator> determinator) override;

private:
    using Users = util::HashLink<ServerWorldObjectDescriptor>;

    // Under the monitor: the record of an id in range; none otherwise.
    std::shared_ptr<SessionRecord> recordAt(int32_t sessionID) const;
    // The record of the object's session; IOException when it has none.
    std::shared_ptr<SessionRecord> recordOf(const ServerWorldObjectDescriptor& object) const;
    // The users in link order.
    std::vector<std::shared_ptr<ServerWorldObjectDescriptor>> usersInOrder() const;
    // Whether a sees b, and the spray lists and clients' views made to match.
    void checkUserProximity(const std::shared_ptr<ServerWorldObjectDescriptor>& a,
                            const std::shared_ptr<ServerWorldObjectDescriptor>& b);
    // Adds the viewer to the user's client spray list (and tells the user's client of the
    // viewer as a peer) while the list is below the client's spray capacity, else to its
    // server spray list.
    void addViewer(ServerWorldObjectDescriptor& user, const SessionRecord& userRecord,
                   const std::shared_ptr<ServerWorldObjectDescriptor>& viewer);
    // Empties the tables, breaking the links between the objects and their groups.
    void dropTables();
    void removeWorldObject(const std::string& universalName, bool announce);

    mutable std::recursive_mutex monitor_;  // guards everything below but serverRef_
    std::vector<std::shared_ptr<SessionRecord>> sessionRecords_;
    int32_t lastSessionIDAssigned_ = -1;
    Users users_;
    Users worldObjects_;
    std::vector<std::shared_ptr<comm::GroupIndividual>> groupIndividuals_;
    int32_t lastPeerNumAssigned_ = -1;
    std::shared_ptr<ProximityDeterminator> proximityDeterminator_;
    const std::shared_ptr<notifiers::WorldObjectNotifier> worldObjectNotifier_;
    const std::shared_ptr<notifiers::SessionNotifier> sessionNotifier_;
    const std::shared_ptr<notifiers::UDPPeerPacketNotifier> udpPeerPacketNotifier_;
    std::string serverRef_;
    // Made last, freed after the session's threads have stopped.
    std::unique_ptr<agents::system::ServerSystemAgent> systemAgent_;
};

}  // namespace kqm::veltra::server
