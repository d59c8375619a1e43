/*
 * Runs an integer-state animation over explicit clock times and compares what it answers with what
 * its listener hears. The timing tests set up state arrays with init or addStateArray, attach a
 * listener, start the animation and then tick it with times in milliseconds. The listener gathers
 * its reports until take is called, so a single string can cover several ticks. The remaining
 * tests leave the clock out and check array lookup, cel wrapping, the final-cel question and
 * refused settings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AnimTestSupport.h"
#include "platform/Exceptions.h"
#include "support/SerialFixture.h"
#include "vrk/ge/gui/IntAnimImpl.h"

using guitest::RecordingListener;
using guitest::tick;
using vrk::ge::gui::Anim;
using vrk::ge::gui::IntAnim;
using vrk::ge::gui::IntAnimImpl;

namespace {

// Makes a new array on each call, so two arrays with equal values still differ as pointers.
IntAnim::StateArray states(std::vector<int32_t> values) {
    return std::make_shared<std::vector<int32_t>>(std::move(values));
}

}  // namespace

TEST(IntAnimImpl, Timelines) {
    struct Case {
        const char* what;
        int32_t loops;
        int32_t delay;
        bool reverse;
        std::initializer_list<int64_t> times;
        // T marks a time at which a new cel was shown, F one at which nothing was due or the run
        // ended.
        const char* results;
        const char* heard;
        bool finished;
        // While the animation runs this is the cel due next, not the one last reported: after
        // 5@200 in the delayed case it is 1. Once finished, it stays on the last cel reported.
        int32_t cel;
    } cases[] = {
        {"one pass", 1, 0, false, {0, 50, 100, 200, 300}, "0:T 50:F 100:T 200:T 300:F", "0:5@0 0:6@100 0:7@200",
         true, 2},
        {"two loops", 2, 0, false, {0, 100, 200, 300, 400, 500, 600}, "0:T 100:T 200:T 300:T 400:T 500:T 600:F",
         "0:5@0 0:6@100 0:7@200 0:5@300 0:6@400 0:7@500", true, 2},
        {"delay of two frames", 1, 2, false, {0, 50, 100, 200}, "0:F 50:F 100:F 200:T", "0:5@200", false, 1},
        {"backwards ends at once", 1, 0, true, {0, 100}, "0:T 100:F", "0:5@0", true, 0},
        {"backwards looping wraps to the last cel", Anim::LOOPING, 0, true, {0, 100, 200},
         "0:T 100:T 200:T", "0:5@0 0:7@100 0:6@200", false, 0},
        {"loop count 0 ends after the first pass", 0, 0, false, {0, 100, 200, 300}, "0:T 100:T 200:T 300:F",
         "0:5@0 0:6@100 0:7@200", true, 2},
    };
    for (const auto& c : cases) {
        IntAnimImpl anim;
        RecordingListener listener;
        // No frame rate is passed, and the expected times put frames 100 ms apart. Three cels from
        // 0 therefore last until 300, where one loop ends without a report; two loops end at 600.
        ASSERT_TRUE(anim.init(0, states({5, 6, 7}), c.loops)) << c.what;
        anim.setAnimListener(&listener);
        anim.setDelay(c.delay);
        EXPECT_TRUE(anim.start());
        // Going backwards from cel 0, the first step already leaves the array. With one loop that
        // ends the run at 100; with LOOPING it wraps to cel 2, so 7 follows 5.
        if (c.reverse) anim.reverse();
        EXPECT_EQ(tick(anim, c.times), c.results) << c.what;
        EXPECT_EQ(listener.take(), c.heard) << c.what;
        EXPECT_EQ(anim.isFinished(), c.finished) << c.what;
        EXPECT_EQ(anim.isRunning(), !c.finished) << c.what;
        EXPECT_EQ(anim.getCel(), c.cel) << c.what;
    }
}

TEST(IntAnimImpl, PauseAndRestart) {
    IntAnimImpl anim;
    RecordingListener listener;
    ASSERT_TRUE(anim.init(4, states({1, 2}), 1, 3));
    anim.setAnimListener(&listener);
    EXPECT_FALSE(anim.nextCel(0));  // not started
    anim.start();
    anim.pause();
    // A paused tick reports nothing and uses up nothing: after unpause the same time 0 still shows
    // the first cel.
    EXPECT_EQ(tick(anim, {0}), "0:F");
    anim.unpause();
    // 1000 / 3 frames: 333 ms apart.
    EXPECT_EQ(tick(anim, {0, 332, 333, 1000}), "0:T 332:F 333:T 1000:F");
    EXPECT_TRUE(anim.isFinished());
    // A finished integer animation starts again directly, from the first cel.
    EXPECT_TRUE(anim.start());
    EXPECT_EQ(tick(anim, {2000}), "2000:T");
    EXPECT_EQ(listener.take(), "4:1@0 4:2@333 4:1@2000");
}

TEST(IntAnimImpl, StateArraysAreReportedFromTheLastAdded) {
    iotest::LogCapture log;
    IntAnimImpl anim;
    RecordingListener listener;
    ASSERT_TRUE(anim.init(1, states({10, 11, 12})));
    anim.addStateArray(2, states({20, 21, 22}));
    anim.addStateArray(3, states({30}));  // shorter than the cel count
    anim.addStateArray(9, nullptr);       // ignored
    anim.addStateArray(4, states({40, 41, 42}));
    EXPECT_EQ(anim.getStateArrayCount(), 4);
    anim.setAnimListener(&listener);
    // Attribute 4 belongs to the array visited first, so its failure must not keep the others from
    // being reported, nor turn the tick's answer to false. At 100, array 3 has no entry for cel 1
    // and drops out too, which leaves 2:21 and 1:11.
    listener.failingAttribute = 4;
    anim.start();
    EXPECT_EQ(tick(anim, {0, 100}), "0:T 100:T");
    EXPECT_EQ(listener.take(), "3:30@0 2:20@0 1:10@0 2:21@100 1:11@100");
    EXPECT_EQ(log.count("IntAnimImpl:nextCel() Exception "), 3);  // the listener twice, the short array once
}

TEST(IntAnimImpl, StateTableGrowsAndAnswersOutOfRange) {
    iotest::LogCapture log;
    IntAnimImpl anim;
    auto first = states({1});
    ASSERT_TRUE(anim.init(0, first));
    std::vector<IntAnim::StateArray> added{first};
    for (int i = 1; i < 6; ++i) {
        added.push_back(states({i}));
        anim.addStateArray(i, added.back());
    }
    EXPECT_EQ(anim.getStateArrayCount(), 6);
    // Compares shared pointers, so the very array that was added has to come back, not an equal
    // copy.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(anim.getStateArray(i), added[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(anim.getStateArray(7), nullptr);  // inside the table of 8: no log line
    EXPECT_EQ(anim.getStateArray(8), nullptr);
    EXPECT_EQ(anim.getStateArray(-1), nullptr);
    EXPECT_EQ(log.count("IntAnimImpl:Exception in getStateArray: "), 2);
}

TEST(IntAnimImpl, CelsAndFinalCels) {
    IntAnimImpl anim;
    ASSERT_TRUE(anim.init(0, states({0, 0, 0, 0})));
    anim.setCel(-1);
    EXPECT_EQ(anim.getCel(), 3);
    anim.setCel(4);
    EXPECT_EQ(anim.getCel(), 0);

    ASSERT_TRUE(anim.init(0, states(std::vector<int32_t>(10))));
    EXPECT_FALSE(anim.inFinalCels(100));  // not running
    anim.start();
    struct Case {
        int32_t cel;
        bool backward;
        int32_t n;
        bool expected;
    } cases[] = {{7, false, 2, false}, {8, false, 2, true}, {2, true, 2, true}, {3, true, 2, false}};
    // With ten cels and n = 2, the forward range starts at 10 - 2 = 8 and holds cels 8 and 9. The
    // backward range includes cel 2 itself, so it holds 0, 1 and 2, one cel more.
    for (const auto& c : cases) {
        c.backward ? anim.reverse() : anim.forward();
        anim.setCel(c.cel);
        EXPECT_EQ(anim.inFinalCels(c.n), c.expected) << c.cel;
    }
    // The animation is still running and 100 exceeds the ten cels, so only the endless loop count
    // can make the answer false.
    anim.setLoopCount(Anim::LOOPING);
    EXPECT_FALSE(anim.inFinalCels(100));
}

TEST(IntAnimImpl, InitFailures) {
    IntAnimImpl anim;
    EXPECT_FALSE(anim.init(0, states({1}), 1, 0));
    EXPECT_FALSE(anim.init(0, nullptr));
    ASSERT_TRUE(anim.init(0, states({1}), 1, 20));
    // Unlike init, which answers false for a rate of 0, the setter throws, and the earlier rate of
    // 20 must survive.
    EXPECT_THROW(anim.setFrameRate(0), platform::ArithmeticException);
    EXPECT_EQ(anim.getFrameRate(), 20);
}
