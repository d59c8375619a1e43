/*
 * Takes client requests at the server's command port, carries them out, and writes the server's
 * own commands onto joined connections. The accept loop in run gives a connection to the request
 * pool, which calls serve with its place; serve reads the request into an action first and runs
 * that action later, in the place's turn and under one lock. An action reaches its client through
 * the Requester it was made with, and its result says whether it has taken over the connection, as
 * a join does. Sessions and objects belong to the address they came from, and actions that act for
 * one check this through sessionAt or objectAt. destroy stops the accept loop first and the pool
 * after it.
 */
#include "kqm/veltra/comm/ReliableCommServer.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <set>
#include <utility>

#include "kqm/veltra/client/EventReceiver.h"
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/CommandConnection.h"
#include "kqm/veltra/comm/CommandInput.h"
#include "kqm/veltra/comm/CommandOutput.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/Group.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/comm/PeerInformation.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/comm/WorldObjectDescriptor.h"
#include "kqm/veltra/server/ServerManagement.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/server/Servlet.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/BackOff.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "kqm/veltra/util/Exceptions.h"
#include "kqm/veltra/util/SocketManager.h"
#include "kqm/veltra/util/VeltraThread.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::comm {

namespace {

// A reply of one int32.
void answer(const ReliableCommServer::Requester& from, int32_t value) {
    // Built without a command code, unlike nameCommand: the client knows what it asked, so the
    // value itself is the start of the reply.
    CommandOutput reply;
    reply.writeInt(value);
    from.reply(reply.bytes());
}

// Writes the command on the connection, when there is one.
void sendOn(CommandConnection* connection, const CommandOutput& command) {
    // A session may have no connection, since joinWorld allows a Requester without one. A command
    // for such a session is dropped here without a line or a failure.
    if (connection) connection->write(command.bytes());
}

// Closes a request connection; a failure is printed.
void closeQuietly(CommandConnection& connection) {
    try {
        connection.close();
    } catch (const std::exception& closing) {
        util::diagnostics::printLine(std::string("ReliableCommServer:  Unable to close client connection socket on exception -- ") +
                                     closing.what());
    }
}

// Closes a request connection whose request is not taken: the close resets the connection,
// where after a request taken it ends the stream, so that a client whose request has no
// answer can tell the two apart.
void dropQuietly(CommandConnection& connection) {
    // abandon has to come first, because it decides how the close that follows ends the
    // connection. With the two swapped, the client would see an ordinary end of stream and count
    // the request as taken.
    connection.socket().abandon();
    closeQuietly(connection);
}

// A command of one string after its code.
CommandOutput nameCommand(int16_t code, const std::string& universalName) {
    CommandOutput command(code);
    command.writeUTF(universalName);
    return command;
}

}  // namespace

// A commandPort of 0 or below selects DEFAULT_PORT. The server's peer information is put together
// once here and serves both the join, which announces the server as a peer, and getIndividual. The
// socket manager and the pool are made in the initializer list, because the accept thread started
// in the body uses both.
ReliableCommServer::ReliableCommServer(server::ServerManagement& server, ChannelBackplaneImpl& backplane, int32_t udpPort,
                                       int32_t commandPort)
    : server_(server),
      channelBackplane_(backplane),
      serverPort_(commandPort > 0 ? commandPort : DEFAULT_PORT),
      serverPeerInfoString_(PeerInformation{Constants::LOCAL_HOST(), udpPort, 0}.toString()),
      socketManager_(std::make_unique<util::SocketManager>(serverPort_, BACKLOG)),
      requests_(std::make_unique<RequestPool>([this](const RequestPool::Place& place) { serve(place); },
                                              [this](const platform::InetAddress& peer) { return sessionOf(peer); })) {
    // Stored in the member before it is started, since run dereferences clientCommandThread_ as
    // its first step.
    clientCommandThread_ = std::make_unique<util::VeltraThread>([this] { run(); }, std::string(THREAD_NAME));
    clientCommandThread_->start();
}

// After an earlier destroy this stops nothing a second time, because destroyed_ is already set.
ReliableCommServer::~ReliableCommServer() { destroy(0); }

// Sends code, name and peer information as one command in a single write. joinWorld calls it with
// the connection's lock held, so that the server's own entry directly follows the session id.
void ReliableCommServer::addProximityPeer(CommandConnection* connection, const std::string& universalName,
                                          const std::string& peerInformation) {
    CommandOutput command = nameCommand(Constants::CMD_ADD_PROXIMITY_PEER, universalName);
    command.writeUTF(peerInformation);
    sendOn(connection, command);
}

void ReliableCommServer::removeProximityPeer(CommandConnection* connection, const std::string& universalName) {
    sendOn(connection, nameCommand(Constants::CMD_REMOVE_PROXIMITY_PEER, universalName));
}

void ReliableCommServer::newWorldObject(CommandConnection* connection, const WorldObjectDescriptor& descriptor) {
    CommandOutput command(Constants::CMD_NEW_WORLD_OBJECT);
    descriptor.write(command);
    sendOn(connection, command);
}

void ReliableCommServer::deleteWorldObject(CommandConnection* connection, const std::string& universalName) {
    sendOn(connection, nameCommand(Constants::CMD_DELETE_WORLD_OBJECT, universalName));
}

void ReliableCommServer::purgeWorldObject(CommandConnection* connection, const std::string& universalName) {
    sendOn(connection, nameCommand(Constants::CMD_PURGE_WORLD_OBJECT, universalName));
}

void ReliableCommServer::eventRequest(CommandConnection* connection, const std::string& sender, const std::string& receiverName,
                                      const std::optional<std::vector<uint8_t>>& payload) {
    CommandOutput command = nameCommand(Constants::CMD_EVENT_REQUEST, sender);
    command.writeUTF(receiverName);
    command.writeBlock(payload);
    sendOn(connection, command);
}

// Sends the pieces as one block without joining them in a new buffer: the head carries the command
// code and the total length, and one write call takes head and pieces together. Pieces of 10 and
// 1400 bytes give a block count of 1410. The count must equal the bytes that follow, or the client
// loses its place in the stream.
void ReliableCommServer::streamReliableData(CommandConnection* connection, const WriteBudget::Pieces& packet) {
    if (!connection) return;
    size_t length = 0;
    for (const WriteBudget::Buffer& piece : packet) length += piece->size();
    CommandOutput head(Constants::CMD_STREAM_RELIABLE_DATA);
    head.writeBlockCount(length);
    connection->write(head.bytes(), packet);
}

void ReliableCommServer::streamReliableData(server::SessionRecord& client, const WriteBudget::Pieces& packet) {
    streamReliableData(client.connection.get(), packet);
}

void ReliableCommServer::eventRequest(server::SessionRecord& client, const std::string& sender, const std::string& receiverName,
                                      const std::optional<std::vector<uint8_t>>& payload) {
    eventRequest(client.connection.get(), sender, receiverName, payload);
}

// The accept loop, run by clientCommandThread_ until destroy interrupts it. It reads nothing from
// a connection itself, so a client that is slow to send does not delay the next accept.
void ReliableCommServer::run() {
    util::VeltraThread& thread = *clientCommandThread_;
    int32_t acceptFailures = 0;
    for (;;) {
        thread.incrementCounter();
        std::shared_ptr<CommandConnection> connection;
        try {
            connection = std::make_shared<CommandConnection>(socketManager_->accept());
        } catch (const std::exception& e) {
            // destroy interrupts the thread before it closes the listening socket, so an accept
            // that fails because of that close finds the flag set and ends the loop. Other
            // failures are printed and tried again after a pause.
            if (thread.myisInterrupted()) return;
            util::diagnostics::printException("Exception ReliableCommServer.run (process client request):  ", e);
            // Counts failures in a row: the first passes 1, the second 2, and an accepted
            // connection sets the count back to 0.
            backOff(++acceptFailures);
            continue;
        }
        acceptFailures = 0;
        // A connection that the pool does not admit is reset rather than ended, so its client sees
        // a failure and may send the request again.
        if (!requests_->admit(connection)) dropQuietly(*connection);
    }
}

// Pauses after a failed accept, but on the condition variable instead of a plain sleep, so that
// destroy can end the pause at once. When destroyed_ is already set, the wait returns immediately.
void ReliableCommServer::backOff(int32_t failures) {
    std::unique_lock<std::mutex> held(stopLock_);
    stopping_.wait_for(held, util::backOffPause(failures), [this] { return destroyed_; });
}

// Takes one request from its first byte to its close. Reading comes before the turn; checks and
// effects come within it, so they see the state that earlier turns left. Whatever fails on the
// way, readEnded, awaitTurn and passTurn are still called for the place, so that later places are
// not held up by this one.
void ReliableCommServer::serve(const RequestPool::Place& place) {
    const std::shared_ptr<CommandConnection>& connection = place.connection;
    // Failures are left unprinted when the pool is stopping or has given the place up, since the
    // broken read or write then follows from that and says nothing new.
    const auto failed = [this, &place](const std::exception& e) {
        if (!requests_->stopping() && !requests_->givenUp(place))
            util::diagnostics::printRefusal(failedRequests_, place.peer.toString(),
                                            "Exception ReliableCommServer.run (process client request):  ", e);
    };
    // The actions capture this object by reference. It lives in this call's frame, so an action
    // must run before serve returns and must not be kept for later.
    const Requester from{place.peer, connection, [&connection](std::span<const uint8_t> reply) { connection->write(reply); }};
    std::optional<Request> request;
    try {
        platform::TcpSocket& socket = connection->socket();
        socket.setWriteTimeout(REQUEST_TIME_LIMIT);
        // Both time limits count from the accept and not from now, so time spent waiting in the
        // pool uses them up too. The first byte has its own limit, which lets a silent connection
        // go before the whole request's time is over.
        CommandInput in(socket, place.accepted + std::chrono::milliseconds(REQUEST_TIME_LIMIT));
        in.awaitInput(place.accepted + std::chrono::milliseconds(FIRST_BYTE_TIME_LIMIT));
        request = readRequest(in, from);
    } catch (const std::exception& e) {
        failed(e);
    }
    requests_->readEnded(place);
    // Given up while it was read, it is not taken though it came whole: its client has been
    // told so.
    if (requests_->givenUp(place)) request.reset();
    // A request without an answer is taken once read: the end of its stream tells its client.
    if (!request) dropQuietly(*connection);
    else if (!request->answered) closeQuietly(*connection);
    bool handedOver = false;
    // awaitTurn stands first in the condition so that it is called even when there is no request.
    // With the operands swapped, a failed read would skip its wait and pass a turn it had not
    // reached.
    if (requests_->awaitTurn(place) && request) {
        try {
            // One action at a time, whatever thread serves it. The lock ends with the try block,
            // before the turn is passed and before the wait for the reply to be written, so a slow
            // reader of a reply does not hold it.
            const std::lock_guard<std::mutex> carrying(carryingOut_);
            handedOver = request->carryOut();
        } catch (const std::exception& e) {
            failed(e);
        }
    }
    requests_->passTurn(place);
    // After a hand-over the connection is the session's and stays open, or the session's deletion
    // has closed it. Unanswered requests were closed before their turn.
    if (handedOver || !request || !request->answered) return;
    // The reply has to be out before the close. An action that threw before it replied also comes
    // here: its connection ends without a byte, which is how getIndividual tells a client that
    // there is no such peer.
    connection->awaitWritten();
    closeQuietly(*connection);
}

// Reads the code and the arguments and pairs the action with whether the client waits for an
// answer. Nothing is carried out yet. A failure to read passes to serve, which then resets the
// connection.
ReliableCommServer::Request ReliableCommServer::readRequest(CommandInput& in, const Requester& from) {
    const int32_t code = in.readInt();
    switch (code) {
        case Constants::CMD_EVENT_REQUEST: return {eventRequest_(in, from), false};
        case Constants::CMD_STREAM_RELIABLE_DATA: return {streamReliableData_(in, from), false};
        case Constants::CMD_AUTHENTICATE: return {authenticate(in, from), true};
        case Constants::CMD_JOIN_WORLD: return {joinWorld(in, from), true};
        case Constants::CMD_LEAVE_WORLD: return {leaveWorld(in, from), false};
        case Constants::CMD_REGISTER_WORLD_OBJECT: return {registerWorldObject(in, from), true};
        case Constants::CMD_UNREGISTER_WORLD_OBJECT: return {unregisterWorldObject(in, from), false};
        case Constants::CMD_GET_INDIVIDUAL: return {getIndividual(in, from), true};
        case Constants::CMD_SERVLET_REQUEST: return {servletRequest(in, from), true};
        default:
            util::diagnostics::printRefusal(refusals_, from.peer.toString(),
                                            "WARNING:  ReliableCommServer:  Illegal server command:  " + std::to_string(code));
            // An unknown code still counts as a request taken: its action does nothing, and serve
            // ends the stream normally because no answer is due.
            return {[] { return false; }, false};
    }
}

// Only prints. Where the client waits for an answer, the caller has to send it as well, as
// registerWorldObject does.
void ReliableCommServer::refused(std::string_view what, const std::string& detail, const platform::InetAddress& peer) {
    util::diagnostics::printRefusal(refusals_, peer.toString(),
                                    "WARNING:  ReliableCommServer:  Refused " + std::string(what) + " from " + peer.toString() +
                                        ": " + detail);
}

// The ownership check behind leaves, registrations and objectAt. It gives null both for an id
// without a session and for a session of another address, so callers treat the two alike.
std::shared_ptr<server::SessionRecord> ReliableCommServer::sessionAt(int32_t sessionID, const platform::InetAddress& peer) {
    std::shared_ptr<server::SessionRecord> record = server_.getClientSession(sessionID);
    return record && record->hostAddress == peer ? record : nullptr;
}

// Tells the pool whether an address has a session. It tries the ids from 0 up to getMaxSessions()
// - 1 and skips those without a record; the monitor keeps the sessions from changing between the
// steps.
bool ReliableCommServer::sessionOf(const platform::InetAddress& peer) {
    const std::lock_guard<std::recursive_mutex> session(server_.monitor());
    for (int32_t id = 0; id < server_.getMaxSessions(); ++id)
        if (sessionAt(id, peer)) return true;
    return false;
}

// True when the name is registered and the session that registered it is of this address. An
// unknown name gives false, as does an object whose session is gone.
bool ReliableCommServer::objectAt(const std::string& universalName, const platform::InetAddress& peer) {
    const std::shared_ptr<server::ServerWorldObjectDescriptor> object = server_.getServerWorldObjectDescriptor(universalName);
    return object && sessionAt(object->sessionID(), peer);
}

// Success means that the servlet returned a value, even an empty one. Without a servlet under the
// authenticator's name nobody is authenticated.
bool ReliableCommServer::authenticated(const std::optional<std::vector<uint8_t>>& credentials) {
    const std::shared_ptr<server::Servlet> authenticator = channelBackplane_.getServlet(std::string(Constants::SERVLET_AUTHENTICATOR));
    return authenticator && authenticator->request(std::nullopt, credentials).has_value();
}

// An Authenticator decides with the peer's address and supplies the admission that joinWorld takes
// the user name from. A plain servlet can only say yes or no, so its yes becomes a default
// admission.
std::optional<server::Authenticator::Admission> ReliableCommServer::admitted(const std::optional<std::vector<uint8_t>>& credentials,
                                                                             const platform::InetAddress& peer) {
    if (const auto authenticator = joinAuthenticator()) return authenticator->admitJoin(credentials, peer);
    if (authenticated(credentials)) return server::Authenticator::Admission{};
    return std::nullopt;
}

// Repeats the decision inside joinWorld's locks, since it may have changed after admitted gave its
// answer. Without an Authenticator there is nothing to ask again, and the earlier answer stands.
bool ReliableCommServer::stillAdmitted(const server::Authenticator::Admission& admission) {
    const auto authenticator = joinAuthenticator();
    return !authenticator || authenticator->stillAdmits(admission);
}

// Null in two cases, no servlet registered or one of another type; admitted separates them by
// going on to authenticated.
std::shared_ptr<server::Authenticator> ReliableCommServer::joinAuthenticator() {
    return std::dynamic_pointer_cast<server::Authenticator>(
        channelBackplane_.getServlet(std::string(Constants::SERVLET_AUTHENTICATOR)));
}

ReliableCommServer::Action ReliableCommServer::eventRequest_(CommandInput& in, const Requester& from) {
    std::string sender = in.readUTF();
    std::string receiverName = in.readUTF();
    std::optional<std::vector<uint8_t>> payload = in.readBlock();
    return [this, &from, sender = std::move(sender), receiverName = std::move(receiverName), payload = std::move(payload)] {
        // By now serve has closed the connection, so a refusal reaches the server's output but not
        // the client, which counts the request as sent.
        if (!objectAt(sender, from.peer)) {
            refused("an event request", "the sender " + sender + " is no registered object of this address", from.peer);
            return false;
        }
        const std::shared_ptr<client::EventReceiver> receiver = channelBackplane_.getEventReceiver(receiverName);
        if (!receiver) {
            refused("an event request", "no event receiver " + receiverName, from.peer);
            return false;
        }
        receiver->event(sender, payload);
        return false;
    };
}

ReliableCommServer::Action ReliableCommServer::streamReliableData_(CommandInput& in, const Requester& from) {
    const int32_t count = in.readInt();
    // The count comes from the client and bounds the loop below, so it is checked before anything
    // is read by it. Zero is allowed and gives an action without effect.
    if (count < 0 || count > MAX_DESTINATIONS)
        throw platform::IOException("a reliable packet for " + std::to_string(count) + " destinations");
    std::vector<std::string> destinations;
    for (int32_t i = 0; i < count; ++i) destinations.push_back(in.readUTF());
    std::optional<std::vector<uint8_t>> bytes = in.readBlock();
    if (!bytes) throw platform::IOException("a reliable packet without bytes");
    auto packet = std::make_shared<Packet>(std::move(*bytes), from.peer);
    return [this, &from, destinations = std::move(destinations), packet] {
        // Relayed only for a sender that this address registered; what reaches the server's
        // own backplane meets its packet filter there. Each client gets the packet once, and
        // the server takes it once, however often the list names them: a session is sent
        // what reaches the server, never a multiple of it.
        std::optional<bool> senderProven;
        // Suppose the list names the server twice, A and B of session 3, and C of session 5. The
        // server takes the packet once, A puts 3 in the set and is sent it, B's insert fails and
        // is skipped, and C is sent it for session 5.
        bool toServer = false;
        std::set<int32_t> toSessions;
        for (const std::string& name : destinations) {
            try {
                if (name == Constants::SERVER_UNIVERSAL_NAME) {
                    // The mark is set before the delivery, so a delivery that throws is not
                    // repeated when the server is named again.
                    if (!std::exchange(toServer, true)) channelBackplane_.newNetworkData(*packet);
                    continue;
                }
                const std::shared_ptr<server::ServerWorldObjectDescriptor> object = server_.getServerWorldObjectDescriptor(name);
                // The order matters: an object without a group is passed over before its session
                // enters the set, so a later object of the same session can still receive the
                // packet.
                if (!object || !object->group() || !toSessions.insert(object->sessionID()).second) continue;
                // The sender is looked up at the first destination that needs relaying and the
                // result is kept for the rest, so a refusal is printed once per packet. A header
                // that cannot be read counts as unproven.
                if (!senderProven) {
                    std::string sender;
                    try {
                        sender = packet->readHeader().senderName;
                        senderProven = objectAt(sender, from.peer);
                    } catch (const platform::IOException&) {
                        senderProven = false;
                    }
                    if (!*senderProven)
                        refused("a reliable packet to relay", "its sender " + sender + " is not registered here", from.peer);
                }
                if (*senderProven) channelBackplane_.sendPacket(*object->group(), *packet, true);
            } catch (const std::exception& e) {
                // Caught inside the loop, so that a failure at one destination leaves the others
                // to be served.
                util::diagnostics::printException("ReliableCommServer (streamReliableData):  Sending packet: ", e);
            }
        }
        return false;
    };
}

ReliableCommServer::Action ReliableCommServer::authenticate(CommandInput& in, const Requester& from) {
    // The capture reads the block when the lambda is made, during readRequest, while the body runs
    // later in its turn. The other actions that read within their captures depend on the same
    // order. This one tests the credentials and opens no session.
    return [this, &from, credentials = in.readBlock()] {
        if (authenticated(credentials)) {
            answer(from, 0);
            return false;
        }
        util::diagnostics::printLine("(Logical) exception ReliableCommServer.authenticate (authentication failed)");
        answer(from, Constants::ERR_AUTHENTICATION);
        return false;
    };
}

ReliableCommServer::Action ReliableCommServer::joinWorld(CommandInput& in, const Requester& from) {
    std::string hostText = in.readUTF();
    const int32_t udpPort = in.readInt();
    const int32_t sprayCapacity = in.readInt();
    const int64_t latency = in.readLong();
    const float visibilityRange = in.readFloat();
    std::optional<std::vector<uint8_t>> credentials = in.readBlock();
    return [this, &from, hostText = std::move(hostText), udpPort, sprayCapacity, latency, visibilityRange,
            credentials = std::move(credentials)] {
        // The client's address is the connection's; its text is only checked for form, and
        // never looked up while requests wait.
        if (!platform::InetAddress::parse(hostText)) {
            util::diagnostics::printException("Exception ReliableCommServer.joinWorld (host address mapping):  ",
                                              platform::UnknownHostException(hostText + ": not a dotted address"));
            answer(from, Constants::ERR_UNKNOWN_HOST);
            return false;
        }
        const std::optional<server::Authenticator::Admission> admission = admitted(credentials, from.peer);
        if (!admission) {
            util::diagnostics::printLine("(Logical) exception ReliableCommServer.joinWorld (authentication failed)");
            answer(from, Constants::ERR_AUTHENTICATION);
            return false;
        }

        // From here the connection carries server commands for the length of the session, so the
        // write limit that serve set for a request is replaced by the one for joined connections.
        if (from.connection) {
            from.connection->socket().setWriteTimeout(JOINED_WRITE_TIME_LIMIT);
            from.connection->socket().setTcpNoDelay(true);
        }
        auto record = std::make_shared<server::SessionRecord>(from.connection, from.peer, udpPort, sprayCapacity, latency,
                                                              visibilityRange);
        record->userName = admission->userName;
        {
            const std::lock_guard<std::recursive_mutex> session(server_.monitor());
            std::unique_lock<std::recursive_mutex> held;
            // Taken after the server's monitor and before the session becomes known. The client
            // reads the session id first, so a command written in between by another thread would
            // be mistaken for the answer.
            if (from.connection) held = std::unique_lock<std::recursive_mutex>(from.connection->lock());
            if (!stillAdmitted(*admission)) {
                util::diagnostics::printLine("(Logical) exception ReliableCommServer.joinWorld (joining closed)");
                answer(from, Constants::ERR_AUTHENTICATION);
                return false;
            }
            try {
                // Must come before the answer, because the session id is read from the record
                // afterwards. On failure no session remains to undo, and returning false lets
                // serve close the connection after the error code.
                server_.newClientSession(record);
            } catch (const util::ServerException& e) {
                util::diagnostics::printException("Exception ReliableCommServer.joinWorld (server registration):  ", e);
                answer(from, Constants::ERR_SERVER);
                return false;
            }
            try {
                answer(from, record->sessionID);
                addProximityPeer(from.connection.get(), std::string(Constants::SERVER_UNIVERSAL_NAME), serverPeerInfoString_);
            } catch (const platform::IOException& e) {
                util::diagnostics::printException("Exception ReliableCommServer.register (server peer notification):  ", e);
                util::diagnostics::printLine("... Deleting session + " + std::to_string(record->sessionID));
                // The session's deletion closes the connection.
                held = {};
                // The connection's lock was given up just before, while the monitor is still held.
                // Returning true keeps serve from closing the connection a second time.
                server_.deleteClientSession(record->sessionID);
                return true;
            }
        }
        // Runs after both locks are released, so sending the world's state does not hold up others
        // that need them. The client already has its session id and the server's peer entry.
        server_.downloadWorldState(*record);
        return true;
    };
}

ReliableCommServer::Action ReliableCommServer::leaveWorld(CommandInput& in, const Requester& from) {
    return [this, &from, sessionID = in.readInt()] {
        if (!sessionAt(sessionID, from.peer)) {
            refused("a leave", "session " + std::to_string(sessionID) + " is not of this address", from.peer);
            return false;
        }
        server_.deleteClientSession(sessionID);
        return false;
    };
}

ReliableCommServer::Action ReliableCommServer::registerWorldObject(CommandInput& in, const Requester& from) {
    const int32_t sessionID = in.readInt();
    // The table is read as the lambda is made, after the session id, which is the order of the two
    // in the stream.
    return [this, &from, sessionID, table = RegistrationTable::read(in)] {
        if (!sessionAt(sessionID, from.peer)) {
            refused("a registration", "session " + std::to_string(sessionID) + " is not of this address", from.peer);
            answer(from, Constants::ERR_SERVER);
            return false;
        }
        std::shared_ptr<server::ServerWorldObjectDescriptor> descriptor;
        try {
            descriptor = std::make_shared<server::ServerWorldObjectDescriptor>(table, sessionID);
            server_.newWorldObject(descriptor);
        } catch (const util::ServerException& e) {
            util::diagnostics::printException("Exception ReliableCommServer.register (object registration):  ", e);
            answer(from, Constants::ERR_SERVER);
            return false;
        }
        // The answer goes out before the announcement, so the registering client does not wait for
        // the others to be told. A failure while announcing then reaches serve with the answer
        // already sent, and the object stays registered.
        answer(from, 1);
        server_.announceNewWorldObject(descriptor);
        return false;
    };
}

ReliableCommServer::Action ReliableCommServer::unregisterWorldObject(CommandInput& in, const Requester& from) {
    return [this, &from, universalName = in.readUTF()] {
        if (!objectAt(universalName, from.peer)) {
            refused("an unregistration", universalName + " is no registered object of this address", from.peer);
            return false;
        }
        // objectAt has shown that the name exists and is this address's own, so one client cannot
        // remove another address's object by naming it.
        server_.deleteWorldObject(universalName);
        return false;
    };
}

// Asks for no session or ownership: the name alone decides. The server's own name is answered from
// the stored string, since it is tested before the registered objects are searched.
ReliableCommServer::Action ReliableCommServer::getIndividual(CommandInput& in, const Requester& from) {
    return [this, &from, universalName = in.readUTF()] {
        std::optional<std::string> peerInformation;
        if (universalName == Constants::SERVER_UNIVERSAL_NAME) {
            peerInformation = serverPeerInfoString_;
        } else if (const auto object = server_.getServerWorldObjectDescriptor(universalName)) {
            peerInformation = object->peerInfoString();
        }
        if (!peerInformation) throw platform::IOException("no peer named " + universalName);
        CommandOutput reply;
        reply.writeUTF(*peerInformation);
        from.reply(reply.bytes());
        return false;
    };
}

// The reply starts with a length or a code: a result of 5 bytes gives 5 and the bytes, an empty
// one gives 0 alone, no result gives -1, and an exception gives -2.
ReliableCommServer::Action ReliableCommServer::servletRequest(CommandInput& in, const Requester& from) {
    std::string requester = in.readUTF();
    std::string servletName = in.readUTF();
    std::optional<std::vector<uint8_t>> data = in.readBlock();
    return [this, &from, requester = std::move(requester), servletName = std::move(servletName), data = std::move(data)] {
        CommandOutput reply;
        try {
            const std::shared_ptr<server::Servlet> servlet = channelBackplane_.getServlet(servletName);
            if (!servlet) throw platform::ClassNotFoundException(servletName);
            const std::optional<util::ByteBuffer> result = servlet->request(requester, data);
            if (!result) {
                reply.writeInt(-1);
            } else {
                // A negative length is raised to 0, since -1 and -2 at this place would be read as
                // no result and as a failure.
                const int32_t n = std::max(0, result->getLength());
                reply.writeInt(n);
                reply.write(std::span(result->getBytes()).first(static_cast<size_t>(n)));
            }
        } catch (const std::exception& e) {
            util::diagnostics::printException(
                "ReliableCommServer.servletRequest (servlet request processing) [" + servletName + "]:  ", e);
            // Starts afresh, so that nothing written before the exception stands in front of the
            // code.
            reply = CommandOutput();
            reply.writeInt(-2);
        }
        from.reply(reply.bytes());
        return false;
    };
}

// The first call does the stopping; a later one only returns the first line of text, without
// waiting for a stop still under way on another thread.
std::string ReliableCommServer::destroy(int32_t errorCode) {
    util::diagnostics::printLine("ReliablCommServer:destroy() IN");
    std::string text = "ReliableCommServer:  destroy with error code " + std::to_string(errorCode) + "\n";
    bool first = false;
    {
        const std::lock_guard<std::mutex> held(stopLock_);
        first = !destroyed_;
        // Set under the lock that backOff waits with, so that the notification cannot fall between
        // its check of the flag and its wait.
        destroyed_ = true;
    }
    if (first) {
        stopping_.notify_all();
        clientCommandThread_->myinterrupt();
        try {
            socketManager_->close();
        } catch (const std::exception&) {
            text += "ReliableCommServer:  Socket close error\n";
        }
        // The accept thread has ended before the pool is stopped, so run admits no connection to a
        // pool that is stopping. The close above is what wakes it from a waiting accept.
        clientCommandThread_->safeJoin();
        requests_->stop();
    }
    util::diagnostics::printLine("ReliablCommServer:destroy() OUT");
    return text;
}

}  // namespace kqm::veltra::comm
