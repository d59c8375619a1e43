#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RoundFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Contracts.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Proposal.h"

using namespace vrk::ge;

namespace {

using Deal = std::shared_ptr<DiplomacyObject>;
// (wronged, breaker) pairs.
using Breaks = std::vector<std::pair<int32_t, int32_t>>;

using statetest::DealTerm;
using statetest::answer;
using statetest::dealOf;

// What an executive of a seat did in a round of the contract checks.
struct DealAct {
    int32_t round;
    int32_t seat;
    int32_t orderId;
    int32_t towards;
};

// Contracts between the three seats of a round: this machine plays seat 0.
class DealsTest : public statetest::RoundFixture {
protected:
    void SetUp() override {
        RoundFixture::SetUp();
        QLZStateProbe::turnLimit(state()) = 5;
        events();
    }

    static std::shared_ptr<event::GameEvent> step(const Deal& d, int32_t sender, int32_t mover) {
        return eventOf(QLZRules::DIPLOMACY, sender, mover, platform::Value(d));
    }
    // This machine's player offers seat 1 the deal; seat 1's acceptance arrives from its
    // machine. The contract as registered here.
    Deal agree(const Deal& offer) {
        iotest::LogCapture quiet;
        EXPECT_TRUE(execute(step(offer, 0, 0)));
        const size_t before = state().getAllContracts().size();
        EXPECT_TRUE(execute(fromPeer(step(answer(offer, DiplomacyObject::CONTRACT), 1, 1), 1)));
        EXPECT_EQ(state().getAllContracts().size(), before + 1);
        return state().getAllContracts().empty() ? nullptr : state().getAllContracts().back();
    }

    // The (wronged, breaker) pairs of the BREAK_DEAL headlines since the last call.
    Breaks breaks() {
        Breaks seen;
        for (const auto& h : headlines())
            if (h->mEventId == Headline::BREAK_DEAL) seen.emplace_back(h->mSrcCorpIdx, h->mDestCorpIdx);
        return seen;
    }
    // The headlines published since the last call.
    std::vector<std::shared_ptr<Headline>> headlines() {
        std::vector<std::shared_ptr<Headline>> seen;
        for (const auto& e : events().local())
            if (const auto h = e.id == QLZRules::HEADLINE ? e.payload.tryAs<Headline>() : nullptr) seen.push_back(h);
        return seen;
    }
    // The seat's corporate operations of the round, as the host runs them.
    static void corporateOperations(int32_t round) {
        iotest::LogCapture quiet;
        phases().setRound(round);
        phases().setPhase(vrk::ge::QLZPhases::CORP_OPS);
        rules().animate();
    }
    // A legal order (research or suit) of the seat's executive, by its legal department,
    // against the headquarters of the defendant seat.
    std::shared_ptr<Order> legalOrder(int32_t id, int32_t seat, int32_t defendant) const {
        auto o = orderOf(seat, id, 2);
        o->mParams->addWithKey(platform::Value("enemyCompId"), hq[static_cast<size_t>(defendant)]->getID());
        return o;
    }
    // A round's orders as the host takes and resolves them: each seat's set (of the one order
    // given, or none) arrives, the peers' from their machines, and the order processing
    // carries them out.
    void ordersRound(int32_t round, const std::array<std::shared_ptr<Order>, 3>& orders) {
        {
            iotest::LogCapture quiet;
            phases().setRound(round);
            phases().setPhase(vrk::ge::QLZPhases::ORDER_SUBMISSION);
        }
        for (int32_t seat = 0; seat < 3; ++seat) {
            const std::shared_ptr<Order>& o = orders[static_cast<size_t>(seat)];
            auto e = eventOf(QLZRules::SUBMIT_ORDERS, seat, std::nullopt, platform::Value(o ? setOf({o}) : setOf({})));
            iotest::LogCapture quiet;
            const bool taken = execute(seat == 0 ? e : fromPeer(e, seat));
            EXPECT_TRUE(taken) << "round " << round << ", seat " << seat;
        }
        // The orders' modification, then their processing.
        iotest::LogCapture quiet;
        for (int32_t phase : {vrk::ge::QLZPhases::ORDER_MODIFICATION, vrk::ge::QLZPhases::ORDER_PROCESSING}) {
            EXPECT_EQ(phases().getCurrentPhase(), phase) << "round " << round;
            rules().animate();
        }
    }
    // The research points of the seat's suit against the headquarters of another seat.
    int32_t suitPts(int32_t plaintiff, int32_t defendant) const {
        return corp(plaintiff).getPtsInSuit(hq[static_cast<size_t>(defendant)]->getID());
    }
    void record(const DealAct& a) {
        auto h = std::make_shared<HistoryObject>();
        h->init(a.orderId, execs[static_cast<size_t>(a.seat)], hq[static_cast<size_t>(a.towards)]->getID(), true, true, 0);
        h->mDestPlayer = static_cast<int16_t>(a.towards);
        Mgr::getGameObjMgr()->getObjectAs<Executive>(execs[static_cast<size_t>(a.seat)])->addHistory(h);
    }
    bool registered(const Deal& d) const {
        const auto& all = state().getAllContracts();
        return std::find(all.begin(), all.end(), d) != all.end();
    }

};

// ---- The round's contract pass ------------------------------------------------------------------

TEST_F(DealsTest, EachContractIsSettledByWhatThePromisingExecutivesDid) {
    // Seat 1 promises seat 2 the first term, seat 2 promises seat 1 the second.
    struct Case {
        const char* name;
        DealTerm first, second;
        std::vector<DealAct> acts;
        int32_t settledInRound;  // the pass that drops the contract
        Breaks breaks;
        int32_t suitOfSeat2 = 0;  // seat 2's points against seat 1's headquarters
        int32_t suitOfSeat1 = 0;  // seat 1's points against seat 2's headquarters
        bool breakerWithoutHQ = false;
    } cases[] = {
        {"kept: checked with 2, 1 and 0 rounds left", {Proposal::LEGAL_ATTACK, false}, {Proposal::HACKER_ATTACK, false}, {}, 3, {}},
        {"a failed suit in round 2 breaks it",
         {Proposal::LEGAL_ATTACK, false},
         {Proposal::HACKER_ATTACK, false},
         {{2, 1, Order::SUE, 2}},
         2,
         {{2, 1}},
         1000},
        {"an attack on another player does not count",
         {Proposal::LEGAL_ATTACK, false, 1},
         {Proposal::HACKER_ATTACK, false, 1},
         {{1, 1, Order::SUE, 0}},
         2,
         {}},
        {"an acquisition not made in time", {Proposal::ACQUIRE_BUILDING, true, 1}, {Proposal::LEGAL_ATTACK, false, 3}, {}, 2, {{2, 1}}, 1000},
        {"an acquisition made",
         {Proposal::ACQUIRE_BUILDING, true, 1},
         {Proposal::VIRUS_SCAN, false, 0},
         {{1, 1, Order::ACQUIRE_COMPANY, 2}},
         1,
         {}},
        {"a criminal attack: no suit", {Proposal::CRIMINAL_ATTACK, false}, {Proposal::LEGAL_ATTACK, false}, {{1, 1, Order::THEFT, 2}}, 1, {{2, 1}}},
        {"the second term broken", {Proposal::LEGAL_ATTACK, false, 3}, {Proposal::HACKER_ATTACK, false, 3}, {{2, 2, Order::DATA_BOMB, 1}}, 2, {{1, 2}}, 0, 1000},
        {"terms below 0 rounds are settled at once", {Proposal::LEGAL_ATTACK, false, -3}, {Proposal::VIRUS_SCAN, false, -1}, {}, 1, {}},
        {"a breaker without headquarters: headline only",
         {Proposal::ACQUIRE_BUILDING, true, 0},
         {Proposal::HACKER_ATTACK, false, 0},
         {},
         1,
         {{2, 1}},
         0,
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.breakerWithoutHQ) corp(1).loseOwnershipOf(hq[1]);
        const Deal d = dealOf(1, 2, c.first, c.second);
        {
            iotest::LogCapture quiet;
            state().addContract(d);
        }
        breaks();
        int32_t settled = 0;
        for (int32_t round = 1; round <= 4 && !settled; ++round) {
            phases().setRound(round);
            for (const DealAct& a : c.acts)
                if (a.round == round) record(a);
            Contracts::processContracts();
            if (!registered(d)) settled = round;
        }
        EXPECT_EQ(settled, c.settledInRound);
        EXPECT_EQ(breaks(), c.breaks);
        EXPECT_EQ(suitPts(2, 1), c.suitOfSeat2);
        EXPECT_EQ(suitPts(1, 2), c.suitOfSeat1);
        EXPECT_EQ(corp(2).getPendingSuits()->size(), c.suitOfSeat2 ? 1 : 0);
    }
}

TEST_F(DealsTest, ABrokenContractDoesNotEndTheNextOneAndAHeldSuitGainsThePoints) {
    const Deal broken = dealOf(1, 2, {Proposal::LEGAL_ATTACK, false}, {Proposal::HACKER_ATTACK, false});
    const Deal standing = dealOf(2, 0, {Proposal::LEGAL_ATTACK, false}, {Proposal::HACKER_ATTACK, false});
    {
        iotest::LogCapture quiet;
        state().addContract(broken);
        state().addContract(standing);
    }
    auto held = std::make_shared<Lawsuit>();
    held->mTargetCompany = hq[1]->getID();
    held->mResearchPts = 300;
    corp(2).addLawsuit(held);
    record({1, 1, Order::SUE, 2});
    Contracts::processContracts();
    EXPECT_EQ(state().getAllContracts(), std::vector<Deal>{standing});
    EXPECT_EQ(standing->getProposal(0)->mRounds, 1);
    EXPECT_EQ(standing->getProposal(1)->mRounds, 1);
    EXPECT_EQ(held->mResearchPts, 1300);
    EXPECT_EQ(corp(2).getPendingSuits()->size(), 1);
}

// ---- Making deals ---------------------------------------------------------------------------------

TEST_F(DealsTest, AContractRunsNoLongerThanTheRoundsLeftInTheGame) {
    struct Case {
        int32_t limit, round, length, expected;
    } cases[] = {
        {50, 45, 10, 5},
        {50, 42, 5, 5},
        {-1, 45, 10, 10},  // no turn limit
        {50, 52, 10, 0},   // past the limit: no rounds left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.round);
        TearDown();
        SetUp();
        QLZStateProbe::turnLimit(state()) = c.limit;
        phases().setRound(c.round);
        const auto len = static_cast<int16_t>(c.length);
        const Deal contract = agree(dealOf(0, 1, {Proposal::LEGAL_ATTACK, false, len}, {Proposal::HACKER_ATTACK, false, len}));
        ASSERT_NE(contract, nullptr);
        EXPECT_EQ(contract->mRound, c.expected);
        EXPECT_EQ(contract->getProposal(0)->mRounds, c.expected);
        EXPECT_EQ(contract->getProposal(1)->mRounds, c.expected);
    }
}

TEST_F(DealsTest, TransfersAreMadeWholeOrNotAtAll) {
    // Seat 0 gives seat 1 what the first term says.
    struct Case {
        const char* name;
        DealTerm give;
        int32_t spendable, ideas;  // seat 0's
        bool receiverWithoutHQ;
        int32_t cashMoved, ideasMoved, legalMoved;
        bool broken;
    } cases[] = {
        {"500 cash of 600", {Proposal::TRANSFER_CASH, true, 1, 500}, 600, 0, false, 500, 0, 0, false},
        {"500 cash of 400", {Proposal::TRANSFER_CASH, true, 1, 500}, 400, 0, false, 0, 0, 0, true},
        {"3 ideas of 4", {Proposal::TRANSFER_IDEAS, true, 1, 3}, 0, 4, false, 0, 3, 0, false},
        {"3 ideas of 2", {Proposal::TRANSFER_IDEAS, true, 1, 3}, 0, 2, false, 0, 0, 0, true},
        {"300 legal points of 500", {Proposal::TRANSFER_LEGAL_POINTS, true, 1, 300}, 0, 0, false, 0, 0, 300, false},
        {"600 legal points of 500", {Proposal::TRANSFER_LEGAL_POINTS, true, 1, 600}, 0, 0, false, 0, 0, 0, true},
        {"to a corporation without headquarters", {Proposal::TRANSFER_CASH, true, 1, 100}, 600, 0, true, 0, 0, 0, true},
        {"a promise not to transfer moves nothing", {Proposal::TRANSFER_CASH, false, 1, 100}, 600, 0, false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Corporation& giver = corp(0);
        Corporation& taker = corp(1);
        giver.setCash(c.spendable - (giver.howMuchCanISpend() - giver.getCash()));
        for (int32_t i = 0; i < c.ideas; ++i) giver.addIdea();
        hq[0]->setLegalPts(500);
        if (c.receiverWithoutHQ) taker.loseOwnershipOf(hq[1]);
        const int32_t cash0 = giver.getCash(), cash1 = taker.getCash(), ideas1 = taker.getNumIdeas();
        const int32_t legal1 = hq[1]->getLegalPts();
        breaks();
        const Deal contract = agree(dealOf(0, 1, c.give, {Proposal::LEGAL_ATTACK, false, 1}));
        ASSERT_NE(contract, nullptr);
        EXPECT_EQ(giver.getCash(), cash0 - c.cashMoved);
        EXPECT_EQ(taker.getCash(), cash1 + c.cashMoved);
        EXPECT_EQ(giver.getNumIdeas(), c.ideas - c.ideasMoved);
        EXPECT_EQ(taker.getNumIdeas(), ideas1 + c.ideasMoved);
        EXPECT_EQ(giver.getTotalLegalPts(), 500 - c.legalMoved);
        EXPECT_EQ(hq[1]->getLegalPts(), legal1 + c.legalMoved);
        EXPECT_EQ(contract->getProposal(0)->mFulfilled, c.give.agreesTo);
        EXPECT_EQ(breaks(), (c.broken ? Breaks{{1, 0}} : Breaks{}));
        EXPECT_EQ(suitPts(1, 0), c.broken ? 1000 : 0);
    }
}

TEST_F(DealsTest, ATransferBreaksAnEarlierPromiseNotToMakeIt) {
    corp(0).setCash(5000);
    const Deal earlier = agree(dealOf(0, 1, {Proposal::TRANSFER_CASH, false, 3, 0}, {Proposal::LEGAL_ATTACK, false, 3}));
    ASSERT_NE(earlier, nullptr);
    EXPECT_TRUE(breaks().empty());
    const Deal later = agree(dealOf(0, 1, {Proposal::TRANSFER_CASH, true, 1, 100}, {Proposal::LEGAL_ATTACK, false, 1}));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(breaks(), (Breaks{{1, 0}}));
    EXPECT_TRUE(earlier->getProposal(0)->mFulfilled);
    EXPECT_FALSE(earlier->getProposal(1)->mFulfilled);
    EXPECT_EQ(suitPts(1, 0), 1000);
}

TEST_F(DealsTest, ANegotiationIsPendingOnBothSidesUntilItBecomesAContract) {
    std::vector<std::pair<int32_t, int32_t>> told;  // (corporation, other player)
    Corporation::setNewProposalHook([&](int32_t corpIndex, int32_t other) { told.emplace_back(corpIndex, other); });
    networked(true);
    const Deal offer = dealOf(0, 1, {Proposal::LEGAL_ATTACK, false}, {Proposal::HACKER_ATTACK, false});
    events();
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(execute(step(offer, 0, 0)));
    }
    EXPECT_EQ(corp(0).getProposalWith(1), offer.get());
    EXPECT_EQ(corp(1).getProposalWith(0), offer.get());
    EXPECT_EQ(told, (Breaks{{1, 0}}));
    // This machine's own step goes to the others and is not shown here again.
    EXPECT_EQ(statetest::EventLog::count(events().local(), QLZRules::DIPLOMACY), 0);
    EXPECT_EQ(events().wire().size(), 1u);

    // Seat 1 counters: its term leads now.
    const Deal counter = dealOf(1, 0, {Proposal::HACKER_ATTACK, false, 1}, {Proposal::LEGAL_ATTACK, false, 1}, offer->getID());
    counter->mAgreeValue = DiplomacyObject::COUNTER;
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(execute(fromPeer(step(counter, 1, 1), 1)));
    }
    DiplomacyObject* pending = corp(0).getProposalWith(1);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->getID(), offer->getID());
    EXPECT_EQ(pending->getProposal(0)->mSrcPlayerIdx, 1);
    EXPECT_EQ(Mgr::getGameObjMgr()->getObject(offer->getID()), pending);
    EXPECT_EQ(told.back(), (std::pair<int32_t, int32_t>{0, 1}));
    // Another machine's step: shown here (this player is a party) and passed on to every
    // other machine, in the order in which this host carried it out.
    EXPECT_EQ(statetest::EventLog::count(events().local(), QLZRules::DIPLOMACY), 1);
    EXPECT_EQ(events().wire().size(), 1u);

    // This player accepts the counter-offer.
    auto accepted = answer(counter, DiplomacyObject::CONTRACT);
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(execute(step(accepted, 0, 0)));
    }
    EXPECT_EQ(state().getAllContracts().size(), 1u);
    EXPECT_EQ(corp(0).getProposalWith(1), nullptr);
    EXPECT_EQ(corp(1).getProposalWith(0), nullptr);
    EXPECT_EQ(events().wire().size(), 1u);
}

// A deal is made with an id of this machine's and enters the registry only when the rules
// take its step: on the host as it carries the step out, on a client as the host passes it
// back. Until then (the step waiting in the queue behind the host's events, or gone to the
// host) this machine's world is the others'.
TEST_F(DealsTest, ADealEntersTheRegistryOnlyWhenTheRulesTakeItsStep) {
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "client");
        networked(host);
        const std::vector<int32_t> before = registry().getIDs();
        const Deal offer = dealOf(0, 2, {Proposal::LEGAL_ATTACK, false, 2}, {Proposal::HACKER_ATTACK, false, 2});
        ASSERT_NE(offer->getID(), GameObjectImpl::NO_ID);
        EXPECT_EQ(registry().getIDs(), before);
        // The id stays the deal's: the next object registered here takes another.
        auto other = std::make_shared<Executive>();
        EXPECT_NE(registry().addObject(other.get()), offer->getID());
        registry().removeObject(other->getID());

        iotest::LogCapture quiet;
        ASSERT_TRUE(execute(step(offer, 0, 0)));
        if (!host) {
            EXPECT_EQ(registry().getIDs(), before) << "sent to the host";
            ASSERT_TRUE(execute(fromPeer(step(offer, 1, 0), 1, true)));
        }
        EXPECT_NE(registry().getObject(offer->getID()), nullptr);
        corp(0).setProposalWith(2, nullptr, true);
        corp(2).setProposalWith(0, nullptr, false);
    }
}

// A step that the rules refuse leaves the registry as it was; a pending deal stays.
TEST_F(DealsTest, AStepRefusedOnTheMachineThatMadeItLeavesItsRegistryUnlessTheDealIsHeld) {
    networked(true);
    const Deal offer = dealOf(0, 1, {Proposal::LEGAL_ATTACK, false}, {Proposal::HACKER_ATTACK, false});
    const Deal stale = dealOf(0, 1, {Proposal::LEGAL_ATTACK, false}, {Proposal::HACKER_ATTACK, false});
    stale->mAgreeValue = DiplomacyObject::CONTRACT;  // the offerer cannot accept
    stale->mIsContract = true;
    iotest::LogCapture quiet;
    ASSERT_TRUE(execute(step(offer, 0, 0)));
    EXPECT_FALSE(execute(step(stale, 0, 0)));
    EXPECT_EQ(registry().getObject(stale->getID()), nullptr);
    // The pending deal stays, whatever step of it is refused.
    EXPECT_FALSE(execute(step(offer, 0, 1)));
    EXPECT_EQ(registry().getObject(offer->getID()), offer.get());
    EXPECT_EQ(corp(1).getProposalWith(0), offer.get());
}

// Steps that conclude deals reach the machines in different orders; each machine keeps the
// contracts in the order of their ids.
TEST_F(DealsTest, ContractsAreKeptInTheOrderOfTheirIdsWhateverOrderTheyCome) {
    const Deal first = dealOf(0, 1, {Proposal::LEGAL_ATTACK, false}, {Proposal::HACKER_ATTACK, false}, 40);
    const Deal second = dealOf(1, 2, {Proposal::LEGAL_ATTACK, false}, {Proposal::HACKER_ATTACK, false}, 5040);
    const Deal third = dealOf(2, 0, {Proposal::LEGAL_ATTACK, false}, {Proposal::HACKER_ATTACK, false}, 10040);
    for (const Deal& d : {third, first, second}) state().addContract(d);
    EXPECT_EQ(state().getAllContracts(), (std::vector<Deal>{first, second, third}));
}

TEST_F(DealsTest, ATermMayAimAtAThirdPlayer) {
    networked(true);
    // This player promises seat 1 to sue seat 2; seat 1 promises not to hack this player.
    const Deal offer = dealOf(0, 1, {Proposal::LEGAL_ATTACK, true, 2}, {Proposal::HACKER_ATTACK, false, 2});
    offer->getProposal(DiplomacyObject::FROM)->mDestPlayerIdx = 2;
    const Deal contract = agree(offer);
    ASSERT_NE(contract, nullptr);
    EXPECT_EQ(contract->getProposal(DiplomacyObject::FROM)->mDestPlayerIdx, 2);
    EXPECT_TRUE(state().isContractTo(0, 2, Proposal::LEGAL_ATTACK, true));
}

// The deal editor leaves the amount of an action that gives nothing unset.
TEST_F(DealsTest, AnActionThatGivesNothingNeedsNoAmount) {
    networked(true);
    const Deal offer = dealOf(0, 1, {Proposal::LEGAL_ATTACK, false, 2, -1}, {Proposal::HACKER_ATTACK, false, 2, -1});
    const Deal contract = agree(offer);
    ASSERT_NE(contract, nullptr);
    EXPECT_TRUE(state().isContractTo(1, 0, Proposal::HACKER_ATTACK, false));
}

TEST_F(DealsTest, AComputerSeatsStepIsPassedOnAndShownToAParty) {
    Mgr::getPlayerMgr()->getPlayer(2)->mIsAI = true;
    networked(true);
    const Deal offer = dealOf(2, 0, {Proposal::LEGAL_ATTACK, false}, {Proposal::HACKER_ATTACK, false});
    events();
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(execute(step(offer, 0, 2)));
    }
    EXPECT_EQ(statetest::EventLog::count(events().local(), QLZRules::DIPLOMACY), 1);
    EXPECT_EQ(events().wire().size(), 1u);
    EXPECT_EQ(corp(0).getProposalWith(2), offer.get());
}

TEST_F(DealsTest, AnAgreedDealIsTheSameOnEveryMachineAndItsBrokenPromiseEndsInAJudgedSuit) {
    // Seat 1's machine offers seat 2 a deal; seat 2's machine accepts it. The same bytes
    // reach the host (seat 0) and a client (whose host is seat 1, and which hears seat 2's
    // acceptance as the host passes it on).
    const Deal offer = dealOf(1, 2, {Proposal::LEGAL_ATTACK, false}, {Proposal::HACKER_ATTACK, false},
                              vrk::ge::GameObjMgr::PLYR_RANGE_SIZE + 800);
    const statetest::Bytes offered = *step(offer, 1, 1)->serialize();
    const statetest::Bytes accepted = *step(answer(offer, DiplomacyObject::CONTRACT), 2, 2)->serialize();
    auto receive = [&](int32_t creator) {
        iotest::LogCapture quiet;
        for (const auto& [bytes, seat] : {std::pair{offered, 1}, std::pair{accepted, creator < 0 ? 2 : creator}}) {
            auto e = event::GameEvent::create(bytes, event::VRKEvent::Origin{seat, seat == creator});
            ASSERT_NE(e, nullptr);
            EXPECT_TRUE(execute(e));
        }
    };
    networked(false, 1);
    receive(1);
    const statetest::Bytes clientRegistry = registryBytes();
    const statetest::Bytes clientState = stateBytes();

    TearDown();
    SetUp();
    networked(true);
    receive(-1);
    EXPECT_EQ(registryBytes(), clientRegistry);
    EXPECT_EQ(stateBytes(), clientState);
    ASSERT_EQ(state().getAllContracts().size(), 1u);
    EXPECT_EQ(state().getAllContracts()[0]->getID(), offer->getID());
    EXPECT_EQ(corp(1).getProposalWith(2), nullptr);
    EXPECT_EQ(corp(2).getProposalWith(1), nullptr);

    // The rest of the game on the host. Seats 1 and 2 research suits against each other's
    // headquarters, which the promises do not forbid.
    for (int32_t seat : {1, 2}) corp(seat).setCash(20000);
    ordersRound(1, {nullptr, legalOrder(Order::RESEARCH_LAWSUIT, 1, 2), legalOrder(Order::RESEARCH_LAWSUIT, 2, 1)});
    ASSERT_TRUE(corp(1).hasSuitAgainst(hq[2]->getID()));
    ASSERT_TRUE(corp(2).hasSuitAgainst(hq[1]->getID()));
    breaks();
    corporateOperations(1);
    EXPECT_TRUE(breaks().empty());
    ASSERT_EQ(state().getAllContracts().size(), 1u);
    // Further rounds of research make the suit ready.
    corp(1).addPtsToSuit(hq[2]->getID(), Corporation::SUIT_READY_PTS - corp(1).getPtsInSuit(hq[2]->getID()));

    // Seat 1 sues seat 2 while it promised not to: the corporate operations find the promise
    // broken, and seat 2 is granted a suit against seat 1's headquarters.
    ordersRound(2, {nullptr, legalOrder(Order::SUE, 1, 2), nullptr});
    EXPECT_TRUE(corp(1).getSuitAgainst(hq[2]->getID())->mInProgress);
    const int32_t researched = suitPts(2, 1);
    corporateOperations(2);
    EXPECT_EQ(breaks(), (Breaks{{2, 1}}));
    // The round's research goes on besides.
    EXPECT_EQ(suitPts(2, 1), researched + hq[2]->generateLegalPts() + Contracts::BROKEN_DEAL_PTS);
    EXPECT_TRUE(state().getAllContracts().empty());

    // Seat 2 files the suit it was granted; the lawsuit pass judges it the round after.
    ordersRound(3, {nullptr, nullptr, legalOrder(Order::SUE, 2, 1)});
    ASSERT_TRUE(corp(2).hasSuitAgainst(hq[1]->getID()));
    EXPECT_TRUE(corp(2).getSuitAgainst(hq[1]->getID())->mInProgress);
    headlines();
    corporateOperations(3);
    EXPECT_TRUE(corp(2).hasSuitAgainst(hq[1]->getID()));
    corporateOperations(4);
    EXPECT_FALSE(corp(2).hasSuitAgainst(hq[1]->getID()));
    int judgements = 0;
    for (const auto& h : headlines())
        judgements += h->mSrcCorpIdx == 2 && h->mEventId >= Headline::SUIT_THROWN_OUT && h->mEventId <= Headline::SUIT_SEVERANCE;
    EXPECT_EQ(judgements, 1);
}

// ---- What a peer may send -----------------------------------------------------------------------------

TEST_F(DealsTest, AStepThatIsNotThePeersOwnOrNotAgreedIsRefusedAndChangesNothing) {
    networked(true);
    // Pending: this player's offer to seat 1, which seat 1 answers from its machine.
    const Deal offer = dealOf(0, 1, {Proposal::TRANSFER_CASH, true, 2, 100}, {Proposal::LEGAL_ATTACK, false, 2});
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(execute(step(offer, 0, 0)));
    }
    events().wire();
    using Change = std::function<void(DiplomacyObject&, int32_t& mover)>;
    auto from = [](DiplomacyObject& d) { return d.getProposal(0); };
    auto to = [](DiplomacyObject& d) { return d.getProposal(1); };
    struct Case {
        const char* name;
        const char* condition;  // the one that fails
        Change change;
    } cases[] = {
        {"another seat's move", "Mover's machine", [](DiplomacyObject&, int32_t& m) { m = 2; }},
        {"no mover", "Mover's step", [](DiplomacyObject&, int32_t& m) { m = -1; }},
        {"an offer made for the other side", "Mover's step", [](DiplomacyObject& d, int32_t&) {
             d.mAgreeValue = DiplomacyObject::INITIAL_OFFER;
             d.mIsContract = false;
         }},
        {"an unknown stage", "Mover's step", [](DiplomacyObject& d, int32_t&) { d.mAgreeValue = 4; }},
        {"a term aimed at a seat outside the game", "Two players in the game", [&](DiplomacyObject& d, int32_t&) { to(d)->mDestPlayerIdx = 7; }},
        {"a term aimed at its own promiser", "Two players in the game", [&](DiplomacyObject& d, int32_t&) { to(d)->mDestPlayerIdx = 1; }},
        {"a term aimed at a third player that was not agreed", "Agreed terms", [&](DiplomacyObject& d, int32_t&) { to(d)->mDestPlayerIdx = 2; }},
        {"a player with himself", "Two players in the game", [&](DiplomacyObject& d, int32_t&) {
             d.setID(4998);  // the offer's id names a deal of other players
             from(d)->mSrcPlayerIdx = 1;
             to(d)->mDestPlayerIdx = 1;
             from(d)->mDestPlayerIdx = 1;
         }},
        {"a seat outside the game", "Two players in the game", [&](DiplomacyObject& d, int32_t&) {
             d.setID(4998);
             from(d)->mSrcPlayerIdx = 7;
             to(d)->mDestPlayerIdx = 7;
         }},
        {"an unknown action", "Valid terms", [&](DiplomacyObject& d, int32_t&) { from(d)->mAction = Proposal::NUM_ACTIONS; }},
        {"a negative action", "Valid terms", [&](DiplomacyObject& d, int32_t&) { to(d)->mAction = -1; }},
        {"a negative amount", "Valid terms", [&](DiplomacyObject& d, int32_t&) { from(d)->mValue = -100; }},
        {"a transfer without an amount", "Valid terms", [&](DiplomacyObject& d, int32_t&) { from(d)->mValue = -1; }},
        {"an amount below unset", "Valid terms", [&](DiplomacyObject& d, int32_t&) { to(d)->mValue = -2; }},
        {"negative rounds", "Valid terms", [&](DiplomacyObject& d, int32_t&) { to(d)->mRounds = -1; }},
        {"a term already fulfilled", "Valid terms", [&](DiplomacyObject& d, int32_t&) { from(d)->mFulfilled = true; }},
        {"a contract at a refusal", "Contract by acceptance", [](DiplomacyObject& d, int32_t&) { d.mAgreeValue = DiplomacyObject::NEVER; }},
        {"another amount", "Agreed terms", [&](DiplomacyObject& d, int32_t&) { from(d)->mValue = 10; }},
        {"another action", "Agreed terms", [&](DiplomacyObject& d, int32_t&) { from(d)->mAction = Proposal::TRANSFER_IDEAS; }},
        {"the opposite promise", "Agreed terms", [&](DiplomacyObject& d, int32_t&) { to(d)->mAgreesTo = true; }},
        {"a longer term", "Agreed terms", [&](DiplomacyObject& d, int32_t&) { to(d)->mRounds = 3; }},
        {"the terms swapped", "Agreed terms", [&](DiplomacyObject& d, int32_t&) { std::swap(d.mProposal[0], d.mProposal[1]); }},
    };
    const statetest::Bytes registry = registryBytes();
    const statetest::Bytes world = stateBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deal d = answer(offer, DiplomacyObject::CONTRACT);
        int32_t mover = 1;
        c.change(*d, mover);
        auto e = fromPeer(step(d, 1, mover), 1);
        ASSERT_NE(e, nullptr);
        iotest::LogCapture log;
        EXPECT_FALSE(execute(e));
        EXPECT_EQ(log.count("Failed condition(s) in QLZRules.diplomacy()"), 1);
        EXPECT_EQ(log.count(std::string("--->") + c.condition), 1);
        EXPECT_EQ(registryBytes(), registry);
        EXPECT_EQ(stateBytes(), world);
        EXPECT_TRUE(events().wire().empty());
    }
    // A contract between players with nothing pending, and a step without a deal.
    {
        iotest::LogCapture quiet;
        EXPECT_FALSE(execute(fromPeer(step(answer(dealOf(1, 2, {Proposal::LEGAL_ATTACK, false}, {Proposal::LEGAL_ATTACK, false}, 4999),
                                                  DiplomacyObject::CONTRACT),
                                           1, 2),
                                      2)));
        EXPECT_FALSE(execute(fromPeer(eventOf(QLZRules::DIPLOMACY, 1, 1), 1)));
    }
    EXPECT_EQ(registryBytes(), registry);
    EXPECT_EQ(stateBytes(), world);
    // The seat's own agreement to what is pending goes through.
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(execute(fromPeer(step(answer(offer, DiplomacyObject::CONTRACT), 1, 1), 1)));
    }
    EXPECT_EQ(state().getAllContracts().size(), 1u);
}

// A client of the host in seat 1 takes the steps in the order the host gives them: its
// player's own step goes to the host alone and changes nothing here until the host passes
// it back; a peer's step counts only as the host passes it on, whoever moved.
TEST_F(DealsTest, AClientTakesEveryStepAsTheHostPassesItOn) {
    networked(false, 1);
    corp(0).setCash(1000);
    const Deal offer = dealOf(0, 2, {Proposal::TRANSFER_CASH, true, 2, 100}, {Proposal::LEGAL_ATTACK, false, 2});
    const statetest::Bytes world = stateBytes();
    events();
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(execute(step(offer, 0, 0)));
    }
    const auto sent = events().wireBytes();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(event::VRKEvent::isCreatorAddress(event::VRKEvent::getAddressInt(sent[0])));
    EXPECT_FALSE(event::VRKEvent::isBroadcastAddress(event::VRKEvent::getAddressInt(sent[0])));
    EXPECT_EQ(stateBytes(), world);
    EXPECT_EQ(registry().getObject(offer->getID()), nullptr);
    // The host passes the offer back: in effect now, not shown to this player, not sent on.
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(execute(fromPeer(step(offer, 1, 0), 1, true)));
    }
    DiplomacyObject* pending = corp(0).getProposalWith(2);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->getID(), offer->getID());
    EXPECT_EQ(corp(2).getProposalWith(0), pending);
    EXPECT_EQ(statetest::EventLog::count(events().local(), QLZRules::DIPLOMACY), 0);
    EXPECT_TRUE(events().wire().empty());

    // Seat 2's acceptance straight from its machine is refused; as the host passes it on it
    // concludes the deal.
    const Deal accepted = answer(offer, DiplomacyObject::CONTRACT);
    const statetest::Bytes offered = stateBytes();
    {
        iotest::LogCapture log;
        EXPECT_FALSE(execute(fromPeer(step(accepted, 2, 2), 2)));
        EXPECT_EQ(log.count("--->Mover's machine"), 1);
    }
    EXPECT_EQ(stateBytes(), offered);
    EXPECT_EQ(corp(0).getProposalWith(2), pending);
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(execute(fromPeer(step(accepted, 1, 2), 1, true)));
    }
    EXPECT_EQ(state().getAllContracts().size(), 1u);
    EXPECT_EQ(corp(0).getProposalWith(2), nullptr);
    EXPECT_EQ(corp(0).getCash(), 900);
    EXPECT_EQ(statetest::EventLog::count(events().local(), QLZRules::DIPLOMACY), 1);
}

TEST_F(DealsTest, AContractsTransferIsMadeOnEveryMachineFromTheStepPassedOn) {
    // Seat 1 offers the host's player (this machine, seat 0) 100 cash for a promise not to
    // sue; the host's player accepts, and another machine takes both steps in.
    const Deal offer = dealOf(1, 0, {Proposal::TRANSFER_CASH, true, 2, 100}, {Proposal::LEGAL_ATTACK, false, 2},
                              vrk::ge::GameObjMgr::PLYR_RANGE_SIZE + 800);
    const statetest::Bytes offered = *step(offer, 1, 1)->serialize();
    const auto agree = [&](const std::vector<std::pair<statetest::Bytes, int32_t>>& steps, int32_t creator) {
        corp(0).setCash(1000);
        corp(1).setCash(1000);
        iotest::LogCapture quiet;
        for (const auto& [bytes, seat] : steps) EXPECT_TRUE(execute(event::GameEvent::create(bytes, event::VRKEvent::Origin{seat, seat == creator})));
    };
    networked(true);
    agree({{offered, 1}}, 0);
    events().wireBytes();
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(execute(step(answer(offer, DiplomacyObject::CONTRACT), 0, 0)));
    }
    const auto passedOn = events().wireBytes();
    ASSERT_EQ(passedOn.size(), 1u);
    EXPECT_EQ(corp(0).getCash(), 1100);
    EXPECT_EQ(corp(1).getCash(), 900);

    TearDown();
    SetUp();
    seatPlayers(3, 2);
    networked(false, 0);
    agree({{offered, 0}, {passedOn[0], 0}}, 0);
    EXPECT_EQ(state().getAllContracts().size(), 1u);
    EXPECT_EQ(corp(0).getCash(), 1100);
    EXPECT_EQ(corp(1).getCash(), 900);
}

}  // namespace
