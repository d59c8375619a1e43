#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/SoundFiles.h"
#include "vrk/ge/gui/NAudio.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/SoundTestSupport.h"
#include "vrk/ge/gui/VRKSound.h"

using vrk::ge::Mgr;
using vrk::ge::gui::VRKSound;

// Three threads play, restart, query and stop the registry's native sounds through the
// device (and directly, as animations do) while a fourth ages and resets the registry and
// switches sound on and off, as the clock thread and the options screen do.
TEST(SoundThreadedTest, PlaysFromThreeThreadsWhileTheClockAgesTheSounds) {
    test::useAudioDriver("dummy");
    Mgr::create();
    const auto dir = test::freshDir("threaded");
    Mgr::getSessionMgr()->putParameter("path", dir.string());
    auto& sounds = *Mgr::getSoundMgr();
    for (int i = 0; i < 3; ++i) {
        const std::string file = "s" + std::to_string(i) + ".wav";
        ASSERT_TRUE(platform::saveWAVFile((dir / file).string(), test::tone(22050, 1, 600 + 300 * i)));
        ASSERT_TRUE(sounds.registerSound(file, "s" + std::to_string(i), i, VRKSound::LOADED_SOUND, 0, 100.0f, i == 0));
    }
    {
        vrk::ge::gui::NAudio audio;
        ASSERT_TRUE(audio.init(nullptr));
        std::atomic<bool> done{false};
        std::vector<std::thread> players;
        for (int t = 0; t < 3; ++t) {
            players.emplace_back([&, t] {
                for (int n = 0; !done; ++n) {
                    VRKSound* s = sounds.getSound((n + t) % 3);
                    switch ((n + t) % 5) {
                        case 0: audio.playAudible(s, n % 3); break;
                        case 1:
                            if (audio.setCurrentAudible(s)) audio.playAudible(s, 0.5f, 1);
                            break;
                        case 2: s->play(audio, 100.0f, 0); break;
                        case 3: audio.stopAudible(s); break;
                        default: (void)s->isPlaying(); (void)s->getDuration(); break;
                    }
                }
            });
        }
        std::atomic<int> turns{0};
        std::thread clock([&] {
            for (int n = 0; !done; ++n) {
                sounds.animate(n);
                if (n % 7 == 0) sounds.reset();
                if (n % 50 == 0) Mgr::getSessionMgr()->putParameter("sound_enabled", n % 100 != 0);
                turns = n;
                test::sleepMillis(1);
            }
        });
        // Three hundred of the clock's turns beside the players, the sound switched off and
        // on three times.
        EXPECT_TRUE(test::waitFor([&] { return turns >= 300; }, 20000));
        done = true;
        for (auto& p : players) p.join();
        clock.join();

        Mgr::getSessionMgr()->putParameter("sound_enabled", true);
        for (int i = 0; i < 3; ++i) {
            VRKSound* s = sounds.getSound(i);
            audio.playAudible(s, 0);
            EXPECT_TRUE(s->isLoaded());
            EXPECT_TRUE(s->isPlaying());
            audio.stopAudible(s);
            EXPECT_FALSE(s->isPlaying());
        }
        sounds.shutdown();
        audio.destroy();
    }
    Mgr::destroy();
    std::filesystem::remove_all(dir);
}
