#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/client/EventReceiver.h"
#include "platform/RefusalLog.h"
#include "vrk/ge/event/EventConduit.h"
#include "vrk/ge/net/SenderProof.h"

namespace vrk::ge::net {

// A receiver of the framework's event requests of one kind ("SystemEvent", "GameEvent" or
// "ChatEvent"), registered by the game client. For each request, on the framework's
// receiving thread: the payload is expanded under the kind's cap, the heartbeat (the game
// client) is told that the sender is alive, and the serialized event goes to the conduit
// (the event manager) with the origin that the sender's proven universal name gives.
//
// A payload that is missing or does not expand passes nothing on, the heartbeat included,
// and is logged (at most once a second for a sender);
// an event that the sender's backlog refuses (SenderProof::admitReceived) is dropped after
// the heartbeat. The conduit decodes the bytes with the event's hold open as the thread's
// decode account, so that what the event holds counts against its sender, and an event
// whose decoding would take the sender past its cap is not made (SenderProof::
// settleReceived). The expanded bytes are the call's own, so that requests may arrive on
// several threads at once.
class VRKEventReceiver : public kqm::veltra::client::EventReceiver {
public:
    using Bytes = std::vector<uint8_t>;

    // Neither is owned; all three outlive the receiver.
    VRKEventReceiver(kqm::veltra::client::EventReceiver& heartbeat, event::EventConduit& conduit, SenderProof& proof);

    void event(const std::string& name, const std::optional<Bytes>& data) override;

protected:
    // The kind's expansion of a payload (none when it fails or passes the kind's cap).
    virtual std::optional<Bytes> expand(const Bytes& payload) const = 0;
    // The conduit's operation for the kind.
    virtual bool handOn(event::EventConduit& conduit, const Bytes& bytes, const event::EventConduit::Origin& origin) = 0;
    virtual const char* kind() const = 0;

private:
    // Logs that an event of the sender was dropped, at most once a second for a sender.
    void refused(const std::string& name, const std::string& why);

    kqm::veltra::client::EventReceiver& mHeartbeat;
    event::EventConduit& mEventConduit;
    SenderProof& mProof;
    platform::RefusalLog mRefusals;
};

class SystemEventReceiver : public VRKEventReceiver {
public:
    using VRKEventReceiver::VRKEventReceiver;

protected:
    std::optional<Bytes> expand(const Bytes& payload) const override;
    bool handOn(event::EventConduit& conduit, const Bytes& bytes, const event::EventConduit::Origin& origin) override;
    const char* kind() const override { return "SystemEvent"; }
};

class GameEventReceiver : public VRKEventReceiver {
public:
    using VRKEventReceiver::VRKEventReceiver;

protected:
    std::optional<Bytes> expand(const Bytes& payload) const override;
    bool handOn(event::EventConduit& conduit, const Bytes& bytes, const event::EventConduit::Origin& origin) override;
    const char* kind() const override { return "GameEvent"; }
};

class ChatEventReceiver : public VRKEventReceiver {
public:
    using VRKEventReceiver::VRKEventReceiver;

protected:
    std::optional<Bytes> expand(const Bytes& payload) const override;
    bool handOn(event::EventConduit& conduit, const Bytes& bytes, const event::EventConduit::Origin& origin) override;
    const char* kind() const override { return "ChatEvent"; }
};

}  // namespace vrk::ge::net
