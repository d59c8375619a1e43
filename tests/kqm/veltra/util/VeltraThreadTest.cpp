/*
 * Checks the thread wrapper's counter, stop flag, joins and lifetime, and the exception that
 * gathers other failures. The threaded tests hold a run open with atomic flags, so the join under
 * test meets a thread in a known state, and then read results that the run stored in atomics.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "kqm/veltra/util/GroupException.h"
#include "kqm/veltra/util/VeltraThread.h"
#include "platform/Exceptions.h"

using kqm::veltra::util::GroupException;
using kqm::veltra::util::VeltraThread;

namespace {
using Clock = std::chrono::steady_clock;

// Drops the fraction of a millisecond, so a result of 50 means that at least 50 ms have passed.
// The steady clock does not jump when the system time is set.
int64_t millisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}
}  // namespace

TEST(VeltraThread, CounterWrapsAndFootprintKeepsItsSign) {
    VeltraThread thread([] {}, "counter");
    // Goes to the highest value the counter shows; the next step brings it back to 0.
    for (int i = 0; i < 999999; ++i) thread.incrementCounter();
    EXPECT_EQ(thread.getCounter(), 999999);
    thread.incrementCounter();
    EXPECT_EQ(thread.getCounter(), 0);
    thread.setFootprint(-1);
    EXPECT_EQ(thread.getFootprint(), int64_t{-1});
    EXPECT_FALSE(thread.myisInterrupted());
    thread.myinterrupt();
    EXPECT_TRUE(thread.myisInterrupted());
    EXPECT_TRUE(thread.safeJoin(5));  // never started: nothing to wait for
    EXPECT_THROW(thread.safeJoin(-1), platform::IllegalArgumentException);
    EXPECT_THROW(thread.safeJoin(1, 1000000), platform::IllegalArgumentException);
}

TEST(VeltraThreadThreaded, SafeJoinOnItselfReturnsAtOnce) {
    std::atomic<bool> joinedItself{false};
    std::unique_ptr<VeltraThread> thread;
    std::atomic<bool> ready{false};
    thread = std::make_unique<VeltraThread>(
        [&] {
            while (!ready.load()) std::this_thread::yield();
            // Tries the three forms in turn. A join on itself that really waited would hang, or
            // stall for a minute with the bounded forms.
            joinedItself = thread->safeJoin() && thread->safeJoin(60000) && thread->safeJoin(60000, 5);
        },
        "self");
    thread->start();
    ready = true;
    EXPECT_TRUE(thread->safeJoin());
    EXPECT_TRUE(joinedItself);
    EXPECT_FALSE(thread->isAlive());
    // A thread that has ended cannot be started again.
    EXPECT_THROW(thread->start(), platform::IllegalStateException);
}

TEST(VeltraThreadThreaded, BoundedJoinReturnsWhenTheLimitPasses) {
    std::atomic<bool> release{false};
    VeltraThread thread([&] {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    thread.start();
    const auto start = Clock::now();
    EXPECT_FALSE(thread.safeJoin(50));
    EXPECT_GE(millisSince(start), 50);
    EXPECT_TRUE(thread.isAlive());
    release = true;
    EXPECT_TRUE(thread.safeJoin(60000));
    EXPECT_FALSE(thread.isAlive());
}

// A failure escaping the run ends the thread, not the process; dropping a running thread
// waits for its run, and a thread may drop its own object.
TEST(VeltraThreadThreaded, FailuresAndDroppedThreadsLeaveTheProcessRunning) {
    VeltraThread failing([] { throw std::runtime_error("escaped"); }, "failing");
    // The capture must begin before the start, because the run may fail and write its report at
    // once. The join makes sure that the report is complete before it is read.
    testing::internal::CaptureStderr();
    failing.start();
    EXPECT_TRUE(failing.safeJoin());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("escaped"), std::string::npos);

    std::atomic<bool> finished{false};
    {
        VeltraThread dropped([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        });
        // There is no join here: the destructor at the closing brace must wait for the run, or
        // finished could still be false below.
        dropped.start();
    }
    EXPECT_TRUE(finished);

    std::atomic<VeltraThread*> own{nullptr};
    std::atomic<bool> deleted{false};
    auto* selfDeleting = new VeltraThread([&] {
        while (!own.load()) std::this_thread::yield();
        delete own.load();
        deleted = true;
    });
    selfDeleting->start();
    // Publishes the pointer to the run, which spins until it is set and then deletes its own
    // object on its own thread. This side must not touch the object afterwards, so it polls a
    // separate flag for up to 10 seconds.
    own = selfDeleting;
    const auto start = Clock::now();
    while (!deleted.load() && millisSince(start) < 10000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(deleted);
}

TEST(GroupException, HoldsTheFailuresAddedToIt) {
    GroupException group("sends failed");
    EXPECT_EQ(group.size(), 0);
    EXPECT_THROW(group.getException(0), platform::IndexOutOfBoundsException);
    try {
        // Thrown and caught to obtain an exception pointer, which keeps the real type: rethrowing
        // it below still gives a SocketException.
        throw platform::SocketException("member 1");
    } catch (...) {
        group.addException(std::current_exception());
    }
    ASSERT_EQ(group.size(), 1);
    EXPECT_THROW(std::rethrow_exception(group.getException(0)), platform::SocketException);
    EXPECT_THROW(group.getException(-1), platform::IndexOutOfBoundsException);
    EXPECT_STREQ(group.what(), "sends failed");
    EXPECT_STREQ(group.kind(), "GroupException");
}
