#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vrk/ge/ai/AIConstants.h"

namespace vrk::ge {
class CompBid;
class Company;
class Corporation;
class Executive;
class Market;
class Order;
class PlayerSetupInfo;
class QLZState;
namespace util {
class DistList;
class HashVector;
class VRKPoint;
}
}  // namespace vrk::ge

namespace vrk::ge::ai {

class AIGoal;
class AIPlan;
class QLZAIPData;

// The computer player's static core: every operation takes the seat index or the seat's
// data; the class holds no state.
class AIBrain {
public:
    static constexpr const char* CNAME = "AIBrain";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    // Planning stages of a round (QLZAIPData::mPlanningStatus).
    static constexpr int32_t SET_CONCERNS = 0;
    static constexpr int32_t SET_GOALS = 1;
    static constexpr int32_t MAKE_PLANS = 2;
    static constexpr int32_t SET_ORDERS = 3;
    static constexpr int32_t COMPLETE = 4;

    AIBrain() = delete;

    // Gives data the eight traits of the personality preset index (the corporation's
    // culture id): 1..7 the presets of QLZAIPData, 9 a random personality
    // (generatePersArray), anything else the neutral one.
    static void setPersonality(QLZAIPData& data, int32_t index);
    // Eight traits, each one draw of 0..10 on the game's dice, in trait order.
    // IllegalStateException when the game has no dice.
    static std::array<int32_t, AIConstants::NUM_PERS_TRAITS> generatePersArray();

    // ---- Corporation set-up ----------------------------------------------------------------
    // Kinds of company building drawn by setupPlayer.
    static constexpr int32_t SUPPORT = 0, PRODUCTION = 1, SPECIAL = 2;
    // Entries of a building's department list: a production building's, the first of a
    // support building's, the first two of a special building's.
    static constexpr int32_t PRODUCT = 0, RnD = 1, SECURITY = 2, OTHER = 3;
    static constexpr int32_t MARKETING = 0;
    static constexpr int32_t LEGAL = 0, COMP_CORE = 1;
    // Entries of the support-department list that the fills share.
    static constexpr int32_t ADMIN = 0, HR = 1, ACQ = 2;
    // Codes of a placement template's department slot beyond the department types 0..8.
    static constexpr int32_t SPECIAL_DEPT = 9, RANDOM_DEPT = 10, SCEN_BASED_DEPT = 11;
    // The template key of the rival corporation, whatever its set-up.
    static constexpr const char* EVIL_TEMPLATE_KEY = "10x40x6";

    // Keeps the game state and its board (mState, mMarket); IllegalStateException when the
    // game state is not a QLZState.
    static void init();
    static QLZState* mState;
    static Market* mMarket;

    // The two set-up styles of a computer seat, run once in CORP_SETUP: planning data and
    // personality, a chief executive, setup.mNumCompanies companies (the first the
    // headquarters) and their departments, by drawn building kinds (setupPlayer) or from a
    // placement template (setup2; without a template for its key, by drawn building kinds).
    // A failed step is logged and ends the set-up there; the seat's CORP_SETUP_COMPLETE is
    // sent all the same, so that the phase never waits for it. Nothing happens for a seat
    // whose player is not a computer player.
    static void setupPlayer(const PlayerSetupInfo& setup, int32_t seat);
    static void setup2(const PlayerSetupInfo& setup, int32_t seat);
    // Adds count departments to the company from the building kind's own weighted list
    // and the shared support-department list. Stops (logged) when the company takes no
    // further department or the lists have nothing left to give.
    static void fillProdBuilding(Company& company, int32_t count, util::DistList& supportList);
    static void fillSupportBuilding(Company& company, int32_t count, util::DistList& supportList);
    static void fillSpecialBuilding(Company& company, int32_t count, util::DistList& supportList);
    // The key of the placement templates for the corporation: EVIL_TEMPLATE_KEY for the
    // rival, else companies "x" departments "x" position ("3x10x2").
    static std::string templateKey(const PlayerSetupInfo& setup, const Corporation& corp);
    // The department type a template code gives (drawing for the codes 9..11 on the game's
    // dice), or Company::NO_DEPT for none.
    static int32_t templateDept(int32_t code, int32_t scenario);
    // SELECT_CEO_COMPLETE for the seat: the computer seat's chief executive comes with its
    // corporation set-up.
    static void selectCEO(int32_t seat);
    // The id of the seat's freest department of a legal, security or computer-core type
    // (the first among equals); -1 when there is none or for another type.
    static int32_t selectSpecialDept(int32_t seat, int32_t deptType);

    // ---- Orders phase -----------------------------------------------------------------------
    // One stage of the seat's planning, when the seat is a computer seat still active in the
    // phase: concerns, goals, plans, then the orders, which are submitted. A failed stage is
    // logged and the seat moves on to the next stage all the same; a seat that has submitted
    // (COMPLETE) waits for resetPlanning. IllegalStateException and friends for a seat that
    // holds no computer player or no corporation (the caller logs them).
    static void ordersPhase(int32_t seat);
    // A seat handed to the computer after the set-up (a player who left mid-game) has no
    // planning data: ordersPhase makes it here, fresh, with the personality of the culture
    // of the corporation the seat has, so that the seat plans and submits like any other.
    static void takeOver(int32_t seat);
    // Stage 0: the seat's assessment of its situation.
    static void setConcernValues(int32_t seat);
    // Stage 1: the weights of the seat's goals, from its concerns, personality, figures and
    // the win condition, for a computer seat still active in the phase. A weight outside
    // 0..1000 leaves the goal's earlier one; the diplomacy and restructuring goals keep
    // theirs. A goal already pursued by a plan, or without a free department left for it,
    // ends at 0. Failures reach the caller, with the goals set so far kept.
    static void setGoalPriorities(int32_t seat);
    static constexpr int32_t WIN_COND_BONUS = 5;
    // The seat's record of the goal type; ArrayIndexOutOfBoundsException outside 0..23.
    static AIGoal& goalOf(const QLZAIPData& data, int32_t goalType);
    // Priority 0 for every goal that a plan pursues or that is overbooked.
    static void clearPlannedGoals(const QLZAIPData& data, int32_t seat);
    // Stage 3: the round's due plan steps given to executives, and the seat's order set
    // submitted (SUBMIT_ORDERS), whatever happened while building it.
    static void setOrders(int32_t seat);
    // Takes the step due this round out of every plan that has one and returns their
    // orders, in plan order. A step without an order, or with an order id outside the
    // catalogue, is logged and skipped.
    static std::vector<std::shared_ptr<Order>> takeDueOrders(std::vector<std::shared_ptr<AIPlan>>& plans);
    // ---- Executives fitted to the round's orders -----------------------------------------------
    // Columns of the feature rows of orders and executives; calcFitness pairs them.
    static constexpr int32_t COST = 0, CRIME_COST = 1, CRIME_CAT = 2, TAKEOVER = 3, CRIME_OFF = 4, ADMIN_DPT = 5,
                             MARKET_DPT = 6, RnD_DPT = 7, HR_DPT = 8, ACQ_DPT = 9, LEGAL_DPT = 10, SECURITY_DPT = 11,
                             COMPUTER_DPT = 12, CORP_DPT = 13, CPS = 14, ID = 15;
    static constexpr int32_t NUM_MATCHES = 16;
    using FeatureRow = std::array<int32_t, NUM_MATCHES>;
    // How an order names the departments it works with: one under "deptId", one by index
    // under "deptIdx" (no order kind does), four under "depts", a computer core under "ccId".
    static constexpr int32_t DEPT_ID = 0, DEPT_IDX = 1, DEPTS = 2, CC_IDX = 3;

    // One feature row per order: its cost in hundreds, and the department column its
    // category needs (4 of them for AD_CAMPAIGN, PATENT_RULING and NETWORK_FIREWALL; a SUE
    // needs only the corporation), with the crime and attack columns.
    // NullPointerException for a null order.
    static std::vector<FeatureRow> getOrderData(const std::vector<std::shared_ptr<Order>>& orders);
    // One feature row per executive (traits, and per department type the departments of the
    // branch of the network the executive's company is in), then one more row: the
    // headquarters' executive again (or, without one, the last executive), who may so give
    // two orders. NoSuchElementException without executives, NullPointerException for an
    // executive without a company.
    static std::vector<FeatureRow> getExecData(const std::vector<Executive*>& execs);
    // 0 when the executive's network lacks the departments the order needs; otherwise 1 plus
    // what the executive's traits save or add on the order.
    static int32_t calcFitness(const FeatureRow& exec, const FeatureRow& order);
    // Fills the departments of an order given to its executive (mExecId), by the key it
    // names them under and its category; false when no department could be had (the order
    // is then not given). A department picked for a failed order stays marked used.
    // NullPointerException when the executive or its corporation is missing.
    static bool pickDepts(Order& order);
    // Fills what depends on the executive: a HIRE_PROSPECT's prospect ("newExecId"); false
    // when there is nobody to hire. NullPointerException as for pickDepts.
    static bool pickAdditionalParams(Order& order);
    // The parameter key takes the int value, moved to the end of the parameters' order.
    static void replaceParam(Order& order, const std::string& key, int32_t value);

    // A seat that has submitted starts its planning again with an empty order set; a seat
    // in another stage, or without planning data, is left as it is.
    static void resetPlanning(int32_t seat);
    // The weights of the seat's 21 concerns from its personality.
    static void setConcernPriorities(int32_t seat);
    // A deal from the offering player reached the computer seat: a refusal for ever stops
    // the seat's offers to that player; a new offer or a counter-offer is answered
    // (DIPLOMACY) when the deal-making has an answer.
    static void newProposal(int32_t seat, int32_t offering);

    // The seat's planning data and corporation: NullPointerException and friends when the
    // seat holds no computer player, no planning data or no corporation.
    static QLZAIPData& dataOf(int32_t seat);
    static Corporation& corpOf(int32_t seat);

    // Placement and bids
    // ---- Company placement ------------------------------------------------------------------
    // The tiles on which a seat may place its companies, indexed [x][y].
    static constexpr int32_t GRID_SIZE = 20;
    using Area = std::array<std::array<bool, GRID_SIZE>, GRID_SIZE>;
    // Allowed tiles per step of the inner ring, and tries of an outer company per anchor.
    static constexpr int32_t TILES_PER_STEP = 21;
    static constexpr int32_t TRIES_PER_ANCHOR = 21;
    static constexpr int32_t NUM_DIRECTIONS = 8;

    // The seat's companies on the board in INITIAL_PLACEMENT, then PLACEMENT_COMPLETE. The
    // first style: the headquarters on the centre of the seat's area, the inner companies in
    // pairs on opposite sides of it, the outer ones two tiles from a drawn anchor. The
    // template style: each company at its template offset from the centre or its parent; a
    // seat without a template for its companies is placed by the first style. A company that
    // no draw places goes to the free allowed tile nearest the centre (scan order breaks
    // ties), or stays off the board (logged) when there is none. The completion is always
    // sent, also after a failure (logged).
    static void placeCompanies(int32_t seat);
    static void placement2(int32_t seat);
    // The middle of the smallest rectangle around the allowed tiles; (10, 10) for none.
    static util::VRKPoint findCenterPlacement(const Area& area);
    static int32_t getPlacementArea(const Area& area);
    // The step of direction 1..8 (1 is (1, -1), then clockwise); (0, 0) for any other.
    static util::VRKPoint getDirection(int32_t direction);

    // ---- Bids ---------------------------------------------------------------------------------
    // SUBMIT_IDEA_BID with ideaBidAmount; failures to send are logged.
    static void ideaBid(int32_t seat);
    // The seat's bid for the ideas on sale, in hundreds: 0 when it can spend 100 or less or
    // nothing is on sale; else from the poor rivals, the ideas on sale, one die, its means
    // and the mean winning bid, bounded by boundIdeaBid.
    static int32_t ideaBidAmount(int32_t seat);
    // A computed bid within what can be spent (rounded down to a hundred), exactly 100 when
    // there is an idea for everyone, and at least 100.
    static int32_t boundIdeaBid(int32_t bid, int32_t spend, bool ideaForEveryone);
    // SUBMIT_COMP_BID with chooseBidder of the running auction.
    static void companyBid(int32_t seat);
    // The first seat with the highest bid above 0 of a mandatory auction; -1 for none or an
    // auction that is not mandatory.
    static int32_t chooseBidder(const CompBid& auction);
    // IDEA_PROCEED.
    static void ideaProceed(int32_t seat);

    // ---- A startup becomes a computer corporation -------------------------------------------
    // The startup company becomes the headquarters of the seat's new corporation: planning
    // data, a drawn name, culture and skin, a chief executive, a network rooted at the
    // company, cash by "ai_setting" (clamped to 0..2) and a headline. With every skin taken
    // the corporation keeps its skin (logged). The chief executive's id is recorded in the
    // phase's results ("cvtCEO<seat>"), and a client replaying them gives its chief the
    // host's id. Failures reach the caller.
    static void convertFromStartup(int32_t seat, Company& company, util::HashVector& results);
    // The seat's corporation takes a name drawn for the seat and, as ticker, its first three
    // characters in upper case when no other corporation has them (freeTicker).
    static void nameCorporation(Corporation& corp, int32_t seat);
    // The ticker first when the seat may take it (QLZState::isTickerFree); otherwise the
    // first free one of first's first two characters followed by a later letter of name in
    // upper case, then by A to Z; first itself (logged) when none is free, or without a
    // game state.
    static std::string freeTicker(const std::string& first, const std::string& name, int32_t seat);
};

}  // namespace vrk::ge::ai
