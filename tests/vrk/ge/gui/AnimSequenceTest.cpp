/*
 * Drives AnimSequence with tick times chosen by hand and compares the cels and states its members
 * end up in. The sequence starts its first member and uses each member's taper to decide when the
 * next one begins; nextCel() steps the running members and answers whether anything changed. Most
 * tests follow one order: init, add members, start, then a first tick that only records the time,
 * so that with ticks from 0 the first step comes at 100. The rest covers delays, capacity, flags,
 * drawing, bounds, listener calls and a sequence without members.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/gui/AnimSequence.h"
#include "vrk/ge/gui/IntAnimImpl.h"
#include "vrk/ge/gui/ViewableAnimImpl.h"

using guitest::FakeViewable;
using guitest::RecordingListener;
using test::RecordingVRK2D;
using vrk::ge::gui::Anim;
using vrk::ge::gui::AnimSequence;
using vrk::ge::gui::IntAnimImpl;
using vrk::ge::gui::ViewableAnimImpl;
using vrk::ge::util::VRKRect;

namespace {

// Picture members over fake viewables (4 cels of 30 x 20 unless told), stepping every
// 100 ms at the default rate; the sequence owns the members, the fixture keeps handles.
struct Members {
    std::shared_ptr<ViewableAnimImpl> add(AnimSequence& seq, int32_t loops, int32_t taper, int32_t cels = 4) {
        // Held through unique_ptr so that the fake keeps its address when the vector grows; the
        // animation is given that raw address.
        viewables.push_back(std::make_unique<FakeViewable>(cels));
        auto a = std::make_shared<ViewableAnimImpl>();
        // EXPECT and not ASSERT, because gtest's fatal asserts can only be used in functions that
        // return void.
        EXPECT_TRUE(a->init(viewables.back().get(), loops));
        anims.push_back(a);
        EXPECT_TRUE(seq.addAnim(a, taper));
        return a;
    }
    // "cel/R" for a running member, "cel/-" for one that is not, "F" once finished.
    std::string state() const {
        std::string out;
        for (const auto& a : anims) {
            if (!out.empty()) out += " ";
            // Finished is asked before running, so a member that counts as both shows as "F".
            out += std::to_string(a->getCel()) + (a->isFinished() ? "F" : a->isRunning() ? "/R" : "/-");
        }
        return out;
    }
    std::vector<std::unique_ptr<FakeViewable>> viewables;
    std::vector<std::shared_ptr<ViewableAnimImpl>> anims;
};

// Ticks at each time: "T" or "F" for the answer, then the members' states in brackets.
std::string run(AnimSequence& seq, const Members& m, std::initializer_list<int64_t> times) {
    std::string out;
    for (int64_t t : times) {
        if (!out.empty()) out += " | ";
        // The tick has a statement of its own because the operands of + have no fixed order:
        // inside the expression below, state() could be read before the step.
        const bool changed = seq.nextCel(t);
        out += std::to_string(t) + (changed ? ":T" : ":F") + " [" + m.state() + "]";
    }
    return out;
}

}  // namespace

TEST(AnimSequence, StartDelayRefusesAttemptsThenStartsFirstMember) {
    AnimSequence seq;
    ASSERT_TRUE(seq.init());
    Members m;
    m.add(seq, 1, 1);
    // This delay counts start() calls, not ticks or time: two calls are refused and the third
    // starts the sequence.
    seq.setDelay(2);
    EXPECT_FALSE(seq.start());
    EXPECT_FALSE(seq.start());
    EXPECT_FALSE(seq.isTriggered());
    EXPECT_FALSE(seq.isRunning());
    EXPECT_FALSE(m.anims[0]->isRunning());
    EXPECT_TRUE(seq.start());
    EXPECT_TRUE(seq.isTriggered());
    EXPECT_TRUE(seq.isRunning());
    EXPECT_TRUE(m.anims[0]->isRunning());
}

TEST(AnimSequence, FirstTickRecordsTimeAndMSecDelayIsSpentOnce) {
    AnimSequence seq;
    ASSERT_TRUE(seq.init());
    Members m;
    m.add(seq, 1, 1);
    EXPECT_EQ(run(seq, m, {0}), "0:F [0/-]");  // not started: nothing
    // The tick at 1000 only records the time. The first step comes at 1150, so the 150 ms stand in
    // for the usual 100 ms rather than adding to them, and 1149 is one short. After that the
    // normal rate holds: 1160 is too early and 1250 steps.
    seq.setMSecDelay(150);
    ASSERT_TRUE(seq.start());
    EXPECT_EQ(run(seq, m, {1000, 1100, 1149, 1150, 1160, 1250}),
              "1000:F [0/R] | 1100:F [0/R] | 1149:F [0/R] | 1150:T [1/R] | 1160:F [1/R] | 1250:T [2/R]");
}

TEST(AnimSequence, TaperChainsTheNextMember) {
    // Taper 1: the second starts within the tick of the first's last cel (and is stepped in
    // it); taper -1 starts it on the first stepping tick; a looping first member with taper
    // 1 never hands on.
    struct Case {
        int32_t firstLoops;
        int32_t taper;
        const char* timeline;
        bool finished;
    };
    // Taper counts cels from the end. With cels 0 to 3, taper 1 hands on at cel 3 (time 300) and
    // taper 2 at cel 2 (time 200); the second member is stepped in that same tick, so it shows 1
    // at once. The tick that turns "3/R" into "3F" answers T although the cel number stays the
    // same.
    const Case cases[] = {
        {1, 1,
         "0:F [0/R 0/-] | 100:T [1/R 0/-] | 200:T [2/R 0/-] | 300:T [3/R 1/R] | 400:T [3F 2/R] | "
         "500:T [3F 3/R] | 600:T [3F 3F]",
         true},
        {1, 2,
         "0:F [0/R 0/-] | 100:T [1/R 0/-] | 200:T [2/R 1/R] | 300:T [3/R 2/R] | 400:T [3F 3/R] | "
         "500:T [3F 3F] | 600:F [3F 3F]",
         true},
        {1, -1,
         "0:F [0/R 0/-] | 100:T [1/R 1/R] | 200:T [2/R 2/R] | 300:T [3/R 3/R] | 400:T [3F 3F] | "
         "500:F [3F 3F] | 600:F [3F 3F]",
         true},
        {Anim::LOOPING, 1,
         "0:F [0/R 0/-] | 100:T [1/R 0/-] | 200:T [2/R 0/-] | 300:T [3/R 0/-] | 400:T [0/R 0/-] | "
         "500:T [1/R 0/-] | 600:T [2/R 0/-]",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taper);
        AnimSequence seq;
        ASSERT_TRUE(seq.init());
        Members m;
        m.add(seq, c.firstLoops, c.taper);
        m.add(seq, 1, 1);
        ASSERT_TRUE(seq.start());
        EXPECT_EQ(run(seq, m, {0, 100, 200, 300, 400, 500, 600}), c.timeline);
        EXPECT_EQ(seq.isFinished(), c.finished);
        EXPECT_TRUE(seq.isRunning());  // a finished sequence still counts as running
    }
}

TEST(AnimSequence, FinishedFromTheLastMemberWhileAnEarlierOneLoops) {
    AnimSequence seq;
    ASSERT_TRUE(seq.init());
    Members m;
    m.add(seq, Anim::LOOPING, -1);
    // With two cels it starts and shows its last cel at 100, then finishes at 200 while the first
    // member still loops.
    m.add(seq, 1, 1, 2);
    ASSERT_TRUE(seq.start());
    EXPECT_EQ(run(seq, m, {0, 100, 200}), "0:F [0/R 0/-] | 100:T [1/R 1/R] | 200:T [2/R 1F]");
    // Only the last member decides this, so an owner that drops a finished sequence may be
    // dropping one that still moves.
    EXPECT_TRUE(seq.isFinished());
    EXPECT_TRUE(m.anims[0]->isRunning());
}

TEST(AnimSequence, AddingGrowsByDoublingAndFoldsFlags) {
    AnimSequence seq;
    // Four members fill this exactly, so the fifth has to make the array grow.
    ASSERT_TRUE(seq.init(4));
    Members m;
    for (int i = 0; i < 4; ++i) m.add(seq, 1, 1);
    EXPECT_EQ(seq.getAnimCapacity(), 4);
    EXPECT_TRUE(seq.isAutohide());
    EXPECT_FALSE(seq.usesStencil());

    auto fifth = std::make_shared<ViewableAnimImpl>();
    FakeViewable v;
    ASSERT_TRUE(fifth->init(&v, 1));
    // Set before addAnim(), which is when the flags are folded in. One member without autohide
    // clears it for the whole sequence, while one member that uses the stencil is enough to set
    // that flag.
    fifth->setAutohide(false);
    fifth->setUsesStencil(true);
    fifth->setAudioEnabled(true);
    EXPECT_TRUE(seq.addAnim(fifth));
    EXPECT_EQ(seq.getAnimCapacity(), 8);
    EXPECT_EQ(seq.getAnimCount(), 5);
    EXPECT_EQ(seq.getAnim(0), m.anims[0]);  // insertion order kept
    EXPECT_EQ(seq.getAnim(4), fifth);
    EXPECT_EQ(seq.getTaperCel(4), AnimSequence::DEFAULT_TAPERLENGTH);
    EXPECT_FALSE(seq.isAutohide());
    EXPECT_TRUE(seq.usesStencil());
    EXPECT_TRUE(seq.getAudioEnabled());

    fifth->setAutohide(true);  // later changes are not seen
    EXPECT_FALSE(seq.isAutohide());
    // A null member is refused and takes no slot, so the count stays 5.
    EXPECT_FALSE(seq.addAnim(nullptr));
    EXPECT_EQ(seq.getAnimCount(), 5);
    // The sum over the members: 5 of 4 cels each.
    EXPECT_EQ(seq.getCelCount(), 20);

    auto ints = std::make_shared<IntAnimImpl>();
    ASSERT_TRUE(ints->init(1, std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{1, 2})));
    EXPECT_TRUE(seq.addAnim(ints));
    EXPECT_EQ(seq.getAnimType(5), Anim::TYPE_INT);
    EXPECT_EQ(seq.getAnimType(4), Anim::TYPE_VIEWABLE);
}

TEST(AnimSequence, InitTakesEveryCapacityFromZeroAndAddingMakesRoom) {
    // Doubling alone could never leave 0, so growth from 0 must give 1 and then 2. Capacity 3 has
    // room for both members and stays. For -1 the last two columns are not looked at, since the
    // loop moves on after the refused init.
    struct Case {
        int32_t capacity;
        bool ok;
        int32_t afterOne, afterTwo;  // the capacity after adding one, then two members
    } cases[] = {{0, true, 1, 2}, {1, true, 1, 2}, {3, true, 3, 3}, {-1, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        AnimSequence seq;
        EXPECT_EQ(seq.init(c.capacity), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(seq.getAnimCapacity(), c.capacity);
        Members m;
        m.add(seq, 1, 1);
        EXPECT_EQ(seq.getAnimCapacity(), c.afterOne);
        m.add(seq, 1, 1);
        EXPECT_EQ(seq.getAnimCapacity(), c.afterTwo);
        EXPECT_EQ(seq.getAnimCount(), 2);
        EXPECT_EQ(seq.getAnim(1), m.anims[1]);
        EXPECT_EQ(seq.getCelCount(), 8);
    }
}

TEST(AnimSequence, DrawAndHitTestGoToThePictureMembers) {
    AnimSequence seq;
    ASSERT_TRUE(seq.init());
    Members m;
    // Taper -1 lets the second member start on the first stepping tick, so both pictures are
    // running at time 100.
    m.add(seq, 1, -1);
    m.add(seq, 1, 1);
    // Moves the 30 x 20 picture to x from -15 up to 15 and y from -20 up to 0. The point (-10,
    // -10) is then inside this member only, and (40, 40) is outside both.
    m.anims[1]->setOffset(-15, -20);
    auto ints = std::make_shared<IntAnimImpl>();
    ASSERT_TRUE(ints->init(1, std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{1, 2})));
    ASSERT_TRUE(seq.addAnim(ints));

    EXPECT_FALSE(seq.contains(5, 5));  // not running, though a member would hold the point
    ASSERT_TRUE(seq.start());
    seq.nextCel(0);
    seq.nextCel(100);  // both picture members run now
    EXPECT_TRUE(seq.contains(5, 5));
    EXPECT_TRUE(seq.contains(-10, -10));  // the second member, drawn up and left
    EXPECT_FALSE(seq.contains(40, 40));

    RecordingVRK2D g;
    seq.draw(g, 100, 200, 7, 0);
    // Members draw in the order they were added, each at the given position plus its offset: 100 -
    // 15 = 85 and 200 - 20 = 180. The integer member leaves no entry.
    EXPECT_EQ(g.take(), "cel1@100,200,7; cel1@85,180,7");
}

TEST(AnimSequence, BoundRectIsTheChangedPicturesMovedByTheBase) {
    // An integer member alone steps: the union stays empty.
    {
        AnimSequence seq;
        ASSERT_TRUE(seq.init());
        auto ints = std::make_shared<IntAnimImpl>();
        ASSERT_TRUE(ints->init(1, std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{1, 2, 3})));
        ASSERT_TRUE(seq.addAnim(ints));
        seq.setBasePosition(300, 400);
        ASSERT_TRUE(seq.start());
        seq.nextCel(0);
        EXPECT_TRUE(seq.nextCel(100));
        auto r = seq.getBoundRect();
        EXPECT_TRUE(r->isEmpty());
        // The caller gives the rectangle back once it has finished reading it, and does so for
        // each one it asks for.
        VRKRect::recycle(r);
    }
    AnimSequence seq;
    ASSERT_TRUE(seq.init());
    Members m;
    m.add(seq, 1, -1);
    m.add(seq, 1, 1);
    m.anims[0]->setOffset(-15, -20);
    m.anims[1]->setOffset(10, 5);
    seq.setBasePosition(300, 400);
    ASSERT_TRUE(seq.start());
    seq.nextCel(0);
    ASSERT_TRUE(seq.nextCel(100));
    auto r = seq.getBoundRect();
    // The pictures span x -15 to 15 and 10 to 40, y -20 to 0 and 5 to 25. Their union starts at
    // (-15, -20) and measures 55 by 45; adding the base (300, 400) gives 285, 380.
    EXPECT_EQ(std::to_string(r->x) + "," + std::to_string(r->y) + "," + std::to_string(r->w) + "," + std::to_string(r->h),
              "285,380,55,45");
    VRKRect::recycle(r);
    // A tick that steps no cel changes nothing, but what the sequence shows stays drawn: an
    // owner that drops it must redraw all of that.
    EXPECT_FALSE(seq.nextCel(101));
    r = seq.getBoundRect();
    EXPECT_TRUE(r->isEmpty());
    VRKRect::recycle(r);
    // Same numbers as before, because no member has moved or stopped since the last step.
    r = seq.getDrawnRect();
    EXPECT_EQ(std::to_string(r->x) + "," + std::to_string(r->y) + "," + std::to_string(r->w) + "," + std::to_string(r->h),
              "285,380,55,45");
    VRKRect::recycle(r);
}

TEST(AnimSequence, StopPauseResetAndListenerReachEveryMember) {
    AnimSequence seq;
    ASSERT_TRUE(seq.init());
    Members m;
    m.add(seq, 1, -1);
    m.add(seq, 1, 1);
    RecordingListener heard;
    seq.setAnimListener(&heard);
    // The listener is passed on to the members, so the sequence itself reports none. It is set
    // after both were added, when they are there to receive it.
    EXPECT_EQ(seq.getAnimListener(), nullptr);
    ASSERT_TRUE(seq.start());
    seq.nextCel(0);
    seq.nextCel(100);
    seq.pause();
    // A paused tick steps nothing and does not use up its time: the same 200 steps once the
    // sequence is unpaused.
    EXPECT_FALSE(seq.nextCel(200));
    seq.unpause();
    EXPECT_TRUE(seq.nextCel(200));
    seq.reset();
    EXPECT_FALSE(seq.isRunning());
    EXPECT_FALSE(seq.nextCel(300));
    // Each call comes in pairs because there are two members. The two STARTs have different
    // causes, though: start() itself, then the tick at 100 through taper -1. reset() accounts for
    // the last four, stopping the members and then unpausing them.
    EXPECT_EQ(heard.take(), "START START PAUSE PAUSE UNPAUSE UNPAUSE STOP STOP UNPAUSE UNPAUSE");
}

TEST(AnimSequence, WithoutMembersRunsAndNeverFinishes) {
    AnimSequence seq;
    ASSERT_TRUE(seq.init());
    // There is no first member to start, so the answer is false, yet the sequence counts as
    // triggered and running from here on. Callers cannot take false to mean that it stayed idle.
    EXPECT_FALSE(seq.start());
    EXPECT_TRUE(seq.isTriggered());
    EXPECT_TRUE(seq.isRunning());
    EXPECT_FALSE(seq.nextCel(0));
    EXPECT_FALSE(seq.nextCel(100));
    // Finishing is read from the last member, and here there is none, so waiting for it would not
    // end.
    EXPECT_FALSE(seq.isFinished());
    // With no member to ask, the argument alone decides: -1 gives true and 1 gives false.
    EXPECT_TRUE(seq.inFinalCels(-1));
    EXPECT_FALSE(seq.inFinalCels(1));
    EXPECT_EQ(seq.getCelCount(), 0);
}

TEST(AnimSequence, InFinalCelsAsksTheLastMemberOrTheFirstWhenReversed) {
    AnimSequence seq;
    ASSERT_TRUE(seq.init());
    Members m;
    // Two cels put this member on its last one at time 100, while the looping second member is
    // never in its final cels, so the answer shows which of them was asked.
    m.add(seq, 1, -1, 2);
    m.add(seq, Anim::LOOPING, 1);
    ASSERT_TRUE(seq.start());
    seq.nextCel(0);
    seq.nextCel(100);  // the first is on its last cel; the second loops
    EXPECT_FALSE(seq.inFinalCels(1));
    // Reversed, the sequence ends with its first member, so the answer changes without a tick in
    // between, and forward() changes it back.
    seq.reverse();
    EXPECT_TRUE(seq.inFinalCels(1));
    seq.forward();
    EXPECT_FALSE(seq.inFinalCels(1));
}
