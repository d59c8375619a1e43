#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "SetUpFixture.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Path.h"

using platform::Value;
using statetest::Bytes;
using vrk::ge::Company;
using vrk::ge::CompanyConstants;
using vrk::ge::Corporation;
using vrk::ge::Mgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;

namespace {

constexpr int32_t HOST = 0;
constexpr int32_t CLIENT = 1;
constexpr int32_t COMPANIES = 3;

// A networked game of two seats set up through SELECT_CEO, CORP_SETUP and INITIAL_PLACEMENT:
// the host in seat 0, a client in seat 1. One process holds one world at a time, so each
// machine's part runs as a script on a fresh world, fed the other machine's events of each
// phase as bytes.
class SetUpGameTest : public statetest::SetUpFixture {
protected:
    enum Phase { SETTINGS, SELECT_CEO, CORP_SETUP, PLACEMENT, NUM_PHASES };
    // What one machine sent, phase by phase.
    using Sent = std::array<std::vector<Bytes>, NUM_PHASES>;

    // The cells where each seat places its companies: its home region, far from the other's.
    static constexpr std::array<std::array<std::pair<int32_t, int32_t>, COMPANIES>, 2> CELLS = {{
        {{{3, 8}, {5, 9}, {2, 7}}},      // region 1
        {{{11, 15}, {10, 14}, {12, 17}}},  // region 2
    }};

    // This machine's seat plays its part of the set-up; the other machine's events of each
    // phase (when known) arrive at the end of the phase. Returns what this machine sent.
    Sent play(int32_t me, const Sent* other, const std::function<void(Phase)>& beforeOthers = {}) {
        const int32_t peer = me == HOST ? CLIENT : HOST;
        seatPlayers(2, me);
        if (me == HOST) {
            networked(true);
        } else {
            networked(false, HOST);
        }
        Sent sent;
        const auto collect = [&](Phase phase) {
            for (const auto& e : events().wire()) sent[phase].push_back(*e->serialize());
        };
        const auto arrive = [&](Phase phase) {
            if (beforeOthers) beforeOthers(phase);
            if (!other) return;
            for (const Bytes& b : (*other)[phase]) {
                auto e = GameEvent::create(b, vrk::ge::event::VRKEvent::Origin{peer, peer == HOST});
                iotest::LogCapture quiet;
                EXPECT_TRUE(Mgr::getGameMgr()->injectGameEvent(e)) << "phase " << phase << ", event " << e->getID();
            }
        };
        events();
        {
            iotest::LogCapture quiet;
            if (me == HOST) Mgr::getGameMgr()->createGame(true);
        }
        collect(SETTINGS);
        arrive(SETTINGS);  // the client creates its game from the host's settings
        {
            iotest::LogCapture quiet;
            phases().startGame();
        }

        enterPhase(QLZPhases::SELECT_CEO);
        state().setPositions();
        submit(QLZRules::SELECT_CEO_COMPLETE, me);
        collect(SELECT_CEO);
        arrive(SELECT_CEO);

        enterPhase(QLZPhases::CORP_SETUP);
        for (int32_t i = 0; i < COMPANIES; ++i) submit(QLZRules::CREATE_COMPANY, me);
        Corporation& mine = corp(me);
        mine.setName(me == HOST ? "Host Inc" : "Client Inc");
        mine.setTicker(me == HOST ? "HST" : "CLT");
        using C = CompanyConstants;
        furnish(mine, {{C::ADMIN, C::PRODUCT, C::MARKETING, C::PRODUCT},
                       {C::PRODUCT, C::MARKETING, C::PRODUCT},
                       {C::PRODUCT, C::MARKETING, C::PRODUCT}});
        submit(QLZRules::CORP_SETUP_COMPLETE, me, Value(mine.shared_from_this()));
        collect(CORP_SETUP);
        arrive(CORP_SETUP);

        // The client's placements go to the host, which passes them back with its events of
        // the phase; here each is taken as answered at once.
        enterPhase(QLZPhases::INITIAL_PLACEMENT);
        for (int32_t i = 0; i < COMPANIES; ++i) {
            const auto [x, y] = CELLS[static_cast<size_t>(me)][static_cast<size_t>(i)];
            Company* company = corp(me).getCompany(i);
            iotest::LogCapture quiet;
            EXPECT_EQ(state().placeCompany(me, x, y, company), me == HOST) << x << "," << y;
            if (me == CLIENT) {
                EXPECT_EQ(state().placementAwaited(), company);
                state().placementAnswered(company->getID());
            }
        }
        submit(QLZRules::PLACEMENT_COMPLETE, me);
        collect(PLACEMENT);
        arrive(PLACEMENT);
        // The host passes the client's placements on.
        if (me == HOST) collect(PLACEMENT);
        return sent;
    }

    static void submit(int32_t id, int32_t me, const Value& payload = Value()) {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(eventOf(id, me, std::nullopt, payload))) << id;
    }

    // Every object of the set-up in the linked form that names the others by id, each under
    // a label: the corporations, each company with its departments, executive, node and
    // route, every tile, and the skins of the seats.
    using World = std::vector<std::pair<std::string, Bytes>>;
    static World world() {
        World all;
        iotest::LogCapture quiet;
        registry().saveObjectLinks();
        const auto add = [&](const vrk::ge::GameObjectImpl& o) {
            all.emplace_back(o.className() + " " + std::to_string(o.getID()),
                             valueBytes(Value(const_cast<vrk::ge::GameObjectImpl&>(o).shared_from_this())));
        };
        for (int32_t seat = 0; seat < vrk::ge::QLZState::MAX_PLAYERS; ++seat) add(corp(seat));
        for (Company* c : state().getAllCompanies()) {
            add(*c);
            for (int32_t i = 0; i < Company::MAX_DEPTS; ++i) add(c->getDeptSlot(i));
            if (c->getExecutive()) add(*c->getExecutive());
            if (vrk::ge::Node* n = c->getNode()) {
                add(*n);
                if (n->parent) add(*n->parent->getPathTo(n));
            }
        }
        for (int32_t x = 0; x < vrk::ge::Market::MARKET_WIDTH; ++x)
            for (int32_t y = 0; y < vrk::ge::Market::MARKET_HEIGHT; ++y)
                if (vrk::ge::Tile* t = state().getMarket()->getTile(x, y)) add(*t);
        registry().clearObjectLinks();
        Bytes skins;
        for (int32_t i = 0; i < vrk::ge::QLZState::NUM_SKINS; ++i) skins.push_back(static_cast<uint8_t>(state().getSkin(i)));
        all.emplace_back("skins", skins);
        return all;
    }
    static void expectSameWorld(const World& a, const World& b) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].first, b[i].first);
            EXPECT_TRUE(a[i].second == b[i].second) << a[i].first;
        }
    }
};

TEST_F(SetUpGameTest, AClientReplayingTheHostsEventsEndsInTheHostsWorld) {
    // The client's part needs only the host's settings to make its own events.
    const Sent hostSettings = play(HOST, nullptr);
    TearDown();
    SetUp();
    Sent settingsOnly;
    settingsOnly[SETTINGS] = hostSettings[SETTINGS];
    const Sent client = play(CLIENT, &settingsOnly);
    ASSERT_EQ(client[CORP_SETUP].size(), 1u);  // CORP_SETUP_INFO, and no announcement of its own
    ASSERT_EQ(client[PLACEMENT].size(), COMPANIES + 1u);

    // The host, with the client's events; forged ones on the way change nothing.
    TearDown();
    SetUp();
    const auto forgeries = [&](Phase phase) {
        if (phase == CORP_SETUP) {
            // The client's corporation claiming the host's seat.
            auto e = GameEvent::create(client[CORP_SETUP][0], vrk::ge::event::VRKEvent::Origin{CLIENT, false});
            e->getPayload(0).as<Corporation>()->setIndex(HOST);
            const Bytes before = boardBytes();
            const int32_t registered = registry().size();
            {
                iotest::LogCapture quiet;
                EXPECT_FALSE(Mgr::getGameMgr()->injectGameEvent(e));
            }
            EXPECT_EQ(boardBytes(), before);
            EXPECT_EQ(registry().size(), registered);
        }
        if (phase == PLACEMENT) {
            // The client placing the host's first company in the client's region.
            auto entries = std::make_shared<platform::ShortArray>(
                std::vector<int16_t>{HOST, 11, 16, static_cast<int16_t>(corp(HOST).getCompany(0)->getID())});
            auto e = fromPeer(eventOf(QLZRules::PLACE_COMPANY, CLIENT, CLIENT, Value(entries)), CLIENT);
            const Bytes before = boardBytes();
            {
                iotest::LogCapture quiet;
                EXPECT_FALSE(Mgr::getGameMgr()->injectGameEvent(e));
            }
            EXPECT_EQ(boardBytes(), before);
            // The refusal goes back to the client alone.
            const auto refusals = events().wire();
            ASSERT_EQ(refusals.size(), 1u);
            EXPECT_EQ(refusals[0]->getID(), QLZRules::PLACEMENT_REFUSED);
            EXPECT_TRUE(refusals[0]->isReceiver(CLIENT));
            EXPECT_FALSE(refusals[0]->isReceiver(HOST));
            EXPECT_FALSE(GameEvent::isBroadcastAddress(refusals[0]->getReceiverPlayerMask()));
        }
    };
    const Sent host = play(HOST, &client, forgeries);
    EXPECT_EQ(corp(CLIENT).getNumCompanies(), COMPANIES);
    for (int32_t seat : {HOST, CLIENT}) EXPECT_FALSE(phases().isPlayerActive(seat)) << seat;
    const World hostWorld = world();

    // The client again, now with every event of the host.
    TearDown();
    SetUp();
    const Sent again = play(CLIENT, &host);
    EXPECT_EQ(again, client);  // the client's own part does not depend on the host's events
    EXPECT_EQ(corp(HOST).getNumCompanies(), COMPANIES);
    EXPECT_EQ(corp(HOST).getNetwork()->getTotalChildren(), COMPANIES - 1);
    expectSameWorld(world(), hostWorld);
}

}  // namespace
