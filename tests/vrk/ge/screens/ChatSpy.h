#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventProcessor.h"

namespace screenstest {

// The chat events this machine's event manager hands to its chat processors: each line's
// text and int payload (-99 for none).
class ChatSpy : public vrk::ge::event::EventProcessor {
public:
    std::vector<std::pair<std::string, int32_t>> lines;
    bool processSystemEvent(const std::shared_ptr<vrk::ge::event::SystemEvent>&) override { return true; }
    bool processGameEvent(const std::shared_ptr<vrk::ge::event::GameEvent>&) override { return true; }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>& e) override {
        lines.emplace_back(e->getPayloadString().value_or(""), e->hasPayloadInt() ? e->getPayloadInt() : -99);
        return true;
    }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return true; }
    bool flushEvents() override { return true; }
};

}  // namespace screenstest
