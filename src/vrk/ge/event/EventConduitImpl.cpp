/*
 * Puts incoming system, game and chat events into one queue per kind. Events given as objects are
 * shared into their queue, while bytes are first decoded together with their origin. Both paths
 * log a rejected event to stderr and return false.
 */
#include "vrk/ge/event/EventConduitImpl.h"

#include <iostream>

#include "platform/Exceptions.h"

namespace vrk::ge::event {

bool EventConduitImpl::init() {
    // The conduit starts inactive; a later setActive(true) has to switch it on.
    setActive(false);
    return true;
}

// Returns true whatever the three flushes report.
bool EventConduitImpl::flushEvents() {
    flushSystemEvents();
    flushGameEvents();
    flushChatEvents();
    return true;
}

// Only a NullPointerException becomes false here; exceptions of other types reach the caller.
template <class K>
bool EventConduitImpl::enqueueShare(EventQueue<K>& queue, const std::shared_ptr<K>& e) {
    try {
        if (!e) throw platform::NullPointerException("no event");
        return queue.enqueue(e->share());
    } catch (const platform::NullPointerException& ex) {
        std::cerr << ex.describe() << std::endl;
        return false;
    }
}

// Catches every std::exception, so malformed bytes cost one event and do not unwind the caller.
template <class K>
bool EventConduitImpl::enqueueBytes(EventQueue<K>& queue, const Bytes& bytes, const Origin& origin) {
    try {
        std::shared_ptr<K> e = K::create(bytes, origin);
        // A null result is thrown so that it shares the logging path of decoding errors.
        if (!e) throw platform::IOException(std::string("bytes do not hold a readable ") + K::CNAME);
        return queue.enqueue(std::move(e));
    } catch (const std::exception& ex) {
        std::cerr << platform::describe(ex) << std::endl;
        return false;
    }
}

bool EventConduitImpl::processSystemEvent(const std::shared_ptr<SystemEvent>& e) {
    return enqueueShare(mSystemEventQueue, e);
}

bool EventConduitImpl::processGameEvent(const std::shared_ptr<GameEvent>& e) {
    return enqueueShare(mGameEventQueue, e);
}

bool EventConduitImpl::processChatEvent(const std::shared_ptr<ChatEvent>& e) {
    return enqueueShare(mChatEventQueue, e);
}

bool EventConduitImpl::processSystemEvent(const Bytes& bytes, const Origin& origin) {
    return enqueueBytes(mSystemEventQueue, bytes, origin);
}

bool EventConduitImpl::processGameEvent(const Bytes& bytes, const Origin& origin) {
    return enqueueBytes(mGameEventQueue, bytes, origin);
}

bool EventConduitImpl::processChatEvent(const Bytes& bytes, const Origin& origin) {
    return enqueueBytes(mChatEventQueue, bytes, origin);
}

}  // namespace vrk::ge::event
