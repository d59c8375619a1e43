/*
 * Tests sound playback through the integer handles of the native calls, with the audio driver
 * chosen by each test. The dummy driver serves for state such as playing, unloaded or refused; the
 * disk driver writes the mixed output to a file whose length and level are measured. The fixture
 * writes a fresh tone file, and a test then opens the device, loads the tone into a sound handle
 * and plays it. A driver has to be chosen before the device opens, and the disk tests close the
 * device before they read the file back.
 */
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdint>
#include <string>

#include "platform/NativeAudio.h"
#include "platform/NativeGraphics.h"
#include "platform/NativeHandles.h"
#include "platform/NativeSound.h"
#include "platform/SoundFiles.h"
#include "support/AudioTestSupport.h"

namespace {

// A folder with a tone file, and an opened audio device (dummy output unless a test
// chooses the disk) that every test frees again, closing the output.
class NativeAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::useAudioDriver("dummy");
        dir = test::freshDir("native");
        tonePath = (dir / "tone.wav").string();
        // A failed assertion here skips the test body, so the tests can rely on the tone file
        // being there.
        ASSERT_TRUE(platform::saveWAVFile(tonePath, test::tone(22050, 1, 2205)));  // 0.1 s
    }
    void TearDown() override {
        // The sound goes before the device it may be playing on. A zero handle was never made or
        // is already freed, so a test that frees one of these itself must also set the field to 0.
        for (int32_t h : {sound, audio})
            if (h) platform::n_destructor(h);
        std::filesystem::remove_all(dir);
    }
    void openDevice() {
        audio = platform::n_audioConstructor();
        ASSERT_TRUE(platform::n_audioInit(audio, 0));
    }
    void closeDevice() {
        platform::n_destructor(audio);
        audio = 0;
    }
    // The handle is kept in the fixture for TearDown to free, so a second call in one test would
    // lose the first handle. EXPECT is used because ASSERT cannot return from a function that has
    // a result.
    int32_t loadedTone() {
        sound = platform::n_soundConstructor();
        EXPECT_TRUE(platform::n_loadWAV(sound, tonePath));
        return sound;
    }

    std::filesystem::path dir;
    std::string tonePath;
    int32_t audio = 0;
    int32_t sound = 0;
};

}  // namespace

TEST(NativeSoundTest, GainAndLoopsFollowTheDocumentedScale) {
    struct Case {
        float volume;
        int32_t mixerVolume;
    };
    // Volume runs from 0 to 100 and is scaled to MIX_MAX_VOLUME, 128: 50 gives 64, and 1 gives
    // 1.28, which becomes 1. Values outside the range are clamped, and NAN, which fails every
    // ordered comparison, must come out silent.
    for (const Case& c : {Case{100.0f, MIX_MAX_VOLUME}, Case{10000.0f, MIX_MAX_VOLUME}, Case{50.0f, 64},
                          Case{1.0f, 1}, Case{0.0f, 0}, Case{-5.0f, 0}, Case{NAN, 0}})
        EXPECT_EQ(platform::NativeSound::mixerVolumeOf(c.volume), c.mixerVolume) << c.volume;
    struct Loops {
        int32_t loops;
        int32_t mixerLoops;
    };
    // The mixer counts the repeats after the first play, so 3 plays become 2. Zero or less means
    // endless, which the mixer writes as -1.
    for (const Loops& c : {Loops{1, 0}, Loops{3, 2}, Loops{0, -1}, Loops{-1, -1}})
        EXPECT_EQ(platform::NativeSound::mixerLoopsOf(c.loops), c.mixerLoops) << c.loops;
}

TEST_F(NativeAudioTest, SoundPlaysStopsAndReportsItsLength) {
    openDevice();
    const int32_t s = loadedTone();
    EXPECT_FLOAT_EQ(platform::n_getDuration(s), 0.1f);
    EXPECT_FALSE(platform::n_isPlaying(s));
    // Zero loops means endless, so the 0.1 s tone cannot run out before the next check.
    platform::n_play(s, 100.0f, 0);
    EXPECT_TRUE(platform::n_isPlaying(s));
    platform::n_play(s, 100.0f, 0);  // a second play restarts the same channel
    EXPECT_TRUE(platform::n_isPlaying(s));
    platform::n_stop(s);
    EXPECT_FALSE(platform::n_isPlaying(s));
    // A single play has to end by itself, with no call to stop.
    platform::n_play(s, 100.0f, 1);
    EXPECT_TRUE(test::waitFor([&] { return !platform::n_isPlaying(s); }, 10000));
}

TEST_F(NativeAudioTest, UnloadStopsThePlayingSoundAndReloadBringsItBack) {
    openDevice();
    const int32_t s = loadedTone();
    platform::n_play(s, 100.0f, 0);
    ASSERT_TRUE(platform::n_isPlaying(s));
    EXPECT_TRUE(platform::n_soundUnload(s));
    EXPECT_FALSE(platform::n_isPlaying(s));
    EXPECT_FLOAT_EQ(platform::n_getDuration(s), 0.0f);
    EXPECT_FALSE(platform::n_soundUnload(s));  // nothing left to release
    platform::n_play(s, 100.0f, 0);            // no samples: nothing plays
    EXPECT_FALSE(platform::n_isPlaying(s));
    // Reload is given only the handle, so the sound has to remember its file across the unload.
    EXPECT_TRUE(platform::n_soundReload(s));
    platform::n_play(s, 100.0f, 0);
    EXPECT_TRUE(platform::n_isPlaying(s));
    // Freeing a playing sound halts it before its samples go.
    platform::n_destructor(s);
    // TearDown would otherwise free this handle a second time.
    sound = 0;
}

TEST_F(NativeAudioTest, FailedLoadsPlayNothingAndKeepTheOldSamples) {
    openDevice();
    const int32_t s = loadedTone();
    EXPECT_FALSE(platform::n_loadAU(s, tonePath));  // not an AU file
    EXPECT_FLOAT_EQ(platform::n_getDuration(s), 0.1f);

    // This sound never gets any samples, so reloading, playing and saving must each cope with an
    // empty one.
    const int32_t empty = platform::n_soundConstructor();
    EXPECT_FALSE(platform::n_loadWAV(empty, (dir / "missing.wav").string()));
    EXPECT_FALSE(platform::n_soundReload(empty));
    platform::n_play(empty, 100.0f, 0);
    EXPECT_FALSE(platform::n_isPlaying(empty));
    EXPECT_FALSE(platform::n_saveWAV(empty, (dir / "out.wav").string()));
    platform::n_destructor(empty);

    EXPECT_TRUE(platform::n_saveWAV(s, (dir / "copy.wav").string()));
    platform::SoundSamples copy;
    EXPECT_TRUE(platform::loadSoundFile((dir / "copy.wav").string(), platform::SoundFormat::WAV, copy));
    // All of the tone's 2205 frames survive the save, which also shows that the refused AU load
    // left the samples whole.
    EXPECT_EQ(copy.frames(), 2205);
}

TEST_F(NativeAudioTest, WithoutAnOpenOutputSoundsAreSilentAndHandlesAreChecked) {
    // Loading needs no open device; only playing does.
    const int32_t s = loadedTone();
    platform::n_play(s, 100.0f, 0);  // no device opened
    EXPECT_FALSE(platform::n_isPlaying(s));
    // Handles of the wrong family, or freed ones, are refused.
    const int32_t other = platform::n_audioConstructor();
    EXPECT_FALSE(platform::n_loadWAV(other, tonePath));
    EXPECT_FALSE(platform::n_audioInit(s, 0));
    platform::n_destructor(other);
    EXPECT_FALSE(platform::n_audioInit(other, 0));
}

TEST_F(NativeAudioTest, AnOutputThatCannotOpenLeavesTheProgramSilent) {
    test::useAudioDriver("no-such-driver");
    // The device is made by hand because openDevice asserts that the output opens. The handle
    // still goes into the fixture, since a failed init does not free it.
    audio = platform::n_audioConstructor();
    EXPECT_FALSE(platform::n_audioInit(audio, 0));
    const int32_t s = loadedTone();
    platform::n_play(s, 100.0f, 0);
    EXPECT_FALSE(platform::n_isPlaying(s));
}

TEST_F(NativeAudioTest, CdRequestsHaveNoDevice) {
    openDevice();
    // Play requests are accepted and come to nothing, while the mute flag and the track offset set
    // below are still remembered.
    platform::n_playCDTrack(audio, 3, 1);
    platform::n_playRandomCDTrack(audio, 2);
    EXPECT_FALSE(platform::n_isPlayingCD(audio));
    EXPECT_EQ(platform::n_numCDTracks(audio), 0);
    EXPECT_EQ(platform::n_getCDDeviceID(audio), 0);
    platform::n_setCDMuted(audio, true);
    platform::n_setCDTrackOffset(audio, 4);
    EXPECT_TRUE(platform::n_isCDMuted(audio));
    EXPECT_EQ(platform::n_getCDTrackOffset(audio), 4);
    platform::n_stopCD(audio);
}

TEST_F(NativeAudioTest, DiskOutputHoldsOnePlayOfTheTone) {
    const std::string out = (dir / "out.raw").string();
    // This replaces the dummy driver from SetUp, so it must come before openDevice.
    test::useAudioDriver("disk", out);
    openDevice();
    const int32_t s = loadedTone();
    platform::n_play(s, 100.0f, 1);
    ASSERT_TRUE(test::waitFor([&] { return !platform::n_isPlaying(s); }, 10000));
    ASSERT_TRUE(test::silenceFollowsSound(out));
    // Closing before the play has ended and silence has followed could cut the tone short in the
    // file.
    closeDevice();
    const test::DiskOutput output = test::readDiskOutput(out);
    // 0.1 s at the output's 44100 Hz, give or take the resampler's edges.
    EXPECT_NEAR(output.soundSpan(), 4410, 20);
    EXPECT_NEAR(output.meanLevel(), 8000, 200);  // the tone's 4000 / 12000 at full gain
}

TEST_F(NativeAudioTest, DiskOutputLoopsUntilStopAtTheGivenGain) {
    const std::string out = (dir / "out.raw").string();
    test::useAudioDriver("disk", out);
    openDevice();
    const int32_t s = loadedTone();
    platform::n_play(s, 50.0f, 0);
    // One play spans about 4410 output frames, so more than 13230 can only come from a sound that
    // repeats.
    ASSERT_TRUE(test::outputComes(out, [](const test::DiskOutput& o) { return o.soundSpan() > 3 * 4410; }));
    EXPECT_TRUE(platform::n_isPlaying(s));
    platform::n_stop(s);
    ASSERT_TRUE(test::silenceFollowsSound(out));
    closeDevice();
    const test::DiskOutput output = test::readDiskOutput(out);
    EXPECT_GT(output.soundSpan(), 3 * 4410);  // repeated, not one play
    EXPECT_GT(output.frames() - output.lastSound(), 1000);  // silence after the stop
    // Volume 50 becomes 64 of the mixer's 128, which halves the level of 8000 measured at full
    // gain.
    EXPECT_NEAR(output.meanLevel(), 4000, 150);  // gain 50 / 100
}
