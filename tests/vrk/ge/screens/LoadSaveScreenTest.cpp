#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ShellScreenTest.h"
#include "support/FileSizeLimit.h"
#include "support/NameFit.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/InternalContainer.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/screens/GameScreenBlock.h"
#include "vrk/ge/screens/LoadSaveGame.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/id/StringID.h"

using vrk::ge::Mgr;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;
using vrk::ge::screens::LoadSaveGame;
using vrk::ge::screens::SavedGameHeader;
namespace fs = std::filesystem;

namespace {

class SaveBlock : public vrk::ge::screens::GameScreenBlock {
public:
    int32_t value = 0, pending = -1;
    bool loadedGame = false;
    bool saveGameState(vrk::ge::io::VRKDataOutputStream& out) override {
        out.writeInt(value);
        return true;
    }
    bool checkGameState(const std::vector<uint8_t>& block) override {
        if (block.size() != 4) return false;
        pending = block[3];
        return true;
    }
    void takeGameState() override { value = pending; }
    void dropGameState() override { pending = -1; }
    void markLoadedGame() override { loadedGame = true; }
};

// The folder of the test's saves.
std::string programFolder() {
    const fs::path path = fs::temp_directory_path() / ("tarvel_load_save_" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path / "save");
    return path.string();
}

class LoadSaveScreenTest : public shelltest::ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        // The program's folder holds its resource file; the saves go to a folder of their own.
        Mgr::getSessionMgr()->putParameter("path", programFolder());
        Mgr::getPhaseMgr()->createGame();
        screen()->setGame(&game);
        game.value = 42;
        ASSERT_TRUE(LoadSaveGame::save(file("save_00.sav"), &game, nullptr, "Before\tthe storm"));
        SavedGameHeader old{19980101, "An old game", 1, 4, -1, "", ""};
        vrk::ge::io::UnsyncByteArrayOutputStream sink;
        vrk::ge::io::VRKDataOutputStream out(sink);
        old.write(out);
        write("old.sav", sink.toByteArray());
        write("notes.txt", {1});
        write("game.SAV", {1});
    }
    void TearDown() override {
        ShellScreenTest::TearDown();
        std::error_code ec;
        fs::remove_all(fs::path(file("")).parent_path().parent_path(), ec);
    }
    static std::string file(const std::string& name) {
        return (fs::path(Mgr::getSessionMgr()->getParameterString("path").value_or("")) / "save" / name).string();
    }
    static void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream f(file(name), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::shared_ptr<LoadSaveGame> screen() {
        return std::dynamic_pointer_cast<LoadSaveGame>(Mgr::getResourceMgr()->getResource("LOAD SAVE"));
    }
    // The slots by their label.
    static std::map<std::string, std::shared_ptr<VComponent>> slots() {
        std::map<std::string, std::shared_ptr<VComponent>> out;
        for (const auto& c : screen()->getList()->getInternalContainer()->getComponents())
            if (auto t = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(c)) out[t->getText().value_or("")] = c;
        return out;
    }
    void clickSlot(const std::string& label) {
        const auto s = slots();
        ASSERT_TRUE(s.count(label)) << label;
        h.click(s.at(label)->getX() + 10, s.at(label)->getY() + 5);
        h.run(kPass);
    }
    void openToSave() {
        auto from = screen("MAIN");
        screen()->setState(1);
        ASSERT_TRUE(vrk::ge::screens::ShellScreens::switchTo(*from, "LOAD SAVE"));
        h.run(kPass);
    }
    int32_t openDialogs() const {
        return std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"))->getOpenDialogCount();
    }
    using ShellScreenTest::screen;
    static constexpr int32_t kPass = 2 * test::ScreenHarness::PASS_MILLIS;
    SaveBlock game;
};

}  // namespace

namespace {

// LOAD GAME lists the ".sav" files by their description (shown without control
// characters); choosing one shows its header, an old one without version text or date.
TEST_F(LoadSaveScreenTest, TheLoadScreenListsTheSaveFilesWithTheirHeaders) {
    choose("MAIN", "LOAD GAME");
    ASSERT_EQ(h.visibleScreen(), "LOAD SAVE");
    EXPECT_TRUE(screen()->isLoadMode());
    const auto listed = slots();
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed.count("Beforethe storm"));
    EXPECT_TRUE(listed.count("An old game"));
    EXPECT_FALSE(screen()->getComponent("START")->getAttribute(VComponent::ENABLED));

    clickSlot("An old game");
    EXPECT_EQ(screen()->getCurrent().round, 4);
    EXPECT_EQ(screen()->getCurrent().versionText, "");
    EXPECT_EQ(screen()->getCurrent().date, "");
    clickSlot("Beforethe storm");
    EXPECT_TRUE(screen()->getComponent("START")->getAttribute(VComponent::ENABLED));
    EXPECT_EQ(screen()->getCurrent().versionText, "1.0");
    EXPECT_EQ(screen()->getCurrent().scenario, Mgr::getSessionMgr()->getParameterInt("scenario"));
    // The date changes daily: the golden is taken with a fixed one.
    const_cast<SavedGameHeader&>(screen()->getCurrent()).date = "2026-12-16";
    screen()->addUpdateRegion();
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/load_screen.png"));

    choose("LOAD SAVE", "CANCEL");
    EXPECT_EQ(h.visibleScreen(), "MAIN");
}

// In both modes what the screen's fields, lists and labels draw stands inside the list's
// framed box or clear of its edge: the description entry of the save mode ends short of the
// box's frame line, also when full of the widest letters.
TEST_F(LoadSaveScreenTest, TheDescriptionStandsClearOfTheListsFrame) {
    choose("MAIN", "LOAD GAME");
    ASSERT_EQ(h.visibleScreen(), "LOAD SAVE");
    EXPECT_TRUE(shelltest::clearOfTheTextBox(*screen()));
    choose("LOAD SAVE", "CANCEL");
    openToSave();
    ASSERT_EQ(h.visibleScreen(), "LOAD SAVE");
    clickSlot("Beforethe storm");
    auto entry = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(screen()->getComponent("ENTRY"));
    ASSERT_TRUE(entry && entry->getAttribute(VComponent::VISIBLE));
    h.snapshot("save");
    EXPECT_TRUE(shelltest::clearOfTheTextBox(*screen()));
    // As many of the widest letters as the field takes.
    ASSERT_TRUE(clickOn("LOAD SAVE", "ENTRY"));
    h.type(test::widestName(entry->getFont(), 40));
    h.run(kPass);
    h.snapshot("save_widest");
    EXPECT_TRUE(shelltest::clearOfTheTextBox(*screen()));
}

// START loads the chosen game and hands it to the game screen; a broken file says so, and
// the screen stays with the running game untouched.
TEST_F(LoadSaveScreenTest, StartLoadsTheGameOrSaysWhyNot) {
    game.value = 7;
    choose("MAIN", "LOAD GAME");
    clickSlot("An old game");
    choose("LOAD SAVE", "START");
    EXPECT_EQ(game.value, 7);
    EXPECT_FALSE(game.loadedGame);
    EXPECT_TRUE(shown("LOAD SAVE"));
    EXPECT_EQ(openDialogs(), 1);
    std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"))->turnOffAllDialogs();

    clickSlot("Beforethe storm");
    choose("LOAD SAVE", "START");
    EXPECT_EQ(game.value, 42);
    EXPECT_TRUE(game.loadedGame);
    EXPECT_FALSE(shown("LOAD SAVE"));
}

// Save mode adds the empty slot, which saves under the next free name with the typed
// description and closes; an existing slot asks first; a failed save says so and stays.
TEST_F(LoadSaveScreenTest, SaveWritesTheChosenSlot) {
    openToSave();
    ASSERT_EQ(h.visibleScreen(), "LOAD SAVE");
    const std::string empty = vrk::ge::util::StrMgr::getTable("Shell")->get(vrk::ge::id::ShellID::EMPTY).value_or("");
    ASSERT_EQ(slots().size(), 3u);
    clickSlot(empty);
    EXPECT_TRUE(screen()->getComponent("START")->getAttribute(VComponent::ENABLED));
    ASSERT_TRUE(clickOn("LOAD SAVE", "ENTRY"));
    h.type("Round one");
    choose("LOAD SAVE", "START");
    EXPECT_EQ(h.visibleScreen(), "MAIN");
    SavedGameHeader header;
    ASSERT_TRUE(LoadSaveGame::readHeader(file("save_01.sav"), header));
    EXPECT_EQ(header.description, "Round one");

    // Over an existing file: nothing is written until the player says yes.
    const std::string sure = vrk::ge::util::StrMgr::get(vrk::ge::id::StringID::FILE_SAVE_SURE).value_or("");
    openToSave();
    clickSlot("An old game");
    choose("LOAD SAVE", "START");
    EXPECT_EQ(openDialogs(), 1);
    ASSERT_TRUE(LoadSaveGame::readHeader(file("old.sav"), header));
    EXPECT_EQ(header.version, 19980101);
    ASSERT_TRUE(h.click(sure + ":YES"));
    h.run(kPass);
    EXPECT_EQ(h.visibleScreen(), "MAIN");
    ASSERT_TRUE(LoadSaveGame::readHeader(file("old.sav"), header));
    EXPECT_EQ(header.version, Mgr::getSessionMgr()->getParameterInt("version"));
    EXPECT_EQ(header.description, "An old game");

    // A save that cannot be written keeps the old file, says so and stays.
    const auto before = fs::file_size(file("old.sav"));
    openToSave();
    clickSlot("An old game");
    choose("LOAD SAVE", "START");
    {
        const test::FileSizeLimit full(0);
        ASSERT_TRUE(h.click(sure + ":YES"));
        h.run(kPass);
    }
    EXPECT_TRUE(shown("LOAD SAVE"));
    const auto said = [](int32_t id) { return std::vector<std::string>{vrk::ge::util::StrMgr::get(id).value_or("?")}; };
    EXPECT_EQ(shelltest::messageBoxTexts(h), said(vrk::ge::id::StringID::SAVE_FAILED));
    EXPECT_EQ(fs::file_size(file("old.sav")), before);

    // Into the empty slot there was no saved game to keep: the message says only that the
    // game was not saved.
    std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"))->turnOffAllDialogs();
    openToSave();
    const std::string fresh = LoadSaveGame::getNextSaveName();
    clickSlot(empty);
    {
        const test::FileSizeLimit full(0);
        choose("LOAD SAVE", "START");
    }
    EXPECT_TRUE(shown("LOAD SAVE"));
    const std::vector<std::string> told = shelltest::messageBoxTexts(h);
    EXPECT_EQ(told, said(vrk::ge::id::StringID::SAVE_FAILED_NOTHING_KEPT));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].find("kept"), std::string::npos) << told[0];
    EXPECT_FALSE(fs::exists(fresh));
}

}  // namespace
namespace {

// A description wider than the list shows as its head and an ellipsis, inside the part of
// the list that the player sees (the scroll bar's room left out): drawn exactly as that
// shortened description is. One word of the widest letters, and words of them.
TEST_F(LoadSaveScreenTest, ALongDescriptionEndsInAnEllipsisInView) {
    choose("MAIN", "LOAD GAME");
    const auto list = screen()->getList();
    auto font = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(slots().at("An old game"))->getFont();
    const std::string wide = test::widestName(font, static_cast<int32_t>(SavedGameHeader::SHOWN_UNITS));
    const std::string words[] = {wide, wide.substr(0, 20) + " " + wide.substr(0, 19)};
    std::vector<std::string> heads;
    int32_t n = 10;
    for (const std::string& description : words) {
        heads.push_back(vrk::ge::gui::TextFit::head(font, description, list->getInternalContainer()->getWidth()));
        ASSERT_TRUE(heads.back().ends_with("...")) << heads.back();
        ASSERT_TRUE(LoadSaveGame::save(file("save_" + std::to_string(n++) + ".sav"), &game, nullptr, description));
        ASSERT_TRUE(LoadSaveGame::save(file("save_" + std::to_string(n++) + ".sav"), &game, nullptr, heads.back()));
    }
    choose("LOAD SAVE", "CANCEL");
    choose("MAIN", "LOAD GAME");
    h.snapshot("long_descriptions");
    const auto listed = slots();
    for (size_t i = 0; i < heads.size(); ++i) {
        SCOPED_TRACE(words[i]);
        ASSERT_TRUE(listed.count(words[i]) && listed.count(heads[i]));
        EXPECT_TRUE(h.frameOf(*listed.at(words[i])) == h.frameOf(*listed.at(heads[i])));
    }
}

}  // namespace
