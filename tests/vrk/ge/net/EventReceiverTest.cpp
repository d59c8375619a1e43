/*
 * Hands compressed events straight to the system, game and chat receivers and checks what reaches
 * the conduit behind them. A payload is expanded, the sender's name gives a seat and a creator
 * flag, and the event goes on with a hold that counts against its sender until the event is
 * destroyed. The shared conduit notes each call and then queues the event as usual, so a sender's
 * backlog grows until the queues are released. The last test runs that backlog past its cap and
 * follows the peer's removal through the network manager's ticks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventConduitImpl.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/net/ClientDescriptor.h"
#include "vrk/ge/net/PeerBacklog.h"
#include "vrk/ge/net/VRKEventReceiver.h"

using vrk::ge::event::ChatEvent;
using vrk::ge::event::EventConduitImpl;
using vrk::ge::event::GameEvent;
using vrk::ge::event::SystemEvent;
using vrk::ge::net::ChatEventReceiver;
using vrk::ge::net::ClientDescriptor;
using vrk::ge::net::GameEventReceiver;
using vrk::ge::net::PeerBacklog;
using vrk::ge::net::SystemEventReceiver;

namespace nettest {
namespace {

// SetUp puts the first two in the client table and leaves STRANGER out, so a stranger's events
// arrive with seat -1.
const std::string CREATOR = "10.0.0.9:2346";
const std::string SEATED = "10.0.0.2:2346";
const std::string STRANGER = "10.0.0.77:2346";

// Collects the sender's name for each payload that expanded; one that fails to expand must leave
// the list empty.
struct Heartbeat : kqm::veltra::client::EventReceiver {
    void event(const std::string& name, const std::optional<Bytes>&) override { names.push_back(name); }
    std::vector<std::string> names;
};

// Keeps what it is handed (and with it the events' holds) and the origins.
struct RecordingConduit : EventConduitImpl {
    // note returns true, so the base call after && runs each time, and the call is on record even
    // if the base then rejects the bytes.
    bool processSystemEvent(const Bytes& b, const Origin& o) override {
        return note("system", o) && EventConduitImpl::processSystemEvent(b, o);
    }
    bool processGameEvent(const Bytes& b, const Origin& o) override {
        return note("game", o) && EventConduitImpl::processGameEvent(b, o);
    }
    bool processChatEvent(const Bytes& b, const Origin& o) override {
        return note("chat", o) && EventConduitImpl::processChatEvent(b, o);
    }
    // The origin without its hold, which would keep the event counted.
    bool note(const char* kind, const Origin& o) {
        kinds.push_back(kind);
        origins.push_back(Origin{o.senderPlayerNum, o.fromCreator, nullptr});
        held.push_back(o.hold != nullptr);
        return true;
    }
    // Destroying the queued events ends their holds, which brings their senders' waiting counts
    // back to 0.
    void release() {
        while (auto e = mSystemEventQueue.dequeue()) e->destroy();
        while (auto e = mGameEventQueue.dequeue()) e->destroy();
        while (auto e = mChatEventQueue.dequeue()) e->destroy();
    }
    // Takes the event off its queue, so release no longer reaches it and the caller has to destroy
    // it.
    std::shared_ptr<SystemEvent> firstSystemEvent() { return mSystemEventQueue.dequeue(); }
    std::vector<std::string> kinds;
    std::vector<Origin> origins;
    std::vector<bool> held;
};

// Builds the bytes a receiver takes from a peer: the event is serialized, destroyed, then
// compressed by its own kind's function.
template <class K>
Bytes payloadOf(const std::shared_ptr<K>& e) {
    auto bytes = e->serialize();
    e->destroy();
    return *K::compressPayload(*bytes);
}

class EventReceiverTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        conduit.init();
        system = std::make_unique<SystemEventReceiver>(heartbeat, conduit, network());
        game = std::make_unique<GameEventReceiver>(heartbeat, conduit, network());
        chat = std::make_unique<ChatEventReceiver>(heartbeat, conduit, network());
        session().setCreatorName(CREATOR);
        for (const std::string& name : {CREATOR, std::string("10.0.0.1:2346"), SEATED})
            session().getClientTable()->addWithKey(platform::Value(name),
                                                   platform::Value(std::make_shared<ClientDescriptor>(name, name)));
    }
    void TearDown() override {
        // The queued events must end their holds before the base fixture tears down, while the
        // network manager that counts them is still there.
        conduit.release();
        NetFixture::TearDown();
    }
    // Declared ahead of the receivers built on them, so these two are destroyed after them.
    Heartbeat heartbeat;
    RecordingConduit conduit;
    // Made once the registry's network manager exists.
    std::unique_ptr<SystemEventReceiver> system;
    std::unique_ptr<GameEventReceiver> game;
    std::unique_ptr<ChatEventReceiver> chat;
};

TEST_F(EventReceiverTest, EventsReachTheConduitWithTheSendersProvenOrigin) {
    struct Case {
        const char* sender;
        int32_t seat;
        bool creator;
    };
    const Case cases[] = {{CREATOR.c_str(), 0, true}, {SEATED.c_str(), 2, false}, {STRANGER.c_str(), -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        conduit.origins.clear();
        conduit.kinds.clear();
        // The payload names CREATOR whoever sends it, so a seat or creator flag taken from the
        // payload instead of the sender would fail the second and third cases.
        system->event(c.sender, payloadOf(SystemEvent::create(SystemEvent::CLIENT_QUIT, CREATOR)));
        game->event(c.sender, payloadOf(GameEvent::create(GameEvent::START_ROUND)));
        chat->event(c.sender, payloadOf(ChatEvent::create(ChatEvent::NO_OP, "hi")));
        EXPECT_EQ(conduit.kinds, (std::vector<std::string>{"system", "game", "chat"}));
        for (const auto& o : conduit.origins) {
            EXPECT_EQ(o.senderPlayerNum, c.seat);
            EXPECT_EQ(o.fromCreator, c.creator);
        }
        // held is not cleared between cases: it grows to 3, 6, then 9 entries, and each pass
        // checks all of them again.
        EXPECT_EQ(conduit.held, std::vector<bool>(conduit.held.size(), true));
    }
    auto e = conduit.firstSystemEvent();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->isFromPeer());
    EXPECT_EQ(e->getSenderPlayerNum(), 0) << "the first one came from the creator's seat";
    e->destroy();
    EXPECT_EQ(heartbeat.names.size(), 9u);
}

TEST_F(EventReceiverTest, PayloadsThatDoNotExpandPassNothingOn) {
    // Equal bytes compress to very little, so it is the expanded size of 60000 that goes past the
    // cap, not the size sent.
    const Bytes tooBig = *GameEvent::compressPayload(Bytes(60000, 'x'));  // past the system cap
    struct Case {
        const char* what;
        std::optional<Bytes> payload;
    };
    const Case cases[] = {
        {"no payload", std::nullopt},
        {"not deflated", Bytes{0xFF, 0xFF, 0xFF, 0xFF}},
        {"past the kind's cap", tooBig},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        system->event(SEATED, c.payload);
    }
    EXPECT_TRUE(conduit.kinds.empty());
    EXPECT_TRUE(heartbeat.names.empty());
    // The game kind takes that size.
    game->event(SEATED, tooBig);
    // The conduit notes the call before the base reads the bytes, so the count is 1 even though a
    // run of x is no real event.
    EXPECT_EQ(conduit.kinds.size(), 1u);
}

TEST_F(EventReceiverTest, APeerFloodingPastTheCapIsRemoved) {
    const Bytes payload = payloadOf(ChatEvent::create(ChatEvent::NO_OP, "spam"));
    // Nothing takes events off the conduit's queue here, so each one stays counted and the loop
    // ends exactly at the cap, which is still allowed.
    for (int32_t i = 0; i < PeerBacklog::MAX_EVENTS; ++i) chat->event(SEATED, payload);
    ASSERT_EQ(conduit.kinds.size(), static_cast<size_t>(PeerBacklog::MAX_EVENTS));
    EXPECT_EQ(network().getBacklog().waitingEvents(SEATED), PeerBacklog::MAX_EVENTS);

    // One event past the cap: it is not passed on, and it starts the sender's removal.
    chat->event(SEATED, payload);
    EXPECT_EQ(conduit.kinds.size(), static_cast<size_t>(PeerBacklog::MAX_EVENTS));
    // The removal is reported through the network manager's ticks, so the test keeps ticking until
    // the disconnect event shows up.
    ASSERT_TRUE(eventually([&] {
        tick();
        auto ids = recorder.idsSeen();
        return std::find(ids.begin(), ids.end(), SystemEvent::CLIENT_DISCONNECT) != ids.end();
    }));
    // Before the game a player that goes keeps no seat.
    EXPECT_EQ(session().getClientTable()->indexOfKey(platform::Value(SEATED)), -1);

    // Worked off or not, its later events are dropped; other peers go on.
    conduit.release();
    EXPECT_EQ(network().getBacklog().waitingEvents(SEATED), 0);
    chat->event(SEATED, payload);
    chat->event(CREATOR, payload);
    // The one extra call is the creator's. SEATED's event is dropped although its waiting count is
    // back to 0.
    EXPECT_EQ(conduit.kinds.size(), static_cast<size_t>(PeerBacklog::MAX_EVENTS) + 1);
    EXPECT_EQ(conduit.origins.back().senderPlayerNum, 0);
}

}  // namespace
}  // namespace nettest
