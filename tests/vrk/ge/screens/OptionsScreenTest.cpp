#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ShellScreenTest.h"
#include "support/NameFit.h"
#include "support/TempFolder.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/StringID.h"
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
        {"Abc", "ABCD", "Ann", StringID::CORP_TICKER_MUST_BE_3},  // the set-up's three, no more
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
    fs::create_directory(folder.file("prefs.cfg.tmp"));
    choose("OPTIONS", "SAVE");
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

}  // namespace
