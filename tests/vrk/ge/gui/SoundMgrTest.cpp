/*
 * Tests the sound registry from reading its table to releasing its sounds. Table bytes come from
 * table() and go through the fixture's read(), which can also check where the stream stands
 * afterwards; written() turns a registry back into bytes. Most tests use the registry owned by
 * Mgr, in the toolkit mode chosen in SetUp, while those that need an untouched one make their own.
 * A sound's ID is its position, so many checks are about which slots are filled and which ID a key
 * leads to.
 */
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <cmath>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/NativeHandles.h"
#include "support/Bytes.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/gui/JSound.h"
#include "vrk/ge/gui/NAudio.h"
#include "vrk/ge/gui/NSound.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/SoundTestSupport.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

using soundtest::FakeSound;
using vrk::ge::Mgr;
using vrk::ge::gui::SoundMgr;
using vrk::ge::gui::VRKSound;
using vrk::ge::io::UnsyncByteArrayInputStream;
using vrk::ge::io::UnsyncByteArrayOutputStream;
using vrk::ge::io::VRKDataInputStream;
using vrk::ge::io::VRKDataOutputStream;
using Record = SoundMgr::SoundRecord;

namespace {

// A sound table of the records, followed by the marker int 0x5EEDF00D.
std::vector<uint8_t> table(const std::vector<Record>& records, int32_t count = -1) {
    UnsyncByteArrayOutputStream bytes(256);
    VRKDataOutputStream out(bytes);
    // A count of zero or more replaces the real number of records, so a table can claim more than
    // it holds; the default of -1 writes the true number.
    out.writeInt(count < 0 ? static_cast<int32_t>(records.size()) : count);
    for (const Record& r : records) SoundMgr::writeRecord(out, r);
    out.writeInt(0x5EEDF00D);
    return bytes.toByteArray();
}

std::vector<uint8_t> written(SoundMgr& mgr) {
    UnsyncByteArrayOutputStream bytes(256);
    VRKDataOutputStream out(bytes);
    EXPECT_TRUE(mgr.writeResource(out));
    return bytes.toByteArray();
}

Record rec(const char* key, const char* file, int32_t type = 0, int32_t value = 15, float volume = 100.0f,
           bool preload = false) {
    // A null pointer becomes an absent string, which is a different case from an empty one; the
    // tests use both.
    return Record{key ? std::optional<std::string>(key) : std::nullopt,
                  file ? std::optional<std::string>(file) : std::nullopt, type, value, volume, preload};
}

// Sounds of toolkit mode: no file is touched.
class SoundMgrTest : public soundtest::RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        // Must follow the base set-up and come before any sound is registered, because the mode at
        // registration decides the sound's class.
        session().putParameter("toolkit_graphics", true);
    }
    SoundMgr& mgr() { return *Mgr::getSoundMgr(); }
    bool read(SoundMgr& m, const std::vector<uint8_t>& bytes, int32_t* marker = nullptr) {
        UnsyncByteArrayInputStream source(bytes);
        VRKDataInputStream in(source);
        const bool ok = m.readResource(in);
        // The marker comes out right only if the table was read to its last byte and no further.
        // Without a marker argument nothing more is read, so `failed` then tells about the table
        // alone.
        if (marker) *marker = in.readInt();
        failed = in.hasFailed();
        return ok;
    }
    bool failed = false;
};

}  // namespace

TEST_F(SoundMgrTest, TableRecordsGetTheirIndexAsId) {
    int32_t marker = 0;
    ASSERT_TRUE(read(mgr(), table({rec("a", "a.wav"), rec("b", "b.au"), rec("c", "c.wav", 2, 4)}), &marker));
    EXPECT_EQ(marker, 0x5EEDF00D);
    EXPECT_EQ(mgr().size(), 3);
    EXPECT_EQ(mgr().getSoundID("b"), 1);
    EXPECT_EQ(mgr().getSoundID("z"), -1);
    EXPECT_EQ(mgr().getSound(3), nullptr);
    EXPECT_EQ(mgr().getSound(-1), nullptr);
    for (int32_t id = 0; id < 3; ++id) {
        const VRKSound* sound = mgr().getSound(id);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->getSoundID(), id);
        EXPECT_EQ(typeid(*sound), typeid(vrk::ge::gui::JSound));
    }
    EXPECT_EQ(mgr().getSound(2)->getSoundType(), VRKSound::CD_SOUND);
    EXPECT_EQ(mgr().getSound(2)->getValue(), 4);
}

TEST_F(SoundMgrTest, RefusedRecordsKeepTheirSlots) {
    // Record 1 has an empty file name and record 2 no key. Both get no sound but use up their
    // index, so "c" is still found at 4.
    ASSERT_TRUE(read(mgr(), table({rec("a", "a.wav"), rec("b", ""), rec(nullptr, "n.wav"), rec("a", "again.wav"),
                                   rec("c", "c.wav")})));
    EXPECT_EQ(mgr().size(), 5);
    EXPECT_EQ(mgr().getSound(1), nullptr);
    EXPECT_EQ(mgr().getSound(2), nullptr);
    EXPECT_EQ(mgr().getSoundID("a"), 0);  // a repeated key keeps its first id
    // The second "a" has its own sound in slot 3, reachable by ID only, since the key leads to 0.
    EXPECT_EQ(mgr().getSound(3)->getFilename(), "again.wav");
    EXPECT_EQ(mgr().getSoundID("c"), 4);
    EXPECT_EQ(mgr().getSound(4)->getSoundID(), 4);
}

TEST_F(SoundMgrTest, FurtherTablesAndEmptyTablesAreConsumedExactly) {
    int32_t marker = 0;
    ASSERT_TRUE(read(mgr(), table({}), &marker));
    EXPECT_EQ(marker, 0x5EEDF00D);
    EXPECT_EQ(mgr().size(), 0);
    ASSERT_TRUE(read(mgr(), table({rec("a", "a.wav")})));
    // With a sound already registered, a further table is read past but adds nothing; the empty
    // table before did not block the first real one.
    ASSERT_TRUE(read(mgr(), table({rec("x", "x.wav"), rec("y", "y.wav")}), &marker));
    EXPECT_EQ(marker, 0x5EEDF00D);
    EXPECT_EQ(mgr().size(), 1);
    EXPECT_EQ(mgr().getSoundID("x"), -1);
}

TEST_F(SoundMgrTest, WriteReadWriteIsByteIdentical) {
    // A NaN with extra bits set. It never equals itself, so the check below compares bit patterns,
    // which also shows that those bits survive.
    const float nan = std::bit_cast<float>(0x7FC01234);
    // Mixes usable records with ones that get no sound and a repeated key. The second writing is
    // compared with the first, so whatever the first holds for these must come back unchanged.
    ASSERT_TRUE(read(mgr(), table({rec("a", "a.wav", 0, -1, 50.5f, true), rec("s", "s.au", 1, 30, nan, false),
                                   rec("cd", "track", 2, 7, 100.0f, false), rec("gone", "", 0, 3, 1.0f, true),
                                   rec(nullptr, nullptr, 9, 9, 9.0f, true), rec("a", "dup.wav", 0, 5, 2.0f, false),
                                   rec("\xC3\xA9t\xC3\xA9", "\xC3\xA9.wav")})));
    const std::vector<uint8_t> first = written(mgr());
    SoundMgr fresh;
    ASSERT_TRUE(read(fresh, first));
    EXPECT_EQ(test::hexOf(written(fresh)), test::hexOf(first));
    EXPECT_EQ(fresh.getSound(0)->getVolume(), 50.5f);
    EXPECT_TRUE(fresh.getSound(0)->getPreload());
    EXPECT_EQ(std::bit_cast<uint32_t>(fresh.getSound(1)->getVolume()), 0x7FC01234u);
}

TEST_F(SoundMgrTest, BrokenTablesRegisterNothingAndFailTheStream) {
    std::vector<uint8_t> cut = table({rec("a", "a.wav"), rec("b", "b.wav")});
    // Removes the marker's four bytes and the last four of record "b", leaving "a" whole.
    cut.resize(cut.size() - 8);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The negative count, -2, is spelled out in bytes because table() takes a negative count as a
    // request for the true one. The count 0x7FFFFFFF claims 2147483647 records where one follows.
    const Case cases[] = {
        {"cut record", cut},
        {"negative count", test::bytesOf("FF FF FF FE 00 00 00 00")},
        {"count beyond the bytes", table({rec("a", "a.wav")}, 0x7FFFFFFF)},
        {"string cut", test::bytesOf("00 00 00 01 00 02 C0 80")},
        {"malformed string", test::bytesOf("00 00 00 01 00 01 FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00")},
        {"no count", test::bytesOf("00 00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundMgr m;
        EXPECT_FALSE(read(m, c.bytes));
        EXPECT_TRUE(failed);
        // Holds for the cut table too, where "a" was complete: a table that fails part way
        // registers none of its records.
        EXPECT_EQ(m.size(), 0);
    }
}

TEST_F(SoundMgrTest, RegistrationFormsAndModes) {
    SoundMgr& m = mgr();
    EXPECT_FALSE(m.registerSound("", "empty", 0));
    EXPECT_EQ(m.size(), 0);
    EXPECT_TRUE(m.registerSound("a.wav", "a", 0));
    EXPECT_TRUE(m.registerSound("b.wav", "b", 1, 40.0f));
    EXPECT_TRUE(m.registerSound("c.wav", "c", 2, 40.0f, false));
    // Returns true although nothing is added, unlike the empty file name above, so the result
    // alone does not tell whether the registry grew.
    EXPECT_TRUE(m.registerSound("d.wav", "a", 3));  // the key is taken: nothing added
    EXPECT_EQ(m.size(), 3);
    EXPECT_EQ(m.getSound(0)->getMaxCacheSeconds(), SoundMgr::DEFAULT_MOD);
    EXPECT_EQ(m.getSound(1)->getVolume(), 40.0f);
    // Sound 1 was registered without the last argument, which shows that preloading is the
    // default.
    EXPECT_TRUE(m.getSound(1)->getPreload());
    EXPECT_FALSE(m.getSound(2)->getPreload());
    m.setCacheTime(1, 99);
    m.setCacheTime(7, 99);  // no such id: logged, nothing changes
    EXPECT_EQ(m.getSound(1)->getMaxCacheSeconds(), 99);

    // The class is picked anew at each registration: JSound in toolkit mode, NSound with it off,
    // and plain VRKSound once "resource_builder" is on as well.
    session().putParameter("toolkit_graphics", false);
    EXPECT_TRUE(m.registerSound("n.wav", "n", 3, 100.0f, false));
    const VRKSound* plain = m.getSound(3);
    EXPECT_EQ(typeid(*plain), typeid(vrk::ge::gui::NSound));
    session().putParameter("resource_builder", true);
    EXPECT_TRUE(m.registerSound("v.wav", "v", 4, 100.0f, false));
    const VRKSound* base = m.getSound(4);
    EXPECT_EQ(typeid(*base), typeid(VRKSound));
}

TEST_F(SoundMgrTest, InitRegistersWithTheClockPermanently) {
    vrk::ge::ClockMgr& clock = *Mgr::getClockMgr();
    EXPECT_TRUE(clock.isRegistered(&mgr()));
    clock.reset();  // drops the listeners that are not permanent
    EXPECT_TRUE(clock.isRegistered(&mgr()));
    EXPECT_EQ(mgr().getCacheCheckSeconds(), 5);
    EXPECT_EQ(mgr().getDefaultCacheTime(), -1);
    auto other = std::make_unique<SoundMgr>();
    // Kept because other.reset() below is the smart pointer's: it destroys the registry and leaves
    // nothing to get the address from.
    SoundMgr* const address = other.get();
    other->init(2, 30, false);
    EXPECT_TRUE(clock.isRegistered(address));
    other.reset();  // a destroyed registry leaves the clock
    EXPECT_FALSE(clock.isRegistered(address));
}

TEST_F(SoundMgrTest, ClockAgesAndResetUnloadsAgeingSounds) {
    SoundMgr& m = mgr();
    auto ageing = std::make_shared<FakeSound>();
    auto kept = std::make_shared<FakeSound>();
    auto cd = std::make_shared<FakeSound>();
    ageing->init("a.wav", VRKSound::LOADED_SOUND, 15, 100.0f, true);
    kept->init("k.wav", VRKSound::LOADED_SOUND, -1, 100.0f, true);
    cd->init("t", VRKSound::CD_SOUND, 1, 100.0f, true);
    ASSERT_TRUE(m.registerSound(ageing, "a", 0));
    ASSERT_TRUE(m.registerSound(kept, "k", 1));
    ASSERT_TRUE(m.registerSound(cd, "t", 2));
    vrk::ge::ClockMgr& clock = *Mgr::getClockMgr();
    // The passes are 5000 apart, matching the check interval of 5 seconds. With a limit of 15,
    // `ageing` is still loaded after the passes at 1000000, 1005000 and 1010000 and is unloaded by
    // the one at 1015000.
    for (int64_t t = 0; t < 3; ++t) clock.runPass(1000000 + t * 5000);
    EXPECT_TRUE(ageing->isLoaded());
    clock.runPass(1000000 + 3 * 5000);  // the fourth tick
    EXPECT_FALSE(ageing->isLoaded());
    EXPECT_TRUE(kept->isLoaded());

    soundtest::RecordingAudio audio;
    // Playing loads the sound again, so that reset() has something to unload.
    ageing->play(audio, 1.0f, 1);
    ASSERT_TRUE(ageing->isLoaded());
    m.reset();
    EXPECT_FALSE(ageing->isLoaded());
    EXPECT_TRUE(kept->isLoaded());
    // The CD sound stays loaded through four ticks and the reset although its limit is only 1;
    // `kept` stays because its limit is -1.
    EXPECT_TRUE(cd->isLoaded());
    // One load and nothing after it: `kept` was not unloaded and loaded again in between.
    EXPECT_EQ(kept->take(), "loadWAV");
}

TEST_F(SoundMgrTest, ShutdownReleasesEveryNativeSound) {
    // Toolkit mode is turned off before the table is read, so that its sounds are NSounds, which
    // hold native handles.
    session().putParameter("toolkit_graphics", false);
    // Handles are counted against this starting number, as the handle table is shared and may
    // already have entries.
    const size_t before = platform::NativeHandles::getInstance().size();
    ASSERT_TRUE(read(mgr(), table({rec("a", "a.wav"), rec("b", "b.wav")})));
    EXPECT_EQ(platform::NativeHandles::getInstance().size(), before + 2);
    mgr().shutdown();
    EXPECT_EQ(platform::NativeHandles::getInstance().size(), before);
}
