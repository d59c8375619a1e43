#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "ChatSpy.h"
#include "RoomFixture.h"
#include "support/NameFit.h"
#include "kqm/veltra/client/ClientWorldObjectDescriptorImpl.h"
#include "platform/Collections.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VDynamicScroll.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/net/NetworkConstants.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/screens/RoomSkins.h"

namespace {

using roomtest::RoomTest;
using vrk::ge::Mgr;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;
using vrk::ge::event::SystemEvent;
using vrk::ge::gui::VButton;
using vrk::ge::gui::VComponent;
using vrk::ge::screens::Multiplayer;
using vrk::ge::screens::RoomSkins;

// Whether the button is the one shown chosen in its group.
bool chosen(const std::shared_ptr<VComponent>& button) {
    return vrk::ge::gui::DisplayBuffer::getSelectedObject(button->getSelectedObjectIndex()) == button;
}

// A GET_SKIN as the host's rules hand it to the screens, with the joiner's preferences.
std::shared_ptr<GameEvent> getSkin(const std::string& name, std::vector<int32_t> prefs) {
    auto e = GameEvent::create(QLZRules::GET_SKIN, name);
    e->addPayload(platform::Value(std::make_shared<platform::IntArray>(std::move(prefs))));
    e->setOutput();
    return e;
}

// MULTIPLAYER shows the menu's JOIN and CREATE; JOIN asks for the join screen as a network
// player that is not the creator; CREATE makes this machine the host of a game on its
// launched server and shows the room.
TEST_F(RoomTest, TheMenuShowsTheNetworkChoicesAndHosts) {
    EXPECT_FALSE(shown("MP JOIN"));
    EXPECT_FALSE(shown("MP CREATE"));
    choose("MAIN", "MULTIPLAYER");
    EXPECT_EQ(h.visibleScreen(), "MAIN");
    EXPECT_TRUE(shown("MP JOIN"));
    EXPECT_TRUE(shown("MP CREATE"));
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/main_menu_network.png"));

    // The join screen is another screen's: a stand-in under its name notes that it showed.
    auto join = std::make_shared<vrk::ge::gui::VContainer>();
    ASSERT_TRUE(join->init());
    join->setID("JOIN GAME");
    join->setSize(800, 600);
    join->setAttribute(VComponent::VISIBLE, false);
    h.root()->add(join);
    Mgr::getResourceMgr()->addResource("JOIN GAME", join);
    session().putParameter("single_player", true);
    choose("MAIN", "MP JOIN");
    EXPECT_EQ(h.visibleScreen(), "JOIN GAME");
    EXPECT_FALSE(session().isSinglePlayer());
    EXPECT_FALSE(session().isCreator());

    vrk::ge::gui::VContainer::sendVisible(*join, join.get(), false);
    vrk::ge::gui::VContainer::sendVisible(*screen("MAIN"), join.get(), true);
    h.runPass();
    session().setGameValid(false);
    host();
    EXPECT_TRUE(session().isCreator());
    EXPECT_FALSE(session().isSinglePlayer());
    EXPECT_TRUE(session().isGameValid());
    EXPECT_EQ(session().getParameterInt("server"), vrk::ge::net::NetworkConstants::SERVER_LAN_LAUNCH);
    EXPECT_TRUE(room().isGod());
}

// The host alone has START shown but disabled; a second player enables it, and that
// player's departure (reason 0 or 1) disables it again. The settings are the host's.
TEST_F(RoomTest, StartNeedsASecondPlayer) {
    host();
    arrive(session().getMyUniversalName(), "Ann");
    EXPECT_TRUE(shown("START"));
    EXPECT_FALSE(enabled("START"));
    for (const char* id : {"GL 0", "AI 3", "DIFFICULTY 2", "SCENARIO 4"}) EXPECT_TRUE(enabled(id)) << id;
    EXPECT_EQ(room().getSkinID(), session().getSkinPreferences()[0]);
    EXPECT_TRUE(state().isSkinTaken(room().getSkinID()));

    for (int32_t reason : {SystemEvent::CLIENT_VOLUNTARY, SystemEvent::CLIENT_ERROR}) {
        arrive("127.0.0.5:2346", "Bob");
        EXPECT_TRUE(enabled("START")) << reason;
        depart("127.0.0.5:2346", reason);
        EXPECT_FALSE(enabled("START")) << reason;
    }
    // A peer's word about a connection counts for nothing.
    {
        std::lock_guard<std::recursive_mutex> tables(session().getClientTableLock());
        session().getClientTable()->addWithKey(platform::Value("127.0.0.6:2346"),
                                               platform::Value(std::make_shared<vrk::ge::net::ClientDescriptor>(
                                                   std::string("127.0.0.6:2346"), std::string("Cy"))));
    }
    fromPeer(SystemEvent::create(SystemEvent::CLIENT_CONNECT, "127.0.0.6:2346"), 1);
    EXPECT_FALSE(enabled("START"));
}

// A peer's name stays inside the box of players whatever its characters: the widest
// letters, or letters the font lacks, which show as boxes rather than nothing.
TEST_F(RoomTest, APeersNameStaysInsideTheBoxOfPlayers) {
    host();
    arrive(session().getMyUniversalName(), "Ann");
    arrive("127.0.0.5:2346", "Bob");
    const auto named = [&](const std::string& name) {
        {
            auto lock = h.root()->lockTree();
            std::lock_guard<std::recursive_mutex> tables(session().getClientTableLock());
            session().getClientTable()->removeWithKey(platform::Value("127.0.0.5:2346"));
            session().getClientTable()->addWithKey(
                platform::Value("127.0.0.5:2346"),
                platform::Value(std::make_shared<vrk::ge::net::ClientDescriptor>(std::string("127.0.0.5:2346"), name)));
            room().addUpdateRegion();
        }
        return h.frame();
    };
    const test::Box players{289, 128, 304, 102};
    const platform::Picture bob = h.frame();
    const std::string wide = test::widestName(vrk::ge::gui::MFD::font(vrk::ge::id::FontID::ARIAL_14), 32);
    EXPECT_TRUE(test::changesOnlyInside(bob, named(wide), {players}));
    const platform::Picture none = named("");
    EXPECT_TRUE(test::changesOnlyInside(none, named("\u4E2D\u6587\u20AC"), {players}));
}

// The scenario buttons close by the number of players; the chosen one stays chosen.
TEST_F(RoomTest, ScenariosCloseByThePlayerCount) {
    host();
    ASSERT_TRUE(clickOn("MULTIPLAYER", "SCENARIO 2"));
    h.runPass();
    struct Case {
        int32_t players;
        std::vector<int32_t> closed;
    };
    for (const Case& c : std::vector<Case>{{2, {}}, {3, {4}}, {5, {2, 4}}, {6, {0, 1, 2, 4}}}) {
        fillTo(c.players);
        for (int32_t n = 0; n < 6; ++n) {
            const bool closed = std::find(c.closed.begin(), c.closed.end(), n) != c.closed.end();
            EXPECT_EQ(enabled("SCENARIO " + std::to_string(n)), !closed) << c.players << " players, scenario " << n;
        }
    }
    EXPECT_TRUE(chosen(child("SCENARIO 2")));
    EXPECT_EQ(session().getParameterInt("scenario"), 3);
}

// Scenario 5 fixes the length and the computer players (none shown chosen, both groups
// disabled), scenario 6 only the length; another scenario opens both again. A host's press
// is stored and sent to the clients.
TEST_F(RoomTest, TheHostsSettingsAreStoredAndSent) {
    host();
    wire();
    ASSERT_TRUE(clickOn("MULTIPLAYER", "SCENARIO 4"));
    h.run(100);
    EXPECT_EQ(session().getParameterInt("scenario"), 5);
    for (const char* id : {"GL 0", "GL 2", "AI 0", "AI 3"}) EXPECT_FALSE(enabled(id)) << id;
    for (const char* id : {"GL 0", "GL 1", "GL 2", "AI 0", "AI 1", "AI 2", "AI 3"})
        EXPECT_NE(child(id)->getState(), VButton::STATE_PRESSED) << id;
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/room_host_duel.png"));
    EXPECT_TRUE(shelltest::clearOfTheTextBox(*screen("MULTIPLAYER")));

    ASSERT_TRUE(clickOn("MULTIPLAYER", "SCENARIO 5"));
    h.run(100);
    EXPECT_FALSE(enabled("GL 1"));
    EXPECT_TRUE(enabled("AI 1"));
    ASSERT_TRUE(clickOn("MULTIPLAYER", "SCENARIO 1"));
    ASSERT_TRUE(clickOn("MULTIPLAYER", "DIFFICULTY 2"));
    ASSERT_TRUE(clickOn("MULTIPLAYER", "AI 3"));
    h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
    EXPECT_TRUE(enabled("GL 1"));
    EXPECT_TRUE(enabled("AI 1"));
    EXPECT_EQ(session().getParameterInt("difficulty"), 2);
    EXPECT_EQ(session().getParameterInt("ai_setting"), 3);
    EXPECT_TRUE(chosen(child("DIFFICULTY 2")));

    std::vector<std::pair<std::string, int32_t>> sent;
    for (const auto& s : wire().of(SystemEvent::SEND_UI_EVENT))
        sent.emplace_back(s.text.value_or(""), s.value.value_or(-1));
    const std::vector<std::pair<std::string, int32_t>> expected{
        {"SCENARIO 4", 4}, {"SCENARIO 5", 5}, {"SCENARIO 1", 1}, {"DIFFICULTY 2", 2}, {"AI 3", 3}};
    EXPECT_EQ(sent, expected);
}

// The host books a joiner the first of its preferences that is free and tells it with
// SET_SKIN on the network; with every preference taken nothing is booked or sent. Entries
// past the sixth and outside 0..5 count for nothing. A client books nothing.
TEST_F(RoomTest, TheHostGivesAJoinerItsFirstFreeSkin) {
    host();
    const int32_t own = room().getSkinID();
    state().setSkinTaken(4, "127.0.0.7:2346");
    wire();
    struct Case {
        const char* name;
        std::vector<int32_t> prefs;
        int32_t skin;  // -1: none
    };
    const std::vector<Case> cases{
        {"127.0.0.5:2346", {own, 4, 2, 3, 1, 5}, 2},
        {"127.0.0.6:2346", {own, 4, 2, 9, -1, 2, 3}, -1},
        {"127.0.0.8:2346", {7, 3, 0, 0, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wire().sent.clear();
        postGame(getSkin(c.name, c.prefs));
        const auto answers = wire().of(QLZRules::SET_SKIN);
        if (c.skin < 0) {
            EXPECT_TRUE(answers.empty());
            continue;
        }
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].text, c.name);
        EXPECT_EQ(answers[0].value, c.skin);
        EXPECT_EQ(state().getSkinsTaken()[static_cast<size_t>(c.skin)], c.name);
    }
}

// A joiner's own list, as its credentials offer it, reaches the host's room with its arrival
// through the network manager: its first preference, free, is the skin it gets, not the
// first free skin in the skins' own order.
TEST_F(RoomTest, AJoinerGetsItsFirstPreferenceThroughTheNetwork) {
    host();
    // Hosting fails here: the host's own player joins as its network manager would take it in.
    arrive(session().getMyUniversalName(), "Ann");
    const int32_t own = room().getSkinID();
    const int32_t wanted = own == 5 ? 4 : 5;
    const std::string name = "127.0.0.5:2346";
    vrk::ge::io::UnsyncByteArrayOutputStream bytes;
    vrk::ge::io::VRKDataOutputStream out(bytes);
    out.writeUTF(name);
    out.writeUTF("Bea");
    out.writeInt(2);
    out.writeInt(wanted);
    out.writeInt(own);
    vrk::ge::net::NetworkMgr& network = *Mgr::getNetworkMgr();
    ASSERT_TRUE(network.admitJoin(bytes.toByteArray(), *platform::InetAddress::parse("127.0.0.5")));
    wire();
    network.newWorldObject(std::make_shared<kqm::veltra::client::ClientWorldObjectDescriptorImpl>(
        name, "Bea", std::string(kqm::veltra::comm::WorldObjectDescriptor::USER_TYPE), std::nullopt));
    h.run(2 * (vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS));
    const auto answers = wire().of(QLZRules::SET_SKIN);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].text, name);
    EXPECT_EQ(answers[0].value, wanted);
    EXPECT_EQ(state().getSkinsTaken()[static_cast<size_t>(wanted)], name);
}

TEST(MultiplayerSkins, TheListIsReadToSixEntriesInRange) {
    auto taken = [](int32_t s) { return s < 2; };
    auto list = std::make_shared<platform::IntArray>(7);
    for (int32_t i = 0; i < 7; ++i) (*list)[i] = std::vector<int32_t>{0, 1, 6, -3, 0, 1, 5}[static_cast<size_t>(i)];
    EXPECT_EQ(RoomSkins::preferences(platform::Value(list)), (std::vector<int32_t>{0, 1, 0, 1}));
    EXPECT_EQ(RoomSkins::choose(std::vector<int32_t>{0, 1, 4}, taken), 4);
    EXPECT_EQ(RoomSkins::choose(std::vector<int32_t>{0, 1, 0, 1}, taken), std::nullopt);
    EXPECT_EQ(RoomSkins::choose(std::nullopt, taken), 2);
    EXPECT_EQ(RoomSkins::preferences(platform::Value("3")), std::nullopt);
}

// A joined machine replays the host's settings changes, and only those: not from itself or
// another player, not for a button other than the settings, nor with a value that is not its
// digit. On the host the same events change nothing.
TEST_F(RoomTest, OnlyTheHostsSettingsAreReplayed) {
    joined();
    EXPECT_FALSE(room().isGod());
    for (const char* id : {"GL 0", "AI 0", "DIFFICULTY 0", "START"}) EXPECT_FALSE(enabled(id)) << id;
    arrive("127.0.0.5:2346", "Bob");

    auto ui = [](const std::string& id, int32_t value) {
        auto e = SystemEvent::create(SystemEvent::SEND_UI_EVENT, id);
        e->setPayload(value);
        return e;
    };
    fromPeer(ui("DIFFICULTY 2", 2), 0);
    EXPECT_EQ(session().getParameterInt("difficulty"), 2);
    EXPECT_TRUE(chosen(child("DIFFICULTY 2")));
    fromPeer(ui("SCENARIO 3", 3), 0);
    EXPECT_EQ(session().getParameterInt("scenario"), 4);
    EXPECT_TRUE(chosen(child("SCENARIO 3")));

    const size_t startQuits = spy.only({QLZRules::CANCEL_GAME, GameEvent::CREATE_GAME}).size();
    const int32_t gameLength = session().getParameterInt("game_length");
    fromPeer(ui("DIFFICULTY 0", 0), 2);  // another player
    post(ui("DIFFICULTY 0", 0));         // not from the network
    fromPeer(ui("DIFFICULTY 1", 2), 0);  // not the digit
    fromPeer(ui("GL 7", 7), 0);
    fromPeer(ui("START", 0), 0);
    fromPeer(ui("QUIT", 0), 0);
    EXPECT_EQ(session().getParameterInt("difficulty"), 2);
    EXPECT_EQ(session().getParameterInt("game_length"), gameLength);
    EXPECT_EQ(h.visibleScreen(), "MULTIPLAYER");
    EXPECT_EQ(spy.only({QLZRules::CANCEL_GAME, GameEvent::CREATE_GAME}).size(), startQuits);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/room_client.png"));

    // A client's own press of a scenario shows it but stores nothing; the next replay shows
    // the stored one again.
    ASSERT_TRUE(clickOn("MULTIPLAYER", "SCENARIO 1"));
    h.runPass();
    EXPECT_EQ(session().getParameterInt("scenario"), 4);
    fromPeer(ui("GL 2", 2), 0);
    EXPECT_TRUE(chosen(child("SCENARIO 3")));
    EXPECT_EQ(session().getParameterInt("game_length"), 2);
}

TEST_F(RoomTest, TheHostIgnoresSettingsFromTheNetworkAndItsOwnDeparture) {
    host();
    arrive(session().getMyUniversalName(), "Ann");
    arrive("127.0.0.5:2346", "Bob");
    const int32_t difficulty = session().getParameterInt("difficulty");
    auto e = SystemEvent::create(SystemEvent::SEND_UI_EVENT, "DIFFICULTY 2");
    e->setPayload(2);
    fromPeer(e, 1);
    EXPECT_EQ(session().getParameterInt("difficulty"), difficulty);
    for (int32_t reason : {SystemEvent::CREATOR_VOLUNTARY, SystemEvent::CREATOR_ERROR}) {
        auto left = SystemEvent::create(SystemEvent::CLIENT_DISCONNECT, reason);
        left->setPayload(std::string("127.0.0.5:2346"));
        post(left);
        EXPECT_TRUE(shown("MULTIPLAYER")) << reason;
    }
}

// A client whose host left leaves the room as QUIT does: the game cancelled, the main menu.
TEST_F(RoomTest, AClientLeavesWhenTheHostLeaves) {
    joined();
    auto left = SystemEvent::create(SystemEvent::CLIENT_DISCONNECT, SystemEvent::CREATOR_VOLUNTARY);
    left->setPayload(std::string(HOST_NAME));
    post(left);
    EXPECT_EQ(h.visibleScreen(), "MAIN");
    EXPECT_FALSE(spy.only({QLZRules::CANCEL_GAME}).empty());
}

// Chat: the typed line goes out as "[name] line" in this player's skin and comes back under
// this player's name; a blank line sends nothing; a peer's line shows what was typed under
// the name its connection proves, whatever name it claims, without control characters, cut
// to 200 characters, and a colour outside the skins is the shell's text colour.
TEST_F(RoomTest, ChatLinesShowTheProvenSender) {
    joined();
    screenstest::ChatSpy sent;
    Mgr::getEventMgr()->addChatEventProcessor(&sent);
    postGame([] {
        auto e = GameEvent::create(QLZRules::SET_SKIN, 3);
        e->setOutput();
        return e;
    }());
    EXPECT_EQ(room().getSkinID(), 3);
    auto list = std::dynamic_pointer_cast<vrk::ge::gui::VDynamicScroll>(child("CHAT"));
    auto last = [&] { return std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(list->getLastAdded()); };

    ASSERT_TRUE(clickOn("MULTIPLAYER", "CHAT ENTRY"));
    h.type("   ");
    h.key(SDLK_RETURN);
    h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
    EXPECT_EQ(last(), nullptr);
    h.type("hello there");
    h.key(SDLK_RETURN);
    h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
    ASSERT_NE(last(), nullptr);
    ASSERT_EQ(sent.lines.size(), 1u);
    EXPECT_EQ(sent.lines[0], std::make_pair(std::string("[Ann] hello there"), 3));
    Mgr::getEventMgr()->removeChatEventProcessor(&sent);
    EXPECT_EQ(last()->getText(), "[Ann] hello there");
    EXPECT_EQ(last()->getTextColor(), vrk::ge::id::GameColor::get(3));
    EXPECT_EQ(std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(child("CHAT ENTRY"))->getText().value_or(""), "");

    auto line = vrk::ge::event::ChatEvent::create(0, "[Ann] I\x07 am\nthe host " + std::string(300, 'x'));
    line->setPayload(9);
    line->applyOrigin({0, true, nullptr});
    Mgr::getEventMgr()->processChatEvent(line);
    line->destroy();
    h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
    EXPECT_EQ(last()->getText(), "[Hal] I amthe host " + std::string(200 - 13, 'x'));
    EXPECT_EQ(last()->getTextColor(), vrk::ge::id::GameColor::get(vrk::ge::id::GameColorID::SHELL_TEXT));
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/room_chat.png"));

    // The description in place of the chat, and back.
    ASSERT_TRUE(clickOn("MULTIPLAYER", "INFO_HISTORY"));
    h.runPass();
    EXPECT_TRUE(room().isInfoMode());
    EXPECT_TRUE(shown("DESCRIPTION"));
    EXPECT_FALSE(shown("CHAT"));
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/room_info.png"));
    ASSERT_TRUE(clickOn("MULTIPLAYER", "INFO_HISTORY"));
    h.runPass();
    EXPECT_FALSE(room().isInfoMode());
    EXPECT_TRUE(shown("CHAT ENTRY"));
}

// START on the host with two players: the game is started and created, the room hides; on a
// client GAME_STARTED hides the room.
TEST_F(RoomTest, StartLeavesTheRoom) {
    host();
    arrive(session().getMyUniversalName(), "Ann");
    arrive("127.0.0.5:2346", "Bob");
    ASSERT_TRUE(enabled("START"));
    ASSERT_TRUE(clickOn("MULTIPLAYER", "START"));
    h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
    EXPECT_FALSE(shown("MULTIPLAYER"));
    EXPECT_TRUE(session().isGameStarted());
    EXPECT_EQ(spy.only({GameEvent::CREATE_GAME, GameEvent::START_GAME}),
              (std::vector<int32_t>{GameEvent::CREATE_GAME, GameEvent::START_GAME}));
}

// QUIT on the host cancels the game being set up and returns to the main menu.
TEST_F(RoomTest, QuitReturnsToTheMenu) {
    host();
    ASSERT_TRUE(clickOn("MULTIPLAYER", "QUIT"));
    h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
    EXPECT_EQ(h.visibleScreen(), "MAIN");
    EXPECT_FALSE(shown("MULTIPLAYER"));
    EXPECT_EQ(spy.only({QLZRules::CANCEL_GAME}).size(), 1u);
}

TEST_F(RoomTest, GameStartedLeavesAClientsRoom) {
    joined();
    auto started = GameEvent::create(GameEvent::GAME_STARTED, 2);
    started->setOutput();
    postGame(started);
    EXPECT_FALSE(shown("MULTIPLAYER"));
}

}  // namespace
