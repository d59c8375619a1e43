/*
 * Exercises the game state's register of contracts: which deals get in, how they are looked up and
 * when they are dropped. Calling leave() turns a seat into a zombie, which makes its deals illegal
 * but does not itself clean the register. The tests therefore check which later calls remove such
 * a deal and which merely stop finding it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZState.h"

using vrk::ge::DiplomacyObject;
using vrk::ge::Headline;
using vrk::ge::Proposal;

namespace {

using Deal = std::shared_ptr<DiplomacyObject>;

// The contracts register of the game state, with the headlines it publishes.
class ContractsTest : public worldtest::CorporationGameFixture {
protected:
    // A deal in which a promises b the action (done or not) and b promises a cash.
    static Deal deal(int8_t a, int8_t b, int16_t action = Proposal::LEGAL_ATTACK, bool agreesTo = false) {
        auto d = std::make_shared<DiplomacyObject>();
        d->init();
        auto from = std::make_shared<Proposal>();
        from->mSrcPlayerIdx = a;
        from->mDestPlayerIdx = b;
        from->mAction = action;
        from->mAgreesTo = agreesTo;
        auto to = std::make_shared<Proposal>();
        to->mSrcPlayerIdx = b;
        to->mDestPlayerIdx = a;
        // This term leaves mAgreesTo at Proposal's default, which the promise lookups below expect
        // to be true.
        to->mAction = Proposal::TRANSFER_CASH;
        d->mProposal = {from, to};
        return d;
    }
    // take() empties the headline log, so each call sees just the deals announced since the
    // previous one.
    std::vector<std::pair<int32_t, int32_t>> madeDeals() {
        std::vector<std::pair<int32_t, int32_t>> made;
        for (const auto& h : headlines->take())
            if (h->mEventId == Headline::MAKE_DEAL) made.emplace_back(h->mSrcCorpIdx, h->mDestCorpIdx);
        return made;
    }
};

TEST_F(ContractsTest, OnlyALegalDealIsRegisteredAndAnnounced) {
    const Deal kept = deal(1, 3);
    state->addContract(kept);
    EXPECT_EQ(madeDeals(), (std::vector<std::pair<int32_t, int32_t>>{{1, 3}}));
    leave(3);
    // Seat 3 is out, so this deal is refused, as is null; the earlier deal between the same seats
    // stays registered.
    state->addContract(deal(1, 3));
    state->addContract(nullptr);
    EXPECT_TRUE(madeDeals().empty());
    EXPECT_EQ(state->getAllContracts(), std::vector<Deal>{kept});
}

TEST_F(ContractsTest, AskingForAPlayersContractsDropsTheIllegalOnes) {
    const Deal a = deal(2, 4), b = deal(2, 1), c = deal(3, 2), other = deal(1, 3);
    for (const Deal& d : {a, b, c, other}) state->addContract(d);
    leave(4);
    // Player 2 is matched on either side, so c, made from 3 to 2, is included. The query also
    // removes a from the register itself, while other, which does not involve 2, keeps its place.
    EXPECT_EQ(state->getContractsFor(2), (std::vector<Deal>{b, c}));
    EXPECT_EQ(state->getAllContracts(), (std::vector<Deal>{b, c, other}));
    EXPECT_TRUE(state->getContractsFor(4).empty());
}

TEST_F(ContractsTest, APromiseIsFoundByBothPlayersTheActionAndItsSense) {
    const Deal d = deal(1, 2, Proposal::LEGAL_ATTACK, false);
    state->addContract(d);
    struct Case {
        int32_t src, dest, action;
        bool agreesTo;
        bool found;
    } cases[] = {
        {1, 2, Proposal::LEGAL_ATTACK, false, true},
        {1, 2, Proposal::LEGAL_ATTACK, true, false},  // the opposite promise
        {2, 1, Proposal::LEGAL_ATTACK, false, false},
        {2, 1, Proposal::TRANSFER_CASH, true, true},  // the other term
        {1, 3, Proposal::LEGAL_ATTACK, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.src) + "->" + std::to_string(c.dest) + " " + std::to_string(c.action));
        // Direction matters: 1 promises LEGAL_ATTACK to 2, so asking from 2 to 1 finds nothing.
        // Both lookups must agree, and getDealTo gives the whole deal whichever term matched.
        EXPECT_EQ(state->isContractTo(c.src, c.dest, c.action, c.agreesTo), c.found);
        EXPECT_EQ(state->getDealTo(c.src, c.dest, c.action, c.agreesTo), c.found ? d : nullptr);
    }
    // A party that dropped out keeps no promise, though the contract is still registered.
    leave(1);
    EXPECT_FALSE(state->isContractTo(1, 2, Proposal::LEGAL_ATTACK, false));
    EXPECT_EQ(state->getAllContracts().size(), 1u);
}

TEST_F(ContractsTest, RemovingAPlayersContractsDropsOnlyTheIllegalOnes) {
    const Deal a = deal(2, 4), b = deal(2, 1);
    state->addContract(a);
    state->addContract(b);
    state->removeContractsFor(2);  // still in the game: nothing of 2's goes
    EXPECT_EQ(state->getAllContracts(), (std::vector<Deal>{a, b}));
    leave(4);
    // With 4 gone, a is illegal and goes; b, between 2 and 1, stays.
    state->removeContractsFor(4);
    EXPECT_EQ(state->getAllContracts(), std::vector<Deal>{b});
}

}  // namespace
