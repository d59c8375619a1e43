#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Collections.h"

namespace vrk::ge {
class Corporation;
class Order;
namespace util {
class VRKPoint;
}
}  // namespace vrk::ge

namespace vrk::ge::ai {

class AIPlan;
class QLZAIPData;

// The computer player's planner: turns the seat's most pressing goals into plans that last
// from round to round in its planning data, and counts their steps down at the end of the
// round. Static operations only.
class PlanMaker {
public:
    static constexpr const char* CNAME = "PlanMaker";
    static constexpr int32_t DEBUG_LEVEL = 1;
    static constexpr bool DB = false;

    // Goals below this share (in tenths) of the top priority are not drawn, and a running
    // plan whose goal no longer ranks above it is marked complete.
    static constexpr int32_t CUTOFF_TENTHS = 4;

    PlanMaker() = delete;

    // Stage 2 of the seat's orders phase: as many new plans as the corporation has order
    // slots left over by the steps of running plans due this round, for goals drawn by
    // priority above the cutoff, each goal at most once and none already planned. Never
    // throws: a failure is logged with the section under way and ends the call, keeping
    // what was done before it.
    static void setPlans(int32_t seat);
    // A new plan for the goal type with the steps its builder added (those added before a
    // failure of the builder included); no steps for a type outside 0..23.
    static std::shared_ptr<AIPlan> generatePlan(int32_t seat, int32_t goalType);
    // End of a round in which the corporation could give orders: every step comes one round
    // nearer; a step whose round has passed without it being given is dropped, and so is a
    // plan left without steps.
    static void planTuneup(std::vector<std::shared_ptr<AIPlan>>& plans);

    // 40 % of the highest goal priority of the seat, rounded down.
    static int32_t priorityCutoff(const QLZAIPData& data);

    // How a goal type's plan gets its steps.
    using Builder = void (*)(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    // The builder of the goal type; nullptr outside 0..23.
    static Builder builderFor(int32_t goalType);

    // ---- The goals' builders ---------------------------------------------------------------------
    // Each appends its steps to the plan in order: the main order at turn 0, moved one round
    // on by each preparatory step it needs first. Orders come from the order makers with no
    // executive (-1) and open department parameters, both settled when the order is given.
    // A builder that finds no target adds no main step and does not throw.
    // Growth and structure (PlanBuildersGrowth.cpp).
    static void increaseRadius(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void increaseQuality(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void addSpecial(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void repositionProds(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void expandCorp(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void diplomacy(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void secureTiles(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void modifyCorp(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    // Personnel and overhead (PlanBuildersPersonnel.cpp).
    static void recruitExec(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void moveExecs(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void reduceOverhead(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void reducePayouts(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void reduceLegalFees(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void reduceGeeks(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    // Defence (PlanBuildersDefence.cpp).
    static void defenseLegal(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void defenseHacking(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void defenseSecurity(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void defenseExec(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void defenseTakeover(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    // Offence and intelligence (PlanBuildersOffence.cpp).
    static void offenseLegal(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void offenseHacking(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void offenseSecurity(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void neutralizeExec(AIPlan& plan, QLZAIPData& data, Corporation& corp);
    static void gatherIntel(AIPlan& plan, QLZAIPData& data, Corporation& corp);

private:
    // ---- What the builders share -----------------------------------------------------------------
    // A chooser's answer when it finds no target; also the executive and the department that
    // a planned order leaves open, to be chosen when the order is given.
    static constexpr int32_t NONE = -1;

    // Appends a step giving the order (none for null) at the turn.
    static void addAction(AIPlan& plan, int32_t turn, std::shared_ptr<Order> order);
    // Appends a step giving the department-building order (an order id of BUILD_PRODUCT ..
    // BUILD_COMP_CORE) at the company; nothing when no company was found (NONE). Answers
    // whether the step was appended.
    static bool addBuild(AIPlan& plan, int32_t turn, int32_t orderId, int32_t companyId);
    // A preparatory step: addBuild at turn, and turn moves on by one round for the step that
    // needs it. False, with nothing appended and turn unchanged, when no company was found;
    // the step that needs the department is then left out too.
    static bool prepare(AIPlan& plan, int32_t& turn, int32_t orderId, int32_t companyId);
    // The id of the corporation's headquarters, NONE without one.
    static int32_t hqId(const Corporation& corp);
    // The id of the company of the executive (by id), NONE when the id names no executive
    // or the executive has no company.
    static int32_t companyIdOf(int32_t execId);
    // The main step a builder settled on: none (nullopt) when a chooser found nothing for the
    // order to name, else a step giving the order (none for null).
    using OrderPtr = std::shared_ptr<Order>;
    using Step = std::optional<OrderPtr>;
    // The order as the step; no step when one of the ids the choosers gave for it is NONE.
    static Step aimedAt(OrderPtr order, std::initializer_list<int32_t> chosen);
    // Appends the step at the turn; nothing for no step.
    static void addStep(AIPlan& plan, int32_t turn, const Step& step);
    // For a step that needs a security department: when the corporation has none, a
    // preparatory step builds one where it is most needed. False when it has none and no
    // company can take one.
    static bool securityFirst(AIPlan& plan, const Corporation& corp, int32_t& turn);
    // Runs a builder's body, which names the section it is in as it goes, and catches its
    // failure: the builder ends there, keeping its steps, and under DB the failure is logged
    // as "Exception in <builder>(): <text>" and "---> Player #<corporation index>, section:
    // <section>".
    static void inSections(const char* builder, const Corporation& corp,
                           const std::function<void(std::string& section)>& body);
    // Appends the step closing the department of the type (any type for NO_DEPT) that costs
    // the corporation most; nothing when there is none.
    static void addDownsize(AIPlan& plan, const Corporation& corp, int32_t deptType);
    // A "depts" parameter of n slots, all left open (0).
    static std::shared_ptr<platform::IntArray> openDepts(int32_t n);
    // The chosen board points as a "tiles" parameter.
    static std::shared_ptr<platform::Vector> tilesParam(const std::vector<std::shared_ptr<util::VRKPoint>>& tiles);
};

}  // namespace vrk::ge::ai
