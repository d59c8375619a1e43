#include "kqm/veltra/comm/ReliableCommServer.h"

#include <algorithm>
#include <chrono>
#include <exception>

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
    CommandOutput reply;
    reply.writeInt(value);
    from.reply(reply.bytes());
}

// Writes the command on the connection, when there is one.
void sendOn(CommandConnection* connection, const CommandOutput& command) {
    if (connection) connection->write(command.bytes());
}

// A command of one string after its code.
CommandOutput nameCommand(int16_t code, const std::string& universalName) {
    CommandOutput command(code);
    command.writeUTF(universalName);
    return command;
}

}  // namespace

ReliableCommServer::ReliableCommServer(server::ServerManagement& server, ChannelBackplaneImpl& backplane, int32_t udpPort,
                                       int32_t commandPort)
    : server_(server),
      channelBackplane_(backplane),
      serverPort_(commandPort > 0 ? commandPort : DEFAULT_PORT),
      serverPeerInfoString_(PeerInformation{Constants::LOCAL_HOST(), udpPort, 0}.toString()),
      socketManager_(std::make_unique<util::SocketManager>(serverPort_, BACKLOG)) {
    clientCommandThread_ = std::make_unique<util::VeltraThread>([this] { run(); }, std::string(THREAD_NAME));
    clientCommandThread_->start();
}

ReliableCommServer::~ReliableCommServer() { destroy(0); }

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

void ReliableCommServer::streamReliableData(CommandConnection* connection, std::span<const uint8_t> packet) {
    CommandOutput command(Constants::CMD_STREAM_RELIABLE_DATA);
    command.writeBlock(packet);
    sendOn(connection, command);
}

void ReliableCommServer::streamReliableData(server::SessionRecord& client, std::span<const uint8_t> packet) {
    streamReliableData(client.connection.get(), packet);
}

void ReliableCommServer::eventRequest(server::SessionRecord& client, const std::string& sender, const std::string& receiverName,
                                      const std::optional<std::vector<uint8_t>>& payload) {
    eventRequest(client.connection.get(), sender, receiverName, payload);
}

void ReliableCommServer::run() {
    util::VeltraThread& thread = *clientCommandThread_;
    int32_t acceptFailures = 0;
    for (;;) {
        thread.incrementCounter();
        std::shared_ptr<CommandConnection> connection;
        bool handedOver = false;
        try {
            connection = std::make_shared<CommandConnection>(socketManager_->accept());
            acceptFailures = 0;
            handedOver = serve(connection);
            if (!handedOver) connection->close();
        } catch (const std::exception& e) {
            // Printed before the close, so that the client sees the end after the reason.
            const bool stopping = thread.myisInterrupted();
            if (!stopping) {
                const std::string peer = connection ? connection->socket().getInetAddress().toString() : "(accept)";
                util::diagnostics::printRefusal(failedRequests_, peer, "Exception ReliableCommServer.run (process client request):  ", e);
            }
            if (connection && !handedOver) {
                try {
                    connection->close();
                } catch (const std::exception& closing) {
                    util::diagnostics::printLine(
                        std::string("ReliableCommServer:  Unable to close client connection socket on exception -- ") +
                        closing.what());
                }
            }
            if (stopping) return;
            if (!connection) backOff(++acceptFailures);
        }
    }
}

void ReliableCommServer::backOff(int32_t failures) {
    std::unique_lock<std::mutex> held(stopLock_);
    stopping_.wait_for(held, util::backOffPause(failures), [this] { return destroyed_; });
}

bool ReliableCommServer::serve(const std::shared_ptr<CommandConnection>& connection) {
    platform::TcpSocket& socket = connection->socket();
    socket.setWriteTimeout(REQUEST_TIME_LIMIT);
    CommandInput in(socket, std::chrono::steady_clock::now() + std::chrono::milliseconds(REQUEST_TIME_LIMIT));
    return processRequest(in, {socket.getInetAddress(), connection, [&](std::span<const uint8_t> reply) { connection->write(reply); }});
}

bool ReliableCommServer::processRequest(CommandInput& in, const Requester& from) {
    const int32_t code = in.readInt();
    switch (code) {
        case Constants::CMD_EVENT_REQUEST: eventRequest_(in, from); return false;
        case Constants::CMD_STREAM_RELIABLE_DATA: streamReliableData_(in, from); return false;
        case Constants::CMD_AUTHENTICATE: authenticate(in, from); return false;
        case Constants::CMD_JOIN_WORLD: return joinWorld(in, from);
        case Constants::CMD_LEAVE_WORLD: leaveWorld(in, from); return false;
        case Constants::CMD_REGISTER_WORLD_OBJECT: registerWorldObject(in, from); return false;
        case Constants::CMD_UNREGISTER_WORLD_OBJECT: unregisterWorldObject(in, from); return false;
        case Constants::CMD_GET_INDIVIDUAL: getIndividual(in, from); return false;
        case Constants::CMD_SERVLET_REQUEST: servletRequest(in, from); return false;
        default:
            util::diagnostics::printLine("WARNING:  ReliableCommServer:  Illegal server command:  " + std::to_string(code));
            return false;
    }
}

void ReliableCommServer::refused(std::string_view what, const std::string& detail, const platform::InetAddress& peer) {
    util::diagnostics::printRefusal(refusals_, peer.toString(),
                                    "WARNING:  ReliableCommServer:  Refused " + std::string(what) + " from " + peer.toString() +
                                        ": " + detail);
}

std::shared_ptr<server::SessionRecord> ReliableCommServer::sessionAt(int32_t sessionID, const platform::InetAddress& peer) {
    std::shared_ptr<server::SessionRecord> record = server_.getClientSession(sessionID);
    return record && record->hostAddress == peer ? record : nullptr;
}

bool ReliableCommServer::objectAt(const std::string& universalName, const platform::InetAddress& peer) {
    const std::shared_ptr<server::ServerWorldObjectDescriptor> object = server_.getServerWorldObjectDescriptor(universalName);
    return object && sessionAt(object->sessionID(), peer);
}

bool ReliableCommServer::authenticated(const std::optional<std::vector<uint8_t>>& credentials) {
    const std::shared_ptr<server::Servlet> authenticator = channelBackplane_.getServlet(std::string(Constants::SERVLET_AUTHENTICATOR));
    return authenticator && authenticator->request(std::nullopt, credentials).has_value();
}

void ReliableCommServer::eventRequest_(CommandInput& in, const Requester& from) {
    const std::string sender = in.readUTF();
    const std::string receiverName = in.readUTF();
    const std::optional<std::vector<uint8_t>> payload = in.readBlock();
    if (!objectAt(sender, from.peer)) {
        refused("an event request", "the sender " + sender + " is no registered object of this address", from.peer);
        return;
    }
    const std::shared_ptr<client::EventReceiver> receiver = channelBackplane_.getEventReceiver(receiverName);
    if (!receiver) {
        refused("an event request", "no event receiver " + receiverName, from.peer);
        return;
    }
    receiver->event(sender, payload);
}

void ReliableCommServer::streamReliableData_(CommandInput& in, const Requester& from) {
    const int32_t count = in.readInt();
    if (count < 0 || count > MAX_DESTINATIONS)
        throw platform::IOException("a reliable packet for " + std::to_string(count) + " destinations");
    std::vector<std::string> destinations;
    for (int32_t i = 0; i < count; ++i) destinations.push_back(in.readUTF());
    std::optional<std::vector<uint8_t>> bytes = in.readBlock();
    if (!bytes) throw platform::IOException("a reliable packet without bytes");
    Packet packet(std::move(*bytes), from.peer);

    // Relayed only for a sender that this address registered; what reaches the server's own
    // backplane meets its packet filter there.
    std::optional<bool> senderProven;
    for (const std::string& name : destinations) {
        try {
            if (name == Constants::SERVER_UNIVERSAL_NAME) {
                channelBackplane_.newNetworkData(packet);
                continue;
            }
            const std::shared_ptr<server::ServerWorldObjectDescriptor> object = server_.getServerWorldObjectDescriptor(name);
            if (!object || !object->group()) continue;
            if (!senderProven) {
                std::string sender;
                try {
                    sender = packet.readHeader().senderName;
                    senderProven = objectAt(sender, from.peer);
                } catch (const platform::IOException&) {
                    senderProven = false;
                }
                if (!*senderProven) refused("a reliable packet to relay", "its sender " + sender + " is not registered here", from.peer);
            }
            if (*senderProven) channelBackplane_.sendPacket(*object->group(), packet, true);
        } catch (const std::exception& e) {
            util::diagnostics::printException("ReliableCommServer (streamReliableData):  Sending packet: ", e);
        }
    }
}

void ReliableCommServer::authenticate(CommandInput& in, const Requester& from) {
    if (authenticated(in.readBlock())) {
        answer(from, 0);
        return;
    }
    util::diagnostics::printLine("(Logical) exception ReliableCommServer.authenticate (authentication failed)");
    answer(from, Constants::ERR_AUTHENTICATION);
}

bool ReliableCommServer::joinWorld(CommandInput& in, const Requester& from) {
    const std::string hostText = in.readUTF();
    const int32_t udpPort = in.readInt();
    const int32_t sprayCapacity = in.readInt();
    const int64_t latency = in.readLong();
    const float visibilityRange = in.readFloat();
    const std::optional<std::vector<uint8_t>> credentials = in.readBlock();

    // The client's address is the connection's; its text is only checked for form, and never
    // looked up on this, the only command thread.
    if (!platform::InetAddress::parse(hostText)) {
        util::diagnostics::printException("Exception ReliableCommServer.joinWorld (host address mapping):  ",
                                          platform::UnknownHostException(hostText + ": not a dotted address"));
        answer(from, Constants::ERR_UNKNOWN_HOST);
        return false;
    }
    if (!authenticated(credentials)) {
        util::diagnostics::printLine("(Logical) exception ReliableCommServer.joinWorld (authentication failed)");
        answer(from, Constants::ERR_AUTHENTICATION);
        return false;
    }

    if (from.connection) {
        from.connection->socket().setWriteTimeout(JOINED_WRITE_TIME_LIMIT);
        from.connection->socket().setTcpNoDelay(true);
    }
    auto record = std::make_shared<server::SessionRecord>(from.connection, from.peer, udpPort, sprayCapacity, latency,
                                                          visibilityRange);
    {
        const std::lock_guard<std::recursive_mutex> session(server_.monitor());
        std::unique_lock<std::recursive_mutex> held;
        if (from.connection) held = std::unique_lock<std::recursive_mutex>(from.connection->lock());
        try {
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
            server_.deleteClientSession(record->sessionID);
            return true;
        }
    }
    server_.downloadWorldState(*record);
    return true;
}

void ReliableCommServer::leaveWorld(CommandInput& in, const Requester& from) {
    const int32_t sessionID = in.readInt();
    if (!sessionAt(sessionID, from.peer)) {
        refused("a leave", "session " + std::to_string(sessionID) + " is not of this address", from.peer);
        return;
    }
    server_.deleteClientSession(sessionID);
}

void ReliableCommServer::registerWorldObject(CommandInput& in, const Requester& from) {
    const int32_t sessionID = in.readInt();
    const RegistrationTable table = RegistrationTable::read(in);
    if (!sessionAt(sessionID, from.peer)) {
        refused("a registration", "session " + std::to_string(sessionID) + " is not of this address", from.peer);
        answer(from, Constants::ERR_SERVER);
        return;
    }
    std::shared_ptr<server::ServerWorldObjectDescriptor> descriptor;
    try {
        descriptor = std::make_shared<server::ServerWorldObjectDescriptor>(table, sessionID);
        server_.newWorldObject(descriptor);
    } catch (const util::ServerException& e) {
        util::diagnostics::printException("Exception ReliableCommServer.register (object registration):  ", e);
        answer(from, Constants::ERR_SERVER);
        return;
    }
    answer(from, 1);
    server_.announceNewWorldObject(descriptor);
}

void ReliableCommServer::unregisterWorldObject(CommandInput& in, const Requester& from) {
    const std::string universalName = in.readUTF();
    if (!objectAt(universalName, from.peer)) {
        refused("an unregistration", universalName + " is no registered object of this address", from.peer);
        return;
    }
    server_.deleteWorldObject(universalName);
}

void ReliableCommServer::getIndividual(CommandInput& in, const Requester& from) {
    const std::string universalName = in.readUTF();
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
}

void ReliableCommServer::servletRequest(CommandInput& in, const Requester& from) {
    const std::string requester = in.readUTF();
    const std::string servletName = in.readUTF();
    const std::optional<std::vector<uint8_t>> data = in.readBlock();
    CommandOutput reply;
    try {
        const std::shared_ptr<server::Servlet> servlet = channelBackplane_.getServlet(servletName);
        if (!servlet) throw platform::ClassNotFoundException(servletName);
        const std::optional<util::ByteBuffer> result = servlet->request(requester, data);
        if (!result) {
            reply.writeInt(-1);
        } else {
            const int32_t n = std::max(0, result->getLength());
            reply.writeInt(n);
            reply.write(std::span(result->getBytes()).first(static_cast<size_t>(n)));
        }
    } catch (const std::exception& e) {
        util::diagnostics::printException("ReliableCommServer.servletRequest (servlet request processing) [" + servletName + "]:  ",
                                          e);
        reply = CommandOutput();
        reply.writeInt(-2);
    }
    from.reply(reply.bytes());
}

std::string ReliableCommServer::destroy(int32_t errorCode) {
    util::diagnostics::printLine("ReliablCommServer:destroy() IN");
    std::string text = "ReliableCommServer:  destroy with error code " + std::to_string(errorCode) + "\n";
    bool first = false;
    {
        const std::lock_guard<std::mutex> held(stopLock_);
        first = !destroyed_;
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
        clientCommandThread_->safeJoin();
    }
    util::diagnostics::printLine("ReliablCommServer:destroy() OUT");
    return text;
}

}  // namespace kqm::veltra::comm
