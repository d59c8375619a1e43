/*
 * Checks how an audio device follows the session's volume and sound settings, and how it handles
 * the current sound. NAudio passes sounds on with the master volume applied, whereas JAudio
 * accepts the same calls and stays silent. RecordingAudible notes the calls that reach a sound,
 * and RecordingAudio notes stop calls on the device. Settings that a test relies on are put into
 * the session before init, which reads them.
 */
#include <gtest/gtest.h>

#include "platform/NativeHandles.h"
#include "vrk/ge/gui/JAudio.h"
#include "vrk/ge/gui/NAudio.h"
#include "vrk/ge/gui/SoundTestSupport.h"

using soundtest::RecordingAudible;
using soundtest::RecordingAudio;
using vrk::ge::gui::JAudio;
using vrk::ge::gui::NAudio;

namespace {

class VRKAudioTest : public soundtest::RegistryTest {};

}  // namespace

TEST_F(VRKAudioTest, InitReadsVolumeAndTheEnabledRule) {
    struct Case {
        int32_t masterVolume;
        bool soundEnabled;
        float factor;
        bool enabled;
    };
    // The factor is a tenth of the volume, so 5 gives 0.5. Audio is enabled only if sound is on
    // and the volume is not 0; with sound off the factor is still read and stays 1.0.
    for (const Case& c : {Case{10, true, 1.0f, true}, Case{5, true, 0.5f, true}, Case{0, true, 0.0f, false},
                          Case{10, false, 1.0f, false}}) {
        SCOPED_TRACE(std::to_string(c.masterVolume) + (c.soundEnabled ? " on" : " off"));
        session().putParameter("master_volume", c.masterVolume);
        session().putParameter("sound_enabled", c.soundEnabled);
        NAudio audio;
        EXPECT_TRUE(audio.init(nullptr));
        EXPECT_TRUE(audio.isInitialized());
        EXPECT_FLOAT_EQ(audio.getMasterVolume(), c.factor);
        EXPECT_EQ(audio.isAudioEnabled(), c.enabled);
        RecordingAudible sound;
        audio.playAudible(&sound, 1);
        // A disabled device does not call the sound at all, rather than playing it at volume 0.
        EXPECT_EQ(sound.take(), c.enabled ? "play " + soundtest::num(c.factor) + " 1" : "");
    }
}

TEST_F(VRKAudioTest, SettingChangesFollowTheEnabledRule) {
    struct Case {
        // The first volume and flag are the session's state at init; key and value are the one
        // setting changed afterwards, and the last two fields are the state expected then.
        const char* name;
        int32_t volume;
        bool enabled;
        const char* key;
        const char* value;
        float factor;
        bool enabledAfter;
    };
    const Case cases[] = {
        {"volume to 0", 10, true, "master_volume", "0", 0.0f, false},
        {"volume 0 to 5 with sound on", 0, true, "master_volume", "5", 0.5f, true},
        {"volume 0 to 5 with sound off stays off", 0, false, "master_volume", "5", 0.5f, false},
        {"sound off", 10, true, "sound_enabled", "false", 1.0f, false},
        {"sound on", 10, false, "sound_enabled", "true", 1.0f, true},
        {"other keys change nothing", 10, true, "tile_opacity", "50", 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session().putParameter("master_volume", c.volume);
        session().putParameter("sound_enabled", c.enabled);
        NAudio audio;
        audio.init(nullptr);
        // The new value arrives as text, unlike the number and flag put in above, and the device
        // has to take it up without a second init.
        session().putParameter(c.key, c.value);
        EXPECT_FLOAT_EQ(audio.getMasterVolume(), c.factor);
        EXPECT_EQ(audio.isAudioEnabled(), c.enabledAfter);
    }
}

TEST_F(VRKAudioTest, SoundOffStopsTheCurrentSoundAndTheCd) {
    RecordingAudio audio;
    audio.init(nullptr);
    RecordingAudible sound;
    EXPECT_TRUE(audio.setCurrentAudible(&sound));
    session().putParameter("sound_enabled", false);
    // The device's log has no stopAudible: the current sound is stopped by a call on the sound
    // itself, and is then forgotten.
    EXPECT_EQ(audio.take(), "stopCD");
    EXPECT_EQ(sound.take(), "stop");
    EXPECT_EQ(audio.getCurrentAudible(), nullptr);
}

TEST_F(VRKAudioTest, CurrentSoundIsRestartedOnlyOnceEnded) {
    RecordingAudio audio;
    audio.init(nullptr);
    RecordingAudible s, t;
    EXPECT_TRUE(audio.setCurrentAudible(&s));
    s.playing = true;
    EXPECT_FALSE(audio.setCurrentAudible(&s));  // still playing: not restarted
    s.playing = false;
    EXPECT_TRUE(audio.setCurrentAudible(&s));
    // Setting the same sound again once it has ended is accepted, and the sound is not stopped
    // first.
    EXPECT_EQ(audio.take(), "");
    EXPECT_TRUE(audio.setCurrentAudible(&t));  // another: the first is stopped
    EXPECT_EQ(audio.take(), "stopAudible");
    EXPECT_EQ(audio.getCurrentAudible(), &t);
    // Null is a valid argument: it stops the current sound and leaves none.
    EXPECT_TRUE(audio.setCurrentAudible(nullptr));
    EXPECT_EQ(audio.take(), "stopAudible");
    EXPECT_EQ(audio.getCurrentAudible(), nullptr);
}

TEST_F(VRKAudioTest, NativeDevicePlaysWithTheMasterVolume) {
    session().putParameter("master_volume", 5);
    NAudio audio;
    ASSERT_TRUE(audio.init(nullptr));
    RecordingAudible sound;
    audio.playAudible(&sound, 2);
    audio.playAudible(&sound, 0.5f, 3);
    audio.playAudible(&sound, 0.5f, 3, 1.0f, 2.0f, 3.0f, 4.0f);
    audio.stopAudible(&sound);
    audio.playAudible(nullptr, 1);
    // With a master volume of 0.5, a call without a volume plays at 0.5 and one with 0.5 plays at
    // 0.5 * 0.5 = 0.25. The four extra numbers of the longest form change nothing here, and the
    // null sound is ignored.
    EXPECT_EQ(sound.take(), "play 0.5 2, play 0.25 3, play 0.25 3, stop");
    session().putParameter("sound_enabled", false);
    audio.playAudible(&sound, 1);
    audio.stopAudible(&sound);
    // Once sound is off, the device passes on neither play nor stop.
    EXPECT_EQ(sound.take(), "");
}

TEST_F(VRKAudioTest, NativeDeviceHasNoCdAndIsReleasedOnce) {
    platform::NativeHandles& handles = platform::NativeHandles::getInstance();
    // The handle registry is a single shared instance that may already hold entries, so the test
    // compares against this count and not against 0.
    const size_t before = handles.size();
    {
        NAudio audio;
        audio.init(nullptr);
        EXPECT_EQ(handles.size(), before + 1);
        audio.playCDTrack(2, NAudio::CD_PLAY_SINGLE);
        EXPECT_FALSE(audio.isPlayingCD());
        EXPECT_EQ(audio.numCDTracks(), 0);
        // The offset and the mute flag are merely remembered; they can be set and read back
        // although there is no CD.
        audio.setCDTrackOffset(3);
        EXPECT_EQ(audio.getCDTrackOffset(), 3);
        audio.setCDMuted(true);
        EXPECT_TRUE(audio.isCDMuted());
        audio.destroy();
        EXPECT_EQ(handles.size(), before);
        // The handle is already gone, so a second destroy must not release anything again. The
        // destructor at the end of the block follows as a third attempt.
        audio.destroy();
    }
    EXPECT_EQ(handles.size(), before);
    {
        NAudio audio;
        audio.init(nullptr);
    }  // released by the destructor
    EXPECT_EQ(handles.size(), before);
}

TEST_F(VRKAudioTest, ToolkitDeviceIsSilent) {
    JAudio audio;
    EXPECT_TRUE(audio.init(nullptr));
    // The device is enabled, so the silence below comes from the device itself and not from the
    // volume and sound settings.
    EXPECT_TRUE(audio.isAudioEnabled());
    RecordingAudible sound;
    audio.playAudible(&sound, 1);
    audio.playAudible(&sound, 1.0f, 1);
    audio.playAudible(&sound, 1.0f, 1, 0, 0, 0, 0);
    audio.stopAudible(&sound);
    audio.stopSound(&sound);
    audio.playCDTrack(1, JAudio::CD_PLAY_REPEAT);
    audio.playSystemBeep();
    EXPECT_EQ(sound.take(), "");
    EXPECT_FALSE(audio.isPlayingCD());
    EXPECT_EQ(audio.numCDTracks(), 0);
    EXPECT_EQ(audio.getCDDeviceID(), 0);
}
