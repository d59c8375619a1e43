#include "vrk/ge/resolve/RegularOrders.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Value.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/resolve/CriminalOrders.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/resolve/Orderer.h"
#include "vrk/ge/Path.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge::resolve {

using platform::Value;
using CC = CompanyConstants;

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
    if (!company) return false;
    const Orderer o = ordererOf(order, *company);
    const int32_t cost = OrderCosts::modifyCost(company->costOfNewDept(type), &o.exec);
    Preconditions conds;
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check(CAN_EXPAND, company->canAddDept(type));
    conds.check("Invalid company", company->getNumDepts() > 0);
    finish(order, o, conds, execute, cost, [&] {
        company->addDept(type);
        pay(o, cost);
        company->resetVisibility();
    });
    return conds.allHold();
}

bool RegularOrders::buildNewCompany(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    QLZState& state = QLZState::get();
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
    conds.require(deptType >= CC::PRODUCT && deptType < CC::NUM_DEPT_TYPES);
    // The record goes to the company made, which only the effect knows.
    Record rec(cost);
    Company* made = nullptr;
    const auto record = finish(order, o.exec, conds, execute, [&] {
        pay(o, cost);
        const Value stored = order->mParams->getWithKey(Value(NEW_COMPANY_KEY));
        std::shared_ptr<Company> company;
        if (stored.isNull()) {
            Company* fresh = registry().getObjectAs<Company>(state.createCompany(owner));
            if (!fresh) throw platform::IllegalStateException("no new company for seat " + std::to_string(owner));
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
            corpOf(o.exec).gainOwnershipOf(company.get());
        }
        made = company.get();
        rec.affected = {made};
        if (!state.placeCompany(owner, x, y, made, false))
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "buildNewCompany(): company " + std::to_string(made->getID()) + " was not placed");
    }, rec);
    if (!record) return conds.allHold();
    if (made) {
        record->mValue = NEW_COMPANY_VALUE;
        record->setDestCompID(made->getID());
    }
    record->mDestTileX = static_cast<int8_t>(x);
    record->mDestTileY = static_cast<int8_t>(y);
    return conds.allHold();
}

bool RegularOrders::downsizeDept(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t deptNo = param(*order, "deptNo");
    // Only a department of the order's own company can go.
    const int32_t slot = o.company.indexOf(deptNo);
    const int32_t type = o.company.getDeptTypeAt(slot);
    Preconditions conds;
    conds.check("Valid index", type != CC::NO_DEPT);
    conds.check("!Legal || !Lawyer bloat", !(o.corp.isLawyerBloat() && type == CC::LEGAL));
    auto record = finish(order, o, conds, execute, -1, [&] {
        const Dept& dept = *o.company.getDeptAt(slot);
        if (type == CC::SECURITY && dept.mHushMoney > 0) {
            Evidence left;
            left.mHushMoney = dept.mHushMoney;
            left.mPerpetrator = static_cast<int8_t>(o.company.getOwner());
            CriminalOrders::scandal(left, o.order, 0);
        }
        o.company.removeDept(slot);
        leanerStock(o.corp);
        o.company.resetVisibility();
        if (type == CC::COMPUTER_CORE) {
            if (auto* state = QLZState::current()) state->deadCC();
            if (o.company.getNumDepts(CC::COMPUTER_CORE) == 0) o.company.setHackingPts(0);
        }
        if (type == CC::LEGAL && o.company.getNumDepts(CC::LEGAL) == 0) o.company.setLegalPts(0);
    });
    if (record) record->setSrcDeptType(type);
    return conds.allHold();
}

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
    conds.check("Not destroying a company", true);
    conds.check("Not CEO's Admin", !(src.isHQ() && type == CC::ADMIN));
    // The destination is another company of the same corporation.
    const bool ownDest = dest && dest != &src && dest->getCorp() == &o.corp;
    conds.require(ownDest);
    auto record = finish(order, o, conds, execute, cost, [&] {
        if (!dest->addDept(*src.getDeptAt(slot)))
            throw platform::IllegalStateException("company " + std::to_string(dest->getID()) +
                                                  " could not take the department");
        src.removeDept(slot);
        if (type == CC::ADMIN) {
            if (Executive* exec = src.getExecutive()) {
                src.removeExecutive();
                dest->addExecutive(exec);
            }
        }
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
    record->setDestCompID(dest ? dest->getID() : -1);
    record->setSrcCompanyID(src.getID());
    record->setSrcDeptType(type);
    if (ownDest) {
        // The destination's own view of the move; the order ends linked to it.
        auto mirror = std::make_shared<HistoryObject>();
        mirror->init(order);
        mirror->setSuccess(conds.allHold() ? 0 : -1);
        mirror->mCost = cost;
        mirror->setDestCompID(src.getID());
        mirror->setSrcCompanyID(dest->getID());
        mirror->setSrcDeptType(type);
        dest->addHistory(mirror);
    }
    return conds.allHold();
}

// ---- Acquisitions ---------------------------------------------------------------------------------------

namespace {

// The order's "deptId": an acquisitions department of the orderer's own company, not used
// this round.
Dept* unusedAcquisitions(const Orderer& o) {
    Dept* dept = unusedDept(o, "deptId", CC::ACQUISITIONS);
    return dept && dept->mCompany == &o.company ? dept : nullptr;
}

}  // namespace

bool RegularOrders::dueDiligence(const std::shared_ptr<Order>& order, bool execute) {
    Executive& exec = executiveOf(*order);
    Company& own = companyOf(exec);
    Company& target = targetCompanyOf(*order);
    Orderer o = ordererOf(order, own);
    Dept* dept = unusedAcquisitions(o);
    Preconditions conds;
    conds.check(UNUSED_ACQ, dept != nullptr);
    const auto r = finish(order, o, conds, execute, -1, [&] {
        dept->mUsed = true;
        target.setVisibleTo(own.getOwner());
    }, &target);
    if (!r) return conds.allHold();
    r->mSrcPlayer = static_cast<int8_t>(o.corp.getIndex());
    r->mDestPlayer = static_cast<int16_t>(target.getCorp() ? target.getCorp()->getIndex() : -1);
    return conds.allHold();
}

bool RegularOrders::buyBackStock(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t multiplier = param(*order, "multiplier");
    // Worked out in 64 bits: a huge multiplier must not wrap into an affordable cost.
    const int64_t wanted = int64_t{100} * o.corp.getStockPrice() * multiplier;
    const bool inRange = multiplier >= 1 && wanted <= INT32_MAX;
    const int32_t cost = inRange ? OrderCosts::modifyCost(static_cast<int32_t>(wanted), &o.exec) : 0;
    Preconditions conds;
    conds.check(CAN_AFFORD_COST, inRange && o.corp.canAfford(cost));
    conds.check(UNUSED_ACQ, unusedAcquisitions(o) != nullptr);
    conds.require(inRange);
    finish(order, o, conds, execute, cost, [&] {
        pay(o, cost);
        const int64_t price = int64_t{o.corp.getStockPrice()} * (100 + int64_t{10} * multiplier) / 100;
        o.corp.setStockPrice(static_cast<int32_t>(std::min<int64_t>(price, Corporation::MAX_STOCK_PRICE)));
    });
    return conds.allHold();
}

bool RegularOrders::poisonPill(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t slot = o.company.indexOf(param(*order, "targetDeptId"));
    Dept* dept = unusedAcquisitions(o);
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

// ---- Takeovers -------------------------------------------------------------------------------------------

namespace {

// What an acquisition's lookups are after, so that an object of the wrong class can be
// reported with what was wanted and what was found.
struct Lookup {
    const char* what = "???";
    int32_t id = GameObjectImpl::NO_ID;

    template <class T>
    T* get(int32_t objectId, const char* kind) {
        what = kind;
        id = objectId;
        return registry().getObjectAs<T>(objectId);
    }
    void reportClassCast() const {
        const GameObjectImpl* found = id == GameObjectImpl::NO_ID ? nullptr : registry().getObject(id);
        VRK_DEBUG(RegularOrders::CNAME, 1, "Class cast exception in acquireCompany():");
        VRK_DEBUG(RegularOrders::CNAME, 1, std::string("----> trying to get a ") + what);
        VRK_DEBUG(RegularOrders::CNAME, 1, "----> actually got a " + (found ? found->className() : std::string("null")));
    }
};

// What both acquisition resolvers work out alike: the acquirer (the order's company, its
// corporation and the executive), the target, the bid, the target's minimum price and the
// cost of the bid.
struct Acquisition {
    Orderer o;
    Company& target;
    int32_t seat;  // the acquirer's
    int32_t bid;
    int32_t minPrice;
    int32_t cost;
    Dept* dept;      // the unused acquisitions department, or null
    bool forbidden;  // the executive is co-opted by the target's owner, or the target is the acquirer's own
};

// 100 per department of the target's network; a corporation's company also by its stock
// price and by the stalwart executives above it, the last product in double precision
// narrowed to single and truncated.
int32_t minimumPrice(const Company& target) {
    const int64_t base = int64_t{100} * target.getNumNetworkDepts();
    const Corporation* owner = target.getOwner() == Corporation::STARTUP ? nullptr : target.getCorp();
    if (!owner) return platform::num::saturate32(base);
    const int32_t stalwart = Executive::traitInNetwork(TraitConstants::STALWART, target.getNode());
    const double price = static_cast<double>(base * owner->getStockPrice()) * (1.0 + 0.01 * stalwart);
    return platform::num::f2i(static_cast<float>(price));
}

Acquisition acquisitionOf(const std::shared_ptr<Order>& order, Company& target, Lookup& look) {
    // Each named first, so that an object of another class is reported as what was wanted.
    look.get<Company>(order->mTargetCompId, "Company (friendly)");
    look.get<Executive>(order->mExecId, "Executive");
    const Orderer o = ordererOf(order);
    Company& own = o.company;
    Corporation& corp = o.corp;
    Executive& exec = o.exec;
    const int32_t bid = param(*order, "bid");
    look.get<Dept>(param(*order, "deptId"), "Dept");
    Dept* dept = unusedAcquisitions(o);
    const int32_t cost = RegularOrders::acquisitionCost(exec, own, bid);
    const bool forbidden = exec.getCoOptedTo() == target.getOwner() || target.getOwner() == corp.getIndex();
    return {o, target, corp.getIndex(), bid, minimumPrice(target), cost, dept, forbidden};
}

// The network owner of a tile set for a trial; the old owner comes back however the trial ends.
class TileOwnerTrial {
public:
    TileOwnerTrial(Tile* tile, int32_t owner) : mTile(tile), mOld(tile ? tile->getNetworkOwner() : 0) {
        if (mTile) mTile->setNetworkOwner(owner);
    }
    ~TileOwnerTrial() {
        if (mTile) mTile->setNetworkOwner(mOld);
    }
    TileOwnerTrial(const TileOwnerTrial&) = delete;
    TileOwnerTrial& operator=(const TileOwnerTrial&) = delete;

private:
    Tile* mTile;
    int32_t mOld;
};

// Whether the target's tile, taken as the acquirer's, can hang in the acquirer's network.
bool canLinkTarget(const Acquisition& a, Lookup& look) {
    look.what = "in canPlaceCompany()";
    QLZState& state = QLZState::get();
    Market* board = state.getMarket();
    Tile* tile = board ? board->getTile(a.target.getX(), a.target.getY()) : nullptr;
    if (!tile) return false;
    TileOwnerTrial trial(tile, a.seat);
    return state.canPlaceCompany(a.seat, a.target.getX(), a.target.getY());
}

// The acquirer's companies plus those below the target stay under the limit, and the
// target's node has a free spoke of its four.
bool roomForTarget(const Acquisition& a) {
    const Node* node = a.target.getNode();
    const int32_t below = node ? node->getTotalChildren() : 0;
    const int32_t children = node ? node->getNumChildren() : 0;
    return a.o.corp.getNumCompanies() + below < Corporation::MAX_COMPANIES && children < Connection::MAX_SPOKES;
}

// The codes that the acquisition builder reads under "errCode".
constexpr std::array<Preconditions::ErrCode, 4> ACQUIRE_ERR_CODES = {{
    {RegularOrders::CAN_AFFORD_COST, 0},
    {RegularOrders::UNUSED_ACQ, 1},
    {RegularOrders::VALID_PATH, 2},
    {RegularOrders::UNDER_TEN, 4},
}};
constexpr int32_t ERR_OWN_COMPANY = 5;
constexpr int32_t ERR_CO_OPTED = 6;

// Places the bid into the target's auction (a new one when it has none). A bid of twice
// the minimum price makes the auction mandatory and drops every lower positive bid as failed.
void placeBid(const Acquisition& a, const std::shared_ptr<Order>& order) {
    QLZState& state = QLZState::get();
    const int32_t enemyId = a.target.getID();
    std::shared_ptr<CompBid> auction = state.getBidOn(enemyId);
    const bool fresh = !auction;
    if (fresh) {
        auction = std::make_shared<CompBid>();
        auction->init();
        auction->mCompId = enemyId;
        auction->mOwner = a.target.getOwner();
    }
    const auto slot = static_cast<size_t>(a.seat);
    if (auction->mBids[slot] == 0) ++auction->mNumBidders;
    auction->mBids[slot] = a.bid;
    auction->mOrders[slot] = order;
    const int64_t twice = int64_t{2} * a.minPrice;
    if (a.bid >= twice) {
        auction->mMandatory = true;
        for (size_t i = 0; i < auction->mBids.size(); ++i) {
            if (i == slot || auction->mBids[i] <= 0 || auction->mBids[i] >= twice) continue;
            auction->mBids[i] = 0;
            state.failedBidHistory(auction->mOrders[i]);
            auction->mOrders[i] = std::make_shared<Order>();
            --auction->mNumBidders;
        }
    }
    if (fresh) state.addCompBid(auction);
}

// A corporation whose headquarters fell: its player leaves the game with nothing.
void absorb(QLZState& state, int32_t seat, Corporation& absorbed, int32_t hqExecId) {
    const int32_t index = absorbed.getIndex();
    auto h = std::make_shared<Headline>(Headline::CORP_ABSORBED);
    h->mSrcCorpIdx = seat;
    h->mDestCorpIdx = index;
    h->mExecId = hqExecId;
    state.sendHeadline(h);
    if (PlayerMgr* players = Mgr::getPlayerMgr())
        if (Player* player = players->getPlayer(index)) player->mIsZombie = true;
    absorbed.forceStockPrice(0);
    absorbed.setCash(0);
    absorbed.setIncome(0);
    absorbed.setExpenses(0);
    absorbed.clearCompanies();
    state.removeContractsFor(index);
}

// Carries out a valid, accepted bid: the acquirer pays, the target (with every company
// below it) changes hands and hangs below parent along route.
void takeOver(const Acquisition& a, Node& parent, const std::shared_ptr<Path>& route) {
    QLZState& state = QLZState::get();
    Market& board = required(state.getMarket(), "no board");
    Company& t = a.target;
    const int32_t formerOwner = t.getOwner();
    const bool startup = formerOwner == Corporation::STARTUP;
    Corporation* former = startup ? nullptr : &corpOf(t);
    // The target's new node (a startup has none) and its route take the ids that every
    // machine gives them; done first, so that a refusal leaves the world as it was.
    const std::shared_ptr<Node> fresh = startup || !t.getNode() ? std::make_shared<Node>() : nullptr;
    QLZState::takePlacementIds(t, fresh.get(), route.get());

    a.dept->mUsed = true;
    pay(a.o, a.cost);
    auto h = std::make_shared<Headline>(Headline::TAKEOVER);
    h->mExecId = a.o.exec.getID();
    h->mSrcCorpIdx = a.seat;
    h->mDestCorpIdx = formerOwner;
    h->mIntParam1 = a.bid;
    h->mIntParam2 = startup ? 2 : (a.bid >= int64_t{2} * a.minPrice ? 0 : 1);
    h->mStockPct = a.minPrice;
    h->mCondition = a.o.exec.hasTrait(TraitConstants::ZORVANE);
    if (h->mCondition) h->mNumTurns = a.bid - a.cost;
    state.sendHeadline(h);

    if (former) {
        const bool wasHQ = t.isHQ();
        const int32_t hqExecId = wasHQ && t.getExecutive() ? t.getExecutive()->getID() : GameObjectImpl::NO_ID;
        former->addCash(a.cost);
        former->loseOwnershipOf(&t);
        if (Node* node = t.getNode()) {
            t.setNetworkOwner(a.seat);
            if (node->parent) node->parent->removeChild(node);
        } else {
            t.setOwner(a.seat);
        }
        if (Executive* e = t.getExecutive()) e->setCorp(&a.o.corp);
        RegularOrders::acquireChildren(t.getNode(), a.seat);
        if (wasHQ) absorb(state, a.seat, *former, hqExecId);
    } else {
        t.setOwner(a.seat);
        state.removeStartup(&t);
    }
    if (fresh) {
        fresh->comp = &t;
        t.setNode(fresh.get());
    }
    a.o.corp.gainOwnershipOf(&t);
    if (Tile* tile = board.getTile(t.getX(), t.getY())) tile->setNetworkOwner(a.seat);
    if (!parent.addChild(t.getNode(), route.get()))
        VRK_DEBUG(RegularOrders::CNAME, 1, "acquireExecute(): the parent took no child");
    board.connectTiles(route.get(), a.seat);
    t.resetVisibility();
    t.updateObservers(Value());
    t.setHQ(false);
}

}  // namespace

int32_t RegularOrders::acquisitionCost(const Executive& exec, const Company& acquirer, int32_t bid) {
    const int32_t zorvane = Executive::traitInNetwork(TraitConstants::ZORVANE, acquirer.getNode());
    const double adjusted = (1.0 + 0.01 * zorvane) * static_cast<double>(bid);
    return OrderCosts::modifyCost(platform::num::f2i(static_cast<float>(adjusted)), &exec);
}

bool RegularOrders::acquireCompany(const std::shared_ptr<Order>& order, bool execute) {
    Lookup look;
    bool valid = false;
    try {
        Company& target = required(look.get<Company>(param(*order, ENEMY_COMP), "Company (target)"),
                                   "no target company");
        const Acquisition a = acquisitionOf(order, target, look);
        Preconditions conds;
        conds.check(CAN_AFFORD_COST, a.o.corp.canAfford(a.cost));
        conds.check(UNUSED_ACQ, a.dept != nullptr);
        conds.check(VALID_PATH, canLinkTarget(a, look));
        look.what = "???";
        conds.check(UNDER_TEN, roomForTarget(a));
        conds.require(a.bid > 0 && a.seat >= 0 && a.seat < CompBid::NUM_SEATS);
        conds.require(!a.forbidden);
        valid = conds.allHold();
        if (!valid) {
            if (a.o.exec.getCoOptedTo() == target.getOwner())
                order->mParams->addWithKey(Value(Preconditions::ERR_CODE_KEY), ERR_CO_OPTED);
            else if (target.getOwner() == a.seat)
                order->mParams->addWithKey(Value(Preconditions::ERR_CODE_KEY), ERR_OWN_COMPANY);
            else
                conds.storeErrCode(*order, ACQUIRE_ERR_CODES);
        }
        // The bid joins the target's auction; the auction's resolution makes the record.
        finish(order, a.o.exec, conds, execute, [&] { placeBid(a, order); }, Record(a.cost, {}, Record::When::NEVER));
        return valid;
    } catch (const platform::ClassCastException&) {
        look.reportClassCast();
    } catch (const PreconditionLost& lost) {
        lost.report();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 1, "Exception in acquireCompany(): " + platform::describe(e));
    }
    return valid;
}

bool RegularOrders::acquireExecute(const std::shared_ptr<Order>& order, bool execute) {
    if (!order) return false;
    Company* target = companyNamed(*order, ENEMY_COMP);
    if (!target) {
        // The target is gone (or the id names no company): nothing to take over.
        VRK_DEBUG(CNAME, 1, "acquireExecute(): order " + std::to_string(order->mOrderNum) + " names no target company");
        if (execute) Order::recordHistory(order, false, -1, nullptr)->mDestPlayer = -1;
        return false;
    }
    Lookup look;
    std::optional<Acquisition> bid;
    try {
        bid.emplace(acquisitionOf(order, *target, look));
    } catch (const PreconditionLost& lost) {
        return Order::refuseLost(order, execute, lost);
    }
    const Acquisition& a = *bid;
    QLZState& state = QLZState::get();
    Node* parent = nullptr;
    std::shared_ptr<Path> route;
    state.bestLink(a.seat, target->getX(), target->getY(), nullptr, parent, route);
    Preconditions conds;
    conds.check(CAN_AFFORD_COST, a.o.corp.canAfford(a.cost));
    conds.check(UNUSED_ACQ, a.dept != nullptr);
    conds.check(VALID_PATH, route != nullptr);
    conds.check(UNDER_TEN, a.o.corp.getNumCompanies() < Corporation::MAX_COMPANIES);
    conds.require(a.bid > 0 && !a.forbidden);
    conds.require(target->getID() >= 0 && target->getID() <= QLZState::MAX_PLACED_ID);
    const int32_t formerOwner = target->getOwner();
    // A rival's company that left its corporation earlier in the round has no seller.
    conds.require(formerOwner == Corporation::STARTUP || target->getCorp() != nullptr);
    // A route that the take-over does not use goes.
    if (route && !(conds.allHold() && execute)) QLZState::dropRoute(*route);
    const auto record = finish(order, a.o, conds, execute, a.cost, [&] { takeOver(a, *parent, route); }, target);
    if (!record) return conds.allHold();
    record->mDestPlayer = static_cast<int16_t>(formerOwner);
    return conds.allHold();
}

void RegularOrders::acquireChildren(Node* node, int32_t owner) {
    if (!node) return;
    // Depth first in spoke order: a company before those below it.
    Node::NodeList below;
    node->addChildrenToList(below);
    while (Node* n = below.nextElement())
        if (n->comp) acquireChild(n->comp, owner);
}

void RegularOrders::acquireChild(Company* company, int32_t owner) {
    if (!company) return;
    QLZState& state = QLZState::get();
    Corporation& corp = required(state.getCorp(owner), "no corporation of seat " + std::to_string(owner));
    if (Corporation* old = company->getCorp()) old->loseOwnershipOf(company);
    if (company->getNode())
        company->setNetworkOwner(owner);
    else
        company->setOwner(owner);
    corp.gainOwnershipOf(company);
    company->resetVisibility();
    company->updateObservers(Value());
    company->setHQ(false);
    if (Executive* e = company->getExecutive()) e->setCorp(&corp);
    if (Market* board = state.getMarket())
        if (Tile* tile = board->getTile(company->getX(), company->getY())) tile->setNetworkOwner(owner);
}

// ---- Marketing and research ---------------------------------------------------------------

bool RegularOrders::corporatePR(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t pct = param(*order, "numPct");
    const int32_t base = static_cast<int32_t>(std::clamp<int64_t>(int64_t{PR_COST_PER_PCT} * pct, 0, INT32_MAX));
    const int32_t cost = OrderCosts::modifyCost(base, &o.exec);
    Dept* dept = unusedDept(o, "deptId", CC::MARKETING);
    Preconditions conds;
    conds.require(pct >= 1);
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check(UNUSED_DEPT, dept != nullptr);
    finish(order, o, conds, execute, cost, [&] {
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
    conds.require(allOwn(o, depts));
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check("4 Unused depts / correct type", Order::testUsed(depts, CC::MARKETING) >= AD_CAMPAIGN_DEPTS);
    conds.check("Comp has products", o.company.getNumProducts() > 0);
    finish(order, o, conds, execute, cost, [&] {
        pay(o, cost);
        o.company.setAdCampaign(true);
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
    auto record = finish(order, o, conds, execute, cost, [&] {
        pay(o, cost);
        o.company.addQALab();
        dept->mUsed = true;
    });
    if (record) record->setDestCompID(o.company.getID());
    return conds.allHold();
}


// ---- Repositioning ----------------------------------------------------------------------------

namespace {

using Spokes = std::array<Node*, Connection::MAX_SPOKES>;
using Routes = std::array<Path*, Connection::MAX_SPOKES>;

// The network around the company to move, as it stands before the trial.
struct Hanging {
    Company& company;
    Node& node;
    Node* parent;
    int32_t oldX, oldY;
    Spokes children;
    Routes routes;
    Spokes parentChildren;
    Routes parentRoutes;
};

// What the trial found: its precondition outcomes and the new routes (into the company from
// its parent, from its new tile to each child by spoke), registered nowhere yet.
struct Trial {
    bool target = false;
    bool toParent = true;
    bool toChildren = true;
    std::shared_ptr<Path> parentRoute;
    std::array<std::shared_ptr<Path>, Connection::MAX_SPOKES> childRoutes;
};

// Every square's spokes in slot order and its network owner. Lifting and laying lines again
// gives back the same lines but may fill the spoke slots in another order; the saved
// squares put the slots back as they were.
class SquaresKept {
public:
    explicit SquaresKept(const Market& board) {
        for (int32_t x = 0; x < Market::MARKET_WIDTH; ++x)
            for (int32_t y = 0; y < Market::MARKET_HEIGHT; ++y)
                if (Tile* tile = board.getTile(x, y))
                    mSquares.push_back({tile, tile->getConnection()->getSpokesArray()->data(), tile->getNetworkOwner()});
    }
    void putBack() const {
        for (const Square& s : mSquares) {
            s.tile->getConnection()->getSpokesArray()->data() = s.spokes;
            s.tile->setNetworkOwner(s.networkOwner);
        }
    }

private:
    struct Square {
        Tile* tile;
        std::vector<int8_t> spokes;
        int32_t networkOwner;
    };
    std::vector<Square> mSquares;
};

// The id a route into the company takes, the one the company's placement gave its route.
int32_t routeIdInto(const Company& c) { return QLZState::PLACEMENT_ID_BASE + 2 * c.getID() + 1; }
bool placedId(const Company* c) { return c && c->getID() >= 0 && c->getID() <= QLZState::MAX_PLACED_ID; }

// The move as the order names it, on the live board: the company off its tile, the line
// from the parent found again to the new tile, then the lines to the children one by one,
// each search seeing the lines laid before it. Leaves the trial's lines laid.
void tryMove(Market& board, Hanging& h, int32_t destX, int32_t destY, Trial& t) {
    const int32_t owner = h.company.getOwner();
    board.removeCompany(h.oldX, h.oldY);
    if (h.parent) {
        h.parent->removeChild(&h.node);
        t.target = board.canAddCompany(owner, destX, destY);
        const Company& up = *h.parent->comp;
        t.parentRoute = board.findRoute(up.getX(), up.getY(), destX, destY);
        t.toParent = t.parentRoute != nullptr;
        if (t.parentRoute) {
            h.parent->addChild(&h.node, t.parentRoute.get());
            h.parent->redrawConnections();
        }
    } else {
        t.target = board.canAddCompany(owner, destX, destY);
    }
    for (Node* child : h.children)
        if (child) h.node.removeChild(child);
    for (size_t i = 0; i < h.children.size(); ++i) {
        Node* child = h.children[i];
        if (!child) continue;
        auto& route = t.childRoutes[i];
        route = board.findRoute(destX, destY, child->comp->getX(), child->comp->getY());
        if (!route) {
            t.toChildren = false;
            continue;
        }
        h.node.addChild(child, route.get());
        h.node.redrawConnections();
    }
}

// Lifts the trial's lines, puts the company back, and gives both nodes their spokes and
// routes slot for slot before laying the old lines again.
void undoMove(Market& board, Hanging& h, const SquaresKept& squares) {
    if (h.parent) h.parent->removeChild(&h.node);
    for (Node* child : h.node.next)
        if (child) h.node.removeChild(child);
    board.addCompany(h.oldX, h.oldY, &h.company, false);
    h.node.next = h.children;
    h.node.routes = h.routes;
    for (Node* child : h.children)
        if (child) child->parent = &h.node;
    h.node.redrawConnections();
    if (h.parent) {
        h.parent->next = h.parentChildren;
        h.parent->routes = h.parentRoutes;
        h.node.parent = h.parent;
        h.parent->redrawConnections();
    }
    squares.putBack();
}

// The trial's routes take the ids of the routes into their companies (in place of the
// routes registered there); then the old routes that were registered under other ids leave
// the registry. Throws, with the board untouched, when an id cannot take its route.
void keepRoutes(const Hanging& h, const Trial& t) {
    GameObjMgr& r = registry();
    std::vector<const Path*> replaced;
    const auto keep = [&](const Path* old, const std::shared_ptr<Path>& route, const Company& into) {
        const int32_t id = routeIdInto(into);
        if (r.addObject(route.get(), id, false) != id)
            throw platform::IllegalStateException("id " + std::to_string(id) + " cannot take the route");
        if (old && old->getID() != id) replaced.push_back(old);
    };
    if (h.parent) keep(h.parent->getPathTo(&h.node), t.parentRoute, h.company);
    for (size_t i = 0; i < h.children.size(); ++i)
        if (h.children[i]) keep(h.routes[i], t.childRoutes[i], *h.children[i]->comp);
    for (const Path* old : replaced)
        if (r.getObject(old->getID()) == old) r.removeObject(old->getID());
}

// The valid move for good: every old line lifted first, then the company on its new tile
// and the trial's routes laid, the parent's first.
void carryOut(Market& board, Hanging& h, int32_t destX, int32_t destY, const Trial& t) {
    const int32_t owner = h.company.getOwner();
    keepRoutes(h, t);
    if (h.parent) h.parent->removeChild(&h.node);
    for (size_t i = 0; i < h.children.size(); ++i)
        if (h.children[i]) board.removeConnections(h.routes[i]);
    board.removeCompany(h.oldX, h.oldY);
    board.addCompany(destX, destY, &h.company, false);
    h.company.setX(destX);
    h.company.setY(destY);
    h.company.updateObservers(Value());
    if (h.parent) {
        h.parent->addChild(&h.node, t.parentRoute.get());
        board.connectTiles(t.parentRoute.get(), owner);
    }
    for (size_t i = 0; i < h.children.size(); ++i) {
        if (!h.children[i]) continue;
        h.node.routes[i] = t.childRoutes[i].get();
        board.connectTiles(h.node.routes[i], owner);
    }
    board.companyMoved(h.oldX, h.oldY, destX, destY);
}

}  // namespace

bool RegularOrders::repositionComp(const std::shared_ptr<Order>& order, bool execute) {
    Company& company = targetCompanyOf(*order);
    Executive& exec = executiveOf(*order);
    Corporation& corp = corpOf(exec);
    const Orderer o{*order, company, corp, exec};
    QLZState* state = QLZState::current();
    Market& board = required(state ? state->getMarket() : nullptr, "no market");
    const int32_t destX = param(*order, "destX");
    const int32_t destY = param(*order, "destY");
    const int32_t numDepts = std::max(param(*order, "numDepts"), 1);
    const std::span<const int32_t> depts = intArray(*order, "depts");

    // Every lookup before the board is touched: a company of the executive's corporation
    // in its network, whose routes can take their ids; a tile next to its own.
    Node* node = company.getCorp() == &corp ? company.getNode() : nullptr;
    bool own = node != nullptr && placedId(&company);
    if (own && node->parent) own = node->parent->comp != nullptr;
    if (own)
        for (Node* child : node->next) own = own && (!child || placedId(child->comp));
    const bool near = board.coordsInBounds(destX, destY) &&
                      Market::isNeighbor(company.getX(), company.getY(), destX, destY);
    const bool enough = allOwn(o, depts) && Order::testUsed(depts, CC::MARKETING) >= numDepts;

    Trial trial;
    trial.target = near;
    if (own && near) {
        Node* parent = node->parent;
        Hanging h{company, *node, parent, company.getX(), company.getY(), node->next, node->routes,
                  parent ? parent->next : Spokes{}, parent ? parent->routes : Routes{}};
        const SquaresKept squares(board);
        try {
            tryMove(board, h, destX, destY, trial);
        } catch (const std::exception& e) {
            trial.target = trial.toParent = trial.toChildren = false;
            VRK_DEBUG(CNAME, 1, "Exception in repositionComp() preconds: " + platform::describe(e));
        }
        undoMove(board, h, squares);
    }

    Preconditions conds;
    conds.check(OWN_COMPANY, own);
    conds.check(VALID_TARGET, trial.target);
    conds.check(ENOUGH_MARKETING, enough);
    conds.check(PATH_TO_PARENT, trial.toParent);
    conds.check(PATH_TO_CHILDREN, trial.toChildren);
    static constexpr std::array<Preconditions::ErrCode, 5> CODES{{
        {OWN_COMPANY, 5}, {VALID_TARGET, 3}, {ENOUGH_MARKETING, 1}, {PATH_TO_PARENT, 2}, {PATH_TO_CHILDREN, 2}}};
    conds.storeErrCode(*order, CODES);
    auto record = finish(order, o, conds, execute, -1, [&] {
        Node* parent = node->parent;
        Hanging h{company, *node, parent, company.getX(), company.getY(), node->next, node->routes, {}, {}};
        carryOut(board, h, destX, destY, trial);
        Order::markUsed(depts);
    });
    if (record) {
        record->mDestTileX = static_cast<int8_t>(destX);
        record->mDestTileY = static_cast<int8_t>(destY);
        record->setDestCompID(company.getID());
    }
    return conds.allHold();
}


// ---- Administration ------------------------------------------------------------------------------

namespace {

// The codes that the restructuring builder reads under "errCode".
constexpr std::array<Preconditions::ErrCode, 5> RESTRUCTURE_ERR_CODES = {{
    {RegularOrders::VALID_PATH, 2},
    {RegularOrders::UNUSED_DEPT, 1},
    {RegularOrders::LOOPING, 2},
    {"Can add child", 2},
    {"Owns building", 5},
}};

// A company that an order names besides its own: one of the ordering corporation's, and
// another than the order's own.
bool ownOther(const Orderer& o, const Company* other) {
    return other && other != &o.company && other->getCorp() == &o.corp;
}

// The route from the new parent's tile to the company's, searched with the company's line
// from its old parent lifted; afterwards the old parent's spokes, routes and lines and every
// square are as they were. Not registered.
std::shared_ptr<Path> routeFromNewParent(Market& board, Node& oldParent, Node& node, const Company& newParent,
                                         const Company& company) {
    const Spokes children = oldParent.next;
    const Routes routes = oldParent.routes;
    const SquaresKept squares(board);
    std::shared_ptr<Path> route;
    oldParent.removeChild(&node);
    try {
        route = board.findRoute(newParent.getX(), newParent.getY(), company.getX(), company.getY());
    } catch (const std::exception& e) {
        VRK_DEBUG(RegularOrders::CNAME, 1, "Exception in restructure corp() : " + platform::describe(e));
    }
    oldParent.next = children;
    oldParent.routes = routes;
    node.parent = &oldParent;
    oldParent.redrawConnections();
    squares.putBack();
    return route;
}

// The id of the executive who runs the corporation's headquarters; -1 when nobody does.
int32_t chiefIdOf(const Corporation& corp) {
    const Company* hq = corp.getHQ();
    const Executive* chief = hq ? hq->getExecutive() : nullptr;
    return chief ? chief->getID() : GameObjectImpl::NO_ID;
}

// A hold that the seat has over the executive ends.
void releaseHold(Executive& e, int32_t seat) {
    if (e.getCoOptedTo() != seat) return;
    e.setCoOptedTo(-1);
    e.setBribed(false);
    e.setBlackmailed(false);
}

}  // namespace

bool RegularOrders::moveExec(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    Company* dest = companyNamed(*order, "destCompId");
    Dept* dept = unusedDept(o, "deptId", CC::ADMIN);
    // Only the source's own executive can leave it.
    Executive* mover = o.company.getExecutive();
    Preconditions conds;
    conds.check(SRC_HAS_EXEC, mover != nullptr);
    conds.check("Dest can add exec", dest && dest->canPlaceExec());
    conds.check(UNUSED_ADMIN, dept != nullptr);
    conds.check("Src comp not HQ", !o.company.isHQ());
    conds.check(NOT_KIDNAPPED, mover && !mover->isKidnapped());
    conds.require(ownOther(o, dest));
    auto record = finish(order, o, conds, execute, -1, [&] {
        o.company.removeExecutive();
        dest->addExecutive(mover);
        dept->mUsed = true;
    });
    if (record) {
        record->setSrcCompanyID(o.company.getID());
        record->setDestCompID(dest ? dest->getID() : GameObjectImpl::NO_ID);
        if (mover) record->setDestExecID(mover->getID());
    }
    return conds.allHold();
}

bool RegularOrders::execTraining(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    const int32_t xps = param(*order, "numXPs");
    Executive* trainee = executiveNamed(*order, "targetExecId");
    const bool inRange = xps >= 1 && xps <= INT32_MAX / TRAINING_COST_PER_XP;
    const int32_t cost = inRange ? OrderCosts::modifyCost(TRAINING_COST_PER_XP * xps, &o.exec) : 0;
    Dept* dept = unusedDept(o, "deptId", CC::ADMIN);
    Preconditions conds;
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check(UNUSED_DEPT, dept != nullptr);
    conds.check(NOT_KIDNAPPED, trainee && !trainee->isKidnapped());
    conds.require(inRange);
    conds.require(trainee && trainee->getCompany() && trainee->getCompany()->getCorp() == &o.corp);
    auto record = finish(order, o, conds, execute, cost, [&] {
        // The trainee draws first, then the ordering executive, from the same recorded draws.
        trainee->addExperience(xps, order->mParams.get());
        dept->mUsed = true;
        pay(o, cost);
    });
    if (record) record->setDestExecID(param(*order, "targetExecId"));
    return conds.allHold();
}

bool RegularOrders::restructureCorp(const std::shared_ptr<Order>& order, bool execute) {
    Company* company = registry().getObjectAs<Company>(order->mTargetCompId);
    Company* newParent = companyNamed(*order, "parentCompId");
    Node* node = company ? company->getNode() : nullptr;
    Node* oldParent = node ? node->parent : nullptr;
    Path* oldRoute = oldParent ? oldParent->getPathTo(node) : nullptr;
    if (!newParent || !oldRoute) return false;
    const Orderer o = ordererOf(order, *company);
    QLZState& state = QLZState::get();
    Market& board = required(state.getMarket(), "no board");
    Node* parentNode = newParent->getNode();

    const std::shared_ptr<Path> route = routeFromNewParent(board, *oldParent, *node, *newParent, *company);
    const Node* aboveNew = parentNode ? parentNode->parent : nullptr;
    const int32_t aboveNewId = aboveNew && aboveNew->comp ? aboveNew->comp->getID() : GameObjectImpl::NO_ID;
    const Corporation* execCorp = o.exec.getCorp();
    const int32_t seat = execCorp ? execCorp->getIndex() : -1;
    Dept* dept = unusedDept(o, "deptId", CC::ADMIN);
    Preconditions conds;
    conds.check(VALID_PATH, route != nullptr);
    conds.check(UNUSED_DEPT, dept != nullptr);
    conds.check(LOOPING, aboveNewId != company->getID());
    conds.check("Can add child", parentNode && parentNode->canAddChild());
    conds.check(LOOPING, stupidUserCheck(*company, *newParent));
    conds.check(LOOPING, company->getID() != newParent->getID());
    // Both ends of the new line are the corporation's.
    conds.check("Owns building", company->getOwner() == seat && newParent->getOwner() == seat);
    conds.require(placedId(company));
    auto record = finish(order, o, conds, execute, -1, [&] {
        // The id first: a refusal there leaves the network as it was.
        QLZState::takePlacementIds(*company, nullptr, route.get());
        oldParent->removeChild(node);
        QLZState::dropRoute(*oldRoute);
        if (!parentNode->addChild(node, route.get()))
            throw platform::IllegalStateException("company " + std::to_string(newParent->getID()) + " took no child");
        parentNode->redrawConnections();
        dept->mUsed = true;
    });
    if (!conds.allHold()) conds.storeErrCode(*order, RESTRUCTURE_ERR_CODES);
    if (record) {
        record->setSrcCompanyID(newParent->getID());
        record->setDestCompID(order->mTargetCompId);
    }
    return conds.allHold();
}

bool RegularOrders::stupidUserCheck(const Company& c, const Company& q) {
    const Node* start = q.getNode();
    std::vector<const Node*> seen;
    for (const Node* n = start ? start->parent : nullptr; n; n = n->parent) {
        // A walk that comes round again never reaches the root: not a tree to hang under.
        if (std::find(seen.begin(), seen.end(), n) != seen.end()) return false;
        seen.push_back(n);
        if (n->comp && n->comp->getID() == c.getID()) return false;
    }
    return true;
}

bool RegularOrders::swapExecs(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    Company* second = companyNamed(*order, "comp2Id");
    Executive* first = o.company.getExecutive();
    Executive* other = second ? second->getExecutive() : nullptr;
    Dept* dept = unusedDept(o, "deptId", CC::ADMIN);
    Preconditions conds;
    conds.check(SRC_HAS_EXEC, first != nullptr);
    conds.check("Dest comp has exec", other != nullptr);
    conds.check(UNUSED_ADMIN, dept != nullptr);
    conds.check("Execs not kidnapped", first && other && !first->isKidnapped() && !other->isKidnapped());
    conds.require(ownOther(o, second));
    auto record = finish(order, o, conds, execute, -1, [&] {
        o.company.removeExecutive();
        second->removeExecutive();
        o.company.addExecutive(other);
        second->addExecutive(first);
        if (const int32_t chief = chiefIdOf(o.corp); chief != GameObjectImpl::NO_ID) o.corp.setCeoId(chief);
        dept->mUsed = true;
    });
    if (record) {
        if (first) record->mValue = first->getID();
        if (other) record->setDestExecID(other->getID());
    }
    return conds.allHold();
}

// ---- Human resources ----------------------------------------------------------------------------

bool RegularOrders::findProspect(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    QLZState& state = QLZState::get();
    const int32_t wanted = param(*order, "numProspects");
    const bool inRange = wanted >= 1 && wanted <= MAX_PROSPECTS;
    const int32_t cost = inRange ? OrderCosts::modifyCost(PROSPECT_COST * wanted, &o.exec) : 0;
    Dept* dept = unusedDept(o, "deptId", CC::HR);
    Preconditions conds;
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check(UNUSED_DEPT, dept != nullptr);
    conds.require(inRange);
    finish(order, o, conds, execute, cost, [&] {
        const int32_t player = o.company.getOwner();
        int32_t left = wanted;
        for (Executive* e : state.getExecsInPool()) {
            if (left <= 0) break;
            if (e->isVisibleTo(player)) continue;
            e->setVisibleTo(player);
            --left;
        }
        for (int32_t i = 0; i < left; ++i) {
            const Value key(PROSPECT_KEY + std::to_string(i));
            std::shared_ptr<Executive> prospect;
            if (order->mParams->containsKey(key)) {
                // The order keeps the prospect as it was made, here as on the host; the pool
                // takes a copy that the rest of the round may change.
                const auto made = order->mParams->getWithKey(key).as<Executive>();
                if (!made) throw platform::NullPointerException("no executive under prospect" + std::to_string(i));
                prospect = made->asRecorded();
                Executive::setPhotoTaken(prospect->getType(), prospect->getPhotoIdx());
                registry().replaceObject(prospect.get());
            } else {
                prospect = Executive::generateExec(true);
                if (!prospect) {
                    VRK_DEBUG(CNAME, DEBUG_LEVEL, "findProspect(): no executive could be made; " +
                                                      std::to_string(left - i) + " prospect(s) not found");
                    break;
                }
                // As made: the rest of the round may show it to other seats.
                order->mParams->addWithKey(key, Value(prospect->asRecorded()));
            }
            prospect->setVisibleTo(player);
            state.addExecToPool(prospect.get());
        }
        pay(o, cost);
        dept->mUsed = true;
    });
    return conds.allHold();
}

bool RegularOrders::hireProspect(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    QLZState& state = QLZState::get();
    Executive* prospect = state.getExecFromPool(param(*order, "newExecId"));
    const int32_t base = prospect ? HIRE_COST_PER_LEVEL * prospect->getLevel() : 0;
    const int32_t cost = OrderCosts::modifyCost(base, &o.exec);
    Dept* dept = unusedDept(o, "deptId", CC::HR);
    Preconditions conds;
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(cost));
    conds.check(CAN_ADD_EXEC, o.company.canPlaceExec());
    conds.check(UNUSED_DEPT, dept != nullptr);
    conds.check("Exec available", prospect != nullptr);
    auto record = finish(order, o, conds, execute, cost, [&] {
        const int32_t seat = o.company.getOwner();
        o.company.addExecutive(prospect);
        state.removeExecFromPool(prospect);
        if (prospect->getHireDate() == 0)
            prospect->setHireDate(Mgr::getPhaseMgr() ? Mgr::getPhaseMgr()->getCurrentRound() : 0);
        releaseHold(*prospect, seat);
        prospect->setVisibleToAll();
        auto h = std::make_shared<Headline>(Headline::EXEC_HIRED);
        h->mSrcCorpIdx = seat;
        h->mExecId = prospect->getID();
        h->mIntParam1 = chiefIdOf(o.corp);
        o.corp.spendCash(cost);
        state.sendHeadline(h);
        dept->mUsed = true;
        o.exec.addExperience(cost / 100, order->mParams.get());
    });
    if (record) {
        record->setDestExecID(param(*order, "newExecId"));
        record->setDestCompID(order->mTargetCompId);
    }
    return conds.allHold();
}

namespace {

// The chance in percent that the offer lures the executive away from his corporation.
int64_t stealChance(const Executive& target, const Executive& orderer, int32_t offer, const Corporation& from) {
    const int32_t salary = target.getSalary();
    int64_t chance = salary <= 0 ? 100 : int64_t{100} * (int64_t{offer} - salary) / salary;
    if (target.hasTrait(TraitConstants::LOYAL))
        chance = 0;
    else if (target.hasTrait(TraitConstants::GREEDY))
        chance = 100;
    if (orderer.getCoOptedTo() == from.getIndex()) chance = 0;
    return chance;
}

}  // namespace

bool RegularOrders::stealExec(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    QLZState& state = QLZState::get();
    Executive* target = executiveNamed(*order, "enemyExecId");
    const int32_t offer = param(*order, "offerAmount");
    // The executive runs a company of another corporation: not one in the pool, in jail or
    // at a startup.
    Company* from = target ? target->getCompany() : nullptr;
    Corporation* fromCorp = from && from->getExecutive() == target ? from->getCorp() : nullptr;
    Dept* dept = unusedDept(o, "deptId", CC::HR);
    Preconditions conds;
    conds.check(CAN_AFFORD_COST, o.corp.canAfford(offer));
    conds.check("Offer is high enough raise",
                target && int64_t{offer} >= int64_t{STEAL_OFFER_PER_LEVEL} * target->getLevel());
    conds.check(CAN_ADD_EXEC, o.company.canPlaceExec());
    conds.check(UNUSED_HR, dept != nullptr);
    conds.check(NOT_KIDNAPPED, target && !target->isKidnapped());
    conds.require(fromCorp && fromCorp != &o.corp && from->getOwner() == fromCorp->getIndex());
    bool stolen = false;
    const int32_t fromSeat = fromCorp ? fromCorp->getIndex() : -1;
    // Whether the order took effect is the draw's.
    Record rec(offer, {&o.company});
    rec.tookEffect = false;
    const auto record = finish(order, o.exec, conds, execute, [&] {
        const int64_t chance = stealChance(*target, o.exec, offer, *fromCorp);
        stolen = order->getRandom("pct", 100) <= chance;
        dept->mUsed = true;
        o.exec.addExperience(offer / 100, order->mParams.get());
        if (stolen) {
            const int32_t level = target->getLevel();
            from->removeExecutive();
            if (from->isHQ()) fromCorp->replaceCEO(*order->mParams, level);
            target->setSalary(offer);
            o.company.addExecutive(target);
            releaseHold(*target, o.company.getOwner());
            auto h = std::make_shared<Headline>(Headline::EXEC_STOLEN);
            h->mSrcCorpIdx = o.company.getOwner();
            h->mDestCorpIdx = fromSeat;
            h->mExecId = target->getID();
            h->mIntParam1 = offer;
            state.sendHeadline(h);
        }
        rec.tookEffect = stolen;
    }, rec);
    if (!record) return conds.allHold();
    record->mSrcPlayer = static_cast<int8_t>(o.company.getOwner());
    record->setDestExecID(target ? target->getID() : param(*order, "enemyExecId"));
    record->mDestPlayer = static_cast<int16_t>(fromSeat);
    return conds.allHold();
}

bool RegularOrders::fireExec(const std::shared_ptr<Order>& order, bool execute) {
    const Orderer o = ordererOf(order);
    QLZState& state = QLZState::get();
    Executive* fired = o.company.getExecutive();
    Dept* dept = unusedDept(o, "deptId", CC::HR);
    Preconditions conds;
    conds.check("Comp not HQ", !o.company.isHQ());
    conds.check(UNUSED_HR, dept != nullptr);
    conds.check("Comp has exec", fired != nullptr);
    conds.check("Can't resign", fired && fired != &o.exec);
    conds.check("Can't fire kidnapped exec", fired && !fired->isKidnapped());
    auto record = finish(order, o, conds, execute, -1, [&] {
        o.company.removeExecutive();
        state.addExecToPool(fired);
        auto h = std::make_shared<Headline>(Headline::EXEC_FIRED);
        h->mSrcCorpIdx = o.company.getOwner();
        h->mExecId = fired->getID();
        h->mIntParam1 = chiefIdOf(o.corp);
        state.sendHeadline(h);
        dept->mUsed = true;
    });
    if (record && conds.allHold()) record->setDestExecID(fired->getID());
    return conds.allHold();
}

}  // namespace vrk::ge::resolve
