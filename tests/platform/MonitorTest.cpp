/*
 * Checks four things: a nested wait, an interrupt, observer notification and creation by name. The
 * two threaded tests share a monitor between the test thread and one worker, and joining the
 * worker before the last checks makes its result final.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ClassRegistry.h"
#include "platform/Collections.h"
#include "platform/Monitor.h"
#include "platform/Observable.h"

// The worker holds the monitor twice when it waits; were one hold kept, the test thread would
// block on its own lock and never set ready. If the test thread locks first, the worker finds
// ready true and skips the wait.
TEST(MonitorThreaded, ReentrantWaitReleasesEveryHold) {
    platform::Monitor m;
    bool ready = false;
    std::thread t([&] {
        std::lock_guard<platform::Monitor> a(m);
        std::lock_guard<platform::Monitor> b(m);
        while (!ready) m.wait();
    });
    for (;;) {
        std::lock_guard<platform::Monitor> g(m);  // acquirable while the other thread waits
        ready = true;
        m.notifyAll();
        break;
    }
    t.join();
    EXPECT_FALSE(m.isHeldByCurrentThread());
}

TEST(MonitorThreaded, InterruptWakesWaiter) {
    platform::Monitor m;
    std::atomic<bool> woke{false};
    std::thread t([&] {
        std::lock_guard<platform::Monitor> g(m);
        while (!m.interrupted()) m.waitFor(10000);
        woke = true;
    });
    m.interrupt();
    t.join();
    EXPECT_TRUE(woke);
}

namespace {
struct Recorder : platform::Observer<int> {
    std::vector<int>* log;
    int id;
    // Puts observer and argument in one number: id 2 with argument 7 logs 207.
    void update(platform::Observable<int>&, const int& arg) override { log->push_back(id * 100 + arg); }
};
}  // namespace

TEST(Observable, NotifiesNewestFirstOnlyWhenChanged) {
    platform::Observable<int> o;
    std::vector<int> log;
    Recorder a, b;
    a.log = b.log = &log;
    a.id = 1;
    b.id = 2;
    o.addObserver(&a);
    o.addObserver(&b);
    // Adding a again neither repeats its call nor makes it newest: the log below is 207, 107.
    o.addObserver(&a);
    o.notifyObservers(7);
    EXPECT_TRUE(log.empty());
    o.setChanged();
    o.notifyObservers(7);
    EXPECT_EQ(log, (std::vector<int>{207, 107}));
    EXPECT_FALSE(o.hasChanged());
}

TEST(ClassRegistry, UnknownNameAndWrongKindFailCleanly) {
    auto& r = platform::ClassRegistry::instance();
    r.add("test.Vector", [] { return std::make_shared<platform::Vector>(); });
    EXPECT_NE(r.createAs<platform::Vector>("test.Vector"), nullptr);
    EXPECT_THROW(r.create("test.Missing"), platform::ClassNotFoundException);
    // The name is registered here, so the refusal comes from the kind of object made.
    EXPECT_THROW(r.createAs<platform::Hashtable>("test.Vector"), platform::ClassCastException);
}
