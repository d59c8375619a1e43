#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Object.h"
#include "vrk/ge/ClockListener.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventConduit.h"
#include "vrk/ge/event/EventQueue.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/event/UIEvent.h"

namespace vrk::ge::event {

// The common base of the event manager and the network manager: one queue per kind for
// system, game and chat events and an active flag. It accepts events into its queues and
// leaves every other operation empty for the subclasses; it never takes events out of its
// queues. Each queued element is one share of its event, owned by whoever dequeues it.
class EventConduitImpl : public EventConduit, public ClockListener {
public:
    static constexpr const char* CNAME = "EventConduitImpl";
    static constexpr bool DB = false;
    static constexpr int32_t QUEUE_SIZE = 20;
    static constexpr int32_t QUEUE_INCREMENT = 10;

    EventConduitImpl() = default;
    ~EventConduitImpl() override = default;
    EventConduitImpl(const EventConduitImpl&) = delete;
    EventConduitImpl& operator=(const EventConduitImpl&) = delete;

    // Makes the conduit inactive; true. Events already queued stay queued.
    virtual bool init();
    // Nothing; the queues keep their events.
    virtual void destroy() {}
    virtual void setActive(bool b) { mActive.store(b); }
    bool isActive() override { return mActive.load(); }
    // flushSystemEvents, flushGameEvents, flushChatEvents in this order; true.
    bool flushEvents() override;

    // Queue a share of the event; false, with the failure printed, for a null or released
    // event (nothing queued).
    bool processSystemEvent(const std::shared_ptr<SystemEvent>& e) override;
    bool processGameEvent(const std::shared_ptr<GameEvent>& e) override;
    bool processChatEvent(const std::shared_ptr<ChatEvent>& e) override;
    // Queue the event decoded from the bytes, with the sender that the origin proves; false,
    // with the failure printed, for bytes that do not decode into an event of the kind.
    bool processSystemEvent(const Bytes& bytes, const Origin& origin) override;
    bool processGameEvent(const Bytes& bytes, const Origin& origin) override;
    bool processChatEvent(const Bytes& bytes, const Origin& origin) override;

    // Nothing; false.
    bool processSystemEventImmediate(const Bytes& bytes, const Origin& origin) override { return false; }
    bool processGameEventImmediate(const Bytes& bytes, const Origin& origin) override { return false; }
    bool processChatEventImmediate(const Bytes& bytes, const Origin& origin) override { return false; }
    bool flushSystemEvents() override { return false; }
    bool flushGameEvents() override { return false; }
    bool flushChatEvents() override { return false; }
    bool processUIEvent(const std::shared_ptr<UIEvent>& e) override { return false; }
    bool processUIEvent(const Bytes& bytes, const Origin& origin) override { return false; }
    bool processUIEventImmediate(const Bytes& bytes, const Origin& origin) override { return false; }
    bool flushUIEvents() override { return false; }

    // Nothing.
    void animate(int64_t time) override {}

protected:
    EventQueue<SystemEvent> mSystemEventQueue;
    EventQueue<GameEvent> mGameEventQueue;
    EventQueue<ChatEvent> mChatEventQueue;

private:
    template <class K>
    static bool enqueueShare(EventQueue<K>& queue, const std::shared_ptr<K>& e);
    template <class K>
    static bool enqueueBytes(EventQueue<K>& queue, const Bytes& bytes, const Origin& origin);

    std::atomic<bool> mActive{false};
};

}  // namespace vrk::ge::event
