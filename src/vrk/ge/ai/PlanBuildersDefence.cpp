// The plan builders of the defensive goals: legal defence, computer defence, security,
// the executives' safety and defence against a takeover.

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/ai/AIConstants.h"
#include "vrk/ge/ai/Options.h"
#include "vrk/ge/ai/PlanMaker.h"
#include "vrk/ge/ai/TacticalEval.h"
#include "vrk/ge/util/Dice.h"
#include "platform/Exceptions.h"

namespace vrk::ge::ai {

namespace {

using OC = OrderConstants;
using OM = OrderMaker;
using TE = TacticalEval;

// The department slots of a NETWORK_FIREWALL.
constexpr int32_t NETWORK_WALL_DEPTS = 4;

// A firewall hides a virus for the attacker once the computer cores can afford it: one
// die of ten below (hacking points - 500) / 100.
constexpr int32_t VIRUS_WALL_BASE_PTS = 500;
// Each further 100 hacking points raise the bound by one face: 700 points give 2, 800 give 3.
constexpr int32_t VIRUS_WALL_PTS_PER_FACE = 100;
constexpr int32_t VIRUS_WALL_DIE = 10;

// Weighs the corporation's hacking points against a single roll. With 1000 points the bound is
// (1000 - 500) / 100 = 5, so a roll of 4 hides a virus and a roll of 5 does not. From 1600 points
// the bound is 11 and even a roll of 10 passes.
bool defenceVirusWall(const Corporation& corp) {
    // Integer division drops the remainder, so 1000 and 1099 points both give 5. Below 500 points
    // the bound is 0 or negative.
    const int32_t bound = (corp.getTotalHackingPts() - VIRUS_WALL_BASE_PTS) / VIRUS_WALL_PTS_PER_FACE;
    const GameMgr* game = Mgr::getGameMgr();
    // A missing game and missing dice end in the same exception, thrown before the roll.
    util::Dice* dice = game ? game->getDice() : nullptr;
    if (!dice) throw platform::IllegalStateException("the game has no dice");
    return dice->roll(1, VIRUS_WALL_DIE) < bound;
}

}  // namespace

// The rating picks one way to defend, and each way becomes a single entry on turn 0. A code
// without a case leaves the plan as it came in.
void PlanMaker::defenseLegal(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    const int32_t hq = hqId(corp);
    Step step;
    switch (Options::defenseLegalRatings(data, corp)) {
    case AIConstants::BUILD_LEGAL:
        addBuild(plan, 0, OC::BUILD_LEGAL, TE::addLegalTo(corp));
        // Leaves at once, because addBuild has already been given the plan and the step below is
        // still empty.
        return;
    case AIConstants::HIRE_FIRM: {
        // The legal points come from the corporation here, while LEGAL_DEFENSE works them out from
        // the headquarters' id. Both ways then name the same opponent through corpToDefendAgainst.
        const int32_t lps = TE::selectFirmLPs(corp);
        step = aimedAt(OM::hireOutsideFirm(NONE, hq, lps, TE::corpToDefendAgainst(data, corp)), {hq});
        break;
    }
    case AIConstants::LEGAL_DEFENSE: {
        const int32_t lps = TE::LPsToConvert(hq);
        step = aimedAt(OM::legalDefense(NONE, hq, lps, TE::corpToDefendAgainst(data, corp)), {hq});
        break;
    }
    case AIConstants::LEGAL_SCRUTINY: {
        // Scrutiny covers one company, not the headquarters, so the id that goes into the order is
        // also the one the step is aimed at.
        const int32_t c = TE::compToProtect(corp);
        step = aimedAt(OM::legalScrutiny(NONE, c, NONE), {c});
        break;
    }
    case AIConstants::RESEARCH_DEF:
        step = aimedAt(OM::researchDefense(NONE, hq, NONE, TE::corpToDefendAgainst(data, corp)), {hq});
        break;
    default:
        return;
    }
    addStep(plan, 0, step);
}

// Every case picks its own company, because the place that lacks a firewall, the infested one and
// the one with computer cores may differ. The chosen step is added once, after the switch.
void PlanMaker::defenseHacking(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    Step step;
    switch (Options::defenseHackingRatings(data, corp)) {
    case AIConstants::BUILD_CC:
        addBuild(plan, 0, OC::BUILD_COMP_CORE, TE::addCCTo(corp));
        return;
    case AIConstants::FIREWALL: {
        const int32_t c = TE::mostNeedsFirewall(corp);
        // Only the real firewall takes this roll. If the dice are missing the exception leaves
        // here, before a step has been added.
        const bool virus = defenceVirusWall(corp);
        step = aimedAt(OM::firewall(NONE, c, NONE, false, virus, false), {c});
        break;
    }
    case AIConstants::FALSE_WALL: {
        const int32_t c = TE::mostNeedsFirewall(corp);
        // Same order as for FIREWALL with other flags: the fourth argument is true to mark the
        // false wall, and the fifth, which carries the virus, stays false.
        step = aimedAt(OM::firewall(NONE, c, NONE, true, false, false), {c});
        break;
    }
    case AIConstants::SECURE_PWDS: {
        const int32_t c = TE::compToProtect(corp);
        step = aimedAt(OM::securePasswords(NONE, c, NONE), {c});
        break;
    }
    case AIConstants::CHANGE_PWDS: {
        const int32_t c = TE::selectCCComp(corp, hqId(corp));
        step = aimedAt(OM::changePasswords(NONE, c, NONE), {c});
        break;
    }
    case AIConstants::VIRUS_SWEEP: {
        const int32_t c = TE::getInfestedComp(corp);
        step = aimedAt(OM::virusSweep(NONE, c, NONE), {c});
        break;
    }
    case AIConstants::NETWORK_WALL: {
        const int32_t c = TE::selectCCComp(corp, hqId(corp));
        // The department slots are left open through openDepts, one for each of the four that the
        // wall takes.
        step = aimedAt(OM::networkFirewall(NONE, c, openDepts(NETWORK_WALL_DEPTS)), {c});
        break;
    }
    case AIConstants::SWEEP_OTHER: {
        // Gives the same order as VIRUS_SWEEP. Only the choice of the company differs, and this
        // one also draws on the seat's data.
        const int32_t c = TE::selectOtherVirusComp(corp, data);
        step = aimedAt(OM::virusSweep(NONE, c, NONE), {c});
        break;
    }
    case AIConstants::UNLOCK_OTHER:
        // An explicit null order, so addStep below still runs. The default case instead returns
        // without adding anything.
        step = OrderPtr{};
        break;
    default:
        return;
    }
    addStep(plan, 0, step);
}

// Works like the other defences: one option, one entry on turn 0, and nothing for a code without a
// case. The options come from defenseCrimeRatings.
void PlanMaker::defenseSecurity(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    Step step;
    switch (Options::defenseCrimeRatings(data, corp)) {
    case AIConstants::BUILD_SEC:
        addBuild(plan, 0, OC::BUILD_SECURITY, TE::mostNeedsSecComp(corp, corp.getIndex()));
        return;
    case AIConstants::SEC_FORCE: {
        const int32_t c = TE::compToProtect(corp);
        step = aimedAt(OM::securityForce(NONE, c, NONE), {c});
        break;
    }
    case AIConstants::LOCKDOWN: {
        const int32_t c = TE::compToProtect(corp);
        step = aimedAt(OM::lockdown(NONE, c, NONE), {c});
        break;
    }
    default:
        return;
    }
    addStep(plan, 0, step);
}

// There is no rating to ask here, since bodyguards are the only measure. Security has to be
// settled first: when securityFirst answers false, no bodyguards are planned.
void PlanMaker::defenseExec(AIPlan& plan, QLZAIPData& /*data*/, Corporation& corp) {
    int32_t turn = 0;
    if (!securityFirst(plan, corp, turn)) return;
    // The order is given for a company, so the executive found to be most at risk is turned into
    // the id of his or her company.
    const int32_t c = companyIdOf(TE::mostVulnerableExec(corp, corp.getIndex()));
    // Uses turn as securityFirst left it, not a fixed 0, so that the bodyguards do not come before
    // the security they rely on.
    addStep(plan, turn, aimedAt(OM::bodyguards(NONE, c, NONE), {c}));
}

// Buying back stock and public relations are both placed at the headquarters, with their size
// worked out by TacticalEval from the corporation.
void PlanMaker::defenseTakeover(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    const int32_t hq = hqId(corp);
    Step step;
    switch (Options::defenseTakeoverRatings(data, corp)) {
    case AIConstants::BUY_BACK_STOCK:
        step = aimedAt(OM::buyBackStock(NONE, hq, NONE, TE::selectBuyBackMult(corp)), {hq});
        break;
    case AIConstants::POISON_PILL:
        // The pill concerns no single company, so the order becomes a step directly, without
        // aimedAt.
        step = OM::poisonPill(NONE, 0, NONE, 0);
        break;
    case AIConstants::CORPORATE_PR:
        step = aimedAt(OM::corporatePR(NONE, hq, TE::selectPRPct(corp), NONE), {hq});
        break;
    default:
        return;
    }
    addStep(plan, 0, step);
}

}  // namespace vrk::ge::ai
