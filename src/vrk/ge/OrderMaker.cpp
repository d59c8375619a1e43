/*
 * Builds orders that are ready to queue. Each maker passes its order id and arguments to make,
 * which creates the order with baseOrder, tags each argument with its value type through the arg
 * overloads, and lets fill check the list against OrderParams::keysOf before storing it. A maker
 * must therefore list its arguments in the order of the key table, whatever the order of its own
 * parameters. No state is kept between calls. baseOrder can be called alone, and then no keys are
 * checked or added.
 */
#include "vrk/ge/OrderMaker.h"

#include <initializer_list>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Value.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderParams.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge {

using platform::Value;
using OrderPtr = OrderMaker::OrderPtr;

namespace {

using Type = OrderParams::Type;

// A maker's argument with the type of value it stores.
struct Arg {
    // Compared with the table's type for the same position; the value itself is not inspected.
    Type type;
    Value value;
};

// The static type of the argument picks the overload and so the tag. An int32_t matches this one
// exactly and a bool the next, so neither is silently converted to the other.
Arg arg(int32_t v) { return {Type::INT, Value::integer(v)}; }
Arg arg(bool v) { return {Type::BOOL, Value::boolean(v)}; }
// Copies the shared pointer, not the array, so later changes to the array's entries show in the
// order too.
Arg arg(const OrderMaker::Depts& v) { return {Type::INT_ARRAY, Value(v)}; }
Arg arg(const OrderMaker::Tiles& v) { return {Type::POINTS, Value(v)}; }

// Stores args under the keys of the order's kind, in order. A maker whose arguments do not
// match its kind's keys is a fault of this file, raised before anything is stored.
OrderPtr fill(OrderPtr order, std::initializer_list<Arg> args) {
    // An id outside the table yields no keys, so any argument at all then counts as a mismatch.
    const auto keys = OrderParams::keysOf(order->mOrderNum);
    // The sizes are compared first because the loop indexes args by the number of keys; with
    // unequal sizes it does not run at all.
    bool matches = keys.size() == args.size();
    // Only the types are compared, not the meaning: for CREATE_IDEA an INT followed by a BOOL
    // passes and two INTs stop at index 1, but two swapped INTs look the same here. Their order
    // rests with the maker.
    for (size_t i = 0; matches && i < keys.size(); ++i) matches = keys[i].type == args.begin()[i].type;
    if (!matches)
        throw platform::IllegalStateException("the maker of order " + std::to_string(order->mOrderNum) +
                                              " does not match the order's parameter keys");
    // Names and values pair up by position: buildNewCompany with 2, 5, 7 stores deptType 2, destX
    // 5 and destY 7.
    for (size_t i = 0; i < keys.size(); ++i) order->mParams->addWithKey(Value(keys[i].name), args.begin()[i].value);
    return order;
}

// The argument types are deduced, so each value reaches arg with the type its maker declared. The
// braced list keeps the arguments in the order written, which fill relies on.
template <class... A>
OrderPtr make(int32_t orderNum, int32_t execId, int32_t targetCompId, const A&... args) {
    return fill(OrderMaker::baseOrder(orderNum, execId, targetCompId), {arg(args)...});
}

}  // namespace

// Does not consult OrderParams, so it accepts any id. The execId and targetCompId go into fields
// of the order rather than into its parameter map.
OrderPtr OrderMaker::baseOrder(int32_t orderNum, int32_t execId, int32_t targetCompId) {
    auto order = std::make_shared<Order>(orderNum);
    order->mExecId = execId;
    order->mTargetCompId = targetCompId;
    return order;
}

OrderPtr OrderMaker::buildNewCompany(int32_t e, int32_t t, int32_t deptType, int32_t destX, int32_t destY) {
    return make(BUILD_NEW_COMPANY, e, t, deptType, destX, destY);
}
// The key is "deptNo", not "deptId", so OrderSet::markDept finds no department in this order and
// changes no mUsed flag.
OrderPtr OrderMaker::downsizeDept(int32_t e, int32_t t, int32_t deptNo) { return make(DOWNSIZE_DEPT, e, t, deptNo); }
// Carries "srcDeptId", which OrderSet::markDept does not look for either.
OrderPtr OrderMaker::transferDept(int32_t e, int32_t t, int32_t srcDeptId, int32_t destCompId) {
    return make(TRANSFER_DEPT, e, t, srcDeptId, destCompId);
}
// numDepts is stored as passed and is not compared with the length of depts. The order fills all
// four key slots of its row.
OrderPtr OrderMaker::repositionComp(int32_t e, int32_t t, int32_t destX, int32_t destY, int32_t numDepts,
                                    const Depts& depts) {
    return make(REPOSITION_COMP, e, t, destX, destY, numDepts, depts);
}
// numPct comes before deptId. Both are INT, so fill would not notice an exchange.
OrderPtr OrderMaker::corporatePR(int32_t e, int32_t t, int32_t numPct, int32_t deptId) {
    return make(CORPORATE_PR, e, t, numPct, deptId);
}
OrderPtr OrderMaker::adCampaign(int32_t e, int32_t t, const Depts& depts) { return make(AD_CAMPAIGN, e, t, depts); }
// auction must stay a bool: passed as an int it would be tagged INT and fill would throw.
OrderPtr OrderMaker::createIdea(int32_t e, int32_t t, int32_t deptId, bool auction) {
    return make(CREATE_IDEA, e, t, deptId, auction);
}
OrderPtr OrderMaker::releaseSource(int32_t e, int32_t t, int32_t deptId) { return make(RELEASE_SOURCE, e, t, deptId); }
OrderPtr OrderMaker::buildQALab(int32_t e, int32_t t, int32_t deptId) { return make(BUILD_QA_LAB, e, t, deptId); }
// The destination company precedes deptId here, as parentCompId and comp2Id do in restructureCorp
// and swapExecs.
OrderPtr OrderMaker::moveExec(int32_t e, int32_t t, int32_t destCompId, int32_t deptId) {
    return make(MOVE_EXEC, e, t, destCompId, deptId);
}
OrderPtr OrderMaker::execTraining(int32_t e, int32_t t, int32_t numXPs, int32_t deptId, int32_t targetExecId) {
    return make(EXEC_TRAINING, e, t, numXPs, deptId, targetExecId);
}
OrderPtr OrderMaker::restructureCorp(int32_t e, int32_t t, int32_t parentCompId, int32_t deptId) {
    return make(RESTRUCTURE_CORP, e, t, parentCompId, deptId);
}
OrderPtr OrderMaker::swapExecs(int32_t e, int32_t t, int32_t comp2Id, int32_t deptId) {
    return make(SWAP_EXECS, e, t, comp2Id, deptId);
}
// Carries neither "deptId" nor "depts", so adding it to an OrderSet marks no department as used.
OrderPtr OrderMaker::hireOutsideFirm(int32_t e, int32_t t, int32_t LPs, int32_t enemyCorpId) {
    return make(HIRE_OUTSIDE_FIRM, e, t, LPs, enemyCorpId);
}
OrderPtr OrderMaker::findProspect(int32_t e, int32_t t, int32_t numProspects, int32_t deptId) {
    return make(FIND_PROSPECT, e, t, numProspects, deptId);
}
// deptId leads here, while in findProspect it comes second.
OrderPtr OrderMaker::hireProspect(int32_t e, int32_t t, int32_t deptId, int32_t newExecId) {
    return make(HIRE_PROSPECT, e, t, deptId, newExecId);
}
OrderPtr OrderMaker::stealExec(int32_t e, int32_t t, int32_t deptId, int32_t enemyExecId, int32_t offerAmount) {
    return make(STEAL_EXEC, e, t, deptId, enemyExecId, offerAmount);
}
OrderPtr OrderMaker::fireExec(int32_t e, int32_t t, int32_t deptId) { return make(FIRE_EXEC, e, t, deptId); }
OrderPtr OrderMaker::dueDiligence(int32_t e, int32_t t, int32_t deptId) { return make(DUE_DILIGENCE, e, t, deptId); }
OrderPtr OrderMaker::buyBackStock(int32_t e, int32_t t, int32_t deptId, int32_t multiplier) {
    return make(BUY_BACK_STOCK, e, t, deptId, multiplier);
}
OrderPtr OrderMaker::poisonPill(int32_t e, int32_t t, int32_t deptId, int32_t targetDeptId) {
    return make(POISON_PILL, e, t, deptId, targetDeptId);
}
OrderPtr OrderMaker::acquireCompany(int32_t e, int32_t t, int32_t deptId, int32_t enemyCompId, int32_t bid) {
    return make(ACQUIRE_COMPANY, e, t, deptId, enemyCompId, bid);
}
OrderPtr OrderMaker::researchLawsuit(int32_t e, int32_t t, int32_t deptId, int32_t enemyCompId) {
    return make(RESEARCH_LAWSUIT, e, t, deptId, enemyCompId);
}
OrderPtr OrderMaker::sue(int32_t e, int32_t t, int32_t enemyCompId) { return make(SUE, e, t, enemyCompId); }
// The second key is "enemyCorpIdx", whereas hireOutsideFirm stores "enemyCorpId"; a lookup under
// one name does not find the other.
OrderPtr OrderMaker::legalDefense(int32_t e, int32_t t, int32_t LPs, int32_t enemyCorpIdx) {
    return make(LEGAL_DEFENSE, e, t, LPs, enemyCorpIdx);
}
OrderPtr OrderMaker::legalScrutiny(int32_t e, int32_t t, int32_t deptId) { return make(LEGAL_SCRUTINY, e, t, deptId); }
OrderPtr OrderMaker::clearScrutiny(int32_t e, int32_t t, int32_t deptId) { return make(CLEAR_SCRUTINY, e, t, deptId); }
OrderPtr OrderMaker::researchDefense(int32_t e, int32_t t, int32_t deptId, int32_t enemyCorpIdx) {
    return make(RESEARCH_DEFENSE, e, t, deptId, enemyCorpIdx);
}
// tiles is tagged POINTS and held by shared pointer, so the caller's vector and the order's are
// the same object.
OrderPtr OrderMaker::establishPatent(int32_t e, int32_t t, int32_t deptId, const Tiles& tiles) {
    return make(ESTABLISH_PATENT, e, t, deptId, tiles);
}
OrderPtr OrderMaker::disputePatent(int32_t e, int32_t t, int32_t deptId, const Tiles& tiles) {
    return make(DISPUTE_PATENT, e, t, deptId, tiles);
}
OrderPtr OrderMaker::patentRuling(int32_t e, int32_t t, const Depts& depts) { return make(PATENT_RULING, e, t, depts); }
OrderPtr OrderMaker::securityForce(int32_t e, int32_t t, int32_t deptId) { return make(SECURITY_FORCE, e, t, deptId); }
OrderPtr OrderMaker::bodyguards(int32_t e, int32_t t, int32_t deptId) { return make(BODYGUARDS, e, t, deptId); }
OrderPtr OrderMaker::lockdown(int32_t e, int32_t t, int32_t deptId) { return make(LOCKDOWN, e, t, deptId); }
OrderPtr OrderMaker::purge(int32_t e, int32_t t, int32_t deptId, int32_t targetDeptId) {
    return make(PURGE, e, t, deptId, targetDeptId);
}
// The amount precedes the target department, the reverse of theft. With 4, 500, 9 after the first
// two arguments, this stores deptId 4, cashAmount 500 and targetDeptId 9.
OrderPtr OrderMaker::sabotage(int32_t e, int32_t t, int32_t deptId, int32_t cashAmount, int32_t targetDeptId) {
    return make(SABOTAGE, e, t, deptId, cashAmount, targetDeptId);
}
OrderPtr OrderMaker::firebomb(int32_t e, int32_t t, int32_t deptId, int32_t cashAmount) {
    return make(FIREBOMB, e, t, deptId, cashAmount);
}
OrderPtr OrderMaker::caseComp(int32_t e, int32_t t, int32_t deptId) { return make(CASE, e, t, deptId); }
// The target department precedes the amount, so the same three values are passed here as 4, 9,
// 500.
OrderPtr OrderMaker::theft(int32_t e, int32_t t, int32_t deptId, int32_t targetDeptId, int32_t cashAmount) {
    return make(THEFT, e, t, deptId, targetDeptId, cashAmount);
}
OrderPtr OrderMaker::blackmail(int32_t e, int32_t t, int32_t deptId, int32_t targetExecId) {
    return make(BLACKMAIL, e, t, deptId, targetExecId);
}
OrderPtr OrderMaker::infiltrateBodyguard(int32_t e, int32_t t, int32_t deptId) {
    return make(INFILTRATE_GRD, e, t, deptId);
}
OrderPtr OrderMaker::bribeExec(int32_t e, int32_t t, int32_t deptId, int32_t cashAmount, int32_t targetExecId) {
    return make(BRIBE_EXEC, e, t, deptId, cashAmount, targetExecId);
}
OrderPtr OrderMaker::infiltrateCompany(int32_t e, int32_t t, int32_t deptId, int32_t cashAmount) {
    return make(INFILTRATE_COMP, e, t, deptId, cashAmount);
}
OrderPtr OrderMaker::assassinate(int32_t e, int32_t t, int32_t deptId, int32_t cashAmount, int32_t targetExecId) {
    return make(ASSASSINATE, e, t, deptId, cashAmount, targetExecId);
}
OrderPtr OrderMaker::kidnapExec(int32_t e, int32_t t, int32_t deptId, int32_t cashAmount, int32_t targetExecId) {
    return make(KIDNAP_EXEC, e, t, deptId, cashAmount, targetExecId);
}
// Here targetExecId comes second, while bribeExec, assassinate and kidnapExec put it last, after
// cashAmount.
OrderPtr OrderMaker::frameExec(int32_t e, int32_t t, int32_t deptId, int32_t targetExecId, int32_t flawNum) {
    return make(FRAME_EXEC, e, t, deptId, targetExecId, flawNum);
}
OrderPtr OrderMaker::investigate(int32_t e, int32_t t, int32_t deptId, int32_t targetExecId) {
    return make(INVESTIGATE, e, t, deptId, targetExecId);
}
// The last two arguments change places to follow the table row, and as both are INT the type check
// could not reveal a slip. leakEvidence(3, 8, 12, 2) gives mExecId 3, mTargetCompId -1, targetCorp
// 2 and deptId 12; the 8 is dropped.
OrderPtr OrderMaker::leakEvidence(int32_t e, int32_t, int32_t deptId, int32_t targetCorp) {
    return make(LEAK_EVIDENCE, e, -1, targetCorp, deptId);
}
// The three flags share the type BOOL, so only their position tells falseWall, virus and damage
// apart.
OrderPtr OrderMaker::firewall(int32_t e, int32_t t, int32_t deptId, bool falseWall, bool virus, bool damage) {
    return make(FIREWALL, e, t, deptId, falseWall, virus, damage);
}
OrderPtr OrderMaker::networkFirewall(int32_t e, int32_t t, const Depts& depts) {
    return make(NETWORK_FIREWALL, e, t, depts);
}
OrderPtr OrderMaker::changePasswords(int32_t e, int32_t t, int32_t deptId) {
    return make(CHANGE_PASSWORDS, e, t, deptId);
}
OrderPtr OrderMaker::securePasswords(int32_t e, int32_t t, int32_t deptId) {
    return make(SECURE_PASSWORDS, e, t, deptId);
}
// The order id is VIRUS_SCAN although the maker is called virusSweep.
OrderPtr OrderMaker::virusSweep(int32_t e, int32_t t, int32_t deptId) { return make(VIRUS_SCAN, e, t, deptId); }
OrderPtr OrderMaker::scope(int32_t e, int32_t t, int32_t deptId) { return make(SCOPE, e, t, deptId); }
// The department is stored as "targetDeptId", so OrderSet::markDept leaves its mUsed flag alone.
// The same holds for dataBomb, insertVirus and lockout.
OrderPtr OrderMaker::dataRun(int32_t e, int32_t t, int32_t targetDeptId, int32_t srcCompId, int32_t ccId) {
    return make(DATA_RUN, e, t, targetDeptId, srcCompId, ccId);
}
OrderPtr OrderMaker::dataBomb(int32_t e, int32_t t, int32_t targetDeptId, int32_t srcCompId, int32_t ccId) {
    return make(DATA_BOMB, e, t, targetDeptId, srcCompId, ccId);
}
OrderPtr OrderMaker::insertVirus(int32_t e, int32_t t, int32_t targetDeptId, int32_t srcCompId, int32_t ccId,
                                 int32_t virusType) {
    return make(SIMPLE_VIRUS, e, t, targetDeptId, srcCompId, ccId, virusType);
}
OrderPtr OrderMaker::lockout(int32_t e, int32_t t, int32_t targetDeptId, int32_t srcCompId, int32_t ccId) {
    return make(LOCKOUT, e, t, targetDeptId, srcCompId, ccId);
}
// Unlike the makers just above, it takes no department: srcCompId is the first key.
OrderPtr OrderMaker::destroyFirewall(int32_t e, int32_t t, int32_t srcCompId, int32_t ccId) {
    return make(DESTROY_FIREWALL, e, t, srcCompId, ccId);
}

}  // namespace vrk::ge
