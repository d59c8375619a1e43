#pragma once

#include <memory>

#include "vrk/ge/event/VRKEventConstants.h"

namespace vrk::ge::event {

class SystemEvent;
class GameEvent;
class ChatEvent;
class UIEvent;

// A consumer of events: one operation per kind, each returning true when the processor
// took the event, and flushEvents, in which it works off what it kept for later. A
// processor that keeps an event takes a share of it (share() / copy()) and releases it
// with destroy() when done; the caller's share stays the caller's.
class EventProcessor : public VRKEventConstants {
public:
    virtual ~EventProcessor() = default;
    virtual bool processSystemEvent(const std::shared_ptr<SystemEvent>& e) = 0;
    virtual bool processGameEvent(const std::shared_ptr<GameEvent>& e) = 0;
    virtual bool processChatEvent(const std::shared_ptr<ChatEvent>& e) = 0;
    virtual bool processUIEvent(const std::shared_ptr<UIEvent>& e) = 0;
    virtual bool flushEvents() = 0;
};

}  // namespace vrk::ge::event
