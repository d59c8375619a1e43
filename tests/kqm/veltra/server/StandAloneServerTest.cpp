#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "kqm/veltra/channels/MotionChannel.h"
#include "kqm/veltra/client/Client.h"
#include "kqm/veltra/client/ClientSessionImpl.h"
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/server/Server.h"
#include "platform/ServerSocket.h"
#include "platform/TcpSocket.h"
#include "support/CommandLinkFixtures.h"
#include "support/Eventually.h"

using kqm::veltra::channels::MotionChannel;
using kqm::veltra::client::Client;
using kqm::veltra::client::ClientSession;
using kqm::veltra::comm::ChannelBackplaneImpl;
using kqm::veltra::server::Server;

namespace {

const platform::InetAddress LOOPBACK = platform::InetAddress::loopback();

std::string user(int32_t n) { return "127.0.0.1:" + std::to_string(1000 + n); }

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
    EXPECT_TRUE(test::eventually([&] {
        try {
            platform::TcpSocket::connect(LOOPBACK, port, 1000);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }));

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
