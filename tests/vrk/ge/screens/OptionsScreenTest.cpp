#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ShellScreenTest.h"
#include "support/DialogRails.h"
#include "support/FileSizeLimit.h"
#include "support/NameFit.h"
#include "support/StdoutCapture.h"
#include "support/TempFolder.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/screens/VCOptions.h"

using vrk::ge::Mgr;
using vrk::ge::SessionMgr;
using vrk::ge::gui::VTextComponent;
using vrk::ge::id::StringID;
using vrk::ge::screens::VCOptions;
namespace fs = std::filesystem;

namespace {

TEST(OptionsChecksTest, TheFirstRefusedEntryNamesItsMessage) {
    const struct {
        const char *corp, *ticker, *player;
        int32_t refusal;
    } cases[] = {
        {"Ab", "A B", "", StringID::CORP_NAME_CANT_BE_EMPTY},  // the corporation first
        {"", "A B", "", StringID::CORP_TICKER_NO_SPACES},      // spaces before length
        {"Abc", "AB", "Ann", StringID::CORP_TICKER_MUST_BE_3},
        {"Abc", "ABCDEF", "Ann", StringID::CORP_TICKER_MUST_BE_3},  // three to five
        {"Abc", "ABCD", "Ann", -1},
        {"Abc", "ABCDE", "Ann", -1},
        {"Abc", "A#C", "Ann", StringID::CORP_TICKER_NO_SPACES},
        {"Abc", "A\"C", "Ann", StringID::CORP_TICKER_NO_SPACES},
        {"Abc", "ABC", "   ", StringID::PLAYER_NAME_NOT_ZERO},
        {"", "", "Ann", -1},
        {"  Abc  ", " ABC ", "Ann", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VCOptions::refusal(c.corp, c.ticker, c.player), c.refusal) << c.corp << "|" << c.ticker << "|" << c.player;
}

class OptionsScreenTest : public shelltest::ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        session().putParameter("path", folder.file(""));
    }
    static SessionMgr& session() { return *Mgr::getSessionMgr(); }
    static std::shared_ptr<VCOptions> options() {
        return std::dynamic_pointer_cast<VCOptions>(Mgr::getResourceMgr()->getResource("OPTIONS"));
    }
    void skins(std::initializer_list<int32_t> values) {
        int32_t i = 0;
        for (int32_t v : values) session().putParameter("skin_pref" + std::to_string(i++), v);
    }
    std::vector<int32_t> sessionSkins() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < 6; ++i) out.push_back(session().getParameterInt("skin_pref" + std::to_string(i)));
        return out;
    }
    void open() {
        choose("MAIN", "OPTIONS");
        ASSERT_EQ(h.visibleScreen(), "OPTIONS");
    }
    std::string prefs() const {
        std::ifstream file(folder.file("prefs.cfg"));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    int32_t openDialogs() const {
        return std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"))->getOpenDialogCount();
    }
    void setEntry(const char* id, const std::string& text) {
        options()->sendEventToChild(id, vrk::ge::event::UIEvent::SET_TEXT, text);
    }

    test::TempFolder folder{"options"};
};

// Skins 2, 0, 1, 3, 4, 5: the screen opens in skin 2; SKIN CYCLE plays the next skin's
// first sound and swaps skins 2 and 3 between slot 0 and slot 3; SAVE writes the file and
// then the session, and returns to the menu.
TEST_F(OptionsScreenTest, SkinCycleSwapsAndSaveWritesTheFileThenTheSession) {
    skins({2, 0, 1, 3, 4, 5});
    session().putParameter("name", "Ann");
    open();
    EXPECT_EQ(options()->getSkinID(), 2);
    EXPECT_EQ(options()->getNextSound(), 36);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/options_screen.png"));
    choose("OPTIONS", "SKIN CYCLE");
    EXPECT_EQ(options()->getSkinID(), 3);
    EXPECT_EQ(sessionSkins(), (std::vector<int32_t>{2, 0, 1, 3, 4, 5}));  // nothing stored yet
    choose("OPTIONS", "SOUND");
    setEntry("TICKER", "TVL");
    choose("OPTIONS", "SAVE");
    EXPECT_EQ(h.visibleScreen(), "MAIN");
    EXPECT_EQ(sessionSkins(), (std::vector<int32_t>{3, 0, 1, 2, 4, 5}));
    const std::string text = prefs();
    EXPECT_NE(text.find("\nskin_pref0\t3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nskin_pref3\t2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ncorp_ticker_pref\tTVL\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nname\t\"Ann\"\n"), std::string::npos) << text;
    EXPECT_EQ(session().getParameterString("corp_ticker_pref"), "TVL");
    EXPECT_EQ(text.rfind("//", 0), 0u);
}

// In each skin, what the screen's fields, buttons and labels draw stands clear of the frame.
TEST_F(OptionsScreenTest, TheControlsStandClearOfTheFrameInEverySkin) {
    skins({0, 1, 2, 3, 4, 5});
    open();
    for (int32_t skin = 0; skin < 6; ++skin) {
        ASSERT_EQ(options()->getSkinID(), skin);
        EXPECT_TRUE(test::clearOfTheFrame(*options())) << "skin " << skin;
        choose("OPTIONS", "SKIN CYCLE");
    }
}

TEST_F(OptionsScreenTest, SkinsThatAreNoPermutationAreRepairedOnOpening) {
    skins({0, 0, 1, 2, 3, 4});
    open();
    EXPECT_EQ(sessionSkins(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    for (int32_t i = 0; i < 5; ++i) choose("OPTIONS", "SKIN CYCLE");
    EXPECT_EQ(options()->getSkinID(), 5);
    choose("OPTIONS", "SKIN CYCLE");
    EXPECT_EQ(options()->getSkinID(), 0);
    // Each press handed the local player's old skin to the slot that had the new one.
    EXPECT_EQ(options()->getSkinPrefs(), (std::array<int32_t, 6>{0, 2, 3, 4, 5, 1}));
}

// What is typed reads back at the next start as it was stored: quotes and backslashes
// kept, control characters dropped.
TEST_F(OptionsScreenTest, TypedNamesReadBackAtTheNextStart) {
    open();
    setEntry("PLAYER NAME", "Al \"Q\" \\o/\nEvil: 1");
    setEntry("CORP NAME", "Tab\tCorp");
    ASSERT_TRUE(options()->saveOptions());
    EXPECT_EQ(session().getParameterString("name"), "Al \"Q\" \\o/Evil: 1");
    SessionMgr restarted;
    restarted.init();
    ASSERT_TRUE(restarted.parse(folder.file("prefs.cfg")));
    EXPECT_EQ(restarted.getParameterString("name"), "Al \"Q\" \\o/Evil: 1");
    EXPECT_EQ(restarted.getParameterString("corp_name_pref"), "TabCorp");
    EXPECT_EQ(restarted.getParameterInt("skin_pref5"), session().getParameterInt("skin_pref5"));
}

// Every value the screen writes reads back at the next start as the session holds it: an
// empty ticker (the volume on the line after it), names and a ticker that begin with "//",
// quotes and backslashes; the slider's thumb stands at the stored volume when it opens.
TEST_F(OptionsScreenTest, EverySavedValueReadsBackAtTheNextStart) {
    const struct {
        const char *player, *corp, *ticker;
        int32_t volume;
        bool sound;
    } cases[] = {
        {"Ann", "", "", 5, true},
        {"//Ann", "//Corp", "//X", 0, false},
        {"Al \"Q\" \\o/", "Back\\slash \"Co\"", "A/B/C", 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player);
        session().putParameter("master_volume", c.volume);
        session().putParameter("sound_enabled", c.sound);
        open();
        const auto slider = std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(options()->getComponent("SOUND SLIDER"));
        ASSERT_NE(slider, nullptr);
        const auto thumb = slider->getComponent("THUMB");
        // The track runs 160 pixels from 5 in from the slider's left for the volumes 0 to 10
        // (10, the default, is the sounds' own volume); the thumb's hot spot is 5 in.
        EXPECT_EQ(thumb->getX() - slider->getX(), 5 + c.volume * 160 / 10 - 5);
        setEntry("PLAYER NAME", c.player);
        setEntry("CORP NAME", c.corp);
        setEntry("TICKER", c.ticker);
        choose("OPTIONS", "SAVE");
        ASSERT_EQ(h.visibleScreen(), "MAIN");

        SessionMgr restarted;
        restarted.init();
        ASSERT_TRUE(restarted.parse(folder.file("prefs.cfg")));
        EXPECT_EQ(restarted.getParameterString("name"), c.player) << prefs();
        EXPECT_EQ(restarted.getParameterString("corp_name_pref"), c.corp) << prefs();
        EXPECT_EQ(restarted.getParameterString("corp_ticker_pref"), c.ticker) << prefs();
        for (const std::string key : {"name", "corp_name_pref", "corp_ticker_pref", "master_volume", "sound_enabled",
                                      "color_blind_tiles", "skin_pref0", "skin_pref1", "skin_pref2", "skin_pref3",
                                      "skin_pref4", "skin_pref5"})
            EXPECT_EQ(restarted.getParameterObject(key), session().getParameterObject(key)) << key << "\n" << prefs();
        EXPECT_EQ(restarted.getParameterInt("master_volume"), c.volume);
    }
}

// A name whose line would be longer than the configuration reader takes (one from the
// command line, say) is left out of the file and kept by the session for this run; the
// longest line that fits reads back whole. Escapes count: one quote or backslash more makes
// a line too long. What else was saved reads back either way.
TEST_F(OptionsScreenTest, ANameTooLongForItsLineIsLeftOutOfTheFile) {
    // The most characters a value of the key takes: its line is the key, a tab and the value in quotes.
    const auto room = [](const std::string& key) { return SessionMgr::MAX_CONFIG_LINE - key.size() - 3; };
    const struct {
        std::string key;
        std::string value;
        bool written;
    } cases[] = {
        {"name", std::string(room("name"), 'a'), true},
        {"name", std::string(room("name") + 1, 'a'), false},
        {"name", std::string(room("name") - 1, 'a') + "\"", false},
        {"corp_name_pref", std::string(room("corp_name_pref"), 'b'), true},
        {"corp_name_pref", std::string(room("corp_name_pref") - 1, 'b') + "\\", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " of " + std::to_string(c.value.size()));
        session().putParameter("name", "Ann");
        session().putParameter("corp_name_pref", "");
        session().putParameter(c.key, c.value);
        open();
        test::StdoutCapture log;
        choose("OPTIONS", "SKIN CYCLE");
        choose("OPTIONS", "SAVE");
        const std::string logged = log.stop();
        ASSERT_EQ(h.visibleScreen(), "MAIN");
        EXPECT_EQ(session().getParameterString(c.key), c.value);
        EXPECT_EQ(logged.find("saveOptions() " + c.key + " not written") != std::string::npos, !c.written);

        EXPECT_EQ(prefs().find("\n" + c.key + "\t") != std::string::npos, c.written);
        SessionMgr restarted;
        restarted.init();
        ASSERT_TRUE(restarted.parse(folder.file("prefs.cfg")));
        if (c.written) EXPECT_EQ(restarted.getParameterString(c.key), c.value);
        if (c.key != "name") EXPECT_EQ(restarted.getParameterString("name"), "Ann");
        EXPECT_EQ(restarted.getParameterInt("skin_pref0"), session().getParameterInt("skin_pref0"));
    }
}

// A refused entry and a file that cannot be written both say so, keep the screen and change
// nothing.
TEST_F(OptionsScreenTest, ARefusalOrAWriteFailureChangesNothing) {
    session().putParameter("name", "Ann");
    open();
    setEntry("CORP NAME", "Ab");
    choose("OPTIONS", "SAVE");
    EXPECT_EQ(h.visibleScreen(), "OPTIONS");
    EXPECT_EQ(openDialogs(), 1);
    EXPECT_FALSE(fs::exists(folder.file("prefs.cfg")));
    std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"))->turnOffAllDialogs();

    setEntry("CORP NAME", "Abc Corp");
    {
        const test::FileSizeLimit full(0);
        choose("OPTIONS", "SAVE");
    }
    EXPECT_EQ(h.visibleScreen(), "OPTIONS");
    EXPECT_EQ(openDialogs(), 1);
    EXPECT_NE(session().getParameterString("corp_name_pref"), "Abc Corp");
}

// The name fields take names up to their limits in the widest letters, and such a name stays
// on one line inside its field, whether read from the preferences or typed (its end shown
// while it is typed).
TEST_F(OptionsScreenTest, AWidestNameStaysInsideItsField) {
    open();
    auto field = [&](const char* id) { return std::dynamic_pointer_cast<VTextComponent>(inTree(*options(), id)); };
    auto box = [&](const char* id) {
        auto f = field(id);
        return test::Box{f->getX(), f->getY(), f->getWidth(), f->getHeight()};
    };
    const std::string wide = test::widestName(field("PLAYER NAME")->getFont(), 32);
    const platform::Picture ann = h.frame();
    choose("OPTIONS", "CANCEL");
    session().putParameter("name", wide);
    open();
    EXPECT_EQ(field("PLAYER NAME")->getText(), wide);
    EXPECT_TRUE(test::changesOnlyInside(ann, h.frame(), {box("PLAYER NAME")}));

    const platform::Picture empty = h.frame();
    ASSERT_TRUE(clickOn("OPTIONS", "CORP NAME"));
    h.runPass();
    for (int32_t i = 0; i < 40; ++i) h.key(SDLK_BACKSPACE);
    h.type(wide + wide.substr(0, 4));
    h.runPass();
    EXPECT_EQ(field("CORP NAME")->getText(), wide);
    h.snapshot("widest_names");
    EXPECT_TRUE(test::changesOnlyInside(empty, h.frame(), {box("CORP NAME")}));
}

// A character the field's font cannot draw is not taken.
TEST_F(OptionsScreenTest, ANameFieldTakesOnlyWhatItsFontDraws) {
    open();
    ASSERT_TRUE(clickOn("OPTIONS", "PLAYER NAME"));
    h.runPass();
    for (int32_t i = 0; i < 5; ++i) h.key(SDLK_BACKSPACE);
    h.type("Zo\u00EB \u20AC\u2122\u4E2D\U0001F600!");
    h.runPass();
    EXPECT_EQ(std::dynamic_pointer_cast<VTextComponent>(inTree(*options(), "PLAYER NAME"))->getText(), "Zo\u00EB !");
}

// What Options saves, the next new game takes: the skin cycled to (green), and a ticker of
// five letters typed into the field. Before any save Options shows the skin a new game
// would take.
TEST_F(OptionsScreenTest, ANewGameTakesTheSkinAndTickerSaved) {
    session().putParameter("corp_name_pref", "Tarvel Labs");
    open();
    ASSERT_EQ(options()->getSkinID(), session().getSkinPreferences()[0]);
    ASSERT_EQ(options()->getSkinID(), 0);
    choose("OPTIONS", "SKIN CYCLE");
    choose("OPTIONS", "SKIN CYCLE");
    ASSERT_TRUE(clickOn("OPTIONS", "TICKER"));
    for (int i = 0; i < 5; ++i) h.key(SDLK_BACKSPACE);
    h.type("TVLABS");
    choose("OPTIONS", "SAVE");
    ASSERT_EQ(h.visibleScreen(), "MAIN") << "refused with " << openDialogs() << " message(s)";
    EXPECT_NE(prefs().find("\ncorp_ticker_pref\tTVLAB\n"), std::string::npos) << prefs();

    choose("MAIN", "SCENARIO");
    choose("SCENARIO", "START");
    for (int32_t t = 0; t < 10000 && h.visibleScreen() != "EXECUTIVE SETUP"; t += 100) h.run(100);
    ASSERT_EQ(h.visibleScreen(), "EXECUTIVE SETUP");
    choose("EXECUTIVE SETUP", "PROCEED");
    for (int32_t t = 0; t < 10000 && h.visibleScreen() != "CORPORATION SETUP"; t += 100) h.run(100);
    ASSERT_EQ(h.visibleScreen(), "CORPORATION SETUP");
    auto& state = vrk::ge::screens::ScreenActions::state();
    const int32_t me = vrk::ge::screens::ScreenActions::myPlayerIndex();
    EXPECT_EQ(state.getCorp(me)->getTicker(), "TVLAB");
    EXPECT_EQ(state.getSkin(me), 2);
    choose("CORPORATION SETUP", "QUICK 1");
    choose("CORPORATION SETUP", "START");
    for (int32_t t = 0; t < 10000 && h.visibleScreen() != "GAME"; t += 100) h.run(100);
    ASSERT_EQ(h.visibleScreen(), "GAME");
    EXPECT_EQ(state.getSkin(me), 2);
    EXPECT_EQ(state.getCorp(me)->getSkin(), 2);
    for (int32_t seat = 0; seat < 6; ++seat)
        if (seat != me) EXPECT_NE(state.getSkin(seat), 2) << "seat " << seat << " has the player's skin";
}

}  // namespace
