/*
 * Holds a computer seat's planning state, answers questions about its running plans and saves or
 * restores the whole as one record. init brings a seat to its starting state, after which the
 * planner changes the fields directly. The queries go through the plans and opponent records each
 * time and cache nothing. read and write mirror each other field by field, with the opponent
 * records embedded at the end, so a change of order or type in one needs the same change in the
 * other. read collects everything in locals first and assigns the members only at the end.
 */
#include "vrk/ge/ai/QLZAIPData.h"

#include <algorithm>
#include <deque>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "platform/Value.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/ai/AIAction.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge::ai {

using platform::Value;

namespace {
// The constant exists for its initialiser, which registers the record type along with a factory
// for empty objects while static data is set up, without an explicit call from elsewhere.
const bool kSeatDataSerial = io::QLZSerial::registerRecord(io::QLZSerialTypes::QLZAIPDATA, QLZAIPData::CLASS_NAME,
                                                             [] { return std::make_shared<QLZAIPData>(); }, 256);

using PromiseFlags = std::array<bool, QLZAIPData::NUM_ACTIONS>;

void writeSeatFlags(io::VRKDataOutputStream& out, std::deque<bool> flags) {
    io::SerialMgr::of(out).writeToStream(out, Value(std::make_shared<platform::BooleanArray>(std::move(flags))));
}

std::deque<bool> readSeatFlags(io::VRKDataInputStream& in, const std::string& field, int32_t length) {
    return RecordReader::readArray<platform::BooleanArray>(in, field, length)->data();
}

// The copy has no bound of its own: it relies on readSeatFlags accepting exactly NUM_ACTIONS
// flags, since a longer sequence would run past the end of the fixed array.
PromiseFlags readPromiseFlags(io::VRKDataInputStream& in, const std::string& field) {
    const std::deque<bool> flags = readSeatFlags(in, field, QLZAIPData::NUM_ACTIONS);
    PromiseFlags promises{};
    std::copy(flags.begin(), flags.end(), promises.begin());
    return promises;
}

// The department type whose count a running plan takes; -1 for none. A plan that gathers
// intelligence takes the department of its first step's order (none when it has no step
// with an order left).
int32_t deptTakenByPlan(const AIPlan& plan) {
    // Defence goals are listed here although overBooked answers false for them: their plans still
    // occupy departments that other goals compete for.
    switch (plan.mGoalType) {
        case AIGoal::INCREASE_RADIUS:
        case AIGoal::INCREASE_QUALITY: return CompanyConstants::RES_AND_DEV;
        case AIGoal::DEFENSE_LEGAL:
        case AIGoal::SECURE_TILES:
        case AIGoal::OFFENSE_LEGAL: return CompanyConstants::LEGAL;
        case AIGoal::DEFENSE_HACKING:
        case AIGoal::OFFENSE_HACKING: return CompanyConstants::COMPUTER_CORE;
        case AIGoal::DEFENSE_SECURITY:
        case AIGoal::OFFENSE_SECURITY: return CompanyConstants::SECURITY;
        case AIGoal::RECRUIT_EXEC: return CompanyConstants::HR;
        case AIGoal::REPOSITION_PRODS: return CompanyConstants::MARKETING;
        // Leaves the switch without a department, because for this goal the answer depends on the
        // order tested below.
        case AIGoal::GATHER_INTEL: break;
        default: return -1;
    }
    // Only the first step counts; when it is used up and removed, the next step decides, so the
    // department a plan takes can change from round to round.
    if (plan.mActions.empty() || !plan.mActions.front()->getOrder()) return -1;
    switch (plan.mActions.front()->getOrder()->mOrderNum) {
        case OrderConstants::DUE_DILIGENCE: return CompanyConstants::ACQUISITIONS;
        case OrderConstants::CASE:
        case OrderConstants::INFILTRATE_COMP:
        case OrderConstants::INVESTIGATE: return CompanyConstants::SECURITY;
        case OrderConstants::SCOPE:
        case OrderConstants::DATA_RUN: return CompanyConstants::COMPUTER_CORE;
        default: return -1;
    }
}
}  // namespace

// ---- Opponent records ----------------------------------------------------------------------

void QLZAIPData::opponentData::read(io::VRKDataInputStream& in) {
    // Fields are assigned as they arrive, so a failure halfway leaves this record mixed. The
    // seat's read therefore works on temporary records.
    mStrength = in.readInt();
    mScore = in.readInt();
    mOpinion = in.readInt();
    mTrustworthiness = in.readInt();
    mHaveEvidence = in.readBoolean();
    mConflictRating = in.readInt();
    mLegalStrength = in.readInt();
    mLegalAttacks = in.readInt();
    mCrimeStrength = in.readInt();
    mCrimeAttacks = in.readInt();
    mHackingStrength = in.readInt();
    mHackAttacks = in.readInt();
    mCanSendPropsTo = in.readBoolean();
    mWillTakePropsFrom = in.readBoolean();
    mObligatedTo = readPromiseFlags(in, "QLZAIPData.mObligatedTo");
    mObligatedNotTo = readPromiseFlags(in, "QLZAIPData.mObligatedNotTo");
}

void QLZAIPData::opponentData::write(io::VRKDataOutputStream& out) {
    // The owner pointer is not part of the record; whoever reads it back has to set mOwner.
    out.writeInt(mStrength);
    out.writeInt(mScore);
    out.writeInt(mOpinion);
    out.writeInt(mTrustworthiness);
    out.writeBoolean(mHaveEvidence);
    out.writeInt(mConflictRating);
    out.writeInt(mLegalStrength);
    out.writeInt(mLegalAttacks);
    out.writeInt(mCrimeStrength);
    out.writeInt(mCrimeAttacks);
    out.writeInt(mHackingStrength);
    out.writeInt(mHackAttacks);
    out.writeBoolean(mCanSendPropsTo);
    out.writeBoolean(mWillTakePropsFrom);
    writeSeatFlags(out, std::deque<bool>(mObligatedTo.begin(), mObligatedTo.end()));
    writeSeatFlags(out, std::deque<bool>(mObligatedNotTo.begin(), mObligatedNotTo.end()));
}

// ---- The seat data -------------------------------------------------------------------------

QLZAIPData::QLZAIPData() : mRecon(std::make_shared<Recon>()), mOrders(std::make_shared<OrderSet>()) {
    // These goals do not carry their slot's type yet. init has to run before such a seat is saved,
    // since read refuses a goal whose type differs from its slot.
    for (auto& goal : mGoals) goal = std::make_shared<AIGoal>();
    for (auto& opponent : mOppData) opponent.mOwner = this;
}

QLZAIPData::~QLZAIPData() = default;

void QLZAIPData::init() {
    mRecon->init();
    mPlans.clear();
    setTraits(NONE_ARR);
    for (int32_t i = 0; i < AIGoal::NUM_GOALS; ++i) {
        auto goal = std::make_shared<AIGoal>();
        goal->init();
        goal->setGoalType(i);
        goal->setPriority(0);
        // The goal objects are replaced, not reset, so a pointer taken from mGoals before init
        // keeps referring to the old goal.
        mGoals[static_cast<size_t>(i)] = std::move(goal);
    }
    mOrders->clear();
    mPlanningStatus = AIBrain::SET_CONCERNS;
    // Passing this matters: the assignment copies mOwner too, and a default-made record would
    // overwrite it with null.
    for (auto& opponent : mOppData) opponent = opponentData(this);
    // The member's default of 0 is a valid player index, so "no threat" has to be set explicitly.
    mBigThreatIdx = -1;
}

bool QLZAIPData::obligatedTo(int32_t action) const {
    // An action outside 0..8 raises instead of answering false, as it would otherwise index past
    // the promise array.
    if (action < 0 || action >= NUM_ACTIONS)
        throw platform::IndexOutOfBoundsException("deal action " + std::to_string(action) + " of " +
                                                  std::to_string(NUM_ACTIONS));
    return std::any_of(mOppData.begin(), mOppData.end(),
                       [&](const opponentData& o) { return o.mObligatedTo[static_cast<size_t>(action)]; });
}

std::string QLZAIPData::goalSummary() const {
    std::string summary;
    // The separator also follows the last goal, so the text ends in "|".
    for (const auto& goal : mGoals) summary += std::to_string(goal->getPriority()) + "|";
    return summary;
}

bool QLZAIPData::inPlans(int32_t orderId) const {
    // Plans and steps are used without a null test, so both lists must hold no null entries, which
    // is how planTuneup leaves them. A step without an order is allowed and simply does not match.
    return std::any_of(mPlans.begin(), mPlans.end(), [&](const std::shared_ptr<AIPlan>& plan) {
        return std::any_of(plan->mActions.begin(), plan->mActions.end(), [&](const std::shared_ptr<AIAction>& action) {
            return action->getOrder() && action->getOrder()->mOrderNum == orderId;
        });
    });
}

bool QLZAIPData::hasPlanFor(int32_t goalType) const {
    return std::any_of(mPlans.begin(), mPlans.end(),
                       [&](const std::shared_ptr<AIPlan>& plan) { return plan->mGoalType == goalType; });
}

bool QLZAIPData::overBooked(int32_t goalType, int32_t seat) const {
    const Corporation* corp = QLZState::get().getCorp(seat);
    if (!corp) throw platform::NullPointerException("seat " + std::to_string(seat) + " has no corporation");
    const Company* hq = corp->getHQ();
    if (!hq) throw platform::NullPointerException("seat " + std::to_string(seat) + " has no headquarters");
    // A working copy, so the deductions for running plans do not touch the headquarters' own
    // figures.
    std::array<int32_t, CompanyConstants::NUM_DEPT_TYPES> counts = hq->getNetworkDepts();
    for (const auto& plan : mPlans) {
        const int32_t type = deptTakenByPlan(*plan);
        // Goals that share a department type draw on the same count: with one research department,
        // a running INCREASE_RADIUS plan brings it to 0, and a new INCREASE_QUALITY plan is then
        // overbooked. With two departments 1 would be left, and the answer is false.
        if (type >= 0) --counts[static_cast<size_t>(type)];
    }
    const auto none = [&](int32_t type) { return counts[static_cast<size_t>(type)] == 0; };
    switch (goalType) {
        case AIGoal::INCREASE_RADIUS:
        case AIGoal::INCREASE_QUALITY: return none(CompanyConstants::RES_AND_DEV);
        case AIGoal::RECRUIT_EXEC: return none(CompanyConstants::HR);
        case AIGoal::REPOSITION_PRODS: return none(CompanyConstants::MARKETING);
        case AIGoal::SECURE_TILES:
        // For legal work a ready suit can stand in for the department, so these goals are held
        // back only when both are lacking.
        case AIGoal::OFFENSE_LEGAL: return none(CompanyConstants::LEGAL) && !corp->hasReadySuit();
        case AIGoal::OFFENSE_HACKING: return none(CompanyConstants::COMPUTER_CORE);
        case AIGoal::OFFENSE_SECURITY: return none(CompanyConstants::SECURITY);
        // Other goals are not held back by departments, whatever the counts say.
        default: return false;
    }
}

QLZAIPData::Personality QLZAIPData::getTraits() const {
    // The order has to match the AIConstants indices that setTraits uses, because write stores
    // this array by position and read hands it back to setTraits.
    return {mHonor, mVindictive, mDevious, mBravery, mDiplomacy, mViolence, mAggressive, mPatience};
}

void QLZAIPData::setTraits(const Personality& t) {
    mHonor = t[AIConstants::HONOR];
    mVindictive = t[AIConstants::VINDICTIVE];
    mDevious = t[AIConstants::DEVIOUS];
    mBravery = t[AIConstants::BRAVERY];
    mDiplomacy = t[AIConstants::DIPLOMACY];
    mViolence = t[AIConstants::VIOLENCE];
    mAggressive = t[AIConstants::AGGRESSIVE];
    mPatience = t[AIConstants::PATIENCE];
}

void QLZAIPData::read(io::VRKDataInputStream& in) {
    Personality traits{};
    for (size_t i = 0; i < traits.size(); ++i)
        traits[i] = RecordReader::readInt(in, "QLZAIPData trait " + std::to_string(i), MIN_PERS, MAX_PERS);
    // The range check relies on SET_CONCERNS being the lowest stage and COMPLETE the highest; a
    // stage numbered outside them could be written but not read back.
    const int32_t status =
        RecordReader::readInt(in, "QLZAIPData.mPlanningStatus", AIBrain::SET_CONCERNS, AIBrain::COMPLETE);
    const auto recon = RecordReader::readObject<Recon>(in, "QLZAIPData.mRecon", false);

    const auto goalArray = RecordReader::readArray<platform::ObjectArray>(in, "QLZAIPData.mGoals", AIGoal::NUM_GOALS);
    decltype(mGoals) goals;
    for (int32_t i = 0; i < AIGoal::NUM_GOALS; ++i) {
        auto goal = std::dynamic_pointer_cast<AIGoal>((*goalArray)[i]);
        // The cast gives null for an empty slot or an object of another class. Comparing the type
        // as well keeps goal i in slot i, which lookups by goal type depend on.
        if (!goal || goal->getGoalType() != i)
            RecordReader::fail(in, "QLZAIPData.mGoals holds no goal of type " + std::to_string(i) + " in slot " +
                                       std::to_string(i));
        goals[static_cast<size_t>(i)] = std::move(goal);
    }

    auto plans = RecordReader::readElements<AIPlan>(in, "QLZAIPData.mPlans", MAX_PLANS);
    const auto orders = RecordReader::readObject<OrderSet>(in, "QLZAIPData.mOrders", false);
    std::optional<std::vector<bool>> choices;
    // The flag separates "no choices yet" from a list in which every choice is false; without it
    // the following value could not be told apart from the threat index.
    if (in.readBoolean()) {
        const std::deque<bool> flags = readSeatFlags(in, "QLZAIPData.mOrderChoices", OrderConstants::NUM_ORDERS);
        choices.emplace(flags.begin(), flags.end());
    }
    const int32_t bigThreat = RecordReader::readInt(in, "QLZAIPData.mBigThreatIdx", -1, NUM_OPPONENTS - 1);
    const int32_t myStrength = in.readInt();
    std::array<opponentData, NUM_OPPONENTS> opponents;
    for (auto& opponent : opponents) {
        // Set before reading because the record does not contain it, and the final copy into
        // mOppData carries it along.
        opponent.mOwner = this;
        opponent.read(in);
    }

    // From here on nothing is read from the stream, so a damaged record has already raised and
    // left the seat's old state whole. mSetup is not in the record and keeps its value.
    setTraits(traits);
    mPlanningStatus = status;
    mRecon = recon;
    mGoals = std::move(goals);
    mPlans = std::move(plans);
    mOrders = orders;
    mOrderChoices = std::move(choices);
    mBigThreatIdx = bigThreat;
    mMyStrength = myStrength;
    mOppData = opponents;
}

void QLZAIPData::write(io::VRKDataOutputStream& out) {
    io::SerialMgr& serial = io::SerialMgr::of(out);
    for (int32_t trait : getTraits()) out.writeInt(trait);
    out.writeInt(mPlanningStatus);
    serial.writeToStream(out, Value(mRecon));
    // The goals go out as an array of fixed length, in slot order, which is the form that read
    // checks against NUM_GOALS.
    auto goals = std::make_shared<platform::ObjectArray>(AIGoal::CLASS_NAME, AIGoal::NUM_GOALS);
    for (int32_t i = 0; i < AIGoal::NUM_GOALS; ++i) (*goals)[i] = mGoals[static_cast<size_t>(i)];
    serial.writeToStream(out, Value(goals));
    auto plans = std::make_shared<platform::Vector>();
    // The number of plans is not limited here, while read refuses more than MAX_PLANS.
    for (const auto& plan : mPlans) plans->add(Value(plan));
    serial.writeToStream(out, Value(plans));
    serial.writeToStream(out, Value(mOrders));
    out.writeBoolean(mOrderChoices.has_value());
    // The vector is copied into a deque because that is the container the boolean array is built
    // from.
    if (mOrderChoices) writeSeatFlags(out, std::deque<bool>(mOrderChoices->begin(), mOrderChoices->end()));
    out.writeInt(mBigThreatIdx);
    out.writeInt(mMyStrength);
    // No count precedes these records: read expects exactly NUM_OPPONENTS of them, so changing
    // that constant changes the record's layout.
    for (auto& opponent : mOppData) opponent.write(out);
}

}  // namespace vrk::ge::ai
