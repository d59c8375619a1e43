/*
 * Resolves the legal orders of a game round and settles the lawsuits that grow from them. Each
 * order method reads its order, gathers preconditions and hands finish() a lambda holding the
 * effect, then answers whether the conditions hold. researchLawsuit opens a suit on the
 * corporation's list, sue puts it in progress, and processLawsuit weighs its attack points against
 * the defence points that legalDefense and hireOutsideFirm add per party. The effects dereference
 * departments, companies and tiles without testing them again, so they depend on the conditions
 * having held first.
 */
#include "vrk/ge/resolve/LegalOrders.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Value.h"
#include "platform/Collections.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/resolve/Orderer.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/resolve/RegularOrders.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/VRKPoint.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Severance.h"

namespace vrk::ge::resolve {

using CC = CompanyConstants;
using platform::Value;

namespace {

// The parties a corporation keeps defence points against.
bool isDefenceParty(int32_t party) {
    // Seats run from 0 to MAX_PLAYERS - 1; the justice department has an index of its own and is
    // accepted beside them. Testing this first keeps any other number in an order from being used
    // as a party index.
    return (party >= 0 && party < QLZState::MAX_PLAYERS) || party == QLZState::JUSTICE_DEPT;
}

std::shared_ptr<HistoryObject> againstParty(std::shared_ptr<HistoryObject> record, int32_t party) {
    // A null record passes through untouched, so callers can wrap the result of finish() directly.
    if (record) record->mDestPlayer = static_cast<int16_t>(party);
    return record;
}

// The seat the executive's corporation holds; the ordering corporation's for an executive
// without one.
int32_t execSeat(const Orderer& o) { return o.exec.getCorp() ? o.exec.getCorp()->getIndex() : o.corp.getIndex(); }

// The tiles an order names; none when the list holds something else than points.
std::optional<std::vector<util::VRKPoint>> tilesOf(const Order& order) {
    std::vector<util::VRKPoint> tiles;
    // A missing entry, or one that is not a list, gives an empty vector, which is a valid order
    // for zero tiles. Only a list with a wrong element gives nullopt, and patentOrder refuses
    // that.
    const auto list = order.mParams->getWithKey(Value("tiles")).tryAs<platform::Vector>();
    if (!list) return tiles;
    for (const Value& v : list->items()) {
        const auto p = v.tryAs<util::VRKPoint>();
        // One wrong element rejects the whole list, so no part of a malformed order is carried
        // out.
        if (!p) return std::nullopt;
        tiles.push_back(*p);
    }
    return tiles;
}

// A legal department's standing task: the department drops its former one, takes this one
// and is used this round.
void takeTask(Dept& dept, void (Dept::*set)(bool), int32_t target) {
    // The old flags must go before the new one is set: the other way round, the task just given
    // would be wiped with them.
    dept.clearLegalFlags();
    (dept.*set)(true);
    // What the number means depends on the task flag: a party index for defence research, a
    // company id for scrutiny and suit research.
    dept.mTargetId = target;
    dept.mUsed = true;
}

// What ESTABLISH_PATENT and DISPUTE_PATENT share: the legal department, the tiles (all on
// the board) and 50 legal points per tile, which the order's company must hold and the
// department's company pays (the same company when the department stands in the order's).
// The tile work runs on the board when executing; then the executive learns, the
// department's company pays and the department is done.
template <class TileWork>
bool patentOrder(const std::shared_ptr<Order>& order, bool execute, const char* deptCond, TileWork&& work) {
    const Orderer o = ordererOf(order);
    Market& market = required(QLZState::get().getMarket(), "no market");
    const auto tiles = tilesOf(*order);
    // A malformed list counts as zero tiles, so the charge can be worked out before the conditions
    // refuse the order. Three tiles at 50 points each give a charge of 150.
    const int32_t n = tiles ? static_cast<int32_t>(tiles->size()) : 0;
    const int32_t charge = LegalOrders::PTS_PER_TILE * n;
    Dept* dept = unusedDept(o, "deptId", CC::LEGAL);
    Preconditions conds;
    // The null test comes first because the bounds test reads the list. An empty list passes, as
    // all_of holds for no elements. Once this holds, the tile work can use the coordinates on the
    // market without checking them.
    conds.require(tiles && std::all_of(tiles->begin(), tiles->end(),
                                       [&](const util::VRKPoint& p) { return market.coordsInBounds(p.x, p.y); }));
    conds.check(deptCond, dept != nullptr);
    conds.check(LegalOrders::ENOUGH_LEGAL_PTS, o.company.getLegalPts() >= charge);
    finish(order, o, conds, execute, charge, [&] {
        for (const util::VRKPoint& p : *tiles) work(o, market, p);
        // Half a point per tile, rounded down: 5 tiles teach 2, a single tile nothing. The count
        // is of tiles named, whether or not the work changed them.
        o.exec.addExperience(n / 2, order->mParams.get());
        // The full charge is due even for tiles the work left alone, such as one that
        // establishPatent reports it can't patent.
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
    // Read once, before anything changes: the amount taken from the company, the defence points
    // and the experience below all rest on this same number.
    const int32_t pts = o.company.getLegalPts();
    // The whole stock of points is turned in, at a base price of a quarter of it in cash. With 200
    // points the base is 50, which modifyCost then adjusts for the executive.
    const int32_t cost = OrderCosts::modifyCost(pts * 25 / 100, &o.exec);
    Preconditions conds;
    conds.require(isDefenceParty(party) && pts >= 0);
    conds.check("Comp being sued by target corp", true);
    conds.check(ENOUGH_LEGAL_PTS, true);
    conds.check("Corp can afford cost", o.corp.canAfford(cost));
    againstParty(finish(order, o, conds, execute, pts / 2,
                        [&] {
                            o.corp.spendCash(cost);
                            o.company.addLegalPts(-pts);
                            // Half the points arrive as defence, rounded down: 200 become 100, and
                            // 5 become 2. They stay with the corporation against this one party
                            // until a suit by that party ends in judge().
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
    // No defence points are added here; the order only gives the department its standing task,
    // with the party as target.
    againstParty(finish(order, o, conds, execute, TASK_RECORD_COST,
                        [&] { takeTask(*dept, &Dept::setResearchDefense, party); }),
                 party);
    return conds.allHold();
}

bool LegalOrders::hireOutsideFirm(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    // The party comes under the key "enemyCorpId" here, while legalDefense and researchDefense
    // read "enemyCorpIdx". The value is used as a party index in all three.
    const int32_t party = param(*order, "enemyCorpId");
    // A negative request becomes 0 points and a large one is cut to MAX_FIRM_PTS, so the cost
    // follows the points really delivered and cannot turn negative through the order's parameter.
    const int32_t pts = std::clamp(param(*order, "LPs"), 0, MAX_FIRM_PTS);
    const int32_t cost = OrderCosts::modifyCost(FIRM_PRICE_PER_PT * pts, &o.exec);
    Preconditions conds;
    conds.require(isDefenceParty(party));
    conds.check(RegularOrders::CAN_AFFORD_COST, o.corp.canAfford(cost));
    againstParty(finish(
                     order, o, conds, execute, cost,
                     [&] {
                         pay(o, cost);
                         // Unlike legalDefense, the points are bought with cash alone: they arrive
                         // in full, and no company's legal points are touched.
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
    // The company under scrutiny is the order's own, not a rival: its id becomes the department's
    // target and the record's destination.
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
        // Two separate deductions: the department's company pays STAND_DOWN_PTS, and the order's
        // company loses one department's worth of legal points. When the department stands in the
        // order's company, both fall on it.
        dept->mCompany->addLegalPts(-STAND_DOWN_PTS);
        dept->clearLegalFlags();
        dept->mUsed = true;
        o.company.addLegalPts(-Company::legalPtsDept());
    });
    if (record) record->setDestCompID(o.company.getID());
    return conds.allHold();
}

bool LegalOrders::establishPatent(const std::shared_ptr<Order>& order, bool execute) {
    return patentOrder(order, execute, RegularOrders::UNUSED_DEPT,
                       [](const Orderer& o, Market& market, const util::VRKPoint& p) {
                           // Ownership is tested tile by tile during the work, not as a
                           // precondition, so one foreign tile is skipped and reported while the
                           // others still get their patent.
                           const bool own = market.getOwner(p.x, p.y) == o.company.getOwner();
                           Order::out(std::string(own ? "Patenting [" : "Can't patent [") + std::to_string(p.x) + "," +
                                      std::to_string(p.y) + "]");
                           if (own) market.setPatent(p.x, p.y, true);
                       });
}

bool LegalOrders::disputePatent(const std::shared_ptr<Order>& order, bool execute) {
    // Remembers which owners already had a headline in this order, so three disputed tiles of one
    // owner and one of another bring two headlines, not four. It is indexed by owner, hence the
    // range test before its use.
    std::array<bool, DISPUTED_OWNERS> told{};
    return patentOrder(order, execute, UNUSED_LEGAL, [&](const Orderer& o, Market& market, const util::VRKPoint& p) {
        if (!market.isPatented(p.x, p.y)) return;
        const int32_t owner = market.getOwner(p.x, p.y);
        // A patent nobody holds is nobody's to lose; the co-opting owner's stay.
        if (owner < 0 || owner >= DISPUTED_OWNERS || owner == o.exec.getCoOptedTo()) return;
        // Cleared before the headline test, so every further tile of the same owner loses its
        // patent too, only without more news.
        market.setPatent(p.x, p.y, false);
        if (told[static_cast<size_t>(owner)]) return;
        told[static_cast<size_t>(owner)] = true;
        auto headline = std::make_shared<Headline>(Headline::PATENT_DISP);
        headline->mExecId = o.exec.getID();
        headline->mSrcCorpIdx = execSeat(o);
        headline->mDestCorpIdx = owner;
        QLZState::get().sendHeadline(headline);
    });
}

bool LegalOrders::patentRuling(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const std::span<const int32_t> depts = intArray(*order, "depts");
    Market& market = required(QLZState::get().getMarket(), "no market");
    const int32_t cost = OrderCosts::modifyCost(OrderCosts::getBaseCost(Order::PATENT_RULING), &o.exec);
    Preconditions conds;
    // The departments must pass the ownership test as a whole, since the effect below marks each
    // listed one used and clears its flags.
    conds.require(allOwn(o, depts));
    conds.check(RegularOrders::CAN_AFFORD_COST, o.corp.canAfford(cost));
    // RULING_LEGALS is a minimum. Listing more departments is allowed, but all of them are used
    // up, and each adds one point of experience.
    conds.check("4 Unused legals", Order::testUsed(depts, CC::LEGAL) >= RULING_LEGALS);
    auto record = finish(order, o, conds, execute, cost, [&] {
        market.patentAll(util::VRKPoint(o.company.getX(), o.company.getY()));
        o.corp.spendCash(cost);
        Order::markUsed(depts);
        Order::clearAllFlags(depts);
        o.exec.addExperience(static_cast<int32_t>(depts.size()), order->mParams.get());
    });
    if (record) record->setDestCompID(o.company.getID());
    return conds.allHold();
}

// ---- Lawsuits ----------------------------------------------------------------------------------------

namespace {

// The record of an order without a cost keeps the cost field unset.
constexpr int32_t NO_COST = -1;

// Whether the executive was co-opted by the owner of the company his order acts against.
bool coOptedAgainst(const Orderer& o, const Company* target) {
    // Without a target the answer is false; the orders that ask have their own condition for a
    // missing company, so that case is still refused there.
    return target && o.exec.getCoOptedTo() == target->getOwner();
}

// The registered company the suit is against; null when the id names none.
Company* targetOf(const Lawsuit& suit) { return dynamic_cast<Company*>(registry().getObject(suit.mTargetCompany)); }

Corporation* defendantOf(const Lawsuit& suit) {
    // Null has two meanings here: the id names no registered company, or the company has no
    // corporation. getAttackPts and getDefensePts treat both alike.
    const Company* target = targetOf(suit);
    return target ? target->getCorp() : nullptr;
}

// Files the suit: the corporation pays, the target and its corporation know they are sued,
// and everybody hears of it. Everything that may fail is worked out before anything changes.
void file(const Orderer& o, Company& enemy, Lawsuit& suit, int32_t cost) {
    const int32_t seat = execSeat(o);
    // A startup has no corporation to notify, so only the company itself is marked as sued.
    Corporation* sued = enemy.getOwner() == Corporation::STARTUP ? nullptr : &corpOf(enemy);
    auto headline = std::make_shared<Headline>(Headline::LAWSUIT_FILED);
    headline->mSrcCorpIdx = o.company.getOwner();
    headline->mDestCorpIdx = enemy.getOwner();
    headline->mIntParam1 = suit.mResearchPts;
    headline->mIntParam2 =
        required(QLZState::get().getMarket(), "no market").getInfringementOn(enemy.getID(), o.company.getOwner());
    // The headline shows both sides' points as they stand at filing. judge() works them out
    // afresh, so points gained in between still count in the verdict.
    headline->mStockPct = LegalOrders::getAttackPts(suit, seat);
    headline->mNumTurns = LegalOrders::getDefensePts(suit, seat);
    pay(o, cost);
    // The suit stays on the corporation's list; filing only marks it in progress and starts its
    // count of turns at zero.
    suit.mInProgress = true;
    suit.mTurnsInProgress = 0;
    enemy.setBeingSued(true);
    if (sued) sued->setBeingSuedBy(seat, true);
    QLZState::get().sendHeadline(headline);
}

// The verdict's record on the target company.
void recordVerdict(int32_t orderId, Company& target) {
    auto record = std::make_shared<HistoryObject>();
    record->init(orderId, Order::LEGAL_LAYER, target.getID());
    target.addHistory(record);
}

// Severance: a headquarters loses every branch below it; any other company leaves with
// everything below it.
void sever(Company& target) {
    Node* node = target.getNode();
    if (!node) {
        VRK_DEBUG(LegalOrders::CNAME, LegalOrders::DEBUG_LEVEL,
                  "processLawsuit(): company " + std::to_string(target.getID()) + " has no network node to sever");
        return;
    }
    // A headquarters is not cut off itself, only its children are. A company that is neither a
    // headquarters nor below a parent has no link to cut, and nothing happens.
    if (target.isHQ()) {
        const auto children = node->next;  // severing empties the slots
        for (Node* child : children)
            if (child) Severance::severBranch(node, child);
    } else if (node->parent) {
        Severance::severBranch(node->parent, node);
    }
}

// The party that sues: a seat's corporation, or the justice department of the calamities.
class Plaintiff {
public:
    // After construction at least one of the two pointers is set, and the methods below rely on
    // it: where one is null they use the other untested. An index that fits neither throws, which
    // processLawsuit catches and logs.
    Plaintiff(QLZState& state, int32_t index) : mIndex(index) {
        if (index == QLZState::JUSTICE_DEPT)
            mJustice = state.getCalamities();
        else
            mCorp = state.getCorp(index);
        if (!mJustice && !mCorp)
            throw platform::IllegalArgumentException("no plaintiff with index " + std::to_string(index));
    }
    // The suit leaves the plaintiff's list (a seat's research departments drop it too).
    void drop(const Lawsuit& suit) const {
        if (mCorp)
            mCorp->removeLawsuit(suit);
        else
            mJustice->removeLawsuit(&suit);
    }
    // A seat's weighted points; the justice department's research points as they stand.
    int32_t attack(const Lawsuit& suit) const {
        // The justice department has no market share to compare, and getAttackPts would look for a
        // corporation in its seat, so its points skip that weighting.
        return mCorp ? LegalOrders::getAttackPts(suit, mIndex) : suit.mResearchPts;
    }
    // A thrown-out suit turns against the plaintiff: the defendant gains the margin in a
    // suit against the seat's headquarters, or as countersuit points against the justice
    // department. False, and nothing gained, when there is nobody to countersue or nothing
    // to aim at.
    bool countersue(Corporation* defendant, int32_t pts) const {
        if (!defendant) return false;
        if (mJustice) {
            mJustice->addCounterSuitPts(pts);
            return true;
        }
        const Company* hq = mCorp->getHQ();
        if (!hq) return false;
        // The points join a suit the defendant already has against that headquarters. Only when
        // the call answers false is a new suit opened with them, so the points are not counted
        // twice.
        if (!defendant->addPtsToSuit(hq->getID(), pts)) {
            auto suit = std::make_shared<Lawsuit>();
            suit->mTargetCompany = hq->getID();
            suit->mResearchPts = pts;
            defendant->addLawsuit(suit);
        }
        return true;
    }
    void collect(int32_t damages) const {
        // Damages won by the justice department go to nobody: the defendant still pays, but no
        // corporation's cash rises.
        if (mCorp) mCorp->addCash(damages);
    }

private:
    int32_t mIndex;
    Corporation* mCorp = nullptr;
    Calamities* mJustice = nullptr;
};

void judge(int32_t index, Lawsuit& suit) {
    using LO = LegalOrders;
    QLZState& state = QLZState::get();
    const Plaintiff plaintiff(state, index);
    Company* target = targetOf(suit);
    if (!target) {
        // The suit's target may no longer be registered. Dropping the suit here keeps it from
        // coming up again, and no headline is sent.
        VRK_DEBUG(LO::CNAME, LO::DEBUG_LEVEL,
                  "processLawsuit(): the suit of " + std::to_string(index) + " against id " +
                      std::to_string(suit.mTargetCompany) + " names no registered company; dropped");
        plaintiff.drop(suit);
        return;
    }
    Corporation* defendant = target->getCorp();
    // Both totals are taken before the verdict changes anything, since ending the suit sets the
    // defence points to 0. A company without a corporation defends with 0.
    const int32_t attack = plaintiff.attack(suit);
    const int32_t defence = defendant ? defendant->getDefensePts(index) : 0;
    const int32_t r = attack - defence;
    VRK_DEBUG(LO::CNAME, LO::DEBUG_LEVEL,
              "processLawsuit() result: " + std::to_string(attack) + " - " + std::to_string(defence) + " = " +
                  std::to_string(r));
    auto headline = std::make_shared<Headline>();
    headline->mSrcCorpIdx = index;
    headline->mDestCorpIdx = defendant ? defendant->getIndex() : Corporation::STARTUP;

    // The margin picks the outcome. Above DEFENSE_WINS and up to STALEMATE the suit goes on, and
    // both sides keep their points for the next hearing; anything outside that band ends it.
    if (r > LO::DEFENSE_WINS && r <= LO::STALEMATE) {
        // Sets the mark again in case the end of another suit against the same company has cleared
        // it.
        target->setBeingSued(true);
        headline->mEventId = Headline::LAWSUIT_CONT;
        headline->mIntParam1 = attack;
        headline->mIntParam2 = defence;
    } else {
        target->setBeingSued(false);
        if (defendant) {
            // The defence is spent whichever side wins, so a later suit by the same plaintiff
            // meets only points gathered after this one.
            defendant->setDefensePts(index, 0);
            defendant->setBeingSuedBy(index, false);
        }
        // The suit leaves the list before the consequences are worked out; from here on only the
        // margin and the pointers fetched earlier are used, not the suit.
        plaintiff.drop(suit);
        if (r <= LO::DEFENSE_WINS) {
            headline->mEventId = Headline::SUIT_THROWN_OUT;
            // The order of the tests matters: countersue() changes the game, so it runs only when
            // the margin is low enough. The headline then tells whether a countersuit really came
            // about. The margin is negated, so a result of -120 hands over 120 points.
            headline->mCondition = r <= LO::COUNTERSUIT && plaintiff.countersue(defendant, -r);
            recordVerdict(Order::LOSE_LAWSUIT, *target);
        } else {
            // Every win costs damages in proportion to the margin, and the harsher verdicts below
            // come on top. A corporation pays for its company; a company without one pays from its
            // own cash.
            const int32_t damages = LO::DAMAGES_PER_PT * r;
            if (defendant)
                defendant->spendCash(damages);
            else
                target->addCash(-damages);
            plaintiff.collect(damages);
            headline->mStockPct = damages;
            recordVerdict(Order::WIN_LAWSUIT, *target);
            // The steps rise with the margin: damages alone, then an injunction, then severance. A
            // company without a corporation stops at the injunction however large the margin.
            if (r <= LO::PLAINTIFF_WINS) {
                headline->mEventId = Headline::SUIT_JUDGEMENT;
            } else if (r <= LO::INJUNCTION || !defendant) {
                headline->mEventId = Headline::SUIT_INJUNCTION;
                target->setInjunction();
            } else {
                headline->mEventId = Headline::SUIT_SEVERANCE;
                sever(*target);
            }
        }
    }
    state.sendHeadline(headline);
    // Owners are worked out again after every hearing, even one that goes on. This stands last so
    // that it sees the injunction or the severed network.
    required(state.getMarket(), "no market").calcOwners();
}

}  // namespace

bool LegalOrders::researchLawsuit(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    Company* enemy = companyNamed(*order, ENEMY_COMP);
    Dept* dept = unusedDept(o, "deptId", CC::LEGAL);
    Preconditions conds;
    conds.check(TARGET_COMP_EXISTS, enemy != nullptr);
    conds.check(UNUSED_LEGAL, dept != nullptr);
    conds.require(!coOptedAgainst(o, enemy));
    auto record = finish(order, o, conds, execute, NO_COST, [&] {
        // A second order against the same company reuses the suit already on the list and keeps
        // its points; only the department's task is new. A fresh suit gets no points from this
        // order.
        if (!o.corp.hasSuitAgainst(enemy->getID())) {
            auto suit = std::make_shared<Lawsuit>();
            suit->mTargetCompany = enemy->getID();
            o.corp.addLawsuit(suit);
        }
        takeTask(*dept, &Dept::setResearchSuit, enemy->getID());
    });
    if (record) {
        record->mSrcPlayer = static_cast<int8_t>(execSeat(o));
        record->setDestCompID(enemy ? enemy->getID() : -1);
    }
    return conds.allHold();
}

bool LegalOrders::sue(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    Company* enemy = companyNamed(*order, ENEMY_COMP);
    const int32_t cost = OrderCosts::modifyCost(OrderCosts::getBaseCost(Order::SUE), &o.exec);
    // Held as a shared pointer for the whole order, so the suit outlives the call to file(). It is
    // there only if the corporation already has a suit against this company, which researchLawsuit
    // can open.
    const std::shared_ptr<Lawsuit> suit = enemy ? o.corp.getSuitAgainst(enemy->getID()) : nullptr;
    Preconditions conds;
    conds.check(TARGET_COMP_EXISTS, enemy != nullptr);
    conds.check(RegularOrders::CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check(HAS_SUIT, suit != nullptr);
    conds.check(SUIT_READY, suit && suit->mResearchPts >= Corporation::SUIT_READY_PTS);
    conds.require(!coOptedAgainst(o, enemy));
    // A company under legal scrutiny cannot be sued: the order holds but takes no effect.
    const bool blocked = enemy && enemy->isUnderScrutiny();
    auto record = finish(
        order, o, conds, execute, cost,
        [&] {
            // Payment happens inside file(), so a blocked order costs no cash and leaves the suit
            // as it was, free to be filed in a later round.
            if (!blocked) file(o, *enemy, *suit, cost);
        },
        enemy);
    if (record) {
        // A success value of -1 marks the blocked case in the record, while the method still
        // answers true if the preconditions hold.
        if (blocked) record->setSuccess(-1);
        record->setDestCompID(enemy ? enemy->getID() : -1);
        record->mDestPlayer = static_cast<int16_t>(enemy ? enemy->getOwner() : -1);
    }
    return conds.allHold();
}

int32_t LegalOrders::getAttackPts(const Lawsuit& suit, int32_t plaintiff) {
    // With no defendant corporation the defaults leave the research points unchanged: 100 * points
    // / 100.
    int32_t multiplier = 100;
    int32_t bonus = 0;
    if (const Corporation* defendant = defendantOf(suit)) {
        QLZState& state = QLZState::get();
        const Corporation& suer =
            required(state.getCorp(plaintiff), "no corporation in seat " + std::to_string(plaintiff));
        // A bigger defendant makes the suit stronger, a bigger plaintiff weakens it. With 200
        // research points, shares of 30 for the defendant and 50 for the plaintiff, and an
        // infringement of 3, the multiplier is 80 and the bonus 300, so the attack is 80 * 500 /
        // 100 = 400.
        multiplier = 100 + defendant->getMarketSharePct() - suer.getMarketSharePct();
        bonus = 100 * required(state.getMarket(), "no market").getInfringementOn(suit.mTargetCompany, plaintiff);
    }
    return multiplier * (suit.mResearchPts + bonus) / 100;
}

int32_t LegalOrders::getDefensePts(const Lawsuit& suit, int32_t plaintiff) {
    const Corporation* defendant = defendantOf(suit);
    return defendant ? defendant->getDefensePts(plaintiff) : 0;
}

void LegalOrders::processLawsuit(int32_t plaintiff, const std::shared_ptr<Lawsuit>& suit) {
    // A failure in one suit is logged and does not reach the caller, so it cannot stop the suits
    // after it. Nothing is rolled back: changes judge() made before the exception stay.
    try {
        if (!suit) throw platform::NullPointerException("no lawsuit");
        judge(plaintiff, *suit);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "Exception in processLawsuit(): " + platform::describe(e));
    }
}

}  // namespace vrk::ge::resolve
