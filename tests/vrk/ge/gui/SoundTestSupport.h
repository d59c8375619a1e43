#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "support/AudioTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/Audible.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/VRKSound.h"

namespace soundtest {

// A stream drops trailing zeros, so 100.0f reads "100" in the expected texts, where std::to_string
// would give "100.000000".
inline std::string num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Writes down what is asked of it: "play <volume> <loops>", "stop".
struct RecordingAudible : vrk::ge::gui::Audible {
    void play(vrk::ge::gui::VRKAudio&, float volume, int32_t loops) override {
        heard.push_back("play " + num(volume) + " " + std::to_string(loops));
    }
    void stop(vrk::ge::gui::VRKAudio&) override { heard.push_back("stop"); }
    float getDuration() override { return 1.0f; }
    bool isPlaying() override { return playing; }
    std::string take() { return test::takeJoined(heard, ", "); }
    // Not guarded by a lock, unlike the lists of the other two recorders, so it must be used from
    // one thread at a time.
    std::vector<std::string> heard;
    // Set by the test alone: play and stop leave it as it is.
    bool playing = false;
};

// A device that writes down the plays, stops and CD requests it gets.
struct RecordingAudio : vrk::ge::gui::VRKAudio {
    using VRKAudio::playAudible;
    // Overriding one overload would hide the base class's others of the same name; the using
    // declaration above keeps them callable on this type.
    void playAudible(vrk::ge::gui::Audible*, float volume, int32_t loops) override {
        note("playAudible " + num(volume) + " " + std::to_string(loops));
    }
    void stopAudible(vrk::ge::gui::Audible*) override { note("stopAudible"); }
    void stopCD() override { note("stopCD"); }
    bool isPlayingCD() override { return cdPlaying; }
    void setCDVolume(int32_t v) override { note("setCDVolume " + std::to_string(v)); }
    void playCDTrack(int32_t track, int32_t mode) override {
        note("playCDTrack " + std::to_string(track) + " " + std::to_string(mode));
    }
    // Recording and take() hold the same mutex, so requests may arrive from another thread while
    // the test reads the list.
    void note(const std::string& s) {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(s);
    }
    std::string take() {
        std::lock_guard<std::mutex> guard(lock);
        return test::takeJoined(calls, ", ");
    }
    std::mutex lock;
    std::vector<std::string> calls;
    bool cdPlaying = false;
};

// A sound whose file hooks answer as told and are written down.
struct FakeSound : vrk::ge::gui::VRKSound {
    bool loadWAV(const std::string&) override { return hook("loadWAV", loads); }
    bool loadAU(const std::string&) override { return hook("loadAU", loads); }
    bool doUnload() override { return hook("doUnload", unloads); }
    bool doReload() override { return hook("doReload", reloads); }
    // The call is recorded whether it is told to succeed or to fail, so a refused load still shows
    // up in the list.
    bool hook(const char* name, bool result) {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(name);
        return result;
    }
    std::string take() {
        std::lock_guard<std::mutex> guard(lock);
        return test::takeJoined(calls, ", ");
    }
    std::mutex lock;
    std::vector<std::string> calls;
    // Both load hooks share one flag: with loads false, WAV and AU fail alike.
    bool loads = true, unloads = true, reloads = true;
};

// A registry of managers for the configuration and the clock, sound output on SDL's dummy
// driver.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver is chosen before the registry exists, so nothing created with it can meet
        // another driver setting.
        test::useAudioDriver("dummy");
        vrk::ge::Mgr::create();
    }
    void TearDown() override { vrk::ge::Mgr::destroy(); }
    // Valid only between SetUp and TearDown, since the registry owns the manager behind the
    // reference.
    vrk::ge::SessionMgr& session() { return *vrk::ge::Mgr::getSessionMgr(); }
};

}  // namespace soundtest
