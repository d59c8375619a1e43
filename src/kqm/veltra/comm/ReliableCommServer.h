#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kqm/veltra/comm/CommandLinks.h"
#include "kqm/veltra/comm/RequestPool.h"
#include "kqm/veltra/server/Authenticator.h"
#include "platform/InetAddress.h"
#include "platform/RefusalLog.h"

namespace kqm::veltra::server {
class ServerManagement;
class SessionRecord;
}
namespace kqm::veltra::util {
class SocketManager;
class VeltraThread;
}

namespace kqm::veltra::comm {

class ChannelBackplaneImpl;
class CommandConnection;
class CommandInput;
class WorldObjectDescriptor;

// The server end of the command link, owned by the server's backplane.
//
// It listens on its command port (backlog BACKLOG); its thread "Veltra.comm.ClientCommand"
// accepts the connections and hands them to its request pool (RequestPool), which reads
// each on a thread of its own: the first bytes within FIRST_BYTE_TIME_LIMIT of the accept and
// the whole request within REQUEST_TIME_LIMIT (one deadline for all its reads), so that a
// slow or silent sender holds only its own connection. The pool caps the connections held
// per address and in all; one beyond is closed as it is accepted, unless it comes from an
// address that holds fewer than the largest holder or from a client session's address: it
// then takes the place of a connection still being read (RequestPool tells which). A request
// that is not taken (its connection refused, given up, or not read whole in time) ends with a
// reset of its connection; a taken one with the end of the stream, and one that has no answer
// as soon as it has been read, before it is carried out in its turn: so its client knows
// whether the server has it without waiting for what it does. An
// unknown command code is printed as the refusals are (at most once a second for the same
// line from the same address, see RefusalLog). Requests read whole are carried out one at a
// time, those of one address in the order of their accepts, as a single thread serving one
// connection after the other would. The reply is written within
// REQUEST_TIME_LIMIT. Every failure stays with its connection: the connection is closed and
// the failure printed; an accept that keeps failing backs off. A join's connection stays
// open as the client's joined connection, held by its session record, on which the static
// senders write whole commands under the connection's lock, never waiting for the client
// (CommandConnection); what the client does not take within JOINED_WRITE_TIME_LIMIT fails
// its connection, and so does the process's budget of what waits to go out (WriteBudget) when
// failing the connection frees room that another's write needs. A reliable packet goes to
// each of its clients once, however often its list names them or their objects, as pieces
// that their queues share.
//
// What a request may do depends on where it comes from: event requests, reliable packets to
// relay, leaves, registrations and unregistrations act only for a session whose record has
// the request's peer address (the object's session for a named object); others are printed
// and dropped (a registration answered -1). A join takes the connection's peer address as
// the client's, whatever host text it sends; a text that is no dotted address is refused
// without a look-up. A join's session is made only while the authenticator still admits it
// (Authenticator::stillAdmits), asked under the server session's monitor.
//
// destroy closes the listening socket, which wakes the accepting thread, stops the request
// pool and waits for the request in progress to end. The server must not be freed on one of
// its threads.
class ReliableCommServer final : public ServerCommandLink {
public:
    static constexpr int32_t DEFAULT_PORT = 11011;
    // Connections the system completes before the thread accepts them. As many as the pool may
    // hold and be letting go of: connections that the pool would close or make room for as it
    // accepts them, reopened while this thread waits for a core, never fill the queue that an
    // honest connection must pass through (a connection beyond it waits a second for its
    // system to try again).
    static constexpr int32_t BACKLOG = RequestPool::MAX_CONNECTIONS + RequestPool::MAX_GIVING_UP;
    static constexpr std::string_view THREAD_NAME = "Veltra.comm.ClientCommand";
    // Milliseconds from a request's accept to its first byte.
    static constexpr int32_t FIRST_BYTE_TIME_LIMIT = 1000;
    // Milliseconds from a request's accept to the end of its last read, and for its reply.
    static constexpr int32_t REQUEST_TIME_LIMIT = 2000;
    // Milliseconds a write on a joined connection may take; after that it has failed.
    static constexpr int32_t JOINED_WRITE_TIME_LIMIT = 10000;
    // The most destinations of one reliable packet.
    static constexpr int32_t MAX_DESTINATIONS = 255;

    // Where a request comes from and where its answer goes: the peer's address; the
    // connection, which a join hands to the client's session record (none when the request
    // is fed as bytes: the record then has no connection); and the writer of the reply.
    struct Requester {
        platform::InetAddress peer;
        std::shared_ptr<CommandConnection> connection;
        std::function<void(std::span<const uint8_t>)> reply;
    };

    // Listens on the command port (DEFAULT_PORT for 0 or less) and starts the thread; the
    // failure to listen passes out. The server's peer information names Constants::LOCAL_HOST
    // and the UDP port.
    ReliableCommServer(server::ServerManagement& server, ChannelBackplaneImpl& backplane, int32_t udpPort, int32_t commandPort);
    ReliableCommServer(const ReliableCommServer&) = delete;
    ReliableCommServer& operator=(const ReliableCommServer&) = delete;
    // Destroys it when that has not been done.
    ~ReliableCommServer() override;

    server::ServerManagement& server() { return server_; }
    int32_t serverPort() const override { return serverPort_; }
    const std::string& serverPeerInfoString() const { return serverPeerInfoString_; }

    // The senders of the server's commands on a client's joined connection: nothing for none;
    // otherwise the whole command under the connection's lock, without waiting for the
    // client. On a connection that has failed the write fails (CommandConnection::write).
    static void addProximityPeer(CommandConnection* connection, const std::string& universalName,
                                 const std::string& peerInformation);
    static void removeProximityPeer(CommandConnection* connection, const std::string& universalName);
    static void newWorldObject(CommandConnection* connection, const WorldObjectDescriptor& descriptor);
    static void deleteWorldObject(CommandConnection* connection, const std::string& universalName);
    static void purgeWorldObject(CommandConnection* connection, const std::string& universalName);
    static void eventRequest(CommandConnection* connection, const std::string& sender, const std::string& receiverName,
                             const std::optional<std::vector<uint8_t>>& payload);
    // The packet's bytes go out of the pieces given; what waits of them is not copied.
    static void streamReliableData(CommandConnection* connection, const WriteBudget::Pieces& packet);

    // The backplane's sends, on the record's connection.
    void streamReliableData(server::SessionRecord& client, const WriteBudget::Pieces& packet) override;
    void eventRequest(server::SessionRecord& client, const std::string& sender, const std::string& receiverName,
                      const std::optional<std::vector<uint8_t>>& payload) override;

    // Reads one request from in and carries it out, answering through the requester: true
    // when the connection has gone to a client session (a join), false when the caller
    // closes it. An unknown command code is printed and answered with nothing. Failures of
    // the read and of the handlers pass out. What tests and fuzzing feed bytes to.
    bool processRequest(CommandInput& in, const Requester& from) { return readRequest(in, from).carryOut(); }

    // "ReliableCommServer:  destroy with error code <code>\n", and a line when closing the
    // listening socket failed. A second call reports the first line only.
    std::string destroy(int32_t errorCode) override;

private:
    // A request read whole, to be carried out: whether its connection went to a client
    // session. It refers to the requester it was read for.
    using Action = std::function<bool()>;
    // A request read whole, and whether it is answered (a join's answer included).
    struct Request {
        Action carryOut;
        bool answered = true;
    };

    // The accepting loop.
    void run();
    // A request connection on its pool thread: reads the request, carries it out in its
    // turn, answers and closes the connection unless a client session took it.
    void serve(const RequestPool::Place& place);
    // Waits before the next accept after failures in a row; destroy cuts it short.
    void backOff(int32_t failures);

    Request readRequest(CommandInput& in, const Requester& from);
    Action eventRequest_(CommandInput& in, const Requester& from);
    Action streamReliableData_(CommandInput& in, const Requester& from);
    Action authenticate(CommandInput& in, const Requester& from);
    Action joinWorld(CommandInput& in, const Requester& from);
    Action leaveWorld(CommandInput& in, const Requester& from);
    Action registerWorldObject(CommandInput& in, const Requester& from);
    Action unregisterWorldObject(CommandInput& in, const Requester& from);
    Action getIndividual(CommandInput& in, const Requester& from);
    Action servletRequest(CommandInput& in, const Requester& from);

    // Whether the authenticator servlet accepts the credentials.
    bool authenticated(const std::optional<std::vector<uint8_t>>& credentials);
    // The authenticator's admission of a join from the peer (Authenticator::admitJoin; a
    // servlet of another kind admits as it accepts); none when refused.
    std::optional<server::Authenticator::Admission> admitted(const std::optional<std::vector<uint8_t>>& credentials,
                                                             const platform::InetAddress& peer);
    // Under the server session's monitor, as the admitted join's session is to be made:
    // whether the authenticator still admits it (Authenticator::stillAdmits).
    bool stillAdmitted(const server::Authenticator::Admission& admission);
    // The authentication servlet as an Authenticator; none when it is another servlet or none.
    std::shared_ptr<server::Authenticator> joinAuthenticator();
    // The record of the session id when it has the peer's address; none otherwise.
    std::shared_ptr<server::SessionRecord> sessionAt(int32_t sessionID, const platform::InetAddress& peer);
    // Whether a client session has the peer's address.
    bool sessionOf(const platform::InetAddress& peer);
    // Whether the universal name is a registered object whose session has the peer's address.
    bool objectAt(const std::string& universalName, const platform::InetAddress& peer);
    // Prints that a request was refused for where it came from (the same line for the same
    // address at most once a second, see RefusalLog).
    void refused(std::string_view what, const std::string& detail, const platform::InetAddress& peer);

    server::ServerManagement& server_;
    ChannelBackplaneImpl& channelBackplane_;
    const int32_t serverPort_;
    const std::string serverPeerInfoString_;
    std::unique_ptr<util::SocketManager> socketManager_;
    std::unique_ptr<util::VeltraThread> clientCommandThread_;

    platform::RefusalLog refusals_;        // of requests (refused)
    platform::RefusalLog failedRequests_;  // of requests that failed
    std::mutex carryingOut_;  // held while a request is carried out
    std::mutex stopLock_;     // guards destroyed_
    std::condition_variable stopping_;
    bool destroyed_ = false;
    // Stopped once the accepting thread has ended.
    std::unique_ptr<RequestPool> requests_;
};

}  // namespace kqm::veltra::comm
