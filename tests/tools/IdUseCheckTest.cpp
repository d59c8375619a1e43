#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "asset_tools/IdUseCheck.h"
#include "platform/Streams.h"
#include "support/Golden.h"
#include "support/TempFolder.h"
#include "vrk/ge/id/ImageID.h"

namespace {

using asset_tools::IdUseCheck;
using vrk::ge::id::IdRange;

// Two squares reached from their first, as the code would reach a skin's.
constexpr IdRange kSquares[] = {{"ImageID", vrk::ge::id::ImageID::MARKET_SQ_RED, 2, "squares"}};

// A project in small: resource tables, a widget tree with an included screen, code and a
// pending list, which pass the check as they stand; each case changes one file.
class IdUseCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        files = {
            {"resources/images.txt",
             "GAME_BG art/game_bg.r16 true -1\nPATENT art/patent.r16 true -1\n"
             "MARKET_SQ_RED art/red.r16 true -1\nMARKET_SQ_BLUE art/blue.r16 true -1\n"},
            {"resources/sounds/game.txt", "FIRE_WELL sound/fire_well.wav 0 30 100 false\n"},
            {"resources/strings/game.txt", ".table string\nCEO \"Chief\"\n"},
            {"resources/tree.txt", "vrk.ge.gui.VContainer {\n  ROOT 0 0 800 600\n  .include screens/game.txt\n}\n"},
            {"resources/screens/game.txt",
             "vrk.ge.gui.VContainer {\n  GAME 0 0 800 600\n  .wallpaper GAME_BG\n  .set_audible FIRE_WELL\n"
             "  vrk.ge.gui.VStaticText {\n    TITLE 0 0 80 20\n    .set_text_entry string CEO\n  }\n}\n"},
            {"code/Board.cpp",
             "int patent = ImageID::PATENT;  // not EXEC_EVIL, a comment names nothing\n"
             "int square = ImageID::MARKET_SQ_RED + owner;\n"
             "const char* s = \"// SoundID::SHELL_CREDITS in a string\"; int n = StringID::CEO;\n"
             "int color = GameColorID::RED;\n"},
            {"code/ui/Click.h", "int click = SoundID::BUTTON_CLICK;\n"},
            {"pending_ids.txt", "// planned\nSoundID BUTTON_CLICK..EFFECT_MOUSEUP S2\n"},
        };
    }

    std::vector<std::string> check() {
        for (const auto& [name, text] : files) {
            const std::filesystem::path path = folder.file(name);
            std::filesystem::create_directories(path.parent_path());
            platform::writeFileReplacing(path.string(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
        }
        IdUseCheck::Inputs in;
        in.resources = folder.file("resources");
        in.code = {folder.file("code")};
        in.pending = folder.file("pending_ids.txt");
        in.ranges = kSquares;
        return IdUseCheck::run(in).faults;
    }

    test::TempFolder folder{"id_check"};
    std::map<std::string, std::string> files;
};

std::string joined(const std::vector<std::string>& faults) {
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    return all;
}

TEST_F(IdUseCheckTest, IdsNamedByTreesCodeAndRangesPassWhenAuthoredOrPending) {
    EXPECT_EQ(joined(check()), "");
}

TEST_F(IdUseCheckTest, EachFaultNamesTheId) {
    struct Case {
        const char* file;
        std::string text;
        std::vector<std::string> expected;  // every one in the faults' text
    };
    const Case cases[] = {
        // A tree naming an id that has no entry.
        {"resources/screens/game.txt", "vrk.ge.gui.VContainer {\n  GAME 0 0 1 1\n  .set_viewable SHELL_BACKGROUND\n}\n",
         {"ImageID SHELL_BACKGROUND (1)", "screens/game.txt:3", "neither authored nor pending"}},
        {"resources/screens/game.txt", "vrk.ge.gui.VContainer {\n  GAME 0 0 1 1\n  .set_font NO_FONT\n}\n",
         {"NO_FONT", "not a key of FontID"}},
        // A text taken from a string entry that has none, or from a table that does not exist.
        {"resources/screens/game.txt", "vrk.ge.gui.VButton {\n  GO 0 0 1 1\n  .set_text_entry Shell START\n}\n",
         {"ShellID START (13)", "screens/game.txt:3", "neither authored nor pending"}},
        {"resources/screens/game.txt", "vrk.ge.gui.VButton {\n  GO 0 0 1 1\n  .set_text_entry Nope START\n}\n",
         {"START", "not a key of NopeID"}},
        // An authored entry for an id that its table does not have.
        {"resources/images.txt", "NO_SUCH_IMAGE art/x.r16 true -1\n", {"NO_SUCH_IMAGE", "not a key of ImageID"}},
        // A pending id that has been authored since.
        {"pending_ids.txt", "ImageID PATENT S9\n", {"ImageID PATENT (136) is authored", "pending for S9"}},
        {"pending_ids.txt", "ImageID NOT_A_KEY S9\n", {"NOT_A_KEY is not a key of ImageID"}},
        {"pending_ids.txt", "GameColorID RED S9\n", {"no resource table GameColorID"}},
        // The code naming an id without an entry, and reaching from a base no range holds.
        {"code/ui/Click.h", "int mouse = SoundID::THEME_LARGE;\n", {"SoundID THEME_LARGE (1)", "Click.h:1"}},
        {"code/ui/Click.h", "int b = ImageID::PATENT + skin;\n",
         {"Click.h:1", "from ImageID PATENT (136)", "no range of IdIndex::RANGES"}},
        // A range whose ids are not all authored.
        {"resources/images.txt", "GAME_BG a.r16 true -1\nPATENT b.r16 true -1\nMARKET_SQ_RED c.r16 true -1\n",
         {"ImageID MARKET_SQ_BLUE (138)", "the range of squares"}},
    };
    for (const Case& c : cases) {
        SetUp();
        files[c.file] = c.text;
        const std::string faults = joined(check());
        for (const std::string& e : c.expected) EXPECT_NE(faults.find(e), std::string::npos) << e << " in:\n" << faults;
    }
}

TEST(IdUseCheck, TheProjectsOwnIdsInUseAreAuthoredOrPending) {
    const std::filesystem::path root = std::filesystem::path(test::testsPath("..")).lexically_normal();
    IdUseCheck::Inputs in;
    in.resources = (root / "assets/resources").string();
    in.code = {(root / "src").string()};
    in.pending = (root / "assets/pending_ids.txt").string();
    const IdUseCheck::Result result = IdUseCheck::run(in);
    EXPECT_EQ(joined(result.faults), "");
    EXPECT_GT(result.used, 0);
}

}  // namespace
