/*
 * Runs an animation over a fake viewable with tick times chosen by the test, so no real clock is
 * involved. The fakes for viewable, listener, sound and drawing surface record what reaches them,
 * and the tests compare those records as strings. An animation must be given a viewable by init
 * before start succeeds, and one that has finished needs reset before it starts again.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/gui/Audible.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/ViewableAnimImpl.h"

using guitest::FakeViewable;
using guitest::RecordingListener;
using guitest::tick;
using test::RecordingVRK2D;
using vrk::ge::gui::Anim;
using vrk::ge::gui::Audible;
using vrk::ge::gui::VRK2D;
using vrk::ge::gui::VRKAudio;
using vrk::ge::gui::ViewableAnimImpl;
using vrk::ge::util::VRKRect;

namespace {

// Records the calls that reach the sound. isPlaying answers false even after play, so the
// animation cannot learn from it that the sound is on; a single "play" in the record shows that it
// keeps track itself.
struct FakeAudible : Audible {
    void play(VRKAudio& audio, float volume, int32_t loops) override {
        heard.push_back("play(" + std::to_string(static_cast<int>(volume)) + "," + std::to_string(loops) + ")");
        device = &audio;
    }
    void stop(VRKAudio&) override { heard.push_back("stop"); }
    float getDuration() override { return 1.0f; }
    bool isPlaying() override { return false; }
    std::string take() { return test::takeJoined(heard, " "); }
    std::vector<std::string> heard;
    VRKAudio* device = nullptr;
};

// An animation with a device of the test's own (the display has none yet).
struct SoundAnim : ViewableAnimImpl {
    void setDevice(VRKAudio* audio) { mAudio = audio; }
};

// Uses a fresh recorder for each drawing and gives "-" when nothing was drawn.
std::string drawn(ViewableAnimImpl& anim) {
    RecordingVRK2D g;
    anim.draw(g, 100, 200, 7, 99);
    std::string s = g.take();
    return s.empty() ? "-" : s;
}

}  // namespace

// The first tick already moves on: cel 0 shows after start, cel 1 after tick 0 and cel 3 after
// tick 200, so tick 300 ends the loop. With autohide the animation stops and disappears; without
// it, it pauses on cel 3 and still counts as running. Both ways the sound stops.
TEST(ViewableAnimImpl, LastLoopEndsInStopOrPause) {
    struct Case {
        bool autohide;
        const char* lastTick;
        const char* heard;
        const char* drawnAfter;
        bool running;
    } cases[] = {
        {true, "300:T", "START STOP", "-", false},
        {false, "300:F", "START PAUSE", "cel3@100,200,7", true},
    };
    for (const auto& c : cases) {
        FakeViewable viewable;
        SoundAnim anim;
        RecordingListener listener;
        FakeAudible sound;
        VRKAudio device;
        ASSERT_TRUE(anim.init(&viewable));
        anim.setDevice(&device);
        anim.setAudible(&sound);
        anim.setAutohide(c.autohide);
        anim.setAnimListener(&listener);
        EXPECT_EQ(drawn(anim), "-");  // not started
        ASSERT_TRUE(anim.start());
        EXPECT_EQ(listener.lastSource, &anim);
        std::string cels = drawn(anim);
        for (int64_t t : {0, 100, 200}) {
            EXPECT_EQ(tick(anim, {t}), std::to_string(t) + ":T");
            cels += " " + drawn(anim);
        }
        EXPECT_EQ(cels, "cel0@100,200,7 cel1@100,200,7 cel2@100,200,7 cel3@100,200,7");
        EXPECT_EQ(tick(anim, {300}), c.lastTick);
        EXPECT_EQ(listener.take(), c.heard);
        EXPECT_EQ(sound.take(), "play(100,1) stop");
        EXPECT_EQ(sound.device, &device);
        EXPECT_EQ(drawn(anim), c.drawnAfter);
        EXPECT_EQ(anim.isRunning(), c.running);
        EXPECT_TRUE(anim.isFinished());
        EXPECT_EQ(anim.getCel(), 3);
        EXPECT_EQ(tick(anim, {400}), "400:F");
        EXPECT_FALSE(anim.start());
        anim.reset();
        EXPECT_TRUE(anim.start());
    }
}

// At rate 20 a cel lasts 1000 / 20 = 50. The delay of 3 is used up by the ticks at 0, 50 and 100;
// then cel 0 shows, and cel 1 follows at 150, not at 149.
TEST(ViewableAnimImpl, DelayHidesUntilItIsWaitedOut) {
    FakeViewable viewable;
    ViewableAnimImpl anim;
    ASSERT_TRUE(anim.init(&viewable, Anim::LOOPING, 20));
    anim.setDelay(3);
    anim.start();
    EXPECT_EQ(tick(anim, {0, 50}), "0:F 50:F");
    EXPECT_EQ(drawn(anim), "-");
    EXPECT_EQ(tick(anim, {100}), "100:F");
    EXPECT_EQ(drawn(anim), "cel0@100,200,7");
    EXPECT_EQ(tick(anim, {149, 150}), "149:F 150:T");
    EXPECT_EQ(drawn(anim), "cel1@100,200,7");
}

TEST(ViewableAnimImpl, SoundFollowsTheAnimation) {
    struct Case {
        const char* what;
        int32_t loops;
        bool enabled;
        bool device;
        const char* heard;
    } cases[] = {
        {"looping passes 0", Anim::LOOPING, true, true, "play(100,0) stop"},
        {"two loops pass 2", 2, true, true, "play(100,2) stop"},
        {"disabled", 2, false, true, ""},
        {"no device", 2, true, false, ""},
    };
    for (const auto& c : cases) {
        FakeViewable viewable;
        SoundAnim anim;
        FakeAudible sound;
        VRKAudio device;
        ASSERT_TRUE(anim.init(&viewable, c.loops));
        anim.setAudible(&sound);
        anim.setAudioEnabled(c.enabled);
        anim.setDevice(c.device ? &device : nullptr);
        anim.start();
        anim.startAudio();  // already playing: not started twice
        anim.pause();
        anim.unpause();  // the sound is not restarted
        // The pause and this stop together give one "stop" in the record, not two.
        anim.stop();
        EXPECT_EQ(sound.take(), c.heard) << c.what;
    }
    SoundAnim silent;
    FakeViewable viewable;
    ASSERT_TRUE(silent.init(&viewable));
    silent.setAudible(nullptr);
    EXPECT_FALSE(silent.getAudioEnabled());
}

// The stencil's position adds to the drawing position alone, 100 + 1 and 200 + 2, while the offset
// (5, 6) moves only the cel. The rectangle is passed on unchanged.
TEST(ViewableAnimImpl, StencilWrapsTheCel) {
    FakeViewable viewable;
    ViewableAnimImpl anim;
    vrk::ge::gui::VRKImage stencil;
    ASSERT_TRUE(anim.init(&viewable));
    anim.setOffset(5, 6);
    anim.start();

    anim.setStencil(&stencil, 1, 2, nullptr);
    EXPECT_EQ(drawn(anim), "cel0@105,206,7");  // set but not in use
    anim.setUsesStencil(true);
    EXPECT_EQ(drawn(anim), "setStencil(vrk.ge.gui.VRKImage,101,202); cel0@105,206,7; clearStencil()");
    anim.setStencil(&stencil, 1, 2, VRKRect::create(3, 4, 10, 12));
    EXPECT_EQ(drawn(anim), "setStencil(vrk.ge.gui.VRKImage,101,202,3,4,10,12); cel0@105,206,7; clearStencil()");
    anim.setStencil(nullptr, 1, 2, nullptr);
    EXPECT_EQ(drawn(anim), "cel0@105,206,7");

    anim.setStencil(&stencil, 0, 0, nullptr);
    viewable.failing = true;
    RecordingVRK2D g;
    // The stencil is cleared even when the viewable throws, or it would stay set for whatever is
    // drawn next. The recorder is local here so that its calls can be read after the exception.
    EXPECT_THROW(anim.draw(g, 0, 0, 0, 0), std::runtime_error);
    EXPECT_EQ(g.take(), "setStencil(vrk.ge.gui.VRKImage,0,0); clearStencil()");
}

TEST(ViewableAnimImpl, HitTestAndBoundsUseTheOffset) {
    FakeViewable viewable;
    ViewableAnimImpl anim;
    ASSERT_TRUE(anim.init(&viewable));
    anim.setOffset(10, 20);
    auto bounds = anim.getBoundRect();
    EXPECT_EQ(bounds->toString(), VRKRect(10, 20, 30, 20).toString());
    // Hands the rectangle back by move, so bounds must not be used after this.
    VRKRect::recycle(std::move(bounds));
    EXPECT_FALSE(anim.contains(15, 25));  // not running
    anim.start();
    // Drawn at the offset, so hit at the offset.
    EXPECT_TRUE(anim.contains(10, 20));
    // The last pixel inside: 10 + 30 - 1 and 20 + 20 - 1. The right edge, 40, is already outside.
    EXPECT_TRUE(anim.contains(39, 39));
    EXPECT_FALSE(anim.contains(9, 25));
    EXPECT_FALSE(anim.contains(40, 25));
}

TEST(ViewableAnimImpl, InitAndFixedAnswers) {
    FakeViewable viewable(6);
    ViewableAnimImpl anim;
    EXPECT_EQ(anim.getWidth(), 0);
    EXPECT_TRUE(anim.inFinalCels(-1));  // whatever the state
    EXPECT_FALSE(anim.start());         // no viewable
    EXPECT_FALSE(anim.init(&anim));
    EXPECT_FALSE(anim.init(nullptr));
    EXPECT_FALSE(anim.init(&viewable, 1, 0));
    ASSERT_TRUE(anim.init(&viewable));
    // Neither this call nor the viewable's later change alters the count, which stays at the 6
    // cels init found.
    anim.setCelCount(2, 1);
    viewable.cels = 2;
    EXPECT_EQ(anim.getCelCount(), 6);
    EXPECT_FALSE(anim.inFinalCels(6));  // not running
    anim.start();
    // Of cels 0 to 5, the last one is 5 and the last two are 4 and 5, so cel 4 is final only for
    // 2.
    anim.setCel(4);
    EXPECT_FALSE(anim.inFinalCels(1));
    EXPECT_TRUE(anim.inFinalCels(2));
}
