#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "vrk/ge/event/VRKEvent.h"

namespace vrk::ge::net {

// What the event receivers ask about the sender of a received event, by the universal name
// that its connection proved (never by what the bytes claim). The network manager answers.
class SenderProof {
public:
    virtual ~SenderProof() = default;
    // The sender's seat (its index in the session's client table, -1 when absent) and
    // whether it is the session's creator.
    virtual event::VRKEvent::Origin originOf(const std::string& universalName) = 0;
    // Counts an event of the sender (its expanded size) toward what the sender has waiting:
    // the hold that the decoded event keeps while it lives, or none when the event is to be
    // dropped.
    virtual std::shared_ptr<const void> admitReceived(const std::string& sender, size_t bytes) = 0;
};

}  // namespace vrk::ge::net
