#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ShellScreenTest.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventConduitImpl.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/net/ClientDescriptor.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/screens/Multiplayer.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/HashVector.h"

namespace roomtest {

// What this machine's event manager hands to the network: the system and game events, read
// back from their bytes.
class WireSpy : public vrk::ge::event::EventConduitImpl {
public:
    struct Sent {
        int32_t id;
        std::optional<std::string> text;
        std::optional<int32_t> value;
    };
    WireSpy() {
        vrk::ge::Mgr::getEventMgr()->addSystemEventConduit(this);
        vrk::ge::Mgr::getEventMgr()->addGameEventConduit(this);
    }
    ~WireSpy() override {
        if (auto* events = vrk::ge::Mgr::getEventMgr()) {
            events->removeSystemEventProcessor(static_cast<vrk::ge::event::EventConduit*>(this));
            events->removeGameEventConduit(this);
        }
    }
    bool processSystemEvent(const Bytes& bytes, const Origin&) override { return keep(bytes); }
    bool processGameEvent(const Bytes& bytes, const Origin&) override { return keep(bytes); }
    using vrk::ge::event::EventConduitImpl::processGameEvent;
    using vrk::ge::event::EventConduitImpl::processSystemEvent;

    std::vector<Sent> sent;
    std::vector<Sent> of(int32_t id) const {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.id == id) out.push_back(s);
        return out;
    }

private:
    bool keep(const Bytes& bytes) {
        vrk::ge::io::SerialMgr::PeerRead look;
        const platform::Value v = vrk::ge::Mgr::getSerialMgr()->readFromByteArray(bytes);
        if (const auto e = v.tryAs<vrk::ge::event::VRKEvent>()) {
            sent.push_back({e->getID(), e->getPayloadString(),
                            e->hasPayloadInt() ? std::optional<int32_t>(e->getPayloadInt()) : std::nullopt});
        }
        return true;
    }
};

// The game started as a player starts it, with no network roles (hosting and joining fail
// at once), so that the test stands in for the network layer: it fills the client table and
// posts the arrivals and departures as the network manager does, and sends what a peer would.
class RoomTest : public shelltest::ShellScreenTest {
protected:
    RoomTest() : ShellScreenTest({"-name", "Ann", "-local_ip_address", "127.0.0.1", "-local_port", "2346"}) {}

    void SetUp() override {
        mRoles = vrk::ge::net::NetworkMgr::installRoleMaker(nullptr);
        ShellScreenTest::SetUp();
    }
    void TearDown() override {
        mWire.reset();
        ShellScreenTest::TearDown();
        vrk::ge::net::NetworkMgr::installRoleMaker(mRoles);
    }

    static vrk::ge::SessionMgr& session() { return *vrk::ge::Mgr::getSessionMgr(); }
    static vrk::ge::QLZState& state() { return dynamic_cast<vrk::ge::QLZState&>(*vrk::ge::Mgr::getGameState()); }
    vrk::ge::screens::Multiplayer& room() {
        return dynamic_cast<vrk::ge::screens::Multiplayer&>(*screen("MULTIPLAYER"));
    }
    std::shared_ptr<vrk::ge::gui::VComponent> child(const std::string& id) {
        return screen("MULTIPLAYER")->getComponent(id);
    }
    bool enabled(const std::string& id) { return child(id)->getAttribute(vrk::ge::gui::VComponent::ENABLED); }
    WireSpy& wire() {
        if (!mWire) mWire = std::make_unique<WireSpy>();
        return *mWire;
    }

    // The host's road: MULTIPLAYER, then the menu's CREATE.
    void host() {
        choose("MAIN", "MULTIPLAYER");
        choose("MAIN", "MP CREATE");
        ASSERT_EQ(h.visibleScreen(), "MULTIPLAYER");
    }
    // A joined machine in the room, as its join screen leaves it there: the host "Hal"
    // (127.0.0.9:2346) and this machine in the client table.
    void joined() {
        session().putParameter("single_player", false);
        session().setIsCreator(false);
        session().setCreatorName(std::string(HOST_NAME));
        arrive(HOST_NAME, "Hal");
        arrive(session().getMyUniversalName(), "Ann");
        // As the join screen does when the host's SET_SKIN has arrived.
        ASSERT_TRUE(vrk::ge::screens::ShellScreens::switchTo(*screen("MAIN"), "MULTIPLAYER"));
        h.runPass();
        ASSERT_EQ(h.visibleScreen(), "MULTIPLAYER");
    }

    // As the network manager takes a player in: the entry, then CLIENT_CONNECT.
    void arrive(const std::string& universalName, const std::string& name) {
        {
            std::lock_guard<std::recursive_mutex> tables(session().getClientTableLock());
            auto record = std::make_shared<vrk::ge::net::ClientDescriptor>(universalName, name);
            session().getClientTable()->addWithKey(platform::Value(universalName), platform::Value(record));
        }
        post(vrk::ge::event::SystemEvent::create(vrk::ge::event::SystemEvent::CLIENT_CONNECT, universalName));
    }
    // As the network manager lets a player go before the game: out of the table, then
    // CLIENT_DISCONNECT with the reason.
    void depart(const std::string& universalName, int32_t reason) {
        {
            std::lock_guard<std::recursive_mutex> tables(session().getClientTableLock());
            session().getClientTable()->removeWithKey(platform::Value(universalName));
        }
        auto e = vrk::ge::event::SystemEvent::create(vrk::ge::event::SystemEvent::CLIENT_DISCONNECT, reason);
        e->setPayload(universalName);
        post(e);
    }
    // The players 2..n beside the ones in the table.
    void fillTo(int32_t players) {
        for (int32_t n = session().getClientTable()->size(); n < players; ++n)
            arrive("127.0.0." + std::to_string(20 + n) + ":2346", "Player " + std::to_string(n));
    }
    // A system event as it comes from the peer in that seat of the client table.
    void fromPeer(const std::shared_ptr<vrk::ge::event::SystemEvent>& e, int32_t seat) {
        e->applyOrigin({seat, seat == 0, nullptr});
        post(e);
    }
    void post(const std::shared_ptr<vrk::ge::event::SystemEvent>& e) {
        vrk::ge::Mgr::getEventMgr()->processSystemEvent(e);
        e->destroy();
        h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
    }
    void postGame(const std::shared_ptr<vrk::ge::event::GameEvent>& e) {
        vrk::ge::Mgr::getEventMgr()->processGameEvent(e);
        e->destroy();
        h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
    }

    static constexpr const char* HOST_NAME = "127.0.0.9:2346";

private:
    std::shared_ptr<vrk::ge::net::RoleMaker> mRoles;
    std::unique_ptr<WireSpy> mWire;
};

}  // namespace roomtest
