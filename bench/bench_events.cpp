// Events through the event manager: the hand-over of pooled events by a producer and their
// dispatch to the registered processors at the manager's tick. No debug log exists, so
// every log line is filtered out before its text is built.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/event/UIEvent.h"

namespace {

using namespace vrk::ge::event;

// A processor that only counts what reaches it.
struct Sink : EventProcessor {
    bool processSystemEvent(const std::shared_ptr<SystemEvent>&) override { return ++count, true; }
    bool processGameEvent(const std::shared_ptr<GameEvent>&) override { return ++count, true; }
    bool processChatEvent(const std::shared_ptr<ChatEvent>&) override { return ++count, true; }
    bool processUIEvent(const std::shared_ptr<UIEvent>&) override { return true; }
    bool flushEvents() override { return true; }
    int64_t count = 0;
};

// Game events handed over in batches, each batch dispatched by one tick to two input
// processors (the game manager and the computer players' driver, say).
void BM_GameEventsHandOverAndTick(benchmark::State& state) {
    EventMgr mgr;
    Sink gameMgr, driver;
    mgr.addInputGameEventProcessor(&gameMgr);
    mgr.addInputGameEventProcessor(&driver);
    const int64_t batch = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i) {
            auto e = GameEvent::create(100, static_cast<int32_t>(i));
            mgr.processGameEvent(e);
            e->destroy();
        }
        mgr.animate(0);
    }
    benchmark::DoNotOptimize(gameMgr.count);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_GameEventsHandOverAndTick)->Arg(1)->Arg(100);

// A mix of system, game and chat events, as a networked game's host sees them.
void BM_MixedEventsHandOverAndTick(benchmark::State& state) {
    EventMgr mgr;
    Sink display, gameMgr, chat;
    mgr.addOutputGameEventProcessor(&display);
    mgr.addSystemEventProcessor(&display);
    mgr.addSystemEventProcessor(&gameMgr);
    mgr.addInputGameEventProcessor(&gameMgr);
    mgr.addChatEventProcessor(&chat);
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {
            auto s = SystemEvent::create(SystemEvent::CLIENT_CONNECT);
            mgr.processSystemEvent(s);
            s->destroy();
            auto g = GameEvent::create(GameEvent::START_PHASE, i);
            if (i % 2) g->setOutput();
            mgr.processGameEvent(g);
            g->destroy();
            auto c = ChatEvent::create(ChatEvent::NO_OP, "hello");
            mgr.processChatEvent(c);
            c->destroy();
        }
        mgr.animate(0);
    }
    state.SetItemsProcessed(state.iterations() * 90);
}
BENCHMARK(BM_MixedEventsHandOverAndTick);

// Immediate-send game events, dispatched on the producer's thread.
void BM_ImmediateGameEvents(benchmark::State& state) {
    EventMgr mgr;
    Sink gameMgr;
    mgr.addInputGameEventProcessor(&gameMgr);
    for (auto _ : state) {
        auto e = GameEvent::create(GameEvent::START_ROUND);
        e->setImmediateSend();
        mgr.processGameEvent(e);
        e->destroy();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImmediateGameEvents);

}  // namespace
