#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

// Whether a server listens on the port within 10 seconds.
bool awaitListening(int32_t port) {
    return test::eventually([&] {
        try {
            platform::TcpSocket::connect(LOOPBACK, port, 1000);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    });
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

// A reliable packet of the longest a request carries, from the sender to the destinations.
CommandOutput longRelay(const std::string& sender, const std::vector<std::string>& destinations, int32_t minorType) {
    const int32_t size = CommandInput::MAX_BLOCK_LENGTH;
    kqm::veltra::comm::Packet packet(sender, 3, minorType, size - 22 - 3 * static_cast<int32_t>(sender.size()));
    CommandOutput request(Constants::CMD_STREAM_RELIABLE_DATA);
    request.writeInt(static_cast<int32_t>(destinations.size()));
    for (const std::string& name : destinations) request.writeUTF(name);
    request.writeBlock(packet.bytes());
    return request;
}

}  // namespace

// The stand-alone server of StandAloneServer.QuietSessionsFailInsteadOfGrowingTheServer, on the
// port that the environment names, until SIGTERM.
TEST(StandAloneServer, DISABLED_Process) {
    const char* port = std::getenv(PORT_VARIABLE);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(Server::main({}, std::stoi(port)), 0);
}

// Thirty-two sessions that never read their joined connections, and an honest client that
// reads each packet before the next is sent, are sent three reliable packets of the longest a
// request carries by a thirty-third session: the stand-alone server (a process of its own) stays within a quarter of a gigabyte
// of memory at its peak. It fails the connections that hold the most of what waits to go out,
// with a line each, before its queues outgrow their budget; the honest client gets every
// packet and goes on being served.
TEST(StandAloneServer, QuietSessionsFailInsteadOfGrowingTheServer) {
    constexpr int32_t QUIET = 32;
    constexpr int32_t HONEST = 40;
    constexpr int32_t SENDER = 41;
    const int32_t port = test::freeTcpPort();
    test::TempFolder folder("stand_alone_quiet");
    const std::string log = folder.file("server.log");
    test::TestProcess server("StandAloneServer.DISABLED_Process", PORT_VARIABLE, std::to_string(port), log);
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(awaitListening(port));

    std::vector<std::unique_ptr<QuietSession>> quiet;
    std::vector<std::string> destinations;
    for (int32_t n = 1; n <= QUIET; ++n) {
        quiet.push_back(std::make_unique<QuietSession>(port, n));
        ASSERT_TRUE(quiet.back()->registered) << n;
        destinations.push_back(user(n));
    }
    std::unique_ptr<ClientSession> honest = Client::createSession(LOOPBACK, port);
    honest->connect(std::nullopt);
    honest->registerObject(userAtOrigin(HONEST));
    test::RecordingChannel heard(*honest, 3);
    destinations.push_back(user(HONEST));
    const QuietSession sender(port, SENDER);
    ASSERT_TRUE(sender.registered);

    const auto relay = [&](const CommandOutput& request) {
        test::RawConnection connection(port);
        connection.send(request);
        // Closed once the server has carried it out.
        connection.untilClosed();
    };
    // What the quiet sessions leave waiting piles up; the honest client's does not.
    for (int32_t minorType = 1; minorType <= 3; ++minorType) {
        relay(longRelay(user(SENDER), destinations, minorType));
        ASSERT_EQ(heard.await(static_cast<size_t>(minorType)).size(), static_cast<size_t>(minorType));
    }
    const std::vector<test::RecordingChannel::Message> got = heard.await(3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].minorType, i + 1);
        EXPECT_EQ(got[i].sender, user(SENDER));
    }
    const int64_t peak = peakResidentBytes(server.pid());
    RecordProperty("server_peak_resident_bytes", std::to_string(peak));
    if (!test::SANITIZED) EXPECT_LT(peak, int64_t{256} << 20);

    // The honest client is still served; the quiet ones were ended.
    relay(longRelay(user(SENDER), {user(HONEST)}, 4));
    EXPECT_EQ(heard.await(4).size(), 4u);
    std::set<std::string> quietEnds;
    for (const auto& session : quiet) {
        EXPECT_TRUE(session->ended());
        quietEnds.insert("127.0.0.1:" + std::to_string(session->joined.socket->getLocalPort()));
    }

    honest->destroy();
    ::kill(server.pid(), SIGTERM);
    EXPECT_EQ(server.wait(std::chrono::seconds(30)), 0);
    // One line for each connection failed to keep the queues within their budget, and only
    // quiet ones among them.
    std::ifstream printed(log);
    const std::string failedLine = "WARNING:  CommandConnection:  Failed the connection to ";
    std::set<std::string> failed;
    for (std::string line; std::getline(printed, line);) {
        if (!line.starts_with(failedLine)) continue;
        const std::string named = line.substr(failedLine.size(), line.find(',') - failedLine.size());
        EXPECT_TRUE(quietEnds.count(named)) << line;
        EXPECT_TRUE(failed.insert(named).second) << line;
    }
    EXPECT_FALSE(failed.empty());
}
