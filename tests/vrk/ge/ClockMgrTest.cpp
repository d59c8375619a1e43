#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/Eventually.h"
#include "vrk/ge/ClockMgr.h"

using vrk::ge::ClockListener;
using vrk::ge::ClockMgr;

namespace {

// A listener that records its name and the time of each tick in a shared log, then runs an
// optional action.
struct Probe : ClockListener {
    Probe(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void animate(int64_t now) override {
        if (log) log->push_back(name + "@" + std::to_string(now));
        ++count;
        if (action) action(now);
    }
    std::string name;
    std::vector<std::string>* log;
    std::function<void(int64_t)> action;
    std::atomic<int> count{0};
};

class ClockMgrTest : public ::testing::Test {
protected:
    void SetUp() override { clock.init(); }
    Probe& probe(const std::string& name) {
        probes.push_back(std::make_unique<Probe>(name, &log));
        return *probes.back();
    }
    std::vector<std::string> passes(std::initializer_list<int64_t> times) {
        log.clear();
        for (int64_t t : times) clock.runPass(t);
        return log;
    }
    ClockMgr clock;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Probe>> probes;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(ClockMgrTest, ListenersAreTickedAtTheirOwnPeriods) {
    Probe& slow = probe("slow");
    Probe& fast = probe("fast");
    clock.registerListener(&slow, 100);
    clock.registerListener(&fast, 30);  // below one pass: once per pass
    // Registered before the first pass, both are due at once; afterwards each is due a period
    // after the pass that ticked it, and a late one is ticked once, not once per missed period.
    EXPECT_EQ(passes({1000, 1050, 1100, 1150, 1400, 1450}),
              (Log{"fast@1000", "slow@1000", "fast@1050", "fast@1100", "slow@1100", "fast@1150", "fast@1400",
                   "slow@1400", "fast@1450"}));
    EXPECT_EQ(clock.getCurrentTimeMsec(), 1450);
}

TEST_F(ClockMgrTest, RegistrationIsByIdentityAndKeepsItsPlace) {
    Probe& a = probe("a");
    Probe& b = probe("b");
    Probe& c = probe("c");
    clock.registerListener(&a, 100);
    clock.registerListener(&b, 100);
    clock.registerListener(&c, 100);
    clock.registerListener(nullptr, 100);
    EXPECT_EQ(passes({1000}), (Log{"c@1000", "b@1000", "a@1000"}));

    // Registering again changes period and due time (now + period) but not the place.
    clock.registerListener(&a, 500, true);
    EXPECT_EQ(clock.size(), 3);
    EXPECT_EQ(passes({1100, 1500}), (Log{"c@1100", "b@1100", "c@1500", "b@1500", "a@1500"}));

    EXPECT_FALSE(clock.unregister(nullptr));
    Probe& stranger = probe("stranger");
    EXPECT_TRUE(clock.unregister(&stranger));
    EXPECT_TRUE(clock.unregister(&b));
    EXPECT_FALSE(clock.isRegistered(&b));
    EXPECT_EQ(passes({2000}), (Log{"c@2000", "a@2000"}));
}

TEST_F(ClockMgrTest, ChangesMadeByListenersDuringAPass) {
    Probe& a = probe("a");
    Probe& b = probe("b");
    Probe& self = probe("self");
    Probe& killer = probe("killer");
    Probe& added = probe("added");
    for (Probe* p : {&a, &b, &self, &killer}) clock.registerListener(p, 100);
    // killer (ticked first) removes b, which the pass has not reached yet; self removes itself;
    // killer also registers a new listener, first ticked in the next pass.
    killer.action = [&](int64_t) {
        clock.unregister(&b);
        clock.registerListener(&added, 100);
        killer.action = nullptr;
    };
    self.action = [&](int64_t) { clock.unregister(&self); };
    EXPECT_EQ(passes({1000}), (Log{"killer@1000", "self@1000", "a@1000"}));
    EXPECT_EQ(passes({1100}), (Log{"added@1100", "killer@1100", "a@1100"}));
}

TEST_F(ClockMgrTest, SuspendStopsThePassAndTheFollowingOnes) {
    Probe& a = probe("a");
    Probe& b = probe("b");
    clock.registerListener(&a, 100);
    clock.registerListener(&b, 100);
    b.action = [&](int64_t) {
        clock.suspend();
        b.action = nullptr;
    };
    EXPECT_EQ(passes({1000, 1100, 1200}), (Log{"b@1000"}));
    clock.resume();
    // a is still due from before; b is due a period after its tick.
    EXPECT_EQ(passes({1300}), (Log{"b@1300", "a@1300"}));
}

TEST_F(ClockMgrTest, StopDuringAPassEndsIt) {
    Probe& a = probe("a");
    Probe& b = probe("b");
    clock.registerListener(&a, 100);
    clock.registerListener(&b, 100);
    b.action = [&](int64_t) { clock.stop(); };
    EXPECT_EQ(passes({1000}), (Log{"b@1000"}));
}

TEST_F(ClockMgrTest, AThrowingListenerDoesNotStopThePass) {
    Probe& first = probe("first");
    Probe& thrower = probe("thrower");
    Probe& last = probe("last");
    Probe& odd = probe("odd");
    for (Probe* p : {&first, &thrower, &last, &odd}) clock.registerListener(p, 100);
    thrower.action = [](int64_t) { throw std::runtime_error("listener failed"); };
    odd.action = [](int64_t) { throw 42; };
    // Both failures are reported; the listeners after them are still ticked and the failing
    // ones are next due a period later, like any other.
    EXPECT_EQ(passes({1000, 1050, 1100}), (Log{"odd@1000", "last@1000", "thrower@1000", "first@1000", "odd@1100",
                                               "last@1100", "thrower@1100", "first@1100"}));
}

TEST_F(ClockMgrTest, ResetKeepsOnlyPermanentListenersInTheirOrder) {
    Probe& p1 = probe("p1");
    Probe& t1 = probe("t1");
    Probe& p2 = probe("p2");
    Probe& t2 = probe("t2");
    clock.registerListener(&p1, 100, true);
    clock.registerListener(&t1, 100);
    clock.registerListener(&p2, 100, true);
    clock.registerListener(&t2);
    clock.reset();
    EXPECT_EQ(clock.size(), 2);
    EXPECT_EQ(passes({1000}), (Log{"p2@1000", "p1@1000"}));
}

TEST_F(ClockMgrTest, PostedTasksRunOnceInOrderBeforeTheListeners) {
    Probe& p = probe("p");
    clock.registerListener(&p, 10);
    clock.post([&] { log.push_back("first"); });
    clock.post([&] { throw std::runtime_error("task failed"); });
    clock.post({});
    clock.post([&] { log.push_back("second"); });
    EXPECT_EQ(clock.pendingTasks(), 3);
    EXPECT_EQ(passes({1000, 1050}), (Log{"first", "second", "p@1000", "p@1050"}));
    EXPECT_EQ(clock.pendingTasks(), 0);
}

TEST_F(ClockMgrTest, TasksWaitWhileSuspendedAndAResetDropsThem) {
    clock.post([&] { log.push_back("task"); });
    clock.suspend();
    EXPECT_EQ(passes({1000}), Log{});
    clock.resume();
    EXPECT_EQ(passes({1050}), Log{"task"});
    clock.post([&] { log.push_back("dropped"); });
    clock.reset();
    EXPECT_EQ(passes({1100}), Log{});
}

// Input threads post draws on a lock-free sequence that the clock's listener draws on too,
// as the set-up screens' presses draw on the game's dice beside the computer players: every
// draw runs on the clock thread, so the sequence is never touched by two threads at once.
TEST(ClockMgrThreadedTest, TasksPostedFromManyThreadsRunOnTheClockThreadAlone) {
    ClockMgr clock;
    clock.init();
    std::vector<int> sequence;  // no lock: only the clock thread may touch it
    Probe p("p", nullptr);
    p.action = [&](int64_t) { sequence.push_back(0); };
    clock.registerListener(&p, 1);
    clock.start();
    constexpr int kThreads = 4, kPosts = 50;
    std::atomic<int> ran{0};
    std::vector<std::thread> inputs;
    for (int t = 0; t < kThreads; ++t)
        inputs.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i)
                clock.post([&, t] {
                    sequence.push_back(t + 1);
                    ++ran;
                });
        });
    for (auto& t : inputs) t.join();
    test::eventually([&] { return ran == kThreads * kPosts; }, std::chrono::seconds(20));
    clock.stop();
    clock.join();
    clock.unregister(&p);
    EXPECT_EQ(ran.load(), kThreads * kPosts);
    EXPECT_EQ(static_cast<int>(std::count_if(sequence.begin(), sequence.end(), [](int v) { return v > 0; })),
              kThreads * kPosts);
}

TEST(ClockMgrThreadedTest, TheThreadTicksUntilStopped) {
    ClockMgr clock;
    clock.init();
    Probe p("p", nullptr);
    clock.registerListener(&p, 10);
    clock.start();
    clock.start();  // already running: no second thread
    EXPECT_TRUE(test::eventually([&] { return p.count >= 3; }));
    EXPECT_TRUE(clock.isRunning());
    clock.stop();
    clock.join();
    EXPECT_FALSE(clock.isRunning());

    // A stopped clock starts again with the same listeners.
    const int after = p.count;
    clock.start();
    EXPECT_TRUE(test::eventually([&] { return p.count > after; }));
    clock.stop();
    clock.join();
}

TEST(ClockMgrThreadedTest, AListenerCanStopTheClockFromItsOwnTick) {
    ClockMgr clock;
    clock.init();
    Probe p("p", nullptr);
    p.action = [&](int64_t) { clock.stop(); };
    clock.registerListener(&p, 10);
    clock.start();
    EXPECT_TRUE(test::eventually([&] { return !clock.isRunning(); }));
    EXPECT_EQ(p.count, 1);
    clock.join();
}

TEST(ClockMgrThreadedTest, AThrowingListenerDoesNotMakeTheClockSpin) {
    ClockMgr clock;
    clock.init();
    Probe thrower("thrower", nullptr);
    thrower.action = [](int64_t) { throw std::runtime_error("always fails"); };
    clock.registerListener(&thrower, 1);
    const auto start = std::chrono::steady_clock::now();
    clock.start();
    // One tick per 50 ms pass: the third comes after two sleeps. A clock that skipped its
    // sleep would have ticked three times within a millisecond.
    EXPECT_TRUE(test::eventually([&] { return thrower.count >= 3; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2 * ClockMgr::DEFAULT_REFRESH_RATE));
    clock.stop();
    clock.join();
}

TEST(ClockMgrThreadedTest, RegistrationFromManyThreadsWhileTheClockRuns) {
    ClockMgr clock;
    clock.init();
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < kThreads * 2; ++i) probes.push_back(std::make_unique<Probe>("p", nullptr));
    // The listeners that stay also re-register themselves from their own ticks.
    for (int i = 1; i < kThreads * 2; i += 2) {
        Probe* raw = probes[i].get();
        raw->action = [&clock, raw](int64_t) { clock.registerListener(raw, 1); };
    }
    clock.start();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Probe* mine = probes[2 * t].get();
            Probe* kept = probes[2 * t + 1].get();
            clock.registerListener(kept, 1);
            for (int r = 0; r < kRounds; ++r) {
                clock.registerListener(mine, 1, r % 2 == 0);
                if (r % 3 == 0) clock.reset();
                clock.unregister(mine);
            }
        });
    }
    for (auto& th : threads) th.join();
    // One more pass over what the threads left.
    const int64_t last = clock.getCurrentTimeMsec();
    EXPECT_TRUE(test::eventually([&] { return clock.getCurrentTimeMsec() != last; }));
    clock.suspend();
    clock.stop();
    clock.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_FALSE(clock.isRegistered(probes[2 * t].get()));
}

TEST(ClockMgrThreadedTest, SuspendHoldsTheTicksUntilResume) {
    ClockMgr clock;
    clock.init();
    Probe p("p", nullptr);
    clock.registerListener(&p, 1);
    clock.suspend();
    clock.start();
    // The thread's first pass comes at once and takes its time, suspended or not.
    EXPECT_TRUE(test::eventually([&] { return clock.getCurrentTimeMsec() > 0; }));
    EXPECT_EQ(p.count, 0);
    clock.resume();
    EXPECT_TRUE(test::eventually([&] { return p.count > 0; }));
    clock.stop();
    clock.join();
}
