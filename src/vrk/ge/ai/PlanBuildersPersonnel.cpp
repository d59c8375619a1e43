// The builders of the goals about people and running costs: new executives, executives
// moved, and departments, executives and hush money given up.
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/ai/AIConstants.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/Options.h"
#include "vrk/ge/ai/PlanMaker.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/TacticalEval.h"

namespace vrk::ge::ai {

// The option is weighed before anything is prepared, but both ways of recruiting share the same
// needs. The turn counter passes through the preparations, so the recruiting itself is placed
// after them.
void PlanMaker::recruitExec(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    const int32_t option = Options::recruitExecRatings(corp, data);
    int32_t turn = 0;
    // Hiring needs a human-resources department and a company with room for the newcomer.
    if (corp.getNumDepts(Company::HR) == 0 &&
        !prepare(plan, turn, OrderConstants::BUILD_HR, TacticalEval::addHRTo(corp)))
        return;
    // Tested after the department for human resources, so that when both are lacking the room is
    // prepared second. A failed preparation ends the method before any recruiting is planned.
    if (TacticalEval::numFreeAdmins(corp) == 0 &&
        !prepare(plan, turn, OrderConstants::BUILD_ADMIN, TacticalEval::addAdminTo(corp)))
        return;
    switch (option) {
    case AIConstants::HIRE_EXEC: {
        // Hiring needs somebody to hire. With no executive visible to this corporation, a search
        // comes first and takes a turn, so the hiring moves one turn later.
        if (QLZState::get().getNumVisibleExecs(corp.getIndex()) == 0) {
            const int32_t hq = hqId(corp);
            if (hq == NONE) return;
            addAction(plan, turn++,
                      OrderMaker::findProspect(NONE, hq, TacticalEval::numProspectsToFind(corp), NONE));
        }
        // The company that takes the newcomer in, chosen only now that room is seen to.
        const int32_t target = TacticalEval::addExecTo(corp);
        // The prospect is chosen when the order is given.
        addStep(plan, turn, aimedAt(OrderMaker::hireProspect(NONE, target, NONE, NONE), {target}));
        break;
    }
    case AIConstants::STEAL_EXEC: {
        const int32_t target = TacticalEval::addExecTo(corp);
        // The executive has to be known before the offer, because the sum is worked out for that
        // person.
        const int32_t exec = TacticalEval::chooseExecToSteal(data, corp);
        const int32_t offer = TacticalEval::amountToOffer(data, exec);
        addStep(plan, turn, aimedAt(OrderMaker::stealExec(NONE, target, NONE, exec, offer), {target, exec}));
        break;
    }
    default:
        break;
    }
}

// A step even without a move: it then has no order.
void PlanMaker::moveExecs(AIPlan& plan, QLZAIPData& /*data*/, Corporation& corp) {
    addAction(plan, 0, Options::moveExecOrder(corp));
}

// Saves running costs by letting an executive go or by closing a department. Any other code adds
// nothing.
void PlanMaker::reduceOverhead(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    switch (Options::reduceOverheadRatings(data, corp)) {
    case AIConstants::FIRE_EXEC: {
        // This is the place where the executive works and not the executive's own id.
        const int32_t target = TacticalEval::selectExecLocToFire(data, corp);
        addStep(plan, 0, aimedAt(OrderMaker::fireExec(NONE, target, NONE), {target}));
        break;
    }
    case AIConstants::DOWNSIZE:
        // NO_DEPT stands in for a type, as this goal names no particular kind of department to
        // give up.
        addDownsize(plan, corp, Company::NO_DEPT);
        break;
    default:
        break;
    }
}

void PlanMaker::reducePayouts(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    const int32_t option = Options::reducePayoutsRatings(data, corp);
    // Besides skipping codes such as NOTHING, this makes the choice further down sound: whatever
    // is not DOWNSIZE there can only be PURGE.
    if (option != AIConstants::DOWNSIZE && option != AIConstants::PURGE) return;
    // The security department paying out the most hush money goes, or is purged.
    const int32_t target = TacticalEval::selectSecCompToRemove(corp);
    // Looked up within the company just chosen, so the two calls cannot change places.
    const int32_t dept = TacticalEval::selectSecDeptToRemove(target);
    addStep(plan, 0,
            aimedAt(option == AIConstants::DOWNSIZE ? OrderMaker::downsizeDept(NONE, target, dept)
                                                    : OrderMaker::purge(NONE, target, NONE, dept),
                    {target, dept}));
}

// Legal fees fall by giving up a legal department. No rating is asked, as there is only this one
// way.
void PlanMaker::reduceLegalFees(AIPlan& plan, QLZAIPData& /*data*/, Corporation& corp) {
    addDownsize(plan, corp, Company::LEGAL);
}

// The same as reduceLegalFees, but for computer cores.
void PlanMaker::reduceGeeks(AIPlan& plan, QLZAIPData& /*data*/, Corporation& corp) {
    addDownsize(plan, corp, Company::COMPUTER_CORE);
}

// Shared by the goals that close a department by type. It finds the company first and then the
// department inside it; both searches must get the same type, or the department might not match
// the reason the company was chosen.
void PlanMaker::addDownsize(AIPlan& plan, const Corporation& corp, int32_t deptType) {
    const int32_t target = TacticalEval::selectDeptLocToRemove(corp, deptType);
    const int32_t dept = TacticalEval::selectDeptIdToRemove(target, deptType);
    addStep(plan, 0, aimedAt(OrderMaker::downsizeDept(NONE, target, dept), {target, dept}));
}

}  // namespace vrk::ge::ai
