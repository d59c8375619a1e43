/*
 * Stresses the event manager with four producer threads, a thread that keeps adding and removing
 * processors, and a thread in the role of the clock, all running at once. Every event has its own
 * id, and counters indexed by that id tell afterwards how often it arrived. A processor registered
 * throughout must see each event exactly once, one that comes and goes at most once. The checks
 * run only after all threads are joined and a last tick has emptied the queues.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EventTestSupport.h"

using namespace eventtest;

namespace {

constexpr int kProducers = 4;
constexpr int kPerProducer = 1500;
// 4 times 1500 gives 6000 ids. Producer p uses p * 1500 to p * 1500 + 1499, so no two events share
// a counter, and id % 1500 gives back the producer's loop index.
constexpr int kEvents = kProducers * kPerProducer;

// Counts, per event id, how often each kind reached it; also as a conduit (bytes).
struct Counter : EventConduitImpl {
    // The sizes are fixed here because a vector of atomics cannot grow later: atomics can be
    // neither copied nor moved.
    Counter() : system(kEvents), game(kEvents), chat(kEvents) {}
    static void count(std::vector<std::atomic<int>>& counts, const VRKEvent& e) {
        counts.at(static_cast<size_t>(e.getID())).fetch_add(1);
    }
    // The base conduit would queue the event and keep a share. These overrides only count,
    // otherwise the final check for zero shares would fail.
    bool processSystemEvent(const std::shared_ptr<SystemEvent>& e) override { return count(system, *e), true; }
    bool processGameEvent(const std::shared_ptr<GameEvent>& e) override { return count(game, *e), true; }
    bool processChatEvent(const std::shared_ptr<ChatEvent>& e) override { return count(chat, *e), true; }
    bool processGameEvent(const Bytes& b, const Origin& o) override {
        // A conduit is given bytes, so the event is rebuilt just to learn its id.
        return count(game, *GameEvent::create(b, o)), true;
    }
    bool processGameEventImmediate(const Bytes& b, const Origin& o) override { return processGameEvent(b, o); }
    bool processChatEvent(const Bytes& b, const Origin& o) override {
        return count(chat, *ChatEvent::create(b, o)), true;
    }
    bool flushEvents() override { return true; }
    std::vector<std::atomic<int>> system, game, chat;
};

class EventMgrThreadedTest : public RegistryTest {};

}  // namespace

TEST_F(EventMgrThreadedTest, EventsFromManyThreadsAreDeliveredExactlyOnceWhileProcessorsComeAndGo) {
    setNetworked(true);
    EventMgr mgr;
    mgr.init();
    Counter stable, network;
    // stable is registered before any producer starts and is never removed, which is what allows
    // the test to demand exactly one delivery.
    mgr.addSystemEventProcessor(&stable);
    mgr.addInputGameEventProcessor(&stable);
    mgr.addChatEventProcessor(&stable);
    mgr.addGameEventConduit(&network);
    mgr.addChatEventConduit(&network);

    std::vector<std::unique_ptr<Counter>> transients;
    for (int i = 0; i < 4; ++i) transients.push_back(std::make_unique<Counter>());

    // One list per producer, created in advance: each thread appends only to its own, so no lock
    // is needed.
    std::vector<std::vector<std::shared_ptr<VRKEvent>>> made(kProducers);
    std::atomic<int> producing{kProducers};
    int expectedCount = 0;
    // Only system and game events are counted, two in every three: 1000 per producer, 4000 in all.
    for (int i = 0; i < kPerProducer; ++i) expectedCount += (i % 3 != 2) ? 1 : 0;
    expectedCount *= kProducers;

    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                int id = p * kPerProducer + i;
                std::shared_ptr<VRKEvent> kept;
                switch (i % 3) {
                    case 0: {
                        auto e = SystemEvent::create(id);
                        mgr.processSystemEvent(e);
                        kept = e;
                        break;
                    }
                    case 1: {
                        auto e = GameEvent::create(id);
                        // Inside this case i % 3 is 1, so the flags mix. 1 is external and
                        // immediate, 13 external but queued, 22 immediate but internal, 4 neither.
                        // Immediate ones are dispatched on the producer's own thread while the
                        // clock thread may be in a tick.
                        if (i % 4 == 1) e->setInternalExternal();
                        if (i % 7 == 1) e->setImmediateSend();
                        mgr.processGameEvent(e);
                        kept = e;
                        break;
                    }
                    default: {
                        auto e = ChatEvent::create(id, "m");
                        mgr.processChatEvent(e);
                        kept = e;
                    }
                }
                // Gives up the producer's share but keeps the pointer, so the share count can
                // still be read at the end.
                kept->destroy();
                made[static_cast<size_t>(p)].push_back(kept);
            }
            producing.fetch_sub(1);
        });
    }
    threads.emplace_back([&] {  // processors come and go under every kind
        for (int round = 0; producing.load() > 0; ++round) {
            Counter* t = transients[static_cast<size_t>(round) % transients.size()].get();
            mgr.addChatEventProcessor(t);
            mgr.addInputGameEventProcessor(t);
            mgr.addSystemEventProcessor(t);
            std::this_thread::yield();
            mgr.removeSystemEventProcessor(t);
            mgr.removeInputGameEventProcessor(t);
            mgr.removeChatEventProcessor(t);
        }
    });
    std::thread clock([&] {  // plays the clock thread
        while (producing.load() > 0) mgr.animate(0);
    });
    for (auto& t : threads) t.join();
    clock.join();
    // Events handed over after the clock thread's last pass are still queued; this tick delivers
    // them.
    mgr.animate(0);

    for (int id = 0; id < kEvents; ++id) {
        int kind = (id % kPerProducer) % 3;
        ASSERT_EQ(stable.system[static_cast<size_t>(id)].load(), kind == 0 ? 1 : 0) << id;
        ASSERT_EQ(stable.game[static_cast<size_t>(id)].load(), kind == 1 ? 1 : 0) << id;
        ASSERT_EQ(stable.chat[static_cast<size_t>(id)].load(), kind == 2 ? 1 : 0) << id;
        // Chat events always go out, game events only where i % 4 was 1. System events have no
        // conduit here, so 0 is expected for them.
        bool external = kind == 2 || (kind == 1 && (id % kPerProducer) % 4 == 1);
        ASSERT_EQ(network.game[static_cast<size_t>(id)].load() + network.chat[static_cast<size_t>(id)].load(),
                  external ? 1 : 0)
            << id;
        for (auto& t : transients) {
            // Whether a transient processor was registered at the right moment is a matter of
            // timing, so missing an event is allowed and getting it twice is not.
            ASSERT_LE(t->system[static_cast<size_t>(id)].load() + t->game[static_cast<size_t>(id)].load() +
                          t->chat[static_cast<size_t>(id)].load(),
                      1)
                << id;
        }
    }
    for (auto& list : made)
        for (auto& e : list) ASSERT_EQ(e->getReferenceCount(), 0) << "a share was not released";
    EXPECT_EQ(VRKEvent::getCreatorEventNumber(), expectedCount);
    EXPECT_EQ(mgr.getQueuedSystemEvents() + mgr.getQueuedGameEvents() + mgr.getQueuedChatEvents(), 0);
}
