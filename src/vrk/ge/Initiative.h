#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/ai/TacticalEval.h"
#include "vrk/ge/util/DistList.h"

namespace vrk::ge {

class Company;
class Corporation;
class Executive;
class Order;
class OrderSet;

namespace ai {
class QLZAIPData;
}
namespace util {
class HashVector;
}

// Executives who act on their own. Once a round, on the machine that resolves the game,
// every executive of a corporation gets a chance to give an order of his own: the chance
// comes from his INITIATIVE trait and the EMPOWERING executives above him in the network,
// the kind is drawn from a fixed table weighted by his own past orders, and the targets
// come from the computer players' choosers. The orders join the seat's order set for the
// round, and each leaves a record in the corporation's executive summary; the records
// travel in the phase's results, so that a machine replaying the phase files the same ones
// (takeSummaries), also those of orders that a full set refused.
//
// Every draw is on the game's dice (GameMgr::getDice). The choosers are reached through one
// seam, Choosers, whose stand-in a test may lend (ChoosersLoan). All of the computer
// players' choosers share one planning record (made and initialised at first use) in place
// of a seat's own. Static operations only. Clock thread.
class Initiative : public OrderConstants {
public:
    static constexpr const char* CNAME = "Initiative";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    // Weights of an order kind.
    static constexpr int32_t NONE = 0;
    static constexpr int32_t LOW = 1;
    static constexpr int32_t MED = 5;
    static constexpr int32_t HIGH = 10;

    // The keys of the executive-summary records in the phase's results: this + seat + "#"
    // + the record's number within the seat's, from 0.
    static constexpr const char* SUMMARY_KEY = "initiative";
    // An executive acts only while his corporation holds at least this much cash.
    static constexpr int32_t MIN_CASH = 1000;
    // The kinds' weights are zeroed for kinds whose base cost is above cash / COST_SHARE.
    static constexpr int32_t COST_SHARE = 20;
    // The chance that each point of INITIATIVE and each EMPOWERING executive above adds.
    static constexpr int32_t CHANCE_PER_LEVEL = 10;
    static constexpr int32_t CHANCE_PER_EMPOWERING = 20;

    // The weight of each order id; entry 68 lies beyond the catalogue and is never drawn.
    static constexpr std::array<int32_t, NUM_ORDERS + 1> ORDER_WTS = [] {
        std::array<int32_t, NUM_ORDERS + 1> w{};
        for (int32_t id : {BUILD_QA_LAB, EXEC_TRAINING, DUE_DILIGENCE, ESTABLISH_PATENT, DISPUTE_PATENT, SECURITY_FORCE,
                           BODYGUARDS, CASE, FIREWALL, SCOPE})
            w[static_cast<size_t>(id)] = HIGH;
        for (int32_t id : {HIRE_OUTSIDE_FIRM, RESEARCH_LAWSUIT, RESEARCH_DEFENSE, CHANGE_PASSWORDS})
            w[static_cast<size_t>(id)] = MED;
        for (int32_t id : {CREATE_IDEA, FIND_PROSPECT, LEGAL_DEFENSE, SABOTAGE, FIREBOMB, THEFT, BLACKMAIL,
                           INFILTRATE_GRD, BRIBE_EXEC, INFILTRATE_COMP, ASSASSINATE, KIDNAP_EXEC, FRAME_EXEC,
                           INVESTIGATE, DATA_RUN, DATA_BOMB, SIMPLE_VIRUS, NUM_ORDERS})
            w[static_cast<size_t>(id)] = LOW;
        return w;
    }();

    // The computer players' choosers that the initiative asks, with the signatures of
    // ai::TacticalEval. Unless a loan puts others in place, each forwards to TacticalEval.
    class Choosers {
    public:
        using Tiles = ai::TacticalEval::Tiles;
        using OrderPtr = ai::TacticalEval::OrderPtr;
        using Data = ai::QLZAIPData;

        virtual ~Choosers() = default;
        virtual int32_t addProductTo(const Corporation& corp) = 0;
        virtual int32_t addMarketingTo(const Corporation& corp) = 0;
        virtual int32_t addRnDTo(const Corporation& corp) = 0;
        virtual int32_t addAdminTo(const Corporation& corp) = 0;
        virtual int32_t addHRTo(const Corporation& corp) = 0;
        virtual int32_t addLegalTo(const Corporation& corp) = 0;
        virtual int32_t addCCTo(const Corporation& corp) = 0;
        virtual int32_t addQALabTo(const Corporation& corp) = 0;
        virtual int32_t mostNeedsSecComp(const Corporation& corp, int32_t player) = 0;
        virtual int32_t selectPRPct(const Corporation& corp) = 0;
        virtual int32_t corpToDefendAgainst(const Data& data, const Corporation& corp) = 0;
        virtual int32_t selectCompToCase(const Data& data, const Corporation& corp) = 0;
        virtual int32_t selectBuyBackMult(const Corporation& corp) = 0;
        virtual int32_t selectCompIdToSue(const Data& data, const Corporation& corp) = 0;
        virtual int32_t LPsToConvert(int32_t companyId) = 0;
        virtual int32_t getCompWithLPs(const Corporation& corp) = 0;
        virtual Tiles getTilesToPatent(const Corporation& corp, int32_t companyId, const Data& data) = 0;
        virtual int32_t compToProtect(const Corporation& corp) = 0;
        virtual int32_t mostVulnerableExec(const Corporation& corp, int32_t player) = 0;
        virtual int32_t crimeCashToSpend(const Corporation& corp, int32_t orderId) = 0;
        virtual int32_t selectTheftDept(int32_t companyId) = 0;
        virtual int32_t selectExecToNullify(const Data& data, int32_t ownIndex) = 0;
        virtual int32_t selectFlawToFrame(const Corporation& corp, int32_t execId) = 0;
        virtual int32_t investigateWho(const Data& data, const Corporation& corp) = 0;
        virtual int32_t mostNeedsFirewall(const Corporation& corp) = 0;
        virtual int32_t selectCCComp(const Corporation& corp, int32_t targetCompanyId) = 0;
        virtual OrderPtr createDataRun(const Data& data, const Corporation& corp) = 0;
        virtual Company* selectAttackTarget(const Data& data, const Corporation& corp, bool includeUnseen,
                                            int32_t attackKind) = 0;
        virtual int32_t selectTargetDept(int32_t companyId) = 0;
    };

    // Puts other choosers in place of the computer players' for the loan's lifetime.
    // Loans nest.
    class ChoosersLoan {
    public:
        explicit ChoosersLoan(Choosers& choosers);
        ~ChoosersLoan();
        ChoosersLoan(const ChoosersLoan&) = delete;
        ChoosersLoan& operator=(const ChoosersLoan&) = delete;

    private:
        Choosers* const mSaved;
    };

    Initiative() = delete;

    // The initiative checks of every executive of the corporation, in its executive order,
    // each rolling one die of 100 on the game's dice. The orders made join the set (a full
    // set refuses them); each leaves a record in the corporation's executive summary, which
    // is also filed in results when given. An order without an executive or a target
    // company is dropped (logged). Nothing without a corporation or a set.
    static void corpInitiative(Corporation* corp, OrderSet* set, util::HashVector* results = nullptr);
    // The kinds the executive may give now, by weight: ORDER_WTS, 0 for a kind costing
    // more than his corporation's cash / COST_SHARE, one more per earlier use in his
    // history. 68 entries, all 0 without a corporation.
    static util::DistList generateList(const Executive& exec);
    // An order of that kind by the executive, or null: for the kinds the initiative has no
    // maker for, and when choosing fails (logged).
    static std::shared_ptr<Order> generateOrder(int32_t orderId, const Executive& exec, Corporation& corp);
    // A free department of the type in the executive's company or, failing that, in the
    // first company below it that has one (the highest slot there); -1 when none.
    static int32_t pickDept(const Executive& exec, int32_t deptType);
    // The first free computer core of the company without secure passwords.
    // NoSuchElementException when it has none or the id names no company.
    static int32_t pickCCId(int32_t companyId);

    // On a machine that replays the host's order modification: the executive-summary
    // records that the host's initiative filed in its results, each seat's in their order.
    static void takeSummaries(const util::HashVector& results);

private:
    // The chance in percent that the executive acts, before the cash and kidnap rule.
    static int32_t chanceOf(const Executive& exec);
    static std::string summaryKey(int32_t seat, int32_t n);
    // The order of the kind, built with the choosers (which may throw).
    static std::shared_ptr<Order> makeOrder(int32_t orderId, const Executive& exec, Corporation& corp);
    static Choosers& choosers();
    static ai::QLZAIPData& pData();
};

}  // namespace vrk::ge
