#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/ScreenHarness.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/VMenu.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/screens/CorporationSetup.h"
#include "vrk/ge/screens/ExecutiveSetup.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/StrMgr.h"

namespace {

using C = vrk::ge::CompanyConstants;
using vrk::ge::Mgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VTextComponent;
using vrk::ge::screens::CorporationSetup;
using vrk::ge::screens::ExecutiveSetup;
using vrk::ge::screens::ScreenActions;

// The game events the rules receive from the local player's seat (input events), by id.
class InputSpy : public vrk::ge::event::EventProcessor {
public:
    std::vector<int32_t> ids;
    bool processSystemEvent(const std::shared_ptr<vrk::ge::event::SystemEvent>&) override { return true; }
    bool processGameEvent(const std::shared_ptr<GameEvent>& e) override {
        if (e->getSenderPlayerNum() == ScreenActions::myPlayerIndex()) ids.push_back(e->getID());
        return true;
    }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>&) override { return true; }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return true; }
    bool flushEvents() override { return true; }
    int count(int32_t id) const { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }
};

// A single-player game of the first scenario against computer seats, started the way the
// scenario screen starts it, driven through the two set-up screens by clicks and typing.
class SetUpScreensTest : public ::testing::Test {
protected:
    static constexpr int64_t SEED = 20;
    explicit SetUpScreensTest(std::vector<std::string> args = {}) : h(std::move(args)) {}
    void SetUp() override {
        ASSERT_TRUE(h.startedUp());
        Mgr::getEventMgr()->addInputGameEventProcessor(&spy);
        h.run(500);
    }
    void TearDown() override {
        if (Mgr::getEventMgr()) Mgr::getEventMgr()->removeInputGameEventProcessor(&spy);
    }

    // The main menu's and the scenario screen's part: the game made valid, the executive
    // screen reset, the game created and started; then time runs until the executive
    // screen shows.
    void startGame() {
        {
            auto lock = h.root()->lockTree();
            Mgr::getSessionMgr()->setGameValid(true);
            Mgr::getGameMgr()->getDice()->setSeed(SEED);
            exec().resetGameStuff();
            ExecutiveSetup::setHasProceeded(false);
            CorporationSetup::setBeenHereBefore(false);
            CorporationSetup::setInitialized(false);
            ScreenActions::sendGameEvent(GameEvent::CREATE_GAME);
            ScreenActions::sendGameEvent(GameEvent::START_GAME);
        }
        runUntilShown("EXECUTIVE SETUP");
    }
    void runUntilShown(const std::string& screen, int32_t limitMillis = 10000) {
        for (int32_t t = 0; t < limitMillis && h.visibleScreen() != screen; t += 100) h.run(100);
        ASSERT_EQ(h.visibleScreen(), screen);
        h.run(200);
    }
    // Clicks a field and replaces its text by typing.
    void typeInto(const std::string& id, const std::string& text) {
        ASSERT_TRUE(h.click(id));
        for (int i = 0; i < 30; ++i) h.key(SDLK_BACKSPACE);
        h.type(text);
        h.runPass();
    }
    std::string textOf(const std::string& id) {
        auto t = std::dynamic_pointer_cast<VTextComponent>(h.widget(id));
        return t ? t->getText().value_or("") : "<none>";
    }
    std::vector<std::string> boxes() {
        std::vector<std::string> out;
        auto dialogs = std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"));
        for (const auto& c : dialogs->getComponents())
            if (auto* box = dynamic_cast<vrk::ge::gui::VMessageBox*>(c.get()))
                if (box->getAttribute(VComponent::VISIBLE)) out.push_back(box->getTextArea()->getText().value_or(""));
        return out;
    }
    void closeBoxes() {
        for (size_t i = boxes().size(); i > 0; --i) {
            h.key(SDLK_RETURN);
            h.run(100);
        }
    }
    ExecutiveSetup& exec() { return dynamic_cast<ExecutiveSetup&>(*h.widget("EXECUTIVE SETUP")); }
    CorporationSetup& corp() { return dynamic_cast<CorporationSetup&>(*h.widget("CORPORATION SETUP")); }
    static vrk::ge::QLZState& state() { return ScreenActions::state(); }
    static vrk::ge::Corporation& myCorp() { return *state().getCorp(ScreenActions::myPlayerIndex()); }
    static std::string text(int32_t id) { return vrk::ge::util::StrMgr::get(id).value_or(""); }

    test::ScreenHarness h;
    InputSpy spy;
};

TEST_F(SetUpScreensTest, TheExecutiveScreenShowsThreeCandidatesAndTheDefaults) {
    startGame();
    const auto candidates = ExecutiveSetup::getExecutiveList();
    for (int32_t i = 0; i < ExecutiveSetup::NUM_CANDIDATES; ++i) {
        ASSERT_TRUE(candidates[static_cast<size_t>(i)]);
        EXPECT_EQ(textOf("EXEC NAME " + std::to_string(i)), candidates[static_cast<size_t>(i)]->getName());
    }
    const std::string name = textOf("CORP NAME");
    EXPECT_GE(name.size(), 3u);
    EXPECT_EQ(textOf("TICKER"), vrk::ge::Corporation::tickerFromName(name));
    EXPECT_EQ(myCorp().getName(), name);
    h.snapshot("executive");
}

TEST_F(SetUpScreensTest, ProceedLeadsToTheCorporationScreenWithEveryCompanyFilled) {
    startGame();
    ASSERT_TRUE(h.click("PROCEED"));
    runUntilShown("CORPORATION SETUP");
    EXPECT_EQ(spy.count(QLZRules::SELECT_CEO_COMPLETE), 1);
    h.snapshot("corporation");
}

}  // namespace
