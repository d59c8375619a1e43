#include <gtest/gtest.h>

#include <SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ShellScreenTest.h"
#include "kqm/veltra/comm/Constants.h"
#include "platform/Value.h"
#include "support/Eventually.h"
#include "support/LanHost.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/GameDescriptor.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/screens/JoinMulti.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace {

using vrk::ge::GameDescriptor;
using vrk::ge::Mgr;
using vrk::ge::event::SystemEvent;
using vrk::ge::gui::VButton;
using vrk::ge::gui::VComponent;
using vrk::ge::id::ShellID;
using vrk::ge::screens::JoinMulti;

// The system events that reach the event manager's processors: id and string.
class SystemSpy : public vrk::ge::event::EventProcessor {
public:
    bool processSystemEvent(const std::shared_ptr<SystemEvent>& e) override {
        std::lock_guard lock(mLock);
        sent.emplace_back(e->getID(), e->getPayloadString().value_or(""));
        return false;
    }
    bool processGameEvent(const std::shared_ptr<vrk::ge::event::GameEvent>&) override { return false; }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>&) override { return false; }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return false; }
    bool flushEvents() override { return false; }
    // The events of the id that came, their strings in order.
    std::vector<std::string> of(int32_t id) {
        std::lock_guard lock(mLock);
        std::vector<std::string> out;
        for (const auto& [i, s] : sent)
            if (i == id) out.push_back(s);
        return out;
    }

private:
    std::mutex mLock;
    std::vector<std::pair<int32_t, std::string>> sent;
};

// A screen in place of the pre-game room: it counts its showings.
class RoomStandIn : public vrk::ge::gui::VContainer {
public:
    int shown = 0;
    void doVisibleSetup() override { ++shown; }
};

std::shared_ptr<GameDescriptor> record(const std::string& name, int32_t scenario) {
    auto r = std::make_shared<GameDescriptor>();
    r->mName = name;
    r->mScenario = scenario;
    r->mLength = 1;
    r->mDifficulty = 2;
    r->mAISetting = 3;
    r->mMaxPlayers = 6;
    r->mCurrentPlayers = 2;
    return r;
}

std::string shell(int32_t id) { return vrk::ge::util::StrMgr::getTable("Shell")->get(id).value_or(""); }

// The join screen shown over the main menu as the menu's join entry shows it, with the LAN
// finder on free loopback ports and no network roles (every connection fails at once).
// Free ports for the LAN finder, taken before the game starts with them.
struct LanPorts {
    const int32_t findPort = test::freeUdpPort();
    const int32_t infoPort = test::freeUdpPort();
};

class JoinScreenTest : protected LanPorts, public shelltest::ShellScreenTest {
protected:
    JoinScreenTest()
        : ShellScreenTest({"-name", "Ann", "-lan_find_port", std::to_string(findPort), "-lan_info_port",
                           std::to_string(infoPort), "-lan_broadcast_address", "127.255.255.255"}) {}
    void SetUp() override {
        previous = vrk::ge::net::NetworkMgr::installRoleMaker(nullptr);
        kqm::veltra::comm::Constants::setLocalHost(platform::InetAddress::loopback());
        ShellScreenTest::SetUp();
        Mgr::getEventMgr()->addSystemEventProcessor(&sent);
        room = std::make_shared<RoomStandIn>();
        ASSERT_TRUE(room->init());
        room->setID("MULTIPLAYER");
        room->setSize(800, 600);
        room->setAttribute(VComponent::VISIBLE, false);
        h.root()->add(room);
        Mgr::getResourceMgr()->addResource("MULTIPLAYER", room);
        h.root()->calculateCoordinates(true);
        {
            auto lock = join().lockTree();
            vrk::ge::screens::ShellScreens::switchTo(*screen("MAIN"), "JOIN GAME");
        }
        h.runPass();
        ASSERT_EQ(h.visibleScreen(), "JOIN GAME");
    }
    void TearDown() override {
        if (Mgr::getEventMgr()) Mgr::getEventMgr()->removeSystemEventProcessor(&sent);
        ShellScreenTest::TearDown();
        kqm::veltra::comm::Constants::setLocalHost(std::nullopt);
        vrk::ge::net::NetworkMgr::installRoleMaker(previous);
    }

    static JoinMulti& join() { return dynamic_cast<JoinMulti&>(*Mgr::getResourceMgr()->getResource("JOIN GAME")); }
    static std::shared_ptr<VButton> button(const std::string& id) {
        return std::dynamic_pointer_cast<VButton>(join().getComponent(id));
    }
    static std::string status() {
        auto text = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(join().getComponent("ERROR"));
        return text->getText().value_or("");
    }
    // A system event as the network layer raises it, delivered on the event manager's next
    // dispatch.
    void arrives(int32_t id, const std::string& text = "", std::shared_ptr<GameDescriptor> game = nullptr) {
        auto e = text.empty() ? SystemEvent::create(id) : SystemEvent::create(id, text);
        if (game) e->addPayload(platform::Value(game));
        Mgr::getEventMgr()->processSystemEvent(e);
        e->destroy();
        dispatch();
    }
    void dispatch() { h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS); }
    static bool selected(const std::shared_ptr<VButton>& b) {
        return vrk::ge::gui::DisplayBuffer::getSelectedObject(b->getSelectedObjectIndex()) == b;
    }

    std::shared_ptr<vrk::ge::net::RoleMaker> previous;
    std::shared_ptr<RoomStandIn> room;
    SystemSpy sent;
};

// The address test counts dots and nothing else.
TEST(JoinAddressTest, ExactlyThreeDotsMakeAnAddress) {
    const std::pair<const char*, bool> cases[] = {
        {"192.168.0.7", true}, {"...", true},  {"a.b.c.d", true}, {"10.0.7", false},
        {"1.2.3.4.5", false},  {"", false},    {"1.2.3.4:2346", true},
    };
    for (const auto& [address, valid] : cases) EXPECT_EQ(JoinMulti::validIPAddress(address), valid) << address;
}

// Seven games answer, one twice and one without its record: six buttons, one per host, the
// first selected and described; a press on another describes that one, and JOIN connects to
// its host. The connection fails: the status says so and CANCEL JOIN is disabled again.
TEST_F(JoinScreenTest, FoundGamesFillSixButtonsAndJoinConnectsToTheChosenHost) {
    EXPECT_FALSE(button("JOIN 0")->getAttribute(VComponent::ENABLED));
    EXPECT_FALSE(button("CANCEL JOIN")->getAttribute(VComponent::ENABLED));
    EXPECT_EQ(button("JOIN 0")->getMainText(), shell(ShellID::EMPTY));

    std::vector<std::shared_ptr<GameDescriptor>> games;
    for (int i = 0; i < 7; ++i) games.push_back(record("Game " + std::to_string(i), i));
    arrives(SystemEvent::GAME_INFO, "10.0.0.1:2348", games[0]);
    arrives(SystemEvent::GAME_INFO, "10.0.0.9:2348");  // no record: no answer
    arrives(SystemEvent::GAME_INFO, "10.0.0.1:2348", games[0]);
    for (int i = 1; i < 7; ++i) arrives(SystemEvent::GAME_INFO, "10.0.0." + std::to_string(i + 1) + ":2348", games[i]);
    EXPECT_EQ(join().getNumberFound(), JoinMulti::MAX_ADDRESSES);
    for (int i = 0; i < 6; ++i) {
        const auto b = button("JOIN " + std::to_string(i));
        EXPECT_EQ(b->getMainText(), "10.0.0." + std::to_string(i + 1));
        EXPECT_EQ(b->getSecondText(), b->getMainText());
        EXPECT_EQ(b->getHelpText(), b->getMainText() + ":2348");
        EXPECT_TRUE(b->getAttribute(VComponent::ENABLED));
    }
    EXPECT_TRUE(selected(button("JOIN 0")));
    EXPECT_EQ(join().getSelectedGame(), games[0]);

    clickOn("JOIN GAME", "JOIN 2");
    EXPECT_EQ(join().getCurrentIndex(), 2);
    EXPECT_EQ(join().getSelectedGame(), games[2]);
    EXPECT_TRUE(selected(button("JOIN 2")));
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/join_screen_found.png"));

    clickOn("JOIN GAME", "JOIN");
    EXPECT_EQ(status(), shell(ShellID::ERR_TRYING_TO_CONNECT));
    EXPECT_TRUE(button("CANCEL JOIN")->getAttribute(VComponent::ENABLED));
    EXPECT_TRUE(Mgr::getSessionMgr()->isGameValid());
    ASSERT_TRUE(test::eventually([&] {
        h.runPass();
        return status() == shell(ShellID::ERR_CONNECT_FAILED);
    }));
    EXPECT_EQ(sent.of(SystemEvent::CONNECT_START), std::vector<std::string>{"10.0.0.3"});
    EXPECT_FALSE(button("CANCEL JOIN")->getAttribute(VComponent::ENABLED));
    EXPECT_FALSE(h.display().isWaitCursor());
    EXPECT_EQ(h.visibleScreen(), "JOIN GAME");
}

// RADIO 1 joins the typed address, RADIO 0 the chosen game: without one, JOIN says that no
// game is chosen (not that the empty button's text is no address).
TEST_F(JoinScreenTest, AddressModeJoinsTheTypedAddressOnly) {
    clickOn("JOIN GAME", "RADIO 1");
    EXPECT_FALSE(join().isSearchMode());
    clickOn("JOIN GAME", "IP");
    h.type("1.2");
    clickOn("JOIN GAME", "JOIN");
    EXPECT_EQ(status(), shell(ShellID::ERR_IP_ADDRESS_NOT_VALID));
    clickOn("JOIN GAME", "IP");
    h.type(".3.4");
    clickOn("JOIN GAME", "JOIN");
    dispatch();
    EXPECT_EQ(sent.of(SystemEvent::CONNECT_START), std::vector<std::string>{"1.2.3.4"});

    clickOn("JOIN GAME", "RADIO 0");
    EXPECT_TRUE(join().isSearchMode());
    clickOn("JOIN GAME", "JOIN");
    EXPECT_EQ(status(), shell(ShellID::ERR_NO_IP_SELECTED));
    dispatch();
    EXPECT_EQ(sent.of(SystemEvent::CONNECT_START).size(), 1u);
}

// FIND LOCAL asks for a search and empties the buttons; a failed search changes nothing, a
// search over without games says so; CANCEL JOIN gives up the attempt; a connection made
// while the screen is shown leads to the room, one made while it is hidden switches nothing.
TEST_F(JoinScreenTest, SearchCancelAndConnectionOutcomes) {
    arrives(SystemEvent::GAME_INFO, "10.0.0.1:2348", record("Old", 1));
    clickOn("JOIN GAME", "FIND LOCAL");
    EXPECT_EQ(status(), shell(ShellID::ERR_SEARCHING_FOR_LAN));
    EXPECT_EQ(join().getNumberFound(), 0);
    EXPECT_EQ(join().getSelectedGame(), nullptr);
    dispatch();
    EXPECT_EQ(sent.of(SystemEvent::LAN_SEARCH_START).size(), 1u);
    arrives(SystemEvent::LAN_SEARCH_FAIL);
    EXPECT_EQ(status(), shell(ShellID::ERR_SEARCHING_FOR_LAN));
    arrives(SystemEvent::LAN_SEARCH_SUCCEED);
    EXPECT_EQ(status(), shell(ShellID::ERR_NO_GAMES_AVAILABLE));
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/join_screen_none.png"));

    clickOn("JOIN GAME", "RADIO 1");
    clickOn("JOIN GAME", "IP");
    h.type("10.1.1.1");
    clickOn("JOIN GAME", "JOIN");
    ASSERT_TRUE(button("CANCEL JOIN")->getAttribute(VComponent::ENABLED));
    clickOn("JOIN GAME", "CANCEL JOIN");
    EXPECT_EQ(status(), shell(ShellID::ERR_CANCELLED_CONNECT));
    EXPECT_FALSE(button("CANCEL JOIN")->getAttribute(VComponent::ENABLED));
    dispatch();
    EXPECT_EQ(sent.of(SystemEvent::CANCEL_CONNECT).size(), 1u);

    arrives(SystemEvent::CONNECT_SUCCEED, "127.0.0.1:2346");
    EXPECT_EQ(h.visibleScreen(), "MULTIPLAYER");
    EXPECT_EQ(room->shown, 1);
    arrives(SystemEvent::CONNECT_SUCCEED, "127.0.0.1:2346");
    EXPECT_EQ(room->shown, 1);
    EXPECT_EQ(h.visibleScreen(), "MULTIPLAYER");
}

TEST_F(JoinScreenTest, CancelReturnsToTheMainMenu) {
    clickOn("JOIN GAME", "CANCEL");
    h.runPass();
    EXPECT_EQ(h.visibleScreen(), "MAIN");
}

// A hosted game's record is outside input: its name is shown without control characters
// and shortened to the record's box, and a setting outside its range shows "?".
TEST_F(JoinScreenTest, ARecordsNameIsCleanedAndUnknownSettingsShowAQuestionMark) {
    auto game = record(std::string("Ann\x07\x1b's ") + std::string(40, 'x'), 9);
    game->mDifficulty = -1;
    arrives(SystemEvent::GAME_INFO, "10.0.0.1:2348", game);
    test::RecordingVRK2D g;
    join().drawPostViewable(g);
    const std::string drawn = g.take();
    EXPECT_NE(drawn.find("drawString(Ann's xxxxxxxxxxxxx...,363,150)"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("\x07"), std::string::npos);
    EXPECT_NE(drawn.find("drawString(" + shell(ShellID::MULTI_SCENARIO) + ","), std::string::npos);
    EXPECT_NE(drawn.find("drawString(?,"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("drawString(" + vrk::ge::util::StrMgr::get(vrk::ge::id::StringID::GL_MEDIUM).value_or("") + ","),
              std::string::npos);
}

}  // namespace

namespace {

// FIND LOCAL against a game hosted on this machine: the host's finder answers from
// 127.0.0.2 while the search lasts, the screen lists the host once, describes its game, and
// ends the search after its four seconds.
class JoinScreenThreadedTest : public JoinScreenTest {};

TEST_F(JoinScreenThreadedTest, FindLocalListsAHostOnTheLocalNetwork) {
    Mgr::getSessionMgr()->putParameter("scenario", 4);
    test::LanHost host("127.0.0.2", findPort, infoPort);

    clickOn("JOIN GAME", "FIND LOCAL");
    // A second of passes sends the first finds. The answers come on the finder's own thread
    // in their own time, queued for the event manager: the time moves on again only when
    // there is something to deliver, so that the search does not run out meanwhile.
    int passes = 0;
    ASSERT_TRUE(test::eventually([&] {
        if (passes < 10 || Mgr::getEventMgr()->getQueuedSystemEvents() > 0) {
            h.runPass(100);
            ++passes;
        }
        return join().getNumberFound() > 0;
    }));
    ASSERT_EQ(join().getNumberFound(), 1);
    EXPECT_EQ(button("JOIN 0")->getMainText(), "127.0.0.2");
    EXPECT_EQ(button("JOIN 0")->getHelpText(), "127.0.0.2:2348");
    ASSERT_NE(join().getSelectedGame(), nullptr);
    EXPECT_EQ(join().getSelectedGame()->mName, "Ann");
    EXPECT_EQ(join().getSelectedGame()->mScenario, 4);
    for (int i = 0; i < 60 && status() != shell(ShellID::ERR_SEARCHING_FOR_LAN_SUCCEED); ++i) h.runPass(100);
    EXPECT_EQ(status(), shell(ShellID::ERR_SEARCHING_FOR_LAN_SUCCEED));
    EXPECT_EQ(join().getNumberFound(), 1);
}

}  // namespace

namespace {

// The game's own network roles joining an address of this machine where nothing listens
// (a port held bound, not listening): the refusal ends the attempt at once with the failure
// message, not after the minute and a half of "connect_time".
class JoinRefusedThreadedTest : public JoinScreenTest {
protected:
    void SetUp() override {
        JoinScreenTest::SetUp();
        vrk::ge::net::NetworkMgr::installRoleMaker(previous);
        Mgr::getSessionMgr()->putParameter("local_ip_address", "127.0.0.1");
        Mgr::getSessionMgr()->putParameter("connect_time", 90);
        mHeld = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(mHeld, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(mHeld, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t size = sizeof a;
        ASSERT_EQ(::getsockname(mHeld, reinterpret_cast<sockaddr*>(&a), &size), 0);
        mPort = ntohs(a.sin_port);
    }
    void TearDown() override {
        if (mHeld >= 0) ::close(mHeld);
        JoinScreenTest::TearDown();
    }
    int mHeld = -1;
    int32_t mPort = 0;
};

TEST_F(JoinRefusedThreadedTest, JoiningWhereNoGameListensFailsAtOnce) {
    clickOn("JOIN GAME", "RADIO 1");
    clickOn("JOIN GAME", "IP");
    h.type("127.0.0.1:" + std::to_string(mPort));
    clickOn("JOIN GAME", "JOIN");
    EXPECT_EQ(status(), shell(ShellID::ERR_TRYING_TO_CONNECT));
    EXPECT_TRUE(test::eventually([&] {
        h.runPass();
        return status() == shell(ShellID::ERR_CONNECT_FAILED);
    }));
    EXPECT_FALSE(button("CANCEL JOIN")->getAttribute(VComponent::ENABLED));
    EXPECT_EQ(h.visibleScreen(), "JOIN GAME");
}

}  // namespace
