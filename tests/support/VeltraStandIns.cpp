/*
 * Provides test doubles around a channel backplane: a session that owns one backplane at a time,
 * command links that record requests instead of sending them, and an in-memory server table. A
 * make function hands the session itself to the backplane's constructor, and the backplane then
 * reaches the test's link through a maker. The recording links write a call down before they
 * answer or throw, so a test also sees failed attempts. The server keeps session records by id and
 * world objects by name in two separate containers, both under one non-recursive lock, so a method
 * must not call another locking method while it holds it.
 */
#include "support/VeltraStandIns.h"

#include "kqm/veltra/comm/GroupEventReceiver.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/comm/PeerInformation.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/util/Exceptions.h"
#include "platform/Exceptions.h"

using namespace kqm::veltra;

namespace test {

// The directory exists before a make function can run, because a backplane's constructor is given
// this session and may ask it for its parts.
StandInSession::StandInSession() : directory(std::make_unique<util::NotificationDirectoryImpl>()) {}

StandInSession::~StandInSession() { destroy(); }

// The backplane goes first, while the directory it can reach through the session still works.
// Afterwards getChannelBackplane() answers null and backplane() must not be called. The directory
// object itself stays allocated, so a later run, such as the destructor's after an explicit call,
// skips the backplane but calls the directory's destroy again.
void StandInSession::destroy() {
    if (backplane_) backplane_->destroy(0);
    backplane_.reset();
    if (directory) directory->destroy(0);
}

// The new backplane is fully constructed before the assignment frees an earlier one, so references
// from an earlier make call dangle afterwards. During construction getChannelBackplane() still
// answers the previous value, null the first time.
comm::ChannelBackplaneImpl& StandInSession::makeBare(std::shared_ptr<comm::PacketFilter> filter) {
    backplane_ = std::make_unique<comm::ChannelBackplaneImpl>(*this, std::move(filter));
    return *backplane_;
}

comm::ChannelBackplaneImpl& StandInSession::makeClient(std::unique_ptr<comm::ClientCommandLink> link) {
    // The maker captures the link by reference, so it has to run inside the constructor, before
    // this function returns. It gives the link away on its first call; a second call would yield
    // null.
    backplane_ = std::make_unique<comm::ChannelBackplaneImpl>(*this, proximity,
                                                              [&](comm::ChannelBackplaneImpl&) { return std::move(link); });
    return *backplane_;
}

comm::ChannelBackplaneImpl& StandInSession::makeClient(const comm::ChannelBackplaneImpl::ClientLinkMaker& maker) {
    backplane_ = std::make_unique<comm::ChannelBackplaneImpl>(*this, proximity, maker);
    return *backplane_;
}

comm::ChannelBackplaneImpl& StandInSession::makeServer(server::ServerManagement& server, std::shared_ptr<comm::PacketFilter> filter,
                                                       const comm::ChannelBackplaneImpl::ServerLinkMaker& maker) {
    backplane_ = std::make_unique<comm::ChannelBackplaneImpl>(*this, server, std::move(filter), maker);
    return *backplane_;
}

comm::ChannelBackplaneImpl& StandInSession::makeServer(server::ServerManagement& server, std::shared_ptr<comm::PacketFilter> filter,
                                                       std::unique_ptr<comm::ServerCommandLink> link) {
    backplane_ = std::make_unique<comm::ChannelBackplaneImpl>(*this, server, std::move(filter),
                                                              [&](comm::ChannelBackplaneImpl&) { return std::move(link); });
    return *backplane_;
}

// Proximity wins when both groups have a member of that name; the broadcast group's answer stands
// for names that proximity lacks.
std::shared_ptr<comm::GroupIndividual> StandInSession::getIndividualGroup(const std::string& name) {
    if (auto member = proximity->getMember(name)) return member;
    return broadcast->getMember(name);
}

// Nothing is cached: two calls with the same group and receiver name give two distinct objects.
std::shared_ptr<comm::GroupEventReceiver> StandInSession::getEventReceiverGroup(std::shared_ptr<comm::Group> group,
                                                                                const std::string& receiverName) {
    return std::make_shared<comm::GroupEventReceiver>(std::move(group), receiverName);
}

std::shared_ptr<comm::WorldObjectDescriptor> StandInSession::getWorldObjectDescriptor(const std::string& name) {
    return broadcast->getWorldObjectDescriptor(name);
}

std::optional<std::vector<uint8_t>> RecordingClientLink::servletRequest(const std::string& requester, const std::string& servletName,
                                                                        const std::optional<std::vector<uint8_t>>& data) {
    // Every request gets the same answer until the test changes servletAnswer, which starts out
    // without a value.
    servletRequests.push_back({requester, servletName, data});
    return servletAnswer;
}

void RecordingClientLink::eventRequest(const std::string& sender, const std::string& receiverName,
                                       const std::optional<std::vector<uint8_t>>& payload) {
    eventRequests.push_back({sender, receiverName, payload});
}

void RecordingClientLink::streamReliableData(const std::vector<std::string>& destinations, std::span<const uint8_t> packet) {
    // The span only views the caller's memory, so the bytes are copied to stay readable after the
    // call.
    streams.push_back({destinations, std::vector<uint8_t>(packet.begin(), packet.end())});
}

std::string RecordingClientLink::destroy(int32_t errorCode) {
    return "ReliableCommClient:  destroy with error code " + std::to_string(errorCode) + "\n";
}

// Both lists grow before the failure check, so entry i of one belongs to entry i of the other even
// for failed writes. With failing = {3}, a write to session 3 leaves 3 in streamed and then throws
// "write to 3 failed".
void RecordingServerLink::streamReliableData(server::SessionRecord& client, const comm::WriteBudget::Pieces& packet) {
    streamed.push_back(client.sessionID);
    buffers.push_back(packet);
    if (failing.count(client.sessionID)) throw platform::IOException("write to " + std::to_string(client.sessionID) + " failed");
}

// Keeps the session id alone, again before the throw; sender, receiver name and payload are
// dropped.
void RecordingServerLink::eventRequest(server::SessionRecord& client, const std::string&, const std::string&,
                                       const std::optional<std::vector<uint8_t>>&) {
    eventTries.push_back(client.sessionID);
    if (failing.count(client.sessionID)) throw platform::IOException("write to " + std::to_string(client.sessionID) + " failed");
}

std::string RecordingServerLink::destroy(int32_t errorCode) {
    return "ReliableCommServer:  destroy with error code " + std::to_string(errorCode) + "\n";
}

void StandInServer::addClient(int32_t sessionID, const std::string& userName, platform::InetAddress address) {
    // The UDP port follows from the id, so clients stay distinct on one address: session 3 gets
    // 4003.
    auto record = std::make_shared<server::SessionRecord>(nullptr, address, 4000 + sessionID, 8, 0, -1.0f);
    record->sessionID = sessionID;
    comm::RegistrationTable table;
    table.put("UniversalName", userName);
    const std::lock_guard<std::mutex> held(lock_);
    // The checked access throws std::out_of_range for an id outside 0 to 7, before the object map
    // is touched. An occupied slot is overwritten.
    records_.at(static_cast<size_t>(sessionID)) = record;
    // The registration counter does not move here, so peer numbers count newWorldObject calls
    // alone.
    objects_[userName] = std::make_shared<server::ServerWorldObjectDescriptor>(table, sessionID);
}

// The answer comes from the world objects, not the session records: a name is still found after
// its session was deleted, until its object is deleted too.
int32_t StandInServer::findClientSession(const std::string& universalName) {
    const std::lock_guard<std::mutex> held(lock_);
    const auto found = objects_.find(universalName);
    return found == objects_.end() ? -1 : found->second->sessionID();
}

// Takes the lowest free slot and writes its index into the record: with 0 and 2 occupied the next
// session becomes 1, so ids of deleted sessions are used again. When all eight are occupied it
// throws and leaves the record unchanged.
void StandInServer::newClientSession(const std::shared_ptr<server::SessionRecord>& record) {
    const std::lock_guard<std::mutex> held(lock_);
    for (size_t id = 0; id < records_.size(); ++id) {
        if (records_[id]) continue;
        record->sessionID = static_cast<int32_t>(id);
        records_[id] = record;
        return;
    }
    throw util::ServerException("Too many sessions!");
}

// Null means either an id out of range or a free slot.
std::shared_ptr<server::SessionRecord> StandInServer::getClientSession(int32_t sessionID) {
    const std::lock_guard<std::mutex> held(lock_);
    if (sessionID < 0 || sessionID >= MAX_SESSIONS) return nullptr;
    return records_[static_cast<size_t>(sessionID)];
}

void StandInServer::deleteClientSession(int32_t sessionID) {
    std::shared_ptr<server::SessionRecord> record;
    {
        const std::lock_guard<std::mutex> held(lock_);
        // The id is noted even when it is out of range or its slot is already free, so the list
        // shows requests rather than successful deletions.
        deleted.push_back(sessionID);
        if (sessionID >= 0 && sessionID < MAX_SESSIONS) record = std::move(records_[static_cast<size_t>(sessionID)]);
    }
    // Closing happens after the lock is released, so a close that leads back into this table
    // cannot block on it. The local pointer keeps the record alive after its slot was emptied.
    if (record && record->connection) record->connection->close();
}

void StandInServer::newWorldObject(const std::shared_ptr<server::ServerWorldObjectDescriptor>& descriptor) {
    // Checked before anything changes, so a refused registration uses up no peer number.
    if (failRegistration.load()) throw util::ServerException("Too many objects!");
    // getClientSession takes the lock itself, so it must be called before the lock is taken below.
    const std::shared_ptr<server::SessionRecord> record = getClientSession(descriptor->sessionID());
    const std::lock_guard<std::mutex> held(lock_);
    // Counts from 0, so the third registration gets 2. The number is used up even if the session
    // has no record, in which case the descriptor gets neither group nor peer information.
    const int32_t peerNumber = registrations_++;
    const std::string name = descriptor->universalName().value_or("");
    if (record) {
        // Without the descriptor: the two would hold each other for ever.
        descriptor->group(std::make_shared<comm::GroupIndividual>(record->hostAddress, record->clientUDPPort, peerNumber, name,
                                                                  nullptr, nullptr));
        descriptor->peerInfoString(comm::PeerInformation{record->hostAddress, record->clientUDPPort, peerNumber}.toString());
    }
    // An object of the same name is replaced, and one without a name is entered under the empty
    // string.
    objects_[name] = descriptor;
}

// Searches in name order. An object without an individual group fails the cast and is passed over.
std::shared_ptr<comm::GroupIndividual> StandInServer::getIndividualGroup(int32_t peerNumber) {
    const std::lock_guard<std::mutex> held(lock_);
    for (const auto& [name, object] : objects_) {
        auto group = std::dynamic_pointer_cast<comm::GroupIndividual>(object->group());
        if (group && group->peerNumber() == peerNumber) return group;
    }
    return nullptr;
}

void StandInServer::downloadWorldState(server::SessionRecord& record) {
    const std::lock_guard<std::mutex> held(lock_);
    downloaded_.push_back(record.sessionID);
}

void StandInServer::announceNewWorldObject(const std::shared_ptr<server::ServerWorldObjectDescriptor>& descriptor) {
    const std::lock_guard<std::mutex> held(lock_);
    announced_.push_back(descriptor->universalName().value_or(""));
}

// The copy is made while the lock is held, so a test can read it while other threads go on adding
// ids.
std::vector<int32_t> StandInServer::deletedSessions() {
    const std::lock_guard<std::mutex> held(lock_);
    return deleted;
}

std::vector<int32_t> StandInServer::downloadedSessions() {
    const std::lock_guard<std::mutex> held(lock_);
    return downloaded_;
}

std::vector<std::string> StandInServer::announcedObjects() {
    const std::lock_guard<std::mutex> held(lock_);
    return announced_;
}

// An unknown name is ignored, and the owner's session record stays in its slot.
void StandInServer::deleteWorldObject(const std::string& universalName) {
    const std::lock_guard<std::mutex> held(lock_);
    objects_.erase(universalName);
}

std::shared_ptr<server::ServerWorldObjectDescriptor> StandInServer::getServerWorldObjectDescriptor(const std::string& universalName) {
    const std::lock_guard<std::mutex> held(lock_);
    const auto found = objects_.find(universalName);
    return found == objects_.end() ? nullptr : found->second;
}

}  // namespace test
