#pragma once

#include <cstdint>
#include <memory>

namespace vrk::ge {

class Lawsuit;
class Order;

}  // namespace vrk::ge

namespace vrk::ge::resolve {

// The resolvers of the legal orders a corporation gives to defend itself and to patent
// its market, and the resolution of the legal side of the game that is not an order of
// its own. Static operations only; clock thread. Every resolver keeps the contract of
// OrderResolvers.h and the shared rules of RegularOrders.h (the order's company acts and
// its corporation pays). A department an order names must stand in a company of the
// ordering corporation; a rival named for a defence must be a seat (0..5) or the justice
// department (8).
class LegalOrders {
public:
    static constexpr const char* CNAME = "LegalOrders";
    static constexpr int DEBUG_LEVEL = 1;

    static constexpr const char* UNUSED_LEGAL = "Unused Legal";
    static constexpr const char* ENOUGH_LEGAL_PTS = "Enough legal pts";
    // Most legal points an outside firm sells in one order, and its price per point.
    static constexpr int32_t MAX_FIRM_PTS = 1000;
    static constexpr int32_t FIRM_PRICE_PER_PT = 10;
    // Legal points a patent or a dispute costs per tile named.
    static constexpr int32_t PTS_PER_TILE = 50;
    // Legal points a department that stands down costs its own company.
    static constexpr int32_t STAND_DOWN_PTS = 100;
    // The cost field of the records of the standing legal tasks.
    static constexpr int32_t TASK_RECORD_COST = 100;
    static constexpr int32_t RULING_LEGALS = 4;
    // Owners a dispute can tell of it: the seats and one more.
    static constexpr int32_t DISPUTED_OWNERS = 7;

    // LEGAL_DEFENSE: the company's whole stock L of legal points becomes L / 2 defence
    // against "enemyCorpIdx", for L / 4 cash.
    static bool legalDefense(const std::shared_ptr<Order>& order, bool execute);
    // RESEARCH_DEFENSE: the legal department "deptId" researches a defence against
    // "enemyCorpIdx" from the next round on.
    static bool researchDefense(const std::shared_ptr<Order>& order, bool execute);
    // HIRE_OUTSIDE_FIRM: "LPs" (kept in 0..1000) defence points against "enemyCorpId" at
    // 10 each. Filed with the executive only.
    static bool hireOutsideFirm(const std::shared_ptr<Order>& order, bool execute);
    // LEGAL_SCRUTINY: the legal department "deptId" keeps the company under scrutiny from
    // the next round on.
    static bool legalScrutiny(const std::shared_ptr<Order>& order, bool execute);
    // CLEAR_SCRUTINY: the legal department "deptId" stands down from its task; its own
    // company pays 100 legal points and the order's company Company::legalPtsDept().
    static bool clearScrutiny(const std::shared_ptr<Order>& order, bool execute);

    // ESTABLISH_PATENT: the legal department "deptId" patents the "tiles" the company's
    // owner holds; the order's company must hold 50 legal points per tile named, which the
    // department's company pays.
    static bool establishPatent(const std::shared_ptr<Order>& order, bool execute);
    // DISPUTE_PATENT: the legal department "deptId" lifts the patents of the "tiles";
    // tiles of the owner that co-opted the executive and ownerless ones are passed over.
    // Each owner that lost a patent hears of it once. 50 points per tile named, held and
    // paid as for ESTABLISH_PATENT.
    static bool disputePatent(const std::shared_ptr<Order>& order, bool execute);
    // PATENT_RULING: four unused legal departments among "depts"; every tile the company
    // serves is patented, for 1000 cash.
    static bool patentRuling(const std::shared_ptr<Order>& order, bool execute);
    // ---- Lawsuits ------------------------------------------------------------------------------
    // Names of the suit preconditions. A suit must name a registered company
    // ("enemyCompId"); an order naming none is refused under TARGET_COMP_EXISTS.
    static constexpr const char* TARGET_COMP_EXISTS = "Target company exists";
    static constexpr const char* HAS_SUIT = "Has suit against comp";
    static constexpr const char* SUIT_READY = "LPs in suit > 1000";

    // Upper bounds (inclusive) of the bands of a judgement's result r = attack - defence:
    // countersuit, dismissal, stalemate, damages, damages with an injunction; above the
    // last, damages and severance. Damages are DAMAGES_PER_PT x r.
    static constexpr int32_t COUNTERSUIT = -2001;
    static constexpr int32_t DEFENSE_WINS = -1001;
    static constexpr int32_t STALEMATE = 1000;
    static constexpr int32_t PLAINTIFF_WINS = 2000;
    static constexpr int32_t INJUNCTION = 3000;
    static constexpr int32_t DAMAGES_PER_PT = 3;

    // RESEARCH_LAWSUIT: the legal department "deptId" researches a suit against
    // "enemyCompId" from the next round on; a suit is opened when the corporation holds
    // none against that company (an existing one keeps its points). Refused for an
    // executive co-opted by the target's owner.
    static bool researchLawsuit(const std::shared_ptr<Order>& order, bool execute);
    // SUE: files the corporation's suit against "enemyCompId" once it holds
    // Corporation::SUIT_READY_PTS research points, for the legal fee (modifyCost of the base
    // cost); tells everybody (LAWSUIT_FILED). A target under legal scrutiny blocks the
    // filing: the order still counts as valid but nothing is paid or filed, and the record
    // says it failed. The record goes with the executive and the target company.
    static bool sue(const std::shared_ptr<Order>& order, bool execute);
    // The plaintiff's weight in the suit: (research points + 100 per tile of the target's
    // product range that the plaintiff touches) x (100 + defendant's share - plaintiff's
    // share) / 100, market shares in percent. A target without a corporation gives the bare
    // research points. A seat without a corporation throws.
    static int32_t getAttackPts(const Lawsuit& suit, int32_t plaintiff);
    // The defence that the target's corporation holds against the plaintiff (a seat or the
    // justice department); 0 for a target without a corporation or not registered.
    static int32_t getDefensePts(const Lawsuit& suit, int32_t plaintiff);
    // Judges a filed suit of the plaintiff (a seat, or QLZState::JUSTICE_DEPT for the
    // suits of the calamity state) once: by the band of attack - defence the suit goes on,
    // is thrown out (perhaps turning into a countersuit against the plaintiff's
    // headquarters) or is won (damages, an injunction, or the target's branches cut off).
    // Publishes the headline and recomputes the board's owners. A suit whose target is no
    // longer a registered company is dropped. Failures are caught and logged, so a pass
    // over many suits goes on.
    static void processLawsuit(int32_t plaintiff, const std::shared_ptr<Lawsuit>& suit);

    LegalOrders() = delete;
};

}  // namespace vrk::ge::resolve
