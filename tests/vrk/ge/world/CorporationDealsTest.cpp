/*
 * Tests the table in which a corporation keeps one deal per opposing seat, and the hook through
 * which a computer player hears of new offers. Storing an offer fills the slot before the hook is
 * called, so the hook can read and change the same table. Deals spoilt by a departed seat are
 * cleared by later lookups and removals. The last test runs writers and readers on one table
 * together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Mgr.h"

using vrk::ge::Corporation;
using vrk::ge::DiplomacyObject;
using vrk::ge::Mgr;

namespace {

// The corporation of seat 0, whose computer player's hook records whom it was told about.
class CorporationDealsTest : public worldtest::CorporationFixture {
protected:
    void SetUp() override {
        CorporationFixture::SetUp();
        mCorp = makeCorp(0);
        // The hook is static and captures this test object, so it must not outlive it; the base
        // TearDown clears it with nullptr.
        Corporation::setNewProposalHook([this](int32_t corp, int32_t other) { mTold.push_back({corp, other}); });
    }
    static DiplomacyObject* deal(int8_t a, int8_t b) { return makeDeal(a, b); }

    std::shared_ptr<Corporation> mCorp;
    std::vector<std::pair<int32_t, int32_t>> mTold;
};

TEST_F(CorporationDealsTest, SettingASlotTellsTheComputerPlayerOfOffersOnly) {
    DiplomacyObject* d = deal(0, 2);
    mCorp->setProposalWith(2, d, false);
    EXPECT_EQ(mCorp->getProposalWith(2), d);
    ASSERT_EQ(mTold.size(), 1u);
    EXPECT_EQ(mTold[0], std::make_pair(0, 2));

    mCorp->setProposalWith(2, nullptr, false);  // clears, tells nobody
    EXPECT_EQ(mCorp->getProposalWith(2), nullptr);
    DiplomacyObject* own = deal(0, 3);
    mCorp->setProposalWith(3, own, true);  // our own side's change
    EXPECT_EQ(mCorp->getProposalWith(3), own);
    EXPECT_EQ(mTold.size(), 1u);

    leave(4);
    mCorp->setProposalWith(4, deal(0, 4), false);  // a seat that left
    EXPECT_EQ(mCorp->getProposals()[4], nullptr);
    EXPECT_EQ(mTold.size(), 1u);
}

TEST_F(CorporationDealsTest, SweepsDropTheDealsOfASeatThatLeft) {
    DiplomacyObject* with1 = deal(0, 1);
    DiplomacyObject* with2 = deal(0, 2);
    // Goes into slot 3 but also names seat 5, so when 5 leaves, the slot's own seat is still in
    // play and only the deal is illegal. That separates getProposals, which looks at the slot's
    // seat and keeps it, from getProposalWith, which looks at the deal and clears it.
    DiplomacyObject* with3Involving5 = deal(3, 5);
    mCorp->setProposalWith(1, with1, true);
    mCorp->setProposalWith(2, with2, true);
    mCorp->setProposalWith(3, with3Involving5, true);
    leave(5);

    // getProposals empties the slot of the seat that left, and only that one.
    auto table = mCorp->getProposals();
    EXPECT_EQ(table[1], with1);
    EXPECT_EQ(table[3], with3Involving5);
    // getProposalWith drops the deal it finds illegal.
    EXPECT_EQ(mCorp->getProposalWith(3), nullptr);
    EXPECT_EQ(mCorp->getProposals()[3], nullptr);

    mCorp->setProposalWith(3, nullptr, true);
    leave(2);
    {
        iotest::LogCapture log;
        EXPECT_EQ(mCorp->getProposalWith(2), nullptr);
        EXPECT_EQ(log.count("getProposalWith() can't get proposal with zombie: 2"), 1);
    }
    // removeProposalWith, whatever its argument, sweeps every illegal deal.
    mCorp->removeProposalWith(1);
    table = mCorp->getProposals();
    // Slot 1 is expected to be empty too, although seats 0 and 1 are both still in play: it is the
    // slot named in the call.
    for (DiplomacyObject* slot : table) EXPECT_EQ(slot, nullptr);
}

// Calling the hook while holding a non-recursive table lock would make this test hang instead of
// failing an expectation.
TEST_F(CorporationDealsTest, AHookThatCallsBackIntoTheTableDoesNotDeadlock) {
    DiplomacyObject* counter = deal(0, 1);
    std::vector<DiplomacyObject*> seen;
    Corporation::setNewProposalHook([&](int32_t, int32_t other) {
        seen.push_back(mCorp->getProposalWith(other));
        // Passing true keeps this answer from calling the hook again, which would otherwise
        // recurse without end.
        mCorp->setProposalWith(other, counter, true);  // the computer answers at once
        seen.push_back(mCorp->getProposals()[static_cast<size_t>(other)]);
    });
    DiplomacyObject* offer = deal(1, 0);
    mCorp->setProposalWith(1, offer, false);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], offer);
    EXPECT_EQ(seen[1], counter);
    EXPECT_EQ(mCorp->getProposalWith(1), counter);
}

// The rules change the table on the clock thread while screens and computer players read
// it on theirs.
class CorporationDealsThreadedTest : public CorporationDealsTest {};

TEST_F(CorporationDealsThreadedTest, TableStaysConsistentUnderConcurrentUse) {
    std::vector<DiplomacyObject*> deals;
    for (int8_t p = 1; p < 6; ++p) deals.push_back(deal(0, p));
    // Replaces the recording hook, because both writer threads make offers and their push_back
    // calls on mTold would race.
    Corporation::setNewProposalHook([](int32_t, int32_t) {});
    std::atomic<bool> wrong{false};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int32_t i = 0; i < 2000; ++i) {
                // Cycles through seats 1 to 5, shifted by thread: at i = 4, thread 0 is at seat 5
                // and thread 1 at seat 1. Even threads write and odd ones read.
                const int32_t p = 1 + (i + t) % 5;
                if (t % 2 == 0) {
                    mCorp->setProposalWith(p, deals[static_cast<size_t>(p - 1)], false);
                    mCorp->removeProposalWith(p);
                } else {
                    DiplomacyObject* d = mCorp->getProposalWith(p);
                    // Slot p holds either deals[p - 1] or null, and null is normal because a
                    // writer may just have removed the deal.
                    if (d && d != deals[static_cast<size_t>(p - 1)]) wrong = true;
                    for (DiplomacyObject* slot : mCorp->getProposals()) {
                        if (slot && std::find(deals.begin(), deals.end(), slot) == deals.end()) wrong = true;
                    }
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_FALSE(wrong);
}

}  // namespace
