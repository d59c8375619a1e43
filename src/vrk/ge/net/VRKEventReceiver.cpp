/*
 * Carries one received event from raw payload to conduit: expansion, heartbeat, admission against
 * the sender's backlog, decoding, then settlement. The base class fixes that order, while the
 * subclasses supply the expansion and the conduit call that belong to their event class. The hold
 * given at admission ties the later steps together, as it goes into the origin, serves as the
 * decode account and is settled at the end.
 */
#include "vrk/ge/net/VRKEventReceiver.h"

#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/io/DecodeAccount.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::net {

namespace {
constexpr const char* CNAME = "VRKEventReceiver";
}

VRKEventReceiver::VRKEventReceiver(kqm::veltra::client::EventReceiver& heartbeat, event::EventConduit& conduit,
                                   SenderProof& proof)
    : mHeartbeat(heartbeat), mEventConduit(conduit), mProof(proof) {}

void VRKEventReceiver::event(const std::string& name, const std::optional<Bytes>& data) {
    if (!data) {
        refused(name, " without a payload: dropped");
        return;
    }
    const std::optional<Bytes> expanded = expand(*data);
    if (!expanded) {
        refused(name, ": the payload does not expand; dropped");
        return;
    }
    // Comes before the admission check, so a sender whose backlog is full still counts as alive.
    mHeartbeat.event(name, expanded);
    const std::shared_ptr<PeerBacklog::Hold> hold = mProof.admitReceived(name);
    if (!hold) return;
    event::EventConduit::Origin origin = mProof.originOf(name);
    // The local shared_ptr keeps the hold alive until settleReceived, whatever the conduit does
    // with the origin.
    origin.hold = hold;
    {
        // The conduit decodes the bytes on this thread, before it returns.
        io::DecodeAccount::Open charged(*hold);
        // The inner scope closes the decode account before the hold is settled. The result is
        // ignored, so settlement follows whether or not the conduit took the event.
        handOn(mEventConduit, *expanded, origin);
    }
    mProof.settleReceived(name, *hold);
}

void VRKEventReceiver::refused(const std::string& name, const std::string& why) {
    // The sender's name is the key of the limit, so one noisy sender does not silence the lines
    // about another.
    if (const std::optional<std::string> line = mRefusals.line(name, std::string(kind()) + " from " + name + why))
        util::Debug::out(CNAME, *line, 0);
}

std::optional<VRKEventReceiver::Bytes> SystemEventReceiver::expand(const Bytes& payload) const {
    return event::SystemEvent::expandPayload(payload);
}

bool SystemEventReceiver::handOn(event::EventConduit& conduit, const Bytes& bytes,
                                 const event::EventConduit::Origin& origin) {
    return conduit.processSystemEvent(bytes, origin);
}

std::optional<VRKEventReceiver::Bytes> GameEventReceiver::expand(const Bytes& payload) const {
    return event::GameEvent::expandPayload(payload);
}

bool GameEventReceiver::handOn(event::EventConduit& conduit, const Bytes& bytes,
                               const event::EventConduit::Origin& origin) {
    return conduit.processGameEvent(bytes, origin);
}

std::optional<VRKEventReceiver::Bytes> ChatEventReceiver::expand(const Bytes& payload) const {
    return event::ChatEvent::expandPayload(payload);
}

bool ChatEventReceiver::handOn(event::EventConduit& conduit, const Bytes& bytes,
                               const event::EventConduit::Origin& origin) {
    return conduit.processChatEvent(bytes, origin);
}

}  // namespace vrk::ge::net
