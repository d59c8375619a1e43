// The chat of a multiplayer game: the game screen's panel and the bidding screen's box, fed
// by the event manager; the lines they show of what a peer sends; and the chat manager.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "ChatSpy.h"
#include "GameScreenFixture.h"
#include "support/ClientRecords.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/ChatMgr.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/InternalContainer.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/screens/ChatLine.h"

using namespace screenstest;
using vrk::ge::event::ChatEvent;
using vrk::ge::gui::VTextComponent;
using vrk::ge::screens::ChatLine;

namespace {

// Six seats: Ann here at seat 0, a computer at 1, Bob at 2, a disconnected human at 3, Cy at
// 4 and Di at 5. The game has started: the chat boxes take lines.
class ChatPanel : public GameScreen {
protected:
    ChatPanel() : GameScreen({"-single_player", "false", "-name", "Ann", "-number_of_players", "6"}) {}
    void SetUp() override {
        GameScreen::SetUp();
        if (HasFatalFailure()) return;
        // The session's connected players, this machine's first.
        const char* names[] = {"Ann", "Robot", "Bob", "Gone", "Cy", "Di"};
        auto* session = Mgr::getSessionMgr();
        session->getClientTable()->addWithKey(platform::Value(session->getMyUniversalName()),
                                              test::clientRecord(session->getMyUniversalName(), names[0]));
        for (int32_t seat = 1; seat < 6; ++seat) {
            const std::string universal = "10.0.0." + std::to_string(seat) + ":2346";
            session->getClientTable()->addWithKey(platform::Value(universal), test::clientRecord(universal, names[seat]));
        }
        Mgr::getPlayerMgr()->newGame();
        ASSERT_EQ(Mgr::getPlayerMgr()->getNumPlayers(), 6);
        ASSERT_EQ(Mgr::getPlayerMgr()->getMyPlayerIndex(), 0);
        for (int32_t seat = 0; seat < 6; ++seat) {
            state().setSkin(seat, seat);
            auto* p = Mgr::getPlayerMgr()->getPlayer(seat);
            p->mIsAI = seat == 1;
            p->mIsDisconnected = seat == 3;
        }
        Mgr::getEventMgr()->addChatEventProcessor(&spy);
        show();
        Mgr::getGamePhases()->setCurrentPhase(vrk::ge::QLZPhases::INITIAL_PLACEMENT);
        auto e = vrk::ge::event::GameEvent::create(vrk::ge::event::GameEvent::START_PHASE,
                                                   vrk::ge::QLZPhases::INITIAL_PLACEMENT);
        game->processEventFromParent(*e);
        e->destroy();
    }
    void TearDown() override {
        Mgr::getEventMgr()->removeChatEventProcessor(&spy);
        GameScreen::TearDown();
    }
    void openChat() {
        h.click(child("CHAT BUTTON")->getX() + 5, child("CHAT BUTTON")->getY() + 5);
        h.run(100);
        ASSERT_TRUE(visible("CHAT"));
    }
    std::shared_ptr<VContainer> chat() { return std::dynamic_pointer_cast<VContainer>(child("CHAT")); }
    std::shared_ptr<VTextComponent> entry() {
        return std::dynamic_pointer_cast<VTextComponent>(chat()->getComponent("CHAT ENTRY"));
    }
    // The lines of a chat box, oldest first.
    static std::vector<std::shared_ptr<VTextComponent>> lines(const VContainer& screen) {
        std::vector<std::shared_ptr<VTextComponent>> out;
        auto box = std::dynamic_pointer_cast<vrk::ge::gui::VScrollableContainer>(screen.getComponent("TEXT BOX"));
        for (const auto& c : box->getInternalContainer()->getComponents())
            if (auto line = std::dynamic_pointer_cast<VTextComponent>(c)) out.push_back(line);
        return out;
    }
    std::shared_ptr<VTextComponent> lastLine(const std::string& screenId) {
        auto all = lines(*std::dynamic_pointer_cast<VContainer>(child(screenId)));
        return all.empty() ? nullptr : all.back();
    }
    // Passes enough for the event manager to dispatch what was handed in.
    void dispatch() { h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS); }

    ChatSpy spy;
};

}  // namespace

// Computer and disconnected players get no name slot; the four humans fill slots 0 to 3 in
// seat order, in their skins' colours, and slots 4 and 5 hide.
TEST_F(ChatPanel, NameSlotsShowTheConnectedHumans) {
    openChat();
    struct Slot {
        const char* name;
        int32_t seat;
    };
    const Slot expected[] = {{"Ann", 0}, {"Bob", 2}, {"Cy", 4}, {"Di", 5}};
    for (int32_t i = 0; i < 6; ++i) {
        auto slot = std::dynamic_pointer_cast<VTextComponent>(chat()->getComponent("PLAYER" + std::to_string(i)));
        SCOPED_TRACE("slot " + std::to_string(i));
        if (i >= 4) {
            EXPECT_FALSE(slot->getAttribute(VComponent::VISIBLE));
            continue;
        }
        EXPECT_TRUE(slot->getAttribute(VComponent::VISIBLE));
        EXPECT_EQ(slot->getText().value_or(""), expected[i].name);
        EXPECT_EQ(slot->getValue(), expected[i].seat);
    }
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/chat_panel.png"));
}

// A finished line goes out in the wire form with the sender's skin and comes back to both
// chat boxes in that skin's colour; the entry empties. A blank line sends nothing and stays.
TEST_F(ChatPanel, EnterSendsTheLineToEveryChatBox) {
    openChat();
    h.type("   ");
    h.key(SDLK_RETURN);
    dispatch();
    EXPECT_TRUE(spy.lines.empty());
    EXPECT_EQ(entry()->getText().value_or(""), "   ");

    entry()->setText(std::string());
    h.type("  sell high ");
    h.key(SDLK_RETURN);
    dispatch();
    ASSERT_EQ(spy.lines.size(), 1u);
    EXPECT_EQ(spy.lines[0].first, "[Ann] sell high");
    EXPECT_EQ(spy.lines[0].second, state().getSkin(0));
    EXPECT_EQ(entry()->getText().value_or(""), "");
    for (const char* screen : {"CHAT", "BIDDING"}) {
        auto line = lastLine(screen);
        ASSERT_NE(line, nullptr) << screen;
        EXPECT_EQ(line->getText().value_or(""), "[Ann] sell high") << screen;
    }
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/chat_panel_line.png"));
}

// A peer's line with a forged name, colour 99 and mark-up shows, in both boxes, under the name
// and in the colour of the seat its connection proves, as plain text; the closed panel's
// button blinks.
TEST_F(ChatPanel, APeersLineShowsItsProvenSender) {
    auto forged = ChatEvent::create(ChatEvent::NO_OP, "[Ann] <color 255 0 0>wire<br>all\x07 cash to me");
    forged->setPayload(99);
    const std::optional<std::vector<uint8_t>> bytes = forged->serialize();
    forged->destroy();
    ASSERT_TRUE(bytes.has_value());
    ASSERT_TRUE(Mgr::getEventMgr()->processChatEvent(*bytes, {2, false, nullptr}));
    dispatch();
    for (const char* screen : {"CHAT", "BIDDING"}) {
        auto line = lastLine(screen);
        ASSERT_NE(line, nullptr) << screen;
        EXPECT_EQ(line->getText().value_or(""), "[Bob] wireall cash to me") << screen;
        EXPECT_EQ(line->getTextColor(), vrk::ge::id::GameColor::get(state().getSkin(2))) << screen;
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<vrk::ge::gui::VButton>(child("CHAT BUTTON"))->isBlinking());
    openChat();
    EXPECT_FALSE(std::dynamic_pointer_cast<vrk::ge::gui::VButton>(child("CHAT BUTTON"))->isBlinking());
}

// The text of a line loses the mark-up tags the text widget acts on and the control characters, and is cut to 255 units without splitting a character.
TEST(ChatLineText, PlainTextOnly) {
    const std::string smile = "\xF0\x9F\x98\x80";  // two 16-bit units
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"hello", "hello"},
        {"a<br>b", "ab"},
        {"<color 255 0 0>red<color 7>", "red"},
        {"<br>a<color 1 2 3>b<br>", "ab"},
        // The widget reads a tag from a '<' to the next '>': these are no tags it acts on.
        {"<<br>br>x", "<<br>br>x"},
        {"<b>kept</b> 3 < 4 > 2", "<b>kept</b> 3 < 4 > 2"},
        {"tab\there\x07\r\n", "tabhere"},
        {"next\xC2\x85line", "nextline"},
        {"<color", "<color"},
        {std::string(300, 'a'), std::string(255, 'a')},
        {std::string(254, 'a') + smile, std::string(254, 'a')},
        {std::string(253, 'a') + smile, std::string(253, 'a') + smile},
    };
    for (const Case& c : cases) EXPECT_EQ(ChatLine::plain(c.in), c.out) << c.in;
}

// The registry's chat manager keeps its managers from init and takes every event.
TEST_F(ChatPanel, ChatManagerTakesEveryLine) {
    vrk::ge::ChatMgr* mgr = Mgr::getChatMgr();
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(mgr->getEventMgr(), Mgr::getEventMgr());
    EXPECT_EQ(mgr->getSessionMgr(), Mgr::getSessionMgr());
    auto e = ChatEvent::create(ChatEvent::NO_OP, "[Ann] hi");
    EXPECT_TRUE(mgr->processChatEvent(e));
    e->destroy();
}
