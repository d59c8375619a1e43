#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "NetFixture.h"
#include "kqm/veltra/comm/Constants.h"
#include "platform/InetAddress.h"
#include "platform/Time.h"
#include "support/LanHost.h"
#include "support/SerialFixture.h"
#include "support/TempFolder.h"
#include "support/TestProcess.h"
#include "support/TestResolver.h"
#include "vrk/ge/GameDescriptor.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/net/GameInfoMgr.h"

namespace nettest {
namespace {

using vrk::ge::event::SystemEvent;
using vrk::ge::net::GameInfoMgr;

constexpr const char* HOST_VARIABLE = "TARVEL_LAN_HOST";
constexpr const char* HOST_ADDRESS = "127.0.0.2";
constexpr const char* HOST_NAME = "Ada";

// What the host process is told: its ports and the folder where it says it is ready and
// is told to stop.
struct HostConfig {
    int32_t findPort = 0;
    int32_t infoPort = 0;
    std::string folder;

    std::string toText() const { return std::to_string(findPort) + " " + std::to_string(infoPort) + " " + folder; }
    static HostConfig fromText(const std::string& text) {
        HostConfig c;
        std::istringstream in(text);
        in >> c.findPort >> c.infoPort >> c.folder;
        return c;
    }
};

bool exists(const std::string& file) { return std::filesystem::exists(file); }

// A LAN game's host in a process of its own (disabled: only run so): the registry of a
// session named HOST_NAME, and its LAN finder answering from HOST_ADDRESS until it is told
// to stop (at most a minute).
TEST(LanHostProcess, DISABLED_Host) {
    const char* text = std::getenv(HOST_VARIABLE);
    ASSERT_NE(text, nullptr);
    const HostConfig config = HostConfig::fromText(text);
    vrk::ge::Mgr::create();
    vrk::ge::Mgr::getSessionMgr()->putParameter("single_player", false);
    vrk::ge::Mgr::getSessionMgr()->putParameter("name", HOST_NAME);
    vrk::ge::Mgr::getSessionMgr()->putParameter("scenario", 3);
    vrk::ge::Mgr::init();
    {
        test::LanHost host(HOST_ADDRESS, config.findPort, config.infoPort);
        std::ofstream(config.folder + "/ready") << "ready\n";
        test::eventually([&] { return exists(config.folder + "/stop"); }, std::chrono::minutes(1));
    }
    vrk::ge::Mgr::destroy();
}

// A host and a joiner, each a process of its own, on loopback: the joiner's search, asked of
// its network manager as the join screen asks it, broadcasts to 127.255.255.255 and reports
// the host's lobby record, then the search's end.
class LanFinderThreadedTest : public NetFixture {};

TEST_F(LanFinderThreadedTest, AJoinerFindsAHostInAnotherProcess) {
    kqm::veltra::comm::Constants::setLocalHost(platform::InetAddress::loopback());
    test::TempFolder folder{"lan_host"};
    HostConfig config;
    config.findPort = test::freeUdpPort();
    config.infoPort = test::freeUdpPort();
    config.folder = folder.file("");
    session().putParameter("lan_find_port", config.findPort);
    session().putParameter("lan_info_port", config.infoPort);
    session().putParameter("lan_broadcast_address", "127.255.255.255");
    test::TestProcess host("LanHostProcess.DISABLED_Host", HOST_VARIABLE, config.toText(), folder.file("host.log"));
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(eventually([&] { return exists(folder.file("ready")); }));

    EXPECT_TRUE(searchUntilAnswered());
    std::ofstream(folder.file("stop")) << "stop\n";
    EXPECT_EQ(host.wait(std::chrono::seconds(30)), 0);
    kqm::veltra::comm::Constants::setLocalHost(std::nullopt);

    std::lock_guard<std::mutex> lock(recorder.mLock);
    const auto answer = std::find(recorder.ids.begin(), recorder.ids.end(), SystemEvent::GAME_INFO);
    ASSERT_NE(answer, recorder.ids.end());
    const size_t i = static_cast<size_t>(answer - recorder.ids.begin());
    EXPECT_EQ(recorder.strings[i], std::string(HOST_ADDRESS) + ":2348");
    EXPECT_NE(recorder.objects[i].find(HOST_NAME), std::string::npos) << recorder.objects[i];
    EXPECT_EQ(std::count(recorder.ids.begin(), recorder.ids.end(), SystemEvent::LAN_SEARCH_SUCCEED), 1);
    EXPECT_EQ(recorder.ids.back(), SystemEvent::LAN_SEARCH_SUCCEED);
}

// A machine whose own address cannot be resolved, in a process of its own (disabled: only
// run so): the join screen's search, asked of its network manager, logs one line and ends
// with nothing found; a join fails as on any other unreachable address; the process goes
// on to the end of its test.
class UnresolvedHostProcess : public NetFixture {};

TEST_F(UnresolvedHostProcess, DISABLED_SearchesAndJoins) {
    auto resolver = std::make_shared<test::TestResolver>();
    resolver->setLocalHost(std::nullopt);
    test::ScopedResolver scoped(resolver);
    kqm::veltra::comm::Constants::setLocalHost(std::nullopt);
    {
        iotest::LogCapture log;
        post(SystemEvent::LAN_SEARCH_START, "");
        post(SystemEvent::LAN_SEARCH_START, "");
        EXPECT_EQ(log.count("network play is unavailable: this machine's own address cannot be resolved"), 2) << log.text();
    }
    connect("127.0.0.1:2346");
    EXPECT_TRUE(eventually([&] {
        tick();
        const std::vector<int32_t> ids = recorder.idsSeen();
        return std::find(ids.begin(), ids.end(), SystemEvent::CONNECT_FAIL) != ids.end();
    }));
    EXPECT_EQ(network().getClientState(), vrk::ge::net::NetworkConstants::CLIENT_FAILED_CONNECT);
    const std::vector<int32_t> ids = recorder.idsSeen();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), SystemEvent::LAN_SEARCH_SUCCEED), 2);
}

TEST(LanFinderProcess, AMachineWithoutAnAddressOfItsOwnGoesOnWithoutNetworkPlay) {
    test::TempFolder folder{"unresolved_host"};
    test::TestProcess machine("UnresolvedHostProcess.DISABLED_SearchesAndJoins", "TARVEL_UNRESOLVED_HOST", "1",
                              folder.file("machine.log"));
    ASSERT_TRUE(machine.started());
    const int status = machine.wait(std::chrono::seconds(60));
    std::ifstream log(folder.file("machine.log"));
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
}

}  // namespace
}  // namespace nettest
