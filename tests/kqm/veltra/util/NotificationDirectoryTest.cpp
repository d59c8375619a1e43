/*
 * Checks listener lists, the framework clock and the heartbeat thread of the notification
 * directory. Listeners turn each call into a short string in a shared log, and a test drives the
 * directory, takes the log and compares it with the exact sequence it expects. Most directory
 * tests run on a fake time source, where advancing the clock brings the beats that fall due, so
 * minutes of heartbeats need no real waiting. Listeners are registered as plain pointers, so a
 * test must keep each one alive while the directory or notifier can still call it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kqm/veltra/util/Clock.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "platform/Exceptions.h"
#include "support/FakeTime.h"

using kqm::veltra::notifiers::FatalErrorNotifier;
using kqm::veltra::util::NotificationDirectoryImpl;
namespace vu = kqm::veltra::util;

namespace {

// Records each call with its name, under a lock (heartbeats come on the heartbeat thread).
class Log {
public:
    void add(const std::string& entry) {
        const std::lock_guard<std::mutex> held(lock_);
        entries_.push_back(entry);
    }
    std::vector<std::string> take() {
        const std::lock_guard<std::mutex> held(lock_);
        // Hands out the old entries and leaves an empty list in one step under the lock, so an
        // entry added by the heartbeat thread turns up in exactly one take.
        return std::exchange(entries_, {});
    }

private:
    std::mutex lock_;
    std::vector<std::string> entries_;
};

// "<beat>@<framework clock>".
std::string stamped(const std::string& beat) {
    // The clock is read while the listener runs, so the stamp proves when the beat came: the first
    // 5-second beat on fake time from 0 gives "5@5000".
    return beat + "@" + std::to_string(vu::Clock::currentTime());
}

// Listens to all three beats and logs "<beat>@<framework clock>".
class BeatListener : public kqm::veltra::listeners::Heartbeat5Listener,
                     public kqm::veltra::listeners::Heartbeat30Listener,
                     public kqm::veltra::listeners::Heartbeat60Listener {
public:
    explicit BeatListener(Log& log) : log_(log) {}
    void heartbeat5() override { log_.add(stamped("5")); }
    void heartbeat30() override { log_.add(stamped("30")); }
    void heartbeat60() override { log_.add(stamped("60")); }

private:
    // Held by reference, so the log must be declared before the listener and outlive it.
    Log& log_;
};

// Logs its name with the text and then, if told to, throws. Logging first lets a test see that the
// failing listener was reached.
class FatalListener : public kqm::veltra::listeners::FatalErrorListener {
public:
    FatalListener(Log& log, std::string name, bool raises) : log_(log), name_(std::move(name)), raises_(raises) {}
    void fatalError(const std::string& text) override {
        log_.add(name_ + ":" + text);
        if (raises_) throw platform::IllegalStateException("listener " + name_ + " failed");
    }

private:
    Log& log_;
    std::string name_;
    bool raises_;
};

// A directory on fake time that starts at 0.
struct FakeTimeDirectory {
    // The order of these members matters. The fake source must exist and be installed before the
    // directory is built, so that the directory meets fake time from its start; destruction runs
    // in reverse, so the directory goes while the source is still installed.
    std::shared_ptr<test::FakeTimeSource> time = std::make_shared<test::FakeTimeSource>(0);
    test::ScopedTimeSource installed{time};
    NotificationDirectoryImpl directory;
};

}  // namespace

TEST(Notifier, AddsEachListenerOnceAndRemovesOnlyWhatItHolds) {
    Log log;
    FatalListener a(log, "a", false);
    FatalListener b(log, "b", false);
    FatalErrorNotifier notifier;
    notifier.addListener(&a);
    notifier.addListener(&a);
    // Neither the second add of the same pointer nor the null pointer creates an entry, so the
    // size stays 1 and "x" is logged once.
    notifier.addListener(nullptr);
    EXPECT_EQ(notifier.size(), 1);
    notifier.removeListener(&b);
    EXPECT_EQ(notifier.size(), 1);
    notifier.notification("x");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"a:x"}));
    notifier.removeListener(&a);
    EXPECT_EQ(notifier.size(), 0);
    notifier.notification("y");
    EXPECT_TRUE(log.take().empty());
}

// The listeners after one that raises miss that one notification only; the notification
// itself never raises.
TEST(Notifier, AFailingListenerIsReportedAndTheRestMissOnlyThatNotification) {
    Log log;
    FatalListener first(log, "first", false);
    FatalListener second(log, "second", true);
    FatalListener third(log, "third", false);
    FatalErrorNotifier notifier;
    notifier.addListener(&first);
    notifier.addListener(&second);
    notifier.addListener(&third);

    // The failure report goes to standard output, so the capture wraps just the one notification
    // that raises.
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(notifier.notification("one"));
    const std::string printed = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // output begins with this line; more text may follow it.
    EXPECT_EQ(printed.rfind("Notification exception: listener second failed\n", 0), 0u) << printed;
    EXPECT_EQ(log.take(), (std::vector<std::string>{"first:one", "second:one"}));

    notifier.removeListener(&second);
    notifier.notification("two");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"first:two", "third:two"}));
}

TEST(Clock, SlewShiftsTheFrameworkClockAndConvertsBothWays) {
    auto time = std::make_shared<test::FakeTimeSource>(1000000);
    test::ScopedTimeSource installed(time);
    // The start value is kept rather than assumed, because the offset between machine clock and
    // framework clock is shared static state.
    const int64_t before = vu::Clock::currentTime();
    vu::Clock::updateSlew(590);
    EXPECT_EQ(vu::Clock::currentTime(), before + 590);
    for (const int64_t t : {int64_t{0}, int64_t{123456789}, int64_t{-5}})
        EXPECT_EQ(vu::Clock::machineClockFromCurrentTime(vu::Clock::currentTimeFromMachineClock(t)), t);
    // Machine time 1000 plus the offset (before - 1000000) plus the slew of 590 gives before -
    // 1000000 + 1590.
    EXPECT_EQ(vu::Clock::currentTimeFromMachineClock(1000), before - 1000000 + 1590);
    // The slew adds up and outlives the test, so it is taken back here; left in place it would
    // shift the stamps that other tests compare exactly.
    vu::Clock::updateSlew(-590);
    EXPECT_EQ(vu::Clock::currentTime(), before);
}

TEST(NotificationDirectoryThreaded, BeatsEveryFiveSecondsWithThirtyAndSixtyInOrder) {
    FakeTimeDirectory fixture;
    Log log;
    BeatListener listener(log);
    fixture.directory.addHeartbeat5Listener(&listener);
    fixture.directory.addHeartbeat30Listener(&listener);
    fixture.directory.addHeartbeat60Listener(&listener);

    // One millisecond short of the first beat.
    fixture.time->advance(4999);
    EXPECT_TRUE(log.take().empty());
    // Brings the time to 65000, so 13 beats are due. The log is read straight afterwards, which
    // relies on advance returning after those beats have been delivered.
    fixture.time->advance(60001);
    std::vector<std::string> expected;
    // Where beats coincide, the 5-second list comes first, then 30, then 60. At second 60 this
    // gives "5@60000", "30@60000", "60@60000", and the whole run has 13 + 2 + 1 = 16 entries.
    for (int s = 5; s <= 65; s += 5) {
        expected.push_back("5@" + std::to_string(s * 1000));
        if (s % 30 == 0) expected.push_back("30@" + std::to_string(s * 1000));
        if (s == 60) expected.push_back("60@60000");
    }
    EXPECT_EQ(log.take(), expected);

    // The count starts again after 60: the next 30 and 60 come at 90 and 120.
    fixture.time->advance(55000);
    const std::vector<std::string> next = log.take();
    EXPECT_EQ(std::count(next.begin(), next.end(), "30@90000"), 1);
    EXPECT_EQ(std::count(next.begin(), next.end(), "60@120000"), 1);
    // From 65 to 120 seconds there are 11 five-second beats (70 to 120), two of 30 (90 and 120)
    // and one of 60.
    EXPECT_EQ(next.size(), 11u + 2u + 1u);
    fixture.directory.removeHeartbeat5Listener(&listener);
    fixture.directory.removeHeartbeat30Listener(&listener);
    fixture.directory.removeHeartbeat60Listener(&listener);
}

// The client's clock agent moves from the 5-second list to the 60-second list during a
// 5-second beat once its clock is in step.
TEST(NotificationDirectoryThreaded, AListenerMovesItselfToAnotherListDuringABeat) {
    class Mover : public kqm::veltra::listeners::Heartbeat5Listener, public kqm::veltra::listeners::Heartbeat60Listener {
    public:
        Mover(NotificationDirectoryImpl& directory, Log& log) : directory_(directory), log_(log) {}
        void heartbeat5() override {
            log_.add(stamped("5"));
            // Changes the very list that is being notified. The walk in progress must neither
            // break nor skip the listener behind this one, which is why a second listener is
            // registered after it.
            directory_.removeHeartbeat5Listener(this);
            directory_.addHeartbeat60Listener(this);
        }
        void heartbeat60() override { log_.add(stamped("60")); }

    private:
        NotificationDirectoryImpl& directory_;
        Log& log_;
    };
    FakeTimeDirectory fixture;
    Log log;
    Log others;
    BeatListener after(others);
    Mover mover(fixture.directory, log);
    fixture.directory.addHeartbeat5Listener(&mover);
    fixture.directory.addHeartbeat5Listener(&after);

    // The mover has one 5-second beat before it changes lists; its next calls are the full
    // minutes, while the other listener gets 120 / 5 = 24 beats.
    fixture.time->advance(120000);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"5@5000", "60@60000", "60@120000"}));
    // The listener behind the one that moved still had all its beats.
    EXPECT_EQ(others.take().size(), 24u);
    // The listeners are declared after the fixture and so are destroyed before it; removing them
    // first keeps the directory from holding pointers to dead objects.
    fixture.directory.removeHeartbeat60Listener(&mover);
    fixture.directory.removeHeartbeat5Listener(&after);
}

TEST(NotificationDirectoryThreaded, DestroyReportsItsCodeAndNoBeatComesAfter) {
    FakeTimeDirectory fixture;
    Log log;
    BeatListener listener(log);
    fixture.directory.addHeartbeat5Listener(&listener);
    fixture.time->advance(5000);
    EXPECT_EQ(log.take().size(), 1u);

    EXPECT_EQ(fixture.directory.destroy(3), "NotificationDirectoryImpl:  destroy with error code 3\n");
    // Without the destroy this stretch would bring 24 more beats.
    fixture.time->advance(120000);
    EXPECT_TRUE(log.take().empty());
    // The lists still work after destroy.
    fixture.directory.removeHeartbeat5Listener(&listener);
    EXPECT_EQ(fixture.directory.heartbeat5Notifier()->size(), 0);
    // A second destroy is allowed and reports its own code.
    EXPECT_EQ(fixture.directory.destroy(4), "NotificationDirectoryImpl:  destroy with error code 4\n");
}

// On the machine's time: destroy does not wait out the heartbeat's 5-second wait; and a
// listener may destroy the directory from inside a beat.
TEST(NotificationDirectoryThreaded, DestroyCutsTheWaitShortAndMayRunInsideABeat) {
    {
        NotificationDirectoryImpl directory;
        const auto start = std::chrono::steady_clock::now();
        directory.destroy(0);
        // Two seconds is well below the 5-second wait, yet leaves room for a slow machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    class Destroyer : public kqm::veltra::listeners::Heartbeat5Listener {
    public:
        explicit Destroyer(NotificationDirectoryImpl& directory) : directory_(directory) {}
        // Runs on the heartbeat thread, so destroy must not wait for that thread to end: it would
        // be waiting for itself. A promise takes one value, so a second beat would make set_value
        // throw.
        void heartbeat5() override { report.set_value(directory_.destroy(7)); }
        std::promise<std::string> report;

    private:
        NotificationDirectoryImpl& directory_;
    };
    FakeTimeDirectory fixture;
    Destroyer destroyer(fixture.directory);
    std::future<std::string> report = destroyer.report.get_future();
    fixture.directory.addHeartbeat5Listener(&destroyer);
    // Time for 12 beats, of which the first already destroys the directory.
    fixture.time->advance(60000);
    // The time source lets advance return as soon as destroy has woken the heartbeat for
    // good, which is before destroy itself returns on the heartbeat's thread.
    ASSERT_EQ(report.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(report.get(), "NotificationDirectoryImpl:  destroy with error code 7\n");
}

// Threads that meet a notifier for the first time together get the one notifier; a list
// changed by one thread while another notifies stays sound.
TEST(NotificationDirectoryThreaded, NotifiersAreMadeOnceAndListsChangeWhileNotifying) {
    NotificationDirectoryImpl directory;
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<FatalErrorNotifier>> seen(8);
    // The vector has its full size beforehand and each thread writes its own element, so the
    // writes need no lock. The index is captured by value because the loop goes on changing it.
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = directory.fatalErrorNotifier(); });
    for (std::thread& t : threads) t.join();
    for (const auto& n : seen) EXPECT_EQ(n, seen[0]);

    Log log;
    std::vector<std::unique_ptr<FatalListener>> listeners;
    for (int i = 0; i < 4; ++i) listeners.push_back(std::make_unique<FatalListener>(log, std::to_string(i), false));
    std::atomic<bool> done{false};
    std::thread notifying([&] {
        while (!done.load()) directory.fatalErrorNotifier()->notification("n");
    });
    // Adds cycle through four listeners and removals come every third round, so the removals reach
    // all four in turn: rounds 0, 3, 6 and 9 remove listeners 0, 3, 2 and 1. Adding one that is
    // still listed changes nothing.
    for (int round = 0; round < 2000; ++round) {
        FatalListener* l = listeners[static_cast<size_t>(round % 4)].get();
        directory.addFatalErrorListener(l);
        if (round % 3 == 0) directory.removeFatalErrorListener(l);
    }
    done = true;
    notifying.join();
    // Which listeners are still listed depends on the last rounds. Adding all of them again must
    // end at exactly 4, since duplicates are ignored.
    for (const auto& l : listeners) directory.addFatalErrorListener(l.get());
    EXPECT_EQ(directory.fatalErrorNotifier()->size(), 4);
    directory.destroy(0);
}
