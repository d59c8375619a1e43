#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/InetAddress.h"
#include "support/CommandLinkFixtures.h"
#include "support/LanHost.h"
#include "support/ScreenHarness.h"
#include "support/TestProcess.h"
#include "support/TempFolder.h"
#include "support/TestResolver.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/InternalContainer.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VDynamicScroll.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/screens/JoinMulti.h"
#include "vrk/ge/screens/Multiplayer.h"
#include "vrk/ge/util/HashVector.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::gui::VComponent;

constexpr const char* ROOM_VARIABLE = "TARVEL_ROOM_PEER";
constexpr const char* HOST_ADDRESS = "127.0.0.1";
constexpr const char* JOINER_ADDRESS = "127.0.0.2";
constexpr auto STEP_LIMIT = std::chrono::seconds(60);

// One machine of the room test: the host or the joiner, the host's game port, the LAN
// finder's two ports and the folder where both write their progress.
struct RoomMachine {
    bool host = false;
    int32_t port = 0;
    int32_t findPort = 0;
    int32_t infoPort = 0;
    std::string folder;

    std::string toText() const {
        return (host ? "1 " : "0 ") + std::to_string(port) + " " + std::to_string(findPort) + " " +
               std::to_string(infoPort) + " " + folder;
    }
    static std::optional<RoomMachine> fromText(const std::string& text) {
        std::istringstream in(text);
        RoomMachine m;
        int flag = 0;
        if (!(in >> flag >> m.port >> m.findPort >> m.infoPort >> m.folder)) return std::nullopt;
        m.host = flag != 0;
        return m;
    }
    std::string notes(bool ofHost) const { return folder + (ofHost ? "/host.notes" : "/joiner.notes"); }
};

bool hasLine(const std::string& file, const std::string& line) {
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
        if (l == line) return true;
    return false;
}

// A machine's script: the harness driven in passes of fake time, each followed by a short
// real pause, so that the network's own threads move on between them.
class Script {
public:
    Script(const RoomMachine& m, test::ScreenHarness& h) : mMachine(m), h(h) {}

    bool until(const std::function<bool()>& done, const char* what) {
        const auto end = std::chrono::steady_clock::now() + STEP_LIMIT;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << (mMachine.host ? "host" : "joiner") << ": no " << what << " in time, on the screen \""
                              << h.visibleScreen() << "\" with " << players() << " players";
                return false;
            }
            h.runPass();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void note(const std::string& line) {
        std::ofstream out(mMachine.notes(mMachine.host), std::ios::app);
        out << line << "\n" << std::flush;
    }
    bool otherNoted(const std::string& line) { return hasLine(mMachine.notes(!mMachine.host), line); }
    bool awaitOther(const std::string& line) {
        return until([&] { return otherNoted(line); }, line.c_str());
    }

    std::shared_ptr<vrk::ge::gui::VContainer> room() const {
        return std::dynamic_pointer_cast<vrk::ge::gui::VContainer>(Mgr::getResourceMgr()->getResource("MULTIPLAYER"));
    }
    std::shared_ptr<VComponent> child(const std::string& id) const { return room()->getComponent(id); }
    bool roomShown() const { return room()->getAttribute(VComponent::VISIBLE); }
    static int32_t players() {
        auto& session = *Mgr::getSessionMgr();
        std::lock_guard<std::recursive_mutex> tables(session.getClientTableLock());
        return session.getClientTable()->size();
    }
    int32_t chatLines() const {
        auto list = std::dynamic_pointer_cast<vrk::ge::gui::VDynamicScroll>(child("CHAT"));
        return list ? list->getInternalContainer()->getComponentCount() : 0;
    }
    bool chosen(const std::string& id) const {
        const auto button = child(id);
        return vrk::ge::gui::DisplayBuffer::getSelectedObject(button->getSelectedObjectIndex()) == button;
    }
    void click(const std::string& screenId, const std::string& id) {
        const auto w = screen(screenId)->getComponent(id);
        ASSERT_TRUE(w) << id;
        h.click(w->getX() + w->getWidth() / 2, w->getY() + w->getHeight() / 2);
        h.run(200);
    }
    std::shared_ptr<vrk::ge::gui::VContainer> screen(const std::string& id) const {
        return std::dynamic_pointer_cast<vrk::ge::gui::VContainer>(Mgr::getResourceMgr()->getResource(id));
    }
    // The frame to compare (the part of it that the area covers, when given), taken once the
    // display has no fade to serve and while the entry's caret is off, as a player sees it
    // every other blink: the blink's phase depends on how long the network took.
    ::testing::AssertionResult matchesGolden(const std::string& path, const std::shared_ptr<VComponent>& entry,
                                             const std::shared_ptr<VComponent>& area = nullptr) {
        const auto picture = [&] { return area ? h.frameOf(*area) : h.frame(); };
        const int32_t x = entry->getX() + 2 - (area ? area->getX() : 0);
        const int32_t y = entry->getY() + entry->getHeight() / 2 - (area ? area->getY() : 0);
        vrk::ge::gui::DisplayBuffer& display = h.display();
        for (int i = 0; i < 40; ++i) {
            const platform::Picture before = picture();
            h.runPass();
            const platform::Picture after = picture();
            const bool noFade = !display.isFadeInRequested() && !display.isFadeOutRequested() && !display.isFadedOut();
            if (noFade && before.pixels() == after.pixels() && after.getPixel(x, y) == 0xFF000000u) break;
        }
        return area ? h.matchesGolden(path, *area) : h.matchesGolden(path);
    }
    void say(const std::string& text) {
        h.type(text);
        h.key(SDLK_RETURN);
        h.runPass();
    }

    bool shows(const std::string& screenId) { return h.visibleScreen() == screenId; }
    // The executive set-up's first candidate and the first quick setting, as each player
    // chooses them: the game screen shows for the companies' placement.
    void toGame() {
        ASSERT_TRUE(until([&] { return shows("EXECUTIVE SETUP"); }, "executive set-up"));
        click("EXECUTIVE SETUP", "PROCEED");
        ASSERT_TRUE(until([&] { return shows("CORPORATION SETUP"); }, "corporation set-up"));
        click("CORPORATION SETUP", "QUICK 1");
        click("CORPORATION SETUP", "START");
        ASSERT_TRUE(until([&] { return shows("GAME"); }, "game screen"));
    }
    std::shared_ptr<vrk::ge::gui::VContainer> chatPanel() const {
        return std::dynamic_pointer_cast<vrk::ge::gui::VContainer>(screen("GAME")->getComponent("CHAT"));
    }
    void openChat() {
        click("GAME", "CHAT BUTTON");
        ASSERT_TRUE(chatPanel()->getAttribute(VComponent::VISIBLE));
    }
    // The lines of the game's chat panel, oldest first.
    std::vector<std::shared_ptr<vrk::ge::gui::VTextComponent>> gameChatLines() const {
        std::vector<std::shared_ptr<vrk::ge::gui::VTextComponent>> out;
        auto box = std::dynamic_pointer_cast<vrk::ge::gui::VDynamicScroll>(chatPanel()->getComponent("TEXT BOX"));
        for (const auto& c : box->getInternalContainer()->getComponents())
            if (auto line = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(c)) out.push_back(line);
        return out;
    }

private:
    const RoomMachine& mMachine;
    test::ScreenHarness& h;
};

void playHost(const RoomMachine& m, test::ScreenHarness& h) {
    Script s(m, h);
    s.click("MAIN", "MULTIPLAYER");
    s.click("MAIN", "MP CREATE");
    ASSERT_TRUE(s.until([&] { return s.roomShown() && s.players() == 1; }, "room of its own"));
    s.note("hosting");
    ASSERT_TRUE(s.until([&] { return s.players() == 2 && s.child("START")->getAttribute(VComponent::ENABLED); },
                        "second player"));
    ASSERT_TRUE(s.awaitOther("in room"));
    s.say("Welcome to the market");
    ASSERT_TRUE(s.until([&] { return s.chatLines() == 2; }, "answer"));
    s.click("MULTIPLAYER", "SCENARIO 3");
    s.click("MULTIPLAYER", "DIFFICULTY 2");
    s.note("set");
    ASSERT_TRUE(s.awaitOther("mirrored"));
    EXPECT_TRUE(s.matchesGolden("vrk/ge/screens/golden/room_peer_host.png", s.child("CHAT ENTRY")));
    s.click("MULTIPLAYER", "START");
    ASSERT_NO_FATAL_FAILURE(s.toGame());
    s.openChat();
    s.note("in game");
    // The joiner's two lines, the second with a name and a colour of its own making: both
    // under the name its connection proved and in its seat's colour, as plain text.
    ASSERT_TRUE(s.until([&] { return s.gameChatLines().size() == 2; }, "the joiner's lines"));
    const auto lines = s.gameChatLines();
    EXPECT_EQ(lines[0]->getText().value_or(""), "[Joe] Buy low, sell high");
    EXPECT_EQ(lines[1]->getText().value_or(""), "[Joe] [Hal] x");
    const vrk::ge::PlayerMgr& players = *Mgr::getPlayerMgr();
    int32_t joe = 0;
    while (joe < players.getNumPlayers() && players.getPlayer(joe)->mName != "Joe") ++joe;
    ASSERT_LT(joe, players.getNumPlayers());
    EXPECT_EQ(dynamic_cast<const vrk::ge::QLZState&>(*Mgr::getGameState()).getSkin(joe), 1);
    for (const auto& line : lines) EXPECT_EQ(line->getTextColor(), vrk::ge::id::GameColor::get(1));
    // The panel alone: the computer seats' corporations are named at random.
    EXPECT_TRUE(s.matchesGolden("vrk/ge/screens/golden/game_chat_peer.png", s.chatPanel()->getComponent("CHAT ENTRY"),
                                s.chatPanel()));
    s.note("read");
}

void playJoiner(const RoomMachine& m, test::ScreenHarness& h) {
    Script s(m, h);
    ASSERT_TRUE(s.awaitOther("hosting"));
    s.click("MAIN", "MULTIPLAYER");
    s.click("MAIN", "MP JOIN");
    // The host is found by the LAN search, chosen and joined; the join screen shows the room.
    auto& join = dynamic_cast<vrk::ge::screens::JoinMulti&>(*Mgr::getResourceMgr()->getResource("JOIN GAME"));
    s.click("JOIN GAME", "FIND LOCAL");
    ASSERT_TRUE(s.until([&] { return join.getNumberFound() == 1; }, "host found on the LAN"));
    s.click("JOIN GAME", "JOIN 0");
    s.click("JOIN GAME", "JOIN");
    auto& room = dynamic_cast<vrk::ge::screens::Multiplayer&>(*s.room());
    ASSERT_TRUE(s.until([&] { return s.roomShown() && s.players() == 2; }, "room with the host"));
    EXPECT_EQ(room.getSkinID(), 1);
    EXPECT_FALSE(room.isGod());
    s.note("in room");
    ASSERT_TRUE(s.until([&] { return s.chatLines() == 1; }, "host's line"));
    s.say("Glad to be here");
    ASSERT_TRUE(s.awaitOther("set"));
    ASSERT_TRUE(s.until(
        [&] {
            auto& session = *Mgr::getSessionMgr();
            return session.getParameterInt("scenario") == 4 && session.getParameterInt("difficulty") == 2 &&
                   s.chosen("SCENARIO 3") && s.chosen("DIFFICULTY 2") && s.chatLines() == 2;
        },
        "host's settings"));
    // The joiner learns of itself and of the host in either order; the list shows the
    // client table's order.
    const bool ownFirst = [] {
        auto& session = *Mgr::getSessionMgr();
        std::lock_guard<std::recursive_mutex> tables(session.getClientTableLock());
        return session.getClientTable()->getKeyAt(0) == platform::Value(session.getMyUniversalName());
    }();
    EXPECT_TRUE(s.matchesGolden(ownFirst ? "vrk/ge/screens/golden/room_peer_joiner.png"
                                         : "vrk/ge/screens/golden/room_peer_joiner_host_first.png",
                                 s.child("CHAT ENTRY")));
    // Only now may the host start: the room goes once START arrives.
    s.note("mirrored");
    ASSERT_NO_FATAL_FAILURE(s.toGame());
    ASSERT_TRUE(s.awaitOther("in game"));
    s.openChat();
    s.say("Buy low, sell high");
    s.say("[Hal] <color 255 0 0>x");
    ASSERT_TRUE(s.until([&] { return s.gameChatLines().size() == 2; }, "own lines"));
    // The host reads them before this machine leaves.
    s.awaitOther("read");
}

// One machine of the test below, in a process of its own (disabled: only run so).
TEST(RoomPeer, DISABLED_Machine) {
    const char* text = std::getenv(ROOM_VARIABLE);
    ASSERT_NE(text, nullptr);
    const std::optional<RoomMachine> m = RoomMachine::fromText(text);
    ASSERT_TRUE(m.has_value()) << text;
    const char* address = m->host ? HOST_ADDRESS : JOINER_ADDRESS;
    auto resolver = std::make_shared<test::TestResolver>();
    resolver->setLocalHost(platform::LocalHost{"peer", *platform::InetAddress::parse(address)});
    test::ScopedResolver scoped(resolver);
    const std::string port = std::to_string(m->port);
    test::ScreenHarness h({"-name", m->host ? "Hal" : "Joe", "-local_ip_address", address, "-local_port", port,
                           "-remote_port", port, "-lan_find_port", std::to_string(m->findPort), "-lan_info_port",
                           std::to_string(m->infoPort), "-lan_broadcast_address", "127.255.255.255"});
    ASSERT_TRUE(h.startedUp()) << h.failure();
    h.run(500);
    if (m->host)
        playHost(*m, h);
    else
        playJoiner(*m, h);
}

// A machine's failures (each with the lines after it) and its log's last lines.
std::string failuresOf(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("Failure") != std::string::npos)
            for (size_t j = i; j < lines.size() && j < i + 6; ++j) text += lines[j] + "\n";
    text += "... the network's lines:\n";
    std::vector<std::string> network;
    for (const std::string& line : lines)
        if (line.find("NetworkMgr:") != std::string::npos || line.find("Client:") != std::string::npos)
            network.push_back(line);
    for (size_t i = network.size() > 30 ? network.size() - 30 : 0; i < network.size(); ++i) text += network[i] + "\n";
    text += "... the last lines:\n";
    for (size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

// A host and a joiner, each a process of its own with the whole game on the game's network
// layer over loopback: the host hosts from the main menu, the player finds it by the LAN search
// and joins, the two chat, the host chooses Strike It Rich and hard and the joiner's room shows
// both, and START brings both machines through the executive and corporation set-ups to the
// game screen. There the joiner types two lines into its chat panel, the second with a forged
// name and colour; the host's panel shows both under the joiner's proven name, in its colour,
// as plain text.
TEST(RoomPeerTest, HostAndJoinerMeetChatStartAndChatInTheGame) {
    test::TempFolder folder("room_peer");
    RoomMachine host{true, test::freeTcpPort(), test::freeUdpPort(), test::freeUdpPort(), folder.file(".")};
    RoomMachine joiner{false, host.port, host.findPort, host.infoPort, host.folder};
    test::TestProcess hostProcess("RoomPeer.DISABLED_Machine", ROOM_VARIABLE, host.toText(), folder.file("host.log"));
    test::TestProcess joinerProcess("RoomPeer.DISABLED_Machine", ROOM_VARIABLE, joiner.toText(),
                                    folder.file("joiner.log"));
    ASSERT_TRUE(hostProcess.started());
    ASSERT_TRUE(joinerProcess.started());
    EXPECT_EQ(joinerProcess.wait(std::chrono::seconds(240)), 0) << failuresOf(folder.file("joiner.log"));
    EXPECT_EQ(hostProcess.wait(std::chrono::seconds(60)), 0) << failuresOf(folder.file("host.log"));
}

}  // namespace
