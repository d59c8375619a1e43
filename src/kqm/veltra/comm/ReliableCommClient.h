#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kqm/veltra/comm/CommandLinks.h"
#include "platform/InetAddress.h"
#include "platform/TcpSocket.h"

namespace kqm::veltra::client {
class ClientManagement;
}
namespace kqm::veltra::notifiers {
class FatalErrorInternalNotifier;
class UDPPeerPacketNotifier;
}
namespace kqm::veltra::util {
class NotificationDirectoryImpl;
class VeltraThread;
}

namespace kqm::veltra::comm {

class ChannelBackplaneImpl;
class CommandInput;
class CommandOutput;
class GroupIndividual;
class GroupProximity;
class RegistrationTable;

// The client end of the command link, owned by the client's backplane.
//
// Requests: each opens a fresh connection to the server's command port from this machine's
// address (Constants::LOCAL_HOST, so that the server sees the address the client joined
// with), writes its command in one write, reads the reply where there is one and closes the
// connection, on success and failure alike. A request without a reply (an event request, a
// reliable packet, a leave, an unregistration) waits for the server to end the connection:
// the end of the stream says that the server took it, a reset that it did not (it was
// refused or given up unread, see ReliableCommServer), and the request fails so that the
// caller may send it again; when neither comes within TIME_LIMIT (the server is stopped), a
// line says so and the request counts as sent, since the server reads it when it goes on.
// The connection, the write and the reply each have TIME_LIMIT; failures of the connection
// come out as platform::IOException, refusals as the failures each operation names. Requests
// run on the caller's thread and may overlap.
//
// The join: its connection stays open as the joined connection, on which only the server
// writes, and the reader thread "Veltra.comm.ServerCommand" carries out the server's
// commands (carryOutCommand) without a time limit between them. A failure ends the reader,
// an unknown command code too, since the stream is out of step from then on: it prints the
// failure, closes the joined connection and tells the fatal-error-internal notifier, whose
// listener (the client session) destroys itself; the notification is the reader's last act.
//
// destroy stops the reader by its stop flag and by closing the joined connection, which
// wakes its read; it may run on any thread, the reader's own included. The client must not
// be freed on its reader thread.
class ReliableCommClient final : public ClientCommandLink {
public:
    static constexpr int32_t DEFAULT_PORT = 11011;
    static constexpr std::string_view THREAD_NAME = "Veltra.comm.ServerCommand";
    // Milliseconds that a request's connect, its write and its reply may each take.
    static constexpr int32_t TIME_LIMIT = 10000;

    // Opens nothing. The notifiers come from the directory; the proximity group is the
    // client session's.
    ReliableCommClient(client::ClientManagement& client, ChannelBackplaneImpl& backplane, int32_t clientPort,
                       util::NotificationDirectoryImpl& directory, std::shared_ptr<GroupProximity> proximity);
    ReliableCommClient(const ReliableCommClient&) = delete;
    ReliableCommClient& operator=(const ReliableCommClient&) = delete;
    // Destroys it when that has not been done.
    ~ReliableCommClient() override;

    // The session id the join answered; -1 before.
    int32_t sessionID() const { return sessionID_.load(); }

    // Both store the server's host first, and the port when it is above 0. A refusal forgets
    // the host, so that the next request fails until a new authenticate or join.
    // authenticate: util::AuthenticationException for the answer -2, util::ServerException for
    // another negative one.
    void authenticate(const platform::InetAddress& host, int32_t port, const std::optional<std::vector<uint8_t>>& credentials);
    // joinWorld: the answer is the session id; platform::UnknownHostException for -3,
    // AuthenticationException for -2, ServerException for another negative answer. On
    // success the reader starts (a reader of an earlier join is destroyed first).
    void joinWorld(const platform::InetAddress& host, int32_t port, float visibilityRange, int32_t sprayCapacity,
                   int64_t latency, const std::optional<std::vector<uint8_t>>& credentials);
    // Destroys the reader and the joined connection, then tells the server; the session id
    // stays.
    void leaveWorld();
    // util::ServerException when the server answers -1.
    void registerWorldObject(const RegistrationTable& properties);
    void unregisterWorldObject(const std::string& universalName);
    // The peer that the server names for the universal name; none when the server names none
    // (it ends the connection unanswered) and (after a printed line) when its peer
    // information does not parse. A request that failed (refused, reset, timed out) throws.
    std::shared_ptr<GroupIndividual> getIndividual(const std::string& universalName);

    // The servlet's answer, none for -1; platform::IllegalArgumentException
    // "Servlet <name> not registered on server" for -2.
    std::optional<std::vector<uint8_t>> servletRequest(const std::string& requester, const std::string& servletName,
                                                       const std::optional<std::vector<uint8_t>>& data) override;
    void eventRequest(const std::string& sender, const std::string& receiverName,
                      const std::optional<std::vector<uint8_t>>& payload) override;
    void streamReliableData(const std::vector<std::string>& destinations, std::span<const uint8_t> packet) override;
    // Local delivery to the backplane's event receiver of the name; a request for a receiver
    // the backplane lacks is printed and dropped.
    void eventRequest_(const std::string& sender, const std::string& receiverName,
                       const std::optional<std::vector<uint8_t>>& payload);

    // Reads one server command from in and carries it out; a reliable packet takes from as
    // its source. An unknown command code is an IOException
    // "Illegal server command (ReliableCommClient.run):  [<code>]"; failures of the read and
    // of the handlers pass out. The reader's step, and what tests and fuzzing feed bytes to.
    void carryOutCommand(CommandInput& in, const platform::InetAddress& from);

    // "ReliableCommClient:  destroy with error code <code>\n", and a line for each close that
    // failed. A second call, or one before any join, reports the first line only.
    std::string destroy(int32_t errorCode) override;

private:
    // The reader's loop over the joined connection, read through the input.
    void run(util::VeltraThread& thread, platform::TcpSocket& connection, CommandInput& in);
    void addProximityPeer(const std::string& name, const std::string& peerInformation);
    std::shared_ptr<GroupIndividual> parsePeerInfoString(const std::string& name, const std::string& text);
    // A fresh connection to the server; IOException when no host is known.
    std::unique_ptr<platform::TcpSocket> openServerConnection();
    // Sends the command on a fresh connection, reads the reply with readReply (nothing for
    // none) and closes the connection.
    template <class ReadReply>
    auto request(const CommandOutput& command, ReadReply&& readReply);
    void send(const CommandOutput& command);
    // Stores the host, and the port when above 0.
    void storeServer(const platform::InetAddress& host, int32_t port);
    void forgetServer();

    client::ClientManagement& client_;
    ChannelBackplaneImpl& channelBackplane_;
    const int32_t clientPort_;
    std::shared_ptr<notifiers::UDPPeerPacketNotifier> udpPeerPacketNotifier_;
    std::shared_ptr<notifiers::FatalErrorInternalNotifier> fatalErrorInternalNotifier_;
    std::shared_ptr<GroupProximity> groupProximity_;
    std::atomic<int32_t> sessionID_{-1};

    mutable std::mutex lock_;  // guards the fields below
    int32_t serverPort_ = DEFAULT_PORT;
    std::optional<platform::InetAddress> serverHostAddress_;
    std::shared_ptr<platform::TcpSocket> serverCommandSocket_;
    std::unique_ptr<util::VeltraThread> serverCommandThread_;
    // A reader thread destroyed on its own thread, kept until it can be freed elsewhere.
    // Declared last, so that a client freed while that reader finishes waits for it first.
    std::unique_ptr<util::VeltraThread> retiredThread_;
};

}  // namespace kqm::veltra::comm
