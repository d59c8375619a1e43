#pragma once

#include <memory>

#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"

namespace vrk::ge::screens {

// A chat box as the event manager sees it: a chat-event processor that takes every other
// kind of event without acting on it, and leaves the event manager's chat processors when
// it goes (the game screen registers it when the game starts).
class ChatProcessor : public event::EventProcessor {
public:
    ~ChatProcessor() override {
        if (event::EventMgr* events = Mgr::getEventMgr()) events->removeChatEventProcessor(this);
    }
    bool processSystemEvent(const std::shared_ptr<event::SystemEvent>& e) override { return true; }
    bool processGameEvent(const std::shared_ptr<event::GameEvent>& e) override { return true; }
    bool processUIEvent(const std::shared_ptr<event::UIEvent>& e) override { return true; }
    bool flushEvents() override { return true; }
};

}  // namespace vrk::ge::screens
