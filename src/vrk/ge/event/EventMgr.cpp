/*
 * Moves each event from its producer to the local processors and then, as bytes, to the conduits.
 * A hand-over takes a share and either queues it or dispatches it at once; both ways end in a
 * flushSingle function, which picks the processor list, fills a Route with the member functions of
 * its kind and calls deliver. That one template serves all three kinds, so a change there touches
 * system, game and chat events alike. Game dispatch drains the system queue first and the chat
 * drain empties the game queue first, which fixes the order between kinds. init registers for the
 * clock ticks that drive animate.
 */
#include "vrk/ge/event/EventMgr.h"

#include <iostream>

#include "platform/Exceptions.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::event {

namespace {

// Prints a caught failure on the error console, where the manager's stack traces go.
void printFailure(const std::exception& e) { std::cerr << platform::describe(e) << std::endl; }

// Gives the manager's share of an event back when the dispatch ends, however it ends.
class ShareRelease {
public:
    explicit ShareRelease(VRKEvent& e) : mEvent(e) {}
    ~ShareRelease() {
        // A destructor is noexcept by default, so an exception leaving destroy() would end the
        // process; it is printed here instead.
        try {
            mEvent.destroy();
        } catch (const std::exception& e) {
            printFailure(e);
        }
    }
    ShareRelease(const ShareRelease&) = delete;
    ShareRelease& operator=(const ShareRelease&) = delete;

private:
    // A plain reference: the shared_ptr behind it must outlive this guard, as the caller's e does
    // in the flushSingle functions.
    VRKEvent& mEvent;
};

// Runs one processor's or conduit's call; a failure is logged with the given prefix and
// does not stop the walk.
template <class F>
void guarded(const char* failurePrefix, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        VRK_DEBUG(EventMgr::CNAME, 1, failurePrefix + platform::describe(e));
    } catch (...) {
        VRK_DEBUG(EventMgr::CNAME, 1, std::string(failurePrefix) + "unknown exception");
    }
}

}  // namespace

// How events of kind K leave the local processors for the conduits.
template <class K>
struct EventMgr::Route {
    bool (EventProcessor::*process)(const std::shared_ptr<K>&);
    // Points at a list inside the manager, so a Route must not outlive it; each dispatch builds
    // its own on the stack.
    const ProcessorList<EventConduit>* conduits;
    bool (EventConduit::*send)(const Bytes&, const Origin&);
    // Null for kinds without an immediate path.
    bool (EventConduit::*sendImmediate)(const Bytes&, const Origin&);
    // The processors see the event with its internal bit cleared.
    bool clearInternal;
    const char* conduitFailure;
    // Logged when the event leaves for the conduits; null for none.
    const char* externalNote;
};

EventMgr::EventMgr() = default;

EventMgr::~EventMgr() {
    // The stored clock is only dereferenced while the registry still names the same one; a clock
    // that was replaced or is gone is left alone.
    ClockMgr* clock = mClockMgr.load();
    if (clock && clock == Mgr::getClockMgr()) clock->unregister(this);
}

bool EventMgr::init() {
    std::cout << "EventMgr.init() in" << std::endl;
    if (!EventConduitImpl::init()) {
        std::cout << "EventMgr.init() out" << std::endl;
        return false;
    }
    std::cout << "EventMgr before Mgr call" << std::endl;
    // Without a clock in the registry init still returns true, but registers nothing and leaves
    // mClockMgr as it was.
    if (ClockMgr* clock = Mgr::getClockMgr()) {
        clock->registerListener(this, ClockMgr::gameTick(HEARTBEAT_INTERVAL), true);
        mClockMgr.store(clock);
    }
    mAnimateBusy.store(false);
    std::cout << "EventMgr.init() out" << std::endl;
    mSessionMgr.store(Mgr::getSessionMgr());
    return true;
}

bool EventMgr::isCreator() const {
    SessionMgr* session = mSessionMgr.load();
    // The registry's answer is used for this call only and not stored, so a session manager that
    // appears after init is still found. With none at all the machine does not count as creator.
    if (!session) session = Mgr::getSessionMgr();
    return session && session->isCreator();
}

bool EventMgr::isSinglePlayer() const {
    SessionMgr* session = mSessionMgr.load();
    if (!session) session = Mgr::getSessionMgr();
    // No session manager counts as single-player, so deliver then keeps external events away from
    // the conduits.
    return !session || session->isSinglePlayer();
}

// ---- Hand-over --------------------------------------------------------------------------

template <class K>
bool EventMgr::handOver(const std::shared_ptr<K>& e, EventQueue<K>& queue,
                        bool (EventMgr::*flushSingle)(const std::shared_ptr<K>&)) {
    // Counted before the dispatch, so the processors of an immediate event already run with the
    // raised number.
    if (isCreator()) VRKEvent::incrementCreatorEventNumber();
    try {
        // Thrown rather than returned, so that a null event leaves through the same logged and
        // printed refusal as a NullPointerException from the calls below.
        if (!e) throw platform::NullPointerException(std::string("no ") + K::CNAME);
        // The share taken here is the manager's; the dispatch releases it.
        if (e->isReceiver(IMMEDIATE_SEND)) {
            // Not ahead of the events of its kind handed over before it: the other machines
            // must get the host's events in the order in which the host applied them.
            while (std::shared_ptr<K> earlier = queue.dequeue()) (this->*flushSingle)(earlier);
            // With A and B queued and C immediate, A and B are dispatched above, then C here, and
            // only C's result is returned. The temporary share lives until the call ends, long
            // enough for the release inside it.
            return (this->*flushSingle)(e->share());
        }
        queue.enqueue(e->share());
        return true;
    } catch (const platform::NullPointerException& ex) {
        VRK_DEBUG(CNAME, 1, std::string("refused ") + K::CNAME + ": " + ex.describe());
        printFailure(ex);
        return false;
    }
}

bool EventMgr::processSystemEvent(const std::shared_ptr<SystemEvent>& e) {
    return handOver(e, mSystemEventQueue, &EventMgr::flushSingleSystemEvent);
}

bool EventMgr::processGameEvent(const std::shared_ptr<GameEvent>& e) {
    // An immediate game event also brings waiting system events forward, because
    // flushSingleGameEvent drains their queue before each game event.
    return handOver(e, mGameEventQueue, &EventMgr::flushSingleGameEvent);
}

// ---- Dispatch ---------------------------------------------------------------------------

template <class K>
void EventMgr::deliver(const std::shared_ptr<K>& e, const ProcessorList<EventProcessor>& processors,
                       const char* processorFailure, const Route<K>& route) {
    if (e->isReceiver(INTERNAL)) {
        if (route.clearInternal) e->removeReceiver(INTERNAL);
        processors.forEachLastFirst(
            [&](EventProcessor* p) { guarded(processorFailure, [&] { (p->*route.process)(e); }); });
    }
    // Tested after the local processors have run on the same object, so a receiver bit they change
    // counts here.
    if (e->isReceiver(EXTERNAL) && !isSinglePlayer()) {
        if (route.externalNote) VRK_DEBUG(CNAME, 0, route.externalNote);
        bool immediate = route.sendImmediate && e->isReceiver(IMMEDIATE_SEND);
        // The receiving machine delivers the event to its own processors and does not
        // send it on.
        e->setInternal();
        // Set only after the local processors were chosen and served. An output game event that is
        // both internal and external goes to the output processors here, but its bytes carry the
        // input bit and so select the input processors on the receiving side.
        e->setInput();
        std::optional<Bytes> bytes = e->serialize();
        // Thrown before the first conduit is called, so no conduit gets the event, although the
        // local processors already have it; the flushSingle function catches this and returns
        // false.
        if (!bytes) throw platform::IOException(std::string(K::CNAME) + " could not be serialized");
        const Origin origin{e->getSenderPlayerNum(), isCreator()};
        auto send = immediate ? route.sendImmediate : route.send;
        // All conduits read the same local bytes, which are gone when deliver returns; a conduit
        // that needs them later must keep its own copy.
        route.conduits->forEachLastFirst(
            [&](EventConduit* c) { guarded(route.conduitFailure, [&] { (c->*send)(*bytes, origin); }); });
    }
}

bool EventMgr::flushSingleSystemEvent(const std::shared_ptr<SystemEvent>& e) {
    if (!e) return false;
    // Declared outside the try block, so the share is given back after the catch clause too, once
    // nothing here reads the event any more.
    ShareRelease release(*e);
    try {
        e->debugOut(CNAME, 0, "flushSingleSystemEvent(): ");
        Route<SystemEvent> route{&EventProcessor::processSystemEvent,
                                 &mSystemEventConduitVector,
                                 &EventConduit::processSystemEvent,
                                 &EventConduit::processSystemEventImmediate,
                                 true,
                                 "flushSystemEvents: exception in mSystemEventConduitVector.processSystemEvent(): ",
                                 "flushSingleSystemEvent() *** EXTERNAL ***"};
        deliver(e, mSystemEventProcessorVector,
                "flushSystemEvents: exception in mSystemEventProcessorVector.processSystemEvent(): ", route);
        // Also reached when a processor or conduit threw, since guarded has already dealt with
        // that; false means a failure in the steps around those calls.
        return true;
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 1, "Exception in EventMgr.flushSystemEvents " + platform::describe(ex));
        printFailure(ex);
        return false;
    }
}

bool EventMgr::flushSingleGameEvent(const std::shared_ptr<GameEvent>& e) {
    if (!e) return false;
    ShareRelease release(*e);
    try {
        e->debugOut(CNAME, 0, "flushSingleGameEvent(): ");
        // Repeated for each game event, not once per drain: with G1 and G2 queued, a system event
        // that a processor hands over during G1 is dispatched before G2.
        flushSystemEvents();
        Route<GameEvent> route{&EventProcessor::processGameEvent,
                               &mGameEventConduitVector,
                               &EventConduit::processGameEvent,
                               &EventConduit::processGameEventImmediate,
                               false,
                               "flushGameEvents: exception in mGameEventConduitVector.processGameEvent(): ",
                               nullptr};
        if (e->isReceiver(INPUT)) {
            deliver(e, mInputGameEventProcessorVector,
                    "flushGameEvents: exception in mInputGameEventProcessorVector.processGameEvent():", route);
        } else {
            deliver(e, mOutputGameEventProcessorVector,
                    "flushGameEvents: exception in mOutputGameEventProcessorVector.processGameEvent()", route);
        }
        return true;
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 1, "Exception in EventMgr.flushGameEvents " + platform::describe(ex));
        printFailure(ex);
        return false;
    }
}

bool EventMgr::flushSingleChatEvent(const std::shared_ptr<ChatEvent>& e) {
    // Dereferences without a null check; flushChatEvents filters out null before calling.
    ShareRelease release(*e);
    try {
        e->debugOut(CNAME, 1, "flushChatEvents: got Event: \n");
        Route<ChatEvent> route{&EventProcessor::processChatEvent,
                               &mChatEventConduitVector,
                               &EventConduit::processChatEvent,
                               nullptr,
                               false,
                               "flushChatEvents: exception in mChatEventConduitVector.processChatEvent(): ",
                               nullptr};
        deliver(e, mChatEventProcessorVector,
                "flushChatEvents: exception in mChatEventProcessorVector.processChatEvent(): ", route);
        return true;
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 1, "Exception in EventMgr.processChatEvents");
        printFailure(ex);
        return false;
    }
}

// Null from dequeue means an empty queue, as null is never queued. Events that processors hand
// over meanwhile are served in this same loop. Single failures are logged and do not change the
// result.
bool EventMgr::flushSystemEvents() {
    while (std::shared_ptr<SystemEvent> e = mSystemEventQueue.dequeue()) flushSingleSystemEvent(e);
    return true;
}

bool EventMgr::flushGameEvents() {
    while (std::shared_ptr<GameEvent> e = mGameEventQueue.dequeue()) flushSingleGameEvent(e);
    return true;
}

bool EventMgr::flushChatEvents() {
    bool ok = true;
    while (!mChatEventQueue.isEmpty()) {
        // Every game event queued ahead of a chat event (and every system event ahead of
        // those) is dispatched first.
        flushGameEvents();
        std::shared_ptr<ChatEvent> e = mChatEventQueue.dequeue();
        // Null is possible despite the isEmpty test, as another thread may take the last event in
        // between. One failure makes the result false, but the loop goes on.
        if (e && !flushSingleChatEvent(e)) ok = false;
    }
    return ok;
}

void EventMgr::animate(int64_t /*time*/) {
    // exchange tests and sets in one step, so of two overlapping calls one proceeds; the other,
    // whether from another thread or from a processor called below, returns without touching the
    // flag.
    if (mAnimateBusy.exchange(true)) {
        VRK_DEBUG(CNAME, 1, "EventMgr.animate is busy: returning");
        return;
    }
    try {
        flushEvents();
        mAllProcessorsVector.forEachLastFirst([](EventProcessor* p) {
            // Caught per processor, so one that throws does not cost the others their flush.
            try {
                p->flushEvents();
            } catch (...) {
                VRK_DEBUG(CNAME, 1, "Exception in EventMgr.animate inner loop");
            }
        });
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 1, "Exception in EventMgr.animate");
        printFailure(ex);
    }
    mAnimateBusy.store(false);
}

// ---- Registration ---------------------------------------------------------------------

template <class T>
void EventMgr::add(ProcessorList<T>& list, T* p) {
    try {
        // Conduits get here as well, since an EventConduit is also an EventProcessor; they are
        // therefore flushed at each tick too.
        if (list.add(p)) addProcessor(p);
    } catch (const std::exception& e) {
        printFailure(e);
    }
}

template <class T>
void EventMgr::remove(ProcessorList<T>& list, T* p) {
    try {
        list.remove(p);
        // Runs whether or not p was in the list, unlike add, which looks at the list's answer
        // first.
        removeProcessor(p);
    } catch (const std::exception& e) {
        printFailure(e);
    }
}

void EventMgr::addSystemEventProcessor(EventProcessor* p) { add(mSystemEventProcessorVector, p); }
void EventMgr::addSystemEventConduit(EventConduit* c) { add(mSystemEventConduitVector, c); }
void EventMgr::removeSystemEventProcessor(EventProcessor* p) { remove(mSystemEventProcessorVector, p); }
// The pointer's static type picks the overload: a conduit passed as EventProcessor* is looked for
// in the processor list and stays in the conduit list.
void EventMgr::removeSystemEventProcessor(EventConduit* c) { remove(mSystemEventConduitVector, c); }
void EventMgr::addInputGameEventProcessor(EventProcessor* p) { add(mInputGameEventProcessorVector, p); }
void EventMgr::addOutputGameEventProcessor(EventProcessor* p) { add(mOutputGameEventProcessorVector, p); }
void EventMgr::addGameEventConduit(EventConduit* c) { add(mGameEventConduitVector, c); }
void EventMgr::removeInputGameEventProcessor(EventProcessor* p) { remove(mInputGameEventProcessorVector, p); }
void EventMgr::removeOutputGameEventProcessor(EventProcessor* p) { remove(mOutputGameEventProcessorVector, p); }
void EventMgr::removeGameEventConduit(EventConduit* c) { remove(mGameEventConduitVector, c); }
void EventMgr::addChatEventProcessor(EventProcessor* p) { add(mChatEventProcessorVector, p); }
void EventMgr::addChatEventConduit(EventConduit* c) { add(mChatEventConduitVector, c); }
void EventMgr::removeChatEventProcessor(EventProcessor* p) { remove(mChatEventProcessorVector, p); }
void EventMgr::removeChatEventConduit(EventConduit* c) { remove(mChatEventConduitVector, c); }

// Called directly, this gives p the flush at each tick without any events.
void EventMgr::addProcessor(EventProcessor* p) {
    try {
        mAllProcessorsVector.add(p);
    } catch (const std::exception& e) {
        printFailure(e);
    }
}

void EventMgr::removeProcessor(EventProcessor* p) {
    try {
        mAllProcessorsVector.remove(p);
    } catch (const std::exception& e) {
        printFailure(e);
    }
}

void EventMgr::reset() {
    VRK_DEBUG(CNAME, 0, "reset() in");
    VRK_DEBUG(CNAME, 1, "reset() out");
}

}  // namespace vrk::ge::event
