#pragma once

#include <cstdint>
#include <optional>
#include <memory>
#include <span>
#include <vector>

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/ai/AIConstants.h"

namespace vrk::ge {
class Lawsuit;
class Market;
class Order;
class QLZState;
namespace util {
class Dice;
class VRKPoint;
}
}  // namespace vrk::ge

namespace vrk::ge::ai {

class QLZAIPData;

// The computer player's bank of choosers: each answers one narrow question that an order
// needs settled (which company takes a new department, which department is given up, where
// a company moves, ...), for the plan builders, the option ratings and the executives'
// initiative. Static operations only; nothing is kept between calls.
//
// Every chooser that picks a company or a department returns its game-object id, -1 for
// none, and follows one rule: candidates are visited in the corporation's company order
// (department slots 0 up within a company), each gets an integer score, and a candidate is
// taken only when its score is strictly above the best so far, which starts at the
// chooser's floor. So the first of equal candidates wins and nothing at or below the floor
// is ever chosen. Choosers read the world and change nothing in it. Clock thread.
class TacticalEval {
public:
    static constexpr const char* CNAME = "TacticalEval";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    // Kinds of attack.
    static constexpr int32_t LEGAL = 0;
    static constexpr int32_t CRIMINAL = 1;
    static constexpr int32_t HACKING = 2;

    TacticalEval() = delete;

    // ---- General operations --------------------------------------------------------------------
    // The index of the first maximum among the entries above 0; 0 when there is none.
    static int32_t highest(std::span<const int32_t> values);
    // The product tiles n product departments can reach: 5 below 2, else 5 + 4k summed
    // for k = 2..n.
    static int32_t maxTiles(int32_t n);
    // The sum of weight i times personality trait i of the seat.
    static int32_t applyPersMatrix(const QLZAIPData& data, const AIConstants::PersWeights& weights);
    // 10 minus the parent steps from the company's node to its tree's root (10 without a
    // node); not clamped. At most Corporation::MAX_TREE_DEPTH steps are climbed, so a
    // damaged tree (a loop of parents) still ends.
    static int32_t proxToHQ(const Company& company);
    // The board squares around the company (a square of radius products + 1) that it could
    // still win: on the board, owned by someone else, of quality below its product quality
    // plus 100.
    static int32_t tilesAvailAround(const Company& company);
    // Whether some company of the corporation can take another department.
    static bool canAddDept(const Corporation& corp);
    // The corporation's companies that could take an executive.
    static int32_t numFreeAdmins(const Corporation& corp);

    // ---- Where a department is added -------------------------------------------------------------
    static int32_t addProductTo(const Corporation& corp);
    static int32_t addRnDTo(const Corporation& corp);
    static int32_t addMarketingTo(const Corporation& corp);
    static int32_t addQALabTo(const Corporation& corp);
    static int32_t addHRTo(const Corporation& corp);
    static int32_t addAdminTo(const Corporation& corp);
    static int32_t addLegalTo(const Corporation& corp);
    static int32_t addCCTo(const Corporation& corp);

    // ---- What is given up ------------------------------------------------------------------------
    static int32_t takeProductFrom(const Corporation& corp);
    // The company that should close a department (of deptType, or of any type for -1): the
    // one losing the most money, a headquarters counting half.
    static int32_t selectDeptLocToRemove(const Corporation& corp, int32_t deptType);
    // The department of the company (by id) with the highest upkeep, of deptType or any
    // (-1); never an administration department that holds an executive. -1 for an id that
    // names no company.
    static int32_t selectDeptIdToRemove(int32_t companyId, int32_t deptType);
    static int32_t selectSecCompToRemove(const Corporation& corp);
    // The security department of the company (by id) holding the most hush money; -1 for
    // an id that names no company.
    static int32_t selectSecDeptToRemove(int32_t companyId);

    // ---- Where a company moves -----------------------------------------------------------------
    // The company with a product department whose move by one square (or staying) gains
    // the most product tiles; dest receives the square it moves to. With no such company,
    // -1 and dest is left as it was.
    static int32_t selectCompToMove(const Corporation& corp, util::VRKPoint& dest);
    // Whether moving some product company by one square would gain product tiles.
    static bool worthRepositioning(const Corporation& corp);

    // ---- Personnel ---------------------------------------------------------------------------------
    // Where a new executive goes: the company nearest the headquarters that can take one,
    // else the first company; -1 without companies.
    static int32_t addExecTo(const Corporation& corp);
    // 1 in debt, else cash / 5000 + 1, at most 5.
    static int32_t numProspectsToFind(const Corporation& corp);
    // The visible prospect of the best level and traits (greed counts against), or -1.
    static int32_t chooseExecToHire(const Corporation& corp);
    // The rivals' executive of the highest level (the biggest threat's count 2 more), or -1.
    static int32_t chooseExecToSteal(const QLZAIPData& data, const Corporation& corp);
    // One and three quarters of the executive's salary; 0 for an id naming no executive.
    static int32_t amountToOffer(const QLZAIPData& data, int32_t execId);
    // The company (not the headquarters) whose executive is least worth keeping, or -1.
    static int32_t selectExecLocToFire(const QLZAIPData& data, const Corporation& corp);
    // The corporation's executive most exposed to player (own guards protect, that player's
    // infiltration exposes); at first the headquarters' executive, -1 when there is none.
    static int32_t mostVulnerableExec(const Corporation& corp, int32_t player);
    // The rivals' executive of the highest level (the biggest threat's count 5 more), or -1.
    static int32_t selectExecToNullify(const QLZAIPData& data, int32_t ownIndex);
    // The executive to investigate: an aggressive seat leans to rivals', a cautious one to
    // its own; -1 when none scores above 0.
    static int32_t investigateWho(const QLZAIPData& data, const Corporation& corp);
    // The last flaw of the executive the corporation's player can see; without one a draw
    // of NAUGHTY, DEBAUCHED or FELONIOUS. -1 for an id naming no executive.
    static int32_t selectFlawToFrame(const Corporation& corp, int32_t execId);

    // ---- Legal -----------------------------------------------------------------------------------
    using Tiles = std::vector<std::shared_ptr<util::VRKPoint>>;
    // The company with the most product tiles, or -1.
    static int32_t getCompToPatent(const Corporation& corp);
    // The company with the most legal points, or -1.
    static int32_t getCompWithLPs(const Corporation& corp);
    // Up to legal points / 50 (at most 2) own tiles worth patenting, best first: the most
    // touched unpatented ones, the biggest threat's touch counting 2 more. Empty for an id
    // naming no company.
    static Tiles getTilesToPatent(const Corporation& corp, int32_t companyId, const QLZAIPData& data);
    // Legal points to buy from an outside firm: spendable / 100.
    static int32_t selectFirmLPs(const Corporation& corp);
    // All legal points of the company (by id); 0 for an id naming no company.
    static int32_t LPsToConvert(int32_t companyId);
    // The rival company most worth suing, or -1.
    static int32_t selectCompIdToSue(const QLZAIPData& data, const Corporation& corp);
    // Whether the suit goes to trial this round (may draw one die of 100); false when the
    // sued company is gone.
    static bool launchLawsuit(const Lawsuit& suit, const QLZAIPData& data, const Corporation& corp);
    // Up to two rivals' patented tiles in reach to dispute, best first (one die of 5 per
    // patented candidate).
    static Tiles selectTilesToDispute(const QLZAIPData& data, const Corporation& corp);

    // ---- Attack and defence -----------------------------------------------------------------------
    using OrderPtr = std::shared_ptr<Order>;
    // The own company most worth protecting, or -1.
    static int32_t compToProtect(const Corporation& corp);
    // The company that most needs security forces against the player; the headquarters
    // when none scores above it, -1 without a headquarters.
    static int32_t mostNeedsSecComp(const Corporation& corp, int32_t player);
    // The own company that most needs a firewall, or -1.
    static int32_t mostNeedsFirewall(const Corporation& corp);
    // The own infected company that most needs a scan, or -1.
    static int32_t getInfestedComp(const Corporation& corp);
    // A rival's infected company that the seat promised to scan, or -1.
    static int32_t selectOtherVirusComp(const Corporation& corp, const QLZAIPData& data);
    // The player index to defend against, or -1.
    static int32_t corpToDefendAgainst(const QLZAIPData& data, const Corporation& corp);
    // The money to put into a criminal order (0 for ids that are not criminal orders).
    static int32_t crimeCashToSpend(const Corporation& corp, int32_t orderId);
    // The same for a corporation that can spend the amount on an order of the base cost:
    // the base cost plus as many of the order's steps as the money above base cost + 3000
    // pays for, while each step raises a chance that may not pass 100. Counted at 64 bits,
    // the result at most the largest int.
    static int32_t crimeCash(int32_t orderId, int32_t spendable, int32_t baseCost);
    // The own company that launches a computer attack on the company (by id), or -1.
    static int32_t selectCCComp(const Corporation& corp, int32_t targetCompanyId);
    // The rival company whose computer cores are attacked, or null.
    static Company* selectCCTarget(const QLZAIPData& data, const Corporation& corp);
    // The computer core of the company to hit: always -1 (none in particular).
    static int32_t pickCC(const Company& company);
    // The rival company to case, or -1.
    static int32_t selectCompToCase(const QLZAIPData& data, const Corporation& corp);
    // A new data-run order without executive; the empty order (id -1) with nothing to draw.
    static OrderPtr createDataRun(const QLZAIPData& data, const Corporation& corp);
    // The rival company (then startup, by distance) to attack in the way of attackKind
    // (LEGAL, CRIMINAL, HACKING), unseen ones too when includeUnseen; null for none.
    static Company* selectAttackTarget(const QLZAIPData& data, const Corporation& corp, bool includeUnseen,
                                       int32_t attackKind);
    // The department of the company (by id) to hit, or -1.
    static int32_t selectTargetDept(int32_t companyId);
    // The department of the company (by id) to steal from, or -1.
    static int32_t selectTheftDept(int32_t companyId);

    // ---- Money, bids and acquisitions ------------------------------------------------------------
    // The multiplier of a stock buy-back: a draw of 1..x for x = (spendable / 5) / (stock
    // price * 100) above 1, else 1 without a draw (so also at a stock price of 0 or less).
    static int32_t selectBuyBackMult(const Corporation& corp);
    // The percentage of a PR campaign: a draw of 1..x for x = spendable / 2500 (at most 10)
    // above 1, else 1 without a draw.
    static int32_t selectPRPct(const Corporation& corp);
    // The startup or rival company most worth acquiring (near the headquarters, with a
    // product department, cheap, promised), or -1; -1 without a headquarters.
    static int32_t selectCompToAcquire(const QLZAIPData& data, const Corporation& corp);
    // The bid for the company (by id), or -1 for no bid: when the id names no company, the
    // company is worth below 10 or the bid would stay below its worth.
    static int32_t generateBid(const QLZAIPData& data, const Corporation& corp, int32_t companyId);
    // The seats 0..5 other than leftOut whose corporation can spend at least amount.
    static int32_t howManyPlayersCanAfford(int32_t leftOut, int32_t amount);

    // ---- Look-ups the choosers share with the option ratings ---------------------------------------
    // Registry look-ups: the company or executive with the id, null when the id names none
    // (or names something else).
    static Company* companyById(int32_t id);
    static Executive* execById(int32_t id);
    // The game's board, IllegalStateException without it.
    static Market& market();
    // The game's dice; IllegalStateException without them.
    static util::Dice& dice();
    // One draw of 1..sides when sides is above 1, else 1 without a draw.
    static int32_t rollUpTo(int32_t sides);

private:
    // ---- The rules every chooser shares ----------------------------------------------------------
    // A candidate's score, or none when the candidate takes no part.
    using Score = std::optional<int32_t>;

    // The best-of rule: the best score so far (starting at the floor) and its candidate.
    class Best {
    public:
        explicit Best(int32_t floor, int32_t noneId = -1) : mScore(floor), mId(noneId) {}
        // Takes the candidate when its score is strictly above the best so far.
        bool offer(Score score, int32_t id) {
            if (!score || *score <= mScore) return false;
            mScore = *score;
            mId = id;
            return true;
        }
        int32_t id() const { return mId; }

    private:
        int32_t mScore;
        int32_t mId;
    };

    // The company scan: the id of the best company of the corporation by score (a
    // callable Company& -> Score), or -1.
    template <class ScoreOf>
    static int32_t bestCompany(const Corporation& corp, int32_t floor, ScoreOf&& scoreOf) {
        Best best(floor);
        for (Company* c : corp.getCompVector())
            if (c) best.offer(scoreOf(*c), c->getID());
        return best.id();
    }
    // The department scan of one company: the id of its best department by score (a
    // callable Dept& -> Score), or -1.
    template <class ScoreOf>
    static int32_t bestDept(const Company& company, int32_t floor, ScoreOf&& scoreOf) {
        Best best(floor);
        for (int32_t slot = 0; slot < company.getNumDepts(); ++slot)
            if (Dept* d = company.getDeptAt(slot)) best.offer(scoreOf(*d), d->getID());
        return best.id();
    }

    // Which players a rival scan visits: those in play (0 .. number of players - 1) or the
    // six seats, and whether it passes over the ones out of the game.
    enum class Rivals { PLAYERS, LIVE_PLAYERS, SEATS, LIVE_SEATS };
    // Calls visit(player, corporation) for every rival of corp that the scan reaches, in
    // rising player order; the corporation's own index is always passed over.
    template <class Visit>
    static void forEachRival(const Corporation& corp, Rivals scan, Visit&& visit);

    // The number of players, at most the six seats.
    static int32_t numPlayers();
    // Calls visit(player, executive) for every executive of every player's corporation,
    // players in rising order, executives in their corporation's order.
    template <class Visit>
    static void forEachPlayerExec(Visit&& visit);
    // The board distance between two companies, rounded half up.
    static int32_t distance(const Company& a, const Company& b);

    // Calls visit(company, dx, dy, gain) for every company with a product department and
    // every offset of one square (the company's own square included, with gain 0), dx
    // outer, dy inner; stops when visit returns true.
    // Calls visit(x, y) for every board square in the alternate indexing (columns outer).
    template <class Visit>
    static void forEachAltTile(Visit&& visit);

    template <class Visit>
    static void forEachMove(const Corporation& corp, Visit&& visit);
};

}  // namespace vrk::ge::ai
