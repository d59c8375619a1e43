/*
 * Checks a sound's way from name to format and path, its loading, ageing and reloading, and how
 * playing passes through an audio device. FakeSound records which loader, unload or reload hook
 * was called, RecordingAudio records device calls, and take() gives the record and empties it, so
 * each check sees only what happened since the last one. NSound and NAudio run the same cycle on
 * real files. The fixture supplies the program folder in which names are looked up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/SoundFiles.h"
#include "vrk/ge/gui/JSound.h"
#include "vrk/ge/gui/NAudio.h"
#include "vrk/ge/gui/NSound.h"
#include "vrk/ge/gui/SoundTestSupport.h"

using soundtest::FakeSound;
using soundtest::RecordingAudio;
using vrk::ge::gui::NSound;
using vrk::ge::gui::VRKSound;

namespace {

// Gives each test a program folder holding one playable file, tone.wav, of 2205 frames at 22050 a
// second, or 0.1 seconds.
class VRKSoundTest : public soundtest::RegistryTest {
protected:
    void SetUp() override {
        // The base set-up goes first because the session parameter below needs it; TearDown undoes
        // the steps in reverse.
        RegistryTest::SetUp();
        dir = test::freshDir("sound");
        session().putParameter("path", dir.string());
        ASSERT_TRUE(platform::saveWAVFile((dir / "tone.wav").string(), test::tone(22050, 1, 2205)));
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        RegistryTest::TearDown();
    }
    std::filesystem::path dir;
};

}  // namespace

// The kind is taken from the text after the last dot, so d.wav.au is AU, and a name without a dot
// counts as its own extension, as "wav" shows. An unknown kind is accepted by init but no loader
// is called. Lower-casing affects only this choice: the path keeps the case of the name and
// changes just the slashes.
TEST_F(VRKSoundTest, KindComesFromTheLowerCasedExtension) {
    struct Case {
        const char* file;
        int32_t kind;
        const char* firstLoad;
    };
    for (const Case& c : {Case{"a.wav", VRKSound::WAV, "loadWAV"}, Case{"SND\\B.WAV", VRKSound::WAV, "loadWAV"},
                          Case{"c.Au", VRKSound::AU, "loadAU"}, Case{"d.wav.au", VRKSound::AU, "loadAU"},
                          Case{"e.mp3", VRKSound::UNKNOWN_FORMAT, ""}, Case{"wav", VRKSound::WAV, "loadWAV"}}) {
        SCOPED_TRACE(c.file);
        FakeSound sound;
        ASSERT_TRUE(sound.init(c.file, VRKSound::LOADED_SOUND, 15, 100.0f, true));
        EXPECT_EQ(sound.getSoundFormat(), c.kind);
        EXPECT_EQ(sound.take(), c.firstLoad);
        EXPECT_EQ(sound.isLoaded(), c.kind != VRKSound::UNKNOWN_FORMAT);
        std::string relative = c.file;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        EXPECT_EQ(sound.getFilenamePath(), (dir / relative).string());
    }
}

TEST_F(VRKSoundTest, NamesResolveUnderTheProgramFolderAsImageNamesDo) {
    // The program folder is prog/; a sound lies in it, one in its folder snd/ and one
    // outside, next to it.
    const std::filesystem::path program = dir / "prog";
    std::filesystem::create_directories(program / "snd");
    // Replaces the folder set by the fixture, so that dir itself now lies outside the program
    // folder.
    session().putParameter("path", program.string());
    // outside.wav really exists, so the refusals below cannot come from a missing file.
    for (const auto& file : {program / "tone.wav", program / "snd" / "tone.wav", dir / "outside.wav"})
        ASSERT_TRUE(platform::saveWAVFile(file.string(), test::tone(22050, 1, 2205)));
    struct Case {
        const char* name;
        const char* path;  // where it is looked up under the program folder; null: refused
    } cases[] = {
        {"snd\\tone.wav", "snd/tone.wav"},   {"snd/tone.wav", "snd/tone.wav"},     {"/snd/tone.wav", "snd/tone.wav"},
        {"snd\\..\\tone.wav", "tone.wav"}, {"../outside.wav", nullptr},         {"..\\outside.wav", nullptr},
        {"snd/../../outside.wav", nullptr},  {"/../outside.wav", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSound sound;
        EXPECT_EQ(sound.init(c.name, VRKSound::LOADED_SOUND, 15, 100.0f, true), c.path != nullptr);
        // The name is kept as given, even when init refuses it.
        EXPECT_EQ(sound.getFilename(), c.name);
        if (c.path) {
            EXPECT_EQ(sound.getFilenamePath(), (program / c.path).string());
            EXPECT_EQ(sound.isLoaded(), std::filesystem::exists(program / c.path));
        } else {
            // A refused name also has to fail on an explicit load, in case a caller ignored the
            // result of init.
            sound.load();
            EXPECT_FALSE(sound.isLoaded());
            EXPECT_TRUE(sound.hasLoadFailed());
        }
    }
}

// Two loads and a play make three attempts for each sound. The unknown format never reaches a
// loader, and the missing file reaches it once, after which the failure flag stops the rest.
TEST_F(VRKSoundTest, AFailedFirstLoadIsNeverRetried) {
    FakeSound unknown;
    unknown.init("x.ogg", VRKSound::LOADED_SOUND, 15, 100.0f, false);
    FakeSound missing;
    missing.loads = false;
    missing.init("x.wav", VRKSound::LOADED_SOUND, 15, 100.0f, false);
    RecordingAudio audio;
    for (FakeSound* s : {&unknown, &missing}) {
        s->load();
        s->load();
        s->play(audio, 1.0f, 1);
        EXPECT_TRUE(s->hasLoadFailed());
        EXPECT_FALSE(s->isLoaded());
    }
    EXPECT_EQ(unknown.take(), "");
    EXPECT_EQ(missing.take(), "loadWAV");
}

TEST_F(VRKSoundTest, CacheCountdownUnloadsAndAPlayRestartsIt) {
    RecordingAudio audio;
    FakeSound sound;
    sound.init("a.wav", VRKSound::LOADED_SOUND, 15, 100.0f, false);
    sound.play(audio, 1.0f, 1);
    EXPECT_EQ(sound.take(), "loadWAV");
    for (int i = 0; i < 3; ++i) sound.checkCache(5);  // 15 - 15 = 0: still kept
    EXPECT_TRUE(sound.isLoaded());
    sound.play(audio, 1.0f, 1);  // restarts the countdown
    // Without the restart the count would go on from 0 and the first of these checks would unload
    // the sound.
    for (int i = 0; i < 3; ++i) sound.checkCache(5);
    EXPECT_TRUE(sound.isLoaded());
    sound.checkCache(5);  // the fourth check: 15 - 20 < 0
    EXPECT_FALSE(sound.isLoaded());
    EXPECT_EQ(sound.take(), "doUnload");
    sound.play(audio, 1.0f, 1);  // back through the reload, not the file loader
    EXPECT_TRUE(sound.isLoaded());
    EXPECT_EQ(sound.take(), "doReload");
    sound.getPtr();  // the base handle restarts the countdown too
    for (int i = 0; i < 3; ++i) sound.checkCache(5);
    EXPECT_TRUE(sound.isLoaded());

    FakeSound kept;
    kept.init("b.wav", VRKSound::LOADED_SOUND, VRKSound::DO_NOT_CACHE, 100.0f, true);
    for (int i = 0; i < 100; ++i) kept.checkCache(5);
    EXPECT_TRUE(kept.isLoaded());
    // A preload and no doUnload: with DO_NOT_CACHE a hundred checks leave the sound alone.
    EXPECT_EQ(kept.take(), "loadWAV");

    FakeSound stubborn;  // a failed unload leaves the sound loaded
    stubborn.unloads = false;
    // With 0 seconds the first check already goes below zero and asks for the unload, which the
    // fake refuses.
    stubborn.init("c.wav", VRKSound::LOADED_SOUND, 0, 100.0f, true);
    stubborn.checkCache(5);
    EXPECT_TRUE(stubborn.isLoaded());
}

TEST_F(VRKSoundTest, CdSoundIsLoadedNeverAgedAndPlaysTheTrackAtItsOwnVolume) {
    RecordingAudio audio;
    FakeSound cd;
    // For a CD sound the argument that is otherwise the cache time carries the track number, hence
    // playCDTrack 7 below, which still holds after the cache time is set to 0.
    cd.init("track", VRKSound::CD_SOUND, 7, 100.0f, true);
    EXPECT_TRUE(cd.isLoaded());
    cd.setMaxCacheSeconds(0);
    for (int i = 0; i < 5; ++i) cd.checkCache(5);
    EXPECT_TRUE(cd.isLoaded());
    // The volume 0.25 and the count 3 have no effect: both plays give the same volume and the same
    // last argument.
    cd.play(audio, 0.25f, 3);
    EXPECT_EQ(audio.take(), "setCDVolume 1000, playCDTrack 7 1");
    // A track that is already playing is stopped before the new one starts.
    audio.cdPlaying = true;
    cd.play(audio, 1.0f, 1);
    EXPECT_EQ(audio.take(), "stopCD, setCDVolume 1000, playCDTrack 7 1");
    EXPECT_EQ(cd.take(), "");
}

TEST_F(VRKSoundTest, BaseSoundHandsItselfToTheDeviceWithoutRecursion) {
    RecordingAudio recording;
    FakeSound sound;
    // The sound's own 50 is scaled by the volume passed to play: 50 * 0.5 = 25. The form with four
    // extra numbers reaches the device as the same call.
    sound.init("a.wav", VRKSound::LOADED_SOUND, 15, 50.0f, true);
    sound.play(recording, 0.5f, 2);
    sound.play(recording, 0.5f, 2, 1, 2, 3, 4);
    sound.stop(recording);
    EXPECT_EQ(recording.take(), "playAudible 25 2, playAudible 25 2, stopAudible");

    // A native device answers by playing the sound, which hands itself back: it must end.
    vrk::ge::gui::NAudio audio;
    audio.init(nullptr);
    audio.playAudible(&sound, 2);
    audio.stopAudible(&sound);
    EXPECT_FALSE(sound.isPlaying());
}

TEST_F(VRKSoundTest, ResourceBuilderChecksTheFileAndLoadsNothing) {
    // Has to be set before init, which in this mode looks for the file, prints the name of a
    // missing one and still returns true. The preload argument is then ignored.
    session().putParameter("resource_builder", true);
    FakeSound sound;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(sound.init("missing.wav", VRKSound::LOADED_SOUND, 15, 100.0f, true));
    EXPECT_TRUE(sound.init("tone.wav", VRKSound::LOADED_SOUND, 15, 100.0f, true));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("missing.wav"), std::string::npos);
    EXPECT_EQ(printed.find("tone.wav"), std::string::npos);
    EXPECT_EQ(sound.take(), "");
    EXPECT_FALSE(sound.isLoaded());
}

// The file exists and a preload is asked for, so the failure comes from JSound itself and not from
// the name.
TEST_F(VRKSoundTest, ToolkitSoundNeverLoads) {
    vrk::ge::gui::JSound sound;
    sound.init("tone.wav", VRKSound::LOADED_SOUND, 15, 100.0f, true);
    EXPECT_TRUE(sound.hasLoadFailed());
    EXPECT_FALSE(sound.isPlaying());
}

TEST_F(VRKSoundTest, NativeSoundPlaysItselfAndUnloadsByStopping) {
    vrk::ge::gui::NAudio audio;
    ASSERT_TRUE(audio.init(nullptr));
    NSound sound;
    sound.init("tone.wav", VRKSound::LOADED_SOUND, 0, 100.0f, false);
    // The length is known only once the sound is loaded; after the play it is 2205 / 22050 = 0.1
    // seconds.
    EXPECT_FLOAT_EQ(sound.getDuration(), 0.0f);
    EXPECT_NE(sound.getPtr(), 0);
    // The sound was not preloaded, so the device's play has to load it first.
    audio.playAudible(&sound, 0);
    EXPECT_TRUE(sound.isLoaded());
    EXPECT_FLOAT_EQ(sound.getDuration(), 0.1f);
    EXPECT_TRUE(sound.isPlaying());
    // The cache time is 0, so one check is enough to go below zero, even during playback.
    sound.checkCache(5);  // ageing unloads the playing sound, which stops it
    EXPECT_FALSE(sound.isLoaded());
    EXPECT_FALSE(sound.isPlaying());
    sound.play(audio, 100.0f, 0);  // an animation's play: reloaded and heard
    EXPECT_TRUE(sound.isLoaded());
    EXPECT_TRUE(sound.isPlaying());
    sound.stop(audio);
    EXPECT_FALSE(sound.isPlaying());

    NSound broken;
    broken.init("missing.wav", VRKSound::LOADED_SOUND, 0, 100.0f, true);
    // Playing a sound whose preload failed must do nothing: it is neither loaded again nor
    // reported as playing.
    broken.play(audio, 100.0f, 0);
    EXPECT_TRUE(broken.hasLoadFailed());
    EXPECT_FALSE(broken.isPlaying());
    sound.destroy();
    // destroy() has to accept a second call on a sound that is already gone.
    sound.destroy();
}
