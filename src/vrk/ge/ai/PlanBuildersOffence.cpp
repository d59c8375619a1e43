// The plan builders of the goals that act against rivals or spy on them: lawsuits and
// patent disputes, computer attacks, crimes against companies and executives, and
// intelligence gathering.

#include <array>
#include <string>

#include "platform/Value.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/ai/AIConstants.h"
#include "vrk/ge/ai/AIDiplomacy.h"
#include "vrk/ge/ai/Options.h"
#include "vrk/ge/ai/PlanMaker.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/TacticalEval.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge::ai {

namespace {

using OC = OrderConstants;
using OM = OrderMaker;
using TE = TacticalEval;

// offenseSecurity compares the ids made from this value with NONE, so the two have to stay equal.
constexpr int32_t OFFENCE_NO_ONE = -1;

// Lets a search that found no company be handled as an id, so that callers need no null test of
// their own.
int32_t offenceIdOf(const Company* company) { return company ? company->getID() : OFFENCE_NO_ONE; }

// The order ids of the criminal attacks, by option code.
constexpr std::array<int32_t, 4> OFFENCE_CRIME_ORDERS = {OC::SABOTAGE, OC::FIREBOMB, OC::THEFT, OC::LEAK_EVIDENCE};

}  // namespace

// Works in two stages. Without pending suits the rating chooses between researching a new suit and
// disputing a patent. With pending suits the rating is not asked: the method launches one that is
// ready or goes on researching the strongest.
void PlanMaker::offenseLegal(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    const int32_t hq = hqId(corp);
    const auto& suits = corp.getPendingSuits();
    // No list and an empty list mean the same here. Every path inside this block returns, so the
    // code below can rely on a filled list.
    if (!suits || suits->isEmpty()) {
        switch (Options::offenseLegalRatings(data, corp)) {
        case AIConstants::RES_LAWSUIT: {
            const int32_t target = TE::selectCompIdToSue(data, corp);
            // Aimed at the company to sue as well as the headquarters, since this starts a new
            // case.
            addStep(plan, 0, aimedAt(OM::researchLawsuit(NONE, hq, NONE, target), {hq, target}));
            return;
        }
        case AIConstants::DISPUTE_PATENT: {
            const TE::Tiles tiles = TE::selectTilesToDispute(data, corp);
            // An empty choice of tiles would make a dispute about nothing, so no step is added
            // then.
            if (!tiles.empty()) addStep(plan, 0, aimedAt(OM::disputePatent(NONE, hq, NONE, tilesParam(tiles)), {hq}));
            return;
        }
        default:
            return;
        }
    }

    // The strongest suit has the most research points (above 0), the earliest among equals;
    // the suit to launch is the first idle one that is ready for court.
    std::shared_ptr<Lawsuit> strongest;
    // Kept apart from the strongest suit, as the two may differ: the strongest may be in progress
    // already or not yet ready.
    std::shared_ptr<Lawsuit> launch;
    for (const platform::Value& v : suits->getValueVector()) {
        // Entries that hold something other than a lawsuit are passed over.
        const auto suit = v.tryAs<Lawsuit>();
        if (!suit) continue;
        // The strict comparison keeps the earliest among equals: with points of 3, 7 and 7 the
        // second suit wins. A suit with 0 points is never chosen, so strongest stays null if none
        // has any.
        if (suit->mResearchPts > (strongest ? strongest->mResearchPts : 0)) strongest = suit;
        // The order of the tests matters: launchLawsuit is asked only about idle suits, and no
        // more once one has passed.
        if (!launch && !suit->mInProgress && TE::launchLawsuit(*suit, data, corp)) launch = suit;
    }
    // Launching goes before research, even when another suit has more points. If there is neither
    // a suit to launch nor one to research with legal departments at hand, the plan gains nothing.
    if (launch) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "Launching lawsuit for player #" + std::to_string(corp.getIndex()));
        VRK_DEBUG(CNAME, DEBUG_LEVEL,
                  "Suit against #" + std::to_string(launch->mTargetCompany) + " w/strength of " +
                      std::to_string(launch->mResearchPts));
        addStep(plan, 0, aimedAt(OM::sue(NONE, hq, launch->mTargetCompany), {hq}));
    } else if (strongest && AIDiplomacy::hasLegalsToUse(corp)) {
        addStep(plan, 0, aimedAt(OM::researchLawsuit(NONE, hq, NONE, strongest->mTargetCompany), {hq}));
    }
}

// The target, the attacking company and the target department are settled before the option is
// drawn, so most cases only have to put them into an order.
void PlanMaker::offenseHacking(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    Company* target = TE::selectAttackTarget(data, corp, false, TE::HACKING);
    if (!target) {
        // Nothing to attack: learn more about the rivals instead, under this plan's goal.
        gatherIntel(plan, data, corp);
        return;
    }
    const int32_t t = target->getID();
    // Chosen with the target's id, so the source of the attack depends on whom it is meant for.
    const int32_t src = TE::selectCCComp(corp, t);
    const int32_t dept = TE::selectTargetDept(t);
    const int32_t option = Options::offenseHackingRatings(data, corp, *target);
    Step step;
    switch (option) {
    case AIConstants::DATA_BOMB:
        // The step is aimed at the department and not at its company, because the bomb strikes
        // that one department.
        step = aimedAt(OM::dataBomb(NONE, t, dept, src, NONE), {dept});
        break;
    // The three share one order, and the virus type is the distance from SIMPLE_VIRUS: 0 for the
    // simple one, 1 and 2 for the next two codes. The codes must stay consecutive for this to
    // hold.
    case AIConstants::SIMPLE_VIRUS:
    case AIConstants::COMPLEX_VIRUS:
    case AIConstants::REPLICATING_VIRUS:
        // The virus types follow the options in the same order.
        step = aimedAt(OM::insertVirus(NONE, t, dept, src, NONE, option - AIConstants::SIMPLE_VIRUS), {dept});
        break;
    case AIConstants::LOCKOUT: {
        // A lockout needs a company with computer cores, so it looks for its own target and sets
        // aside the one found above. When there is none, the method leaves without a step.
        Company* cores = TE::selectCCTarget(data, corp);
        if (!cores) return;
        step = OM::lockout(NONE, cores->getID(), TE::pickCC(*cores), src, NONE);
        break;
    }
    case AIConstants::DESTROY_FIREWALL:
        // Strikes the company's firewall as a whole, so the department chosen above plays no part.
        step = OM::destroyFirewall(NONE, t, src, NONE);
        break;
    default:
        // The draw found no way to attack: a step without order.
        step = OrderPtr{};
        break;
    }
    addStep(plan, 0, step);
}

// The option code serves twice: as the index of the order id that sets the cash, and to pick the
// order in the switch. The table of order ids must therefore follow the option codes.
void PlanMaker::offenseSecurity(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    inSections("offenseSecurity", corp, [&](std::string& section) {
        section = "Options";
        const int32_t option = Options::offenseSecurityRatings(data, corp);
        // Stops the -1 of a draw without weights, and any code past the table, before it is used
        // as an index.
        if (option < 0 || option >= static_cast<int32_t>(OFFENCE_CRIME_ORDERS.size())) return;
        const int32_t cash = TE::crimeCashToSpend(corp, OFFENCE_CRIME_ORDERS[static_cast<size_t>(option)]);
        Step step;
        switch (option) {
        case AIConstants::SABOTAGE: {
            const int32_t t = offenceIdOf(TE::selectAttackTarget(data, corp, false, TE::CRIMINAL));
            // With no company to attack there is no department to choose either, so nothing is
            // planned.
            if (t == NONE) return;
            const int32_t dept = TE::selectTargetDept(t);
            step = aimedAt(OM::sabotage(NONE, t, NONE, cash, dept), {dept});
            break;
        }
        case AIConstants::FIREBOMB: {
            // The only criminal attack that passes true to the target search. It hits a company as
            // a whole, so no department is chosen.
            const int32_t t = offenceIdOf(TE::selectAttackTarget(data, corp, true, TE::CRIMINAL));
            step = aimedAt(OM::firebomb(NONE, t, NONE, cash), {t});
            break;
        }
        case AIConstants::THEFT: {
            const int32_t t = offenceIdOf(TE::selectAttackTarget(data, corp, false, TE::CRIMINAL));
            if (t == NONE) return;
            // A company with nothing worth stealing gets a step without order.
            const int32_t dept = TE::selectTheftDept(t);
            step = dept == NONE ? OrderPtr{} : OM::theft(NONE, t, NONE, dept, cash);
            break;
        }
        default:  // LEAK_EVIDENCE: the evidence goes out against the biggest threat's corporation.
            // Aimed at a corporation's index and not at a company's id, unlike the other attacks.
            step = aimedAt(OM::leakEvidence(NONE, hqId(corp), NONE, data.mBigThreatIdx), {data.mBigThreatIdx});
            break;
        }
        addStep(plan, 0, step);
    });
}

// The victim is chosen first, since the rating needs the executive's id. Then come security, the
// executive's company and finally the order, which carries both company and executive.
void PlanMaker::neutralizeExec(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    const int32_t e = TE::selectExecToNullify(data, corp.getIndex());
    // No rival executive to act against: the ways of doing it cannot even be weighed.
    if (e == NONE) return;
    const int32_t option = Options::neutralizeExecRatings(data, corp, e);
    int32_t turn = 0;
    // Cancelling needs no security of one's own, so the test skips securityFirst for it and turn
    // stays 0. For the other options a false answer ends the method.
    if (option != AIConstants::CANCEL_ORDER && !securityFirst(plan, corp, turn)) return;
    const int32_t c = companyIdOf(e);
    // The orders below are placed at a company, so an executive who belongs to none cannot be
    // reached.
    if (c == NONE) return;
    Step step;
    switch (option) {
    case AIConstants::KIDNAP_EXEC:
        // The cash depends on the order id, so kidnapping, assassination and bribery each ask for
        // their own sum.
        step = OM::kidnapExec(NONE, c, NONE, TE::crimeCashToSpend(corp, OC::KIDNAP_EXEC), e);
        break;
    case AIConstants::ASSASSINATE:
        step = OM::assassinate(NONE, c, NONE, TE::crimeCashToSpend(corp, OC::ASSASSINATE), e);
        break;
    case AIConstants::FRAME_EXEC:
        // The flaw is chosen for this executive, so it has to be looked up with the same id that
        // goes into the order.
        step = OM::frameExec(NONE, c, NONE, e, TE::selectFlawToFrame(corp, e));
        break;
    case AIConstants::CANCEL_ORDER:
        step = OrderPtr{};
        break;
    case AIConstants::LEAK_FLAW:
        step = OM::investigate(NONE, c, NONE, e);
        break;
    case AIConstants::BLACKMAIL:
        step = OM::blackmail(NONE, c, NONE, e);
        break;
    case AIConstants::BRIBE_EXEC:
        step = OM::bribeExec(NONE, c, NONE, TE::crimeCashToSpend(corp, OC::BRIBE_EXEC), e);
        break;
    default:
        return;
    }
    // Uses the turn that securityFirst left, so that the act does not come before its preparation.
    addStep(plan, turn, step);
}

// Serves as a goal of its own and as the fallback of offenseHacking, so it must add to whatever
// plan it is given and not assume which goal the plan has.
void PlanMaker::gatherIntel(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    Step step;
    switch (Options::gatherIntelRatings(data, corp)) {
    case AIConstants::DUE_DILIGENCE: {
        // Four of the options, this one, CASE_COMP, SCOPE and INFILTRATE_COMP, take their company
        // from the same search and differ in the order they make.
        const int32_t c = TE::selectCompToCase(data, corp);
        step = aimedAt(OM::dueDiligence(NONE, c, NONE), {c});
        break;
    }
    case AIConstants::CASE_COMP: {
        const int32_t c = TE::selectCompToCase(data, corp);
        step = aimedAt(OM::caseComp(NONE, c, NONE), {c});
        break;
    }
    case AIConstants::INVESTIGATE: {
        const int32_t e = TE::investigateWho(data, corp);
        // The executive is chosen first and the company follows from that, as the order needs both
        // ids.
        const int32_t c = companyIdOf(e);
        step = aimedAt(OM::investigate(NONE, c, NONE, e), {c});
        break;
    }
    case AIConstants::SCOPE: {
        const int32_t c = TE::selectCompToCase(data, corp);
        step = aimedAt(OM::scope(NONE, c, NONE), {c});
        break;
    }
    case AIConstants::DATA_RUN: {
        // A run with no rival in sight comes back as the empty order.
        OrderPtr run = TE::createDataRun(data, corp);
        // The order number tells a real run from the empty order, so a null result and an empty
        // one both end here without a step.
        if (!run || run->mOrderNum != OC::DATA_RUN) return;
        const platform::Value dept = run->mParams ? run->mParams->getWithKey(platform::Value("targetDeptId"))
                                                  : platform::Value();
        // The department is read back from the order's parameters. If the parameters are missing
        // or the entry is no integer, NONE takes its place.
        step = aimedAt(run, {run->mTargetCompId, dept.is(platform::Value::Kind::Int) ? dept.asInt() : NONE});
        break;
    }
    case AIConstants::INFILTRATE_COMP: {
        const int32_t c = TE::selectCompToCase(data, corp);
        step = aimedAt(OM::infiltrateCompany(NONE, c, NONE, TE::crimeCashToSpend(corp, OC::INFILTRATE_COMP)), {c});
        break;
    }
    default:  // nothing worth learning
        return;
    }
    addStep(plan, 0, step);
}

}  // namespace vrk::ge::ai
