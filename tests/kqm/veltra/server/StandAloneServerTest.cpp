#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kqm/veltra/channels/MotionChannel.h"
#include "kqm/veltra/client/Client.h"
#include "kqm/veltra/client/ClientSessionImpl.h"
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/CommandInput.h"
#include "kqm/veltra/comm/CommandOutput.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/comm/ReliableCommServer.h"
#include "kqm/veltra/comm/RequestPool.h"
#include "kqm/veltra/server/Server.h"
#include "platform/Exceptions.h"
#include "platform/ServerSocket.h"
#include "platform/TcpSocket.h"
#include "support/BackplaneFixtures.h"
#include "support/CommandLinkFixtures.h"
#include "support/Eventually.h"
#include "support/SoakDepth.h"
#include "support/TempFolder.h"
#include "support/TestProcess.h"

using kqm::veltra::channels::MotionChannel;
using kqm::veltra::client::Client;
using kqm::veltra::client::ClientSession;
using kqm::veltra::comm::ChannelBackplaneImpl;
using kqm::veltra::server::Server;

namespace {

const platform::InetAddress LOOPBACK = platform::InetAddress::loopback();

std::string user(int32_t n) { return "127.0.0.1:" + std::to_string(1000 + n); }

// Whether a server listens on the port within a minute: a server of its own process may take
// seconds to start on a loaded machine.
bool awaitListening(int32_t port) {
    return test::eventually(
        [&] {
            try {
                platform::TcpSocket::connect(LOOPBACK, port, 1000);
                return true;
            } catch (const std::exception&) {
                return false;
            }
        },
        std::chrono::seconds(60));
}

kqm::veltra::comm::RegistrationTable userAtOrigin(int32_t n) {
    kqm::veltra::comm::RegistrationTable t;
    t.put("UniversalName", user(n));
    for (const char* key : {"PositionX", "PositionY", "PositionZ"}) t.put(key, "0");
    return t;
}

}  // namespace

// "nonet" clears the backplanes' flag before the session is made: here no session can be
// made, its port being taken, and the flag is cleared all the same. Any other first argument
// is as none. A session that cannot be made ends the server with 1.
TEST(StandAloneServer, NonetClearsTheFlagBeforeTheSessionIsMade) {
    const platform::ServerSocket taken(0);
    struct Case {
        std::vector<std::string> args;
        bool onNetwork;
        std::string printed;  // before the half-made session's lines and the failure
    };
    const Case cases[] = {
        {{"nonet"}, false, "... detected standalone test mode ...\n"},
        {{"nonet", "more"}, false, "... detected standalone test mode ...\n"},
        {{"other", "nonet"}, true, ""},
        {{"NONET"}, true, ""},
        {{}, true, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args.empty() ? "none" : k.args[0]);
        ChannelBackplaneImpl::onNetwork.store(true);
        int status = 0;
        const std::string printed = test::printedBy([&] { status = Server::main(k.args, taken.getLocalPort()); });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(ChannelBackplaneImpl::onNetwork.load(), k.onNetwork);
        EXPECT_TRUE(printed.starts_with(k.printed + "SessionImpl:destroy() IN\n")) << printed;
        EXPECT_NE(printed.find("\nException ServerSessionImpl.main (create server): bind: Address already in use\n"), std::string::npos)
            << printed;
        EXPECT_EQ(printed.find("up and running"), std::string::npos);
    }
    ChannelBackplaneImpl::onNetwork.store(true);
}

namespace {

// What a motion channel hears: "name x".
struct HeardMotion : kqm::veltra::channels::MotionListener {
    void newPositionOrientation(const std::string& name, int64_t, float x, float, float, float, float, float, float) override {
        heard.add(name + " " + std::to_string(static_cast<int>(x)));
    }
    test::Recorded<std::string> heard;
};

}  // namespace

// The stand-alone server on a free port serves two loopback clients: they join and register,
// and the first one's motion update reaches the second through the server. SIGTERM ends it
// with 0, its session destroyed under the clients.
TEST(StandAloneServerThreaded, ServesLoopbackClientsUntilSIGTERM) {
    const int32_t port = test::freeTcpPort();
    testing::internal::CaptureStdout();
    std::future<int> serving = std::async(std::launch::async, [port] { return Server::main({}, port); });
    EXPECT_TRUE(awaitListening(port));

    HeardMotion listener;
    {
        std::vector<std::unique_ptr<ClientSession>> clients;
        for (int32_t n = 1; n <= 2; ++n) {
            clients.push_back(Client::createSession(LOOPBACK, port));
            clients.back()->connect(std::nullopt);
            clients.back()->registerObject(userAtOrigin(n));
        }
        MotionChannel sending(*clients[0]);
        MotionChannel hearing(*clients[1]);
        hearing.addMotionListener(&listener);
        // The second user is in the first one's relay list once the second client is told
        // of the first user.
        EXPECT_TRUE(test::eventually([&] {
            return clients[0]->getProximityGroup()->size() == 1 && clients[1]->getClientWorldObjectDescriptor(user(1)) != nullptr;
        }));
        sending.sendPositionOrientation(*clients[0]->getProximityGroup(), user(1), 3, 0, 0, 1, 0, 0, 0);
        EXPECT_EQ(listener.heard.await(1), std::vector<std::string>{user(1) + " 3"});

        ::kill(::getpid(), SIGTERM);
        EXPECT_EQ(serving.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        for (const auto& client : clients) client->destroy();
    }
    EXPECT_EQ(serving.get(), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    const size_t up = printed.find("... up and running ...\n");
    EXPECT_NE(up, std::string::npos) << printed;
    EXPECT_EQ(printed.find("standalone test mode"), std::string::npos);
    EXPECT_LT(up, printed.find("ServerSessionImpl:  destroy with error code 0\n")) << printed;
}

namespace {

using kqm::veltra::comm::CommandInput;
using kqm::veltra::comm::CommandOutput;
using kqm::veltra::comm::Constants;

constexpr const char* PORT_VARIABLE = "TARVEL_STAND_ALONE_PORT";

// The process's peak resident memory in bytes (VmHWM), 0 when it cannot be read.
int64_t peakResidentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}

// A session joined on a connection of its own from loopback, its user n registered, that reads
// nothing of its joined connection after the join's answer: what the server writes to it waits.
struct QuietSession {
    QuietSession(int32_t port, int32_t n) : joined(port) {
        joined.send(test::joinCommand("127.0.0.1", 4000 + n));
        const int32_t sessionID = CommandInput(*joined.socket, std::nullopt).readInt();
        test::RawConnection registration(port);
        CommandOutput request(Constants::CMD_REGISTER_WORLD_OBJECT);
        request.writeInt(sessionID);
        userAtOrigin(n).write(request);
        registration.send(request);
        registered = CommandInput(registration.untilClosed()).readInt() == 1;
    }
    // Whether the server has ended the connection: what the kernel holds of it is read, and
    // the end or a reset follows within a few seconds.
    bool ended() {
        std::vector<uint8_t> buffer(1 << 20);
        joined.socket->setReadTimeout(3000);
        try {
            while (joined.socket->read(buffer) > 0) {
            }
        } catch (const platform::SocketTimeoutException&) {
            return false;
        } catch (const platform::IOException&) {
        }
        return true;
    }
    test::RawConnection joined;
    bool registered = false;
};

// A session like QuietSession that reads its joined connection at the pace of a client on a
// slow network, PACE_BYTES in PACE_MILLIS, on a thread of its own: honest, but slower than a
// sender on loopback, so that what it is sent waits part sent. Held up (a loaded machine), it
// takes what waited at once, up to a second's worth, as a client would find it waiting at the
// end of its network. The thread alone keeps what it read and takes each command from it once
// the command has come whole; the test sees only what came of it, so that nothing the test
// asks holds up the reading, which the server gives JOINED_WRITE_TIME_LIMIT.
class PacedSession {
public:
    static constexpr size_t PACE_BYTES = 64 * 1024;
    static constexpr int32_t PACE_MILLIS = 10;

    PacedSession(int32_t port, int32_t n) : session_(port, n), reader_([this] { read(); }) {}
    ~PacedSession() {
        stopping_ = true;
        reader_.join();
    }
    bool registered() const { return session_.registered; }
    size_t bytesRead() const { return count_.load(); }
    bool ended() const { return ended_.load(); }
    // The reliable packets of channel 3 that came whole so far, as their minor types in order.
    std::vector<int32_t> packets() { return minorTypes_.all(); }

private:
    void read() {
        using Clock = std::chrono::steady_clock;
        std::vector<uint8_t> buffer(PACE_BYTES);
        std::vector<uint8_t> unparsed;
        session_.joined.socket->setReadTimeout(200);
        // When the pace lets the next read begin.
        Clock::time_point due = Clock::now();
        while (!stopping_) {
            std::this_thread::sleep_until(due);
            int32_t n = 0;
            try {
                n = session_.joined.socket->read(buffer);
            } catch (const platform::SocketTimeoutException&) {
                due = Clock::now();
                continue;
            } catch (const platform::IOException&) {
                n = -1;
            }
            if (n < 0) {
                ended_ = true;
                return;
            }
            unparsed.insert(unparsed.end(), buffer.begin(), buffer.begin() + n);
            unparsed.erase(unparsed.begin(), unparsed.begin() + static_cast<std::ptrdiff_t>(takeCommands(unparsed)));
            count_ += static_cast<size_t>(n);
            due = std::max(due, Clock::now() - std::chrono::seconds(1)) +
                  std::chrono::microseconds(int64_t{n} * PACE_MILLIS * 1000 / int64_t{PACE_BYTES});
        }
    }

    // Takes the commands that have come whole at the start of the bytes, one at a time, and
    // answers how many bytes they took.
    size_t takeCommands(std::span<const uint8_t> bytes) {
        CommandInput in(bytes);
        size_t taken = 0;
        try {
            for (;;) {
                const int32_t code = in.readInt();
                const auto skipNames = [&in](int32_t n) {
                    for (int32_t i = 0; i < n; ++i) in.readUTF();
                };
                if (code == Constants::CMD_STREAM_RELIABLE_DATA) {
                    kqm::veltra::comm::Packet packet(*wholeBlock(in), LOOPBACK);
                    const kqm::veltra::comm::Packet::Header header = packet.readHeader();
                    if (header.majorType == 3) minorTypes_.add(header.minorType);
                } else if (code == Constants::CMD_EVENT_REQUEST) {
                    skipNames(2);
                    wholeBlock(in);
                } else if (code == Constants::CMD_ADD_PROXIMITY_PEER) {
                    skipNames(2);
                } else if (code == Constants::CMD_NEW_WORLD_OBJECT) {
                    skipNames(4);
                    for (int32_t i = 0; i < 7; ++i) in.readFloat();
                } else {
                    skipNames(1);
                }
                taken = bytes.size() - in.available();
            }
        } catch (const platform::IOException&) {
            // The command that is still on its way.
        }
        return taken;
    }

    // The next block, once all of it is there (EOFException before): a block of 16 MiB on its
    // way is not copied again at every read.
    static std::optional<std::vector<uint8_t>> wholeBlock(CommandInput& in) {
        const int32_t n = in.readInt();
        if (n > 0 && in.available() < static_cast<size_t>(n)) throw platform::EOFException("part of a block");
        if (n < 0) return std::nullopt;
        return in.readBytes(n);
    }

    QuietSession session_;
    test::Recorded<int32_t> minorTypes_;
    std::atomic<size_t> count_{0};
    std::atomic<bool> ended_{false};
    std::atomic<bool> stopping_{false};
    std::thread reader_;
};

// The stand-alone server of the cases below, a process of its own, on a free port; its output
// goes to a file.
struct ServerProcess {
    ServerProcess()
        : folder("stand_alone_server"),
          log(folder.file("server.log")),
          process("StandAloneServer.DISABLED_Process", PORT_VARIABLE, std::to_string(port), log) {}
    // How a line begins that tells a connection was failed to keep the queued writes within
    // their budget; the connection's address follows.
    static constexpr std::string_view FAILED_LINE = "WARNING:  CommandConnection:  Failed the connection to ";
    // Ends the server (SIGTERM) and answers the connections that its lines tell were failed to
    // keep the queued writes within their budget (FAILED_LINE), by address.
    std::set<std::string> stopAndListFailed() {
        ::kill(process.pid(), SIGTERM);
        EXPECT_EQ(process.wait(std::chrono::seconds(60)), 0) << warnings();
        std::ifstream printed(log);
        std::set<std::string> failed;
        for (std::string line; std::getline(printed, line);) {
            if (!line.starts_with(FAILED_LINE)) continue;
            const std::string named = line.substr(FAILED_LINE.size(), line.find(',') - FAILED_LINE.size());
            EXPECT_TRUE(failed.insert(named).second) << line;
        }
        return failed;
    }
    // The lines that the server printed so far that hold the text.
    size_t count(const std::string& text) const {
        std::ifstream printed(log);
        size_t n = 0;
        for (std::string line; std::getline(printed, line);) n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    // The warnings and failures that the server printed so far, for a failing check's message.
    std::string warnings() const {
        std::ifstream printed(log);
        std::string lines;
        for (std::string line; std::getline(printed, line);)
            if (line.find("WARNING") != std::string::npos || line.find("Exception") != std::string::npos ||
                line.find("exception") != std::string::npos)
                lines += line + "\n";
        return lines;
    }
    const int32_t port = test::freeTcpPort();
    test::TempFolder folder;
    const std::string log;
    test::TestProcess process;
};

}  // namespace

// The stand-alone server of the StandAloneServer cases below, on the port that the environment
// names, until SIGTERM.
TEST(StandAloneServer, DISABLED_Process) {
    const char* port = std::getenv(PORT_VARIABLE);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(Server::main({}, std::stoi(port)), 0);
}

// Thirty-two sessions that never read their joined connections, and an honest session that
// reads at the pace of a slow network, are sent three reliable packets of the longest a request
// carries by a thirty-third session; the third is sent once the honest one is half-way through
// the first, so that it has at most part of the first and the second to go out. The stand-alone
// server (a process of its own) stays within a quarter of a gigabyte of memory at its peak: it
// fails the quiet connections, with a line each, before its queues outgrow their budget, and
// fails none that reads, whose failure would free nothing the quiet ones hold; the honest
// session gets every packet once and goes on being served.
TEST(StandAloneServer, QuietSessionsFailInsteadOfGrowingTheServer) {
    constexpr int32_t QUIET = 32;
    constexpr int32_t HONEST = 40;
    constexpr int32_t SENDER = 41;
    ServerProcess server;
    ASSERT_TRUE(server.process.started());
    ASSERT_TRUE(awaitListening(server.port));

    std::vector<std::unique_ptr<QuietSession>> quiet;
    std::vector<std::string> destinations;
    for (int32_t n = 1; n <= QUIET; ++n) {
        quiet.push_back(std::make_unique<QuietSession>(server.port, n));
        ASSERT_TRUE(quiet.back()->registered) << n;
        destinations.push_back(user(n));
    }
    PacedSession honest(server.port, HONEST);
    ASSERT_TRUE(honest.registered());
    destinations.push_back(user(HONEST));
    const QuietSession sender(server.port, SENDER);
    ASSERT_TRUE(sender.registered);

    // What the quiet sessions leave waiting piles up; the honest session's goes as it reads.
    test::deliver(server.port, test::longRelay(user(SENDER), destinations, 1));
    test::deliver(server.port, test::longRelay(user(SENDER), destinations, 2));
    const size_t halfway = static_cast<size_t>(CommandInput::MAX_BLOCK_LENGTH) * 17 / 32;
    ASSERT_TRUE(test::eventually([&] { return honest.ended() || honest.bytesRead() >= halfway; }, std::chrono::seconds(60)))
        << honest.bytesRead() << " bytes read\n" << server.warnings();
    ASSERT_FALSE(honest.ended()) << "after " << honest.bytesRead() << " bytes\n" << server.warnings();
    test::deliver(server.port, test::longRelay(user(SENDER), destinations, 3));
    // Each quiet connection has been failed once the honest session has read past the first two
    // packets (and the short commands before them, well within 64 KiB each): by the budget as
    // the third relay is carried out, before any of it goes out (its pieces would take the total
    // past the budget while the quiet ones hold the first two), or by the writes' time limit
    // before that, where a slow run left them stuck that long. Without the budget they would
    // wait out that limit, seconds after the honest session had read that far.
    const size_t pastTheSecond = 2 * (static_cast<size_t>(CommandInput::MAX_BLOCK_LENGTH) + 64 * 1024);
    ASSERT_TRUE(test::eventually([&] { return honest.ended() || honest.bytesRead() > pastTheSecond; }, std::chrono::seconds(60)))
        << honest.bytesRead() << " bytes read\n" << server.warnings();
    const std::string timedOutLine = "Exception CommandConnection.write (to 127.0.0.1):  write timed out";
    EXPECT_GE(server.count(std::string(ServerProcess::FAILED_LINE)) + server.count(timedOutLine), static_cast<size_t>(QUIET))
        << server.warnings();
    EXPECT_TRUE(test::eventually([&] { return honest.ended() || honest.packets().size() >= 3; }, std::chrono::seconds(60)));
    ASSERT_FALSE(honest.ended()) << "after " << honest.bytesRead() << " bytes\n" << server.warnings();
    const int64_t peak = peakResidentBytes(server.process.pid());
    RecordProperty("server_peak_resident_bytes", std::to_string(peak));
    if (!test::SANITIZED) EXPECT_LT(peak, int64_t{256} << 20);

    // The honest session is still served; the quiet ones were ended.
    test::deliver(server.port, test::longRelay(user(SENDER), {user(HONEST)}, 4));
    EXPECT_TRUE(test::eventually([&] { return honest.ended() || honest.packets().size() >= 4; }, std::chrono::seconds(60)));
    EXPECT_EQ(honest.packets(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(honest.ended()) << "after " << honest.bytesRead() << " bytes\n" << server.warnings();
    std::set<std::string> quietEnds;
    for (const auto& session : quiet) {
        EXPECT_TRUE(session->ended());
        quietEnds.insert("127.0.0.1:" + std::to_string(session->joined.socket->getLocalPort()));
    }

    // The connections failed to keep the queues within their budget are quiet ones only.
    const std::set<std::string> failed = server.stopAndListFailed();
    RecordProperty("quiet_sessions_failed_by_the_time_limit", std::to_string(server.count(timedOutLine)));
    for (const std::string& named : failed) EXPECT_TRUE(quietEnds.count(named)) << named;
}

// A sender relays three packets of the longest a request carries, each naming one session 255
// times, to a session that reads at full speed: the server sends it each packet once (a packet
// relayed to it after them arrives fourth) and never fails its connection.
TEST(StandAloneServer, ARelayNamingOneSessionManyTimesSendsItEachPacketOnce) {
    constexpr int32_t READER = 40;
    constexpr int32_t SENDER = 41;
    ServerProcess server;
    ASSERT_TRUE(server.process.started());
    ASSERT_TRUE(awaitListening(server.port));
    std::unique_ptr<ClientSession> reader = Client::createSession(LOOPBACK, server.port);
    reader->connect(std::nullopt);
    reader->registerObject(userAtOrigin(READER));
    test::RecordingChannel heard(*reader, 3);
    const QuietSession sender(server.port, SENDER);
    ASSERT_TRUE(sender.registered);

    const std::vector<std::string> listed(kqm::veltra::comm::ReliableCommServer::MAX_DESTINATIONS, user(READER));
    // Each relay once the one before has arrived: the server ends a relay's connection when it
    // has read it, and relays sent faster than any reader reads would pass the write budget
    // whatever the server sent for each.
    for (int32_t minorType = 1; minorType <= 3; ++minorType) {
        test::deliver(server.port, test::longRelay(user(SENDER), listed, minorType));
        ASSERT_EQ(heard.await(static_cast<size_t>(minorType)).size(), static_cast<size_t>(minorType));
    }
    test::deliver(server.port, test::longRelay(user(SENDER), {user(READER)}, 4));
    std::vector<int32_t> minorTypes;
    for (const test::RecordingChannel::Message& message : heard.await(4)) minorTypes.push_back(message.minorType);
    RecordProperty("packets_sent_to_the_reader", std::to_string(minorTypes.size()));
    EXPECT_EQ(minorTypes, (std::vector<int32_t>{1, 2, 3, 4}));

    reader->destroy();
    EXPECT_EQ(server.stopAndListFailed(), std::set<std::string>{});
}

namespace {

// A connection started from the address to the port on loopback, its handshake left to the
// system; closed when it goes.
struct Started {
    Started(const platform::InetAddress& from, int32_t port) : fd(test::startConnection(from, port)) {
        EXPECT_GE(fd, 0) << std::strerror(errno);
    }
    ~Started() {
        if (fd >= 0) ::close(fd);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    // Whether the handshake has completed.
    bool connected() const {
        pollfd polled{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        return ::poll(&polled, 1, 0) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }

    int fd;
};

}  // namespace

// The stand-alone server stopped, as a machine that gives its accepting thread no core for a
// while, is sent as many connections as its pool holds and lets go of at once (a flood whose
// connections the pool closes or makes room for, reopened as they close), and an honest
// request after them: the system completes every handshake meanwhile, the honest one's too,
// which then waits for no retry of its own system (a second or more), and it is answered once
// the server goes on. What is measured is the system's queue, not the time anything takes.
TEST(StandAloneServer, AStoppedServersListeningQueueHoldsAFloodAndAnHonestRequestAfterIt) {
    const int32_t port = test::freeTcpPort();
    test::TempFolder folder("stand_alone_backlog");
    test::TestProcess server("StandAloneServer.DISABLED_Process", PORT_VARIABLE, std::to_string(port), folder.file("server.log"));
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(awaitListening(port));

    server.stop();
    // A place is left for the connection of awaitListening, which the server may not have
    // accepted yet.
    using kqm::veltra::comm::RequestPool;
    std::vector<std::unique_ptr<Started>> flood;
    for (int32_t i = 0; i < RequestPool::MAX_CONNECTIONS + RequestPool::MAX_GIVING_UP - 2; ++i)
        flood.push_back(std::make_unique<Started>(platform::InetAddress(0x7F000009u), port));
    const Started honest(platform::InetAddress(0x7F000004u), port);
    const auto allConnected = [&] {
        return honest.connected() && std::all_of(flood.begin(), flood.end(), [](const auto& c) { return c->connected(); });
    };
    EXPECT_TRUE(test::eventually(allConnected, std::chrono::seconds(5)));
    const auto connectedCount = std::count_if(flood.begin(), flood.end(), [](const auto& c) { return c->connected(); });
    RecordProperty("connected_while_stopped", std::to_string(connectedCount + (honest.connected() ? 1 : 0)));
    server.resume();

    CommandOutput request(Constants::CMD_GET_INDIVIDUAL);
    request.writeUTF(std::string(Constants::SERVER_UNIVERSAL_NAME));
    ASSERT_TRUE(test::eventually([&] { return honest.connected(); }, std::chrono::seconds(30)));
    const std::vector<uint8_t> bytes = request.bytes();
    ASSERT_EQ(::send(honest.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    std::vector<uint8_t> reply;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        pollfd polled{honest.fd, POLLIN, 0};
        ASSERT_LT(std::chrono::steady_clock::now(), end) << reply.size() << " bytes of the answer";
        if (::poll(&polled, 1, 100) != 1) continue;
        uint8_t chunk[256];
        const ssize_t n = ::recv(honest.fd, chunk, sizeof chunk, 0);
        ASSERT_GE(n, 0) << std::strerror(errno);
        if (n == 0) break;
        reply.insert(reply.end(), chunk, chunk + n);
    }
    EXPECT_EQ(CommandInput(reply).readUTF().rfind("udp:", 0), 0u);

    flood.clear();
    ::kill(server.pid(), SIGTERM);
    EXPECT_EQ(server.wait(std::chrono::seconds(30)), 0);
}
