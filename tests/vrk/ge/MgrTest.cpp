/*
 * Takes the static registry Mgr through its life: create, init, reset, shutdown and destroy. The
 * fixture creates it around a recording application object and destroys it after each test, while
 * the test calls init itself, so that it can first change the session parameters that choose the
 * classes. Recorder and RecordingMain push their names to one shared log, whose order shows the
 * order of a listener walk. The tests outside the fixture create the registry without an
 * application object: one lets a child process exit, the other shuts down from the clock thread
 * while the test thread resets.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "support/Eventually.h"
#include "vrk/ge/ChatMgr.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/GameRules.h"
#include "vrk/ge/GameState.h"
#include "vrk/ge/Main.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/io/SerialMgr.h"

using vrk::ge::ClockListener;
using vrk::ge::Main;
using vrk::ge::Mgr;
using vrk::ge::ResetListener;
using vrk::ge::ShutdownListener;

namespace {

using Log = std::vector<std::string>;

// A listener of both walks that records its name and may fail.
struct Recorder : ShutdownListener, ResetListener {
    Recorder(std::string n, Log* l, bool f = false) : name(std::move(n)), log(l), fails(f) {}
    void shutdown() override { record(); }
    void reset() override { record(); }
    // The name is logged before the throw, so a failing listener still shows its place in the
    // walk.
    void record() {
        log->push_back(name);
        if (fails) throw std::runtime_error(name + " failed");
    }
    std::string name;
    Log* log;
    bool fails;
};

// The application object, recording its two listener duties.
struct RecordingMain : Main {
    explicit RecordingMain(Log* l) : log(l) {}
    // Unlike reset, this does not go on to the base class.
    void shutdown() override { log->push_back("main"); }
    void reset() override {
        log->push_back("main");
        Main::reset();
    }
    Log* log;
};

// Does nothing when called; it serves as a registration whose presence can be checked.
struct NullListener : ClockListener {
    void animate(int64_t) override {}
};

class MgrTest : public ::testing::Test {
protected:
    void SetUp() override { Mgr::create(&main); }
    void TearDown() override { Mgr::destroy(); }
    Log log;
    // Declared after the log because it takes its address. TearDown destroys the registry before
    // either member goes away, so the registry's pointer stays valid until then.
    RecordingMain main{&log};
};

}  // namespace

TEST_F(MgrTest, CreateMakesTheManagersAndInitTheClassNamedOnes) {
    EXPECT_EQ(Mgr::getMain(), &main);
    EXPECT_NE(Mgr::getSessionMgr(), nullptr);
    EXPECT_NE(Mgr::getResourceMgr(), nullptr);
    EXPECT_NE(Mgr::getGameMgr(), nullptr);
    EXPECT_NE(Mgr::getPlayerMgr(), nullptr);
    EXPECT_NE(Mgr::getGameObjMgr(), nullptr);
    EXPECT_NE(Mgr::getPhaseMgr(), nullptr);
    EXPECT_NE(Mgr::getEventMgr(), nullptr);
    EXPECT_NE(Mgr::getNetworkMgr(), nullptr);
    EXPECT_NE(Mgr::getChatMgr(), nullptr);
    EXPECT_NE(Mgr::getImageMgr(), nullptr);
    EXPECT_NE(Mgr::getSoundMgr(), nullptr);
    EXPECT_NE(Mgr::getFontMgr(), nullptr);
    EXPECT_NE(Mgr::getSerialMgr(), nullptr);
    EXPECT_NE(Mgr::getUIMgr(), nullptr);
    // The session holds its defaults when create returns, so the configuration can
    // override them before init.
    EXPECT_EQ(Mgr::getSessionMgr()->getParameterString("game_rules"), "vrk.ge.QLZRules");
    // These three stay null until init makes them from the class names held by the session.
    EXPECT_EQ(Mgr::getGameRules(), nullptr);
    EXPECT_EQ(Mgr::getGamePhases(), nullptr);
    EXPECT_EQ(Mgr::getGameState(), nullptr);
    EXPECT_FALSE(Mgr::getClockMgr()->isRunning());

    Mgr::init();
    EXPECT_EQ(Mgr::getGameRules()->className(), "vrk.ge.QLZRules");
    EXPECT_EQ(Mgr::getGamePhases()->className(), "vrk.ge.QLZPhases");
    EXPECT_EQ(Mgr::getGameState()->className(), "vrk.ge.QLZState");
    EXPECT_EQ(Mgr::getPlayerMgr()->getMyPlayerIndex(), -1);
    EXPECT_TRUE(Mgr::getClockMgr()->isRunning());
    ASSERT_NE(Mgr::getSerialMgr()->getSerialMgr(), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<platform::Object>(Mgr::getSerialMgr()->getSerialMgr())->className(), "vrk.ge.io.QLZSerial");
    // The running managers are handed out as shared values of the same object.
    EXPECT_EQ(Mgr::share(Mgr::getPhaseMgr()).get(), Mgr::getPhaseMgr());
}

TEST_F(MgrTest, ClassNamesThatCannotBeUsedFallBack) {
    // Each row overrides one parameter between create and init. An unknown, empty or unrelated
    // class name gives the base class for rules and phases, and no plug-in for serial, but for the
    // state it makes init throw.
    struct Case {
        const char* key;
        const char* value;
        const char* rules;
        const char* phases;
        const char* state;  // null: init fails
        bool plugIn = true;
    } cases[] = {
        {"game_rules", "vrk.ge.NoSuchRules", "vrk.ge.GameRules", "vrk.ge.QLZPhases", "vrk.ge.QLZState"},
        {"game_rules", "vrk.ge.QLZState", "vrk.ge.GameRules", "vrk.ge.QLZPhases", "vrk.ge.QLZState"},
        {"game_phases", "", "vrk.ge.QLZRules", "vrk.ge.GamePhases", "vrk.ge.QLZState"},
        {"game_phases", "vrk.ge.QLZRules", "vrk.ge.QLZRules", "vrk.ge.GamePhases", "vrk.ge.QLZState"},
        // The base state has no record of its own: it cannot be made.
        {"game_states", "vrk.ge.GameState", nullptr, nullptr, nullptr},
        {"game_serial", "vrk.ge.QLZRules", "vrk.ge.QLZRules", "vrk.ge.QLZPhases", "vrk.ge.QLZState", false},
        {"game_states", "vrk.ge.NoSuchState", nullptr, nullptr, nullptr},
        {"game_states", "vrk.ge.QLZPhases", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // A new registry for each row brings the session defaults back, so one row's override
        // cannot reach the next.
        Mgr::destroy();
        Mgr::create(&main);
        Mgr::getSessionMgr()->putParameter(c.key, c.value);
        if (!c.state) {
            EXPECT_THROW(Mgr::init(), std::exception);
            EXPECT_EQ(Mgr::getGameState(), nullptr);
            EXPECT_FALSE(Mgr::getClockMgr()->isRunning());
            // Nothing was registered with the registry.
            log.clear();
            // Even the application object handed to create is not called, so after a failed init
            // it is not among the listeners.
            Mgr::reset();
            Mgr::shutdown(false);
            EXPECT_TRUE(log.empty());
            continue;
        }
        Mgr::init();
        EXPECT_EQ(Mgr::getGameRules()->className(), c.rules);
        EXPECT_EQ(Mgr::getGamePhases()->className(), c.phases);
        EXPECT_EQ(Mgr::getGameState()->className(), c.state);
        EXPECT_EQ(Mgr::getSerialMgr()->getSerialMgr() != nullptr, c.plugIn);
    }
}

TEST_F(MgrTest, ResetAndShutdownWalkTheListenersLastFirst) {
    Mgr::init();
    vrk::ge::ClockMgr& clock = *Mgr::getClockMgr();
    Recorder first("first", &log), failing("failing", &log, true), last("last", &log);
    // The adds run first, failing, last, first. Had the repeat moved its listener to the end, the
    // walk would log first, last, failing; had it been stored twice, first would appear twice.
    for (Recorder* r : {&first, &failing, &last, &first}) {  // a second add changes nothing
        Mgr::addResetListener(r);
        Mgr::addShutdownListener(r);
    }
    NullListener temporary, permanent;
    clock.registerListener(&temporary, 1000);
    clock.registerListener(&permanent, 1000, true);
    // Changed so that the check after reset can see the default, true, come back.
    Mgr::getSessionMgr()->putParameter("single_player", false);

    Mgr::reset();
    // The registry's own listeners come between the test's and the application object,
    // which was registered first.
    EXPECT_EQ(log, (Log{"last", "failing", "first", "main"}));
    EXPECT_FALSE(clock.isRegistered(&temporary));
    EXPECT_TRUE(clock.isRegistered(&permanent));
    EXPECT_FALSE(clock.isSuspended());
    EXPECT_TRUE(Mgr::getSessionMgr()->getParameterBoolean("single_player"));

    log.clear();
    // A second reset gives the same log, so walking the reset listeners does not use them up.
    Mgr::reset();
    EXPECT_EQ(log, (Log{"last", "failing", "first", "main"}));

    log.clear();
    Mgr::shutdown(false);
    EXPECT_EQ(log, (Log{"last", "failing", "first", "main"}));
    // The clock has its own thread; joining it first makes the check below independent of timing.
    clock.join();
    EXPECT_FALSE(clock.isRunning());

    // Only the first shut-down does anything, whatever its argument.
    log.clear();
    Mgr::shutdown(false);
    Mgr::shutdown(true);
    Mgr::shutdownDialog(0);
    EXPECT_TRUE(log.empty());
    // The clock lasts until TearDown, longer than this local listener, so the listener is taken
    // out first.
    clock.unregister(&permanent);
}

// Starts the registry with a failing shut-down listener and shuts it down; returns only when
// the process did not end.
static void shutDownWithAFailingListener(void (*shut)()) {
    Log log;
    Recorder before("before", &log);
    Recorder failing("failing", &log, true);
    Mgr::create();
    Mgr::init();
    Mgr::addShutdownListener(&before);
    Mgr::addShutdownListener(&failing);
    shut();
    // Status 3 differs from the expected 0, so a shutdown that returns fails the test.
    std::exit(3);
}

TEST(MgrDeathTest, ShutdownEndsTheProcessWithStatusZero) {
    // In this style the child runs the test binary afresh instead of continuing from a bare fork,
    // which suits code that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        void (*shut)();
    } cases[] = {
        {"shutdown(true)", [] { Mgr::shutdown(true); }},
        {"shutdown()", [] { Mgr::shutdown(); }},
        {"shutdownDialog", [] { Mgr::shutdownDialog(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pattern is matched against the child's error output: the listener's exception text
        // must appear there, and the exit status must still be 0.
        EXPECT_EXIT(shutDownWithAFailingListener(c.shut), ::testing::ExitedWithCode(0), "failing failed");
    }
}

TEST(MgrThreadedTest, ShutdownFromTheClockThreadWhileAnotherThreadResets) {
    Log log;
    Recorder recorder("recorder", &log);
    Mgr::create();
    Mgr::init();
    Mgr::addShutdownListener(&recorder);
    struct Quitter : ClockListener {
        void animate(int64_t) override {
            // Runs on the clock thread, so shutdown must return without waiting for that thread to
            // end. Comparing with exactly 3 makes the call once.
            if (++ticks == 3) Mgr::shutdown(false);
        }
        std::atomic<int> ticks{0};
    } quitter;
    vrk::ge::ClockMgr& clock = *Mgr::getClockMgr();
    // Registered as permanent, since the resets below would otherwise drop it before its third
    // tick.
    clock.registerListener(&quitter, 1, true);
    // This thread resets as each pass begins, until the clock has stopped. (Resetting without
    // a pause would hold the clock suspended nearly all the time, and it would barely tick.)
    int64_t resetAt = -1;
    EXPECT_TRUE(test::eventually([&] {
        if (!clock.isRunning()) return true;
        // Resets at most once for each new clock time; the start value -1 lets the first pass
        // through.
        if (const int64_t pass = clock.getCurrentTimeMsec(); pass != resetAt) {
            resetAt = pass;
            Mgr::reset();
        }
        return false;
    }));
    clock.join();
    EXPECT_FALSE(clock.isRunning());
    EXPECT_EQ(quitter.ticks, 3);
    // The recorder listens for shutdown only, so the many resets add nothing and one entry means
    // one walk.
    EXPECT_EQ(log, (Log{"recorder"}));
    clock.unregister(&quitter);
    Mgr::destroy();
}
