/*
 * Binds each order id to the function that resolves it, in one constant table whose position is
 * the id. The compiler checks the table for misplaced rows and for rows without a resolver, so a
 * lookup at run time needs only a range test. find() gives the whole row, while the world gets
 * resolverOf(), which reduces the row to its bare function, along with the handlers for an
 * acquisition and a lawsuit. install() hands these three over and must run before the world
 * resolves its first order.
 */
#include "vrk/ge/resolve/OrderResolvers.h"

#include <array>

#include "vrk/ge/resolve/CriminalOrders.h"
#include "vrk/ge/resolve/HackingOrders.h"
#include "vrk/ge/resolve/LegalOrders.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderResolution.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/resolve/RegularOrders.h"

namespace vrk::ge::resolve {

namespace {

using OC = OrderConstants;
using Entry = OrderResolvers::Entry;

// The department-building resolver takes the type to build first: the order id is that
// type. Wire those entries as &withDeptType<&RegularOrders::buildDept>.
template <bool (*Build)(int32_t, const std::shared_ptr<Order>&, bool)>
bool withDeptType(const std::shared_ptr<Order>& order, bool execute) {
    // The builder is a template argument, so each instance is a plain function with the signature
    // of Entry::resolve and its address can stand in a constexpr table. An order with the id
    // BUILD_LEGAL thus ends in buildDept(OC::BUILD_LEGAL, order, execute). The order must not be
    // null, since its id is read here.
    return Build(order->mOrderNum, order, execute);
}

// Indexed by order id, grouped by resolver class. A null resolver is not built yet.
constexpr std::array<Entry, OC::NUM_ORDERS> TABLE = {{
    {OC::BUILD_PRODUCT, "RegularOrders.buildProduct", &RegularOrders::buildProduct},
    {OC::BUILD_MARKETING, "RegularOrders.buildDept", &withDeptType<&RegularOrders::buildDept>},
    {OC::BUILD_RnD, "RegularOrders.buildDept", &withDeptType<&RegularOrders::buildDept>},
    {OC::BUILD_ADMIN, "RegularOrders.buildDept", &withDeptType<&RegularOrders::buildDept>},
    {OC::BUILD_HR, "RegularOrders.buildDept", &withDeptType<&RegularOrders::buildDept>},
    {OC::BUILD_ACQ, "RegularOrders.buildDept", &withDeptType<&RegularOrders::buildDept>},
    {OC::BUILD_LEGAL, "RegularOrders.buildDept", &withDeptType<&RegularOrders::buildDept>},
    {OC::BUILD_SECURITY, "RegularOrders.buildDept", &withDeptType<&RegularOrders::buildDept>},
    {OC::BUILD_COMP_CORE, "RegularOrders.buildDept", &withDeptType<&RegularOrders::buildDept>},
    {OC::BUILD_NEW_COMPANY, "RegularOrders.buildNewCompany", &RegularOrders::buildNewCompany},
    {OC::DOWNSIZE_DEPT, "RegularOrders.downsizeDept", &RegularOrders::downsizeDept},
    {OC::TRANSFER_DEPT, "RegularOrders.transferDept", &RegularOrders::transferDept},
    {OC::REPOSITION_COMP, "RegularOrders.repositionComp", &RegularOrders::repositionComp},
    {OC::CORPORATE_PR, "RegularOrders.corporatePR", &RegularOrders::corporatePR},
    {OC::AD_CAMPAIGN, "RegularOrders.majorAdCampaign", &RegularOrders::majorAdCampaign},
    {OC::CREATE_IDEA, "RegularOrders.createIdea", &RegularOrders::createIdea},
    {OC::RELEASE_SOURCE, "RegularOrders.releaseSource", &RegularOrders::releaseSource},
    {OC::BUILD_QA_LAB, "RegularOrders.buildQALab", &RegularOrders::buildQALab},
    {OC::MOVE_EXEC, "RegularOrders.moveExec", &RegularOrders::moveExec},
    {OC::EXEC_TRAINING, "RegularOrders.execTraining", &RegularOrders::execTraining},
    {OC::RESTRUCTURE_CORP, "RegularOrders.restructureCorp", &RegularOrders::restructureCorp},
    {OC::SWAP_EXECS, "RegularOrders.swapExecs", &RegularOrders::swapExecs},

    {OC::HIRE_OUTSIDE_FIRM, "LegalOrders.hireOutsideFirm", &LegalOrders::hireOutsideFirm},

    {OC::FIND_PROSPECT, "RegularOrders.findProspect", &RegularOrders::findProspect},
    {OC::HIRE_PROSPECT, "RegularOrders.hireProspect", &RegularOrders::hireProspect},
    {OC::STEAL_EXEC, "RegularOrders.stealExec", &RegularOrders::stealExec},
    {OC::FIRE_EXEC, "RegularOrders.fireExec", &RegularOrders::fireExec},
    {OC::DUE_DILIGENCE, "RegularOrders.dueDiligence", &RegularOrders::dueDiligence},
    {OC::BUY_BACK_STOCK, "RegularOrders.buyBackStock", &RegularOrders::buyBackStock},
    {OC::POISON_PILL, "RegularOrders.poisonPill", &RegularOrders::poisonPill},
    {OC::ACQUIRE_COMPANY, "RegularOrders.acquireCompany", &RegularOrders::acquireCompany},

    {OC::RESEARCH_LAWSUIT, "LegalOrders.researchLawsuit", &LegalOrders::researchLawsuit},
    {OC::SUE, "LegalOrders.sue", &LegalOrders::sue},
    {OC::LEGAL_DEFENSE, "LegalOrders.legalDefense", &LegalOrders::legalDefense},
    {OC::LEGAL_SCRUTINY, "LegalOrders.legalScrutiny", &LegalOrders::legalScrutiny},
    {OC::CLEAR_SCRUTINY, "LegalOrders.clearScrutiny", &LegalOrders::clearScrutiny},
    {OC::RESEARCH_DEFENSE, "LegalOrders.researchDefense", &LegalOrders::researchDefense},
    {OC::ESTABLISH_PATENT, "LegalOrders.establishPatent", &LegalOrders::establishPatent},
    {OC::DISPUTE_PATENT, "LegalOrders.disputePatent", &LegalOrders::disputePatent},
    {OC::PATENT_RULING, "LegalOrders.patentRuling", &LegalOrders::patentRuling},

    {OC::SECURITY_FORCE, "CriminalOrders.securityForce", &CriminalOrders::securityForce},
    {OC::BODYGUARDS, "CriminalOrders.bodyguards", &CriminalOrders::bodyguards},
    {OC::LOCKDOWN, "CriminalOrders.lockdown", &CriminalOrders::lockdown},
    {OC::PURGE, "CriminalOrders.purge", &CriminalOrders::purge},
    {OC::SABOTAGE, "CriminalOrders.sabotage", &CriminalOrders::sabotage},
    {OC::FIREBOMB, "CriminalOrders.firebomb", &CriminalOrders::firebomb},
    {OC::CASE, "CriminalOrders.caseComp", &CriminalOrders::caseComp},
    {OC::THEFT, "CriminalOrders.theft", &CriminalOrders::theft},
    {OC::BLACKMAIL, "CriminalOrders.blackmail", &CriminalOrders::blackmail},
    {OC::INFILTRATE_GRD, "CriminalOrders.infiltrateBodyguard", &CriminalOrders::infiltrateBodyguard},
    {OC::BRIBE_EXEC, "CriminalOrders.bribeExec", &CriminalOrders::bribeExec},
    {OC::INFILTRATE_COMP, "CriminalOrders.infiltrateCompany", &CriminalOrders::infiltrateCompany},
    {OC::ASSASSINATE, "CriminalOrders.assassinateExec", &CriminalOrders::assassinateExec},
    {OC::KIDNAP_EXEC, "CriminalOrders.kidnapExec", &CriminalOrders::kidnapExec},
    {OC::FRAME_EXEC, "CriminalOrders.frameExec", &CriminalOrders::frameExec},
    {OC::INVESTIGATE, "CriminalOrders.investigateExec", &CriminalOrders::investigateExec},
    {OC::LEAK_EVIDENCE, "CriminalOrders.leakEvidence", &CriminalOrders::leakEvidence},

    {OC::FIREWALL, "HackingOrders.firewall", &HackingOrders::firewall},
    {OC::NETWORK_FIREWALL, "HackingOrders.networkFirewall", &HackingOrders::networkFirewall},
    {OC::CHANGE_PASSWORDS, "HackingOrders.changePasswords", &HackingOrders::changePasswords},
    {OC::SECURE_PASSWORDS, "HackingOrders.securePasswords", &HackingOrders::securePasswords},
    {OC::VIRUS_SCAN, "HackingOrders.virusScan", &HackingOrders::virusScan},
    {OC::SCOPE, "HackingOrders.scope", &HackingOrders::scope},
    {OC::DATA_RUN, "HackingOrders.dataRun", &HackingOrders::dataRun},
    {OC::DATA_BOMB, "HackingOrders.dataBomb", &HackingOrders::dataBomb},
    {OC::SIMPLE_VIRUS, "HackingOrders.insertVirus", &HackingOrders::insertVirus},
    {OC::LOCKOUT, "HackingOrders.lockout", &HackingOrders::lockout},
    {OC::DESTROY_FIREWALL, "HackingOrders.destroyFirewall", &HackingOrders::destroyFirewall},
}};

// Compares each row's id with its position. A row left out shifts those behind it: without
// HIRE_OUTSIDE_FIRM, position 22 would hold FIND_PROSPECT, whose id is 23, and the check fails. A
// row missing at the end is caught too, because the array fills the gap with a zeroed entry whose
// id 0 differs from its position.
constexpr bool indexedById() {
    for (int32_t i = 0; i < OC::NUM_ORDERS; ++i)
        if (TABLE[static_cast<size_t>(i)].orderNum != i) return false;
    return true;
}
// find() indexes the table without looking at orderNum, so a misplaced row would run another
// kind's resolver; the build stops here instead. A new order kind needs its row at the place of
// its id.
static_assert(indexedById(), "the resolver table is indexed by order id");

// The id check lets a row through that has the right id but a null function, so the functions are
// tested separately. Because this holds at compile time, an entry returned by find() can be called
// without a null test of its resolver.
constexpr bool everyKindResolved() {
    for (const Entry& entry : TABLE)
        if (!entry.resolve) return false;
    return true;
}
static_assert(everyKindResolved(), "every order kind has its resolver");

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and is not the
// caller's to free.
const Entry* OrderResolvers::find(int32_t orderNum) {
    // Both bounds are tested while the id is still signed: cast to size_t, -1 would become a huge
    // index. NUM_ORDERS itself is already one past the last row.
    if (orderNum < 0 || orderNum >= OC::NUM_ORDERS) return nullptr;
    return &TABLE[static_cast<size_t>(orderNum)];
}

namespace {
// Has the shape OrderResolution expects of a lookup, a function from id to function, so the world
// needs to know nothing of Entry. An id outside the table comes back as null, which here means an
// unknown order and not an unbuilt one.
OrderResolution::Resolve resolverOf(int32_t orderNum) {
    const Entry* entry = OrderResolvers::find(orderNum);
    return entry ? entry->resolve : nullptr;
}

// The three functions are matched by position: the lookup by id, then the handler for an
// acquisition, then the one for a filed suit. The last two are not found through the table, as
// they are no order kinds of their own.
constexpr OrderResolution RESOLUTION{&resolverOf, &RegularOrders::acquireExecute, &LegalOrders::processLawsuit};
}  // namespace

// Repeating the call passes the same constant again, so it changes nothing.
void OrderResolvers::install() { OrderResolution::install(RESOLUTION); }

}  // namespace vrk::ge::resolve
