/*
 * Judges and carries out a player's orders on companies and departments: building, closing,
 * moving, buying back stock, marketing and research. Each handler that goes through finish has one
 * shape: it resolves the orderer and the objects named by ids in the order, works out the cost,
 * collects named conditions, and passes them to finish together with a lambda that holds the
 * effect. The lambdas use pointers and slots that only the conditions vouch for, so they rely on
 * running only when all conditions hold. The order of steps inside a lambda matters too, as later
 * steps count what earlier ones left. buildNewCompany and dueDiligence spell the same sequence out
 * by hand.
 */
#include "vrk/ge/RegularOrders.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Value.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/CriminalOrders.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/Orderer.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge {

using platform::Value;
using CC = CompanyConstants;
using namespace resolver;

namespace {

// The market likes a leaner corporation: the price rises by 1 / (departments left), in
// single precision; with none left it takes the cap.
void leanerStock(Corporation& corp) {
    const int32_t left = corp.getNumDepts();
    const float price = static_cast<float>(corp.getStockPrice());
    // The corporation is counted after the department has gone, so this has to follow removeDept.
    // With 4 departments left a price of 100 becomes (1/4 + 1) * 100 = 125, and with 1 left it
    // doubles. Zero is handled apart because it would be the divisor.
    corp.setStockPrice(left == 0 ? Corporation::MAX_STOCK_PRICE
                                 : platform::num::f2i((1.0f / static_cast<float>(left) + 1.0f) * price));
}

}  // namespace

// The price of a product is one idea of the corporation, not money. That is why finish gets -1 as
// the cost, as it does in the other orders here that call no pay.
bool RegularOrders::buildProduct(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    Preconditions conds;
    conds.check("Available idea", o.corp.getNumIdeas() > 0);
    conds.check(CAN_EXPAND, o.company.canExpand());
    finish(order, o, conds, execute, -1, [&] {
        o.company.addDept(CC::PRODUCT);
        o.corp.removeIdea();
        o.company.resetVisibility();
    });
    return conds.allHold();
}

bool RegularOrders::buildDept(int32_t type, const std::shared_ptr<Order>& order, bool execute) {
    Company* company = registry().getObjectAs<Company>(order->mTargetCompId);
    // An id that names no company ends the order before there are any conditions or a record, even
    // when execute is set.
    if (!company) return false;
    const Orderer o = ordererOf(order, *company);
    // The price depends on the company and the department type and is then adjusted for the
    // executive. The same value is checked against the funds, paid and passed to finish, so the
    // three cannot differ.
    const int32_t cost = OrderCosts::modifyCost(company->costOfNewDept(type), &o.exec);
    Preconditions conds;
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check(CAN_EXPAND, company->canAddDept(type));
    // An empty company cannot grow through this order; a company made by buildNewCompany has its
    // first department before it is placed.
    conds.check("Invalid company", company->getNumDepts() > 0);
    finish(order, o, conds, execute, cost, [&] {
        company->addDept(type);
        pay(o, cost);
        company->resetVisibility();
    });
    return conds.allHold();
}

// Founds a company on a tile. The order itself carries the result: the machine that runs it first
// creates the company and puts it in the parameters under NEW_COMPANY_KEY, and a machine that
// receives the order with that key filled adopts the stored company instead of making a second
// one.
bool RegularOrders::buildNewCompany(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    QLZState& state = required(dynamic_cast<QLZState*>(Mgr::getGameState()), "no game state");
    const int32_t deptType = param(*order, "deptType");
    const int32_t x = param(*order, "destX");
    const int32_t y = param(*order, "destY");
    const int32_t owner = o.company.getOwner();
    const Corporation* execCorp = o.exec.getCorp();
    const int32_t cost = OrderCosts::modifyCost(OrderCosts::getBaseCost(Order::BUILD_NEW_COMPANY), &o.exec);
    const Market* market = state.getMarket();
    // Off the board nothing further is asked of the network or the market.
    const bool onBoard = market && market->getTile(x, y);
    Preconditions conds;
    conds.check("Valid network path", onBoard && state.canPlaceCompany(owner, x, y));
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check("Num companies < 10", o.corp.getNumCompanies() < 10);
    conds.check("Valid location", onBoard && execCorp && market->canAddCompany(execCorp->getIndex(), x, y));
    // The type comes from the order's parameters and goes straight to addDept below, so it is held
    // to the range from PRODUCT up to, but not including, NUM_DEPT_TYPES.
    conds.require(deptType >= CC::PRODUCT && deptType < CC::NUM_DEPT_TYPES);
    o.order.description(&o.exec);
    if (!conds.allHold()) conds.report();
    Company* made = nullptr;
    if (conds.allHold() && execute) {
        pay(o, cost);
        const Value stored = order->mParams->getWithKey(Value(NEW_COMPANY_KEY));
        std::shared_ptr<Company> company;
        if (stored.isNull()) {
            Company* fresh = registry().getObjectAs<Company>(state.createCompany(owner));
            if (!fresh) throw platform::IllegalStateException("no new company for seat " + std::to_string(owner));
            // Shares ownership with the pointer that already manages the company. A new shared_ptr
            // built from the raw pointer would start a second count and delete the company twice.
            company = std::static_pointer_cast<Company>(fresh->shared_from_this());
            company->addDept(deptType);
            order->mParams->addWithKey(Value(NEW_COMPANY_KEY), Value(company));
        } else {
            company = stored.as<Company>();
            if (!company) throw platform::NullPointerException("\"" + std::string(NEW_COMPANY_KEY) + "\" holds no company");
            // Its departments too, so that later orders can name them here as there.
            company->reregister();
            // It comes as the first machine sent it, after the order: with that machine's
            // record of this order, which is filed again below.
            company->getHistory()->clearHistory();
            // createCompany is told the owner's seat, but a company that came with the order has
            // not been through it here, so it is handed to the executive's corporation explicitly.
            required(o.exec.getCorp(), "the executive has no corporation").gainOwnershipOf(company.get());
        }
        made = company.get();
        if (!state.placeCompany(owner, x, y, made, false))
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "buildNewCompany(): company " + std::to_string(made->getID()) + " was not placed");
        Order::success();
    }
    // From here on an executed order gets a record whether or not it was allowed. For a refused
    // one made is still null, so the record carries neither the new company value nor a
    // destination company.
    if (!execute) return conds.allHold();
    auto record = Order::recordHistory(order, conds.allHold(), cost, made);
    if (made) {
        record->mValue = NEW_COMPANY_VALUE;
        record->setDestCompID(made->getID());
    }
    record->mDestTileX = static_cast<int8_t>(x);
    record->mDestTileY = static_cast<int8_t>(y);
    return conds.allHold();
}

// Closes one department of the ordering company and settles what hung on it: hush money, the stock
// price, visibility and the points that belong to the department's kind.
bool RegularOrders::downsizeDept(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t deptNo = param(*order, "deptNo");
    // Only a department of the order's own company can go.
    const int32_t slot = o.company.indexOf(deptNo);
    // The lookup is judged by its result: a slot without a department shows as NO_DEPT, which
    // fails the first condition below. The type is kept in a local because the slot no longer
    // holds this department once it is removed, and the steps after that still ask for it.
    const int32_t type = o.company.getDeptTypeAt(slot);
    Preconditions conds;
    conds.check("Valid index", type != CC::NO_DEPT);
    // Only the combination is refused. Under lawyer bloat other departments may still go, and
    // without it a legal department may.
    conds.check("!Legal || !Lawyer bloat", !(o.corp.isLawyerBloat() && type == CC::LEGAL));
    auto record = finish(order, o, conds, execute, -1, [&] {
        const Dept& dept = *o.company.getDeptAt(slot);
        // Closing a security department that holds hush money sets off a scandal over that amount,
        // with the company's owner as perpetrator. This has to come before removeDept, since dept
        // refers to the department that is about to go.
        if (type == CC::SECURITY && dept.mHushMoney > 0) {
            Evidence left;
            left.mHushMoney = dept.mHushMoney;
            left.mPerpetrator = static_cast<int8_t>(o.company.getOwner());
            CriminalOrders::scandal(left, o.order, 0);
        }
        o.company.removeDept(slot);
        leanerStock(o.corp);
        o.company.resetVisibility();
        // deadCC is told of each computer core that is closed, but the hacking points are wiped
        // only with the last one: going from 2 cores to 1 keeps them, going from 1 to 0 clears
        // them.
        if (type == CC::COMPUTER_CORE) {
            if (auto* state = dynamic_cast<QLZState*>(Mgr::getGameState())) state->deadCC();
            if (o.company.getNumDepts(CC::COMPUTER_CORE) == 0) o.company.setHackingPts(0);
        }
        if (type == CC::LEGAL && o.company.getNumDepts(CC::LEGAL) == 0) o.company.setLegalPts(0);
    });
    if (record) record->setSrcDeptType(type);
    return conds.allHold();
}

// Moves a department between two companies of one corporation, for a fee. What depends on the
// department goes along: the executive with an admin department, and the stored points with the
// last computer core or legal department.
bool RegularOrders::transferDept(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    Company& src = o.company;
    // Only a department of the source can move.
    const int32_t slot = src.indexOf(param(*order, "srcDeptId"));
    const int32_t type = src.getDeptTypeAt(slot);
    Company* dest = registry().getObjectAs<Company>(param(*order, "destCompId"));
    const int32_t cost = OrderCosts::modifyCost(OrderCosts::getBaseCost(Order::TRANSFER_DEPT), &o.exec);
    Preconditions conds;
    conds.check("Valid dept. index", type != CC::NO_DEPT);
    conds.check(CAN_EXPAND, dest && dest->canAddDept(type));
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(cost));
    // Holds in every case, so moving the last department out of a company is not refused here.
    conds.check("Not destroying a company", true);
    // The admin department of the headquarters stays where it is; an admin department of another
    // company may move and takes its executive along.
    conds.check("Not CEO's Admin", !(src.isHQ() && type == CC::ADMIN));
    // The destination is another company of the same corporation.
    const bool ownDest = dest && dest != &src && dest->getCorp() == &o.corp;
    conds.require(ownDest);
    auto record = finish(order, o, conds, execute, cost, [&] {
        // The destination takes the department before the source gives it up. If addDept refuses,
        // the throw comes while the source still has its department and before anything is paid.
        if (!dest->addDept(*src.getDeptAt(slot)))
            throw platform::IllegalStateException("company " + std::to_string(dest->getID()) +
                                                  " could not take the department");
        src.removeDept(slot);
        if (type == CC::ADMIN) {
            // Detached from the source before being attached to the destination, so the executive
            // is not held by both. A source without an executive moves just the department.
            if (Executive* exec = src.getExecutive()) {
                src.removeExecutive();
                dest->addExecutive(exec);
            }
        }
        // Counted after the removal. A source that still has a core keeps its points; one that
        // gave up its last passes them on. They are added to the destination first, because
        // setting the source to 0 loses the number.
        if (type == CC::COMPUTER_CORE && src.getNumDepts(CC::COMPUTER_CORE) == 0) {
            dest->addHackingPts(src.getHackingPts());
            src.setHackingPts(0);
        }
        if (type == CC::LEGAL && src.getNumDepts(CC::LEGAL) == 0) {
            dest->addLegalPts(src.getLegalPts());
            src.setLegalPts(0);
        }
        pay(o, cost);
        src.resetVisibility();
        dest->resetVisibility();
    });
    if (!record) return conds.allHold();
    // A refused order can get here without a destination, which is recorded as -1.
    record->setDestCompID(dest ? dest->getID() : -1);
    record->setSrcCompanyID(src.getID());
    record->setSrcDeptType(type);
    // The second entry is also written for a refused order, as long as the destination belongs to
    // the same corporation. Its success code is then -1 instead of 0.
    if (ownDest) {
        // The destination's own view of the move; the order ends linked to it.
        auto mirror = std::make_shared<HistoryObject>();
        mirror->init(order);
        mirror->setSuccess(conds.allHold() ? 0 : -1);
        mirror->mCost = cost;
        // Source and destination are swapped against the record above, so each company's history
        // names the other one as the destination.
        mirror->setDestCompID(src.getID());
        mirror->setSrcCompanyID(dest->getID());
        mirror->setSrcDeptType(type);
        dest->addHistory(mirror);
    }
    return conds.allHold();
}

// ---- Acquisitions ---------------------------------------------------------------------------------------

namespace {

// The order's "deptId": an acquisitions department of the company, not used this round.
Dept* unusedAcquisitions(const Order& order, const Company& company) {
    Dept* dept = registry().getObjectAs<Dept>(param(order, "deptId"));
    // Each failed test gives null, which the callers turn into the single condition UNUSED_ACQ.
    // The company test stops an order from spending a department of someone else's company.
    return dept && dept->mType == CC::ACQUISITIONS && !dept->mUsed && dept->mCompany == &company ? dept : nullptr;
}

}  // namespace

// Spends an acquisitions department of the executive's own company to make the target company
// visible to that company's owner. Own company and target come from different places: the first
// from the executive, the second from the order.
bool RegularOrders::dueDiligence(const std::shared_ptr<Order>& order, bool execute) {
    Executive& exec =
        required(registry().getObjectAs<Executive>(order->mExecId), "no executive " + std::to_string(order->mExecId));
    Company& own = required(exec.getCompany(), "executive " + std::to_string(exec.getID()) + " has no company");
    Company& target = required(registry().getObjectAs<Company>(order->mTargetCompId),
                               "no company " + std::to_string(order->mTargetCompId));
    Orderer o = ordererOf(order, own);
    Dept* dept = unusedAcquisitions(*order, own);
    Preconditions conds;
    conds.check(UNUSED_ACQ, dept != nullptr);
    o.order.description(&o.exec);
    if (!conds.allHold()) conds.report();
    if (!execute) return conds.allHold();
    if (conds.allHold()) {
        dept->mUsed = true;
        target.setVisibleTo(own.getOwner());
        Order::success();
    }
    const std::shared_ptr<HistoryObject> r = Order::recordHistory(order, conds.allHold(), -1, &target);
    r->mSrcPlayer = static_cast<int8_t>(o.corp.getIndex());
    // The target may belong to no corporation, and then -1 stands for the player.
    r->mDestPlayer = static_cast<int16_t>(target.getCorp() ? target.getCorp()->getIndex() : -1);
    return conds.allHold();
}

// Buys shares in lots of 100 and lifts the price by a tenth per lot. At a price of 50 and a
// multiplier of 3 the cost before adjustment is 100 * 50 * 3 = 15000, and the price becomes 50 *
// 130 / 100 = 65.
bool RegularOrders::buyBackStock(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t multiplier = param(*order, "multiplier");
    // Worked out in 64 bits: a huge multiplier must not wrap into an affordable cost.
    const int64_t wanted = int64_t{100} * o.corp.getStockPrice() * multiplier;
    const bool inRange = multiplier >= 1 && wanted <= INT32_MAX;
    // The cast happens only when the amount fits in 32 bits. Otherwise the cost is a mere filler
    // of 0, and inRange in the conditions keeps it from passing as affordable.
    const int32_t cost = inRange ? OrderCosts::modifyCost(static_cast<int32_t>(wanted), &o.exec) : 0;
    Preconditions conds;
    conds.check(CAN_AFFORD_COST, inRange && o.corp.canAfford(cost));
    conds.check(UNUSED_ACQ, unusedAcquisitions(*order, o.company) != nullptr);
    conds.require(inRange);
    finish(order, o, conds, execute, cost, [&] {
        pay(o, cost);
        // Whole-number division drops the fraction: a price of 5 with a multiplier of 1 gives 550
        // / 100, which stays 5. The sum is kept in 64 bits until it has been capped.
        const int64_t price = int64_t{o.corp.getStockPrice()} * (100 + int64_t{10} * multiplier) / 100;
        o.corp.setStockPrice(static_cast<int32_t>(std::min<int64_t>(price, Corporation::MAX_STOCK_PRICE)));
    });
    return conds.allHold();
}

// Quadruples the upkeep of one of the company's own departments, products excepted, and uses up an
// acquisitions department for it.
bool RegularOrders::poisonPill(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t slot = o.company.indexOf(param(*order, "targetDeptId"));
    Dept* dept = unusedAcquisitions(*order, o.company);
    Preconditions conds;
    // A department of another company has no slot here: the pill is refused.
    conds.check("Index is not Product", slot >= 0 && o.company.getDeptTypeAt(slot) != CC::PRODUCT);
    conds.check(UNUSED_ACQ, dept != nullptr);
    const auto record = finish(order, o, conds, execute, -1, [&] {
        o.company.quadrupleUpkeep(slot);
        dept->mUsed = true;
    });
    if (record) record->setDestCompID(order->mTargetCompId);
    return conds.allHold();
}

// PENDING-WIRING: the takeover (best link, absorption) is not there yet.
bool RegularOrders::acquireExecute(const std::shared_ptr<Order>& order, bool /*execute*/) {
    throw platform::IllegalStateException("RegularOrders.acquireExecute is not available yet (company " +
                                          std::to_string(order ? order->mTargetCompId : -1) + ")");
}

// ---- Marketing and research ---------------------------------------------------------------

bool RegularOrders::corporatePR(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t pct = param(*order, "numPct");
    // Multiplied in 64 bits and clamped: a huge percentage costs INT32_MAX instead of wrapping to
    // a small sum, and a negative one gives 0 and is refused by the pct condition below.
    const int32_t base = static_cast<int32_t>(std::clamp<int64_t>(int64_t{PR_COST_PER_PCT} * pct, 0, INT32_MAX));
    const int32_t cost = OrderCosts::modifyCost(base, &o.exec);
    Dept* dept = unusedDept(o, "deptId", CC::MARKETING);
    Preconditions conds;
    conds.require(pct >= 1);
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check(UNUSED_DEPT, dept != nullptr);
    finish(order, o, conds, execute, cost, [&] {
        // 50 percent gives a factor of 1.5, so a price of 40 becomes 60. The percentage itself has
        // no upper limit here; the cost is what holds it down.
        const float rise = static_cast<float>(pct) * 0.01f + 1.0f;
        o.corp.setStockPrice(platform::num::f2i(rise * static_cast<float>(o.corp.getStockPrice())));
        pay(o, cost);
        dept->mUsed = true;
    });
    return conds.allHold();
}

bool RegularOrders::majorAdCampaign(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const std::span<const int32_t> depts = intArray(*order, "depts");
    const int32_t cost = OrderCosts::modifyCost(OrderCosts::getBaseCost(Order::AD_CAMPAIGN), &o.exec);
    Preconditions conds;
    // The list of departments comes from the order, so ownership is settled here, apart from the
    // test further down for type and use.
    conds.require(allOwn(o, depts));
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check("4 Unused depts / correct type", Order::testUsed(depts, CC::MARKETING) >= AD_CAMPAIGN_DEPTS);
    conds.check("Comp has products", o.company.getNumProducts() > 0);
    finish(order, o, conds, execute, cost, [&] {
        pay(o, cost);
        o.company.setAdCampaign(true);
        // The whole list is passed on, not just the first AD_CAMPAIGN_DEPTS of it.
        Order::markUsed(depts);
    });
    return conds.allHold();
}

bool RegularOrders::createIdea(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t cost = OrderCosts::modifyCost(OrderCosts::getBaseCost(Order::CREATE_IDEA), &o.exec);
    Dept* dept = unusedDept(o, "deptId", CC::RES_AND_DEV);
    Preconditions conds;
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check(UNUSED_DEPT, dept != nullptr);
    finish(order, o, conds, execute, cost, [&] {
        pay(o, cost);
        // The order's auction flag decides who holds the idea: the company when it is set, the
        // corporation otherwise. buildProduct draws on the corporation's ideas.
        if (order->mParams->getBooleanWithKey(Value("auction")))
            o.company.addIdea(true);
        else
            o.corp.addIdea();
        dept->mUsed = true;
    });
    return conds.allHold();
}

bool RegularOrders::releaseSource(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    Preconditions conds;
    conds.check("Company has products", o.company.getNumProducts() > 0);
    // The research department is only tested for; its pointer is not kept because the effect does
    // not need it.
    conds.check(UNUSED_DEPT, unusedDept(o, "deptId", CC::RES_AND_DEV) != nullptr);
    // The department stays free and the executive learns nothing.
    auto record = finish(order, o, conds, execute, -1, [&] { o.company.setSourceReleased(true); });
    if (record) record->setDestCompID(o.company.getID());
    return conds.allHold();
}

bool RegularOrders::buildQALab(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t cost = OrderCosts::modifyCost(OrderCosts::getBaseCost(Order::BUILD_QA_LAB), &o.exec);
    Dept* dept = unusedDept(o, "deptId", CC::RES_AND_DEV);
    Preconditions conds;
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check(UNUSED_DEPT, dept != nullptr);
    // The lab belongs to the company, and the research department that built it is used up for the
    // round.
    auto record = finish(order, o, conds, execute, cost, [&] {
        pay(o, cost);
        o.company.addQALab();
        dept->mUsed = true;
    });
    if (record) record->setDestCompID(o.company.getID());
    return conds.allHold();
}

}  // namespace vrk::ge
