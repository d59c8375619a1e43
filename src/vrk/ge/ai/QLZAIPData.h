#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vrk/ge/ai/AIConstants.h"
#include "vrk/ge/ai/AIGoal.h"
#include "vrk/ge/ai/AIPData.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {
class OrderSet;
}

namespace vrk::ge::ai {

class AIPlan;
class AISetup;
class Recon;

// A computer seat's planning data: the corporation's personality (eight traits 0..10), the
// stage of this round's planning, the situation assessment, one goal per goal type, the
// running plans, the round's order set, the order kinds the headquarters' executive may
// give, the biggest threat and one record per player about that player. The planner works
// on the fields directly.
//
// A new object holds its recon, its order set, 24 goals with all fields 0 and six fresh
// opponent records (never null); init prepares a fresh seat.
//
// Record (type QLZAIPDATA): traits and status as 32-bit ints; recon, goals (an array of
// AIGoal), plans (a vector of AIPlan) and order set as typed values; a flag telling whether
// the order choices follow and, when they do, the choices as a typed boolean array; the
// biggest threat and the own strength; the six opponent records in place. The placement
// template (mSetup) is not saved. Reading refuses a trait outside MIN_PERS..MAX_PERS, a
// status outside SET_CONCERNS..COMPLETE, a threat outside -1..5, goals other than 24 with
// goal i of type i, more than MAX_PLANS plans, order choices other than one per order id,
// and promise arrays other than NUM_ACTIONS long; the object changes only once the whole
// record was read. A failure marks the stream failed and raises.
//
// Clock thread, or while a saved game is read or written.
class QLZAIPData : public AIPData, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.ai.QLZAIPData")
    static constexpr const char* CNAME = "QLZAIPData";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    static constexpr int32_t DEFAULT_PERS_VALUE = 5;
    static constexpr int32_t MIN_PERS = 0;
    static constexpr int32_t MAX_PERS = 10;
    static constexpr int32_t PERS_RANGE_SZ = 11;
    static constexpr int32_t NUM_TRAITS = AIConstants::NUM_PERS_TRAITS;
    // The length of an opponent record's promise arrays: one entry per deal action.
    static constexpr int32_t NUM_ACTIONS = 9;
    static constexpr int32_t NUM_OPPONENTS = 6;
    // The most plans a record read from outside may hold.
    static constexpr int32_t MAX_PLANS = 256;

    // Personality presets, in trait order; the index of a preset is the culture id that
    // AIBrain::setPersonality takes.
    using Personality = std::array<int32_t, NUM_TRAITS>;
    static constexpr Personality NONE_ARR = {5, 5, 5, 5, 5, 5, 5, 5};
    static constexpr Personality AGGRESSIVE_ARR = {5, 7, 7, 7, 2, 8, 10, 5};
    static constexpr Personality PASSIVE_ARR = {10, 0, 5, 0, 5, 0, 0, 10};
    static constexpr Personality VINDICTIVE_ARR = {5, 10, 5, 5, 0, 7, 7, 0};
    static constexpr Personality DIPLOMAT_ARR = {5, 2, 8, 5, 10, 3, 3, 8};
    static constexpr Personality CONQUEROR_ARR = {5, 5, 5, 7, 5, 0, 8, 6};
    static constexpr Personality DEFENDER_ARR = {5, 3, 5, 5, 7, 0, 0, 10};
    static constexpr Personality BULLY_ARR = {5, 5, 5, 0, 5, 8, 10, 5};

    // The seat's view of one player. Written by the situation assessment and the deal
    // making. Its record is written in place inside the seat data's record, without a type
    // code.
    class opponentData {
    public:
        explicit opponentData(QLZAIPData* owner = nullptr) : mOwner(owner) {}
        virtual ~opponentData() = default;

        // Raises on a stream failure or a promise array of another length (stream marked
        // failed); the record then keeps the fields read so far.
        virtual void read(io::VRKDataInputStream& in);
        virtual void write(io::VRKDataOutputStream& out);

        QLZAIPData* mOwner;
        int32_t mStrength = 0;
        int32_t mScore = 0;
        int32_t mOpinion = 0;
        int32_t mTrustworthiness = 0;
        bool mHaveEvidence = false;
        int32_t mConflictRating = 0;
        int32_t mLegalStrength = 0;
        int32_t mLegalAttacks = 0;
        int32_t mCrimeStrength = 0;
        int32_t mCrimeAttacks = 0;
        int32_t mHackingStrength = 0;
        int32_t mHackAttacks = 0;
        bool mCanSendPropsTo = true;
        bool mWillTakePropsFrom = true;
        // By deal action: a standing, unfulfilled promise to do (not to do) this to or for
        // the player of this record.
        std::array<bool, NUM_ACTIONS> mObligatedTo{};
        std::array<bool, NUM_ACTIONS> mObligatedNotTo{};
    };

    QLZAIPData();
    ~QLZAIPData() override;
    QLZAIPData(const QLZAIPData&) = delete;
    QLZAIPData& operator=(const QLZAIPData&) = delete;

    // A fresh seat: recon reset, no plans, every trait DEFAULT_PERS_VALUE, goal i of type i
    // with priority 0, order set emptied, status SET_CONCERNS, fresh opponent records, no
    // biggest threat. The order choices and the own strength stay as they were.
    virtual void init();
    // Whether some opponent record holds a promise to do action.
    virtual bool obligatedTo(int32_t action) const;
    // Each goal's priority followed by "|", goal 0 first ("500|0|1000|...").
    virtual std::string goalSummary() const;
    // Whether some step of some plan holds an order of that order id.
    virtual bool inPlans(int32_t orderId) const;
    // Whether some plan pursues that goal type.
    virtual bool hasPlanFor(int32_t goalType) const;
    // Whether a new plan for goalType would find no free department in the network of the
    // seat's headquarters, once every running plan has taken the department its goal
    // needs. Raises when the seat has no corporation or no headquarters.
    virtual bool overBooked(int32_t goalType, int32_t seat) const;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::QLZAIPDATA; }

    int32_t mHonor = 0;
    int32_t mVindictive = 0;
    int32_t mDevious = 0;
    int32_t mBravery = 0;
    int32_t mDiplomacy = 0;
    int32_t mViolence = 0;
    int32_t mAggressive = 0;
    int32_t mPatience = 0;
    // AIBrain::SET_CONCERNS .. AIBrain::COMPLETE.
    int32_t mPlanningStatus = 0;
    std::shared_ptr<Recon> mRecon;
    // Goal i has goal type i.
    std::array<std::shared_ptr<AIGoal>, AIGoal::NUM_GOALS> mGoals;
    std::vector<std::shared_ptr<AIPlan>> mPlans;
    std::shared_ptr<OrderSet> mOrders;
    // By order id; none until the plan making first fills it.
    std::optional<std::vector<bool>> mOrderChoices;
    // Player index of the biggest threat; -1 for none.
    int32_t mBigThreatIdx = 0;
    int32_t mMyStrength = 0;
    // One per player index 0..5, the seat's own included.
    std::array<opponentData, NUM_OPPONENTS> mOppData;
    // The placement template chosen at the corporation set-up; not saved.
    std::shared_ptr<AISetup> mSetup;

    // The eight traits in AIConstants order (HONOR .. PATIENCE).
    Personality getTraits() const;
    void setTraits(const Personality& traits);
};

}  // namespace vrk::ge::ai
