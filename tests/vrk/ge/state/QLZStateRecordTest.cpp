/*
 * Checks the saved record of QLZState by round trips: fill() populates the state, stateBytes()
 * writes it, load() reads it back, and the outcome is judged by writing it again or by probing
 * single values. The inline form carries its own board and corporations, while the link form,
 * chosen by saveObjectLinks(), refers to the running objects and needs restoreObjectLinks() after
 * reading. Damaged records must leave the running state as it was, and reset() must clear the game
 * but not the scenario.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "StateFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GlobalHistoryItem.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"

using vrk::ge::Company;
using vrk::ge::CompanyConstants;
using vrk::ge::Corporation;
using vrk::ge::Executive;
using vrk::ge::Market;
using vrk::ge::OrderSet;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;
using statetest::Bytes;

namespace {

class QLZStateRecordTest : public statetest::StateFixture {
protected:
    // A state with something in every list of the record.
    void fill() {
        QLZState& s = state();
        for (int32_t i = 0; i < 3; ++i) {
            auto c = makeCompany({CompanyConstants::PRODUCT, CompanyConstants::RES_AND_DEV});
            s.changeToStartup(c.get());
        }
        for (int32_t i = 0; i < 2; ++i) s.addExecToPool(makeExec(i + 1).get());
        for (int32_t i = 0; i < 2; ++i) s.jailExec(makeExec(3 + i).get());
        join(corp(0), {CompanyConstants::PRODUCT, CompanyConstants::LEGAL});
        QLZStateProbe::scenarioName(s) = "Takedown";
        QLZStateProbe::skinsTaken(s)[2] = "10.0.0.2:2346";
        // RecordsOfTheWrongShapeAreRefused rebuilds this array to find it in the record, so slot
        // and amount must stay the same in both places.
        QLZStateProbe::ideaBids(s)[4] = 1500;
        QLZStateProbe::turnLimit(s) = 40;
        auto suit = std::make_shared<vrk::ge::Lawsuit>();
        suit->mTargetCompany = 77;
        suit->mInProgress = true;
        calamities().mJDActiveSuits.push_back(suit);
        calamities().mCPsSpent = 321;
        // A round's statistics (the corporations' figures are filled by the round's update).
        QLZStateProbe::history(s).push_back(std::make_shared<vrk::ge::GlobalHistoryItem>(6));
    }
    static std::vector<int32_t> ids(const std::vector<Company*>& list) {
        std::vector<int32_t> out;
        for (auto* c : list) out.push_back(c->getID());
        return out;
    }
    static std::vector<int32_t> ids(const std::vector<Executive*>& list) {
        std::vector<int32_t> out;
        for (auto* e : list) out.push_back(e->getID());
        return out;
    }
};

TEST_F(QLZStateRecordTest, AfterInitTheSeatsAreReadyAndTheGridIsEmpty) {
    QLZState& s = state();
    for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) {
        ASSERT_NE(s.getCorp(seat), nullptr);
        EXPECT_EQ(s.getCorp(seat)->getIndex(), seat);
        ASSERT_NE(s.getOrderSet(seat), nullptr);
        EXPECT_EQ(s.getOrderSet(seat)->getNumOrders(), 0);
    }
    EXPECT_EQ(s.getCorp(6), nullptr);
    EXPECT_EQ(s.getCorp(-1), nullptr);
    EXPECT_NE(s.getMarket(), nullptr);
    EXPECT_EQ(QLZStateProbe::placement(s, 0, 0), 0);
    EXPECT_EQ(QLZStateProbe::placement(s, 19, 19), 0);
    auto c = makeCompany({CompanyConstants::PRODUCT});
    s.changeToStartup(c.get());
    EXPECT_EQ(c->getName(), "S 1");  // numbering starts at 1
}

TEST_F(QLZStateRecordTest, InlineFormWritesReadsAndWritesTheSameBytes) {
    fill();
    const Bytes first = stateBytes();
    ASSERT_FALSE(first.empty());
    // Kept for comparing addresses only; load() replaces the market, so this pointer must not be
    // followed afterwards.
    const Market* before = state().getMarket();
    ASSERT_TRUE(load(first));
    // The inline form brings its own board and corporations.
    EXPECT_NE(state().getMarket(), before);
    EXPECT_EQ(state().getNumActiveStartups(), 3);
    EXPECT_EQ(stateBytes(), first);
}

TEST_F(QLZStateRecordTest, LinkFormKeepsTheSavedOrderOfStartupsPoolAndJail) {
    fill();
    QLZState& s = state();
    const auto startups = ids(s.getStartups());
    const auto pool = ids(s.getExecsInPool());
    Corporation* const seat0 = s.getCorp(0);
    Market* const market = s.getMarket();

    // Switches the record to the link form, so it has to come before the bytes are taken; the ids
    // above are noted first as the order to get back.
    s.saveObjectLinks();
    const Bytes first = stateBytes();
    ASSERT_TRUE(load(first));
    // Read, the lists wait for the links; written again, the same link form.
    EXPECT_EQ(s.getNumActiveStartups(), 0);
    // The lists are empty at this point, yet the next write gives the same bytes, so the writer
    // must take its entries from the pending links and not from the lists.
    EXPECT_TRUE(s.hasObjectLinks());
    EXPECT_EQ(stateBytes(), first);

    s.restoreObjectLinks();
    EXPECT_FALSE(s.hasObjectLinks());
    EXPECT_EQ(ids(s.getStartups()), startups);
    EXPECT_EQ(ids(s.getExecsInPool()), pool);
    // The same addresses as before the load: unlike the inline form, the link form leaves the
    // running corporations and market in place.
    EXPECT_EQ(s.getCorp(0), seat0);
    EXPECT_EQ(s.getMarket(), market);
    EXPECT_EQ(QLZStateProbe::scenarioName(s), "Takedown");
    EXPECT_EQ(calamities().mCPsSpent, 321);
}

TEST_F(QLZStateRecordTest, ARecordCutShortChangesNothing) {
    fill();
    const Bytes whole = stateBytes();
    // The bytes already hold "Takedown", so the running name now differs from the record and would
    // give away a load that was applied in part.
    QLZStateProbe::scenarioName(state()) = "Running";
    for (size_t cut : {whole.size() - 1, whole.size() / 2, size_t{5}}) {
        const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        // Even with just the last byte missing nothing may change, so the record has to be read to
        // its end before any of it is taken over.
        EXPECT_FALSE(load(part)) << cut;
        EXPECT_EQ(state().getNumActiveStartups(), 3) << cut;
        EXPECT_EQ(QLZStateProbe::scenarioName(state()), "Running") << cut;
    }
}

TEST_F(QLZStateRecordTest, ASeatWithoutAnOrderSet) {
    QLZState& s = state();
    QLZStateProbe::orders(s)[3] = nullptr;
    QLZStateProbe::scenarioName(s) = std::nullopt;
    const Bytes bytes = stateBytes();

    // Read into a state of its own, the seat's slot keeps what it held.
    QLZState fresh;
    auto kept = std::make_shared<OrderSet>();
    QLZStateProbe::orders(fresh)[3] = kept;
    // load() takes the bytes whole, whereas read() on a bare state starts behind the first two,
    // which are not part of what it reads.
    ASSERT_TRUE(readFrom(Bytes(bytes.begin() + 2, bytes.end()), [&](auto& in) { fresh.read(in); }));
    // The same pointer, not merely some set: a seat recorded without one is skipped and not
    // overwritten with null.
    EXPECT_EQ(QLZStateProbe::orders(fresh)[3], kept);
    EXPECT_NE(QLZStateProbe::orders(fresh)[2], nullptr);
    EXPECT_EQ(QLZStateProbe::scenarioName(fresh), std::nullopt);

    // Loaded into the running state, the seat keeps the empty set of the reset.
    ASSERT_TRUE(load(bytes));
    ASSERT_NE(s.getOrderSet(3), nullptr);
    EXPECT_EQ(s.getOrderSet(3)->getNumOrders(), 0);
}

TEST_F(QLZStateRecordTest, ResetClearsTheGameAndKeepsTheScenario) {
    fill();
    QLZState& s = state();
    QLZStateProbe::compsBidOn(s).push_back(std::make_shared<vrk::ge::CompBid>());
    QLZStateProbe::winsSum(s) = 900;
    QLZStateProbe::placement(s, 9, 9) = 3;
    s.reset();
    EXPECT_EQ(s.getNumActiveStartups(), 0);
    EXPECT_TRUE(s.getExecsInPool().empty());
    EXPECT_TRUE(s.getHistoryInfo().empty());
    EXPECT_TRUE(QLZStateProbe::compsBidOn(s).empty());  // ids are handed out afresh after a reset
    EXPECT_EQ(QLZStateProbe::winsSum(s), 0);
    EXPECT_TRUE(calamities().mJDActiveSuits.empty());
    EXPECT_EQ(QLZStateProbe::ideaBids(s)[4], 0);
    EXPECT_EQ(QLZStateProbe::scenarioName(s), "Takedown");
    EXPECT_EQ(QLZStateProbe::turnLimit(s), 40);
    EXPECT_EQ(QLZStateProbe::skinsTaken(s)[2], "10.0.0.2:2346");
    // The grid survives the reset together with the scenario, the turn limit and the skins, so
    // code that needs an empty grid cannot rely on reset() for it.
    EXPECT_EQ(QLZStateProbe::placement(s, 9, 9), 3);
    auto c = makeCompany({CompanyConstants::PRODUCT});
    s.changeToStartup(c.get());
    EXPECT_EQ(c->getName(), "S 1");
}

TEST_F(QLZStateRecordTest, RecordsOfTheWrongShapeAreRefused) {
    fill();
    QLZState& s = state();
    // The idea bids written as seven entries in place of six.
    const Bytes good = stateBytes();
    // Six entries with 1500 at index 4, exactly what fill() left in the state, so that its bytes
    // can be found inside the record.
    auto bids = std::make_shared<platform::IntArray>(6);
    (*bids)[4] = 1500;
    auto longer = std::make_shared<platform::IntArray>(7);
    const Bytes six = valueBytes(platform::Value(bids));
    const Bytes seven = valueBytes(platform::Value(longer));
    auto at = std::search(good.begin(), good.end(), six.begin(), six.end());
    ASSERT_NE(at, good.end());
    Bytes bad(good.begin(), at);
    // The longer array goes in where the six entries stood, and the rest of the record follows
    // unchanged, so the fault lies in this one value.
    bad.insert(bad.end(), seven.begin(), seven.end());
    bad.insert(bad.end(), at + static_cast<std::ptrdiff_t>(six.size()), good.end());
    // The record says 40, so finding 11 after the failed load shows that nothing from it was
    // applied to the turn limit.
    QLZStateProbe::turnLimit(s) = 11;
    EXPECT_FALSE(load(bad));
    EXPECT_EQ(QLZStateProbe::turnLimit(s), 11);
}

}  // namespace
