#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kqm::veltra::comm {
class GroupIndividual;
}

namespace kqm::veltra::server {

class ServerWorldObjectDescriptor;
class SessionRecord;

// What the server session offers the command server, the server's backplane and the server
// system agent: its table of client sessions (index = session id) and its world objects.
class ServerManagement {
public:
    virtual ~ServerManagement() = default;

    // The session's monitor, which guards its tables. Whoever holds it together with a client
    // connection's lock takes it first: the session pushes to the clients under it, and the
    // join enters the record and answers the session id under both.
    virtual std::recursive_mutex& monitor() = 0;
    // The length of the session table: session ids run from 0 to it less one.
    virtual int32_t getMaxSessions() = 0;
    // The session id of the user of that universal name; -1 when none.
    virtual int32_t findClientSession(const std::string& universalName) = 0;
    // Enters the record and gives it its session id and group; ServerException when the table
    // is full.
    virtual void newClientSession(const std::shared_ptr<SessionRecord>& record) = 0;
    // The record of the session id; none for a free or out-of-range id.
    virtual std::shared_ptr<SessionRecord> getClientSession(int32_t sessionID) = 0;
    // Deletes the session, its users and its connection; nothing for a free id.
    virtual void deleteClientSession(int32_t sessionID) = 0;
    virtual void newWorldObject(const std::shared_ptr<ServerWorldObjectDescriptor>& descriptor) = 0;
    virtual void deleteWorldObject(const std::string& universalName) = 0;
    // The length of the peer table: peer numbers run from 0 to it less one.
    virtual int32_t getMaxWorldObjects() const = 0;
    // The group of the peer number's world object; none when the slot is empty or out of range.
    virtual std::shared_ptr<comm::GroupIndividual> getIndividualGroup(int32_t peerNumber) = 0;
    // The user of that universal name, else the other world object of it, else none.
    virtual std::shared_ptr<ServerWorldObjectDescriptor> getServerWorldObjectDescriptor(const std::string& universalName) = 0;
    // Sends the world's objects to the newly joined client of the record.
    virtual void downloadWorldState(SessionRecord& record) = 0;
    virtual void announceNewWorldObject(const std::shared_ptr<ServerWorldObjectDescriptor>& descriptor) = 0;
};

}  // namespace kqm::veltra::server
