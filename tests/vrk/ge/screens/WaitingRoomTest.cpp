#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ShellScreenTest.h"
#include "platform/Collections.h"
#include "platform/Value.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/ResourceBuilder.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/net/ClientDescriptor.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/screens/VCLimbo.h"
#include "vrk/ge/util/HashVector.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::QLZRules;
using vrk::ge::QLZState;
using vrk::ge::event::GameEvent;
using vrk::ge::event::SystemEvent;
using vrk::ge::gui::VComponent;
using vrk::ge::screens::VCLimbo;

// The waiting room as a resource file would hold it; no screen of the game's own tree
// switches to it.
constexpr const char* ROOM_TREE = R"(vrk.ge.screens.VCLimbo {
  LIMBO 0 0 800 600
  .set_attributes -VISIBLE FULL_SCREEN
  vrk.ge.gui.VTextComponent {
    PLAYERS 40 40 300 200
    .set_font ARIAL_12
  }
  vrk.ge.gui.VTextComponent {
    CHAT 40 260 500 200
    .set_font ARIAL_12
  }
  vrk.ge.gui.VTextComponent {
    "CHAT ENTRY" 40 470 500 20
    .set_font ARIAL_12
    .set_style EDITABLE
  }
  vrk.ge.gui.VButton {
    START 600 500 120 30
    .set_attributes -VISIBLE
    .set_text Start
    .set_font ARIAL_12
  }
  vrk.ge.gui.VButton {
    CANCEL 600 540 120 30
    .set_text Cancel
    .set_font ARIAL_12
  }
}
)";

QLZState& state() { return dynamic_cast<QLZState&>(*Mgr::getGameState()); }

class WaitingRoomTest : public shelltest::ShellScreenTest {
protected:
    // The room under the root, shown from the main menu, on the host or on a client.
    void open(bool host) {
        std::istringstream text(ROOM_TREE);
        room = std::dynamic_pointer_cast<VCLimbo>(vrk::ge::gui::ResourceBuilder::parseTree(text, "limbo"));
        ASSERT_NE(room, nullptr);
        h.root()->add(room);
        // Under the overlays and the dialog manager, as the resource file's screens are.
        h.root()->bringToFront(room.get());
        Mgr::getResourceMgr()->addResource("LIMBO", room);
        h.root()->calculateCoordinates(true);
        Mgr::getSessionMgr()->putParameter("single_player", false);
        Mgr::getSessionMgr()->setIsCreator(host);
        {
            auto lock = room->lockTree();
            vrk::ge::screens::ShellScreens::switchTo(*screen("MAIN"), "LIMBO");
        }
        h.runPass();
        ASSERT_EQ(h.visibleScreen(), "LIMBO");
    }
    void join(const std::string& name) {
        auto& session = *Mgr::getSessionMgr();
        std::lock_guard<std::recursive_mutex> tables(session.getClientTableLock());
        session.getClientTable()->addWithKey(platform::Value(name + ":2346"),
                                             platform::Value(std::make_shared<vrk::ge::net::ClientDescriptor>(name + ":2346", name)));
    }
    void arrives(const std::shared_ptr<vrk::ge::event::VRKEvent>& e) {
        if (auto system = std::dynamic_pointer_cast<SystemEvent>(e)) Mgr::getEventMgr()->processSystemEvent(system);
        if (auto game = std::dynamic_pointer_cast<GameEvent>(e)) {
            game->setOutput();
            Mgr::getEventMgr()->processGameEvent(game);
        }
        e->destroy();
        h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
    }
    std::shared_ptr<VComponent> start() const { return room->getComponent("START"); }
    std::string players() const {
        return std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(room->getComponent("PLAYERS"))->getText().value_or("");
    }

    std::shared_ptr<VCLimbo> room;
};

// On the host START shows disabled and opens from two players; it creates and starts the
// game and leads to the executive set-up. A list rewritten while hidden is not.
TEST_F(WaitingRoomTest, StartOpensOnTheHostFromTwoPlayers) {
    join("Ann");
    open(true);
    EXPECT_TRUE(start()->getAttribute(VComponent::VISIBLE));
    EXPECT_FALSE(start()->getAttribute(VComponent::ENABLED));
    arrives(SystemEvent::create(SystemEvent::CLIENT_CONNECT, "Ann:2346"));
    EXPECT_FALSE(start()->getAttribute(VComponent::ENABLED));
    join("Bob\x07");
    arrives(SystemEvent::create(SystemEvent::CLIENT_CONNECT, "Bob:2346"));
    EXPECT_TRUE(start()->getAttribute(VComponent::ENABLED));
    EXPECT_EQ(players(), "AnnBob");  // the lines, joined

    choose("LIMBO", "START");
    EXPECT_TRUE(Mgr::getSessionMgr()->isGameStarted());
    EXPECT_EQ(spy.only({GameEvent::CREATE_GAME, GameEvent::START_GAME}),
              (std::vector<int32_t>{GameEvent::CREATE_GAME, GameEvent::START_GAME}));
    EXPECT_FALSE(shown("LIMBO"));
    join("Cy");
    arrives(SystemEvent::create(SystemEvent::CLIENT_CONNECT, "Cy:2346"));
    EXPECT_EQ(players(), "AnnBob");  // the lines, joined
}

// A client that is not the controller never sees START; CANCEL stores "client" 0 and
// announces its own quit.
TEST_F(WaitingRoomTest, AClientHasNoStartAndCancelLeavesForTheMenu) {
    Mgr::getSessionMgr()->putParameter("client", 2);
    open(false);
    join("Ann");
    join("Bob");
    arrives(SystemEvent::create(SystemEvent::CLIENT_CONNECT, "Bob:2346"));
    EXPECT_FALSE(start()->getAttribute(VComponent::VISIBLE));
    choose("LIMBO", "CANCEL");
    EXPECT_EQ(h.visibleScreen(), "MAIN");
    EXPECT_EQ(Mgr::getSessionMgr()->getParameterInt("client"), 0);
}

// The host's cancellation shows "GAME CANCELLED"; its OK returns to the main menu.
TEST_F(WaitingRoomTest, GameCancelledShowsTheBoxWhoseOkReturnsToTheMenu) {
    open(false);
    arrives(SystemEvent::create(SystemEvent::GAME_CANCELLED));
    auto dialogs = std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"));
    ASSERT_EQ(dialogs->getOpenDialogCount(), 1);
    auto box = std::dynamic_pointer_cast<vrk::ge::gui::VContainer>(dialogs->getComponent(VCLimbo::CANCELLED_BOX));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->getAttribute(VComponent::VISIBLE));
    ASSERT_TRUE(h.click(std::string(VCLimbo::CANCELLED_BOX) + ":OK*"));
    h.runPass();
    EXPECT_EQ(dialogs->getOpenDialogCount(), 0);
    EXPECT_EQ(h.visibleScreen(), "MAIN");
}

// GET_SKIN on the host books the first free skin of the list, read to six entries with
// those that are no player skin skipped; with every one taken nothing is booked. A client
// books nothing.
TEST_F(WaitingRoomTest, GetSkinBooksTheFirstFreePreferredSkinOnTheHost) {
    open(true);
    const int32_t own = Mgr::getSessionMgr()->getSkinPreferences()[0];
    EXPECT_TRUE(state().isSkinTaken(own));
    state().setSkinTaken(own == 1 ? 2 : 1, "Cy:2346");
    const auto ask = [&](const std::string& name, std::vector<int32_t> prefs) {
        auto list = std::make_shared<platform::IntArray>(static_cast<int32_t>(prefs.size()));
        for (int32_t i = 0; i < static_cast<int32_t>(prefs.size()); ++i) (*list)[i] = prefs[static_cast<size_t>(i)];
        auto e = GameEvent::create(QLZRules::GET_SKIN, name);
        e->addPayload(platform::Value(list));
        arrives(e);
    };
    const int32_t taken2 = own == 1 ? 2 : 1;
    int32_t free = 0;
    while (free == own || free == taken2) ++free;
    ask("Bob:2346", {9, own, taken2, -1, free, 5});
    EXPECT_TRUE(state().isSkinTaken(free));
    std::vector<int32_t> allTaken{own, taken2, free, own, own, own, 5};  // the seventh is not read
    ask("Dee:2346", allTaken);
    for (int32_t s = 0; s < 6; ++s)
        if (s != own && s != taken2 && s != free) EXPECT_FALSE(state().isSkinTaken(s)) << s;
}

}  // namespace
