/*
 * Exercises the event manager on one thread: producers hand events over, the manager queues them
 * with a share of its own, and a call of animate delivers them to processors and conduits and then
 * flushes both. Recorders and a recording conduit write into one common log, so the expected lines
 * fix the order across all receivers and not just within one. Immediate events are the exception,
 * as they are dispatched inside the hand-over. Conduits get events only in a networked session, so
 * the tests that send over them switch it on first.
 */
#include <gtest/gtest.h>

#include "EventTestSupport.h"
#include "platform/Exceptions.h"
#include "vrk/ge/ClockMgr.h"

using namespace eventtest;
using platform::Value;
using Lines = std::vector<std::string>;

namespace {

class EventMgrTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        mgr.init();
    }
    // Hands an event over and releases the producer's share, as producers do.
    template <class K>
    bool handOver(const std::shared_ptr<K>& e) {
        // The overload is picked at compile time from the event's type, with chat as the remaining
        // case. Giving up the producer's share right after the call is sound only because the
        // manager holds its own share while the event waits.
        bool result;
        if constexpr (std::is_same_v<K, SystemEvent>) {
            result = mgr.processSystemEvent(e);
        } else if constexpr (std::is_same_v<K, GameEvent>) {
            result = mgr.processGameEvent(e);
        } else {
            result = mgr.processChatEvent(e);
        }
        e->destroy();
        return result;
    }
    EventMgr mgr;
    Log log;
};

}  // namespace

TEST_F(EventMgrTest, ConduitBaseQueuesSharesAndLeavesTheRestEmpty) {
    EventConduitImpl conduit;
    EXPECT_TRUE(conduit.init());
    EXPECT_FALSE(conduit.isActive());
    auto e = GameEvent::create(1);
    EXPECT_TRUE(conduit.processGameEvent(e));
    // One share from create and one taken by the conduit's queue.
    EXPECT_EQ(e->getReferenceCount(), 2);
    EXPECT_FALSE(conduit.processGameEvent(std::shared_ptr<GameEvent>()));
    // Two calls give up both shares, 2 to 0, so the event counts as released and the conduit must
    // refuse it.
    e->destroy();
    e->destroy();
    EXPECT_FALSE(conduit.processGameEvent(e));  // released
    VRKEvent::Origin origin;
    EXPECT_FALSE(conduit.processGameEventImmediate({}, origin));
    EXPECT_FALSE(conduit.processUIEvent(UIEvent::create()));
    EXPECT_FALSE(conduit.flushGameEvents());
    EXPECT_TRUE(conduit.flushEvents());
}

TEST_F(EventMgrTest, OneTickDeliversSystemThenGameThenChatAndThenFlushesProcessors) {
    Recorder a("a", &log), b("b", &log);
    mgr.addSystemEventProcessor(&a);
    mgr.addInputGameEventProcessor(&a);
    mgr.addChatEventProcessor(&a);
    // b takes output events only, so event 11 must reach b and not a, although a is registered for
    // every other kind.
    mgr.addOutputGameEventProcessor(&b);
    handOver(ChatEvent::create(1));
    handOver(GameEvent::create(10));
    handOver(SystemEvent::create(20));
    auto output = GameEvent::create(11);
    output->setOutput();
    handOver(output);
    handOver(SystemEvent::create(21));
    handOver(ChatEvent::create(2));
    EXPECT_TRUE(log.lines().empty()) << "nothing is delivered before the tick";
    mgr.animate(0);
    // Handed over as chat, game, system, but delivered by kind, with the hand-over order kept
    // inside each kind. a is registered three times and still flushed once.
    EXPECT_EQ(log.lines(), (Lines{"a:S20", "a:S21", "a:G10", "b:G11", "a:C1", "a:C2", "b:flush", "a:flush"}));
    EXPECT_EQ(mgr.getQueuedSystemEvents() + mgr.getQueuedGameEvents() + mgr.getQueuedChatEvents(), 0);
}

TEST_F(EventMgrTest, ProcessorsAreServedLastRegisteredFirstAndSeeTheKindsRoute) {
    struct Inspector : Recorder {
        using Recorder::Recorder;
        bool processSystemEvent(const std::shared_ptr<SystemEvent>& e) override {
            sawSystemInternal = e->isReceiver(INTERNAL);
            return record("S", *e);
        }
        bool processGameEvent(const std::shared_ptr<GameEvent>& e) override {
            sawGameInternal = e->isReceiver(INTERNAL);
            return record("G", *e);
        }
        // Each flag starts at the opposite of what the test expects, so a handler that was never
        // called fails the check as well.
        bool sawSystemInternal = true, sawGameInternal = false;
    };
    Inspector first("first", &log), second("second", &log);
    for (Recorder* p : {static_cast<Recorder*>(&first), static_cast<Recorder*>(&second)}) {
        mgr.addSystemEventProcessor(p);
        mgr.addInputGameEventProcessor(p);
    }
    mgr.addSystemEventProcessor(&first);  // a second registration changes nothing
    handOver(SystemEvent::create(1));
    handOver(GameEvent::create(2));
    // With an empty receiver mask the event has no route, so number 3 appears nowhere in the log.
    auto neither = GameEvent::create(3);
    neither->setReceiverMask(0);
    handOver(neither);
    mgr.animate(0);
    // Had the repeated registration counted as a new one, first would have come ahead of second
    // for S1, or appeared twice.
    EXPECT_EQ(log.lines(), (Lines{"second:S1", "first:S1", "second:G2", "first:G2", "second:flush", "first:flush"}));
    EXPECT_FALSE(first.sawSystemInternal);
    EXPECT_TRUE(first.sawGameInternal);
}

TEST_F(EventMgrTest, ImmediateSendIsDeliveredBeforeTheCallReturns) {
    setNetworked(true);
    Recorder p("p", &log);
    RecordingConduit net("net", &log);
    mgr.addInputGameEventProcessor(&p);
    mgr.addGameEventConduit(&net);
    mgr.addSystemEventConduit(&net);
    auto e = GameEvent::create(200);
    // External alone, without internal: the local processor p must not see event 200 even though
    // it is registered for game input.
    e->setExternal();
    e->setImmediateSend();
    EXPECT_TRUE(mgr.processGameEvent(e));
    // The exclamation mark is the recorder's sign for the conduit's immediate call, as opposed to
    // the ordinary one used at a tick.
    EXPECT_EQ(log.lines(), (Lines{"net:G200!"}));
    // After dispatch the event is marked internal and input, so the receiver keeps it.
    EXPECT_TRUE(e->isReceiver(VRKEvent::INTERNAL));
    EXPECT_TRUE(e->isReceiver(VRKEvent::INPUT));
    EXPECT_FALSE(e->isReceiver(VRKEvent::EXTERNAL));
    // The conduit got bytes and rebuilt the event from them, so this shows that the player mask
    // travels in the record.
    EXPECT_EQ(net.received.at(0)->getReceiverPlayerMask(), e->getReceiverPlayerMask());
    EXPECT_EQ(e->getReferenceCount(), 1) << "the manager released its share";
    e->destroy();

    log.clear();
    auto queued = SystemEvent::create(30);
    queued->setInternalExternal();
    handOver(queued);
    EXPECT_TRUE(log.lines().empty());
    mgr.animate(0);
    // No immediate flag was set, so the event waited for the tick. p listens to game events only
    // and therefore just gets its flush, after the conduit's.
    EXPECT_EQ(log.lines(), (Lines{"net:S30", "net:flush", "p:flush"}));
}

// An immediate event skips the wait for the tick but not the events of its kind handed over
// before it: the other machines get them in the order in which they were handed over.
TEST_F(EventMgrTest, AnImmediateEventLeavesAfterTheEventsQueuedBeforeIt) {
    setNetworked(true);
    RecordingConduit net("net", &log);
    mgr.addGameEventConduit(&net);
    mgr.addSystemEventConduit(&net);
    for (int32_t id : {201, 202}) {
        auto queued = GameEvent::create(id);
        queued->setExternal();
        handOver(queued);
    }
    auto system = SystemEvent::create(30);
    system->setExternal();
    handOver(system);
    auto immediate = GameEvent::create(210);
    immediate->setExternal();
    immediate->setImmediateSend();
    EXPECT_TRUE(mgr.processGameEvent(immediate));
    immediate->destroy();
    // The system event leaves first although it was handed over after 201 and 202: the pending
    // queues are emptied in the order of a tick, system before game. Only 210 itself goes through
    // the immediate call.
    EXPECT_EQ(log.lines(), (Lines{"net:S30", "net:G201", "net:G202", "net:G210!"}));
    log.clear();
    mgr.animate(0);
    EXPECT_EQ(log.lines(), (Lines{"net:flush"})) << "nothing is left for the tick";
}

TEST_F(EventMgrTest, SinglePlayerSessionCallsNoConduit) {
    ASSERT_TRUE(session().isSinglePlayer());
    Recorder p("p", &log);
    RecordingConduit net("net", &log);
    mgr.addChatEventProcessor(&p);
    mgr.addChatEventConduit(&net);
    mgr.addGameEventConduit(&net);
    auto g = GameEvent::create(5);
    // Both external and immediate, so in a networked session this event would reach the conduit
    // inside the call. Here nothing is logged for it, as no game processor is registered either.
    g->setInternalExternal();
    g->setImmediateSend();
    mgr.processGameEvent(g);
    handOver(ChatEvent::create(0, "hi"));
    mgr.animate(0);
    // The conduit receives no event but is still flushed at the tick.
    EXPECT_EQ(log.lines(), (Lines{"p:C0", "net:flush", "p:flush"}));
    EXPECT_TRUE(g->isReceiver(VRKEvent::EXTERNAL)) << "routing bits stay as they were";
}

TEST_F(EventMgrTest, ThrowingProcessorDoesNotEndTheDispatch) {
    setNetworked(true);
    // bad logs an event and then throws, so its lines in the log show that it was really served
    // before good and the conduit had their turn.
    Recorder good("good", &log), bad("bad", &log, true);
    RecordingConduit net("net", &log);
    for (Recorder* p : {&good, &bad}) {  // bad is served first
        mgr.addSystemEventProcessor(p);
        mgr.addInputGameEventProcessor(p);
        mgr.addChatEventProcessor(p);
    }
    mgr.addSystemEventConduit(&net);
    mgr.addChatEventConduit(&net);
    auto s = SystemEvent::create(1);
    s->setInternalExternal();
    auto g = GameEvent::create(2);
    auto c1 = ChatEvent::create(3);
    auto c2 = ChatEvent::create(4);
    // handOver is not used because the test keeps its own share of each event: the count of 1 at
    // the end then proves that the manager let go of its share despite the exceptions.
    for (auto e : std::vector<std::shared_ptr<VRKEvent>>{s, g, c1, c2}) {
        if (auto x = std::dynamic_pointer_cast<SystemEvent>(e)) mgr.processSystemEvent(x);
        if (auto x = std::dynamic_pointer_cast<GameEvent>(e)) mgr.processGameEvent(x);
        if (auto x = std::dynamic_pointer_cast<ChatEvent>(e)) mgr.processChatEvent(x);
    }
    mgr.animate(0);
    // For each event the processors come before the conduit. G2 never goes to net, as it was not
    // marked external, while the chat events go there without being marked.
    EXPECT_EQ(log.lines(), (Lines{"bad:S1", "good:S1", "net:S1", "bad:G2", "good:G2", "bad:C3", "good:C3", "net:C3",
                                  "bad:C4", "good:C4", "net:C4", "net:flush", "bad:flush", "good:flush"}));
    for (auto e : std::vector<std::shared_ptr<VRKEvent>>{s, g, c1, c2}) {
        EXPECT_EQ(e->getReferenceCount(), 1) << "the manager's share was released";
    }
}

TEST_F(EventMgrTest, RegistrationAndRemoval) {
    Recorder p("p", &log);
    mgr.addSystemEventProcessor(&p);
    mgr.addInputGameEventProcessor(&p);
    // Leaving one kind also ends the tick's flush, while the other kind still delivers.
    mgr.removeSystemEventProcessor(&p);
    // Nobody is left to take system events, so this one vanishes without a line in the log.
    handOver(SystemEvent::create(1));
    handOver(GameEvent::create(2));
    mgr.animate(0);
    EXPECT_EQ(log.lines(), (Lines{"p:G2"}));

    // A processor removed by another one during the walk is not served after its removal.
    struct Remover : Recorder {
        Remover(Log* l, EventMgr* m, EventProcessor* v) : Recorder("remover", l), mgr(m), victim(v) {}
        bool processGameEvent(const std::shared_ptr<GameEvent>& e) override {
            mgr->removeInputGameEventProcessor(victim);
            return record("G", *e);
        }
        EventMgr* mgr;
        EventProcessor* victim;
    };
    log.clear();
    // Registered after p and so served before it, which makes the removal fall in the middle of
    // the walk, just before p's turn.
    Remover remover(&log, &mgr, &p);
    mgr.addInputGameEventProcessor(&remover);
    handOver(GameEvent::create(3));
    mgr.animate(0);
    EXPECT_EQ(log.lines(), (Lines{"remover:G3", "remover:flush"}));
}

TEST_F(EventMgrTest, CreatorEventNumberCountsSystemAndGameHandOversOnTheCreator) {
    ASSERT_TRUE(session().isCreator());
    auto immediate = GameEvent::create(1);
    immediate->setImmediateSend();
    handOver(SystemEvent::create(1));
    handOver(GameEvent::create(1));
    handOver(immediate);
    handOver(ChatEvent::create(0));
    // The four are one system event, two game events, the immediate one among them, and this null;
    // the chat event is left out.
    mgr.processGameEvent(std::shared_ptr<GameEvent>());  // refused, but counted
    EXPECT_EQ(VRKEvent::getCreatorEventNumber(), 4);

    setNetworked(false);
    handOver(GameEvent::create(1));
    handOver(SystemEvent::create(1));
    // Not 4 plus 2: on a machine that is not the creator the number reads 0 after hand-overs.
    EXPECT_EQ(VRKEvent::getCreatorEventNumber(), 0);
}

TEST_F(EventMgrTest, RegistersWithTheClockAsAPermanentListener) {
    auto* clock = Mgr::getClockMgr();
    ASSERT_TRUE(clock->isRegistered(&mgr));
    // The registration was made by init in SetUp. A permanent listener has to outlast a reset of
    // the clock, or the pass below would deliver nothing.
    clock->reset();
    EXPECT_TRUE(clock->isRegistered(&mgr));
    Recorder p("p", &log);
    mgr.addChatEventProcessor(&p);
    handOver(ChatEvent::create(9));
    // Goes through the clock and not through animate directly, so it proves the wiring as well as
    // the delivery.
    clock->runPass(1000);
    EXPECT_EQ(log.lines(), (Lines{"p:C9", "p:flush"}));
}
