/*
 * Lets executives give orders of their own and files a record of each order made. corpInitiative
 * takes one corporation's executives in turn: a roll against chanceOf decides who acts,
 * generateList weights the kinds, a draw picks one, and generateOrder builds the order through
 * makeOrder. makeOrder asks the current Choosers for targets and amounts, and uses pickDept and
 * pickCCId for free departments. A failed choice is thrown as an exception inside makeOrder and
 * becomes a null order in generateOrder, so one executive's failure does not stop the next.
 * Records filed under summaryKey are read back by takeSummaries, which relies on the numbering
 * having no gaps. The lent choosers and the planning record are shared by all seats, and the order
 * of the calls matters because draws come from the game's dice.
 */
#include "vrk/ge/Initiative.h"

#include <string>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/Virus.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {

namespace {

using CC = CompanyConstants;
using ai::TacticalEval;

// The computer players' own choosers.
class TacticalChoosers final : public Initiative::Choosers {
public:
    int32_t addProductTo(const Corporation& corp) override { return TacticalEval::addProductTo(corp); }
    int32_t addMarketingTo(const Corporation& corp) override { return TacticalEval::addMarketingTo(corp); }
    int32_t addRnDTo(const Corporation& corp) override { return TacticalEval::addRnDTo(corp); }
    int32_t addAdminTo(const Corporation& corp) override { return TacticalEval::addAdminTo(corp); }
    int32_t addHRTo(const Corporation& corp) override { return TacticalEval::addHRTo(corp); }
    int32_t addLegalTo(const Corporation& corp) override { return TacticalEval::addLegalTo(corp); }
    int32_t addCCTo(const Corporation& corp) override { return TacticalEval::addCCTo(corp); }
    int32_t addQALabTo(const Corporation& corp) override { return TacticalEval::addQALabTo(corp); }
    int32_t mostNeedsSecComp(const Corporation& corp, int32_t player) override {
        return TacticalEval::mostNeedsSecComp(corp, player);
    }
    int32_t selectPRPct(const Corporation& corp) override { return TacticalEval::selectPRPct(corp); }
    int32_t corpToDefendAgainst(const Data& data, const Corporation& corp) override {
        return TacticalEval::corpToDefendAgainst(data, corp);
    }
    int32_t selectCompToCase(const Data& data, const Corporation& corp) override {
        return TacticalEval::selectCompToCase(data, corp);
    }
    int32_t selectBuyBackMult(const Corporation& corp) override { return TacticalEval::selectBuyBackMult(corp); }
    int32_t selectCompIdToSue(const Data& data, const Corporation& corp) override {
        return TacticalEval::selectCompIdToSue(data, corp);
    }
    int32_t LPsToConvert(int32_t companyId) override { return TacticalEval::LPsToConvert(companyId); }
    int32_t getCompWithLPs(const Corporation& corp) override { return TacticalEval::getCompWithLPs(corp); }
    Tiles getTilesToPatent(const Corporation& corp, int32_t companyId, const Data& data) override {
        return TacticalEval::getTilesToPatent(corp, companyId, data);
    }
    int32_t compToProtect(const Corporation& corp) override { return TacticalEval::compToProtect(corp); }
    int32_t mostVulnerableExec(const Corporation& corp, int32_t player) override {
        return TacticalEval::mostVulnerableExec(corp, player);
    }
    int32_t crimeCashToSpend(const Corporation& corp, int32_t orderId) override {
        return TacticalEval::crimeCashToSpend(corp, orderId);
    }
    int32_t selectTheftDept(int32_t companyId) override { return TacticalEval::selectTheftDept(companyId); }
    int32_t selectExecToNullify(const Data& data, int32_t ownIndex) override {
        return TacticalEval::selectExecToNullify(data, ownIndex);
    }
    int32_t selectFlawToFrame(const Corporation& corp, int32_t execId) override {
        return TacticalEval::selectFlawToFrame(corp, execId);
    }
    int32_t investigateWho(const Data& data, const Corporation& corp) override {
        return TacticalEval::investigateWho(data, corp);
    }
    int32_t mostNeedsFirewall(const Corporation& corp) override { return TacticalEval::mostNeedsFirewall(corp); }
    int32_t selectCCComp(const Corporation& corp, int32_t targetCompanyId) override {
        return TacticalEval::selectCCComp(corp, targetCompanyId);
    }
    OrderPtr createDataRun(const Data& data, const Corporation& corp) override {
        return TacticalEval::createDataRun(data, corp);
    }
    Company* selectAttackTarget(const Data& data, const Corporation& corp, bool includeUnseen,
                                int32_t attackKind) override {
        return TacticalEval::selectAttackTarget(data, corp, includeUnseen, attackKind);
    }
    int32_t selectTargetDept(int32_t companyId) override { return TacticalEval::selectTargetDept(companyId); }
};

// The choosers lent in place of the computer players' own, null for none.
Initiative::Choosers* gLentChoosers = nullptr;

// Throws when there is no game or it has no dice. corpInitiative calls it before its loop and does
// not catch the exception, so the failure leaves before any executive has rolled or any order has
// joined the set.
util::Dice& initiativeDice() {
    const GameMgr* game = Mgr::getGameMgr();
    util::Dice* dice = game ? game->getDice() : nullptr;
    if (!dice) throw platform::IllegalStateException("the game has no dice");
    return *dice;
}

// Whether a department of the type is free for an order of the initiative: not used and,
// for a legal department, a security department or a computer core, not tied to a
// standing task.
bool freeForInitiative(const Dept& d, int32_t type) {
    // The type is compared first, so the flags below are read only on a department of their own
    // kind. A security department under lockdown is refused even though mUsed is false; types
    // without a case need only be unused.
    if (d.mType != type || d.mUsed) return false;
    switch (type) {
        case CC::LEGAL: return !d.mResearchingSuit && !d.mScrutinizing && !d.mResearchingDefense;
        case CC::SECURITY: return !d.mLockdown;
        case CC::COMPUTER_CORE: return !d.mSecurePwds;
        default: return true;
    }
}

// The id of the company that the executive (by id) runs; NullPointerException when the
// id names no executive or he runs none.
int32_t companyOfExec(int32_t execId) {
    // makeOrder passes ids here straight from the choosers. An id that leads to no company throws,
    // and generateOrder turns that into a null order, so no order is built around a company that
    // was not found.
    const Executive* x = WorldText::find<Executive>(execId);
    const Company* c = x ? x->getCompany() : nullptr;
    if (!c) throw platform::NullPointerException("no company of executive " + std::to_string(execId));
    return c->getID();
}

// The board points as an order carries them.
OrderMaker::Tiles tilesOf(const TacticalEval::Tiles& points) {
    // Makes a new vector on each call and keeps the order of the points. No points give an empty
    // vector, not a null one.
    auto tiles = std::make_shared<platform::Vector>();
    for (const auto& p : points) tiles->add(platform::Value(p));
    return tiles;
}

}  // namespace

// Only the address is kept, so the lent choosers must outlive the loan. The earlier pointer is
// saved, which may itself be a loan or null for the computer players' own.
Initiative::ChoosersLoan::ChoosersLoan(Choosers& choosers) : mSaved(gLentChoosers) { gLentChoosers = &choosers; }

// Puts back what was in force when this loan began. Nested loans must therefore end in reverse
// order: if an outer loan ended first, the inner one would later restore a pointer to choosers
// that may be gone.
Initiative::ChoosersLoan::~ChoosersLoan() { gLentChoosers = mSaved; }

// The pointer is looked at on each call, so a loan takes effect from the next makeOrder. An order
// already being built keeps the reference it took at its start.
Initiative::Choosers& Initiative::choosers() {
    static TacticalChoosers own;
    return gLentChoosers ? *gLentChoosers : own;
}

// Made on the first call and kept until the program ends. If init throws, the static stays
// uninitialised, and the next call tries again with a new record.
ai::QLZAIPData& Initiative::pData() {
    static const std::unique_ptr<ai::QLZAIPData> data = [] {
        auto made = std::make_unique<ai::QLZAIPData>();
        made->init();
        return made;
    }();
    return *data;
}

// ---- The round's checks ------------------------------------------------------------------------------

int32_t Initiative::chanceOf(const Executive& exec) {
    // An executive without the trait starts from 0 but can still gain a chance from those above
    // him. At level 3 with the trait and two EMPOWERING executives above, the chance is 3 * 10 + 2
    // * 20 = 70. The sum is not capped; from 100 up a roll of 1 to 100 cannot fail.
    int32_t chance = exec.hasTrait(TraitConstants::INITIATIVE) ? CHANCE_PER_LEVEL * exec.getLevel() : 0;
    const Company* own = exec.getCompany();
    const Node* node = own ? own->getNode() : nullptr;
    // Bounded, so that a damaged network (a loop of parents) still ends.
    int32_t steps = 0;
    // The walk starts at the parent, so the executive's own EMPOWERING trait adds nothing to his
    // own chance. A node without a company or an executive adds nothing either, but the walk goes
    // on above it.
    for (const Node* n = node ? node->parent : nullptr; n && steps < Corporation::MAX_TREE_DEPTH; n = n->parent, ++steps) {
        const Executive* above = n->comp ? n->comp->getExecutive() : nullptr;
        if (above && above->hasTrait(TraitConstants::EMPOWERING)) chance += CHANCE_PER_EMPOWERING;
    }
    return chance;
}

void Initiative::corpInitiative(Corporation* corp, OrderSet* set, util::HashVector* results) {
    if (!corp || !set) return;
    util::Dice& dice = initiativeDice();
    // Counts only records put into results, not executives or draws. Keys must run 0, 1, 2 without
    // a gap, because takeSummaries stops at the first number it does not find.
    int32_t filed = 0;
    for (Executive* exec : corp->getExecs()) {
        int32_t chance = chanceOf(*exec);
        // A chance of 0 makes the roll below fail whatever it shows, since the lowest roll is 1.
        // This keeps the one roll per executive that an early continue here would skip.
        if (corp->getCash() < MIN_CASH || exec->isKidnapped()) chance = 0;
        // Every executive rolls, also those who cannot act, so that the draws do not hang
        // on who can.
        if (dice.roll(1, 100) > chance) continue;
        util::DistList list = generateList(*exec);
        // A second use of the same dice, made only by executives who passed their roll. The
        // choosers may draw more after it, so a changed weight can shift the rolls of the
        // executives that follow.
        const int32_t kind = list.selectIndex(dice);
        // An index of 0 or below counts as no kind drawn, so kind 0 is never given here even if it
        // has a weight.
        if (kind <= 0) continue;
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "corp = " + corp->getName());
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "company = " + (exec->getCompany() ? exec->getCompany()->getName() : std::string()));
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "curExec = " + exec->getName());
        const std::shared_ptr<Order> order = generateOrder(kind, *exec, *corp);
        // The executive's turn is over when his kind cannot be made; no other kind is drawn in its
        // place.
        if (!order) continue;
        // Checks the executive named in the order, not exec. Not every order from makeOrder is
        // built with exec's id: createDataRun is not told who is acting, and INFILTRATE_GRD yields
        // an Order with its default values.
        if (!WorldText::find<Executive>(order->mExecId)) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "order = " + Order::getOrderName(order->mOrderNum));
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "EXEC IS NULL");
            continue;
        }
        // Nor is an order given whose choosers found no company to act on.
        if (!WorldText::find<Company>(order->mTargetCompId)) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "order = " + Order::getOrderName(order->mOrderNum));
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "NO TARGET COMPANY");
            continue;
        }
        // A full set refuses the order; its record is made all the same.
        set->addOrder(order);
        // One record serves both the corporation's summary and results, and both are reached only
        // after the two lookups above succeed. A dropped order thus leaves no record and uses up
        // no number.
        auto record = std::make_shared<HistoryObject>();
        record->init(order);
        corp->addToExecSummary(record);
        if (results) {
            const std::string key = summaryKey(corp->getIndex(), filed++);
            results->addWithKey(platform::Value(key), platform::Value(record));
        }
    }
}

// Seat 2's first record gets "initiative2#0". The "#" keeps the numbers apart: seat 1 with record
// 11 gives "initiative1#11", seat 11 with record 1 gives "initiative11#1". corpInitiative and
// takeSummaries both build their keys here, so a change of format reaches both sides.
std::string Initiative::summaryKey(int32_t seat, int32_t n) {
    return std::string(SUMMARY_KEY) + std::to_string(seat) + "#" + std::to_string(n);
}

// Adds to the summaries without looking for records already there. corpInitiative has filed the
// same records on the machine that ran it, so calling this there too would file them twice.
void Initiative::takeSummaries(const util::HashVector& results) {
    const auto* state = QLZState::current();
    if (!state) return;
    for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) {
        Corporation* corp = state->getCorp(seat);
        // A seat without a corporation fails the loop's condition at once and is passed over. For
        // the others n counts up until a key is missing, so no total has to be stored in results.
        for (int32_t n = 0; corp; ++n) {
            const platform::Value key(summaryKey(seat, n));
            if (!results.containsKey(key)) break;
            // A key that holds something else ends this seat's records, including any numbered
            // after it; the next seat is still read.
            const auto record = results.getWithKey(key).tryAs<HistoryObject>();
            if (!record) {
                VRK_DEBUG(CNAME, DEBUG_LEVEL, "takeSummaries(): \"" + key.asString() + "\" holds no record");
                break;
            }
            corp->addToExecSummary(record);
        }
    }
}

util::DistList Initiative::generateList(const Executive& exec) {
    util::DistList list(NUM_ORDERS);
    const Corporation* corp = exec.getCorp();
    // Whole-number division: cash of 1000 to 1019 gives 50, and a kind with a base cost of 50
    // stays while one of 51 is zeroed. Without a corporation the limit is 0.
    const int32_t affordable = (corp ? corp->getCash() : 0) / COST_SHARE;
    const std::vector<bool> may = exec.getAllOrders();
    for (int32_t id = 0; id < NUM_ORDERS; ++id) {
        // The list of permitted kinds may be shorter than NUM_ORDERS; ids beyond its end count as
        // not permitted.
        if (static_cast<size_t>(id) < may.size() && may[static_cast<size_t>(id)])
            list.setWeight(id, ORDER_WTS[static_cast<size_t>(id)]);
        // Comes after the table weight is set, so that cost overrides it.
        if (OrderCosts::getBaseCost(id) > affordable) list.setWeight(id, NONE);
    }
    if (const auto& history = exec.getHistory()) {
        for (const auto& record : *history->getVector()) {
            const int32_t id = record ? record->mOrderID : NO_ORDER;
            // Runs after permission and cost are settled, and the test for a weight above 0 keeps
            // past use from bringing back a kind that was ruled out. A LOW kind used four times
            // before weighs 1 + 4 = 5, as much as an unused MED one. Null records and ids out of
            // range add nothing.
            if (id >= 0 && id < NUM_ORDERS && list.getWeight(id) > 0) list.addToWeight(id, 1);
        }
    }
    return list;
}

// ---- The orders ----------------------------------------------------------------------------------------

std::shared_ptr<Order> Initiative::generateOrder(int32_t orderId, const Executive& exec, Corporation& corp) {
    // Catches whatever the choosers, the company lookups or pickCCId throw. Dice drawn before the
    // failure stay drawn, so a machine that must get the same rolls has to fail at the same point.
    try {
        return makeOrder(orderId, exec, corp);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "generateOrder() " + platform::describe(e));
        return nullptr;
    }
}

std::shared_ptr<Order> Initiative::makeOrder(int32_t orderId, const Executive& exec, Corporation& corp) {
    using OM = OrderMaker;
    Choosers& ch = choosers();
    const ai::QLZAIPData& data = pData();
    const int32_t me = exec.getID();
    const int32_t seat = corp.getIndex();

    // The criminal attack target is chosen whatever the kind.
    Company* const attackTarget = ch.selectAttackTarget(data, corp, true, TacticalEval::CRIMINAL);
    // The missing target is reported only when a kind asks for it. A corporation with no criminal
    // target can still give orders that need none, such as CREATE_IDEA.
    const auto t = [&] {
        if (!attackTarget) throw platform::NullPointerException("no target to attack");
        return attackTarget->getID();
    };
    const auto hq = [&] {
        const Company* c = corp.getHQ();
        if (!c) throw platform::NullPointerException("no headquarters");
        return c->getID();
    };
    // When no department is free this gives -1, which goes into the order as it is. Unlike
    // pickCCId, it does not make the order fail.
    const auto pick = [&](int32_t type) { return pickDept(exec, type); };
    const auto cash = [&] { return ch.crimeCashToSpend(corp, orderId); };
    // Each call asks the chooser anew, so the cases below call it once and keep the answer. Two
    // calls could name one executive and the company of another.
    const auto rivalExec = [&] { return ch.selectExecToNullify(data, seat); };
    // The hacking attacks' target, the company they are launched from and its core, each
    // chosen after the one before.
    struct Hack {
        int32_t target;
        // Stays -1 for an order that names no department of the target.
        int32_t targetDept;
        int32_t src;
        int32_t cc;
    };
    // The target here is a separate choice from attackTarget, made for HACKING and with
    // includeUnseen false. The launching company depends on the target, and the core on the
    // launching company, so the steps cannot be reordered.
    const auto hack = [&](bool withTargetDept) {
        Company* t2 = ch.selectAttackTarget(data, corp, false, TacticalEval::HACKING);
        if (!t2) throw platform::NullPointerException("no target to hack");
        Hack h{t2->getID(), -1, -1, -1};
        if (withTargetDept) h.targetDept = ch.selectTargetDept(h.target);
        h.src = ch.selectCCComp(corp, h.target);
        // Throws when the launching company has no free core, so a hack without a core is dropped,
        // not built with -1.
        h.cc = pickCCId(h.src);
        return h;
    };

    // Every argument is chosen into a local first, in the order the order lists them: some
    // choosers draw dice, and the order of a call's arguments is not fixed.
    switch (orderId) {
        // The build kinds have a single chooser call among their arguments, so they need no
        // locals.
        case BUILD_PRODUCT: return OM::baseOrder(orderId, me, ch.addProductTo(corp));
        case BUILD_MARKETING: return OM::baseOrder(orderId, me, ch.addMarketingTo(corp));
        case BUILD_RnD: return OM::baseOrder(orderId, me, ch.addRnDTo(corp));
        case BUILD_ADMIN: return OM::baseOrder(orderId, me, ch.addAdminTo(corp));
        // Both kinds take their company from the same chooser; orderId alone tells the two orders
        // apart.
        case BUILD_HR:
        case BUILD_ACQ: return OM::baseOrder(orderId, me, ch.addHRTo(corp));
        case BUILD_LEGAL: return OM::baseOrder(orderId, me, ch.addLegalTo(corp));
        case BUILD_SECURITY: return OM::baseOrder(orderId, me, ch.mostNeedsSecComp(corp, seat));
        case BUILD_COMP_CORE: return OM::baseOrder(orderId, me, ch.addCCTo(corp));
        case CORPORATE_PR: {
            const int32_t target = hq();
            const int32_t pct = ch.selectPRPct(corp);
            return OM::corporatePR(me, target, pct, pick(CC::MARKETING));
        }
        // Both calls can stand in one argument list because neither hq nor pick asks a chooser, so
        // their order cannot change the draws.
        case CREATE_IDEA: return OM::createIdea(me, hq(), pick(CC::RES_AND_DEV), false);
        case BUILD_QA_LAB: {
            const int32_t target = ch.addQALabTo(corp);
            return OM::buildQALab(me, target, pick(CC::RES_AND_DEV));
        }
        // The target is the company that the executive himself runs. If he runs none,
        // companyOfExec throws and the order is dropped.
        case EXEC_TRAINING: return OM::execTraining(me, companyOfExec(me), 10, pick(CC::ADMIN), me);
        case HIRE_OUTSIDE_FIRM: {
            const int32_t target = hq();
            return OM::hireOutsideFirm(me, target, 10, ch.corpToDefendAgainst(data, corp));
        }
        case FIND_PROSPECT: return OM::findProspect(me, hq(), 1, pick(CC::HR));
        case DUE_DILIGENCE: {
            const int32_t target = ch.selectCompToCase(data, corp);
            return OM::dueDiligence(me, target, pick(CC::ACQUISITIONS));
        }
        case BUY_BACK_STOCK: {
            const int32_t target = hq();
            const int32_t dept = pick(CC::ACQUISITIONS);
            return OM::buyBackStock(me, target, dept, ch.selectBuyBackMult(corp));
        }
        case RESEARCH_LAWSUIT: {
            const int32_t target = hq();
            const int32_t dept = pick(CC::LEGAL);
            return OM::researchLawsuit(me, target, dept, ch.selectCompIdToSue(data, corp));
        }
        // The points are kept in a local because a second chooser follows in the call. Written
        // side by side as arguments, the two could run in either order.
        case LEGAL_DEFENSE: {
            const int32_t target = hq();
            const int32_t points = ch.LPsToConvert(target);
            return OM::legalDefense(me, target, points, ch.corpToDefendAgainst(data, corp));
        }
        case RESEARCH_DEFENSE: {
            const int32_t target = hq();
            const int32_t dept = pick(CC::LEGAL);
            return OM::researchDefense(me, target, dept, ch.corpToDefendAgainst(data, corp));
        }
        // The company comes first because the tiles are chosen for it.
        case ESTABLISH_PATENT: {
            const int32_t target = ch.getCompWithLPs(corp);
            const int32_t dept = pick(CC::LEGAL);
            return OM::establishPatent(me, target, dept, tilesOf(ch.getTilesToPatent(corp, target, data)));
        }
        case SECURITY_FORCE: {
            const int32_t target = ch.compToProtect(corp);
            return OM::securityForce(me, target, pick(CC::SECURITY));
        }
        // The chooser names an executive, but the order is aimed at the company he runs.
        case BODYGUARDS: {
            const int32_t target = companyOfExec(ch.mostVulnerableExec(corp, seat));
            return OM::bodyguards(me, target, pick(CC::SECURITY));
        }
        case LOCKDOWN: {
            const int32_t target = ch.compToProtect(corp);
            return OM::lockdown(me, target, pick(CC::SECURITY));
        }
        // The cash is chosen before the target's department here, while THEFT below does it the
        // other way round. Making the two alike would change the sequence of draws for one of
        // them.
        case SABOTAGE: {
            const int32_t target = t();
            const int32_t dept = pick(CC::SECURITY);
            const int32_t money = cash();
            return OM::sabotage(me, target, dept, money, ch.selectTheftDept(target));
        }
        case FIREBOMB: {
            const int32_t target = t();
            const int32_t dept = pick(CC::SECURITY);
            return OM::firebomb(me, target, dept, cash());
        }
        case CASE: {
            const int32_t target = ch.selectCompToCase(data, corp);
            return OM::caseComp(me, target, pick(CC::SECURITY));
        }
        case THEFT: {
            const int32_t target = t();
            const int32_t dept = pick(CC::SECURITY);
            const int32_t theirs = ch.selectTheftDept(target);
            return OM::theft(me, target, dept, theirs, cash());
        }
        case BLACKMAIL: {
            const int32_t x = rivalExec();
            return OM::blackmail(me, companyOfExec(x), pick(CC::SECURITY), x);
        }
        // Neither the executive nor the target is filled in here; corpInitiative looks up both
        // before it accepts the order.
        case INFILTRATE_GRD: return std::make_shared<Order>();
        case BRIBE_EXEC: {
            const int32_t x = rivalExec();
            const int32_t dept = pick(CC::SECURITY);
            return OM::bribeExec(me, companyOfExec(x), dept, cash(), x);
        }
        case INFILTRATE_COMP: {
            const int32_t target = ch.selectCompToCase(data, corp);
            const int32_t dept = pick(CC::SECURITY);
            return OM::infiltrateCompany(me, target, dept, cash());
        }
        case ASSASSINATE: {
            const int32_t x = rivalExec();
            const int32_t dept = pick(CC::SECURITY);
            return OM::assassinate(me, companyOfExec(x), dept, cash(), x);
        }
        case KIDNAP_EXEC: {
            const int32_t x = rivalExec();
            const int32_t dept = pick(CC::SECURITY);
            return OM::kidnapExec(me, companyOfExec(x), dept, cash(), x);
        }
        // The flaw is chosen last because it depends on x, the same executive whose company is the
        // target.
        case FRAME_EXEC: {
            const int32_t x = rivalExec();
            const int32_t target = companyOfExec(x);
            const int32_t dept = pick(CC::SECURITY);
            return OM::frameExec(me, target, dept, x, ch.selectFlawToFrame(corp, x));
        }
        case INVESTIGATE: {
            const int32_t x = ch.investigateWho(data, corp);
            return OM::investigate(me, companyOfExec(x), pick(CC::SECURITY), x);
        }
        case FIREWALL: {
            const int32_t target = ch.mostNeedsFirewall(corp);
            return OM::firewall(me, target, pick(CC::COMPUTER_CORE), false, false, false);
        }
        // Headquarters is handed to the chooser as the target company, and the company it returns
        // receives the order.
        case CHANGE_PASSWORDS: {
            const int32_t target = ch.selectCCComp(corp, hq());
            return OM::changePasswords(me, target, pick(CC::COMPUTER_CORE));
        }
        case SECURE_PASSWORDS: {
            const int32_t target = ch.compToProtect(corp);
            return OM::securePasswords(me, target, pick(CC::COMPUTER_CORE));
        }
        case SCOPE: {
            const int32_t target = ch.selectCompToCase(data, corp);
            return OM::scope(me, target, pick(CC::COMPUTER_CORE));
        }
        // The chooser builds the whole order, so its result may be null or may name an executive
        // other than exec.
        case DATA_RUN: return ch.createDataRun(data, corp);
        case DATA_BOMB: {
            const Hack h = hack(true);
            return OM::dataBomb(me, h.target, h.targetDept, h.src, h.cc);
        }
        case SIMPLE_VIRUS: {
            const Hack h = hack(true);
            return OM::insertVirus(me, h.target, h.targetDept, h.src, h.cc, Virus::REPLICATING);
        }
        case LOCKOUT: {
            const Hack h = hack(true);
            return OM::lockout(me, h.target, h.targetDept, h.src, h.cc);
        }
        // No target department is asked for, so selectTargetDept is not called and draws nothing
        // for a value this order does not carry.
        case DESTROY_FIREWALL: {
            const Hack h = hack(false);
            return OM::destroyFirewall(me, h.target, h.src, h.cc);
        }
        // A kind without a case gives null without an exception, so nothing is logged.
        default: return nullptr;
    }
}

// ---- Departments ---------------------------------------------------------------------------------------

int32_t Initiative::pickDept(const Executive& exec, int32_t deptType) {
    Company* own = exec.getCompany();
    if (!own) return -1;
    for (Company* c : own->getBranch()) {
        // A quick way past companies with nothing unused. A count above 0 does not settle the
        // matter, since freeForInitiative also refuses departments tied to a standing task.
        if (!c || c->getUnusedDepts(deptType) <= 0) continue;
        int32_t found = -1;
        for (int32_t slot = 0; slot < c->getNumDepts(); ++slot) {
            const Dept* d = c->getDeptAt(slot);
            // Later slots overwrite earlier ones: with free departments in slots 1 and 4, the one
            // in slot 4 is returned.
            if (d && freeForInitiative(*d, deptType)) found = d->getID();
        }
        // Tested after all slots of one company, so a free department there wins over any in a
        // later company of the branch.
        if (found >= 0) return found;
    }
    return -1;
}

// Looks only in the company named and not in those below it, since the order carries this company
// as its source along with the core.
int32_t Initiative::pickCCId(int32_t companyId) {
    const Company* c = WorldText::find<Company>(companyId);
    if (!c) throw platform::NoSuchElementException("no company " + std::to_string(companyId));
    for (int32_t slot = 0; slot < c->getNumDepts(); ++slot) {
        const Dept* d = c->getDeptAt(slot);
        // Returns at the first match, unlike pickDept: with free cores in slots 1 and 4, the one
        // in slot 1 is taken.
        if (d && freeForInitiative(*d, CC::COMPUTER_CORE)) return d->getID();
    }
    throw platform::NoSuchElementException("no free computer core in company " + std::to_string(companyId));
}

}  // namespace vrk::ge
