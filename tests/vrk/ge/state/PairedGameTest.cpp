#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InitiativeChoosers.h"
#include "ScriptedGame.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/ai/AIMgr.h"
#include "vrk/ge/screens/DealOffer.h"
#include "support/WorldDigest.h"
#include "support/WorldPair.h"

namespace pairtest {

using platform::Value;
using statetest::Bytes;
using test::WorldPair;
using vrk::ge::Mgr;
using vrk::ge::PhaseMgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::QLZState;
using vrk::ge::event::GameEvent;

// The scenario as a networked game played side by side: the host's world (seat 0, the
// computer seats scripted on it) and a client's world (seat 1) in one process, joined by
// the loopback wire. Each world's seats act whenever their own world asks them to; the
// clocks tick in turn.
class PairedGameTest : public statetest::ScriptedGame {
protected:
    static constexpr int32_t ROUNDS = 10;
    static constexpr int STEP_LIMIT = 40000;
    // The round in which seats offer each other deals; they are accepted in the next.
    static constexpr int32_t DEAL_ROUND = 3;

    void SetUp() override {
        ScriptedGame::SetUp();
        mPair = std::make_unique<WorldPair>(
            [this](WorldPair::Side side) {
                ScriptedGame::SetUp();
                joinSession(side == WorldPair::HOST ? HOST : CLIENT);
                // The computer seats are scripted here, not planned by the computer players.
                Mgr::getClockMgr()->unregister(state().getAIMgr());
                // The client draws with other dice: what it must take from the host shows.
                if (side == WorldPair::CLIENT) Mgr::getGameMgr()->getDice()->setSeed(424242);
            },
            HOST, CLIENT);
        mRun = std::make_unique<Run>();
    }
    void TearDown() override {
        mRun.reset();
        mPair.reset();
        ScriptedGame::TearDown();
    }

    // What both machines hold alike (test::worldDigest).
    static Bytes digest() {
        iotest::LogCapture quiet;
        return test::worldDigest();
    }

    // One machine's view of the run.
    struct Side {
        std::vector<int32_t> seats;     // the seats this machine plays
        std::vector<int32_t> actedIn;   // per seat: the phase it last acted in, -1 after it ended
        int32_t round = 0;
        std::vector<Bytes> digests;     // at the start of each round from the second on
        size_t contracts = 0;           // the most contracts the world held at a round's start
        CorpExtras extras;              // added to the seats' corporations at their set-up (the host's)
        test::PlacementThroughHost placement;  // a client's seat's, through the host
    };
    // Both machines' views and the log of the run: the host plays seat 0 and the computer
    // seats, the client seat 1.
    struct Run {
        Side host{{HOST, 2, 3, 4, RIVAL}, std::vector<int32_t>(5, -1), 0, {}, 0, {}, {}};
        Side client{{CLIENT}, {-1}, 0, {}, 0, {}, {}};
        statetest::RunLog log;
    };
    // What both worlds hold (see digest).
    struct Worlds {
        Bytes host;
        Bytes client;
    };

    // The deals of the run. In DEAL_ROUND the client's seat offers the host's seat cash for
    // a promise not to sue, and the computer seat 2 (whose deals the host's machine sends)
    // offers the client's seat a truce of legal and hacking attacks; in the next round each
    // seat accepts what it was offered, before it hands in its orders.
    static void deal(int32_t seat) {
        using vrk::ge::DiplomacyObject;
        using vrk::ge::Proposal;
        const int32_t round = phases().getCurrentRound();
        const int32_t me = Mgr::getPlayerMgr()->getMyPlayerIndex();
        const auto step = [&](const std::shared_ptr<DiplomacyObject>& d) {
            EXPECT_TRUE(inject(eventOf(QLZRules::DIPLOMACY, me, seat, Value(d)))) << "seat " << seat << ", round " << round;
        };
        if (round == DEAL_ROUND && seat == CLIENT)
            step(statetest::dealOf(CLIENT, HOST, {Proposal::TRANSFER_CASH, true, 2, 100}, {Proposal::LEGAL_ATTACK, false, 2}));
        if (round == DEAL_ROUND && seat == 2)
            step(statetest::dealOf(2, CLIENT, {Proposal::LEGAL_ATTACK, false, 2}, {Proposal::HACKER_ATTACK, false, 2}));
        if (round != DEAL_ROUND + 1) return;
        for (int32_t other = 0; other < QLZState::MAX_PLAYERS; ++other) {
            DiplomacyObject* offered = other == seat ? nullptr : corp(seat).getProposalWith(other);
            if (offered && offered->mAgreeValue == DiplomacyObject::INITIAL_OFFER &&
                offered->getProposal(DiplomacyObject::TO)->mSrcPlayerIdx == seat)
                step(statetest::answer(std::static_pointer_cast<DiplomacyObject>(offered->shared_from_this()),
                                       DiplomacyObject::CONTRACT));
        }
    }

    // The side's seats act where their world waits for them, each once per phase.
    static void actWhereDue(Side& side) {
        const int32_t phase = phases().getCurrentPhase();
        for (size_t i = 0; i < side.seats.size(); ++i) {
            const int32_t seat = side.seats[i];
            if (side.actedIn[i] != phase) side.actedIn[i] = -1;
            if (!isInputPhase(phase) || side.actedIn[i] == phase || !phases().isPlayerActive(seat)) continue;
            // A client's seat places a company for each word of the host.
            if (phase == QLZPhases::INITIAL_PLACEMENT && state().placesThroughHost()) {
                if (side.placement.step(seat, homeCells(seat))) side.actedIn[i] = phase;
                continue;
            }
            side.actedIn[i] = phase;
            if (phase == QLZPhases::ORDER_SUBMISSION) deal(seat);
            act(phase, seat, side.extras);
        }
    }

    // Notes the digest when the side's world has begun the order submission of a new round,
    // before any seat acted in it: a client counts the round on while it still waits for
    // the host.
    static void noteRound(Side& side, statetest::RunLog& log) {
        const int32_t round = phases().getCurrentRound();
        if (round == side.round || phases().getCurrentPhase() != QLZPhases::ORDER_SUBMISSION) return;
        if (side.round > 0) side.digests.push_back(log.record(digest));
        side.contracts = std::max(side.contracts, state().getAllContracts().size());
        side.round = round;
    }

    // CREATE_GAME and START_GAME on the host, whose lobby marks the session's game started.
    bool start() {
        mPair->serve(WorldPair::HOST);
        session().setGameStarted(true);
        if (!inject(GameEvent::create(GameEvent::CREATE_GAME))) return false;
        corp(RIVAL).setEvilSoft(true);  // the computer player takes the rival's seat
        return inject(GameEvent::create(GameEvent::START_GAME));
    }

    // Steps the pair, each world's seats acting where due and the clocks ticking in turn,
    // until stop holds on both worlds (asked of each while it is served; a world on which it
    // holds waits for the other); false when the step limit comes first.
    bool playUntil(const std::function<bool(const Side&)>& stop) {
        for (int step = 0; step < STEP_LIMIT; ++step) {
            bool done = true;
            for (auto [side, view] : {std::pair{WorldPair::HOST, &mRun->host}, std::pair{WorldPair::CLIENT, &mRun->client}}) {
                mPair->serve(side);
                noteRound(*view, mRun->log);
                const bool reached = stop(*view);
                if (!reached) actWhereDue(*view);
                done = done && reached;
            }
            if (done || testing::Test::HasFatalFailure()) return true;
            mPair->tick();
        }
        return false;
    }
    // Until both worlds stand in the phase (of the round, unless it is -1), before any seat
    // acted in it.
    bool reach(int32_t phase, int32_t round = -1) {
        return playUntil([=](const Side&) {
            return phases().getCurrentPhase() == phase && (round < 0 || phases().getCurrentRound() == round);
        });
    }
    // A few passes of both clocks with nobody acting: what is on the wire arrives and is
    // handled.
    void settle() {
        for (int i = 0; i < SETTLE_TICKS; ++i) mPair->tick();
    }
    Worlds digests() {
        Worlds w;
        for (auto [side, into] : {std::pair{WorldPair::HOST, &w.host}, std::pair{WorldPair::CLIENT, &w.client}}) {
            mPair->serve(side);
            *into = mRun->log.record(digest);
        }
        return w;
    }
    // A fresh pair of worlds and views.
    void fresh() {
        TearDown();
        SetUp();
    }

    // The rounds played side by side, the host's seats' corporations set up with the extras
    // (a client's is what the set-up makes, or the host refuses it): both machines hold the
    // same world after every round. log receives the log of the run.
    void expectSameWorldEveryRound(std::string& log, const CorpExtras& extras = {}) {
        mRun->host.extras = extras;
        ASSERT_TRUE(start());
        const bool finished = playUntil([](const Side& view) {
            const bool over = phases().getCurrentPhase() == PhaseMgr::NO_PHASE && view.round > 0;
            return over || static_cast<int32_t>(view.digests.size()) >= ROUNDS;
        });
        const Side& host = mRun->host;
        const Side& client = mRun->client;
        log = mRun->log.text();
        ASSERT_TRUE(finished) << "the pair came to a stop in round " << host.round << " / " << client.round;
        EXPECT_EQ(failuresIn(log), "");
        ASSERT_GE(host.digests.size(), static_cast<size_t>(ROUNDS));
        ASSERT_GE(client.digests.size(), static_cast<size_t>(ROUNDS));
        for (size_t i = 0; i < static_cast<size_t>(ROUNDS); ++i)
            EXPECT_TRUE(host.digests[i] == client.digests[i]) << "after round " << i + 1;
        EXPECT_EQ(log.find("the host's results lack"), std::string::npos);
        EXPECT_EQ(mPair->droppedFor(WorldPair::HOST), 0);
    }

    static constexpr int SETTLE_TICKS = 5;
    std::unique_ptr<WorldPair> mPair;
    std::unique_ptr<Run> mRun;
};

TEST_F(PairedGameTest, HostAndClientHoldTheSameWorldAfterEveryRound) {
    std::string log;
    expectSameWorldEveryRound(log);
    // Both deals became contracts on both machines.
    EXPECT_EQ(mRun->host.contracts, 2u);
    EXPECT_EQ(mRun->client.contracts, 2u);
}

// Chief executives with initiative give orders of their own on the host, with targets
// from plain choosers; the client resolves them from the host's order sets alike.
TEST_F(PairedGameTest, InitiativeOrdersOfTheHostReplayOnTheClient) {
    statetest::PlainChoosers choosers;
    std::string log;
    expectSameWorldEveryRound(log, [](vrk::ge::Corporation& corp) {
        corp.setCash(std::max(corp.getCash(), 30000));
        for (vrk::ge::Company* company : corp.getCompanies()) {
            company->addDept(vrk::ge::CompanyConstants::SECURITY);
            company->addDept(vrk::ge::CompanyConstants::LEGAL);
        }
        corp.getCompany(0)->getExecutive()->addTrait(vrk::ge::Executive::INITIATIVE);
    });
    // Executives acted, and the sets took orders of theirs: only those leave records in the
    // executive summaries, which the corporate histories keep.
    size_t acted = 0;
    for (size_t at = log.find("curExec = "); at != std::string::npos; at = log.find("curExec = ", at + 1)) ++acted;
    EXPECT_GT(acted, 3u);
    for (WorldPair::Side side : {WorldPair::HOST, WorldPair::CLIENT}) {
        mPair->serve(side);
        int32_t records = 0;
        for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat)
            records += corp(seat).getHistory()->getSize() + corp(seat).getExecutiveSummary()->getSize();
        EXPECT_GT(records, 0) << (side == WorldPair::HOST ? "host" : "client");
    }
}

TEST_F(PairedGameTest, WhatTheClientForgesIsRefusedAndBothWorldsStayAsTheyWere) {
    using vrk::ge::DiplomacyObject;
    using vrk::ge::Proposal;
    using vrk::ge::event::SystemEvent;
    using vrk::ge::event::VRKEvent;
    using Make = std::function<std::shared_ptr<VRKEvent>()>;
    // A deal pending between the seats, offered on the machine that plays the offerer.
    const auto offered = [this](int32_t from, int32_t to) {
        return [this, from, to] {
            mPair->serve(from == CLIENT ? WorldPair::CLIENT : WorldPair::HOST);
            const auto d = statetest::dealOf(static_cast<int8_t>(from), static_cast<int8_t>(to),
                                             {Proposal::TRANSFER_CASH, true, 2, 100}, {Proposal::LEGAL_ATTACK, false, 2});
            EXPECT_TRUE(inject(eventOf(QLZRules::DIPLOMACY, Mgr::getPlayerMgr()->getMyPlayerIndex(), from, Value(d))));
        };
    };
    // The client's contract step of the deal pending between the seats, moved by mover.
    const auto contract = [](int32_t from, int32_t to, int32_t mover) -> Make {
        return [=] {
            auto* d = corp(from).getProposalWith(to);
            EXPECT_NE(d, nullptr);
            if (!d) return std::shared_ptr<VRKEvent>();
            auto accepted = statetest::answer(std::static_pointer_cast<DiplomacyObject>(d->shared_from_this()),
                                              DiplomacyObject::CONTRACT);
            return std::shared_ptr<VRKEvent>(eventOf(QLZRules::DIPLOMACY, CLIENT, mover, Value(accepted)));
        };
    };
    const auto orders = [](bool foreign) -> Make {
        return [=] {
            auto set = std::make_shared<vrk::ge::OrderSet>();
            if (foreign) {
                auto o = orderBy(*corp(HOST).getCompany(0), vrk::ge::Order::CORPORATE_PR);
                o->mParams->addWithKey(Value("numPct"), 5);
                set->addOrder(o);
            }
            return std::shared_ptr<VRKEvent>(eventOf(QLZRules::SUBMIT_ORDERS, CLIENT, std::nullopt, Value(set)));
        };
    };
    struct Forgery {
        const char* name;
        int32_t phase;
        WorldPair::Kind kind;
        std::function<void()> arrange;  // once both worlds stand in the phase
        Make forged;                    // made on the client's world
        const char* refusal;            // what the host logs
        Make honest;  // what the host's world must come to instead (none: it stays as it was)
    };
    const int32_t ORDERS = QLZPhases::ORDER_SUBMISSION;
    const Forgery forgeries[] = {
        {"MULTIPLAYER", ORDERS, WorldPair::GAME, nullptr,
         [] { return eventOf(QLZRules::MULTIPLAYER, CLIENT, QLZRules::HAZARDS, Value(std::make_shared<vrk::ge::util::HashVector>())); },
         "--->From creator", nullptr},
        {"GAME_SETUP", ORDERS, WorldPair::GAME, nullptr,
         [] { return eventOf(GameEvent::GAME_SETUP, CLIENT, std::nullopt, Value(std::make_shared<vrk::ge::util::HashVector>())); },
         "--->From creator", nullptr},
        {"PLACE_COMPANY for the host's seat", QLZPhases::INITIAL_PLACEMENT, WorldPair::GAME, nullptr,
         [] {
             // The host's first company, on the first free square of the host's region.
             const QLZState::PlacementMask home = state().getPlacementInfo(HOST);
             auto entries = std::make_shared<platform::ShortArray>(4);
             (*entries)[0] = HOST;
             (*entries)[3] = static_cast<int16_t>(corp(HOST).getCompany(0)->getID());
             for (int16_t x = QLZState::GRID_SIZE - 1; x >= 0; --x)
                 for (int16_t y = QLZState::GRID_SIZE - 1; y >= 0; --y)
                     if (home[static_cast<size_t>(x)][static_cast<size_t>(y)] && state().getMarket()->canAddCompany(HOST, x, y)) {
                         (*entries)[1] = x;
                         (*entries)[2] = y;
                     }
             return eventOf(QLZRules::PLACE_COMPANY, CLIENT, CLIENT, Value(entries));
         },
         "--->Sender's seat", nullptr},
        // The seat's own hand-in stands without the order: as if it had handed in nothing.
        {"SUBMIT_ORDERS naming the host's executive", ORDERS, WorldPair::GAME, nullptr, orders(true), "Dropped order",
         orders(false)},
        {"a contract accepted by the offerer", ORDERS, WorldPair::GAME, offered(CLIENT, HOST), contract(CLIENT, HOST, CLIENT),
         "--->Mover's step", nullptr},
        {"a contract moved for another seat", ORDERS, WorldPair::GAME, offered(HOST, 2), contract(HOST, 2, 2),
         "--->Mover's machine", nullptr},
        {"CLIENT_DISCONNECT naming the host's player", ORDERS, WorldPair::SYSTEM, nullptr,
         [] { return SystemEvent::create(SystemEvent::CLIENT_DISCONNECT, nameOf(HOST)); },
         "only this machine's session posts them", nullptr},
    };
    // A fresh pair in the phase (the first round's, for the orders phase), arranged and
    // settled; then the bytes of the event made on the client's world arrive at the host.
    // Both worlds' digests before and after; the host's log in between.
    const auto sendFromClient = [this](const Forgery& f, const Make& make, std::string& log) {
        fresh();
        EXPECT_TRUE(start() && reach(f.phase, f.phase == ORDERS ? 1 : -1));
        if (f.arrange) f.arrange();
        settle();
        const Worlds before = digests();
        mPair->serve(WorldPair::CLIENT);
        const auto e = make();
        const auto bytes = e ? e->serialize() : std::nullopt;
        EXPECT_TRUE(bytes);
        const size_t from = mRun->log.sofar().size();
        if (bytes) {
            EXPECT_TRUE(mPair->receive(WorldPair::HOST, f.kind, *bytes));
        }
        settle();
        const Worlds after = digests();
        log = mRun->log.sofar().substr(from);
        return std::pair{before, after};
    };
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.name);
        std::string log;
        const auto [before, after] = sendFromClient(f, f.forged, log);
        EXPECT_NE(log.find(f.refusal), std::string::npos) << f.refusal;
        std::string unused;
        const Worlds expected = f.honest ? sendFromClient(f, f.honest, unused).second : before;
        EXPECT_TRUE(after.host == expected.host);
        EXPECT_TRUE(after.client == expected.client);
        EXPECT_TRUE(before.host == before.client);
    }
}

// The host orders the deal steps of every machine. The client accepts the offer of the
// computer seat 2 while seat 2 replaces it on the host: the host refuses the acceptance, and
// the client, on which it was not to take effect before the host passed it back, holds what
// the host holds. The acceptance of the offer that stands becomes a contract on both.
TEST_F(PairedGameTest, AClientsDealStepTakesEffectOnlyInTheOrderOfTheHost) {
    using vrk::ge::DiplomacyObject;
    using vrk::ge::Proposal;
    using Deal = std::shared_ptr<DiplomacyObject>;
    ASSERT_TRUE(start() && reach(QLZPhases::ORDER_SUBMISSION, 1));
    const auto step = [](int32_t mover, const Deal& d) {
        EXPECT_TRUE(inject(eventOf(QLZRules::DIPLOMACY, Mgr::getPlayerMgr()->getMyPlayerIndex(), mover, Value(d))));
    };
    const auto offer = [&](int16_t give, int16_t ask) {
        mPair->serve(WorldPair::HOST);
        const Deal d = statetest::dealOf(2, CLIENT, {give, false}, {ask, false});
        step(2, d);
        return d->getID();
    };
    const auto accept = [&] {
        mPair->serve(WorldPair::CLIENT);
        DiplomacyObject* pending = corp(CLIENT).getProposalWith(2);
        ASSERT_NE(pending, nullptr);
        step(CLIENT, statetest::answer(std::static_pointer_cast<DiplomacyObject>(pending->shared_from_this()),
                                       DiplomacyObject::CONTRACT));
    };
    // Each machine: the contracts' ids and the id of the deal pending between the seats.
    const auto held = [&](WorldPair::Side side) {
        mPair->serve(side);
        std::vector<int32_t> ids;
        for (const auto& c : state().getAllContracts()) ids.push_back(c->getID());
        const DiplomacyObject* pending = corp(CLIENT).getProposalWith(2);
        ids.push_back(pending ? pending->getID() : -1);
        return ids;
    };

    const int32_t first = offer(Proposal::LEGAL_ATTACK, Proposal::HACKER_ATTACK);
    settle();
    accept();
    EXPECT_EQ(held(WorldPair::CLIENT), std::vector<int32_t>{first});  // not before the host has it
    const int32_t second = offer(Proposal::CRIMINAL_ATTACK, Proposal::LEGAL_ATTACK);
    settle();
    Worlds now = digests();
    EXPECT_TRUE(now.host == now.client);
    for (WorldPair::Side side : {WorldPair::HOST, WorldPair::CLIENT}) EXPECT_EQ(held(side), std::vector<int32_t>{second}) << side;

    accept();
    settle();
    now = digests();
    EXPECT_TRUE(now.host == now.client);
    for (WorldPair::Side side : {WorldPair::HOST, WorldPair::CLIENT})
        EXPECT_EQ(held(side), (std::vector<int32_t>{second, -1})) << side;
}

TEST_F(PairedGameTest, AClientLeavingInThePlacementHasItsCompaniesPlacedAlikeOnBothMachines) {
    ASSERT_TRUE(start() && reach(QLZPhases::INITIAL_PLACEMENT));
    // Every machine that stays hears of the departure from its own session layer, each at its
    // own moment; the client's world stands for them, as it keeps hearing the host, and its
    // own seat no longer acts.
    mRun->client.seats.clear();
    for (WorldPair::Side side : {WorldPair::HOST, WorldPair::CLIENT}) {
        mPair->serve(side);
        EXPECT_FALSE(corp(CLIENT).getCompanies().empty());
        EXPECT_TRUE(Mgr::getEventMgr()->processSystemEvent(
            vrk::ge::event::SystemEvent::create(vrk::ge::event::SystemEvent::CLIENT_DISCONNECT, nameOf(CLIENT))));
    }
    settle();
    ASSERT_TRUE(reach(QLZPhases::ORDER_SUBMISSION, 1));
    const Worlds now = digests();
    mRun->log.text();
    EXPECT_TRUE(now.host == now.client);
    for (WorldPair::Side side : {WorldPair::HOST, WorldPair::CLIENT}) {
        mPair->serve(side);
        for (const vrk::ge::Company* c : corp(CLIENT).getCompanies()) EXPECT_NE(c->getNode(), nullptr) << side;
        EXPECT_TRUE(Mgr::getPlayerMgr()->getPlayer(CLIENT)->mIsZombie) << side;
    }
}

// The host orders the placements of every machine. The client places its first company on a
// square of its region while the host places a computer seat's company on the same square:
// the host's own comes first in its order, the client's is refused there, and on the client,
// where it was not to take effect before the host's word, nothing of it stands. Placed again,
// the client's company stands on both machines once the host passes it back.
TEST_F(PairedGameTest, TwoPlacementsOnOneSquareAtOnceLeaveOneOwnerOnBothMachines) {
    constexpr int32_t X = 9, Y = 14;
    ASSERT_TRUE(start() && reach(QLZPhases::INITIAL_PLACEMENT));
    mPair->serve(WorldPair::CLIENT);
    const int32_t mine = corp(CLIENT).getCompany(0)->getID();
    ASSERT_TRUE(state().getPlacementInfo(CLIENT)[X][Y]);
    const auto onBoard = [](int32_t id) { return registry().getObjectAs<vrk::ge::Company>(id)->getNode() != nullptr; };
    const auto ownerAt = [](int32_t x, int32_t y) {
        const vrk::ge::Company* c = state().getMarket()->getTile(x, y)->getCompany();
        return c ? c->getID() : -1;
    };
    EXPECT_FALSE(state().placeCompany(CLIENT, X, Y, corp(CLIENT).getCompany(0)));
    EXPECT_FALSE(onBoard(mine));  // not before the host's word
    mPair->serve(WorldPair::HOST);
    const int32_t theirs = corp(2).getCompany(0)->getID();
    ASSERT_TRUE(state().placeCompany(2, X, Y, corp(2).getCompany(0)));
    settle();
    Worlds now = digests();
    EXPECT_TRUE(now.host == now.client);
    for (WorldPair::Side side : {WorldPair::HOST, WorldPair::CLIENT}) {
        mPair->serve(side);
        EXPECT_EQ(ownerAt(X, Y), theirs) << side;
        EXPECT_FALSE(onBoard(mine)) << side;
    }
    mPair->serve(WorldPair::CLIENT);
    EXPECT_EQ(state().placementAwaited(), nullptr);

    const test::PlacementThroughHost::Cells cells = homeCells(CLIENT);
    const auto free = std::find_if(cells.begin(), cells.end(), [](const auto& c) {
        return state().getMarket()->getTile(c.first, c.second) && state().getMarket()->canAddCompany(CLIENT, c.first, c.second);
    });
    ASSERT_NE(free, cells.end());
    EXPECT_FALSE(state().placeCompany(CLIENT, free->first, free->second, corp(CLIENT).getCompany(0)));
    settle();
    now = digests();
    EXPECT_TRUE(now.host == now.client);
    for (WorldPair::Side side : {WorldPair::HOST, WorldPair::CLIENT}) {
        mPair->serve(side);
        EXPECT_EQ(ownerAt(free->first, free->second), mine) << side;
    }
}

}  // namespace pairtest

namespace pairtest {

// Order entry adds summary records on the composing machine only (the executive summary,
// and the corporate history it feeds at the round's end): the machines still hold the same
// world. A change the rules read, one side's cash, shows.
TEST_F(PairedGameTest, SummaryRecordsOfOneMachineLeaveTheWorldsAlike) {
    ASSERT_TRUE(start() && reach(QLZPhases::ORDER_SUBMISSION, 1));
    settle();
    ASSERT_TRUE(digests().host == digests().client);
    mPair->serve(WorldPair::CLIENT);
    auto record = std::make_shared<vrk::ge::HistoryObject>();
    ASSERT_TRUE(record->init(0, -1, -1, true, true, 0));
    corp(CLIENT).addToExecSummary(record);
    Worlds now = digests();
    EXPECT_TRUE(now.host == now.client) << "a summary record";
    mPair->serve(WorldPair::CLIENT);
    corp(CLIENT).clearExecSummary();
    now = digests();
    EXPECT_TRUE(now.host == now.client) << "the record in the corporate history";
    mPair->serve(WorldPair::CLIENT);
    corp(CLIENT).setCash(corp(CLIENT).getCash() + 1);
    now = digests();
    EXPECT_FALSE(now.host == now.client) << "one side's cash";
}

// The deal offer editor opened for a new offer and cancelled on the client changes neither
// world: the deal is made only when it is sent.
TEST_F(PairedGameTest, ADealOfferOpenedAndCancelledLeavesTheWorldsAlike) {
    using vrk::ge::screens::DealOffer;
    ASSERT_TRUE(start() && reach(QLZPhases::ORDER_SUBMISSION, 1));
    settle();
    ASSERT_TRUE(digests().host == digests().client);
    mPair->serve(WorldPair::CLIENT);
    auto editor = std::make_shared<DealOffer>();
    ASSERT_TRUE(editor->init());
    editor->setOfferTo(HOST);
    editor->setMode(DealOffer::MODE_OFFER);
    vrk::ge::gui::VContainer::sendVisible(*editor, nullptr, true);
    vrk::ge::gui::VContainer::sendVisible(*editor, nullptr, false);
    settle();
    const Worlds now = digests();
    EXPECT_TRUE(now.host == now.client);
}

}  // namespace pairtest
