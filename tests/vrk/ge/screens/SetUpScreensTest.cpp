#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ShellScreenTest.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/screens/VCCampaign.h"
#include "vrk/ge/screens/VCScenario.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;
using vrk::ge::id::ShellID;

vrk::ge::SessionMgr& session() { return *Mgr::getSessionMgr(); }
std::optional<std::string> shell(int32_t id) { return vrk::ge::util::StrMgr::getTable("Shell")->get(id); }

class SetUpScreensTest : public shelltest::ShellScreenTest {
protected:
    vrk::ge::screens::VCScenario& scenarioScreen() {
        return dynamic_cast<vrk::ge::screens::VCScenario&>(*screen("SCENARIO"));
    }
    vrk::ge::screens::VCCampaign& campaignScreen() {
        return dynamic_cast<vrk::ge::screens::VCCampaign&>(*screen("CAMPAIGN"));
    }
    std::optional<std::string> described() { return scenarioScreen().getDescription()->getText(); }
    bool scrollBarShown(const std::string& screenId, const std::string& box) {
        auto list = std::dynamic_pointer_cast<vrk::ge::gui::VScrollableContainer>(screen(screenId)->getComponent(box));
        return list->getSlider1()->getAttribute(VComponent::VISIBLE);
    }
    bool enabled(const std::string& screenId, const std::string& id) {
        return screen(screenId)->getComponent(id)->getAttribute(VComponent::ENABLED);
    }
};

// Each scenario button stores its scenario (its value + 1) and shows that scenario's
// description; the game's length can be chosen except in scenarios 5 and 6.
TEST_F(SetUpScreensTest, AScenarioButtonStoresItsScenarioAndShowsItsDescription) {
    choose("MAIN", "SCENARIO");
    ASSERT_EQ(h.visibleScreen(), "SCENARIO");
    // On entry the stored scenario (1 after start-up) is chosen.
    EXPECT_EQ(described(), shell(ShellID::SCENARIO_DESCRIPTION_1));
    for (int32_t n : {5, 0, 4, 2, 3, 1}) {
        SCOPED_TRACE(n);
        choose("SCENARIO", "SCENARIO " + std::to_string(n));
        EXPECT_EQ(session().getParameterInt("scenario"), n + 1);
        EXPECT_EQ(described(), shell(ShellID::SCENARIO_DESCRIPTION_1 + n));
        const bool lengthChosen = n + 1 != 5 && n + 1 != 6;
        for (const char* gl : {"GL 0", "GL 1", "GL 2"}) EXPECT_EQ(enabled("SCENARIO", gl), lengthChosen) << gl;
    }
    // The choices of the three groups are stored as their buttons' values.
    choose("SCENARIO", "DIFFICULTY 2");
    choose("SCENARIO", "AI 0");
    choose("SCENARIO", "GL 1");
    EXPECT_EQ(session().getParameterInt("difficulty"), 2);
    EXPECT_EQ(session().getParameterInt("ai_setting"), 0);
    EXPECT_EQ(session().getParameterInt("game_length"), 1);
}

// BACK cancels the game being set up once and shows the main menu; START sends exactly
// CREATE_GAME then START_GAME and hides the screen.
TEST_F(SetUpScreensTest, BackCancelsOnceAndStartCreatesThenStarts) {
    const std::vector<int32_t> setUpEvents{QLZRules::CANCEL_GAME, GameEvent::CREATE_GAME, GameEvent::START_GAME};
    for (const char* setUp : {"SCENARIO", "CAMPAIGN"}) {
        SCOPED_TRACE(setUp);
        spy.ids.clear();
        choose("MAIN", setUp);
        choose(setUp, "BACK");
        EXPECT_EQ(spy.only(setUpEvents), std::vector<int32_t>{QLZRules::CANCEL_GAME});
        EXPECT_EQ(h.visibleScreen(), "MAIN");

        spy.ids.clear();
        choose("MAIN", setUp);
        choose(setUp, "START");
        EXPECT_EQ(spy.only(setUpEvents), (std::vector<int32_t>{GameEvent::CREATE_GAME, GameEvent::START_GAME}));
        EXPECT_FALSE(shown(setUp));
        EXPECT_FALSE(shown("MAIN"));
        // The executive set-up takes over; its CANCEL leads back to the screen that started
        // the game (the campaign's too, though the rules stored their own scenario over its
        // 0), BACK to the menu.
        for (int32_t t = 0; t < 10000 && h.visibleScreen() != "EXECUTIVE SETUP"; t += 100) h.run(100);
        ASSERT_EQ(h.visibleScreen(), "EXECUTIVE SETUP");
        if (std::string(setUp) == "CAMPAIGN") EXPECT_NE(session().getParameterInt("scenario"), 0);
        choose("EXECUTIVE SETUP", "CANCEL");
        EXPECT_EQ(h.visibleScreen(), setUp);
        choose(setUp, "BACK");
        EXPECT_EQ(h.visibleScreen(), "MAIN");
    }
}

// The campaign is scenario 0 as soon as its screen shows, also when the player goes back
// without starting; its choices are stored like the scenario screen's.
TEST_F(SetUpScreensTest, TheCampaignStoresScenarioZeroOnEntry) {
    session().putParameter("scenario", 3);
    choose("MAIN", "CAMPAIGN");
    EXPECT_EQ(session().getParameterInt("scenario"), 0);
    EXPECT_EQ(campaignScreen().getDescription()->getText(), shell(ShellID::SCENARIO_DESCRIPTION_0));
    choose("CAMPAIGN", "AI 2");
    choose("CAMPAIGN", "DIFFICULTY 0");
    choose("CAMPAIGN", "BACK");
    EXPECT_EQ(session().getParameterInt("scenario"), 0);
    EXPECT_EQ(session().getParameterInt("ai_setting"), 2);
    EXPECT_EQ(session().getParameterInt("difficulty"), 0);

    // The scenario screen then starts from the first scenario, as no button stands for 0.
    choose("MAIN", "SCENARIO");
    EXPECT_EQ(session().getParameterInt("scenario"), 1);
    EXPECT_EQ(described(), shell(ShellID::SCENARIO_DESCRIPTION_1));
}

// A description that fits its box hides the scroll bar; one that overflows shows it, from
// the top.
TEST_F(SetUpScreensTest, AShortDescriptionHidesTheScrollBar) {
    // The "Shell" table with a long first description.
    const auto original = vrk::ge::util::StrMgr::getTable("Shell");
    auto longer = std::make_shared<vrk::ge::util::StrTbl>("Shell");
    for (int32_t id = 0; id <= ShellID::MULTIPLAYER_INSTRUCTIONS; ++id) {
        std::optional<std::string> text = original->get(id);
        if (id == ShellID::SCENARIO_DESCRIPTION_1) {
            text = "";
            for (int i = 0; i < 60; ++i) text->append("A line of the long description.<br>");
        }
        longer->add(text);
    }
    vrk::ge::util::StrMgr::addTable("Shell", longer);

    choose("MAIN", "SCENARIO");
    EXPECT_TRUE(scrollBarShown("SCENARIO", "DESCRIPTION"));
    choose("SCENARIO", "SCENARIO 1");
    EXPECT_FALSE(scrollBarShown("SCENARIO", "DESCRIPTION"));
    choose("SCENARIO", "BACK");
    choose("MAIN", "CAMPAIGN");
    EXPECT_FALSE(scrollBarShown("CAMPAIGN", "SCENARIO DESC"));
    vrk::ge::util::StrMgr::addTable("Shell", original);
}

// The player's walk: the menu, the scenario screen (scenario 3, hard, long), back, the
// campaign screen, start. The game is created and started, and no front-end screen stays.
TEST_F(SetUpScreensTest, AWalkFromTheMenuThroughBothScreensStartsTheGame) {
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/main_menu.png"));
    choose("MAIN", "SCENARIO");
    choose("SCENARIO", "SCENARIO 2");
    choose("SCENARIO", "DIFFICULTY 2");
    choose("SCENARIO", "GL 2");
    h.moveTo(5, 5);
    h.run(200);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/scenario_screen.png"));
    EXPECT_TRUE(shelltest::clearOfTheTextBox(*screen("SCENARIO")));
    EXPECT_EQ(session().getParameterInt("scenario"), 3);
    EXPECT_EQ(session().getParameterInt("difficulty"), 2);
    EXPECT_EQ(session().getParameterInt("game_length"), 2);

    choose("SCENARIO", "BACK");
    choose("MAIN", "CAMPAIGN");
    h.moveTo(5, 5);
    h.run(200);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/campaign_screen.png"));
    EXPECT_TRUE(shelltest::clearOfTheTextBox(*screen("CAMPAIGN")));
    spy.ids.clear();
    choose("CAMPAIGN", "START");
    EXPECT_EQ(spy.only({QLZRules::CANCEL_GAME, GameEvent::CREATE_GAME, GameEvent::START_GAME}),
              (std::vector<int32_t>{GameEvent::CREATE_GAME, GameEvent::START_GAME}));
    EXPECT_FALSE(shown("MAIN"));
    EXPECT_FALSE(shown("CAMPAIGN"));
    EXPECT_EQ(session().getParameterInt("difficulty"), 2);
}

}  // namespace

namespace {

// Escape on a screen before play opens no game menu (it would offer to quit a game that
// is not there) and leaves the screen as it is.
TEST_F(SetUpScreensTest, EscapeOnAFrontEndScreenOpensNoGameMenu) {
    for (const char* button : {"SCENARIO", "CAMPAIGN", "LOAD GAME", "OPTIONS", "CREDITS"}) {
        SCOPED_TRACE(button);
        choose("MAIN", button);
        const std::string opened = h.visibleScreen();
        ASSERT_NE(opened, "MAIN");
        h.key(SDLK_ESCAPE);
        h.run(100);
        EXPECT_FALSE(shown("ESCAPE MENU"));
        EXPECT_EQ(h.visibleScreen(), opened);
        vrk::ge::gui::VContainer::sendVisible(*screen(opened), nullptr, false);
        vrk::ge::gui::VContainer::sendVisible(*screen("MAIN"), nullptr, true);
        h.run(100);
    }
}

}  // namespace
