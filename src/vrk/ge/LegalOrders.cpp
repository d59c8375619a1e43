/*
 * Resolves legal orders in one common shape: find the acting company, corporation and executive
 * with ordererOf(), gather the conditions in a Preconditions, then hand finish() an action that
 * changes the game. Each resolver returns whether its conditions held, in a trial as well as in an
 * execution. Orders aimed at a rival or a company stamp it on the record that finish() returns, if
 * there is one. The two tile orders share one template and differ in the work per tile and the
 * label of the department condition. Severing is separate: it walks a tree of companies and
 * detaches them from their corporation.
 */
#include "vrk/ge/LegalOrders.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Value.h"
#include "platform/Collections.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/Orderer.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/RegularOrders.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/VRKPoint.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/QLZState.h"

namespace vrk::ge {

namespace {
// A missing state and a state of another kind both end in the exception, because dynamic_cast
// gives null for either. Callers can therefore use the reference untested.
QLZState& gameState() {
    auto* state = dynamic_cast<QLZState*>(Mgr::getGameState());
    if (!state) throw platform::IllegalStateException("no game state of the game");
    return *state;
}
}  // namespace

void LegalOrders::severBranch(Node* parent, Node* child) {
    if (!parent || !child || !child->comp) return;
    for (Node* slot : parent->next) {
        if (slot && slot->comp && slot->comp->getID() == child->comp->getID()) {
            severNodeFromCorp(child);
            parent->removeChild(child);
            return;
        }
    }
}

void LegalOrders::severNodeFromCorp(Node* node) { severNodeFromCorp(node, 0); }

// Executive and ownership go on the way down, while the change to a startup waits until the
// children are done. For A with child B and grandchild C, ownership is lost in the order A, B, C
// and the startups arise in the order C, B, A. A node without a company changes nothing itself,
// but its children are still walked.
void LegalOrders::severNodeFromCorp(Node* node, int32_t depth) {
    if (!node) return;
    // The starting node has depth 0, so depth 64 is still accepted and 65 throws. Without the
    // limit a cycle would recurse until the stack ran out, since a child is taken off only after
    // its own walk returns.
    if (depth > MAX_BRANCH_DEPTH)
        throw platform::IllegalStateException("severNodeFromCorp(): the branch is deeper than " +
                                              std::to_string(MAX_BRANCH_DEPTH) + " nodes (a cycle?)");
    Company* c = node->comp;
    if (c) {
        // The executive enters the pool before the company lets go of it, and the observers are
        // told last, when the company no longer has one.
        if (Executive* e = c->getExecutive()) {
            gameState().addExecToPool(e);
            c->removeExecutive();
            c->updateObservers(platform::Value());
        }
        if (Corporation* corp = c->getCorp()) corp->loseOwnershipOf(c);
    }
    for (Node* k : node->next) {
        if (!k) continue;
        severNodeFromCorp(k, depth + 1);
        node->removeChild(k);
    }
    if (c) gameState().changeToStartup(c);
}

}  // namespace vrk::ge

namespace vrk::ge {

using namespace resolver;
using CC = CompanyConstants;
using platform::Value;

namespace {

// The parties a corporation keeps defence points against.
bool isDefenceParty(int32_t party) {
    // With seats 0..5 and the justice department at 8, the numbers 6 and 7 are refused, as is
    // anything negative.
    return (party >= 0 && party < QLZState::MAX_PLAYERS) || party == QLZState::JUSTICE_DEPT;
}

// Runs on what finish() returns, so the party is added after the order is resolved; a null record
// passes through. The cast to 16 bits loses nothing for a party that isDefenceParty() accepts.
std::shared_ptr<HistoryObject> againstParty(std::shared_ptr<HistoryObject> record, int32_t party) {
    if (record) record->mDestPlayer = static_cast<int16_t>(party);
    return record;
}

// The tiles an order names; none when the list holds something else than points.
std::optional<std::vector<util::VRKPoint>> tilesOf(const Order& order) {
    std::vector<util::VRKPoint> tiles;
    const auto list = order.mParams->getWithKey(Value("tiles")).tryAs<platform::Vector>();
    // An absent list, or a value that is no list, counts as zero tiles and not as an error. Only a
    // wrong element gives nullopt, which patentOrder() turns into a failed condition.
    if (!list) return tiles;
    for (const Value& v : list->items()) {
        const auto p = v.tryAs<util::VRKPoint>();
        if (!p) return std::nullopt;
        tiles.push_back(*p);
    }
    return tiles;
}

// A legal department's standing task: the department drops its former one, takes this one
// and is used this round.
void takeTask(Dept& dept, void (Dept::*set)(bool), int32_t target) {
    // Clearing has to come before the setter, or it could wipe the task just given. The meaning of
    // the target depends on the task: a party for a defence, a company id for scrutiny.
    dept.clearLegalFlags();
    (dept.*set)(true);
    dept.mTargetId = target;
    dept.mUsed = true;
}

// What ESTABLISH_PATENT and DISPUTE_PATENT share: the legal department, the tiles (all on
// the board) and 50 legal points of the department's company per tile. The tile work runs
// on the board when executing; then the executive learns, the company pays and the
// department is done.
template <class TileWork>
bool patentOrder(const std::shared_ptr<Order>& order, bool execute, const char* deptCond, TileWork&& work) {
    const Orderer o = ordererOf(order);
    Market& market = required(gameState().getMarket(), "no market");
    const auto tiles = tilesOf(*order);
    const int32_t n = tiles ? static_cast<int32_t>(tiles->size()) : 0;
    // The charge counts tiles as named, whether or not the work changes them: three tiles cost 150
    // points even if one is passed over. An unreadable list gives n = 0 here and fails the first
    // condition below.
    const int32_t charge = LegalOrders::PTS_PER_TILE * n;
    Dept* dept = unusedDept(o, "deptId", CC::LEGAL);
    Preconditions conds;
    conds.require(tiles && std::all_of(tiles->begin(), tiles->end(),
                                       [&](const util::VRKPoint& p) { return market.coordsInBounds(p.x, p.y); }));
    conds.check(deptCond, dept != nullptr);
    // Arguments are evaluated even when an earlier condition has failed, so the department needs
    // its own null test here. The points belong to the department's company, which may differ from
    // the order's company.
    conds.check(LegalOrders::ENOUGH_LEGAL_PTS, dept && dept->mCompany->getLegalPts() >= charge);
    // The action uses tiles and dept without a test and so relies on finish() running it only when
    // the conditions hold.
    finish(order, o, conds, execute, charge, [&] {
        for (const util::VRKPoint& p : *tiles) work(o, market, p);
        // Integer division: five tiles give 2 points of experience, a single tile gives none.
        o.exec.addExperience(n / 2, order->mParams.get());
        dept->mCompany->addLegalPts(-charge);
        dept->clearLegalFlags();
        dept->mUsed = true;
    });
    return conds.allHold();
}

}  // namespace

bool LegalOrders::legalDefense(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t party = param(*order, "enemyCorpIdx");
    const int32_t pts = o.company.getLegalPts();
    // The price is a quarter of the stock, rounded down, before the executive's modifier. A stock
    // of 350 gives 87 cash before the modifier and 175 defence points; an odd stock loses its half
    // point.
    const int32_t cost = OrderCosts::modifyCost(pts * 25 / 100, &o.exec);
    Preconditions conds;
    conds.require(isDefenceParty(party) && pts >= 0);
    conds.check("Comp being sued by target corp", true);
    conds.check(ENOUGH_LEGAL_PTS, true);
    conds.check("Corp can afford cost", o.corp.canAfford(cost));
    againstParty(finish(order, o, conds, execute, pts / 2,
                        [&] {
                            o.corp.spendCash(cost);
                            // Takes the amount read at the start, so the stock that was priced is
                            // the stock that is spent.
                            o.company.addLegalPts(-pts);
                            o.corp.addPtsToDefense(party, pts / 2);
                            o.exec.addExperience((cost + pts) / 100, order->mParams.get());
                        }),
                 party);
    return conds.allHold();
}

bool LegalOrders::researchDefense(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t party = param(*order, "enemyCorpIdx");
    Dept* dept = unusedDept(o, "deptId", CC::LEGAL);
    Preconditions conds;
    conds.require(isDefenceParty(party));
    conds.check(UNUSED_LEGAL, dept != nullptr);
    againstParty(finish(order, o, conds, execute, TASK_RECORD_COST,
                        [&] { takeTask(*dept, &Dept::setResearchDefense, party); }),
                 party);
    return conds.allHold();
}

bool LegalOrders::hireOutsideFirm(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t party = param(*order, "enemyCorpId");
    // An amount out of range is adjusted and not refused: 1500 becomes 1000, priced at 10000
    // before the executive's modifier, and a negative amount becomes 0. Clamping before the
    // multiplication also keeps the product small.
    const int32_t pts = std::clamp(param(*order, "LPs"), 0, MAX_FIRM_PTS);
    const int32_t cost = OrderCosts::modifyCost(FIRM_PRICE_PER_PT * pts, &o.exec);
    Preconditions conds;
    conds.require(isDefenceParty(party));
    conds.check(RegularOrders::CAN_AFFORD_COST, o.corp.canAfford(cost));
    againstParty(finish(
                     order, o, conds, execute, cost,
                     [&] {
                         pay(o, cost);
                         o.corp.addPtsToDefense(party, pts);
                     },
                     nullptr),
                 party);
    return conds.allHold();
}

bool LegalOrders::legalScrutiny(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    Dept* dept = unusedDept(o, "deptId", CC::LEGAL);
    Preconditions conds;
    conds.check(UNUSED_LEGAL, dept != nullptr);
    // The task targets the order's own company, and the same id goes on the record as its
    // destination.
    auto record = finish(order, o, conds, execute, TASK_RECORD_COST,
                         [&] { takeTask(*dept, &Dept::setScrutiny, o.company.getID()); });
    if (record) record->setDestCompID(o.company.getID());
    return conds.allHold();
}

bool LegalOrders::clearScrutiny(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    Dept* dept = unusedDept(o, "deptId", CC::LEGAL);
    Preconditions conds;
    conds.check(UNUSED_LEGAL, dept != nullptr);
    auto record = finish(order, o, conds, execute, TASK_RECORD_COST, [&] {
        // Two companies may pay here: the one the department stands in and the one the order acts
        // for. When they are the same, it bears both amounts.
        dept->mCompany->addLegalPts(-STAND_DOWN_PTS);
        dept->clearLegalFlags();
        dept->mUsed = true;
        o.company.addLegalPts(-CC::LEGAL_PTS_DEPT);
    });
    if (record) record->setDestCompID(o.company.getID());
    return conds.allHold();
}

bool LegalOrders::establishPatent(const std::shared_ptr<Order>& order, bool execute) {
    return patentOrder(order, execute, RegularOrders::UNUSED_DEPT,
                       [](const Orderer& o, Market& market, const util::VRKPoint& p) {
                           // Ownership is compared by the company's owner, so a tile held through
                           // another company of that owner qualifies. A foreign tile is only
                           // logged and leaves the other tiles unaffected.
                           const bool own = market.getOwner(p.x, p.y) == o.company.getOwner();
                           Order::out(std::string(own ? "Patenting [" : "Can't patent [") + std::to_string(p.x) + "," +
                                      std::to_string(p.y) + "]");
                           if (own) market.setPatent(p.x, p.y, true);
                       });
}

bool LegalOrders::disputePatent(const std::shared_ptr<Order>& order, bool execute) {
    // Lives for one call, so a later dispute tells the same owners again. Three patented tiles of
    // owners 2, 2 and 4 lose three patents but send two headlines.
    std::array<bool, DISPUTED_OWNERS> told{};
    return patentOrder(order, execute, UNUSED_LEGAL, [&](const Orderer& o, Market& market, const util::VRKPoint& p) {
        // Tested before the owner, so that losing nothing sends no headline. A tile named twice is
        // passed over the second time, its patent being gone already.
        if (!market.isPatented(p.x, p.y)) return;
        const int32_t owner = market.getOwner(p.x, p.y);
        // A patent nobody holds is nobody's to lose; the co-opting owner's stay.
        if (owner < 0 || owner >= DISPUTED_OWNERS || owner == o.exec.getCoOptedTo()) return;
        market.setPatent(p.x, p.y, false);
        // The range test above keeps this index within the array.
        if (told[static_cast<size_t>(owner)]) return;
        told[static_cast<size_t>(owner)] = true;
        auto headline = std::make_shared<Headline>(Headline::PATENT_DISP);
        headline->mExecId = o.exec.getID();
        // An executive with a corporation is reported under that one, otherwise under the ordering
        // corporation.
        headline->mSrcCorpIdx = o.exec.getCorp() ? o.exec.getCorp()->getIndex() : o.corp.getIndex();
        headline->mDestCorpIdx = owner;
        gameState().sendHeadline(headline);
    });
}

bool LegalOrders::patentRuling(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const std::span<const int32_t> depts = intArray(*order, "depts");
    Market& market = required(gameState().getMarket(), "no market");
    const int32_t cost = OrderCosts::modifyCost(OrderCosts::getBaseCost(Order::PATENT_RULING), &o.exec);
    Preconditions conds;
    conds.require(allOwn(o, depts));
    conds.check(RegularOrders::CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check("4 Unused legals", Order::testUsed(depts, CC::LEGAL) >= RULING_LEGALS);
    auto record = finish(order, o, conds, execute, cost, [&] {
        market.patentAll(util::VRKPoint(o.company.getX(), o.company.getY()));
        o.corp.spendCash(cost);
        Order::markUsed(depts);
        Order::clearAllFlags(depts);
        // Experience follows the number of departments named, not the required four: six named
        // give 6 points.
        o.exec.addExperience(static_cast<int32_t>(depts.size()), order->mParams.get());
    });
    if (record) record->setDestCompID(o.company.getID());
    return conds.allHold();
}

}  // namespace vrk::ge
