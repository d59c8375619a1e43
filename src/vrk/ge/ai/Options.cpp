/*
 * Decides how a computer seat pursues a goal, by rating the ways open to it from the corporation's
 * money, departments and companies and from the seat's own data. Most methods fill a small array
 * indexed by option constant and answer the index that optionsBest picks. The hacking and security
 * offences pass weights to a DistList instead, and moveExecOrder builds an order itself. Within a
 * method the order of steps matters: bonuses come first, and the checks that rule an option out
 * overwrite them afterwards.
 */
#include "vrk/ge/ai/Options.h"

#include <array>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/ai/AIDiplomacy.h"
#include "vrk/ge/ai/AIGoal.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/ai/TacticalEval.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/DistList.h"

namespace vrk::ge::ai {

namespace {

template <size_t N>
using OptionRatings = std::array<int32_t, N>;

// The answer is an index into r, not a rating, so the option constants used with an array must lie
// in 0..N-1.
template <size_t N>
int32_t optionsBest(const OptionRatings<N>& r) {
    return TacticalEval::highest(r);
}

int32_t optionsDepts(const Corporation& corp, int32_t type) { return corp.getNumDepts(type); }

// Money below which a defence builds no new department.
constexpr int32_t OPTIONS_DEFENSE_MIN_SPEND = 2000;
// What makes building the defence department certain once the matching offence goal has no
// department left to work with.
constexpr int32_t OPTIONS_DEFENSE_OVERBOOKED = 10000;
constexpr int32_t OPTIONS_HIGH_INCOME = 3000;
// Below this fitness an executive is worth moving.
constexpr int32_t OPTIONS_MOVE_FIT_LIMIT = 40;

// The first option of a defence (build a department of its kind): none without the money or
// a company to take it, certain when the offence goal of that kind is overbooked.
int32_t optionsBuildDefense(int32_t rating, const QLZAIPData& data, const Corporation& corp, int32_t offenseGoal) {
    // Money and room are checked first, so even an overbooked seat gets 0 when it can spend less
    // than 2000.
    if (corp.howMuchCanISpend() < OPTIONS_DEFENSE_MIN_SPEND || !TacticalEval::canAddDept(corp)) return 0;
    if (data.overBooked(offenseGoal, corp.getIndex())) return OPTIONS_DEFENSE_OVERBOOKED;
    return rating;
}

// The income bonus of the defences' standing orders.
int32_t optionsIncomeRating(const Corporation& corp, int32_t per) {
    const int32_t income = corp.getIncome();
    // The bonus starts with a jump: an income of 3000 gives 0 and 3001 gives 10. After that it
    // grows by 1 for each per: 4000 with per 500 gives 1000 / 500 + 10 = 12.
    return income > OPTIONS_HIGH_INCOME ? (income - OPTIONS_HIGH_INCOME) / per + 10 : 0;
}

}  // namespace

int32_t Options::increaseRadiusRatings(const Corporation& corp) {
    OptionRatings<3> r{};
    const int32_t s = corp.howMuchCanISpend() / 1000;
    // An idea weighs as much as 10000 of spending money: 20000 and one idea give 20 + 5 + 10 = 35.
    r[NEW_PROD] = platform::num::saturate32(int64_t{s} + 5 + 10 * int64_t{corp.getNumIdeas()});
    r[ADS] = s / 5 + optionsDepts(corp, Company::MARKETING) - 4;
    bool expandable = false;
    for (Company* c : corp.getCompanies()) {
        if (!c) continue;
        const int32_t products = c->getNumDepts(Company::PRODUCT);
        if (products >= 1 && c->canExpand()) {
            r[NEW_PROD] += 5;
            expandable = true;
        }
        if (products > 3) r[ADS] += 1;
    }
    // These checks follow the loop because they must override its additions. A corporation with a
    // single company keeps NEW_PROD even if that company cannot expand, as long as a department
    // can be added.
    if ((!expandable && corp.getNumCompanies() > 1) || !TacticalEval::canAddDept(corp)) r[NEW_PROD] = 0;
    if (optionsDepts(corp, Company::MARKETING) < 5) r[ADS] = 0;
    return optionsBest(r);
}

int32_t Options::increaseQualityRatings(const Corporation& corp) {
    OptionRatings<4> r{};
    const int32_t s = corp.howMuchCanISpend() / 1000;
    // The division drops the fraction towards zero, so this branch needs a shortfall of at least
    // 1000; -999 counts as 0. From 0 to 30 thousand, money moves no rating.
    if (s < 0) {
        r[BUILD_MARKETING] -= 5;
        r[BUILD_RnD] -= 5;
        r[BUILD_QA_LAB] += 5;
        r[RELEASE_SOURCE] -= 20;
    } else if (s > 30) {
        r[RELEASE_SOURCE] += 5;
    }
    int32_t counted = 0;
    for (Company* c : corp.getCompanies()) {
        if (!c) continue;
        const int32_t p = c->getNumDepts(Company::PRODUCT);
        if (p <= 0) continue;
        ++counted;
        // A missing research department weighs far more than a lab: a company with 3 product
        // departments adds 21 to BUILD_RnD without one, or 3 to BUILD_QA_LAB with one.
        if (c->getNumDepts(Company::RES_AND_DEV) == 0)
            r[BUILD_RnD] += 7 * p;
        else
            r[BUILD_QA_LAB] += p;
        const Node* node = c->getNode();
        // The company one step up in the node tree, null for a company without a node, without a
        // parent node or below a node that holds no company.
        const Company* parent = node && node->parent ? node->parent->comp : nullptr;
        if (parent && parent->canExpand()) r[BUILD_MARKETING] += 5;
    }
    // With at most one company making products, -100 puts this option below all the others, which
    // never fall under -5.
    if (counted <= 1) r[RELEASE_SOURCE] = -100;
    if (!TacticalEval::canAddDept(corp)) r[BUILD_MARKETING] = r[BUILD_RnD] = 0;
    return optionsBest(r);
}

int32_t Options::recruitExecRatings(const Corporation& corp, const QLZAIPData& data) {
    OptionRatings<2> r{};
    r[HIRE_EXEC] = 100;
    // Stealing becomes a real choice from 11000 upwards, as 10999 / 1000 is still 10. Hiring then
    // leads by 50 instead of 150, and the personality scores added below must make up that lead
    // for stealing to win.
    if (corp.howMuchCanISpend() / 1000 > 10)
        r[STEAL_EXEC] += 50;
    else
        r[HIRE_EXEC] = 150;
    r[STEAL_EXEC] += TacticalEval::applyPersMatrix(data, kStealExec);
    r[HIRE_EXEC] += TacticalEval::applyPersMatrix(data, kHireExec);
    return optionsBest(r);
}

int32_t Options::secureTilesRatings(const Corporation& corp, const QLZAIPData&) {
    OptionRatings<2> r{};
    if (optionsDepts(corp, Company::LEGAL) < 4)
        r[PATENT_TILES] = 10;
    else
        r[PATENT_RULING] = 10;
    for (Company* c : corp.getCompanies())
        if (c) r[PATENT_TILES] += c->getLegalPts() / 100;
    return optionsBest(r);
}

int32_t Options::neutralizeExecRatings(const QLZAIPData& data, const Corporation& corp, int32_t targetExecId) {
    OptionRatings<7> r{};
    const int32_t violent = TacticalEval::applyPersMatrix(data, kViolentCrime);
    const int32_t nonViolent = TacticalEval::applyPersMatrix(data, kNonViolentCrime);
    r[KIDNAP_EXEC] += violent;
    r[ASSASSINATE] += violent;
    // Relies on the constants from FRAME_EXEC to BRIBE_EXEC being consecutive, with only
    // non-violent options among them.
    for (int32_t i = FRAME_EXEC; i <= BRIBE_EXEC; ++i) r[i] += nonViolent;
    // An id that names no executive (or one without a company) is a target nobody sees:
    // its orders cannot be cancelled.
    const Executive* target = TacticalEval::execById(targetExecId);
    const Company* where = target ? target->getCompany() : nullptr;
    if (where && where->hasFirewall()) r[CANCEL_ORDER] -= 5;
    if (!where || !where->isVisibleTo(corp.getIndex())) r[CANCEL_ORDER] = 0;

    struct Priced {
        int32_t option;
        int32_t orderId;
    };
    // LEAK_FLAW is priced as an INVESTIGATE order. CANCEL_ORDER has no entry, so its rating does
    // not depend on money.
    static constexpr std::array<Priced, 6> PRICED = {{
        {KIDNAP_EXEC, OrderConstants::KIDNAP_EXEC},
        {ASSASSINATE, OrderConstants::ASSASSINATE},
        {FRAME_EXEC, OrderConstants::FRAME_EXEC},
        {LEAK_FLAW, OrderConstants::INVESTIGATE},
        {BLACKMAIL, OrderConstants::BLACKMAIL},
        {BRIBE_EXEC, OrderConstants::BRIBE_EXEC},
    }};
    const int32_t spend = corp.howMuchCanISpend();
    for (const Priced& p : PRICED) {
        // Money equal to the base cost is not enough. The zero replaces the personality score
        // given above, which is why this loop runs after it.
        if (spend > OrderCosts::getBaseCost(p.orderId))
            r[p.option] += TacticalEval::rollUpTo(4) + 5;
        else
            r[p.option] = 0;
    }
    return optionsBest(r);
}

int32_t Options::defenseLegalRatings(const QLZAIPData& data, const Corporation& corp) {
    OptionRatings<5> r{};
    const int32_t legal = optionsDepts(corp, Company::LEGAL);
    // Gives 15 without a legal department, 0 with three and -5 with four.
    r[BUILD_LEGAL] = 15 - 5 * legal;
    r[HIRE_FIRM] = corp.howMuchCanISpend() / 2500 + (legal <= 2 ? 5 : 0);
    if (corp.isBeingSued()) {
        r[LEGAL_DEFENSE] = 20;
        // Doubling lets a rich corporation prefer a firm to its own defence: 15000 and two legal
        // departments give (6 + 5) * 2 = 22 against 20, while 10000 gives only 18.
        r[HIRE_FIRM] *= 2;
    } else {
        r[RESEARCH_DEF] = 2 * legal + 10;
        r[LEGAL_SCRUTINY] = optionsIncomeRating(corp, 1000);
        if (!AIDiplomacy::hasLegalsToUse(corp)) r[BUILD_LEGAL] = 1000;
    }
    // Comes last so that a lack of money or room also cancels the 1000 set above.
    r[BUILD_LEGAL] = optionsBuildDefense(r[BUILD_LEGAL], data, corp, AIGoal::OFFENSE_LEGAL);
    return optionsBest(r);
}

int32_t Options::defenseHackingRatings(const QLZAIPData& data, const Corporation& corp) {
    OptionRatings<9> r{};
    const int32_t cores = optionsDepts(corp, Company::COMPUTER_CORE);
    const int32_t companies = corp.getNumCompanies();
    r[BUILD_CC] = 8 - 2 * cores;
    r[CHANGE_PWDS] = companies + TacticalEval::rollUpTo(10);
    if (cores >= 4) r[NETWORK_WALL] = companies + 10;
    r[SECURE_PWDS] = optionsIncomeRating(corp, 500);
    // Without a computer core the walls and sweeps stay at 0. With mAggressive 3 and two companies
    // lacking a firewall, FALSE_WALL ends at 3 + 2 = 5 and FIREWALL at 7 + 4 = 11.
    if (cores > 0) {
        r[FALSE_WALL] += data.mAggressive;
        r[FIREWALL] += 10 - data.mAggressive;
        for (Company* c : corp.getCompanies()) {
            if (!c) continue;
            // Added for each infected company, so two of them give 100 and outweigh the 50 of an
            // obligation to sweep for another, which is set rather than added.
            if (c->hasVirus()) r[VIRUS_SWEEP] += 50;
            r[FIREWALL] += 1;
            if (!c->hasFirewall()) {
                r[FIREWALL] += 1;
                r[FALSE_WALL] += 1;
            } else {
                r[FALSE_WALL] -= 1;
            }
            if (data.obligatedTo(Proposal::VIRUS_SCAN)) r[SWEEP_OTHER] = 50;
        }
    }
    r[BUILD_CC] = optionsBuildDefense(r[BUILD_CC], data, corp, AIGoal::OFFENSE_HACKING);
    return optionsBest(r);
}

int32_t Options::defenseCrimeRatings(const QLZAIPData& data, const Corporation& corp) {
    OptionRatings<3> r{};
    // Aims at one security department per company: four companies with one department give 15, and
    // a surplus gives a negative rating.
    r[BUILD_SEC] = 5 * (corp.getNumCompanies() - optionsDepts(corp, Company::SECURITY));
    r[SEC_FORCE] = TacticalEval::rollUpTo(5) + 6;
    r[LOCKDOWN] = optionsIncomeRating(corp, 500);
    r[BUILD_SEC] = optionsBuildDefense(r[BUILD_SEC], data, corp, AIGoal::OFFENSE_SECURITY);
    return optionsBest(r);
}

int32_t Options::defenseTakeoverRatings(const QLZAIPData&, const Corporation& corp) {
    OptionRatings<3> r{};
    // The two options exclude each other; a price of exactly 50 still means buying back.
    if (corp.getStockPrice() > 50)
        r[CORPORATE_PR] = 10;
    else
        r[BUY_BACK_STOCK] = 10;
    return optionsBest(r);
}

int32_t Options::expandCorpRatings(const QLZAIPData& data, const Corporation& corp) {
    OptionRatings<3> r{};
    const int32_t cash = corp.getCash();
    const int32_t companies = corp.getNumCompanies();
    r[ACQUIRE_COMP] = cash / 1000 + QLZState::get().getNumActiveStartups();
    if (data.obligatedTo(Proposal::ACQUIRE_BUILDING)) r[ACQUIRE_COMP] += OBLIGATION_BOOST;
    // Follows the obligation boost so that a full corporation acquires nothing, even when it has
    // promised to.
    if (companies >= Corporation::MAX_COMPANIES) r[ACQUIRE_COMP] = 0;
    // Building gains on acquiring as cash grows: without startups, 8000 gives 6 against 8, 10000
    // gives 10 each and 12500 gives 15 against 12.
    if (cash > 7500 && companies < Corporation::MAX_COMPANIES) r[BUILD_NEW_COMPANY] = (cash - 5000) / 500;
    return optionsBest(r);
}

int32_t Options::reducePayoutsRatings(const QLZAIPData&, const Corporation& corp) {
    const int32_t security = optionsDepts(corp, Company::SECURITY);
    // Picks by count alone, without ratings: no security department means no action, one means
    // DOWNSIZE and more mean PURGE.
    return security <= 0 ? NOTHING : security == 1 ? DOWNSIZE : PURGE;
}

int32_t Options::gatherIntelRatings(const QLZAIPData& data, const Corporation& corp) {
    OptionRatings<6> r{};
    const int32_t idx = corp.getIndex();
    const QLZState& state = QLZState::get();
    const int32_t enemy = state.getNumEnemyComps(idx);
    const int32_t visible = state.getNumCompsVisibleTo(idx);
    const int32_t unseen = enemy - visible;
    const int32_t security = optionsDepts(corp, Company::SECURITY);
    const int32_t cores = optionsDepts(corp, Company::COMPUTER_CORE);
    if (visible < enemy) {
        r[DUE_DILIGENCE] = unseen * optionsDepts(corp, Company::ACQUISITIONS);
        r[CASE_COMP] = unseen * security;
        r[SCOPE] = unseen * cores;
    }
    // A small fixed rating that keeps an answer available when there is nothing to scout and no
    // core to run with.
    r[INVESTIGATE] = 2;
    r[DATA_RUN] = visible * cores;
    r[INFILTRATE_COMP] = unseen * (security + cores);
    // Overbooked departments have no time for scouting, so each kind loses its own options.
    // INFILTRATE_COMP goes with security although cores count towards it too.
    if (data.overBooked(AIGoal::OFFENSE_SECURITY, idx)) r[INVESTIGATE] = r[CASE_COMP] = r[INFILTRATE_COMP] = 0;
    if (data.overBooked(AIGoal::OFFENSE_HACKING, idx)) r[DATA_RUN] = r[SCOPE] = 0;
    const int32_t k = optionsBest(r);
    // -1 means that no option is worth taking. It needs the security goal to be overbooked, since
    // INVESTIGATE otherwise holds 2.
    return r[k] > 0 ? k : -1;
}

int32_t Options::reduceOverheadRatings(const QLZAIPData& data, const Corporation&) {
    OptionRatings<2> r{};
    // A seat without its assessment yet has no concern about its executives.
    r[FIRE_EXEC] = data.mRecon ? -data.mRecon->getAdjustedValue(Recon::GOOD_EXEC_RATIO) : 0;
    // The fixed mark that firing has to pass: an adjusted value of -9 gives FIRE_EXEC 9 and beats
    // it, while -7 gives 7 and does not.
    r[DOWNSIZE] = 8;
    return optionsBest(r);
}

int32_t Options::offenseHackingRatings(const QLZAIPData&, const Corporation& corp, const Company& target) {
    OptionRatings<6> r{};
    const int32_t hp = corp.getTotalHackingPts() / 100;
    r[DATA_BOMB] = 5;
    if (target.hasFirewall()) r[DESTROY_FIREWALL] = 10;
    r[LOCKOUT] += 5 * target.getNumDepts(Company::COMPUTER_CORE);
    const int32_t p = target.getNumDepts(Company::PRODUCT);
    // The more product departments the target has, the more the complex viruses gain on the simple
    // one. With 3 departments and hp above 2, the simple virus gets 7, the complex one 9 + 5 = 14
    // and the replicating one 8 + 5 = 13.
    r[SIMPLE_VIRUS] = 10 - p;
    r[COMPLEX_VIRUS] = 2 * p + 3;
    r[REPLICATING_VIRUS] = p + 5;
    if (hp <= 2) {
        r[DATA_BOMB] += 5;
        r[SIMPLE_VIRUS] += 5;
    } else {
        r[COMPLEX_VIRUS] += 5;
        r[REPLICATING_VIRUS] += 5;
        if (r[DESTROY_FIREWALL] > 0) r[DESTROY_FIREWALL] += 5;
    }
    // The ratings serve as weights here, so they set the proportions between options instead of
    // naming one winner. The list needs a slot for every option constant.
    util::DistList choice(static_cast<int32_t>(r.size()));
    for (int32_t option : {DATA_BOMB, LOCKOUT, SIMPLE_VIRUS, COMPLEX_VIRUS, REPLICATING_VIRUS, DESTROY_FIREWALL})
        choice.setWeight(option, r[option]);
    return choice.selectIndex();
}

int32_t Options::offenseSecurityRatings(const QLZAIPData& data, const Corporation& corp) {
    util::DistList choice(4);
    choice.setWeight(SABOTAGE, 5);
    choice.setWeight(FIREBOMB, 5);
    choice.setWeight(THEFT, 5);
    try {
        Corporation* threat = data.mBigThreatIdx == -1 ? nullptr : QLZState::get().getCorp(data.mBigThreatIdx);
        // Leaking weighs 1 against three options of 5, a sixteenth of the total, and only when the
        // threat has evidence that this corporation can see.
        if (threat && threat->hasVisibleEvidence(corp.getIndex())) choice.setWeight(LEAK_EVIDENCE, 1);
    } catch (const std::exception& ex) {
        // A failed look-up costs only the LEAK_EVIDENCE weight; the choice goes on among the
        // options already set.
        VRK_DEBUG(CNAME, DEBUG_LEVEL, std::string("Exception in offenseSecurityRatings(): ") + platform::describe(ex));
    }
    return choice.selectIndex();
}

int32_t Options::offenseLegalRatings(const QLZAIPData&, const Corporation& corp) {
    OptionRatings<2> r{};
    r[RES_LAWSUIT] = 1;
    // From two infringing patents on, the dispute outweighs the fixed 1 for research; with none,
    // research wins.
    r[DISPUTE_PATENT] = TacticalEval::market().numInfringingEnemyPatents(corp.getIndex());
    return optionsBest(r);
}

Options::OrderPtr Options::moveExecOrder(const Corporation& corp) {
    const Executive* worst = nullptr;
    int32_t worstFit = OPTIONS_MOVE_FIT_LIMIT;
    for (const Executive* e : corp.getExecs()) {
        if (!e || !e->getCompany()) continue;
        const int32_t f = Recon::getFitness(*e, *e->getCompany());
        // The strict comparison keeps the first of equally unfit executives, and one with a
        // fitness of 40 or more is never moved.
        if (f < worstFit) {
            worstFit = f;
            worst = e;
        }
    }
    if (!worst) return nullptr;
    const Company& from = *worst->getCompany();

    int32_t bestGain = 0;
    const Company* target = nullptr;
    for (const Company* c : corp.getCompanies()) {
        if (!c || !c->hasAdmin()) continue;
        const Executive* occupant = c->getExecutive();
        // Compares both executives before and after a swap. With worstFit 20, an occupant at 50,
        // and 45 and 40 after trading places, the gain is 85 - 70 = 15. An empty post counts only
        // the moved executive, and the company he already occupies gives a gain of 0, so it is
        // never the target.
        const int32_t before = worstFit + (occupant ? Recon::getFitness(*occupant, *c) : 0);
        const int32_t after = Recon::getFitness(*worst, *c) + (occupant ? Recon::getFitness(*occupant, from) : 0);
        if (after - before > bestGain) {
            bestGain = after - before;
            target = c;
        }
    }
    if (!target) return nullptr;
    // The order's issuing executive is chosen when orders are fitted to executives.
    return target->getExecutive() ? OrderMaker::swapExecs(-1, from.getID(), target->getID(), -1)
                                  : OrderMaker::moveExec(-1, from.getID(), target->getID(), -1);
}

}  // namespace vrk::ge::ai
