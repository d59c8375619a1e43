/*
 * Puts two game worlds in turn into the one process-wide registry that the engine reads, and
 * carries what one sends to the other. The registry's contents and the creator event number travel
 * together: serve stores both for the outgoing world before it loads those of the incoming one. A
 * Wire registered with each world's event manager gathers outgoing bytes, and deliver empties it,
 * sorts by address and passes them to receive. The methods that must visit a world call serve
 * first and afterwards serve again the world they found, so they can be nested.
 */
#include "support/WorldPair.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/event/EventConduitImpl.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/VRKEvent.h"

namespace test {

using vrk::ge::Mgr;
using vrk::ge::event::VRKEvent;

// The world's end of the wire: keeps the bytes its event manager hands to the network.
class WorldPair::Wire : public vrk::ge::event::EventConduitImpl {
public:
    // The origin is dropped here, since receive builds the one that the other world sees.
    bool processSystemEvent(const Bytes& bytes, const Origin&) override { return keep(WorldPair::SYSTEM, bytes); }
    bool processGameEvent(const Bytes& bytes, const Origin&) override { return keep(WorldPair::GAME, bytes); }
    bool processSystemEventImmediate(const Bytes& bytes, const Origin&) override { return keep(WorldPair::SYSTEM, bytes); }
    bool processGameEventImmediate(const Bytes& bytes, const Origin&) override { return keep(WorldPair::GAME, bytes); }

    // Leaves an empty list behind, so what is sent while the taken batch is being handled starts a
    // new batch.
    std::vector<std::pair<Kind, Bytes>> take() { return std::exchange(mSent, {}); }
    std::vector<Bytes> take(Kind kind) {
        std::vector<Bytes> taken;
        // Moves out the bytes of the matching entries alone; those of the other kind stay on the
        // wire in their order.
        std::erase_if(mSent, [&](std::pair<Kind, Bytes>& sent) {
            if (sent.first != kind) return false;
            taken.push_back(std::move(sent.second));
            return true;
        });
        return taken;
    }

private:
    bool keep(Kind kind, const Bytes& bytes) {
        mSent.emplace_back(kind, bytes);
        return true;
    }
    std::vector<std::pair<Kind, Bytes>> mSent;
};

WorldPair::WorldPair(const std::function<void(Side)>& build, int32_t hostSeat, int32_t clientSeat) {
    world(HOST).seat = hostSeat;
    world(CLIENT).seat = clientSeat;
    mOutsideCreatorEventNumber = VRKEvent::getCreatorEventNumber();
    // mOutside is still empty, so the swap both saves the caller's world and clears the registry.
    Mgr::swapContents(mOutside);
    for (Side side : {HOST, CLIENT}) {
        // The registry is empty here: the caller's world and the host's are set aside.
        mServed = side;
        // Each world counts from zero, so the host's build does not shift the client's numbers.
        VRKEvent::setCreatorEventNumber(0);
        build(side);
        if (auto* clock = Mgr::getClockMgr()) {
            if (clock->isRunning()) {
                clock->stop();
                clock->join();
            }
            // The pair's time goes on from the latest pass that either clock made.
            mNow = std::max(mNow, clock->getCurrentTimeMsec());
        }
        World& w = world(side);
        w.wire = std::make_unique<Wire>();
        if (auto* events = Mgr::getEventMgr()) {
            events->addSystemEventConduit(w.wire.get());
            events->addGameEventConduit(w.wire.get());
        }
        // The client's world stays in the registry and its number stays live in VRKEvent; serve
        // stores both when it first switches away.
        if (side == HOST) {
            w.creatorEventNumber = VRKEvent::getCreatorEventNumber();
            Mgr::swapContents(w.contents);
        }
    }
}

WorldPair::~WorldPair() {
    // The list copies mServed before serve changes it, so both worlds get their turn. The conduits
    // come off before destroy, while the event manager still exists.
    for (Side side : {other(mServed), mServed}) {
        serve(side);
        if (auto* events = Mgr::getEventMgr()) {
            events->removeSystemEventProcessor(static_cast<vrk::ge::event::EventConduit*>(world(side).wire.get()));
            events->removeGameEventConduit(world(side).wire.get());
        }
        Mgr::destroy();
    }
    Mgr::swapContents(mOutside);
    VRKEvent::setCreatorEventNumber(mOutsideCreatorEventNumber);
}

void WorldPair::serve(Side side) {
    // Returns before the brain's init as well, so serving the served world again changes nothing.
    if (side == mServed) return;
    World& out = world(mServed);
    World& in = world(side);
    out.creatorEventNumber = VRKEvent::getCreatorEventNumber();
    // The served world's own slot holds empty contents. The first swap fills that slot and empties
    // the registry; the second loads the new world and leaves its slot empty.
    Mgr::swapContents(out.contents);
    Mgr::swapContents(in.contents);
    VRKEvent::setCreatorEventNumber(in.creatorEventNumber);
    mServed = side;
    if (dynamic_cast<vrk::ge::QLZState*>(Mgr::getGameState())) vrk::ge::ai::AIBrain::init();
}

int32_t WorldPair::seatOf(Side side) const { return world(side).seat; }

void WorldPair::tick() {
    const Side was = mServed;
    mNow += TICK_MILLIS;
    for (Side side : {HOST, CLIENT}) {
        serve(side);
        if (auto* clock = Mgr::getClockMgr()) clock->runPass(mNow);
    }
    // Comes after both passes, so the client does not see in this tick what the host has just
    // sent.
    deliver();
    serve(was);
}

bool WorldPair::addressedTo(Side to, const Bytes& bytes) const {
    int32_t mask = 0;
    try {
        mask = VRKEvent::getAddressInt(bytes);
    } catch (const std::exception&) {
        return true;  // unreadable bytes still travel: the receiver refuses them
    }
    if (mask & VRKEvent::PLAYER_MASK[VRKEvent::BROADCAST]) return true;
    if ((mask & VRKEvent::PLAYER_MASK[VRKEvent::CREATOR]) && to == HOST) return true;
    const int32_t seat = seatOf(to);
    // The range check keeps the seat a valid index into PLAYER_MASK; a side with a seat outside it
    // is reached by broadcast, or as the host by CREATOR.
    return seat >= 0 && seat < 25 && (mask & VRKEvent::PLAYER_MASK[seat]) != 0;
}

void WorldPair::deliver() {
    const Side was = mServed;
    for (Side from : {HOST, CLIENT}) {
        const Side to = other(from);
        // The host's batch goes first, so what the client sends while taking it still goes back in
        // this call. What the host sends in reply to the client's batch waits for the next
        // delivery.
        for (const auto& [kind, bytes] : world(from).wire->take()) {
            if (addressedTo(to, bytes)) {
                receive(to, kind, bytes);
            } else {
                ++world(to).dropped;
            }
        }
    }
    serve(was);
}

bool WorldPair::receive(Side to, Kind kind, const Bytes& bytes) {
    const Side was = mServed;
    serve(to);
    const Side from = other(to);
    const VRKEvent::Origin origin{seatOf(from), from == HOST};
    bool queued = false;
    // Addresses are not checked here, so a test can hand over bytes that deliver would drop.
    // Without an event manager the result stays false.
    if (auto* events = Mgr::getEventMgr()) {
        queued = kind == SYSTEM ? events->processSystemEvent(bytes, origin)
                                : events->processGameEvent(bytes, origin);
    }
    serve(was);
    return queued;
}

std::vector<WorldPair::Bytes> WorldPair::takeSent(Side from, Kind kind) { return world(from).wire->take(kind); }

int WorldPair::droppedFor(Side to) const { return world(to).dropped; }

}  // namespace test
