/*
 * Turns a seat's goal priorities into plans, which are lists of orders with a countdown in rounds,
 * kept in the seat's QLZAIPData. setPlans works out a cutoff, deducts the order slots that running
 * plans use this round, draws goals by weight for the remaining slots and has generatePlan fill
 * one plan per drawn goal through a table of builder functions. The small helpers further down are
 * what those builders use to append steps and to delay a main order behind its preparation.
 * planTuneup is the other half of the cycle: it moves the countdown on and removes used-up steps
 * and plans.
 */
#include "vrk/ge/ai/PlanMaker.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/ai/AIAction.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AIGoal.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/TacticalEval.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/DistList.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge::ai {

namespace {

void planLog(const std::string& message, int32_t level = PlanMaker::DEBUG_LEVEL) {
    VRK_DEBUG(PlanMaker::CNAME, level, message);
}

// Value initialisation leaves each slot nullptr until it is assigned, so a goal type added without
// a line here gets a plan with no steps instead of a call through a wild pointer.
std::array<PlanMaker::Builder, AIGoal::NUM_GOALS> builders() {
    std::array<PlanMaker::Builder, AIGoal::NUM_GOALS> table{};
    table[AIGoal::INCREASE_RADIUS] = &PlanMaker::increaseRadius;
    table[AIGoal::INCREASE_QUALITY] = &PlanMaker::increaseQuality;
    table[AIGoal::REDUCE_OVERHEAD] = &PlanMaker::reduceOverhead;
    table[AIGoal::REDUCE_PAYOUTS] = &PlanMaker::reducePayouts;
    table[AIGoal::REDUCE_LEGAL_FEES] = &PlanMaker::reduceLegalFees;
    table[AIGoal::REDUCE_GEEKS] = &PlanMaker::reduceGeeks;
    table[AIGoal::RECRUIT_EXEC] = &PlanMaker::recruitExec;
    table[AIGoal::MOVE_EXECS] = &PlanMaker::moveExecs;
    table[AIGoal::ADD_SPECIAL] = &PlanMaker::addSpecial;
    table[AIGoal::REPOSITION_PRODS] = &PlanMaker::repositionProds;
    table[AIGoal::EXPAND_CORP] = &PlanMaker::expandCorp;
    table[AIGoal::DIPLOMACY] = &PlanMaker::diplomacy;
    table[AIGoal::SECURE_TILES] = &PlanMaker::secureTiles;
    table[AIGoal::MODIFY_CORP] = &PlanMaker::modifyCorp;
    table[AIGoal::DEFENSE_LEGAL] = &PlanMaker::defenseLegal;
    table[AIGoal::DEFENSE_HACKING] = &PlanMaker::defenseHacking;
    table[AIGoal::DEFENSE_SECURITY] = &PlanMaker::defenseSecurity;
    table[AIGoal::DEFENSE_EXEC] = &PlanMaker::defenseExec;
    table[AIGoal::DEFENSE_TAKEOVER] = &PlanMaker::defenseTakeover;
    table[AIGoal::OFFENSE_LEGAL] = &PlanMaker::offenseLegal;
    table[AIGoal::OFFENSE_HACKING] = &PlanMaker::offenseHacking;
    table[AIGoal::OFFENSE_SECURITY] = &PlanMaker::offenseSecurity;
    table[AIGoal::NEUTRALIZE_EXEC] = &PlanMaker::neutralizeExec;
    table[AIGoal::GATHER_INTEL] = &PlanMaker::gatherIntel;
    return table;
}

// The planning round's text of the seat and its plans, for the debug log.
[[maybe_unused]] std::string dump(int32_t seat, const Corporation& corp, const QLZAIPData& data) {
    const int32_t skin = corp.getSkin();
    // A skin outside the colour list is printed as its number, so the lookup below cannot run past
    // the end of COLORS.
    const bool named = skin >= 0 && skin < static_cast<int32_t>(QLZState::COLORS.size());
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    std::string text = "Player " + std::to_string(seat) + "(" +
                       (named ? QLZState::COLORS[static_cast<size_t>(skin)] : std::to_string(skin)) + "), Round " +
                       std::to_string(phases ? phases->getCurrentRound() : 0) + "\n--------------------------\n";
    for (const auto& plan : data.mPlans)
        if (plan) text += plan->toString();
    return text;
}

}  // namespace

PlanMaker::Builder PlanMaker::builderFor(int32_t goalType) {
    // Built once, on the first call; the range test that follows keeps negative and too large goal
    // types away from the unsigned index.
    static const std::array<Builder, AIGoal::NUM_GOALS> table = builders();
    if (goalType < 0 || goalType >= AIGoal::NUM_GOALS) return nullptr;
    return table[static_cast<size_t>(goalType)];
}

// Starting from 0 keeps the cutoff from going negative. With a top priority of 1000 it is 1000 * 4
// / 10 = 400, and with 999 the integer division gives 399.
int32_t PlanMaker::priorityCutoff(const QLZAIPData& data) {
    int32_t cutoff = 0;
    for (int32_t g = 0; g < AIGoal::NUM_GOALS; ++g)
        cutoff = std::max(cutoff, AIBrain::goalOf(data, g).getPriority() * CUTOFF_TENTHS / 10);
    return cutoff;
}

void PlanMaker::setPlans(int32_t seat) {
    // Declared outside the try block so that the handler can still name the step that was under
    // way.
    std::string section = "prelim";
    try {
        QLZAIPData& data = AIBrain::dataOf(seat);
        Corporation& corp = AIBrain::corpOf(seat);

        section = "get options";
        int32_t slots = corp.getNumOrders();
        // Without an executive at the headquarters the choices stay as they were.
        const Company* hq = corp.getHQ();
        if (const Executive* exec = hq ? hq->getExecutive() : nullptr) data.mOrderChoices = exec->getAllOrders();

        section = "priority cutoff";
        const int32_t cutoff = priorityCutoff(data);

        section = "dist list";
        util::DistList goals(AIGoal::NUM_GOALS);
        for (int32_t g = 0; g < AIGoal::NUM_GOALS; ++g) {
            const int32_t p = AIBrain::goalOf(data, g).getPriority();
            // The + 1 keeps a goal exactly at the cutoff in the draw. With a cutoff of 400,
            // priorities 1000, 500, 400 and 300 get the weights 601, 101, 1 and 0.
            goals.setWeight(g, p < cutoff ? 0 : p - cutoff + 1, 0, 1);
        }

        section = "already planned";
        for (const auto& plan : data.mPlans) {
            if (!plan) continue;
            // The test is strict here, unlike the one for the weights: a running plan whose goal
            // sits exactly at the cutoff is completed, although that goal still has weight 1. A
            // plan once complete is not reopened by this loop.
            if (!plan->mComplete && AIBrain::goalOf(data, plan->mGoalType).getPriority() > cutoff) {
                // Only steps due now use a slot. With 4 slots and a running plan holding steps at
                // turns 0 and 1, 3 slots remain for new plans.
                for (const auto& action : plan->mActions)
                    if (action && action->getTurn() <= 0) --slots;
            } else {
                plan->mComplete = true;
            }
        }

        section = "open slots?";
        std::vector<int32_t> drawn;
        // When due steps use up the slots or more, the count is zero or negative and nothing is
        // drawn.
        for (int32_t i = 0; i < slots; ++i) {
            drawn.push_back(goals.selectIndex());
            AIBrain::clearPlannedGoals(data, seat);
        }

        section = "plans for goals";
        // A draw with no goal left to give builds nothing.
        for (int32_t goalType : drawn)
            if (goalType != util::DistList::NO_INDEX) data.mPlans.push_back(generatePlan(seat, goalType));

        section = "dump";
        // Since DB is a constant, the discarded branch makes no use of dump, which is why that
        // function is marked maybe_unused.
        if constexpr (DB) planLog(dump(seat, corp, data));
    } catch (const std::exception& ex) {
        // Logged at level 0 and outside any DB test, unlike the other messages of this class.
        planLog("setPlans() Exception in section <" + section + "> " + platform::describe(ex), 0);
    }
}

// Both lookups stand outside the try block, so a failure in them reaches setPlans and ends the
// planning there, whereas a failing builder costs only the rest of its own plan.
std::shared_ptr<AIPlan> PlanMaker::generatePlan(int32_t seat, int32_t goalType) {
    QLZAIPData& data = AIBrain::dataOf(seat);
    Corporation& corp = AIBrain::corpOf(seat);
    auto plan = std::make_shared<AIPlan>();
    plan->mGoalType = goalType;
    plan->mComplete = false;
    const Builder build = builderFor(goalType);
    if (!build) return plan;
    if constexpr (DB)
        planLog("generatePlan for plyr #" + std::to_string(seat) + " and goal " +
            AIGoal::GOAL_STRINGS[static_cast<size_t>(goalType)]);
    try {
        // The builder fills the plan by reference, so steps appended before an exception are still
        // in the plan that is returned.
        build(*plan, data, corp);
    } catch (const std::exception& ex) {
        if constexpr (DB) planLog("Exception in generatePlan()[" + std::to_string(goalType) + "]: " + platform::describe(ex));
    }
    return plan;
}

void PlanMaker::planTuneup(std::vector<std::shared_ptr<AIPlan>>& plans) {
    if constexpr (DB) planLog("Entering planTuneup()");
    for (auto& plan : plans) {
        if (!plan) continue;
        auto& actions = plan->mActions;
        for (const auto& action : actions) {
            if (!action) continue;
            if constexpr (DB) planLog("Decrementing an action");
            // A step at turn 1 becomes 0 and is due in the next round; one at turn 0 becomes -1
            // and is removed below.
            action->decrTurn();
        }
        // A step whose round went by without it being given would never be given: it goes,
        // so that its plan does not hold the goal for the rest of the game.
        std::erase_if(actions, [](const std::shared_ptr<AIAction>& a) { return !a || a->getTurn() < 0; });
    }
    // Runs after the steps were removed, so it also catches plans that have just lost their last
    // step, as well as plans whose builder added none.
    std::erase_if(plans, [](const std::shared_ptr<AIPlan>& p) { return !p || p->mActions.empty(); });
}

void PlanMaker::addAction(AIPlan& plan, int32_t turn, std::shared_ptr<Order> order) {
    auto action = AIAction::create();
    action->setTurn(turn);
    action->setOrder(std::move(order));
    plan.mActions.push_back(std::move(action));
}

bool PlanMaker::addBuild(AIPlan& plan, int32_t turn, int32_t orderId, int32_t companyId) {
    if (companyId == NONE) return false;
    // The executive is passed as NONE because it is chosen only when the order is given.
    addAction(plan, turn, OrderMaker::baseOrder(orderId, NONE, companyId));
    return true;
}

// The turn is taken by reference so that preparations chain: starting at 0, the build goes in at
// turn 0 and the caller's main step lands at turn 1. A second preparation would push it to turn 2.
bool PlanMaker::prepare(AIPlan& plan, int32_t& turn, int32_t orderId, int32_t companyId) {
    if (!addBuild(plan, turn, orderId, companyId)) return false;
    ++turn;
    return true;
}

int32_t PlanMaker::hqId(const Corporation& corp) {
    const Company* hq = corp.getHQ();
    return hq ? hq->getID() : NONE;
}

int32_t PlanMaker::companyIdOf(int32_t execId) {
    const GameObjMgr* objects = Mgr::getGameObjMgr();
    // dynamic_cast gives null both for a missing object and for an id that belongs to something
    // other than an executive, so the two cases end in NONE alike.
    const auto* exec = objects ? dynamic_cast<const Executive*>(objects->getObject(execId)) : nullptr;
    const Company* company = exec ? exec->getCompany() : nullptr;
    return company ? company->getID() : NONE;
}

// The order is already built when the ids are checked; it is simply discarded if one of them is
// NONE.
PlanMaker::Step PlanMaker::aimedAt(OrderPtr order, std::initializer_list<int32_t> chosen) {
    for (int32_t id : chosen)
        if (id == NONE) return std::nullopt;
    return order;
}

void PlanMaker::addStep(AIPlan& plan, int32_t turn, const Step& step) {
    // Tests the optional and not the pointer inside it: a step holding a null order is still
    // appended.
    if (step) addAction(plan, turn, *step);
}

bool PlanMaker::securityFirst(AIPlan& plan, const Corporation& corp, int32_t& turn) {
    // The short circuit matters: with a security department present, nothing is appended and turn
    // stays as it is, so the main step is not delayed.
    return corp.getNumDepts(Company::SECURITY) > 0 ||
           prepare(plan, turn, OrderConstants::BUILD_SECURITY, TacticalEval::mostNeedsSecComp(corp, corp.getIndex()));
}

void PlanMaker::inSections(const char* builder, const Corporation& corp,
                           const std::function<void(std::string& section)>& body) {
    // The body writes its progress into this string by reference, which lets the handler report
    // where it stopped. Since std::exception is caught here, generatePlan sees no such failure
    // from a body run this way.
    std::string section;
    try {
        body(section);
    } catch (const std::exception& ex) {
        if constexpr (DB) {
            planLog("Exception in " + std::string(builder) + "(): " + platform::describe(ex));
            planLog("---> Player #" + std::to_string(corp.getIndex()) + ", section: " + section);
        }
    }
}

std::shared_ptr<platform::IntArray> PlanMaker::openDepts(int32_t n) { return std::make_shared<platform::IntArray>(n); }

std::shared_ptr<platform::Vector> PlanMaker::tilesParam(const std::vector<std::shared_ptr<util::VRKPoint>>& tiles) {
    auto list = std::make_shared<platform::Vector>();
    // Null points are left out, so the list can be shorter than the input.
    for (const auto& p : tiles)
        if (p) list->add(platform::Value(p));
    return list;
}

}  // namespace vrk::ge::ai
