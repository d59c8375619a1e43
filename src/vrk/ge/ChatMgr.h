#pragma once

#include <memory>

#include "vrk/ge/event/EventProcessor.h"

namespace vrk::ge {

namespace event {
class EventMgr;
}

// The chat manager: a chat-event processor of the event manager. The registry makes and
// initialises it; what it does with chat arrives with the in-game screens, and until then
// it takes every event without keeping it.
class ChatMgr : public event::EventProcessor {
public:
    static constexpr const char* CNAME = "ChatMgr";

    ChatMgr();
    // Leaves the registry's event manager when it is the one that init joined.
    ~ChatMgr() override;
    ChatMgr(const ChatMgr&) = delete;
    ChatMgr& operator=(const ChatMgr&) = delete;

    // Joins the chat-event processors of the registry's event manager.
    void init();

    bool processSystemEvent(const std::shared_ptr<event::SystemEvent>& e) override;
    bool processGameEvent(const std::shared_ptr<event::GameEvent>& e) override;
    bool processChatEvent(const std::shared_ptr<event::ChatEvent>& e) override;
    bool processUIEvent(const std::shared_ptr<event::UIEvent>& e) override;
    bool flushEvents() override;

private:
    event::EventMgr* mEventMgr = nullptr;
};

}  // namespace vrk::ge
