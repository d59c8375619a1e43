#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/VRKEventConstants.h"

namespace screenstest {

// The game events the rules receive on this machine (input events): their ids, and whether
// each was addressed to this machine (the receiver INTERNAL).
class InputSpy : public vrk::ge::event::EventProcessor {
public:
    std::vector<int32_t> ids;
    std::vector<bool> internal;
    bool processSystemEvent(const std::shared_ptr<vrk::ge::event::SystemEvent>&) override { return true; }
    bool processGameEvent(const std::shared_ptr<vrk::ge::event::GameEvent>& e) override {
        ids.push_back(e->getID());
        internal.push_back(e->isReceiver(vrk::ge::event::VRKEventConstants::INTERNAL));
        return true;
    }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>&) override { return true; }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return true; }
    bool flushEvents() override { return true; }
};

}  // namespace screenstest
