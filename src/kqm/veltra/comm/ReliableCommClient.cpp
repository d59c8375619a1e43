/*
 * Speaks the command protocol with the server over TCP, in two ways. Each request opens a
 * connection of its own, writes one whole command, reads what answer is due and closes. joinWorld
 * instead keeps its connection and gives it to a reader thread, which carries out the server's
 * commands on the client, the backplane and the proximity group until destroy stops it or a
 * failure ends it. A server address must have been stored by authenticate or joinWorld before the
 * other requests can connect. lock_ guards that address and the reader's socket and thread.
 */
#include "kqm/veltra/comm/ReliableCommClient.h"

#include <chrono>
#include <exception>

#include "kqm/veltra/client/ClientManagement.h"
#include "kqm/veltra/client/ClientWorldObjectDescriptorImpl.h"
#include "kqm/veltra/client/EventReceiver.h"
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/CommandInput.h"
#include "kqm/veltra/comm/CommandOutput.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/comm/PeerInformation.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/notifiers/FatalErrorInternalNotifier.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "kqm/veltra/util/Exceptions.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "kqm/veltra/util/SocketManager.h"
#include "kqm/veltra/util/VeltraThread.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::comm {

namespace {

// A fixed point in time reckoned from the call, so each connection has to ask for its own.
CommandInput::Deadline replyDeadline() {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ReliableCommClient::TIME_LIMIT);
}

// Closes a request connection when its request ends, however it ends.
struct Closing {
    platform::TcpSocket& connection;
    ~Closing() { util::SocketManager::closeSocket(connection); }
};

}  // namespace

// The proximity group and the fatal-error notifier have to be present: the reader thread calls
// both without a test for null.
ReliableCommClient::ReliableCommClient(client::ClientManagement& client, ChannelBackplaneImpl& backplane, int32_t clientPort,
                                       util::NotificationDirectoryImpl& directory, std::shared_ptr<GroupProximity> proximity)
    : client_(client),
      channelBackplane_(backplane),
      clientPort_(clientPort),
      udpPeerPacketNotifier_(directory.udpPeerPacketNotifier()),
      fatalErrorInternalNotifier_(directory.fatalErrorInternalNotifier()),
      groupProximity_(std::move(proximity)) {}

ReliableCommClient::~ReliableCommClient() { destroy(0); }

// A port of 0 or less changes the host only and leaves the port stored before in force.
void ReliableCommClient::storeServer(const platform::InetAddress& host, int32_t port) {
    const std::lock_guard<std::mutex> held(lock_);
    serverHostAddress_ = host;
    if (port > 0) serverPort_ = port;
}

// Clears the host but not the port. Requests then fail in openServerConnection until authenticate
// or joinWorld stores a host again.
void ReliableCommClient::forgetServer() {
    const std::lock_guard<std::mutex> held(lock_);
    serverHostAddress_.reset();
}

std::unique_ptr<platform::TcpSocket> ReliableCommClient::openServerConnection() {
    std::optional<platform::InetAddress> host;
    int32_t port = 0;
    {
        // Host and port are copied together, so they belong to the same storeServer call, and the
        // lock is free again before the connect, which may take up to TIME_LIMIT.
        const std::lock_guard<std::mutex> held(lock_);
        host = serverHostAddress_;
        port = serverPort_;
    }
    if (!host) throw platform::IOException("ReliableCommClient:  no server known; authenticate or join first");
    std::unique_ptr<platform::TcpSocket> connection =
        util::SocketManager::socket(*host, port, Constants::LOCAL_HOST(), TIME_LIMIT);
    // Without a limit on writing, a server that stops reading could hold the caller for as long as
    // it liked.
    connection->setWriteTimeout(TIME_LIMIT);
    connection->setTcpNoDelay(true);
    return connection;
}

// One round trip on a fresh connection. readReply decides what counts as an answer, and its
// result, or its exception, becomes that of the request.
template <class ReadReply>
auto ReliableCommClient::request(const CommandOutput& command, ReadReply&& readReply) {
    const std::unique_ptr<platform::TcpSocket> connection = openServerConnection();
    // Declared after the connection, so it is destroyed first and closes a socket that still
    // exists, also when the write or readReply throws.
    const Closing closing{*connection};
    connection->write(command.bytes());
    // The time for the answer starts only after the command is written, so a slow write does not
    // use it up.
    CommandInput in(*connection, replyDeadline());
    return readReply(in);
}

void ReliableCommClient::send(const CommandOutput& command) {
    // The server ends the stream of a request that it has taken and resets the connection of
    // one that it has not: then the request has not reached it, and the caller may send it
    // again. Bytes where no answer is due are no reset: the request counts as sent.
    request(command, [](CommandInput& in) {
        // The read is a probe for how the connection ends; an int that does arrive is thrown away.
        // End of stream and timeout are caught ahead of the general IOException, so that neither
        // is passed on as a refusal.
        try {
            in.readInt();
        } catch (const platform::EOFException&) {
        } catch (const platform::SocketTimeoutException&) {
            // Neither in time: the server is stopped or starved, and reads the request when it
            // goes on. Sent again, it could be carried out twice.
            util::diagnostics::printLine("ReliableCommClient:  the server has not ended a request's connection in " +
                                         std::to_string(TIME_LIMIT) + " ms; the request is taken as sent");
        } catch (const platform::IOException& e) {
            throw platform::IOException(std::string("ReliableCommClient:  the server did not take the request (") + e.what() +
                                        ")");
        }
    });
}

// The address is stored first because request connects to the stored one. A negative answer
// removes it again; a failure to connect or to read the answer leaves it stored.
void ReliableCommClient::authenticate(const platform::InetAddress& host, int32_t port,
                                      const std::optional<std::vector<uint8_t>>& credentials) {
    storeServer(host, port);
    CommandOutput command(Constants::CMD_AUTHENTICATE);
    command.writeBlock(credentials);
    const int32_t answer = request(command, [](CommandInput& in) { return in.readInt(); });
    if (answer >= 0) return;
    forgetServer();
    if (answer == Constants::ERR_AUTHENTICATION)
        throw util::AuthenticationException("ReliableCommClient.authenticate:  Authentication error");
    throw util::ServerException("ReliableCommClient.authenticate:  Error return value from server");
}

// Asks to join and, once accepted, turns the same connection into the command link. The new link
// replaces an earlier one only after the server has said yes, so a refused join leaves the earlier
// reader running.
void ReliableCommClient::joinWorld(const platform::InetAddress& host, int32_t port, float visibilityRange,
                                   int32_t sprayCapacity, int64_t latency, const std::optional<std::vector<uint8_t>>& credentials) {
    storeServer(host, port);
    CommandOutput command(Constants::CMD_JOIN_WORLD);
    command.writeUTF(Constants::LOCAL_HOST().toString());
    command.writeInt(clientPort_);
    command.writeInt(sprayCapacity);
    command.writeLong(latency);
    command.writeFloat(visibilityRange);
    command.writeBlock(credentials);

    // Shared, because both serverCommandSocket_ and the reader's function hold it: destroy can let
    // go of its share while run is still using the socket.
    std::shared_ptr<platform::TcpSocket> connection = openServerConnection();
    // The reader goes on with the input that read the answer: it may have read the server's
    // first commands ahead.
    auto in = std::make_shared<CommandInput>(*connection, replyDeadline());
    int32_t answer = 0;
    // Closed by hand on failure. The guard that request uses would also close the connection on
    // success, when it has to outlive this call.
    try {
        connection->write(command.bytes());
        answer = in->readInt();
    } catch (...) {
        util::SocketManager::closeSocket(*connection);
        throw;
    }
    // An answer of 0 or more is the session id that registerWorldObject and leaveWorld send later;
    // a negative one is an error code and is sorted out below.
    sessionID_.store(answer);
    if (answer < 0) {
        util::SocketManager::closeSocket(*connection);
        forgetServer();
        if (answer == Constants::ERR_UNKNOWN_HOST)
            throw platform::UnknownHostException("ReliableCommClient.joinWorld:  Invalid local host address");
        if (answer == Constants::ERR_AUTHENTICATION)
            throw util::AuthenticationException("ReliableCommClient.joinWorld:  Authentication error");
        throw util::ServerException("ReliableCommClient.joinWorld:  Error return value from server");
    }

    bool joinedBefore = false;
    {
        const std::lock_guard<std::mutex> held(lock_);
        joinedBefore = serverCommandThread_ != nullptr;
    }
    // destroy takes lock_ itself, and a std::mutex must not be locked twice by one thread, so the
    // test above gives the lock back before this call.
    if (joinedBefore) destroy(0);
    const std::lock_guard<std::mutex> held(lock_);
    serverCommandSocket_ = connection;
    // The reader reaches its own thread object through the slot, filled before it starts.
    auto self = std::make_shared<util::VeltraThread*>(nullptr);
    // The limit was for the join's answer. The reader may wait for the next command for any length
    // of time, and a deadline left in place would end the link as a failure.
    in->setDeadline(std::nullopt);
    serverCommandThread_ = std::make_unique<util::VeltraThread>([this, self, connection, in] { run(**self, *connection, *in); },
                                                                std::string(THREAD_NAME));
    *self = serverCommandThread_.get();
    // Started with the lock still held, so that destroy cannot take the thread away between its
    // being stored and its being started.
    serverCommandThread_->start();
}

// The reader is stopped first, so the end of its link during the leave is not reported as a fatal
// error. destroy keeps the session id and the server address, which the request still needs.
void ReliableCommClient::leaveWorld() {
    destroy(0);
    CommandOutput command(Constants::CMD_LEAVE_WORLD);
    command.writeInt(sessionID_.load());
    send(command);
}

// The session id goes first and the table last, closed by its empty key. Only the answer
// ERR_SERVER becomes an exception.
void ReliableCommClient::registerWorldObject(const RegistrationTable& properties) {
    CommandOutput command(Constants::CMD_REGISTER_WORLD_OBJECT);
    command.writeInt(sessionID_.load());
    properties.write(command);
    if (request(command, [](CommandInput& in) { return in.readInt(); }) == Constants::ERR_SERVER)
        throw util::ServerException("ReliableCommClient.registerWorldObject:  Error return value from server");
}

void ReliableCommClient::unregisterWorldObject(const std::string& universalName) {
    CommandOutput command(Constants::CMD_UNREGISTER_WORLD_OBJECT);
    command.writeUTF(universalName);
    send(command);
}

// Returns null both for a name the server does not know and for peer text that cannot be parsed;
// the second case is also printed. Failures of the connection pass out to the caller.
std::shared_ptr<GroupIndividual> ReliableCommClient::getIndividual(const std::string& universalName) {
    CommandOutput command(Constants::CMD_GET_INDIVIDUAL);
    command.writeUTF(universalName);
    // The server ends the stream of a name it does not know without an answer; a request it
    // did not take (refused, given up) is reset, and that failure passes out.
    const std::optional<std::string> text = request(command, [](CommandInput& in) -> std::optional<std::string> {
        try {
            return in.readUTF();
        } catch (const platform::EOFException&) {
            return std::nullopt;
        }
    });
    if (!text) return nullptr;
    try {
        return parsePeerInfoString(universalName, *text);
    } catch (const platform::Exception& e) {
        util::diagnostics::printException("Exception ReliableCommClient.getIndividual (parse peer info string):  ", e);
        return nullptr;
    }
}

std::optional<std::vector<uint8_t>> ReliableCommClient::servletRequest(const std::string& requester, const std::string& servletName,
                                                                       const std::optional<std::vector<uint8_t>>& data) {
    CommandOutput command(Constants::CMD_SERVLET_REQUEST);
    command.writeUTF(requester);
    command.writeUTF(servletName);
    command.writeBlock(data);
    return request(command, [&](CommandInput& in) -> std::optional<std::vector<uint8_t>> {
        // The first int is a length or a code: -1 means no result, -2 an unknown servlet, and 5,
        // for example, that five bytes follow.
        const int32_t n = in.readInt();
        if (n == -1) return std::nullopt;
        if (n == -2) throw platform::IllegalArgumentException("Servlet " + servletName + " not registered on server");
        return in.readBytes(n);
    });
}

// Sends an event towards the server; eventRequest_ is the opposite direction and delivers one that
// the server has passed on.
void ReliableCommClient::eventRequest(const std::string& sender, const std::string& receiverName,
                                      const std::optional<std::vector<uint8_t>>& payload) {
    CommandOutput command(Constants::CMD_EVENT_REQUEST);
    command.writeUTF(sender);
    command.writeUTF(receiverName);
    command.writeBlock(payload);
    send(command);
}

// The number of names goes ahead of them, so the reader knows where they stop and the packet's
// block begins. The same command coming from the server carries no names, only a length and the
// bytes.
void ReliableCommClient::streamReliableData(const std::vector<std::string>& destinations, std::span<const uint8_t> packet) {
    CommandOutput command(Constants::CMD_STREAM_RELIABLE_DATA);
    command.writeInt(static_cast<int32_t>(destinations.size()));
    for (const std::string& name : destinations) command.writeUTF(name);
    command.writeBlock(packet);
    send(command);
}

// Runs on the reader thread, so a slow receiver holds up the server's later commands. A
// std::exception it throws reaches run and ends the link, whereas an unknown receiver name costs
// only this event.
void ReliableCommClient::eventRequest_(const std::string& sender, const std::string& receiverName,
                                       const std::optional<std::vector<uint8_t>>& payload) {
    const std::shared_ptr<client::EventReceiver> receiver = channelBackplane_.getEventReceiver(receiverName);
    if (!receiver) {
        util::diagnostics::printLine("ReliableCommClient.eventRequest_:  no event receiver \"" + receiverName +
                                     "\" here; the request from " + sender + " is dropped");
        return;
    }
    receiver->event(sender, payload);
}

std::shared_ptr<GroupIndividual> ReliableCommClient::parsePeerInfoString(const std::string& name, const std::string& text) {
    const PeerInformation peer = PeerInformation::parse(text);
    return std::make_shared<GroupIndividual>(peer.host, peer.port, peer.peerNumber, name, nullptr, udpPeerPacketNotifier_);
}

// A peer that cannot be parsed or added is printed and left out, so one bad entry does not end the
// command link.
void ReliableCommClient::addProximityPeer(const std::string& name, const std::string& peerInformation) {
    try {
        groupProximity_->newMember(name, parsePeerInfoString(name, peerInformation));
    } catch (const platform::Exception& e) {
        util::diagnostics::printException("Exception ReliableCommClient.addProximityPeer (binding):  ", e);
    }
}

// Carries out exactly one command. Commands follow each other with no mark between them, so each
// case has to read all of its fields, in order, or the next code would be read from the wrong
// place.
void ReliableCommClient::carryOutCommand(CommandInput& in, const platform::InetAddress& from) {
    const int32_t code = in.readInt();
    switch (code) {
        case Constants::CMD_EVENT_REQUEST: {
            util::diagnostics::printLine("CommClient: CMD_EVENT_REQUEST IN");
            const std::string sender = in.readUTF();
            const std::string receiverName = in.readUTF();
            const std::optional<std::vector<uint8_t>> payload = in.readBlock();
            eventRequest_(sender, receiverName, payload);
            util::diagnostics::printLine("CommClient: CMD_EVENT_REQUEST OUT");
            return;
        }
        case Constants::CMD_STREAM_RELIABLE_DATA: {
            // The packet came by TCP, so the server's address is given as its source. From here it
            // takes the same way as a datagram, but on the reader thread instead of the
            // dispatcher's.
            Packet packet(in.readBytes(in.readInt()), from);
            channelBackplane_.newNetworkData(packet);
            return;
        }
        case Constants::CMD_ADD_PROXIMITY_PEER: {
            // The name is read in a statement of its own because C++ does not fix the order in
            // which arguments are evaluated; two reads inside one call could swap the fields.
            const std::string name = in.readUTF();
            addProximityPeer(name, in.readUTF());
            return;
        }
        case Constants::CMD_REMOVE_PROXIMITY_PEER:
            groupProximity_->deleteMember(in.readUTF());
            return;
        case Constants::CMD_NEW_WORLD_OBJECT:
            client_.newWorldObject(client::ClientWorldObjectDescriptorImpl::read(in));
            return;
        case Constants::CMD_DELETE_WORLD_OBJECT:
            client_.deleteWorldObject(in.readUTF(), true);
            return;
        case Constants::CMD_PURGE_WORLD_OBJECT: {
            const std::string name = in.readUTF();
            // Differs from the delete command in the flag it passes and in also taking the name
            // out of the proximity group.
            client_.deleteWorldObject(name, false);
            groupProximity_->deleteMember(name);
            return;
        }
        default:
            // The command's fields are unknown, so nothing after it can be read in step.
            throw platform::IOException("Illegal server command (ReliableCommClient.run):  [" + std::to_string(code) + "]");
    }
}

// The reader's body. The connection and the input are kept alive by the function that calls it, so
// both references hold until it returns, even after destroy has dropped its share.
void ReliableCommClient::run(util::VeltraThread& thread, platform::TcpSocket& connection, CommandInput& in) {
    thread.incrementCounter();
    const platform::InetAddress server = connection.getInetAddress();
    try {
        do {
            thread.incrementCounter();
            carryOutCommand(in, server);
        } while (!thread.myisInterrupted());
    } catch (const std::exception& e) {
        // destroy raises the flag before it closes the socket, so a read that fails with the flag
        // up is an ordered stop and is not reported.
        if (thread.myisInterrupted()) return;
        util::diagnostics::printException("Exception ReliableCommClient.run:  ", e);
        util::SocketManager::closeSocket(connection);
        // The last act: the listener may destroy this client.
        fatalErrorInternalNotifier_->notification(std::string("ReliableCommClient:  FATAL ERROR:  ") + e.what() + "\n");
    }
}

// Stops the reader if there is one; otherwise it only reports. No flag marks the client as
// finished, so joinWorld can call this and then start a new reader.
std::string ReliableCommClient::destroy(int32_t errorCode) {
    util::diagnostics::printLine("ReliablCommClient:destroy() IN");
    std::string text = "ReliableCommClient:  destroy with error code " + std::to_string(errorCode) + "\n";
    std::shared_ptr<platform::TcpSocket> connection;
    std::unique_ptr<util::VeltraThread> thread;
    {
        // Moving both out under the lock gives them to a single caller, so two calls at once do
        // not join the same thread. The lock is released before the join, because a listener on
        // the reader thread may itself call destroy and need it.
        const std::lock_guard<std::mutex> held(lock_);
        connection = std::move(serverCommandSocket_);
        thread = std::move(serverCommandThread_);
    }
    if (thread) {
        thread->myinterrupt();
        try {
            // The close wakes a reader blocked in a read. If it fails, that is added to the text
            // and the join still follows.
            util::SocketManager::closeSocket(*connection);
        } catch (const std::exception&) {
            text += "ReliableCommClient:  Socket close error <SocketManager.closeSocket(serverCommandSocket_)>\n";
        }
        thread->safeJoin();
        // On its own thread the reader is still running: it is freed later, elsewhere.
        if (thread->isCurrentThread()) {
            const std::lock_guard<std::mutex> held(lock_);
            // Moved into a member so that leaving this function does not free the object while its
            // thread is still running in it.
            retiredThread_ = std::move(thread);
        }
    }
    util::diagnostics::printLine("ReliablCommClient:destroy() OUT");
    return text;
}

}  // namespace kqm::veltra::comm
