#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "vrk/ge/ResetListener.h"
#include "vrk/ge/event/EventConduitImpl.h"
#include "vrk/ge/event/ProcessorList.h"

namespace vrk::ge {
class ClockMgr;
class SessionMgr;
}  // namespace vrk::ge

namespace vrk::ge::event {

// The single dispatcher of system, game and chat events. Producers on any thread hand
// events over; the manager queues a share of each and, on the clock thread every 100 ms
// (animate), drains its queues: all system events, then all game events (each preceded by
// a drain of the system queue), then all chat events (each preceded by a drain of the game
// queue). Each event goes to the local processors of its kind when it is internal (game
// events: to the input processors when the input bit is set, else to the output
// processors), and, when it is external and the session is not single-player, re-marked
// internal and input and serialized once, to the conduits of its kind. After draining,
// every registered processor's flushEvents is called, the last registered first.
//
// An event marked for immediate send is dispatched, conduits included, on the producer's
// thread before the hand-over returns, after the events of its kind still queued: an
// immediate event skips the wait for the tick, never the events handed over before it,
// which the other machines must get first (lockstep). On the creator every system and game event handed
// over raises the process-wide creator event number by one.
//
// Failures: a processor or conduit that throws is logged and passed over; the rest are
// served and the manager's share of the event is always released. Nothing is rethrown.
//
// Registration and removal may come from any thread, also from inside a processor. The
// lists hold plain pointers: a processor removes itself before it is destroyed. Removal
// does not wait for a call that is already running on another thread; no call starts
// after the removal has returned.
class EventMgr : public EventConduitImpl, public ResetListener {
public:
    static constexpr const char* CNAME = "EventMgr";
    static constexpr bool DB = true;
    static constexpr int32_t HEARTBEAT_INTERVAL = 100;

    EventMgr();
    ~EventMgr() override;

    std::string toString() const { return CNAME; }

    // Takes the session manager from the registry and registers with the registry's clock
    // at HEARTBEAT_INTERVAL (ClockMgr::gameTick) as a permanent listener; true.
    bool init() override;

    // Hand-over (any thread). False for a null or released event.
    using EventConduitImpl::processSystemEvent;
    bool processSystemEvent(const std::shared_ptr<SystemEvent>& e) override;
    using EventConduitImpl::processGameEvent;
    bool processGameEvent(const std::shared_ptr<GameEvent>& e) override;

    // Draining (clock thread; the system drain also runs ahead of an immediate game event).
    bool flushSystemEvents() override;
    bool flushGameEvents() override;
    // False when a failure outside the processors' and conduits' own calls occurred.
    bool flushChatEvents() override;
    // Dispatch one event and release the manager's share of it; false on failure.
    bool flushSingleSystemEvent(const std::shared_ptr<SystemEvent>& e);
    bool flushSingleGameEvent(const std::shared_ptr<GameEvent>& e);

    // One tick: drain every queue, then flush every registered processor.
    void animate(int64_t time) override;

    // Registration. Adding an object already in the list changes nothing; adding under any
    // kind also adds it once to the processors flushed at each tick. Removing from any kind
    // also takes it out of those, even while it is still registered under another kind.
    void addSystemEventProcessor(EventProcessor* p);
    void addSystemEventConduit(EventConduit* c);
    void removeSystemEventProcessor(EventProcessor* p);
    void removeSystemEventProcessor(EventConduit* c);
    void addInputGameEventProcessor(EventProcessor* p);
    void addOutputGameEventProcessor(EventProcessor* p);
    void addGameEventConduit(EventConduit* c);
    void removeInputGameEventProcessor(EventProcessor* p);
    void removeOutputGameEventProcessor(EventProcessor* p);
    void removeGameEventConduit(EventConduit* c);
    void addChatEventProcessor(EventProcessor* p);
    void addChatEventConduit(EventConduit* c);
    void removeChatEventProcessor(EventProcessor* p);
    void removeChatEventConduit(EventConduit* c);
    void addProcessor(EventProcessor* p);
    void removeProcessor(EventProcessor* p);

    // Logs only: queues, registrations and the creator event number survive.
    void reset() override;

    // The number of events waiting in each queue (for tests and the state dump).
    int32_t getQueuedSystemEvents() const { return mSystemEventQueue.size(); }
    int32_t getQueuedGameEvents() const { return mGameEventQueue.size(); }
    int32_t getQueuedChatEvents() const { return mChatEventQueue.size(); }

private:
    template <class K>
    struct Route;
    template <class K>
    bool handOver(const std::shared_ptr<K>& e, EventQueue<K>& queue,
                  bool (EventMgr::*flushSingle)(const std::shared_ptr<K>&));
    template <class K>
    void deliver(const std::shared_ptr<K>& e, const ProcessorList<EventProcessor>& processors,
                 const char* processorFailure, const Route<K>& route);
    bool flushSingleChatEvent(const std::shared_ptr<ChatEvent>& e);
    template <class T>
    void add(ProcessorList<T>& list, T* p);
    template <class T>
    void remove(ProcessorList<T>& list, T* p);

    bool isCreator() const;
    bool isSinglePlayer() const;

    ProcessorList<EventProcessor> mSystemEventProcessorVector;
    ProcessorList<EventConduit> mSystemEventConduitVector;
    ProcessorList<EventProcessor> mInputGameEventProcessorVector;
    ProcessorList<EventProcessor> mOutputGameEventProcessorVector;
    ProcessorList<EventConduit> mGameEventConduitVector;
    ProcessorList<EventProcessor> mChatEventProcessorVector;
    ProcessorList<EventConduit> mChatEventConduitVector;
    ProcessorList<EventProcessor> mAllProcessorsVector;
    std::atomic<bool> mAnimateBusy{false};
    std::atomic<SessionMgr*> mSessionMgr{nullptr};
    // The clock this manager registered with, so that it can leave it again.
    std::atomic<ClockMgr*> mClockMgr{nullptr};
};

}  // namespace vrk::ge::event
