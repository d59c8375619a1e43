/*
 * Turns the state of a game into concrete choices for one AI seat: where departments go or are
 * cut, who is hired, sued, attacked or bought, and how much money to commit. The common pattern is
 * to walk companies, executives, rivals or board squares, give candidates an integer score and
 * keep the best one, usually handing back its id. The forEach helpers settle who is visited and in
 * which order. Board and dice are shared game objects reached through market() and dice(), which
 * throw when they are missing, whereas lookups by id give null. Several choices roll those dice,
 * so asking twice can give different answers.
 */
#include "vrk/ge/ai/TacticalEval.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/ai/PlanMaker.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/DistList.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge::ai {

namespace {
// The product tiles of a company whose products lose nothing by standing where they are.
constexpr int32_t FULL_PRODUCT_TILES = 13;
// Score of a company with no parent in the tree; proxToHQ takes one off per step up, so a company
// three steps down gets 7.
constexpr int32_t HQ_PROXIMITY = 10;
// A foreign tile counts as winnable while its quality is strictly below the company's product
// quality plus this margin.
constexpr int32_t QUALITY_MARGIN = 100;

int32_t products(const Company& c) { return c.getNumDepts(Company::PRODUCT); }

// Narrows sums made in 64 bits by pinning them to the int32 limits, so a huge value stays huge
// instead of changing sign.
int32_t clampToInt(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Personnel.
constexpr int32_t PROSPECT_CASH = 5000;
// Reached at a cash of 20000, since 20000 / 5000 + 1 is 5.
constexpr int32_t MAX_PROSPECTS = 5;
// Outweighs ten levels or five traits in the hiring score.
constexpr int32_t GREED_PENALTY = 10;
// Level and traits are subtracted from this, so an executive whose two numbers add up to 15 scores
// 0 and weaker ones score more.
constexpr int32_t FIRE_BASE = 15;
constexpr int32_t INFILTRATED_EXPOSURE = 5;
// Legal.
constexpr int32_t ALT_COLUMNS = 23;
constexpr int32_t ALT_ROWS = 9;
constexpr int32_t LP_PER_PATENT = 50;
// Limits the tiles patented in one go and also the tiles disputed in one go.
constexpr int32_t MAX_PATENTS = 2;
constexpr int32_t FIRM_LP_PRICE = 100;
constexpr int32_t SUE_THREAT_BONUS = 10;
constexpr int32_t SUE_PENDING_BONUS = 10;
constexpr int32_t SUE_PROMISE = 30;
// From this many research points on, launchLawsuit rolls no dice.
constexpr int32_t TRIAL_SURE_POINTS = 3000;
// Both the lowest threshold a trial can have and the points that suffice for a corporation without
// a legal department.
constexpr int32_t TRIAL_BASE = 1000;
constexpr int32_t TRIAL_PROMISE = 60;
constexpr int32_t DISPUTE_THREAT_BONUS = 5;

// The n best-scoring squares so far; a score of 0 or less never enters. A newcomer goes
// down the list swapping itself into every entry it beats strictly, carrying the displaced
// entry on; so an equal entry further down keeps its place against a displaced one.
class RankedSquares {
public:
    // A negative n gives an empty list, on which every offer is a no-op.
    explicit RankedSquares(int32_t n) : mEntries(static_cast<size_t>(std::max(n, 0))) {}
    void offer(int32_t score, int32_t x, int32_t y) {
        // Untouched entries hold score 0, which is why a score must be positive to get in. With
        // entries 5 and 3, offering 4 passes the 5, takes the place of the 3, and the 3 drops off
        // the end.
        Entry carried{score, x, y, true};
        for (Entry& e : mEntries)
            if (carried.score > e.score) std::swap(carried, e);
    }
    // Squares come out best first, and places never taken are left out, so the result can be
    // shorter than n.
    TacticalEval::Tiles points() const {
        TacticalEval::Tiles out;
        for (const Entry& e : mEntries)
            if (e.filled) out.push_back(util::VRKPoint::create(e.x, e.y));
        return out;
    }

private:
    struct Entry {
        int32_t score = 0;
        int32_t x = 0;
        int32_t y = 0;
        // Tells a ranked square from an untouched entry, whose coordinates also read 0, 0.
        bool filled = false;
    };
    std::vector<Entry> mEntries;
};

// The seat's promises to a rival about one kind of action: weight when it promised to
// take it, minus weight when it promised not to (both may hold).
int32_t promiseWeight(const QLZAIPData::opponentData& record, int32_t action, int32_t weight) {
    const auto a = static_cast<size_t>(action);
    // With a weight of 30 the result is 30, -30, or 0 when neither promise or both were made.
    return (record.mObligatedTo.at(a) ? weight : 0) - (record.mObligatedNotTo.at(a) ? weight : 0);
}

// Attack and defence.
constexpr int32_t PROTECT_MARKETING_WEIGHT = 12;
constexpr int32_t FIREWALL_NEED = 10;
// A wall of strength 300 lowers the need from 10 to 7; above 1000 the need can turn negative.
constexpr int32_t FIREWALL_STRENGTH_PER_POINT = 100;
constexpr int32_t FULL_OF_VIRUS_NEED = 10;
constexpr int32_t DEFEND_DIE = 5;
constexpr int32_t DEFEND_SUING = 25;
constexpr int32_t DEFEND_THREAT = 10;
constexpr int32_t JUSTICE_SUING = 25;
constexpr int32_t JUSTICE_NOT_SUING = 15;
// Money that must remain after the base cost before crimeCash buys a first extra step.
constexpr int32_t CRIME_RESERVE = 3000;
constexpr int32_t CRIME_MAX_CHANCE = 100;
constexpr int32_t CRIME_CHANCE_PER_STEP = 10;
constexpr int32_t FIREWALL_BREAKER_PTS = 1000;
constexpr int32_t ATTACK_PROMISE = 30;
constexpr int32_t CASE_THREAT_BONUS = 10;
constexpr int32_t DATA_RUN_EXEC_BONUS = 2;
constexpr int32_t DATA_RUN_DIE = 3;
constexpr int32_t ATTACK_UNSEEN_PENALTY = 10;
// At this distance a startup's attack score is 0, and farther away it goes negative.
constexpr int32_t STARTUP_REACH = 3;

// The chance a criminal order starts from and the money one step of it costs.
struct CrimeStakes {
    int32_t chance;
    int32_t step;
};
// Orders without a row of their own share the default of 50 and 1000. crimeCash divides by the
// step, so no row may hold a step of 0.
CrimeStakes crimeStakes(int32_t orderId) {
    using OC = OrderConstants;
    switch (orderId) {
        case OC::SABOTAGE: return {75, 500};
        case OC::FIREBOMB: return {70, 500};
        case OC::THEFT: return {75, 1000};
        case OC::BRIBE_EXEC: return {50, 1000};
        case OC::INFILTRATE_COMP: return {60, 100};
        case OC::ASSASSINATE: return {70, 1000};
        case OC::KIDNAP_EXEC: return {65, 1000};
        default: return {50, 1000};
    }
}

// One department of the company drawn on the game's dice, each slot weighted by
// weightOf(Dept&); -1 when every weight is 0.
template <class WeightOf>
int32_t drawDept(const Company& company, WeightOf&& weightOf) {
    // Indexed by department slot, so the drawn number leads straight back to getDeptAt().
    util::DistList weights(std::max(company.getNumDepts(), 0));
    for (int32_t slot = 0; slot < company.getNumDepts(); ++slot)
        if (const Dept* d = company.getDeptAt(slot)) weights.setWeight(slot, weightOf(*d));
    // A negative draw and a slot without a department both end as -1, so callers have one failure
    // value to test.
    const int32_t slot = weights.selectIndex();
    const Dept* drawn = slot >= 0 ? company.getDeptAt(slot) : nullptr;
    return drawn ? drawn->getID() : -1;
}

// Money that buys a buy-back multiple or a PR percentage point.
constexpr int64_t BUY_BACK_SHARE_DIVISOR = 5;
// One buy-back multiple costs this many times the stock price.
constexpr int64_t BUY_BACK_LOT = 100;
constexpr int32_t PR_MONEY_PER_POINT = 2500;
// Reached with 25000 to spend, at 2500 a point.
constexpr int32_t PR_MAX_PCT = 10;
// Acquisitions.
constexpr int32_t ACQUIRE_REACH = 20;
constexpr int32_t ACQUIRE_RICH_CASH = 5000;
constexpr int32_t ACQUIRE_PRODUCT_BIAS = 5;
constexpr int32_t ACQUIRE_PROMISE = 60;
constexpr int64_t WORTH_PER_DEPT = 100;
constexpr int32_t MIN_WORTH = 10;
// Bid factors count tenths of a company's worth, so 10 bids the worth itself and 30 three times as
// much.
constexpr int32_t BASE_BID_FACTOR = 10;
constexpr int32_t RIVAL_BID_FACTOR = 20;
constexpr int32_t RIVAL_BID_FACTOR_FROM = 22;
constexpr int32_t MAX_BID_FACTOR = 30;
}  // namespace

// ---- Shared rules -----------------------------------------------------------------------------

namespace {
// A missing manager, an unknown id and an object of another type all come back as null, because
// dynamic_cast passes null through and yields null on a type mismatch. Callers therefore test one
// condition.
template <class T>
T* objectById(int32_t id) {
    const GameObjMgr* objects = Mgr::getGameObjMgr();
    return objects ? dynamic_cast<T*>(objects->getObject(id)) : nullptr;
}
}  // namespace

Company* TacticalEval::companyById(int32_t id) { return objectById<Company>(id); }

Executive* TacticalEval::execById(int32_t id) { return objectById<Executive>(id); }

// Clamped to the seat range because the result bounds loops that use the seat as an array index.
// Without a player manager it is 0 and those loops visit nobody.
int32_t TacticalEval::numPlayers() {
    const PlayerMgr* players = Mgr::getPlayerMgr();
    return players ? std::clamp(players->getNumPlayers(), 0, Corporation::NUM_PLAYERS) : 0;
}

// Visits the executives seat by seat, the caller's own seat included; a caller that wants rivals
// alone has to compare p with its own index. Whether a seat is still in the game is not
// considered.
template <class Visit>
void TacticalEval::forEachPlayerExec(Visit&& visit) {
    const int32_t n = numPlayers();
    for (int32_t p = 0; p < n; ++p)
        if (const Corporation* corp = QLZState::get().getCorp(p))
            for (Executive* e : corp->getExecs())
                if (e) visit(p, *e);
}

// The scan kind decides two things: whether the walk covers all NUM_PLAYERS seats or just the
// current number of players, and whether seats out of the game are passed over. The corporation's
// own seat and seats without a corporation are skipped, and p rises from 0, so with equal scores
// the seat order can decide.
template <class Visit>
void TacticalEval::forEachRival(const Corporation& corp, Rivals scan, Visit&& visit) {
    const bool seats = scan == Rivals::SEATS || scan == Rivals::LIVE_SEATS;
    const bool liveOnly = scan == Rivals::LIVE_PLAYERS || scan == Rivals::LIVE_SEATS;
    const PlayerMgr* players = Mgr::getPlayerMgr();
    const int32_t end = seats ? Corporation::NUM_PLAYERS : numPlayers();
    for (int32_t p = 0; p < end; ++p) {
        // Without a player manager nobody counts as live, so the two live scans visit no one while
        // the other two still run.
        if (p == corp.getIndex() || (liveOnly && !(players && players->isStillInGame(p)))) continue;
        if (const Corporation* rival = QLZState::get().getCorp(p)) visit(p, *rival);
    }
}

// Throws rather than returning null, which lets callers use the reference without a test. Code
// that may run without a board has to avoid the call.
Market& TacticalEval::market() {
    Market* m = QLZState::get().getMarket();
    if (!m) throw platform::IllegalStateException("the game has no board");
    return *m;
}

util::Dice& TacticalEval::dice() {
    const GameMgr* game = Mgr::getGameMgr();
    util::Dice* d = game ? game->getDice() : nullptr;
    if (!d) throw platform::IllegalStateException("the game has no dice");
    return *d;
}

// With one side or fewer it returns 1 without touching the dice, so a budget of zero or below
// still yields 1.
int32_t TacticalEval::rollUpTo(int32_t sides) { return sides > 1 ? dice().roll(1, sides) : 1; }

// Rounds to a whole number so that distances can be mixed into integer scores.
int32_t TacticalEval::distance(const Company& a, const Company& b) {
    return platform::num::roundf(Market::getDistance(&a, &b));
}

// Walks a fixed grid of 23 by 9 positions, column by column, and skips positions for which the
// board has no point. The order matters to callers that roll dice per square or rank equal scores.
template <class Visit>
void TacticalEval::forEachAltTile(Visit&& visit) {
    const Market& board = market();
    for (int32_t col = 0; col < ALT_COLUMNS; ++col)
        for (int32_t row = 0; row < ALT_ROWS; ++row)
            if (const auto point = board.getAltPoint(col, row)) visit(point->x, point->y);
}

// Offers the nine positions in and around each company that has products, standing still included.
// The gain is the tiles expected at the new position less those held now: 12 expected against 9
// held is 3. A visitor that returns true ends the whole walk, not just the current company.
template <class Visit>
void TacticalEval::forEachMove(const Corporation& corp, Visit&& visit) {
    Market* board = nullptr;
    for (Company* c : corp.getCompVector()) {
        if (!c || products(*c) == 0) continue;
        // Fetched at the first company with products, so a corporation without any never makes
        // market() throw.
        if (!board) board = &market();
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy) {
                // Standing still is 0 by definition and does not ask the board, so a move must
                // expect more tiles than are held now to beat it.
                const int32_t gain = dx == 0 && dy == 0
                                         ? 0
                                         : board->getExpectedTiles(c, c->getX() + dx, c->getY() + dy) -
                                               c->getProductTiles();
                if (visit(*c, dx, dy, gain)) return;
            }
    }
}

// ---- General operations -------------------------------------------------------------------------

int32_t TacticalEval::highest(std::span<const int32_t> values) {
    // Starting from 0 at index 0 means an empty list, or one with no positive value, gives 0. The
    // strict comparison keeps the first of equals: {2, 7, 7} gives 1.
    int32_t best = 0;
    int32_t index = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] > best) {
            best = values[i];
            index = static_cast<int32_t>(i);
        }
    return index;
}

// The tiles within n steps when steps run along rows and columns: 5 for one, 5 + 8 = 13 for two,
// 13 + 12 = 25 for three. Any n below 2 gives 5.
int32_t TacticalEval::maxTiles(int32_t n) {
    int32_t tiles = 5;
    for (int32_t k = 2; k <= n; ++k) tiles += 4 * k;
    return tiles;
}

// A weighted sum of the traits: weights 4 and -1 on traits 2 and 3 give 8 - 3 = 5. The weights
// need at least as many entries as there are traits, since the traits set the loop length.
int32_t TacticalEval::applyPersMatrix(const QLZAIPData& data, const AIConstants::PersWeights& weights) {
    const QLZAIPData::Personality traits = data.getTraits();
    int32_t sum = 0;
    for (size_t i = 0; i < traits.size(); ++i) sum += weights[i] * traits[i];
    return sum;
}

// Counts parent links up to the root and subtracts them from 10. A company without a node takes no
// steps and so scores 10, like the root.
int32_t TacticalEval::proxToHQ(const Company& company) {
    const Node* node = company.getNode();
    int32_t steps = 0;
    while (node && node->parent) {
        // Bounds the walk, so that even parent links running in a circle would end it; the score
        // is then 10 less MAX_TREE_DEPTH.
        if (steps == Corporation::MAX_TREE_DEPTH) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL,
                      "proxToHQ(): the network tree is deeper than " + std::to_string(Corporation::MAX_TREE_DEPTH));
            break;
        }
        node = node->parent;
        ++steps;
    }
    return HQ_PROXIMITY - steps;
}

// Looks at a square around the company that reaches one tile farther than its product count: two
// products give a reach of 3 and 49 positions. Tiles of the same owner are left out, and the rest
// count if their quality is below the limit.
int32_t TacticalEval::tilesAvailAround(const Company& company) {
    const Market& board = market();
    const int32_t r = products(company) + 1;
    const int32_t limit = company.getProductQuality() + QUALITY_MARGIN;
    int32_t count = 0;
    for (int32_t dx = -r; dx <= r; ++dx)
        for (int32_t dy = -r; dy <= r; ++dy) {
            const int32_t x = company.getX() + dx;
            const int32_t y = company.getY() + dy;
            // The square can hang over the edge of the board, so bounds are checked before the
            // tile is fetched.
            if (!board.coordsInBounds(x, y)) continue;
            const Tile* t = board.getTile(x, y);
            if (t && t->getOwner() != company.getOwner() && t->getQuality() < limit) ++count;
        }
    return count;
}

bool TacticalEval::canAddDept(const Corporation& corp) {
    for (const Company* c : corp.getCompVector())
        if (c && c->canExpand()) return true;
    return false;
}

// Counts companies, so one company adds 1 however much room it has.
int32_t TacticalEval::numFreeAdmins(const Corporation& corp) {
    int32_t n = 0;
    for (const Company* c : corp.getCompVector())
        if (c && c->canPlaceExec()) ++n;
    return n;
}

// ---- Where a department is added ------------------------------------------------------------------

int32_t TacticalEval::addProductTo(const Corporation& corp) {
    // Growth goes where products already stand among weaker tiles. A company without products
    // scores 0, just above the -1 of one that cannot expand.
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return -1;
        return products(c) == 0 ? 0 : tilesAvailAround(c);
    });
}

// The product count matters while the company has no such department yet: three products score 3
// without one and 0 with one.
int32_t TacticalEval::addRnDTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return -1;
        return products(c) == 0 || c.getNumDepts(Company::RES_AND_DEV) > 0 ? 0 : products(c);
    });
}

// Looks at the products of direct children, not at the company's own or those of grandchildren.
// One is taken off, so a company whose children have no products scores -1, the same as one that
// cannot expand.
int32_t TacticalEval::addMarketingTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return -1;
        int32_t childProducts = 0;
        if (const Node* node = c.getNode())
            for (const Node* child : node->next)
                if (child && child->comp) childProducts += products(*child->comp);
        return childProducts - 1;
    });
}

// Scores the gap between the most tiles the products could cover and the tiles held: two products
// holding 9 tiles score 13 - 9 = 4. Companies lacking either products or RES_AND_DEV give an empty
// score instead of a number.
int32_t TacticalEval::addQALabTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (products(c) == 0 || c.getNumDepts(Company::RES_AND_DEV) == 0) return std::nullopt;
        return maxTiles(products(c)) - c.getProductTiles();
    });
}

// Keeps the department away from product companies, which score 0, and draws it towards the root;
// a company without products two steps down scores 8.
int32_t TacticalEval::addHRTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return -1;
        return products(c) > 0 ? 0 : proxToHQ(c);
    });
}

// Like addHRTo, except that a company that already has an admin department also scores 0.
int32_t TacticalEval::addAdminTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return -1;
        return products(c) > 0 || c.hasAdmin() ? 0 : proxToHQ(c);
    });
}

// Existing legal departments attract further ones and products repel them. One step below the
// root, two legal departments and one product give 9 + 2 - 1 = 10, level with an empty root.
int32_t TacticalEval::addLegalTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return std::nullopt;
        return proxToHQ(c) + c.getNumDepts(Company::LEGAL) - products(c);
    });
}

// The same balance as addLegalTo, with computer cores as the attraction.
int32_t TacticalEval::addCCTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return std::nullopt;
        return proxToHQ(c) + c.getNumDepts(Company::COMPUTER_CORE) - products(c);
    });
}

// ---- What is given up -------------------------------------------------------------------------------

int32_t TacticalEval::takeProductFrom(const Corporation& corp) {
    // Missing tiles times the products beyond two: three products on 8 tiles score 5 * 1 = 5. Two
    // products score 0 whatever they hold, and a single product turns the sign, so the fewer tiles
    // it holds below 13, the lower it scores.
    return bestCompany(corp, 0, [](const Company& c) -> Score {
        if (products(c) == 0) return std::nullopt;
        return (FULL_PRODUCT_TILES - c.getProductTiles()) * (products(c) - 2);
    });
}

// The worst cash flow gives the highest score: -800 scores 800, or 400 at the HQ, where the loss
// counts half. NO_DEPT means any type will do; otherwise a company without the wanted type scores
// 0.
int32_t TacticalEval::selectDeptLocToRemove(const Corporation& corp, int32_t deptType) {
    return bestCompany(corp, 0, [deptType](const Company& c) -> Score {
        if (deptType != Company::NO_DEPT && c.getNumDepts(deptType) == 0) return 0;
        const int32_t loss = -c.getCashFlow();
        return c.isHQ() ? loss / 2 : loss;
    });
}

// Among departments of the wanted type the costliest upkeep scores highest, and NO_DEPT accepts
// every type.
int32_t TacticalEval::selectDeptIdToRemove(int32_t companyId, int32_t deptType) {
    const Company* company = companyById(companyId);
    if (!company) return -1;
    // While the company has an executive, its admin department scores -1, below the 0 of
    // departments of an unwanted type, so the executive's place is not the one given up.
    const bool hasExec = company->getExecutive() != nullptr;
    return bestDept(*company, 0, [deptType, hasExec](const Dept& d) -> Score {
        if (d.mType == Company::ADMIN && hasExec) return -1;
        return deptType == Company::NO_DEPT || deptType == d.mType ? d.mUpkeep : 0;
    });
}

// Adds the number of security departments to the hush money, so at equal hush money the company
// with more of them scores higher.
int32_t TacticalEval::selectSecCompToRemove(const Corporation& corp) {
    return bestCompany(corp, 0, [](const Company& c) -> Score {
        return c.getTotalHushMoney() + c.getNumDepts(Company::SECURITY);
    });
}

// A security department with no hush money scores 0, which still lies above the starting score of
// -1; other types give an empty score.
int32_t TacticalEval::selectSecDeptToRemove(int32_t companyId) {
    const Company* company = companyById(companyId);
    if (!company) return -1;
    return bestDept(*company, -1, [](const Dept& d) -> Score {
        if (d.mType != Company::SECURITY) return std::nullopt;
        return d.mHushMoney;
    });
}

// ---- Where a company moves --------------------------------------------------------------------------

int32_t TacticalEval::selectCompToMove(const Corporation& corp, util::VRKPoint& dest) {
    // The destination is written when an offer is accepted and at no other time, so it belongs to
    // the company whose id is returned. With no product company nothing is visited and dest keeps
    // the caller's values.
    Best best(-1);
    forEachMove(corp, [&](const Company& c, int32_t dx, int32_t dy, int32_t gain) {
        if (best.offer(gain, c.getID())) {
            dest.x = c.getX() + dx;
            dest.y = c.getY() + dy;
        }
        // Returning false keeps the walk going, since every move has to be compared.
        return false;
    });
    return best.id();
}

// Stops at the first move that gains a tile. The flag is overwritten on each visit, which is sound
// because a true value ends the walk at once and so remains the last one written.
bool TacticalEval::worthRepositioning(const Corporation& corp) {
    bool worth = false;
    forEachMove(corp, [&worth](const Company&, int32_t dx, int32_t dy, int32_t gain) {
        worth = (dx != 0 || dy != 0) && gain > 0;
        return worth;
    });
    return worth;
}

// ---- Personnel -------------------------------------------------------------------------------------

int32_t TacticalEval::addExecTo(const Corporation& corp) {
    // Prefers places near the root; a company that cannot place an executive scores 0.
    return bestCompany(corp, -1, [](const Company& c) -> Score { return c.canPlaceExec() ? proxToHQ(c) : 0; });
}

int32_t TacticalEval::numProspectsToFind(const Corporation& corp) {
    const int32_t cash = corp.getCash();
    // Debt still allows a search for one. Cash of 12000 gives 12000 / 5000 + 1 = 3.
    return cash < 0 ? 1 : std::min(cash / PROSPECT_CASH + 1, MAX_PROSPECTS);
}

// A trait is worth two levels: level 4 with three traits scores 10, and the same executive with
// the GREEDY trait scores 0.
int32_t TacticalEval::chooseExecToHire(const Corporation& corp) {
    Best best(-1);
    for (Executive* e : QLZState::get().getVisibleExecs(corp.getIndex()))
        if (e)
            best.offer(e->getLevel() + 2 * e->getNumTraits() - (e->hasTrait(Executive::GREEDY) ? GREED_PENALTY : 0),
                       e->getID());
    return best.id();
}

// Being with the biggest threat is worth two levels, so a level 5 there beats a level 6 elsewhere.
int32_t TacticalEval::chooseExecToSteal(const QLZAIPData& data, const Corporation& corp) {
    Best best(-1);
    forEachPlayerExec([&](int32_t p, const Executive& e) {
        if (p != corp.getIndex()) best.offer(e.getLevel() + (p == data.mBigThreatIdx ? 2 : 0), e.getID());
    });
    return best.id();
}

// One and three quarter times the salary, 1750 for a salary of 1000. The doubling is done in 64
// bits, and an unknown executive gives 0.
int32_t TacticalEval::amountToOffer(const QLZAIPData&, int32_t execId) {
    const Executive* e = execById(execId);
    if (!e) return 0;
    const int64_t salary = e->getSalary();
    return clampToInt(2 * salary - salary / 4);
}

// The choice is made among companies, not executives. The HQ is exempt; elsewhere level 3 with two
// traits scores 15 - 3 - 2 = 10.
int32_t TacticalEval::selectExecLocToFire(const QLZAIPData&, const Corporation& corp) {
    return bestCompany(corp, 0, [](const Company& c) -> Score {
        const Executive* e = c.getExecutive();
        if (!e || c.isHQ()) return std::nullopt;
        return FIRE_BASE - e->getLevel() - e->getNumTraits();
    });
}

// Serves two views of the same staff. When player is the corporation itself, bodyguards lower the
// exposure; for another player, guards that player has infiltrated raise it. Level 4 with three
// traits is 12: two bodyguards make it 8 in the own view, infiltrated guards 17 in the other.
int32_t TacticalEval::mostVulnerableExec(const Corporation& corp, int32_t player) {
    const Company* hq = corp.getHQ();
    const Executive* hqExec = hq ? hq->getExecutive() : nullptr;
    // The executive at the HQ, if there is one, is the fallback from a score of 0; an executive
    // without traits also begins at 0.
    Best best(0, hqExec ? hqExec->getID() : -1);
    for (Executive* e : corp.getExecs()) {
        if (!e) continue;
        int32_t score = e->getLevel() * e->getNumTraits();
        if (const Company* at = e->getCompany()) {
            if (player == corp.getIndex())
                score -= 2 * at->getNumBodyguards();
            else if (at->isInfilGuards(player))
                score += INFILTRATED_EXPOSURE;
        }
        best.offer(score, e->getID());
    }
    return best.id();
}

int32_t TacticalEval::selectExecToNullify(const QLZAIPData& data, int32_t ownIndex) {
    Best best(-1);
    forEachPlayerExec([&](int32_t p, const Executive& e) {
        if (p != ownIndex) best.offer(e.getLevel() + (p == data.mBigThreatIdx ? 5 : 0), e.getID());
    });
    return best.id();
}

// Aggression above 5 turns the search outward and below 5 inward. At 8, a level 4 rival executive
// scores 7 and a level 4 of the seat's own scores 1; the biggest threat's executives get 2 more.
int32_t TacticalEval::investigateWho(const QLZAIPData& data, const Corporation& corp) {
    const int32_t a = data.mAggressive - 5;
    Best best(0);
    forEachPlayerExec([&](int32_t p, const Executive& e) {
        const int32_t lean = p == corp.getIndex() ? -a : a;
        best.offer(e.getLevel() + lean + (p == data.mBigThreatIdx ? 2 : 0), e.getID());
    });
    return best.id();
}

// Prefers a real flaw that this corporation can see. If none is visible, one of three fixed flaws
// is drawn, and an unknown executive gives -1 before any dice are rolled.
int32_t TacticalEval::selectFlawToFrame(const Corporation& corp, int32_t execId) {
    const Executive* e = execById(execId);
    if (!e) return -1;
    int32_t flaw = -1;
    // The loop runs to the end, so the last visible flaw in the list is the one kept.
    for (const auto& t : e->getTraits())
        if (t && t->isFlaw() && t->isVisibleTo(corp.getIndex())) flaw = t->getTraitNum();
    if (flaw >= 0) return flaw;
    static constexpr int32_t FRAMED_FLAWS[] = {Executive::NAUGHTY, Executive::DEBAUCHED, Executive::FELONIOUS};
    // The die has as many sides as the array has entries; change both together or the index leaves
    // the array.
    return FRAMED_FLAWS[dice().roll(1, 3) - 1];
}

// ---- Legal ---------------------------------------------------------------------------------------

int32_t TacticalEval::getCompToPatent(const Corporation& corp) {
    return bestCompany(corp, 0, [](const Company& c) -> Score { return c.getProductTiles(); });
}

int32_t TacticalEval::getCompWithLPs(const Corporation& corp) {
    return bestCompany(corp, 0, [](const Company& c) -> Score { return c.getLegalPts(); });
}

// Legal points set how many tiles are asked for, at 50 a patent and two at most: 49 points give
// none, 80 give one, 240 give two. An unknown company or too few points return an empty list
// before the board is needed.
TacticalEval::Tiles TacticalEval::getTilesToPatent(const Corporation& corp, int32_t companyId,
                                                   const QLZAIPData& data) {
    const Company* company = companyById(companyId);
    if (!company) return {};
    const int32_t n = std::min(company->getLegalPts() / LP_PER_PATENT, MAX_PATENTS);
    if (n <= 0) return {};
    RankedSquares ranked(n);
    const Market& board = market();
    forEachAltTile([&](int32_t x, int32_t y) {
        const Tile* t = board.getTile(x, y);
        if (!t || board.getOwner(x, y) != corp.getIndex()) return;
        // A tile of one's own without a patent, with three touches of which one is the biggest
        // threat's, scores 5. A tile nobody touches scores 0 and is not ranked.
        const int32_t score = (t->isPatented() ? 0 : t->getNumTouches()) + (t->isTouchedBy(data.mBigThreatIdx) ? 2 : 0);
        ranked.offer(score, x, y);
    });
    return ranked.points();
}

// The whole legal points the spendable money buys at 100 each; 1250 buys 12.
int32_t TacticalEval::selectFirmLPs(const Corporation& corp) { return corp.howMuchCanISpend() / FIRM_LP_PRICE; }

int32_t TacticalEval::LPsToConvert(int32_t companyId) {
    const Company* company = companyById(companyId);
    return company ? company->getLegalPts() : 0;
}

// Adds up grievance, threat and size. A conflict rating of 10 with the biggest threat and two
// products gives 10 + 10 + 4 = 24; a promise to take legal action lifts that to 54, a promise not
// to lowers it to -6. A suit already running makes the same target more likely.
int32_t TacticalEval::selectCompIdToSue(const QLZAIPData& data, const Corporation& corp) {
    Best best(0);
    forEachRival(corp, Rivals::PLAYERS, [&](int32_t p, const Corporation& rival) {
        const auto& record = data.mOppData[static_cast<size_t>(p)];
        for (Company* c : rival.getCompVector()) {
            if (!c) continue;
            int32_t score = record.mConflictRating + (p == data.mBigThreatIdx ? SUE_THREAT_BONUS : 0) + 2 * products(*c);
            // The HQ also stands for the size of its corporation: one point per company and one
            // per two departments of its own.
            if (c->isHQ()) score += rival.getNumCompanies() + c->getNumDepts() / 2;
            if (corp.hasSuitAgainst(c->getID())) score += SUE_PENDING_BONUS;
            score += promiseWeight(record, Proposal::LEGAL_ATTACK, SUE_PROMISE);
            best.offer(score, c->getID());
        }
    });
    return best.id();
}

// Runs through its tests in a fixed order in which later ones override earlier ones: sure points
// or dice, then the exception for a corporation without a legal department, then the stop in the
// final round.
bool TacticalEval::launchLawsuit(const Lawsuit& suit, const QLZAIPData& data, const Corporation& corp) {
    const Company* target = companyById(suit.mTargetCompany);
    if (!target) return false;
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    const int32_t round = phases ? phases->getCurrentRound() : 0;
    const int32_t limit = QLZState::get().getTurnLimit();
    // A patience of 6 gives 1300. The sum is kept in 64 bits because the distance to the end,
    // multiplied by 100 below, can exceed the int32 range.
    int64_t threshold = TRIAL_BASE + 50 * static_cast<int64_t>(data.mPatience);
    // Without a turn limit the end is always far off.
    const int64_t roundsLeft = limit < 0 ? std::numeric_limits<int32_t>::max() : int64_t{limit} - 10 - round;
    // Patience raises the bar when the end is near and hardly matters earlier. With a limit of 40
    // and a patience of 6, round 30 keeps 1300, round 28 gives 1100, and round 20 falls to 300,
    // which the next line lifts back to 1000.
    if (roundsLeft > 0) threshold -= 100 * roundsLeft;
    threshold = std::max<int64_t>(threshold, TRIAL_BASE);

    const int32_t points = suit.mResearchPts;
    bool go = false;
    if (points >= TRIAL_SURE_POINTS) {
        go = true;
    } else if (points >= threshold) {
        // Every 5 points above the threshold add one percent: 1500 points against 1100 give 80. A
        // promise then makes it 140, which cannot fail, or 20.
        int64_t x = (points - threshold) / 5;
        const Corporation* rival = target->getCorp();
        const int32_t r = rival ? rival->getIndex() : -1;
        // An owner outside the player seats has no record of promises, so the odds stay as they
        // are and the array is not indexed.
        if (r >= 0 && r < Corporation::NUM_PLAYERS) {
            const auto& record = data.mOppData[static_cast<size_t>(r)];
            x += promiseWeight(record, Proposal::LEGAL_ATTACK, TRIAL_PROMISE);
        }
        go = dice().roll(1, 100) <= x;
    }
    // Overrides a lost roll: with no legal department, 1000 points are enough to go ahead.
    if (corp.getNumDepts(Company::LEGAL) < 1 && points >= TRIAL_BASE) go = true;
    // Stands last so that the final round also stops a suit with sure points.
    if (round == limit) go = false;
    return go;
}

// Picks up to two patented squares that the corporation touches but does not own.
TacticalEval::Tiles TacticalEval::selectTilesToDispute(const QLZAIPData& data, const Corporation& corp) {
    RankedSquares ranked(MAX_PATENTS);
    const Market& board = market();
    forEachAltTile([&](int32_t x, int32_t y) {
        const Tile* t = board.getTile(x, y);
        if (!t || board.getOwner(x, y) == corp.getIndex() || !board.isTouchedBy(x, y, corp.getIndex())) return;
        if (!t->isPatented()) return;
        // Others score 1 to 5 and the biggest threat's tiles 6 to 10, so its tiles come first
        // whatever the dice say. The roll is made after the filters, so unsuitable squares use no
        // dice.
        ranked.offer(dice().roll(1, 5) + (t->getOwner() == data.mBigThreatIdx ? DISPUTE_THREAT_BONUS : 0), x, y);
    });
    return ranked.points();
}

// ---- Attack and defence ------------------------------------------------------------------------------

int32_t TacticalEval::compToProtect(const Corporation& corp) {
    // A marketing department is counted twice, once as a department and once with its weight: six
    // departments, one of them marketing, and 10 tiles give 6 + 10 + 12 = 28.
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        return c.getNumDepts() + c.getProductTiles() + PROTECT_MARKETING_WEIGHT * c.getNumDepts(Company::MARKETING);
    });
}

// Scores visible and hidden companies differently. Eight departments with three for security give
// 8 - 6 = 2 if the player can see the company and 8 / 2 = 4 if not. In the own view a visible
// company that cannot expand scores 0. The HQ is the fallback from a score of 0.
int32_t TacticalEval::mostNeedsSecComp(const Corporation& corp, int32_t player) {
    const Company* hq = corp.getHQ();
    Best best(0, hq ? hq->getID() : -1);
    for (Company* c : corp.getCompVector()) {
        if (!c) continue;
        int32_t score = c->getNumDepts() / 2;
        if (c->isVisibleTo(player))
            score = player == corp.getIndex() && !c->canExpand()
                        ? 0
                        : c->getNumDepts() - 2 * c->getNumDepts(Company::SECURITY);
        best.offer(score, c->getID());
    }
    return best.id();
}

// Five departments, two of them products, and an executive give 9; no wall adds 10 for 19, a wall
// of strength 300 adds 7 for 16.
int32_t TacticalEval::mostNeedsFirewall(const Corporation& corp) {
    return bestCompany(corp, 0, [](const Company& c) -> Score {
        const Firewall* wall = c.hasFirewall() ? c.getFirewall().get() : nullptr;
        const int32_t need = wall ? FIREWALL_NEED - wall->mStrength / FIREWALL_STRENGTH_PER_POINT : FIREWALL_NEED;
        return need + c.getNumDepts() + (c.getExecutive() ? 2 : 0) + products(c);
    });
}

int32_t TacticalEval::getInfestedComp(const Corporation& corp) {
    return bestCompany(corp, 0, [](const Company& c) -> Score {
        if (!c.hasVirus()) return std::nullopt;
        return c.getNumDepts() + products(c) + (c.isFullOfVirus() ? FULL_OF_VIRUS_NEED : 0);
    });
}

int32_t TacticalEval::selectOtherVirusComp(const Corporation& corp, const QLZAIPData& data) {
    const Corporation* promised = nullptr;
    forEachRival(corp, Rivals::SEATS, [&](int32_t p, const Corporation& rival) {
        // Keeps the first promised rival in seat order; the search for a virus below looks at that
        // corporation alone.
        if (!promised && data.mOppData[static_cast<size_t>(p)].mObligatedTo[Proposal::VIRUS_SCAN]) promised = &rival;
    });
    if (promised)
        for (const Company* c : promised->getCompVector())
            if (c && c->hasVirus()) return c->getID();
    return -1;
}

// Returns a player index or JUSTICE_DEPT, so callers must be ready for a value that is not a
// player. A rival with strength 40, legal strength 3 and conflict rating 10 gets 4 + 3 + 2 = 9
// plus a roll of 1 to 5; a suit by it adds 25 and being the biggest threat 10.
int32_t TacticalEval::corpToDefendAgainst(const QLZAIPData& data, const Corporation& corp) {
    Best best(-1);
    forEachRival(corp, Rivals::LIVE_PLAYERS, [&](int32_t p, const Corporation& rival) {
        // Left before the roll, so a rival without companies uses no dice.
        if (rival.getNumCompanies() == 0) return;
        const auto& record = data.mOppData[static_cast<size_t>(p)];
        int32_t score = dice().roll(1, DEFEND_DIE);
        if (corp.isBeingSuedBy(p)) score += DEFEND_SUING;
        if (p == data.mBigThreatIdx) score += DEFEND_THREAT;
        score += record.mStrength / 10 + record.mLegalStrength + record.mConflictRating / 5;
        best.offer(score, p);
    });
    // Enters with a fixed 25 or 15 and no roll, in direct competition with the rivals' totals.
    if (QLZState::get().isJusticeDept())
        best.offer(corp.isBeingSuedBy(QLZState::JUSTICE_DEPT) ? JUSTICE_SUING : JUSTICE_NOT_SUING,
                   QLZState::JUSTICE_DEPT);
    return best.id();
}

// Order ids are compared as a range, and ids outside it give 0 before a cost is looked up.
int32_t TacticalEval::crimeCashToSpend(const Corporation& corp, int32_t orderId) {
    if (orderId < OrderConstants::SECURITY_FORCE || orderId > OrderConstants::LEAK_EVIDENCE) return 0;
    return crimeCash(orderId, corp.howMuchCanISpend(), OrderCosts::getBaseCost(orderId));
}

// Base cost plus as many steps as are both useful and affordable. THEFT starts at 75, so at most
// (100 - 75) / 10 = 2 steps count. With a base cost of 1000 and 5000 to spend, (5000 - 1000 -
// 3000) / 1000 allows one step and the result is 2000.
int32_t TacticalEval::crimeCash(int32_t orderId, int32_t spendable, int32_t baseCost) {
    if (orderId < OrderConstants::SECURITY_FORCE || orderId > OrderConstants::LEAK_EVIDENCE) return 0;
    const CrimeStakes stakes = crimeStakes(orderId);
    // Steps while the chance stays at most 100; never fewer than none.
    const int64_t mostSteps = (CRIME_MAX_CHANCE - stakes.chance) / CRIME_CHANCE_PER_STEP;
    const int64_t affordable = (int64_t{spendable} - baseCost - CRIME_RESERVE) / stakes.step;
    // With less than base cost plus reserve the affordable count is not positive, and the clamp
    // leaves the plain base cost.
    const int64_t steps = std::clamp<int64_t>(affordable, 0, mostSteps);
    return clampToInt(baseCost + stakes.step * steps);
}

int32_t TacticalEval::selectCCComp(const Corporation& corp, int32_t targetCompanyId) {
    const Company* target = companyById(targetCompanyId);
    if (!target) return -1;
    // A firewall matters on a foreign target; for the corporation's own company it sets no minimum
    // of hacking points.
    const bool walled = target->hasFirewall() && target->getOwner() != corp.getIndex();
    return bestCompany(corp, 0, [walled](const Company& c) -> Score {
        if (walled && c.getHackingPts() < FIREWALL_BREAKER_PTS) return std::nullopt;
        return c.getHackingPts();
    });
}

// Unseen companies score 0. Among visible ones a promise of 30 either way outweighs a difference
// of fewer than 30 computer cores, so promises decide first and cores within them.
Company* TacticalEval::selectCCTarget(const QLZAIPData& data, const Corporation& corp) {
    Best best(0);
    Company* chosen = nullptr;
    forEachRival(corp, Rivals::LIVE_SEATS, [&](int32_t p, const Corporation& rival) {
        const auto& record = data.mOppData[static_cast<size_t>(p)];
        for (Company* c : rival.getCompVector()) {
            if (!c) continue;
            const int32_t score = c->isVisibleTo(corp.getIndex())
                                      ? c->getNumDepts(Company::COMPUTER_CORE) +
                                            promiseWeight(record, Proposal::HACKER_ATTACK, ATTACK_PROMISE)
                                      : 0;
            // The pointer moves together with the best score, so both refer to the same company;
            // it stays null if no offer is accepted.
            if (best.offer(score, c->getID())) chosen = c;
        }
    });
    return chosen;
}

int32_t TacticalEval::pickCC(const Company&) { return -1; }

// Looks solely at companies the corporation cannot see yet, and two points per department favour
// the large ones.
int32_t TacticalEval::selectCompToCase(const QLZAIPData& data, const Corporation& corp) {
    Best best(0);
    forEachRival(corp, Rivals::PLAYERS, [&](int32_t p, const Corporation& rival) {
        const int32_t base = data.mOppData[static_cast<size_t>(p)].mConflictRating +
                             (p == data.mBigThreatIdx ? CASE_THREAT_BONUS : 0);
        for (Company* c : rival.getCompVector())
            if (c && !c->isVisibleTo(corp.getIndex())) best.offer(base + 2 * c->getNumDepts(), c->getID());
    });
    return best.id();
}

// Settles the order from the outside in: a rival, one of its companies, a department type, a
// department of that type, and last the own company to run from. If the rival, the company or the
// type cannot be found, a default Order is returned, so the result is never null on those paths.
TacticalEval::OrderPtr TacticalEval::createDataRun(const QLZAIPData& data, const Corporation& corp) {
    const int32_t own = corp.getIndex();
    // The rival that shows the most companies, else the biggest threat.
    int32_t target = data.mBigThreatIdx;
    // Starting at 0 with a strict comparison below, a rival showing nothing never displaces the
    // biggest threat, and the first of equals stays.
    int32_t mostSeen = 0;
    forEachRival(corp, Rivals::LIVE_PLAYERS, [&](int32_t p, const Corporation& rival) {
        const auto seen = std::count_if(rival.getCompVector().begin(), rival.getCompVector().end(),
                                        [own](const Company* c) { return c && c->isVisibleTo(own); });
        if (seen > mostSeen) {
            mostSeen = static_cast<int32_t>(seen);
            target = p;
        }
    });
    const Corporation* targetCorp = target >= 0 ? QLZState::get().getCorp(target) : nullptr;
    if (!targetCorp) return std::make_shared<Order>();

    const Company* hq = targetCorp->getHQ();
    // The HQ is the fallback even if it is not visible, since the visibility test applies to the
    // loop below.
    Best best(0, hq ? hq->getID() : -1);
    const Company* victim = hq;
    for (const Company* c : targetCorp->getCompVector()) {
        if (!c || !c->isVisibleTo(own)) continue;
        // Five departments and an executive score 8 to 10, so the die can swap companies of nearly
        // equal size.
        const int32_t score = c->getNumDepts() + (c->getExecutive() ? DATA_RUN_EXEC_BONUS : 0) + dice().roll(1, DATA_RUN_DIE);
        if (best.offer(score, c->getID())) victim = c;
    }
    if (!victim) return std::make_shared<Order>();

    static constexpr int32_t RUN_TYPES[] = {Company::PRODUCT, Company::RES_AND_DEV, Company::HR,
                                            Company::LEGAL,   Company::SECURITY,    Company::COMPUTER_CORE};
    // A type weighs as much as the number of such departments: three PRODUCT and one LEGAL make
    // PRODUCT three times as likely. A company with none of the listed types leaves nothing to
    // draw.
    util::DistList types(static_cast<int32_t>(std::size(RUN_TYPES)));
    for (size_t i = 0; i < std::size(RUN_TYPES); ++i)
        types.setWeight(static_cast<int32_t>(i), victim->getNumDepts(RUN_TYPES[i]));
    const int32_t drawn = types.selectIndex();
    if (drawn < 0) return std::make_shared<Order>();
    // The loop does not stop at a match, so the last department of the drawn type is taken.
    int32_t deptId = -1;
    for (int32_t slot = 0; slot < victim->getNumDepts(); ++slot)
        if (victim->getDeptTypeAt(slot) == RUN_TYPES[static_cast<size_t>(drawn)])
            if (const Dept* d = victim->getDeptAt(slot)) deptId = d->getID();

    // Companies without a computer core give an empty score and cannot be the source, however many
    // hacking points they report.
    const int32_t source = bestCompany(corp, 0, [](const Company& c) -> Score {
        if (c.getNumDepts(Company::COMPUTER_CORE) == 0) return std::nullopt;
        return c.getHackingPts();
    });
    return OrderMaker::dataRun(-1, victim->getID(), deptId, source, -1);
}

Company* TacticalEval::selectAttackTarget(const QLZAIPData& data, const Corporation& corp, bool includeUnseen,
                                          int32_t attackKind) {
    const int32_t own = corp.getIndex();
    Best best(0);
    Company* chosen = nullptr;
    forEachRival(corp, Rivals::LIVE_SEATS, [&](int32_t p, const Corporation& rival) {
        const auto& record = data.mOppData[static_cast<size_t>(p)];
        // Stays 0 for attack kinds other than the two tested, which leaves promises out of their
        // scores.
        int32_t promises = 0;
        if (attackKind == CRIMINAL) promises = promiseWeight(record, Proposal::CRIMINAL_ATTACK, ATTACK_PROMISE);
        if (attackKind == HACKING) promises = promiseWeight(record, Proposal::HACKER_ATTACK, ATTACK_PROMISE);
        for (Company* c : rival.getCompVector()) {
            if (!c) continue;
            const bool seen = c->isVisibleTo(own);
            int32_t score = 0;
            if (seen || includeUnseen) {
                // A conflict rating of 10, six departments of which two are products, 9 tiles and
                // one marketing department give 10 + 20 + 9 + 10 = 49, or 39 if unseen. Marketing
                // is therefore worth 15 in all, 5 of them for not being a product.
                score = record.mConflictRating + 5 * (c->getNumDepts() - products(*c)) + c->getProductTiles() +
                        10 * c->getNumDepts(Company::MARKETING) + promises - (seen ? 0 : ATTACK_UNSEEN_PENALTY);
            }
            if (best.offer(score, c->getID())) chosen = c;
        }
    });
    // A startup counts by its reach times how close the nearest own company that can take
    // another child stands; without one in reach it takes no part.
    for (Company* s : QLZState::get().getStartups()) {
        if (!s) continue;
        const Node* near = market().findNearestCompany(own, s->getX(), s->getY());
        if (!near || !near->comp) continue;
        // A product radius of 4 at distance 1 scores 4 * (3 - 1) = 8. Startups enter the same
        // contest after the rivals, so they have to beat the best company found so far.
        if (best.offer(s->getProductRadius() * (STARTUP_REACH - distance(*s, *near->comp)), s->getID())) chosen = s;
    }
    return chosen;
}

// Draws by weight rather than taking the best. Two active products, one legal and one HR
// department weigh 16, 4 and 1, so a product is hit 16 times in 21. Inactive departments weigh 0,
// and a company with nothing else gives -1.
int32_t TacticalEval::selectTargetDept(int32_t companyId) {
    const Company* company = companyById(companyId);
    if (!company) return -1;
    return drawDept(*company, [](const Dept& d) {
        if (d.mInactiveFor > 0) return 0;
        switch (d.mType) {
            case Company::PRODUCT: return 8;
            case Company::MARKETING:
            case Company::RES_AND_DEV:
            case Company::LEGAL:
            case Company::SECURITY:
            case Company::COMPUTER_CORE: return 4;
            default: return 1;
        }
    });
}

int32_t TacticalEval::selectTheftDept(int32_t companyId) {
    const Company* company = companyById(companyId);
    if (!company) return -1;
    // The remaining departments, products among them, can be drawn only while the company earns
    // money.
    const int32_t other = company->getCashFlow() > 0 ? 1 : 0;
    return drawDept(*company, [other](const Dept& d) {
        switch (d.mType) {
            case Company::RES_AND_DEV:
            case Company::LEGAL:
            case Company::SECURITY:
            case Company::COMPUTER_CORE: return 2;
            default: return other;
        }
    });
}

// ---- Money, bids and acquisitions -------------------------------------------------------------------

int32_t TacticalEval::selectBuyBackMult(const Corporation& corp) {
    // At a price of 20 a lot costs 2000. With 30000 to spend, a fifth is 6000, which makes three
    // lots and a roll of 1 to 3.
    const int64_t lot = static_cast<int64_t>(corp.getStockPrice()) * BUY_BACK_LOT;
    // Also keeps the division below from dividing by zero when the stock price is 0.
    if (lot <= 0) return 1;
    return rollUpTo(clampToInt((corp.howMuchCanISpend() / BUY_BACK_SHARE_DIVISOR) / lot));
}

// 9000 to spend gives 9000 / 2500 = 3 and a roll of 1 to 3; with less than 5000 the result is 1.
int32_t TacticalEval::selectPRPct(const Corporation& corp) {
    return rollUpTo(std::min(corp.howMuchCanISpend() / PR_MONEY_PER_POINT, PR_MAX_PCT));
}

// Startups and rival companies compete for one best score, both judged by distance from the HQ,
// without which nothing can be scored.
int32_t TacticalEval::selectCompToAcquire(const QLZAIPData& data, const Corporation& corp) {
    const Company* hq = corp.getHQ();
    if (!hq) return -1;
    const int32_t players = numPlayers();
    const int32_t cash = corp.getCash();
    // The player count is tested first because it is the divisor. With four players, rich means
    // 5000 in cash and at least 25 percent of the market.
    const bool rich = players > 0 && cash >= ACQUIRE_RICH_CASH && corp.getMarketSharePct() >= 100 / players;
    // A rich corporation leans away from companies with products, any other leans towards them.
    const int32_t k = rich ? -ACQUIRE_PRODUCT_BIAS : ACQUIRE_PRODUCT_BIAS;

    Best best(0);
    for (Company* s : QLZState::get().getStartups()) {
        if (!s) continue;
        const int32_t d = distance(*hq, *s);
        // At distance 6 a startup with products scores 2 * (20 - 6 + 5) = 38, or 18 for a rich
        // buyer. One without products loses 5 in both cases.
        best.offer(2 * (ACQUIRE_REACH - d + (products(*s) > 0 ? k : -ACQUIRE_PRODUCT_BIAS)), s->getID());
    }
    forEachRival(corp, Rivals::PLAYERS, [&](int32_t p, const Corporation& rival) {
        const auto& record = data.mOppData[static_cast<size_t>(p)];
        const int64_t price = rival.getStockPrice();
        for (Company* c : rival.getCompVector()) {
            if (!c) continue;
            int64_t score = ACQUIRE_REACH - distance(*hq, *c) + (products(*c) > 0 ? k : -k);
            // A dearer stock shrinks the score: 20 at a price of 40 becomes 12, and above 100 the
            // sign turns. The promise is added afterwards, so the price does not scale it.
            score = score * (100 - price) / 100;
            score += promiseWeight(record, Proposal::ACQUIRE_BUILDING, ACQUIRE_PROMISE);
            // A hundred times this is the worth generateBid would compute. At price 40 with five
            // departments it is 200: cash under 20000 wipes out the score, promise included, and
            // under 40000 halves it.
            const int64_t m = price * c->getNumDepts();
            if (cash < 100 * m)
                score = 0;
            else if (cash < 200 * m)
                score /= 2;
            best.offer(clampToInt(score), c->getID());
        }
    });
    return best.id();
}

// Sets a bid in tenths of the target's worth. A rival company worth 2000, with 5000 to spend and
// two other seats able to pay 2000, has a maximum factor of 25 and a first factor of 12, which is
// raised to 20 and gives a bid of 4000. The result -1 means no bid.
int32_t TacticalEval::generateBid(const QLZAIPData&, const Corporation& corp, int32_t companyId) {
    const Company* company = companyById(companyId);
    if (!company) return -1;
    const bool startup = company->getOwner() == Corporation::STARTUP;
    int64_t worth = company->getNumDepts() * WORTH_PER_DEPT;
    if (!startup) {
        const Corporation* owner = company->getCorp();
        worth = owner ? worth * owner->getStockPrice() : 0;
    }
    // Must precede the next division: from a worth of 10 on, worth / 10 is at least 1.
    if (worth < MIN_WORTH) return -1;
    const int64_t spend = corp.howMuchCanISpend();
    const int64_t maxFactor = spend / (worth / 10);
    int64_t factor = howManyPlayersCanAfford(corp.getIndex(), clampToInt(worth)) + BASE_BID_FACTOR;
    if (startup) {
        // A startup nobody else bids on is counted as one of one.
        const int32_t pairs = std::max(1, (QLZState::get().getNumActiveStartups() + 1) / 2);
        // Fewer startups per player mean more competition: four active players and three startups
        // give two pairs and add 2.
        factor += QLZState::get().getActivePlayerCount() / pairs;
    } else if (maxFactor >= RIVAL_BID_FACTOR_FROM && factor < RIVAL_BID_FACTOR) {
        factor = RIVAL_BID_FACTOR;
    }
    // Spare money raises the bid further: a maximum factor of 40 adds (40 - 10) / 5 = 6.
    if (maxFactor > MAX_BID_FACTOR) factor += (maxFactor - 10) / 5;
    // Must come after all increases, and stays just under what the money allows. A result below 10
    // means a bid below the worth, which ends as -1.
    if (factor > maxFactor) factor = maxFactor - 1;
    factor = std::min<int64_t>(factor, MAX_BID_FACTOR);
    // Cuts the bid down to whole hundreds: a worth of 500 at factor 13 makes 650 and is bid as
    // 600.
    const int64_t bid = (worth * factor / 1000) * 100;
    const int32_t result = bid < worth ? -1 : clampToInt(bid);
    if constexpr (PlanMaker::DB) {
        VRK_DEBUG(CNAME, -1, corp.getName() + " bid generation: (" + std::to_string(spend) + " cash)");
        VRK_DEBUG(CNAME, -1, "--->target: " + company->getName() + ", worth = " + std::to_string(worth));
        VRK_DEBUG(CNAME, -1, "--->Max bid factor: " + std::to_string(maxFactor));
        VRK_DEBUG(CNAME, -1, "--->Actual factor: " + std::to_string(factor));
        VRK_DEBUG(CNAME, -1, "--->Bid amount: " + std::to_string(result));
    }
    return result;
}

// Counts every seat that has a corporation, whether or not it is still playing; spendable money
// equal to the amount is enough.
int32_t TacticalEval::howManyPlayersCanAfford(int32_t leftOut, int32_t amount) {
    int32_t n = 0;
    for (int32_t s = 0; s < Corporation::NUM_PLAYERS; ++s) {
        if (s == leftOut) continue;
        const Corporation* corp = QLZState::get().getCorp(s);
        if (corp && corp->howMuchCanISpend() >= amount) ++n;
    }
    return n;
}

}  // namespace vrk::ge::ai
