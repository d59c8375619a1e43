#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "vrk/ge/event/VRKEvent.h"
#include "vrk/ge/net/PeerBacklog.h"

namespace vrk::ge::net {

// What the event receivers ask about the sender of a received event, by the universal name
// that its connection proved (never by what the bytes claim). The network manager answers.
class SenderProof {
public:
    virtual ~SenderProof() = default;
    // The sender's seat (its index in the session's client table, -1 when absent) and
    // whether it is the session's creator.
    virtual event::VRKEvent::Origin originOf(const std::string& universalName) = 0;
    // Counts an event of the sender toward what the sender has waiting: the hold that is
    // charged with what the event's decoding makes (the receiver opens it as the decoding
    // thread's account) and that the decoded event keeps while it lives; none when the event
    // is to be dropped.
    virtual std::shared_ptr<PeerBacklog::Hold> admitReceived(const std::string& sender) = 0;
    // After the event was decoded under its hold: when a charge of it cut the sender off,
    // the sender is dropped as one past the count is.
    virtual void settleReceived(const std::string& sender, const PeerBacklog::Hold& hold) = 0;
};

}  // namespace vrk::ge::net
