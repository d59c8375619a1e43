#pragma once

#include <cstdint>
#include <memory>

#include "platform/Collections.h"
#include "vrk/ge/OrderConstants.h"

namespace vrk::ge {

class Order;

// The one place where orders are assembled. Every maker returns a new Order of its kind
// with mExecId and mTargetCompId set from its first two arguments and its further
// arguments stored in mParams under the kind's keys of OrderParams, in that table's order
// and with its types: int and bool as the map's int and boolean values, "depts" as an int
// array and "tiles" as a vector of board points (util::VRKPoint), both shared with the
// caller. Two calls give two orders with maps of their own.
//
// Makers check no values. A map keeps the first value added under a key, so the
// resolvers' later keys (dice rolls, "errCode") never replace a maker's. A null "depts"
// or "tiles" cannot be stored: the map raises NullPointerException.
//
// The nine department-building orders (BUILD_PRODUCT .. BUILD_COMP_CORE) have no maker of
// their own: their builders call baseOrder with the order id, and the order carries no
// parameters.
class OrderMaker : public OrderConstants {
public:
    static constexpr const char* CNAME = "OrderMaker";
    static constexpr int32_t DEBUG_LEVEL = 1;

    using Depts = std::shared_ptr<platform::IntArray>;
    using Tiles = std::shared_ptr<platform::Vector>;
    using OrderPtr = std::shared_ptr<Order>;

    OrderMaker() = delete;

    // An order of that id with an empty parameter map.
    static OrderPtr baseOrder(int32_t orderNum, int32_t execId, int32_t targetCompId);

    // Corporate.
    static OrderPtr buildNewCompany(int32_t execId, int32_t targetCompId, int32_t deptType, int32_t destX, int32_t destY);
    static OrderPtr downsizeDept(int32_t execId, int32_t targetCompId, int32_t deptNo);
    static OrderPtr transferDept(int32_t execId, int32_t targetCompId, int32_t srcDeptId, int32_t destCompId);
    // Marketing.
    static OrderPtr repositionComp(int32_t execId, int32_t targetCompId, int32_t destX, int32_t destY, int32_t numDepts,
                                   const Depts& depts);
    static OrderPtr corporatePR(int32_t execId, int32_t targetCompId, int32_t numPct, int32_t deptId);
    static OrderPtr adCampaign(int32_t execId, int32_t targetCompId, const Depts& depts);
    // Research.
    static OrderPtr createIdea(int32_t execId, int32_t targetCompId, int32_t deptId, bool auction);
    static OrderPtr releaseSource(int32_t execId, int32_t targetCompId, int32_t deptId);
    static OrderPtr buildQALab(int32_t execId, int32_t targetCompId, int32_t deptId);
    // Administration.
    static OrderPtr moveExec(int32_t execId, int32_t targetCompId, int32_t destCompId, int32_t deptId);
    static OrderPtr execTraining(int32_t execId, int32_t targetCompId, int32_t numXPs, int32_t deptId,
                                 int32_t targetExecId);
    static OrderPtr restructureCorp(int32_t execId, int32_t targetCompId, int32_t parentCompId, int32_t deptId);
    static OrderPtr swapExecs(int32_t execId, int32_t targetCompId, int32_t comp2Id, int32_t deptId);
    static OrderPtr hireOutsideFirm(int32_t execId, int32_t targetCompId, int32_t LPs, int32_t enemyCorpId);
    // Human resources.
    static OrderPtr findProspect(int32_t execId, int32_t targetCompId, int32_t numProspects, int32_t deptId);
    static OrderPtr hireProspect(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t newExecId);
    static OrderPtr stealExec(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t enemyExecId,
                              int32_t offerAmount);
    static OrderPtr fireExec(int32_t execId, int32_t targetCompId, int32_t deptId);
    // Acquisitions.
    static OrderPtr dueDiligence(int32_t execId, int32_t targetCompId, int32_t deptId);
    static OrderPtr buyBackStock(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t multiplier);
    static OrderPtr poisonPill(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t targetDeptId);
    static OrderPtr acquireCompany(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t enemyCompId,
                                   int32_t bid);
    // Legal.
    static OrderPtr researchLawsuit(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t enemyCompId);
    static OrderPtr sue(int32_t execId, int32_t targetCompId, int32_t enemyCompId);
    static OrderPtr legalDefense(int32_t execId, int32_t targetCompId, int32_t LPs, int32_t enemyCorpIdx);
    static OrderPtr legalScrutiny(int32_t execId, int32_t targetCompId, int32_t deptId);
    static OrderPtr clearScrutiny(int32_t execId, int32_t targetCompId, int32_t deptId);
    static OrderPtr researchDefense(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t enemyCorpIdx);
    static OrderPtr establishPatent(int32_t execId, int32_t targetCompId, int32_t deptId, const Tiles& tiles);
    static OrderPtr disputePatent(int32_t execId, int32_t targetCompId, int32_t deptId, const Tiles& tiles);
    static OrderPtr patentRuling(int32_t execId, int32_t targetCompId, const Depts& depts);
    // Security and crime.
    static OrderPtr securityForce(int32_t execId, int32_t targetCompId, int32_t deptId);
    static OrderPtr bodyguards(int32_t execId, int32_t targetCompId, int32_t deptId);
    static OrderPtr lockdown(int32_t execId, int32_t targetCompId, int32_t deptId);
    static OrderPtr purge(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t targetDeptId);
    static OrderPtr sabotage(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t cashAmount,
                             int32_t targetDeptId);
    static OrderPtr firebomb(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t cashAmount);
    static OrderPtr caseComp(int32_t execId, int32_t targetCompId, int32_t deptId);
    static OrderPtr theft(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t targetDeptId, int32_t cashAmount);
    static OrderPtr blackmail(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t targetExecId);
    static OrderPtr infiltrateBodyguard(int32_t execId, int32_t targetCompId, int32_t deptId);
    static OrderPtr bribeExec(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t cashAmount,
                              int32_t targetExecId);
    static OrderPtr infiltrateCompany(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t cashAmount);
    static OrderPtr assassinate(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t cashAmount,
                                int32_t targetExecId);
    static OrderPtr kidnapExec(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t cashAmount,
                               int32_t targetExecId);
    static OrderPtr frameExec(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t targetExecId,
                              int32_t flawNum);
    static OrderPtr investigate(int32_t execId, int32_t targetCompId, int32_t deptId, int32_t targetExecId);
    // Acts on a corporation, not a company: the second argument is ignored, mTargetCompId
    // is -1, and "targetCorp" is stored before "deptId".
    static OrderPtr leakEvidence(int32_t execId, int32_t ignored, int32_t deptId, int32_t targetCorp);
    // Hacking.
    static OrderPtr firewall(int32_t execId, int32_t targetCompId, int32_t deptId, bool falseWall, bool virus,
                             bool damage);
    static OrderPtr networkFirewall(int32_t execId, int32_t targetCompId, const Depts& depts);
    static OrderPtr changePasswords(int32_t execId, int32_t targetCompId, int32_t deptId);
    static OrderPtr securePasswords(int32_t execId, int32_t targetCompId, int32_t deptId);
    static OrderPtr virusSweep(int32_t execId, int32_t targetCompId, int32_t deptId);
    static OrderPtr scope(int32_t execId, int32_t targetCompId, int32_t deptId);
    static OrderPtr dataRun(int32_t execId, int32_t targetCompId, int32_t targetDeptId, int32_t srcCompId, int32_t ccId);
    static OrderPtr dataBomb(int32_t execId, int32_t targetCompId, int32_t targetDeptId, int32_t srcCompId, int32_t ccId);
    // SIMPLE_VIRUS for every virus type; the type travels in "virusType".
    static OrderPtr insertVirus(int32_t execId, int32_t targetCompId, int32_t targetDeptId, int32_t srcCompId,
                                int32_t ccId, int32_t virusType);
    static OrderPtr lockout(int32_t execId, int32_t targetCompId, int32_t targetDeptId, int32_t srcCompId, int32_t ccId);
    static OrderPtr destroyFirewall(int32_t execId, int32_t targetCompId, int32_t srcCompId, int32_t ccId);
};

}  // namespace vrk::ge
