/*
 * Runs sounds from files to output in one pass: it writes a WAV and an AU file, describes them and
 * a CD entry in a binary table, reads that table into the sound registry and plays the entries
 * through the native device. SDL's disk driver turns what is played into a file, so the final
 * check measures the sound by counting its frames. The steps depend on each other: the driver and
 * path are set before the table is read, and the device is closed before the file is examined.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/SoundFiles.h"
#include "vrk/ge/gui/NAudio.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/SoundTestSupport.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

using vrk::ge::Mgr;
using vrk::ge::gui::SoundMgr;
using vrk::ge::gui::VRKSound;

namespace {

void putBe32(std::vector<uint8_t>& b, uint32_t v) {
    // The counter is signed so that it can reach -8 and end the loop; the cast keeps the low byte,
    // so 24 becomes 00 00 00 18 in hex.
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

// The same tone as a 16-bit AU file.
std::vector<uint8_t> auOf(const platform::SoundSamples& s) {
    std::vector<uint8_t> b;
    // Six words of four bytes make the header 24 bytes long, which is the data offset in the
    // second word. The third is the data size in bytes: 800 samples give 1600.
    for (uint32_t v : {0x2e736e64u, 24u, static_cast<uint32_t>(s.samples.size() * 2), 3u,
                       static_cast<uint32_t>(s.rate), static_cast<uint32_t>(s.channels)})
        putBe32(b, v);
    for (int16_t v : s.samples) {
        // Going through uint16_t shifts the plain bit pattern of a negative sample: -2 is FFFE and
        // gives FF, then FE.
        b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        b.push_back(static_cast<uint8_t>(v));
    }
    return b;
}

}  // namespace

// Sounds generated into a program folder, their table read through the registry, played
// through the native device into SDL's disk output.
TEST(SoundOutputTest, TableSoundsPlayThroughTheDeviceIntoTheOutput) {
    const auto dir = test::freshDir("output");
    const std::string raw = (dir / "out.raw").string();
    test::useAudioDriver("disk", raw);
    Mgr::create();
    Mgr::getSessionMgr()->putParameter("path", dir.string());
    std::filesystem::create_directories(dir / "sound");
    ASSERT_TRUE(platform::saveWAVFile((dir / "sound" / "click.wav").string(), test::tone(22050, 2, 4410)));  // 0.2 s
    test::writeBytes(dir / "sound" / "beep.au", auOf(test::tone(8000, 1, 800)));                            // 0.1 s

    vrk::ge::io::UnsyncByteArrayOutputStream bytes(256);
    vrk::ge::io::VRKDataOutputStream out(bytes);
    // The count comes first and must match the number of records written after it.
    out.writeInt(3);
    SoundMgr::writeRecord(out, {"click", "sound/click.wav", VRKSound::LOADED_SOUND, 15, 100.0f, true});
    SoundMgr::writeRecord(out, {"beep", "sound/beep.au", VRKSound::STREAMED_SOUND, -1, 100.0f, false});
    SoundMgr::writeRecord(out, {"theme", "cd", VRKSound::CD_SOUND, 2, 100.0f, false});
    const std::vector<uint8_t> table = bytes.toByteArray();
    vrk::ge::io::UnsyncByteArrayInputStream source(table);
    vrk::ge::io::VRKDataInputStream in(source);
    SoundMgr& sounds = *Mgr::getSoundMgr();
    ASSERT_TRUE(sounds.readResource(in));
    VRKSound& click = *sounds.getSound(sounds.getSoundID("click"));
    VRKSound& beep = *sounds.getSound(sounds.getSoundID("beep"));
    EXPECT_TRUE(click.isLoaded());  // preloaded
    EXPECT_FALSE(beep.isLoaded());

    {
        vrk::ge::gui::NAudio audio;
        ASSERT_TRUE(audio.init(nullptr));
        ASSERT_TRUE(audio.setCurrentAudible(&click));
        audio.playAudible(&click, 1);
        // The second sound starts only after the first has ended; overlapping sounds would shorten
        // the stretch measured at the end.
        ASSERT_TRUE(test::waitFor([&] { return !click.isPlaying(); }, 10000));
        audio.playAudible(&beep, 1);
        // 800 frames at 8000 Hz.
        EXPECT_FLOAT_EQ(beep.getDuration(), 0.1f);
        ASSERT_TRUE(test::waitFor([&] { return !beep.isPlaying(); }, 10000));
        // The CD has no device: the request is logged and nothing plays.
        sounds.getSound(2)->play(audio, 1.0f, 1);
        EXPECT_FALSE(audio.isPlayingCD());
        EXPECT_EQ(audio.numCDTracks(), 0);
        ASSERT_TRUE(test::silenceFollowsSound(raw));
        audio.stopCD();
        sounds.shutdown();
        audio.destroy();  // closes the output, which flushes the file
    }
    Mgr::destroy();
    // 4410 frames at 22050 Hz become 8820 at 44100 Hz, and 800 at 8000 Hz become 4410, together
    // 13230.
    const test::DiskOutput output = test::readDiskOutput(raw);
    // Both sounds are in the output, one after the other: 0.3 s of sound at 44100 Hz.
    EXPECT_NEAR(output.soundFrames(), 13230, 60);
    std::filesystem::remove_all(dir);
}
