/*
 * Holds the tables of a server session and pushes their changes to the connected clients. A client
 * first gets a session record, then registers objects under that session's id; registration alone
 * tells no client, which is left to the separate announcement. Users are announced by proximity
 * and other objects to the other sessions. Each user carries two lists of its viewers, one its
 * client knows as peers and one the server relays to, and the proximity checks keep both in step
 * with what the clients have been told. Removal runs the same way backwards, taking an object out
 * of tables and lists before the clients hear of it.
 */
#include "kqm/veltra/server/ServerSessionImpl.h"

#include <algorithm>
#include <exception>

#include "kqm/veltra/agents/system/ServerSystemAgent.h"
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/GroupBroadcast.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/comm/GroupSession.h"
#include "kqm/veltra/comm/PeerInformation.h"
#include "kqm/veltra/comm/ReliableCommServer.h"
#include "kqm/veltra/notifiers/SessionNotifier.h"
#include "kqm/veltra/notifiers/UDPPeerPacketNotifier.h"
#include "kqm/veltra/notifiers/WorldObjectNotifier.h"
#include "kqm/veltra/server/DefaultProximityDeterminator.h"
#include "kqm/veltra/server/EventForwarderBroadcast.h"
#include "kqm/veltra/server/EventForwarderIndividual.h"
#include "kqm/veltra/server/EventForwarderPrivGroup.h"
#include "kqm/veltra/server/EventForwarderProximity.h"
#include "kqm/veltra/server/ServerPacketFilter.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "kqm/veltra/util/Exceptions.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::server {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using comm::ReliableCommServer;

// The free slot for the next id or peer number: from the one after the last handed out,
// round the table, the last itself tried last; -1 when every slot is taken.
template <class T>
int32_t freeSlot(const std::vector<std::shared_ptr<T>>& table, int32_t last) {
    // With 4 slots and last = 2 the order tried is 3, 0, 1, 2; with last = -1 it starts at 0. The
    // sum is taken in 64 bits so that it cannot overflow, and an empty table skips the loop and
    // gives -1.
    const auto length = static_cast<int32_t>(table.size());
    for (int32_t step = 1; step <= length; ++step) {
        const int32_t index = static_cast<int32_t>((int64_t{last} + step) % length);
        if (index >= 0 && !table[static_cast<size_t>(index)]) return index;
    }
    return -1;
}

template <class T>
std::shared_ptr<T> slotAt(const std::vector<std::shared_ptr<T>>& table, int32_t index) {
    // An index outside the table reads as an empty slot, so callers may pass ids and peer numbers
    // taken from a packet without checking them first.
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return nullptr;
    return table[static_cast<size_t>(index)];
}

// The table's values in link order.
template <class V>
std::vector<std::shared_ptr<V>> inLinkOrder(const util::HashLink<V>& table) {
    // The result is a copy, so callers can remove entries from the table while they walk it, as
    // dropTables and deleteClientSession do. The shared pointers keep removed objects alive until
    // the walk ends.
    std::vector<std::shared_ptr<V>> values;
    for (auto walk = table.elements(); walk.hasMoreElements();) values.push_back(walk.nextElement());
    return values;
}

bool isUser(const ServerWorldObjectDescriptor& object) { return object.objectType() == comm::WorldObjectDescriptor::USER_TYPE; }

std::string nameOf(const ServerWorldObjectDescriptor& object) { return object.universalName().value_or(""); }

bool listed(const ServerWorldObjectDescriptor::SprayList& list, const ServerWorldObjectDescriptor* user) {
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.lock().get() == user; });
}

// Removes the user from the list (and entries of users freed meanwhile); whether it was there.
bool unlist(ServerWorldObjectDescriptor::SprayList& list, const ServerWorldObjectDescriptor* user) {
    // The answer is taken before the erase, because the erase also drops expired entries and its
    // count would not tell whether this user was among them.
    const bool was = listed(list, user);
    std::erase_if(list, [&](const auto& entry) {
        const auto held = entry.lock();
        return !held || held.get() == user;
    });
    return was;
}

}  // namespace

bool ServerSessionImpl::nameOfAddress(const std::string& universalName, const platform::InetAddress& address) {
    // A name such as "host:4000" is cut to "host"; without a colon, find returns npos and the
    // whole name is parsed. A host that does not parse matches no address.
    const std::optional<platform::InetAddress> host = platform::InetAddress::parse(universalName.substr(0, universalName.find(':')));
    return host && *host == address;
}

ServerSessionImpl::ServerSessionImpl() : ServerSessionImpl(-1) {}

ServerSessionImpl::ServerSessionImpl(int32_t tcpPort) : ServerSessionImpl(tcpPort, MAX_SESSIONS, MAX_WORLD_OBJECTS) {}

ServerSessionImpl::ServerSessionImpl(int32_t tcpPort, int32_t maxSessions, int32_t maxWorldObjects)
    : proximityDeterminator_(std::make_shared<DefaultProximityDeterminator>()),
      worldObjectNotifier_(getNotificationDirectory()->worldObjectNotifier()),
      sessionNotifier_(getNotificationDirectory()->sessionNotifier()),
      udpPeerPacketNotifier_(getNotificationDirectory()->udpPeerPacketNotifier()) {
    // World objects may not be fewer than sessions, so that the peer table has room for at least
    // one object, its user, per session.
    if (maxSessions <= 0 || maxWorldObjects < maxSessions)
        throw platform::IllegalArgumentException("max sessions (" + std::to_string(maxSessions) +
                                                 ") must be > 0, max world objects (" + std::to_string(maxWorldObjects) +
                                                 ") must be >= max Sessions");
    // The table sizes are set here once and are the limits themselves: getMaxSessions and
    // getMaxWorldObjects return them. They are set before the backplane is made, since the filter
    // and the command server are both handed this session.
    sessionRecords_.resize(static_cast<size_t>(maxSessions));
    groupIndividuals_.resize(static_cast<size_t>(maxWorldObjects));
    // The command server is built through a callback because it needs the UDP port, which is known
    // only once the backplane exists.
    auto backplane = std::make_unique<comm::ChannelBackplaneImpl>(
        *this, *this, std::make_shared<ServerPacketFilter>(*this), [tcpPort, this](comm::ChannelBackplaneImpl& made) {
            return std::make_unique<ReliableCommServer>(*this, made, made.localUDPPort(), tcpPort);
        });
    // The ports are read while the local pointer still owns the backplane; installBackplane below
    // takes it away and leaves the pointer empty. The forwarders are added before that for the
    // same reason.
    serverRef_ = comm::Constants::LOCAL_HOST().toString() + ":" + std::to_string(backplane->localTCPPort()) + ":" +
                 std::to_string(backplane->localUDPPort());
    const auto forwardAs = [&backplane](std::string_view name, std::shared_ptr<client::EventReceiver> forwarder) {
        backplane->addEventReceiver(std::string(name), std::move(forwarder));
    };
    forwardAs(comm::Constants::EVTRCVR_EVENT_FORWARDER_BROADCAST, std::make_shared<EventForwarderBroadcast>(*this));
    forwardAs(comm::Constants::EVTRCVR_EVENT_FORWARDER_PROXIMITY, std::make_shared<EventForwarderProximity>(*this, *this));
    forwardAs(comm::Constants::EVTRCVR_EVENT_FORWARDER_INDIVIDUAL, std::make_shared<EventForwarderIndividual>(*this, *this));
    forwardAs(comm::Constants::EVTRCVR_EVENT_FORWARDER_PRIV_GROUP, std::make_shared<EventForwarderPrivGroup>(*this, *this));
    installBackplane(std::move(backplane));
    systemAgent_ = std::make_unique<agents::system::ServerSystemAgent>(*this, *this);
}

ServerSessionImpl::~ServerSessionImpl() {
    // The agent is released from within shutDown, and the tables are emptied only after it
    // returns.
    shutDown([this] { systemAgent_.reset(); });
    dropTables();
}

std::string ServerSessionImpl::destroy(int32_t errorCode) {
    util::diagnostics::printLine("ServerSessionImpl:destroy() IN");
    std::string result = "ServerSessionImpl: destroy attempt failed\n";
    try {
        // If the base's destroy throws, this assignment does not happen, so the result keeps the
        // failure text and the exception's message is added to it. The tables are dropped in
        // either case.
        result = "ServerSessionImpl:  destroy with error code " + std::to_string(errorCode) + "\n" + SessionImpl::destroy(errorCode);
    } catch (const std::exception& e) {
        result += e.what();
    }
    dropTables();
    util::diagnostics::printLine(result);
    util::diagnostics::printLine("ServerSessionImpl:destroy() OUT");
    return result;
}

// Running this again finds empty slots and tables and does nothing, so the destructor may follow
// an earlier destroy.
void ServerSessionImpl::dropTables() {
    const Lock held(monitor_);
    for (auto& group : groupIndividuals_) {
        if (group) group->worldObjectDescriptor(nullptr);
        group.reset();
    }
    for (auto& record : sessionRecords_) record.reset();
    for (Users* table : {&users_, &worldObjects_}) {
        for (const auto& object : inLinkOrder(*table)) {
            table->remove(nameOf(*object));
            object->group(nullptr);
        }
    }
}

std::shared_ptr<SessionRecord> ServerSessionImpl::recordAt(int32_t sessionID) const { return slotAt(sessionRecords_, sessionID); }

std::shared_ptr<SessionRecord> ServerSessionImpl::recordOf(const ServerWorldObjectDescriptor& object) const {
    std::shared_ptr<SessionRecord> record = recordAt(object.sessionID());
    // Throwing instead of returning none lets the proximity code abandon one pair of users in its
    // catch block and go on with the next.
    if (!record) throw platform::IOException("no client session " + std::to_string(object.sessionID()) + " for " + nameOf(object));
    return record;
}

std::shared_ptr<SessionRecord> ServerSessionImpl::getSessionRecord(int32_t sessionID) {
    const Lock held(monitor_);
    return recordAt(sessionID);
}

std::shared_ptr<comm::GroupIndividual> ServerSessionImpl::getIndividualGroup(int32_t peerNumber) {
    const Lock held(monitor_);
    return slotAt(groupIndividuals_, peerNumber);
}

std::shared_ptr<comm::GroupIndividual> ServerSessionImpl::getIndividualGroup(const std::string& universalName) {
    const Lock held(monitor_);
    const std::shared_ptr<ServerWorldObjectDescriptor> user = users_.get(universalName);
    // The cast gives none as well for a user whose group is not set or is of another kind.
    return user ? std::dynamic_pointer_cast<comm::GroupIndividual>(user->group()) : nullptr;
}

int32_t ServerSessionImpl::findClientSession(const std::string& universalName) {
    const Lock held(monitor_);
    const std::shared_ptr<ServerWorldObjectDescriptor> user = users_.get(universalName);
    return user ? user->sessionID() : -1;
}

std::shared_ptr<ServerWorldObjectDescriptor> ServerSessionImpl::getServerWorldObjectDescriptor(const std::string& universalName) {
    const Lock held(monitor_);
    // Registration keeps names unique across both tables, so the order of the two lookups does not
    // affect which object is found.
    if (std::shared_ptr<ServerWorldObjectDescriptor> user = users_.get(universalName)) return user;
    return worldObjects_.get(universalName);
}

std::shared_ptr<comm::WorldObjectDescriptor> ServerSessionImpl::getWorldObjectDescriptor(const std::string& universalName) {
    return getServerWorldObjectDescriptor(universalName);
}

void ServerSessionImpl::newClientSession(const std::shared_ptr<SessionRecord>& record) {
    const Lock held(monitor_);
    // If session 2 was the last one made and has just ended, the next client gets 3 where that is
    // free, which delays the reuse of an id that late packets may still carry.
    const int32_t id = freeSlot(sessionRecords_, lastSessionIDAssigned_);
    if (id < 0) throw util::ServerException("Too many sessions!");
    // The caller's record is completed with its id and group before it enters the table. When the
    // table is full the exception leaves the record untouched.
    record->sessionID = id;
    record->group = std::make_shared<comm::GroupSession>(record->hostAddress, record->clientUDPPort, udpPeerPacketNotifier_, record);
    lastSessionIDAssigned_ = id;
    sessionRecords_[static_cast<size_t>(id)] = record;
    // Listeners are called with the monitor held, here and in the other notifications, so a slow
    // listener holds up every other user of the tables.
    sessionNotifier_->newSessionNotification(id, record->group);
}

void ServerSessionImpl::deleteClientSession(int32_t sessionID) {
    const Lock held(monitor_);
    const std::shared_ptr<SessionRecord> record = recordAt(sessionID);
    if (!record) return;
    // The slot is emptied first, so the removals below no longer find this session when they push
    // to clients. The local pointer keeps the record alive for closing its connection.
    sessionRecords_[static_cast<size_t>(sessionID)].reset();
    // Only the users table is walked; other objects registered by this session stay in
    // worldObjects_.
    for (const auto& user : inLinkOrder(users_)) {
        if (user->sessionID() == sessionID) deleteWorldObject(nameOf(*user));
    }
    if (record->connection) {
        // A failing close is printed and goes no further, so the listeners still learn that the
        // session has ended.
        try {
            record->connection->close();
        } catch (const std::exception& e) {
            util::diagnostics::printException("Exception ServerSessionImpl.deleteClientSession (close TCP link): ", e);
        }
    }
    sessionNotifier_->deleteSessionNotification(sessionID);
}

// Every check, including the one for a free peer number, comes before the first change, so a
// refused object leaves nothing behind in the tables. Clients are not told here; that is the work
// of announceNewWorldObject.
void ServerSessionImpl::newWorldObject(const std::shared_ptr<ServerWorldObjectDescriptor>& descriptor) {
    const Lock held(monitor_);
    const std::shared_ptr<SessionRecord> record = recordAt(descriptor->sessionID());
    if (!record) throw util::ServerException("No client session " + std::to_string(descriptor->sessionID()));
    const std::string name = nameOf(*descriptor);
    // Both tables are searched because users and other objects share one set of names, on which
    // lookup and removal by name rely.
    if (users_.get(name) || worldObjects_.get(name)) throw util::ServerException("Duplicate name");
    const bool user = isUser(*descriptor);
    if (user && !nameOfAddress(name, record->hostAddress))
        throw util::ServerException("The user " + name + " is not of its session's address " + record->hostAddress.toString());
    if (record->userName && (!user || name != *record->userName))
        throw util::ServerException("The object " + name + " is not the user admitted to session " +
                                    std::to_string(descriptor->sessionID()) + ", " + *record->userName);
    const int32_t peerNumber = freeSlot(groupIndividuals_, lastPeerNumAssigned_);
    if (peerNumber < 0) throw util::ServerException("Too many objects!");
    lastPeerNumAssigned_ = peerNumber;

    auto group = std::make_shared<comm::GroupIndividual>(record->hostAddress, record->clientUDPPort, peerNumber, name, descriptor,
                                                         udpPeerPacketNotifier_);
    groupIndividuals_[static_cast<size_t>(peerNumber)] = group;
    broadcastGroup->newMember(name, group);
    (user ? users_ : worldObjects_).put(name, descriptor);
    descriptor->group(group);
    // This string is what addProximityPeer later sends to other clients so that they can reach
    // this peer; the address and port come from the session's record, not from the descriptor.
    descriptor->peerInfoString(comm::PeerInformation{record->hostAddress, record->clientUDPPort, peerNumber}.toString());
    worldObjectNotifier_->newWorldObjectNotification(descriptor);
}

void ServerSessionImpl::deleteWorldObject(const std::string& universalName) { removeWorldObject(universalName, true); }

void ServerSessionImpl::withdrawWorldObject(const std::string& universalName) { removeWorldObject(universalName, false); }

// The steps up to the announce test are shared by deletion and withdrawal. A name found in neither
// table returns at once, so removing the same object twice does no harm.
void ServerSessionImpl::removeWorldObject(const std::string& universalName, bool announce) {
    const Lock held(monitor_);
    std::shared_ptr<ServerWorldObjectDescriptor> object = users_.remove(universalName);
    const bool user = object != nullptr;
    if (!object) object = worldObjects_.remove(universalName);
    if (!object) return;

    if (const auto group = std::dynamic_pointer_cast<comm::GroupIndividual>(object->group())) {
        std::shared_ptr<comm::GroupIndividual>& slot = groupIndividuals_.at(static_cast<size_t>(group->peerNumber()));
        // The slot is cleared only while it still holds this very group, so a group that has since
        // taken the same peer number is left in place.
        if (slot == group) slot.reset();
        // The group and the object refer to each other; the group may live on in other hands.
        group->worldObjectDescriptor(nullptr);
    }
    broadcastGroup->deleteMember(universalName);
    // Spray lists are filled with users alone, so removing any other object needs no walk through
    // them.
    if (user) {
        for (const auto& other : inLinkOrder(users_)) {
            unlist(*other->clientSprayUsers(), object.get());
            unlist(*other->serverSprayUsers(), object.get());
        }
    }
    if (!announce) return;
    for (int32_t id = getMaxSessions() - 1; id >= 0; --id) {
        const std::shared_ptr<SessionRecord> record = recordAt(id);
        // A user's own session is not told of its removal, whereas for any other object the owning
        // session is told too.
        if (!record || (user && id == object->sessionID())) continue;
        // The try lies inside the loop so that one broken connection does not keep the remaining
        // clients from hearing of the removal.
        try {
            ReliableCommServer::deleteWorldObject(record->connection.get(), universalName);
        } catch (const std::exception& e) {
            util::diagnostics::printException("Exception ServerSessionImpl.deleteWorldObject (client notification): ", e);
        }
    }
    worldObjectNotifier_->deleteWorldObjectNotification(object);
}

void ServerSessionImpl::downloadWorldState(SessionRecord& record) {
    const Lock held(monitor_);
    // Only the other objects are sent. Users reach a client through the proximity checks, which
    // depend on its visibility range.
    for (const auto& object : inLinkOrder(worldObjects_)) {
        try {
            ReliableCommServer::newWorldObject(record.connection.get(), *object);
        } catch (const std::exception& e) {
            util::diagnostics::printException("Exception ServerSessionImpl.downloadWorldState (client notification): ", e);
        }
    }
}

// The registered object is compared by pointer, not by name, so a descriptor whose name has
// meanwhile been taken by a new object is not announced either.
void ServerSessionImpl::announceNewWorldObject(const std::shared_ptr<ServerWorldObjectDescriptor>& descriptor) {
    const Lock held(monitor_);
    // Deleted since its registration: nobody is to hear of it.
    if (getServerWorldObjectDescriptor(nameOf(*descriptor)) != descriptor) return;
    if (isUser(*descriptor)) {
        initializeUserProximity(descriptor);
        return;
    }
    for (int32_t id = getMaxSessions() - 1; id >= 0; --id) {
        const std::shared_ptr<SessionRecord> record = recordAt(id);
        if (!record || id == descriptor->sessionID()) continue;
        try {
            ReliableCommServer::newWorldObject(record->connection.get(), *descriptor);
        } catch (const std::exception& e) {
            util::diagnostics::printException("Exception ServerSessionImpl.announceNewWorldObject (client notification): ", e);
        }
    }
}

void ServerSessionImpl::addViewer(ServerWorldObjectDescriptor& user, const SessionRecord& userRecord,
                                  const std::shared_ptr<ServerWorldObjectDescriptor>& viewer) {
    // With a capacity of 2 the first two viewers go to the client list and the third to the server
    // list. The size is cast to a signed type because a negative capacity compared with an
    // unsigned size would turn into a huge one.
    if (static_cast<int64_t>(user.clientSprayUsers()->size()) < userRecord.sprayCapacity) {
        user.clientSprayUsers()->push_back(viewer);
        ReliableCommServer::addProximityPeer(userRecord.connection.get(), nameOf(*viewer), viewer->peerInfoString().value_or(""));
    } else {
        user.serverSprayUsers()->push_back(viewer);
    }
}

// Meant for a user that is in no spray list yet: unlike checkUserProximity it does not look for
// existing entries, so a second run would list the same viewers twice.
void ServerSessionImpl::initializeUserProximity(const std::shared_ptr<ServerWorldObjectDescriptor>& user) {
    const Lock held(monitor_);
    // A user without a valid position is not lost: updateUserProximity picks it up once the
    // position is valid.
    if (user->positionInvalid()) return;
    const std::shared_ptr<SessionRecord> record = recordAt(user->sessionID());
    if (!record) return;
    // Counts down the places in the new user's own client list and starts at the full capacity,
    // which presumes that the list is empty. The other users' lists are filled through addViewer,
    // which looks at their actual size.
    int32_t budget = record->sprayCapacity;
    for (const auto& other : inLinkOrder(users_)) {
        if (other == user || other->positionInvalid()) continue;
        try {
            const std::shared_ptr<SessionRecord> otherRecord = recordOf(*other);
            // The first argument is the user being seen, the second the viewer, and the range is
            // the viewer's. Each direction is tested separately because two clients with ranges
            // of, say, 10 and 50 can get different answers for the same pair.
            if (proximityDeterminator_->proximityTest(*user, *other, otherRecord->visibilityRange)) {
                if (budget > 0) {
                    user->clientSprayUsers()->push_back(other);
                    // Two clients are told different things: the seen user's client gets the
                    // viewer as a peer to send to, and the viewer's client gets the seen user as
                    // an object.
                    ReliableCommServer::addProximityPeer(record->connection.get(), nameOf(*other), other->peerInfoString().value_or(""));
                    --budget;
                } else {
                    user->serverSprayUsers()->push_back(other);
                }
                ReliableCommServer::newWorldObject(otherRecord->connection.get(), *user);
            }
            if (proximityDeterminator_->proximityTest(*other, *user, record->visibilityRange)) {
                addViewer(*other, *otherRecord, user);
                ReliableCommServer::newWorldObject(record->connection.get(), *other);
            }
        } catch (const std::exception& e) {
            util::diagnostics::printException("Exception Server.initializeUserProximity (proximity notification):  ", e);
        }
    }
}

void ServerSessionImpl::updateUserProximity() {
    const Lock held(monitor_);
    std::vector<std::shared_ptr<ServerWorldObjectDescriptor>> users = inLinkOrder(users_);
    // Only the local copy is filtered. A user whose position has become invalid is not checked,
    // and its entries in the spray lists stay as they are.
    std::erase_if(users, [](const auto& user) { return user->positionInvalid(); });
    for (size_t a = 0; a < users.size(); ++a) {
        // Each unordered pair is visited once and checked in both directions: three users make
        // three pairs and six checks.
        for (size_t b = a + 1; b < users.size(); ++b) {
            checkUserProximity(users[a], users[b]);
            checkUserProximity(users[b], users[a]);
        }
    }
}

// Here a is the viewer and b the one seen, so the lists changed are those of b, while the object
// messages go to the client of a.
void ServerSessionImpl::checkUserProximity(const std::shared_ptr<ServerWorldObjectDescriptor>& a,
                                           const std::shared_ptr<ServerWorldObjectDescriptor>& b) {
    try {
        const std::shared_ptr<SessionRecord> recordA = recordOf(*a);
        ServerWorldObjectDescriptor::SprayList& direct = *b->clientSprayUsers();
        ServerWorldObjectDescriptor::SprayList& relayed = *b->serverSprayUsers();
        if (proximityDeterminator_->proximityTest(*b, *a, recordA->visibilityRange)) {
            // A viewer already in either list is left alone, so repeated updates send messages
            // only for what has changed.
            if (listed(direct, a.get()) || listed(relayed, a.get())) return;
            addViewer(*b, *recordOf(*b), a);
            ReliableCommServer::newWorldObject(recordA->connection.get(), *b);
            return;
        }
        bool removed = false;
        // A viewer is in one list at most, so the second is tried only if the first did not have
        // it. The peer message is needed just for the client list, as the client was never told of
        // relayed viewers. A place freed here is not given to a relayed viewer; it goes to the
        // next one added.
        if (unlist(direct, a.get())) {
            removed = true;
            ReliableCommServer::removeProximityPeer(recordOf(*b)->connection.get(), nameOf(*a));
        } else {
            removed = unlist(relayed, a.get());
        }
        // The client of a is told to drop b only if a was listed, that is, had been shown b
        // before.
        if (removed) ReliableCommServer::deleteWorldObject(recordA->connection.get(), nameOf(*b));
    } catch (const std::exception& e) {
        util::diagnostics::printException("Exception ServerSessionImpl.checkUserProximity (update notification): ", e);
    }
}

void ServerSessionImpl::setKeepAliveValues(int32_t staleWarningCount, int32_t burst) {
    agents::system::ServerSystemAgent::setKeepAliveValues(staleWarningCount, burst);
}

void ServerSessionImpl::setServerClient(const std::string& universalName) { systemAgent_->setServerClient(universalName); }

std::shared_ptr<ProximityDeterminator> ServerSessionImpl::getProximityDeterminator() {
    const Lock held(monitor_);
    // The returned shared pointer keeps the test alive for the caller even if another one is
    // installed afterwards.
    return proximityDeterminator_;
}

void ServerSessionImpl::setProximityDeterminator(std::shared_ptr<ProximityDeterminator> determinator) {
    const Lock held(monitor_);
    // A null argument keeps a test derived from the default one as well, since the cast accepts
    // subclasses. The spray lists are not rechecked here; a new test takes effect with the next
    // proximity check.
    if (determinator) proximityDeterminator_ = std::move(determinator);
    else if (!std::dynamic_pointer_cast<DefaultProximityDeterminator>(proximityDeterminator_))
        proximityDeterminator_ = std::make_shared<DefaultProximityDeterminator>();
}

}  // namespace kqm::veltra::server
