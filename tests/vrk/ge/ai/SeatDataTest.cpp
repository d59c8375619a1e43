/*
 * Covers the planning data that a computer player owns: its reset, its personality presets, the
 * questions the planner asks of it, and its place in a save. One helper fills the saved fields
 * with telling values and another wraps the data in a player, and most of the format tests start
 * from that pair. Damaged records are made either by spoiling a field before writing or by cutting
 * the written bytes. The final test turns two human seats into computer seats and sends them
 * through a whole saved game, using the fixture's shared managers.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "support/Bytes.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/ai/AIAction.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/AIPlayer.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/world/CorporationFixture.h"

using vrk::ge::CompanyConstants;
using worldtest::Bytes;
using vrk::ge::Order;
using vrk::ge::ai::AIAction;
using vrk::ge::ai::AIBrain;
using vrk::ge::ai::AIGoal;
using vrk::ge::ai::AIPlan;
using vrk::ge::ai::AIPlayer;
using vrk::ge::ai::QLZAIPData;
using vrk::ge::ai::Recon;

namespace {

using Traits = QLZAIPData::Personality;

// Each order is made from its number alone, without parameters. That is enough for lookups that
// compare order numbers.
std::shared_ptr<AIPlan> plan(int32_t goalType, std::vector<int32_t> orderIds = {}) {
    auto p = std::make_shared<AIPlan>();
    p->mGoalType = goalType;
    for (int32_t id : orderIds) {
        auto a = AIAction::create();
        a->setOrder(std::make_shared<Order>(id));
        p->mActions.push_back(a);
    }
    return p;
}

// The game's managers with seat 0's corporation at hand.
class SeatDataTest : public worldtest::CorporationGameFixture {
protected:
    std::string enc(platform::Object& record) {
        auto bytes = serial().writeToByteArray(dynamic_cast<vrk::ge::io::VRKSerial&>(record));
        return bytes ? test::hexOf(*bytes) : "none";
    }
    // The record of the bytes; null when the read failed.
    template <class T>
    std::shared_ptr<T> dec(const std::string& hex) {
        std::shared_ptr<T> record;
        iotest::LogCapture quiet;
        // A record obtained from a read that failed is dropped below, so null covers a failed
        // stream as well as a record of another class.
        const bool whole = readFrom(test::bytesOf(hex), [&](auto& in) {
            record = serial().readFromStream(in).template tryAs<T>();
        });
        return whole ? record : nullptr;
    }

    // Seat data with something in every field that is saved.
    static std::shared_ptr<QLZAIPData> fullData() {
        auto d = std::make_shared<QLZAIPData>();
        // Has to come before the assignments, because init() resets plans, orders, goals and
        // opponent data and would wipe them.
        d->init();
        // Preset 4 is the one the read tests expect back as DIPLOMAT_ARR.
        AIBrain::setPersonality(*d, 4);
        d->mPlanningStatus = AIBrain::MAKE_PLANS;
        d->mRecon->mConcerns[Recon::HACK_DEFENSE].mPriority = 9;
        d->mGoals[AIGoal::EXPAND_CORP]->setPriority(740);
        d->mGoals[AIGoal::DIPLOMACY]->setTarget(3);
        d->mPlans = {plan(AIGoal::OFFENSE_LEGAL, {Order::RESEARCH_LAWSUIT, Order::SUE}), plan(AIGoal::NO_GOAL)};
        d->mPlans[0]->mActions[1]->setTurn(2);
        d->mOrders->addOrder(vrk::ge::OrderMaker::sue(-1, 12, 40));
        d->mOrderChoices = std::vector<bool>(Order::NUM_ORDERS, false);
        // Marks the first and the last of the 68 choices, so a list that is shifted or cut short
        // no longer matches.
        d->mOrderChoices->at(0) = d->mOrderChoices->at(67) = true;
        d->mBigThreatIdx = 3;
        d->mMyStrength = 77;
        QLZAIPData::opponentData& o = d->mOppData[2];
        // The numbers differ from field to field, so two fields swapped between writing and
        // reading cannot go unnoticed.
        o.mStrength = 1;
        o.mScore = -2;
        o.mOpinion = 3;
        o.mTrustworthiness = 4;
        o.mHaveEvidence = true;
        o.mConflictRating = 5;
        o.mLegalStrength = 6;
        o.mLegalAttacks = 7;
        o.mCrimeStrength = 8;
        o.mCrimeAttacks = 9;
        o.mHackingStrength = 10;
        o.mHackAttacks = 11;
        // Both flags are true after init(), so false is the value that proves they were saved.
        o.mCanSendPropsTo = false;
        o.mWillTakePropsFrom = false;
        // The two promise arrays are marked at opposite ends. If one were read in place of the
        // other, the comparison would fail.
        o.mObligatedTo[8] = true;
        o.mObligatedNotTo[0] = true;
        return d;
    }
    static std::shared_ptr<AIPlayer> seatWith(std::shared_ptr<QLZAIPData> data) {
        auto p = std::make_shared<AIPlayer>();
        p->init();
        p->mName = "Bot";
        p->mIndex = 4;
        p->mRoundStarted = 3;
        p->mLevel = AIPlayer::EXPERT;
        p->mSetup = true;
        // Null is allowed here and gives a player whose record ends in a false flag with no data
        // behind it.
        p->mData = std::move(data);
        return p;
    }
};

TEST_F(SeatDataTest, InitPreparesAFreshSeat) {
    QLZAIPData d;
    // The fields are dirtied first, so the checks show that init() resets used data and does not
    // merely leave a new object as it was built.
    d.mPlans.push_back(plan(AIGoal::DIPLOMACY));
    d.mPlanningStatus = AIBrain::COMPLETE;
    d.mOrders->addOrder(std::make_shared<Order>(Order::SUE));
    d.mOppData[1].mOpinion = 9;
    d.init();

    EXPECT_EQ(d.getTraits(), QLZAIPData::NONE_ARR);
    EXPECT_EQ(d.mPlanningStatus, AIBrain::SET_CONCERNS);
    EXPECT_TRUE(d.mPlans.empty());
    EXPECT_EQ(d.mOrders->getNumOrders(), 0);
    for (int32_t i = 0; i < AIGoal::NUM_GOALS; ++i) {
        EXPECT_EQ(d.mGoals[i]->getGoalType(), i);
        EXPECT_EQ(d.mGoals[i]->getPriority(), 0);
    }
    // One priority per goal in goal order, each followed by a bar, the last one included.
    EXPECT_EQ(d.goalSummary(), "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|");
    for (const auto& o : d.mOppData) {
        EXPECT_EQ(o.mOpinion, 0);
        EXPECT_TRUE(o.mCanSendPropsTo);
        EXPECT_TRUE(o.mWillTakePropsFrom);
        EXPECT_EQ(o.mObligatedTo, (std::array<bool, 9>{}));
        EXPECT_EQ(o.mObligatedNotTo, (std::array<bool, 9>{}));
        // Each opponent entry points back at the data that contains it.
        EXPECT_EQ(o.mOwner, &d);
    }
    EXPECT_EQ(d.mBigThreatIdx, -1);

    d.mGoals[0]->setPriority(500);
    d.mGoals[2]->setPriority(1000);
    // The first three entries take 4, 2 and 5 characters with their bars, which makes the 11
    // compared here.
    EXPECT_EQ(d.goalSummary().substr(0, 11), "500|0|1000|");
}

TEST_F(SeatDataTest, PresetsFollowTheCultureId) {
    const struct {
        int32_t index;
        Traits traits;
    } cases[] = {
        {0, {5, 5, 5, 5, 5, 5, 5, 5}},   {1, {5, 7, 7, 7, 2, 8, 10, 5}}, {2, {10, 0, 5, 0, 5, 0, 0, 10}},
        {3, {5, 10, 5, 5, 0, 7, 7, 0}},  {4, {5, 2, 8, 5, 10, 3, 3, 8}}, {5, {5, 5, 5, 7, 5, 0, 8, 6}},
        {6, {5, 3, 5, 5, 7, 0, 0, 10}},  {7, {5, 5, 5, 0, 5, 8, 10, 5}}, {8, {5, 5, 5, 5, 5, 5, 5, 5}},
        {12, {5, 5, 5, 5, 5, 5, 5, 5}}, {-1, {5, 5, 5, 5, 5, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        QLZAIPData d;
        d.init();
        // Honor is spoilt beforehand, so the rows of fives for 0, 8, 12 and -1 prove that the
        // preset was written and not just left over. Index 9 is missing from the table because it
        // draws at random, as the next test shows.
        d.mHonor = 0;
        AIBrain::setPersonality(d, c.index);
        EXPECT_EQ(d.getTraits(), c.traits) << "preset " << c.index;
    }
}

TEST_F(SeatDataTest, ARandomPersonalityIsDrawnOnTheGameDice) {
    vrk::ge::util::Dice& dice = *vrk::ge::Mgr::getGameMgr()->getDice();
    dice.setSeed(5);
    QLZAIPData d;
    AIBrain::setPersonality(d, 9);
    // Setting the seed again replays the same rolls, so the expected traits can be worked out by
    // hand from the game's own dice.
    dice.setSeed(5);
    Traits expected{};
    // One roll per trait, in the order of the array. An eleven-sided die gives 1 to 11, and taking
    // off one gives 0 to 10. Any additional roll, or a change in their order, would break the
    // match.
    for (int32_t& t : expected) t = dice.roll(1, 11) - 1;
    EXPECT_EQ(d.getTraits(), expected);
    for (int32_t seed = 0; seed < 50; ++seed) {
        dice.setSeed(seed);
        for (int32_t t : AIBrain::generatePersArray()) {
            EXPECT_GE(t, QLZAIPData::MIN_PERS);
            EXPECT_LE(t, QLZAIPData::MAX_PERS);
        }
    }
}

TEST_F(SeatDataTest, PromisesAndPlansAreFound) {
    QLZAIPData d;
    d.init();
    EXPECT_FALSE(d.obligatedTo(3));
    // A promise to a single opponent is enough; the question is asked over all of them.
    d.mOppData[4].mObligatedTo[3] = true;
    d.mOppData[1].mObligatedNotTo[5] = true;
    EXPECT_TRUE(d.obligatedTo(3));
    EXPECT_FALSE(d.obligatedTo(5)) << "a promise not to act is no obligation to act";
    // The promise arrays have nine entries, so 9 is the first index outside them and throws
    // instead of answering false.
    EXPECT_THROW(d.obligatedTo(9), platform::IndexOutOfBoundsException);

    d.mPlans = {plan(AIGoal::DEFENSE_LEGAL, {Order::HIRE_OUTSIDE_FIRM}),
                plan(AIGoal::GATHER_INTEL, {Order::CASE, Order::SCOPE, Order::DATA_RUN})};
    // Put in front of the step with the order that is looked for, so the search has to get past a
    // null order to find it.
    d.mPlans[1]->mActions.insert(d.mPlans[1]->mActions.begin(), AIAction::create());  // a step without an order
    EXPECT_TRUE(d.inPlans(Order::SCOPE));
    EXPECT_TRUE(d.inPlans(Order::HIRE_OUTSIDE_FIRM));
    EXPECT_FALSE(d.inPlans(Order::SUE));
    EXPECT_TRUE(d.hasPlanFor(AIGoal::GATHER_INTEL));
    EXPECT_FALSE(d.hasPlanFor(AIGoal::OFFENSE_LEGAL));
}

TEST_F(SeatDataTest, OverBookedWhenRunningPlansTakeTheLastDepartment) {
    constexpr int32_t L = CompanyConstants::LEGAL, S = CompanyConstants::SECURITY, C = CompanyConstants::COMPUTER_CORE,
                      R = CompanyConstants::RES_AND_DEV, H = CompanyConstants::HR, M = CompanyConstants::MARKETING;
    // Each case compares the departments a goal needs with those that running plans already hold.
    // One legal department and one defence plan leave 0, which is overbooked; two departments
    // leave 1, which is not. The test is for exactly 0, so one security department with two plans
    // on it gives -1 and counts as free. For an intelligence plan the first step decides: due
    // diligence ahead of a scope leaves the computer core alone.
    const struct {
        const char* name;
        int32_t goal;
        std::vector<int32_t> depts;
        std::vector<std::shared_ptr<AIPlan>> plans;
        bool readySuit;
        bool overBooked;
    } cases[] = {
        {"legal taken by a defence plan", AIGoal::OFFENSE_LEGAL, {L}, {plan(AIGoal::DEFENSE_LEGAL)}, false, true},
        {"a ready suit needs no department", AIGoal::OFFENSE_LEGAL, {L}, {plan(AIGoal::DEFENSE_LEGAL)}, true, false},
        {"a second legal department", AIGoal::OFFENSE_LEGAL, {L, L}, {plan(AIGoal::DEFENSE_LEGAL)}, false, false},
        {"tiles need legal", AIGoal::SECURE_TILES, {M}, {}, false, true},
        {"radius and quality share R&D", AIGoal::INCREASE_RADIUS, {R}, {plan(AIGoal::INCREASE_QUALITY)}, false, true},
        {"no HR", AIGoal::RECRUIT_EXEC, {L}, {}, false, true},
        {"one HR free", AIGoal::RECRUIT_EXEC, {H}, {}, false, false},
        {"marketing taken", AIGoal::REPOSITION_PRODS, {M}, {plan(AIGoal::REPOSITION_PRODS)}, false, true},
        {"a scope takes the core", AIGoal::OFFENSE_HACKING, {C}, {plan(AIGoal::GATHER_INTEL, {Order::SCOPE})}, false, true},
        {"due diligence takes acquisitions", AIGoal::OFFENSE_HACKING, {C},
         {plan(AIGoal::GATHER_INTEL, {Order::DUE_DILIGENCE, Order::SCOPE})}, false, false},
        {"a case takes security", AIGoal::OFFENSE_SECURITY, {S}, {plan(AIGoal::GATHER_INTEL, {Order::CASE})}, false, true},
        {"an intelligence plan with no step left", AIGoal::OFFENSE_SECURITY, {S}, {plan(AIGoal::GATHER_INTEL)}, false, false},
        {"a count below zero is not zero", AIGoal::OFFENSE_SECURITY, {S},
         {plan(AIGoal::DEFENSE_SECURITY), plan(AIGoal::OFFENSE_SECURITY)}, false, false},
        {"defence is never overbooked", AIGoal::DEFENSE_LEGAL, {M}, {}, false, false},
        {"nor is intelligence", AIGoal::GATHER_INTEL, {M}, {}, false, false},
    };
    vrk::ge::Corporation& corp = *seat(0, "AAA");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a company that starts without departments, so the corporation has just
        // those listed. It is given up again at the end of the loop, otherwise the departments
        // would add up from case to case.
        vrk::ge::Company* hq = join(corp, {});
        for (int32_t type : c.depts) ASSERT_TRUE(hq->addDept(type));
        // Built for every case but handed to the corporation only where the case asks for a ready
        // suit. It is taken out again below, so it cannot excuse a later case.
        auto suit = std::make_shared<vrk::ge::Lawsuit>();
        suit->mTargetCompany = 99;
        suit->mResearchPts = 1000;
        if (c.readySuit) corp.addLawsuit(suit);
        QLZAIPData d;
        d.init();
        d.mPlans = c.plans;
        EXPECT_EQ(d.overBooked(c.goal, 0), c.overBooked);
        corp.loseOwnershipOf(hq);
        if (c.readySuit) corp.removeLawsuit(*suit);
    }
    QLZAIPData d;
    // A seat without companies is an error and not a plain "no": callers must make sure that the
    // seat has some before they ask.
    EXPECT_THROW(d.overBooked(AIGoal::RECRUIT_EXEC, 1), platform::NullPointerException) << "no companies";
}

}  // namespace

namespace {

TEST_F(SeatDataTest, ASeatWithoutDataWritesTheFlagFalseAndReadsBackWithout) {
    auto p = seatWith(nullptr);
    const std::string hex = enc(*p);
    // The player record (id, "Bot", no universal name, seat 4, score 0, computer, not a
    // zombie), round 3, level EXPERT, set up, step not done, no data.
    EXPECT_EQ(hex.substr(0, 5), "00 78");
    // Every byte takes three characters, so this skips six bytes: the two-byte tag and the
    // four-byte id. The id is left out of the comparison because it depends on what was registered
    // before.
    EXPECT_EQ(hex.substr(18), "00 03 42 6F 74 00 00 00 00 00 04 00 00 00 00 01 00 00 00 00 03 00 00 00 02 01 00 00");
    auto back = dec<AIPlayer>(hex);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mData, nullptr);
    EXPECT_TRUE(back->mSetup);
    EXPECT_EQ(back->mLevel, AIPlayer::EXPERT);
    EXPECT_EQ(enc(*back), hex);
}

TEST_F(SeatDataTest, ASavedSeatReadsBackWholeAndWritesTheSameBytes) {
    auto data = fullData();
    auto p = seatWith(data);
    const std::string hex = enc(*p);
    ASSERT_NE(hex, "none");
    auto back = dec<AIPlayer>(hex);
    ASSERT_NE(back, nullptr);
    // Equal bytes show that nothing was lost, but a pair of fields swapped in the same way on both
    // sides could still pass. The field checks that follow close that gap.
    EXPECT_EQ(enc(*back), hex);

    auto d = std::dynamic_pointer_cast<QLZAIPData>(back->mData);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(back->mRoundStarted, 3);
    EXPECT_EQ(d->getTraits(), QLZAIPData::DIPLOMAT_ARR);
    EXPECT_EQ(d->mPlanningStatus, AIBrain::MAKE_PLANS);
    EXPECT_EQ(d->mRecon->mConcerns[Recon::HACK_DEFENSE].mPriority, 9);
    EXPECT_EQ(d->goalSummary(), data->goalSummary());
    EXPECT_EQ(d->mGoals[AIGoal::DIPLOMACY]->getTarget(), 3);
    ASSERT_EQ(d->mPlans.size(), 2u);
    EXPECT_EQ(d->mPlans[0]->mGoalType, AIGoal::OFFENSE_LEGAL);
    EXPECT_TRUE(d->inPlans(Order::SUE));
    EXPECT_EQ(d->mPlans[0]->mActions[1]->getTurn(), 2);
    EXPECT_EQ(d->mOrders->getNumOrders(), 1);
    EXPECT_EQ(d->mOrderChoices, data->mOrderChoices);
    EXPECT_EQ(d->mBigThreatIdx, 3);
    EXPECT_EQ(d->mMyStrength, 77);
    // This field is not part of the record and is null after a read.
    EXPECT_EQ(d->mSetup, nullptr);
    const QLZAIPData::opponentData& o = d->mOppData[2];
    EXPECT_EQ(std::vector<int32_t>({o.mStrength, o.mScore, o.mOpinion, o.mTrustworthiness, o.mConflictRating,
                                    o.mLegalStrength, o.mLegalAttacks, o.mCrimeStrength, o.mCrimeAttacks,
                                    o.mHackingStrength, o.mHackAttacks}),
              std::vector<int32_t>({1, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(o.mHaveEvidence);
    EXPECT_FALSE(o.mCanSendPropsTo);
    EXPECT_FALSE(o.mWillTakePropsFrom);
    EXPECT_EQ(o.mObligatedTo, data->mOppData[2].mObligatedTo);
    EXPECT_EQ(o.mObligatedNotTo, data->mOppData[2].mObligatedNotTo);
    // The owner must be the data just read, not the one that was written. It is a link inside
    // memory and has to be set up anew.
    EXPECT_EQ(o.mOwner, d.get());
    EXPECT_TRUE(d->obligatedTo(8));

    // Data without order choices keeps none.
    data->mOrderChoices.reset();
    auto none = dec<QLZAIPData>(enc(*data));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->mOrderChoices.has_value());
}

// hex with n bytes taken out at byte offset at.
std::string cut(const std::string& hex, size_t at, size_t n) {
    // A byte is two digits and a space, so byte offsets are multiplied by 3. Cutting 2 bytes at
    // offset 1 from "05 01 00 18" leaves "05 18". When the cut reaches the end there is nothing to
    // append.
    const std::string rest = (at + n) * 3 < hex.size() ? hex.substr((at + n) * 3) : "";
    return hex.substr(0, at * 3) + rest;
}

TEST_F(SeatDataTest, RecordsTheSeatCannotHoldFailTheRead) {
    const std::string good = enc(*fullData());
    // The undamaged record has to read, otherwise every refusal below would prove nothing.
    ASSERT_NE(dec<QLZAIPData>(good), nullptr);

    // 23 goals: the array's count and its last body (12 bytes) go.
    const size_t goals = good.find("05 01 00 18 ") / 3;
    // The array starts with a four-byte header and 24 bodies follow, so the last body begins 4 +
    // 23 * 12 = 280 bytes in. The count is changed along with it, which leaves the array well
    // formed but one goal short.
    std::string shortGoals = cut(good, goals + 4 + 23 * 12, 12);
    shortGoals.replace(goals * 3, 11, "05 01 00 17");
    // A promise array of 8: the last one's count and its last entry.
    const size_t promises = good.rfind("00 02 00 09 ") / 3;
    // Searching from the end finds the final promise array. Its ninth entry is one byte, eight
    // past the four-byte header.
    std::string shortPromises = cut(good, promises + 4 + 8, 1);
    shortPromises.replace(promises * 3, 11, "00 02 00 08");

    const struct {
        const char* name;
        // Changes the data in memory before it is written. Where this is empty the case brings
        // ready-made bytes, for damage that the fields cannot express, such as a promise array of
        // another length.
        std::function<void(QLZAIPData&)> spoil;
        std::string hex;
    } cases[] = {
        {"trait 11", [](QLZAIPData& d) { d.mPatience = 11; }, ""},
        {"trait -1", [](QLZAIPData& d) { d.mHonor = -1; }, ""},
        {"status 5", [](QLZAIPData& d) { d.mPlanningStatus = 5; }, ""},
        {"status -1", [](QLZAIPData& d) { d.mPlanningStatus = -1; }, ""},
        {"threat 6", [](QLZAIPData& d) { d.mBigThreatIdx = 6; }, ""},
        {"threat -2", [](QLZAIPData& d) { d.mBigThreatIdx = -2; }, ""},
        {"goal 3 of type 4", [](QLZAIPData& d) { d.mGoals[3]->setGoalType(4); }, ""},
        {"goal 0 of no type", [](QLZAIPData& d) { d.mGoals[0]->init(); }, ""},
        {"67 order choices", [](QLZAIPData& d) { d.mOrderChoices->pop_back(); }, ""},
        {"69 order choices", [](QLZAIPData& d) { d.mOrderChoices->push_back(true); }, ""},
        {"257 plans", [](QLZAIPData& d) { d.mPlans.assign(QLZAIPData::MAX_PLANS + 1, plan(AIGoal::NO_GOAL)); }, ""},
        {"23 goals", nullptr, shortGoals},
        {"a promise array of 8", nullptr, shortPromises},
        {"a truncated record", nullptr, good.substr(0, good.size() - 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string hex = c.hex;
        if (c.spoil) {
            auto d = fullData();
            c.spoil(*d);
            hex = enc(*d);
        }
        // Bad values are still written without complaint. The range checks belong to the read, and
        // a case that failed to write would not test them.
        ASSERT_NE(hex, "none");
        EXPECT_EQ(dec<QLZAIPData>(hex), nullptr);
        // Inside a seat the failure fails the seat's record.
        const std::string seat = enc(*seatWith(nullptr));
        // The last two characters are the false flag of a seat without data. They are replaced by
        // a true flag and the bad record, and the whole seat must then fail instead of loading
        // without data.
        EXPECT_EQ(dec<AIPlayer>(seat.substr(0, seat.size() - 2) + "01 " + hex), nullptr);
    }
    const std::string seat = enc(*seatWith(nullptr));
    // The embedded goal is well formed in itself. It is refused because a seat's data has to be of
    // the planning data class.
    EXPECT_EQ(dec<AIPlayer>(seat.substr(0, seat.size() - 2) + "01 05 00 00 00 00 01 00 00 00 00 00 00 00 00"), nullptr)
        << "a goal for the seat's data";
}

TEST_F(SeatDataTest, DataThatCannotBeWrittenFailsTheSave) {
    auto data = fullData();
    // A missing goal cannot be written at all, unlike a value out of range, so here it is the
    // write that must report the failure.
    data->mGoals[5] = nullptr;
    iotest::LogCapture quiet;
    bool failed = false;
    bytesOf([&](auto& out) { seatWith(data)->write(out); }, &failed);
    EXPECT_TRUE(failed);
}

TEST_F(SeatDataTest, ASavedGameWithComputerSeatsLoadsBackByteIdentically) {
    vrk::ge::PlayerMgr& players = *vrk::ge::Mgr::getPlayerMgr();
    vrk::ge::Player& human = *players.getPlayer(4);
    human.mName = "Ann";
    human.mScore = 12;
    human.mUniversalName = "ann@host";
    // The id is copied now, because the switch to a computer seat replaces this player object and
    // the reference must not be used after it.
    const int32_t humanId = human.getID();
    players.setAI(4, true);
    players.setAI(5, true);
    auto* four = dynamic_cast<AIPlayer*>(players.getPlayer(4));
    ASSERT_NE(four, nullptr);
    EXPECT_TRUE(players.IControlAI(4));
    // The computer takes the seat's name and score, and the seat's place in the registry.
    EXPECT_EQ(four->mName, "Ann");
    EXPECT_EQ(four->mScore, 12);
    EXPECT_EQ(four->mUniversalName, "");
    EXPECT_EQ(four->mIndex, 4);
    EXPECT_FALSE(four->mSetup || four->mSetup2);
    EXPECT_EQ(four->mLevel, AIPlayer::BEGINNER);
    // The replaced player must leave the registry; otherwise its old id would still lead to it.
    EXPECT_EQ(registry().getObject(humanId), nullptr);
    EXPECT_EQ(registry().getObject(four->getID()), static_cast<vrk::ge::GameObjectImpl*>(four));
    // Seat 4 has full data and seat 5 has none, so one save holds both forms of the record.
    four->mData = fullData();
    const auto save = [] {
        iotest::LogCapture quiet;
        // Starts as true, so the check below passes only if the save reported success.
        bool failed = true;
        Bytes b = bytesOf([](auto& out) { vrk::ge::Mgr::saveGameState(out); }, &failed);
        EXPECT_FALSE(failed);
        return b;
    };
    const Bytes saved = save();
    // Removed before the load, so the data found afterwards can only come from the saved bytes.
    four->mData = nullptr;
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(vrk::ge::Mgr::loadGameState(saved));
    }
    EXPECT_EQ(save(), saved);
    // The seat is looked up afresh after the load instead of trusting the pointer taken before it.
    four = dynamic_cast<AIPlayer*>(players.getPlayer(4));
    ASSERT_NE(four, nullptr);
    auto data = std::dynamic_pointer_cast<QLZAIPData>(four->mData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getTraits(), QLZAIPData::DIPLOMAT_ARR);
    auto* five = dynamic_cast<AIPlayer*>(players.getPlayer(5));
    ASSERT_NE(five, nullptr);
    // A computer seat saved without data must come back without it, not with freshly made data.
    EXPECT_EQ(five->mData, nullptr);
}

}  // namespace
