#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/QLZStateProbe.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GlobalHistoryItem.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/world/CorporationFixture.h"
#include "support/ClientRecords.h"

namespace statetest {

using worldtest::Bytes;

// The registry initialised as at start-up (the game state and the rules made from the
// configuration), the clock stopped again at once so that only the test touches the world,
// the game's dice seeded and six seats in play.
class StateFixture : public worldtest::CorporationFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        {
            iotest::LogCapture quiet;
            vrk::ge::Mgr::init();
            vrk::ge::Mgr::getClockMgr()->stop();
            vrk::ge::Mgr::getClockMgr()->join();
        }
        vrk::ge::Mgr::getGameMgr()->getDice()->setSeed(7);
        vrk::ge::Executive::initPhotos();
        seatPlayers(6);
    }

    static vrk::ge::QLZState& state() { return *dynamic_cast<vrk::ge::QLZState*>(vrk::ge::Mgr::getGameState()); }
    static vrk::ge::QLZRules& rules() { return *dynamic_cast<vrk::ge::QLZRules*>(vrk::ge::Mgr::getGameRules()); }
    static vrk::ge::Calamities& calamities() { return *state().getCalamities(); }
    static vrk::ge::Corporation& corp(int32_t seat) { return *state().getCorp(seat); }
    static vrk::ge::SessionMgr& session() { return *vrk::ge::Mgr::getSessionMgr(); }

    // A networked session in which this machine (seat 0) hosts, or is a client of the host
    // in seat hostSeat.
    static void networked(bool creator, int32_t hostSeat = 1) {
        session().putParameter("single_player", false);
        session().notifyAllObservers("single_player");
        session().setIsCreator(creator);
        if (creator) return;
        auto& clients = *session().getClientTable();
        clients.clear();
        for (int32_t i = 0; i < 3; ++i) {
            const std::string name = "10.0.0." + std::to_string(i) + ":2346";
            clients.addWithKey(platform::Value(name), test::clientRecord(name));
            if (i == hostSeat) session().setCreatorName(name);
        }
    }

    // The state's record as a typed value (whatever form its link table gives it).
    static Bytes stateBytes() {
        iotest::LogCapture quiet;  // the record's progress lines
        return valueBytes(platform::Value(state().shared_from_this()));
    }

    // The state's record and every tile's record: the world and the whole board as they
    // stand.
    static Bytes boardBytes() {
        Bytes all = stateBytes();
        iotest::LogCapture quiet;
        const vrk::ge::Market& market = *state().getMarket();
        for (int32_t x = 0; x < vrk::ge::Market::MARKET_WIDTH; ++x) {
            for (int32_t y = 0; y < vrk::ge::Market::MARKET_HEIGHT; ++y) {
                if (vrk::ge::Tile* t = market.getTile(x, y)) {
                    const Bytes b = valueBytes(platform::Value(t->shared_from_this()));
                    all.insert(all.end(), b.begin(), b.end());
                }
            }
        }
        return all;
    }

    // The registry's record: every game object of the world.
    static Bytes registryBytes() {
        iotest::LogCapture quiet;
        return bytesOf([](auto& out) { serial().writeToStream(out, *vrk::ge::Mgr::getGameObjMgr()); });
    }
    // The registry's record without this machine's own id counter: what the host made from
    // its block of ids, a client took under the same ids.
    static Bytes withoutIdCounter(Bytes record) {
        EXPECT_GT(record.size(), 6u);
        record.erase(record.begin() + 2, record.begin() + 6);
        return record;
    }
    // A value as it travels.
    static Bytes wire(const platform::Value& v) {
        auto bytes = serial().writeToByteArray(v);
        EXPECT_TRUE(bytes);
        return bytes ? *bytes : Bytes{};
    }

    // Every seat's order set as the host sends them.
    static Bytes allOrdersOnWire() {
        auto sets = std::make_shared<platform::Vector>();
        for (const auto& s : state().getAllOrders()) sets->add(platform::Value(s ? s : std::make_shared<vrk::ge::OrderSet>()));
        return wire(platform::Value(sets));
    }
    // The host's order sets, taken as a client takes them.
    static void receiveAllOrders(const Bytes& bytes) {
        std::vector<std::shared_ptr<vrk::ge::OrderSet>> received;
        const auto list = serial().readFromByteArray(bytes).as<platform::Vector>();
        ASSERT_TRUE(list);
        for (const platform::Value& v : list->items()) received.push_back(v.as<vrk::ge::OrderSet>());
        state().setAllOrders(received);
    }

    static std::shared_ptr<vrk::ge::OrderSet> orderSet(std::initializer_list<std::shared_ptr<vrk::ge::Order>> orders) {
        auto set = std::make_shared<vrk::ge::OrderSet>();
        for (const auto& o : orders) set->addOrder(o);
        return set;
    }

    // The submitted orders resolved as the order processing resolves them.
    static void resolveOrders() {
        state().resetDepts();
        for (int32_t category = vrk::ge::Order::HACKING; category >= vrk::ge::Order::CORPORATE; --category)
            state().processOrderCategory(category);
        state().processIntelOrders();
    }

    // Resolves a round on the host, then replays it on a client with other dice from the
    // host's order sets: registry and state end byte-identical, and the client draws nothing
    // that the host's results lack. build makes the same world on both machines; hostChecks
    // looks at the host's world after its round. When the host's round makes objects (from
    // its block of ids, which the client takes as they are), the id counters may differ.
    void expectReplayed(const std::function<void()>& build, const std::function<void()>& submit,
                        const std::function<void()>& hostChecks, bool hostMakesObjects = false) {
        networked(true);
        build();
        const Bytes fresh = registryBytes();
        submit();
        {
            iotest::LogCapture quiet;
            resolveOrders();
        }
        const Bytes host = registryBytes();
        const Bytes hostState = stateBytes();
        ASSERT_NE(host, fresh);
        hostChecks();
        const Bytes sent = allOrdersOnWire();

        TearDown();
        SetUp();
        networked(false, 1);
        build();
        ASSERT_EQ(registryBytes(), fresh);
        vrk::ge::Mgr::getGameMgr()->getDice()->setSeed(424242);
        receiveAllOrders(sent);
        {
            iotest::LogCapture log;
            resolveOrders();
            EXPECT_EQ(log.count("the host's results lack"), 0);
        }
        if (hostMakesObjects)
            EXPECT_EQ(withoutIdCounter(registryBytes()), withoutIdCounter(host));
        else
            EXPECT_EQ(registryBytes(), host);
        EXPECT_EQ(stateBytes(), hostState);
    }

    // Reads a typed value inside a trusted load (a saved game); true when it was read whole.
    static bool load(const Bytes& bytes) {
        vrk::ge::io::SerialMgr::TrustedLoad trusted;
        iotest::LogCapture quiet;
        return !readValue(bytes).isNull();
    }

    // The event as a peer in the seat sends it: written, then read with the seat that the
    // connection proves (and whether that peer is the session's creator).
    static std::shared_ptr<vrk::ge::event::GameEvent> fromPeer(const std::shared_ptr<vrk::ge::event::GameEvent>& e,
                                                              int32_t seat, bool creator = false) {
        auto bytes = e->serialize();
        EXPECT_TRUE(bytes);
        return vrk::ge::event::GameEvent::create(*bytes, vrk::ge::event::VRKEvent::Origin{seat, creator});
    }

    // Gives the corporation's companies, made in the set-up, what the set-up screens give
    // them: the first becomes the headquarters with the chief of a starter set, then each
    // company takes its departments (the headquarters' administration among them).
    static void furnish(vrk::ge::Corporation& c, const std::vector<std::vector<int32_t>>& depts) {
        vrk::ge::Company& hq = *c.getCompany(0);
        hq.setHQ(true);
        const auto candidates = vrk::ge::Executive::generateStarterSet();
        ASSERT_FALSE(candidates.empty());
        for (size_t i = 1; i < candidates.size(); ++i) vrk::ge::Executive::removeExec(candidates[i].get());
        hq.addExecutive(candidates[0].get());
        c.setCeoId(candidates[0]->getID());
        int32_t i = 0;
        for (const auto& types : depts) {
            vrk::ge::Company& company = *c.getCompany(i++);
            for (int32_t type : types) EXPECT_TRUE(company.addDept(type)) << "company " << i - 1 << ", type " << type;
        }
    }

    // A game event of the id with an int and an object payload, sent by the seat.
    static std::shared_ptr<vrk::ge::event::GameEvent> eventOf(int32_t id, int32_t sender,
                                                             std::optional<int32_t> intPayload = std::nullopt,
                                                             const platform::Value& object = platform::Value()) {
        auto e = vrk::ge::event::GameEvent::create(id);
        e->setSenderPlayerNum(sender);
        if (intPayload) e->setPayload(*intPayload);
        if (!object.isNull()) e->addPayload(object);
        return e;
    }
};

}  // namespace statetest
