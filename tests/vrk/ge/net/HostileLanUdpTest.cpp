#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "platform/Collections.h"
#include "support/AllocationMeter.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/net/ClientDescriptor.h"
#include "vrk/ge/net/PeerBacklog.h"
#include "vrk/ge/net/VRKEventReceiver.h"

namespace nettest {
namespace {

using vrk::ge::event::GameEvent;
using vrk::ge::net::PeerBacklog;

const std::string ROGUE = "10.0.0.2:2346";

struct Heartbeat : kqm::veltra::client::EventReceiver {
    void event(const std::string&, const std::optional<Bytes>&) override {}
};

// A game event whose payload is as many empty tables as its 64 KiB allow: its deflate is a
// hundred bytes, and decoded it holds some 3 MiB.
Bytes serializedTables(int32_t count) {
    auto e = GameEvent::create(GameEvent::START_ROUND);
    auto tables = std::make_shared<platform::Vector>();
    for (int32_t i = 0; i < count; ++i) tables->add(platform::Value(std::make_shared<platform::Hashtable>()));
    e->addPayload(platform::Value(tables));
    const std::optional<Bytes> bytes = e->serialize();
    e->destroy();
    return *bytes;
}
Bytes emptyTables() {
    const size_t base = serializedTables(0).size();
    const size_t each = serializedTables(1).size() - base;
    return *GameEvent::compressPayload(serializedTables(static_cast<int32_t>((GameEvent::MAX_PAYLOAD_SIZE - base) / each)));
}

// A joined peer that a hostile machine plays: what it sends reaches this machine's event
// manager through the game's receiver, on the network manager's count.
class HostileLan : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        session().getClientTable()->addWithKey(platform::Value(ROGUE),
                                               platform::Value(std::make_shared<vrk::ge::net::ClientDescriptor>(ROGUE, ROGUE)));
        game = std::make_unique<vrk::ge::net::GameEventReceiver>(heartbeat, events(), network());
    }
    bool removed(const std::string& who) {
        tick();
        for (const auto& s : recorder.strings)
            if (s == who) return true;
        return false;
    }

    Heartbeat heartbeat;
    std::unique_ptr<vrk::ge::net::GameEventReceiver> game;
};

// 256 such events from one peer, the clock stopped so that none is worked off: the peer's
// backlog is charged with what the decoded events hold, so it is cut off (and removed) long
// before they hold 64 MiB; what it sends later is not even decoded. (Counted by their
// expanded bytes, all 256 were held: some 800 MiB.)
TEST_F(HostileLan, APeersWaitingEventsAreChargedWithWhatTheyHold) {
    const Bytes payload = emptyTables();
    ASSERT_LT(payload.size(), 1000u);
    test::AllocationMeter meter;
    for (int i = 0; i < PeerBacklog::MAX_EVENTS; ++i) game->event(ROGUE, payload);
    const int64_t peak = meter.peak();
    RecordProperty("peak_backlog_bytes", std::to_string(peak));
    EXPECT_LT(peak, int64_t{64} << 20);
    EXPECT_LE(network().getBacklog().waitingBytes(ROGUE), PeerBacklog::MAX_BYTES);
    EXPECT_TRUE(eventually([&] { return removed(ROGUE); }));
    // Worked off by the clock's passes, the events give back what they were charged.
    int64_t now = 0;
    EXPECT_TRUE(eventually([&] {
        vrk::ge::Mgr::getClockMgr()->runPass(now += 100);
        return network().getBacklog().waitingEvents(ROGUE) == 0;
    }));
    EXPECT_EQ(network().getBacklog().waitingBytes(ROGUE), 0);
}

}  // namespace
}  // namespace nettest
