#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/ProcessEventInterface.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/screens/GameScreenBlock.h"
#include "vrk/ge/screens/LoadSaveFilter.h"
#include "vrk/ge/screens/LoadSaveGame.h"
#include "vrk/ge/screens/SavedGameHeader.h"

using vrk::ge::Mgr;
using vrk::ge::SessionMgr;
using vrk::ge::screens::LoadSaveGame;
using vrk::ge::screens::SavedGameHeader;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace savetest {

// The game screen's block in tests: one number, checked to be exactly four bytes.
class BlockStandIn : public vrk::ge::screens::GameScreenBlock {
public:
    int32_t value = 0;
    // Holds the number a check has read until takeGameState moves it into value, so checking a
    // block alone changes nothing in the running game.
    int32_t pending = -1;
    bool loadedGame = false;
    bool saveGameState(vrk::ge::io::VRKDataOutputStream& out) override {
        out.writeInt(value);
        return true;
    }
    bool checkGameState(const Bytes& block) override {
        // The size test comes before the indexing and is what refuses the three-byte block of the
        // bad-file test. The highest byte comes first: 00 00 10 92 gives 0x10 * 256 + 0x92 = 4242.
        if (block.size() != 4) return false;
        pending = (block[0] << 24) | (block[1] << 16) | (block[2] << 8) | block[3];
        return true;
    }
    void takeGameState() override { value = pending; }
    void dropGameState() override { pending = -1; }
    void markLoadedGame() override { loadedGame = true; }
};

// The progress reports' payloads.
class Progress : public vrk::ge::gui::ProcessEventInterface {
public:
    // Payloads in order of arrival; the round-trip test looks at the first one to see when
    // reporting starts.
    std::vector<int32_t> counts;
    bool processEventFromParent(vrk::ge::event::VRKEvent&) override { return false; }
    bool processEventFromChild(vrk::ge::event::VRKEvent& e) override {
        counts.push_back(e.getPayloadInt());
        return false;
    }
};

// A file that cannot be opened gives an empty vector, not an error, so comparing with known bytes
// also catches a file that has vanished.
Bytes readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Replaces the whole content, and with no bytes leaves an empty file. The parent folder must exist
// already, which is why touch creates it first.
void writeAll(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Two snapshots are compared byte by byte to tell whether the world changed. The check inside is
// an EXPECT because an ASSERT cannot be used in a function that returns a value.
Bytes worldBytes() {
    vrk::ge::io::UnsyncByteArrayOutputStream sink;
    vrk::ge::io::VRKDataOutputStream out(sink);
    EXPECT_TRUE(Mgr::saveGameState(out));
    return sink.toByteArray();
}

// The program's registry with a game created (the clock stopped), its folder a fresh one.
class SaveFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Mgr::create();
        Mgr::init();
        // The clock is stopped and joined before the game is created, so it cannot alter the world
        // between two snapshots.
        Mgr::getClockMgr()->stop();
        Mgr::getClockMgr()->join();
        session().putParameter("path", folder.file(""));
        session().putParameter("number_of_players", 2);
        // The round-trip test expects this number as the scenario in the saved header.
        session().putParameter("scenario", 3);
        Mgr::getPlayerMgr()->newGame();
        Mgr::getPhaseMgr()->createGame();
    }
    void TearDown() override { Mgr::destroy(); }
    static SessionMgr& session() { return *Mgr::getSessionMgr(); }
    // Only builds the path; a test that writes there must create the save folder itself or go
    // through touch.
    std::string slot(const std::string& name) const { return folder.file("save/" + name); }
    void touch(const std::string& name) const {
        fs::create_directories(folder.file("save"));
        writeAll(slot(name), {});
    }

    test::TempFolder folder{"save_files"};
    BlockStandIn game;
};

TEST_F(SaveFilesTest, TheNextSlotIsTheFirstFreeNumber) {
    const struct {
        std::vector<std::string> present;
        std::string next;
    } cases[] = {
        {{}, "save_00.sav"},
        {{"save_00.sav", "save_01.sav"}, "save_02.sav"},
        {{"save_01.sav"}, "save_00.sav"},
        {{"save_00.sav", "save_01.sav", "save_02.sav", "save_03.sav", "save_04.sav", "save_05.sav", "save_06.sav",
          "save_07.sav", "save_08.sav", "save_09.sav"},
         "save_10.sav"},
    };
    for (const auto& c : cases) {
        // Clears the slots of the previous case. The first case has no files to touch, so the name
        // is also asked for while the save folder does not exist.
        fs::remove_all(folder.file("save"));
        for (const auto& name : c.present) touch(name);
        EXPECT_EQ(LoadSaveGame::getNextSaveName(), slot(c.next)) << c.next;
    }
    // Here the caller gives the number, padded to two digits, and no free slot is searched for.
    EXPECT_EQ(LoadSaveGame::getNextAutoSaveName(3), folder.file("autosave/asave_03.sav"));
    EXPECT_EQ(LoadSaveGame::getNextAutoSaveName(12), folder.file("autosave/asave_12.sav"));
    EXPECT_TRUE(fs::is_directory(folder.file("autosave")));
    // A program folder where no folder can be made.
    writeAll(folder.file("plain"), {});
    // The path now names a regular file, under which no autosave folder can be created, so a fixed
    // name comes back.
    session().putParameter("path", folder.file("plain"));
    EXPECT_EQ(LoadSaveGame::getNextAutoSaveName(3), "blah.sav");
}

TEST_F(SaveFilesTest, TheFilterTakesOnlyNamesEndingInSavInLowerCase) {
    const vrk::ge::screens::LoadSaveFilter filter;
    EXPECT_TRUE(filter.accept("d", "save_00.sav"));
    // The bare ending is enough; no name is needed before it.
    EXPECT_TRUE(filter.accept("d", ".sav"));
    EXPECT_FALSE(filter.accept("d", "notes.txt"));
    EXPECT_FALSE(filter.accept("d", "game.SAV"));
    EXPECT_FALSE(filter.accept("d", "save.sav.bak"));
}

// A saved file starts with these same bytes, so their count also tells where the game screen's
// block begins.
Bytes headerBytes(const SavedGameHeader& header) {
    vrk::ge::io::UnsyncByteArrayOutputStream sink;
    vrk::ge::io::VRKDataOutputStream out(sink);
    header.write(out);
    return sink.toByteArray();
}

TEST_F(SaveFilesTest, AHeaderBeforeTheDatedFormatHasNoVersionTextOrDate) {
    SavedGameHeader dated{19981024, "mine", 2, 7, 30, "1.0", "1998-10-24"};
    SavedGameHeader old = dated;
    // One below 19981024, the first version that carries the two texts, so the pair tests both
    // sides of the boundary.
    old.version = 19981023;
    for (const SavedGameHeader& written : {dated, old}) {
        const Bytes bytes = headerBytes(written);
        vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
        vrk::ge::io::VRKDataInputStream in(source);
        SavedGameHeader read;
        ASSERT_TRUE(read.read(in));
        EXPECT_EQ(read.description, "mine");
        EXPECT_EQ(read.round, 7);
        EXPECT_EQ(read.limit, 30);
        EXPECT_EQ(read.versionText, written.version == dated.version ? "1.0" : "");
        EXPECT_EQ(read.date, written.version == dated.version ? "1998-10-24" : "");
        // Nothing may be left over: in a saved file the block follows the header directly, so
        // reading too little or too much would shift everything after it.
        EXPECT_EQ(in.remaining(), 0);
    }
}

TEST_F(SaveFilesTest, ACutOrOversizedHeaderIsRefusedKeepingWhatWasRead) {
    const Bytes whole = headerBytes({19981027, "desc", 1, 2, 3, "1.0", "today"});
    // Twelve bytes cover the version and the description but not the whole header, so read fails
    // after filling in those two.
    const Bytes cut(whole.begin(), whole.begin() + 12);
    {
        vrk::ge::io::UnsyncByteArrayInputStream source(cut);
        vrk::ge::io::VRKDataInputStream in(source);
        SavedGameHeader read;
        EXPECT_FALSE(read.read(in));
        EXPECT_EQ(read.version, 19981027);
        EXPECT_EQ(read.description, "desc");
    }
    // One character over the limit, with no bytes cut off, so the refusal has to come from the
    // text's length.
    const Bytes huge = headerBytes({19981027, std::string(SavedGameHeader::MAX_TEXT + 1, 'x'), 1, 2, 3, "", ""});
    vrk::ge::io::UnsyncByteArrayInputStream source(huge);
    vrk::ge::io::VRKDataInputStream in(source);
    SavedGameHeader read;
    EXPECT_FALSE(read.read(in));
}

TEST_F(SaveFilesTest, ASavedGameLoadsBackWithItsBlockAndHeader) {
    game.value = 4242;
    // Differs from the program's own version, so the header check below shows that save takes the
    // number from the session.
    session().putParameter("version", 20001231);
    const std::string file = LoadSaveGame::getNextSaveName();
    fs::create_directories(folder.file("save"));
    Progress written;
    ASSERT_TRUE(LoadSaveGame::save(file, &game, &written, "Before the storm"));
    const Bytes world = worldBytes();
    EXPECT_FALSE(written.counts.empty());

    SavedGameHeader header;
    ASSERT_TRUE(LoadSaveGame::readHeader(file, header));
    EXPECT_EQ(header.version, 20001231);
    EXPECT_EQ(header.description, "Before the storm");
    EXPECT_EQ(header.scenario, 3);
    EXPECT_EQ(header.round, Mgr::getPhaseMgr()->getCurrentRound());
    EXPECT_EQ(header.limit, Mgr::getPhaseMgr()->getNumRounds());
    EXPECT_EQ(header.versionText, SessionMgr::VERSION_STRING);
    EXPECT_EQ(header.date.size(), 10u);

    session().putParameter("version", SessionMgr::VERSION);
    // Overwritten so that 4242 can only come back from the file.
    game.value = 1;
    Progress read;
    ASSERT_TRUE(LoadSaveGame::load(file, &game, &read));
    EXPECT_EQ(game.value, 4242);
    EXPECT_EQ(worldBytes(), world);
    // Loading must not leave the file's 20001231 in the session.
    EXPECT_EQ(session().getParameterInt("version"), SessionMgr::VERSION);
    const int64_t size = static_cast<int64_t>(fs::file_size(file));
    EXPECT_EQ(LoadSaveGame::mFileSize, size);
    // A hundredth of the file, but at least 1: a file of 25000 bytes gives 250, while one of 60
    // would give 0 and is raised to 1. The division below relies on it not being zero.
    EXPECT_EQ(LoadSaveGame::mInterval, std::max<int64_t>(1, size / 100));
    ASSERT_FALSE(read.counts.empty());
    // The first report comes after one full interval and before the second; with an interval of
    // 250 that is a count from 250 to 499.
    EXPECT_EQ(read.counts.front() / LoadSaveGame::mInterval, 1);
}

// The list reads a file's header from its front only: a file too large to load (here
// sparse) still shows its description.
TEST_F(SaveFilesTest, AHeaderIsReadFromTheFrontOfAFileOfAnySize) {
    fs::create_directories(folder.file("save"));
    const std::string file = slot("save_00.sav");
    ASSERT_TRUE(LoadSaveGame::save(file, &game, nullptr, "A long game"));
    // Growing the file keeps its front, header included, and makes it one byte larger than a load
    // accepts.
    fs::resize_file(file, Mgr::MAX_SAVED_GAME_BYTES + 1);
    SavedGameHeader header;
    ASSERT_TRUE(LoadSaveGame::readHeader(file, header));
    EXPECT_EQ(header.description, "A long game");
    EXPECT_EQ(header.versionText, SessionMgr::VERSION_STRING);
    EXPECT_FALSE(LoadSaveGame::load(file, &game, nullptr)) << "too large to load";
}

TEST_F(SaveFilesTest, ABadFileLeavesTheRunningGameAsItWas) {
    fs::create_directories(folder.file("save"));
    const std::string file = slot("save_00.sav");
    game.value = 7;
    ASSERT_TRUE(LoadSaveGame::save(file, &game, nullptr, "good"));
    const Bytes good = readAll(file);
    const SavedGameHeader header = [&] {
        SavedGameHeader h;
        LoadSaveGame::readHeader(file, h);
        return h;
    }();
    // After the header come four bytes of block length, the block itself and then the world. The
    // changes below use this offset: blockAt + 3 is the length's lowest byte, blockAt its highest.
    const size_t blockAt = headerBytes(header).size();

    // Another game runs when the bad files are loaded.
    game.value = 99;
    session().putParameter("scenario", 5);
    const Bytes running = worldBytes();

    Bytes junk = good;
    // A single extra byte is enough for refusal: the file has to end where the world does.
    junk.push_back(0);
    Bytes brokenBlock = good;
    brokenBlock[blockAt + 3] = 3;  // a block of three bytes: the stand-in refuses it
    Bytes hugeBlock = good;
    // Turns the length 4 into 0x7F000004, over two thousand million bytes, which must be refused
    // against the file's real size.
    hugeBlock[blockAt] = 0x7F;
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"cut in the header", Bytes(good.begin(), good.begin() + 6)},
        {"cut in the block", Bytes(good.begin(), good.begin() + static_cast<long>(blockAt) + 6)},
        {"cut in the world", Bytes(good.begin(), good.end() - 5)},
        {"junk after the world", junk},
        {"a broken game block", brokenBlock},
        {"a block longer than the file", hugeBlock},
        {"empty", {}},
    };
    // The running game is not rebuilt between cases, so damage done by one bad file would show in
    // the later ones too.
    for (const auto& [what, bytes] : cases) {
        writeAll(file, bytes);
        EXPECT_FALSE(LoadSaveGame::load(file, &game, nullptr)) << what;
        EXPECT_EQ(worldBytes(), running) << what;
        EXPECT_EQ(game.value, 99) << what;
        EXPECT_EQ(session().getParameterInt("version"), SessionMgr::VERSION) << what;
    }
    EXPECT_FALSE(LoadSaveGame::load(slot("missing.sav"), &game, nullptr));
}

TEST_F(SaveFilesTest, AFailedSaveKeepsTheOldFile) {
    fs::create_directories(folder.file("save"));
    const std::string file = slot("save_00.sav");
    writeAll(file, {1, 2, 3});
    // No byte can be written, or the file stops part-way (a file-size limit, a disk that fills).
    for (const rlim_t limit : {rlim_t(0), rlim_t(100)}) {
        {
            // The inner braces end the limit before the folder is examined and the next limit is
            // set.
            const test::FileSizeLimit full(limit);
            EXPECT_FALSE(LoadSaveGame::save(file, &game, nullptr, "lost")) << limit;
        }
        EXPECT_EQ(readAll(file), (Bytes{1, 2, 3})) << limit;
        // One entry means that the failed save left no partial or temporary file beside the old
        // one.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("save")), fs::directory_iterator()), 1) << limit;
    }
    // Nor can a save go on without a game screen.
    EXPECT_FALSE(LoadSaveGame::save(file, nullptr, nullptr, "lost"));
    EXPECT_EQ(readAll(file), (Bytes{1, 2, 3}));
    // Asked after the failure, with the old file still in its slot, so the message is the one for
    // a game that was kept.
    EXPECT_EQ(LoadSaveGame::failedSaveMessage(file), vrk::ge::id::StringID::SAVE_FAILED);

    // A failed save into a slot that held nothing leaves nothing there, and its message
    // tells of no saved game kept.
    const std::string fresh = slot("save_01.sav");
    {
        const test::FileSizeLimit full(0);
        EXPECT_FALSE(LoadSaveGame::save(fresh, &game, nullptr, "lost"));
    }
    // Must hold before the message is asked for, since the same call gives a different text for an
    // empty slot.
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(LoadSaveGame::failedSaveMessage(fresh), vrk::ge::id::StringID::SAVE_FAILED_NOTHING_KEPT);
}

}  // namespace savetest
