#pragma once

#include <cstdint>
#include <memory>

namespace vrk::ge {

class Company;
class Corporation;
class Dept;
class Evidence;
class Executive;
class Order;
class Preconditions;

}  // namespace vrk::ge

namespace vrk::ge::resolve {

// The security and criminal orders (ids 40 to 56): their resolvers, the crime roll that
// grades every criminal attempt, the price of these orders after the executive's traits,
// and what evidence of a crime leads to (filed with the acting department, or a scandal
// for the perpetrator's corporation). Static operations only; they run on the clock thread
// during order processing (modifyCost also in the order editors) and take no lock. Every
// resolver keeps the contract of OrderResolvers.h.
//
// The crime frame. The rolling crimes (SABOTAGE, FIREBOMB, THEFT, BLACKMAIL,
// INFILTRATE_GRD, BRIBE_EXEC, INFILTRATE_COMP, ASSASSINATE, KIDNAP_EXEC, FRAME_EXEC) share
// one resolution, resolveCrime; a kind is only a CrimeKind that fills its slots. The frame:
//  1. looks up the target company, the executive and his corporation, the acting department
//     ("deptId"), and, when the kind carries them (OrderParams), the target department
//     ("targetDeptId") and the target executive ("targetExecId");
//  2. tests "Unused Security" (a security department of the executive's corporation, not
//     used this round), then the payment's "Can afford cash" / "Can afford cost", then the
//     kind's own preconditions (CrimeKind::conditions);
//  3. when executing and all hold: the corporation pays the money (the executive gains
//     money / 100 experience), the department is marked used and gains the kind's
//     department hush money, the kind's base chance is rolled (no roll while the target
//     company is in lockdown: the result is CLEAN_FAILURE), the kind may amend the result
//     (adjustResult), a result of 0 or more has the kind's effect, and the evidence record
//     of the crime goes through handleEvidence;
//  4. otherwise reports the failed preconditions;
//  5. when executing, records the resolution: success the result, value the roll's
//     modifiers (0 without a roll), cost the money, the victim, and the target executive and
//     department type of the kinds that carry them; on the executive's resume and, unless
//     the result is CLEAN_FAILURE, in the target company's history.
// A kind's resolver is then one line (an ASSASSINATE refusing a missing target before the
// frame is its own business):
//     static constexpr CrimeKind SABOTAGE_KIND{.pays = CrimeKind::Pays::CASH,
//         .deptHushMoney = 50, .evidenceHushMoney = 50, .baseChance = &sabotageChance,
//         .effect = &sabotageEffect};
//     bool CriminalOrders::sabotage(order, execute) { return resolveCrime(order, execute, SABOTAGE_KIND); }
//
// A resolver may throw on a broken world (no executive, target company or corporation);
// the order processing catches it.
class CriminalOrders {
public:
    static constexpr const char* CNAME = "CriminalOrders";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    // The eight results of the crime roll; 0 and above are successes.
    static constexpr int32_t BRILLIANT_SUCCESS = 3;
    static constexpr int32_t DECEPTIVE_SUCCESS = 2;
    static constexpr int32_t STEALTHY_SUCCESS = 1;
    static constexpr int32_t SUCCESS = 0;
    static constexpr int32_t CLEAN_FAILURE = -1;
    static constexpr int32_t CAUGHT = -2;
    static constexpr int32_t BUSTED = -3;
    static constexpr int32_t DOOMED = -4;

    // The modifier that the next crime of a corporation against the same victim gets after
    // a brilliant success, and after getting caught.
    static constexpr int32_t BRILLIANT_BONUS = 50;
    static constexpr int32_t CAUGHT_PENALTY = -30;

    // Names of the preconditions that several resolvers test.
    static constexpr const char* UNUSED_SECURITY = "Unused Security";
    static constexpr const char* CAN_AFFORD_CASH = "Can afford cash";
    static constexpr const char* CAN_AFFORD_COST = "Can afford cost";
    static constexpr const char* OWN_COMPANY = "Own company";
    // The department attacked ("targetDeptId") is one of the target company's.
    static constexpr const char* TARGET_DEPT_VALID = "Target dept valid";
    // The executive attacked ("targetExecId") runs the target company, belongs to a
    // corporation and is not kidnapped.
    static constexpr const char* EXEC_VALID_TARGET = "Exec valid target";
    // The executive investigated ("targetExecId") runs the target company.
    static constexpr const char* TARGET_EXEC_EXISTS = "Target exec exists";

    CriminalOrders() = delete;

    // ---- The crime roll and prices -------------------------------------------------------
    // Grades an attempt of the executive against the owner index target (0..5 a
    // corporation, 6 a startup) with the base chance in percent: the die "pct" (1..100,
    // drawn once and kept in the order), plus 5 x level for a SHADY executive, plus the
    // executive's corporation's modifier against a target 0..5, which the result then
    // replaces (BRILLIANT_BONUS, CAUGHT_PENALTY or 0). An executive co-opted by the target
    // always fails cleanly. The sum of the two modifiers is left in the game state
    // (QLZState::getCriminalMod), where the crimes' records take it. NullPointerException
    // for a target 0..5 and an executive without corporation.
    static int32_t evaluateCriminalAction(int32_t baseChance, Order& order, const Executive& exec, int32_t target);
    // The price of a security or criminal order: a CONNECTED executive takes 3 % per level
    // off, otherwise a FRUGAL one 2 % (single precision, truncated); doubled while the Mafia
    // is in force. Without an executive only the Mafia counts.
    static int32_t modifyCost(int32_t cost, const Executive* exec);
    // Answers its second argument.
    static int32_t whodunit(int32_t, int32_t b, int32_t) { return b; }

    // ---- The crime frame ------------------------------------------------------------------
    // What one rolling crime works with; the frame fills it and hands it to the kind's slots.
    struct Crime {
        Order& order;
        Executive& exec;
        // The executive's corporation, which pays.
        Corporation& corp;
        Company& target;
        // The acting security department; null when "deptId" names none.
        Dept* dept = nullptr;
        // "targetDeptId" and "targetExecId" of the kinds that carry them; null otherwise.
        Dept* targetDept = nullptr;
        Executive* targetExec = nullptr;
        // Owner index of the executive's company, and of the target company.
        int32_t attacker = -1;
        int32_t victim = -1;
        // The cash amount or the adjusted cost that the kind pays; 0 when it pays nothing.
        int32_t money = 0;
        int32_t result = CLEAN_FAILURE;
    };

    // The slots of one rolling kind.
    struct CrimeKind {
        enum class Pays : uint8_t {
            CASH,     // the order's "cashAmount" ("Can afford cash")
            COST,     // modifyCost of the kind's base cost ("Can afford cost")
            NOTHING,  // no payment, no experience, no cost in the record
        };
        Pays pays = Pays::CASH;
        // Added to the acting department's hush money when it is marked used.
        int32_t deptHushMoney = 0;
        // Hush money of the crime's evidence record.
        int32_t evidenceHushMoney = 0;
        // False: the evidence record keeps victim -1.
        bool evidenceNamesVictim = true;
        // False: the history record keeps destination player -1.
        bool historyNamesVictim = true;
        // The kind's preconditions after "Unused Security" and the payment's; may be null.
        void (*conditions)(const Crime& crime, Preconditions& conds) = nullptr;
        // The base chance in percent; called only when executing with every precondition held.
        int32_t (*baseChance)(const Crime& crime) = nullptr;
        // Amends the result of the roll (or of the lockdown shield); may be null.
        int32_t (*adjustResult)(const Crime& crime, int32_t result) = nullptr;
        // The effect of a result of 0 or more; may be null.
        void (*effect)(Crime& crime) = nullptr;
    };

    // Resolves a rolling crime in the frame above; true when every precondition held.
    static bool resolveCrime(const std::shared_ptr<Order>& order, bool execute, const CrimeKind& kind);

    // ---- Evidence and scandal -----------------------------------------------------------
    // What a crime's evidence leads to after its roll, in the acting department: kept for
    // BRILLIANT_SUCCESS to CAUGHT; a scandal for BUSTED; for DOOMED a scandal, then the
    // department's whole list (emptied) comes out as one record in a second scandal with key
    // base 1 + the number of records. NullPointerException when DOOMED finds the department
    // without company.
    static void handleEvidence(int32_t result, const std::shared_ptr<Evidence>& evidence, Dept& dept, Order& order);
    // The scandal of one record for its perpetrator's corporation: the stock falls by the
    // scandal percentage (halved per CHARMING executive) x (hush money / 10) / 100 percent,
    // a SCANDAL headline is published, and at a fall of 100 or more each executive may go
    // to jail (the dice "scExec" and "jail" numbered from 100 x keyBase; a jailed CEO is
    // replaced). A perpetrator that is no seat 0..5 changes nothing (logged). Any failure
    // is logged ("scandal() ...") and ends it there, unpublished.
    static void scandal(const Evidence& evidence, Order& order, int32_t keyBase);
    // Every flaw of the target becomes visible to the owner of the investigator's company.
    // The order and the int have no effect. NullPointerException for an investigator
    // without company.
    static void lookForFlaws(Order* order, const Executive& target, const Executive& investigator, int32_t);

    // ---- Resolvers --------------------------------------------------------------------------
    // The four security orders act on a company of the executive's own corporation ("Own
    // company") with one of its security departments; each leaves a record on the executive
    // and the target company.
    // SECURITY_FORCE: +1 security force (defence +25), paid by the corporation.
    static bool securityForce(const std::shared_ptr<Order>& order, bool execute);
    // BODYGUARDS: +1 bodyguard team (executive defence +50), paid by the corporation.
    static bool bodyguards(const std::shared_ptr<Order>& order, bool execute);
    // LOCKDOWN: the department shields the company from the next round on; free.
    static bool lockdown(const std::shared_ptr<Order>& order, bool execute);
    // PURGE: removes another security department ("targetDeptId") with its evidence; the
    // stock rises by 1 / (departments left) (to 100 when none is left); the acting
    // department files evidence of 250.
    static bool purge(const std::shared_ptr<Order>& order, bool execute);
    // LEAK_EVIDENCE: the evidence against corporation "targetCorp" (0..5) that the
    // executive's corporation can see comes out in scandals and is used up; a record on the
    // executive only.
    static bool leakEvidence(const std::shared_ptr<Order>& order, bool execute);

    // ---- Attacks on companies ---------------------------------------------------------------
    // Rolling crimes against the target company, paid with "cashAmount"; the attacker is the
    // owner of the executive's company. SABOTAGE and THEFT name a department of the target
    // company ("targetDeptId", TARGET_DEPT_VALID).
    // SABOTAGE: the department stands idle for 2 rounds; a SABOTAGED headline.
    static bool sabotage(const std::shared_ptr<Order>& order, bool execute);
    // FIREBOMB: one department at random (die "targetDeptIdx") and each one whose coin
    // ("coin" + slot) shows 1 stand idle for 1 round; a FIREBOMBED headline with the count.
    // A company without departments loses none and draws nothing. -20 on an unseen target.
    static bool firebomb(const std::shared_ptr<Order>& order, bool execute);
    // THEFT, by the department's type: research an idea, legal all its points, security up to
    // half its evidence list made visible, the computer core the password and half the
    // hacking points, any other half the company's cash flow (none when negative). Against a
    // startup only research can succeed. -20 on an unseen target.
    static bool theft(const std::shared_ptr<Order>& order, bool execute);
    // INFILTRATE_COMP: informants in the company, which then counts as seen by the attacker.
    static bool infiltrateCompany(const std::shared_ptr<Order>& order, bool execute);
    // CASE, no roll: the target company becomes visible to the attacker. Its price is
    // recorded, never charged.
    static bool caseComp(const std::shared_ptr<Order>& order, bool execute);

    // ---- Attacks on executives ------------------------------------------------------------------
    // Rolling crimes against the executive "targetExecId" of the target company
    // (EXEC_VALID_TARGET) or its guards.
    // BLACKMAIL: free; +40 per flaw of the executive that the attacker knows; the executive is
    // co-opted by the attacker and blackmailed.
    static bool blackmail(const std::shared_ptr<Order>& order, bool execute);
    // INFILTRATE_GRD: informants among the company's bodyguards ("Target comp has guards").
    static bool infiltrateBodyguard(const std::shared_ptr<Order>& order, bool execute);
    // BRIBE_EXEC: +25 on a GREEDY executive; co-opted by the attacker and bribed.
    static bool bribeExec(const std::shared_ptr<Order>& order, bool execute);
    // ASSASSINATE: "targetExecId" -1 is refused at once, without record. The executive must
    // be the company's ("Correct exec"); he leaves it dead (EXEC_DEAD headline with the
    // rounds since his hiring), and a headquarters gets a new chief.
    static bool assassinateExec(const std::shared_ptr<Order>& order, bool execute);
    // KIDNAP_EXEC: the executive is kidnapped and co-opted by the attacker; EXEC_KIDNAPPED.
    static bool kidnapExec(const std::shared_ptr<Order>& order, bool execute);
    // FRAME_EXEC: plants the flaw "flawNum" on the executive: its record (by his
    // corporation, hush money by the flaw) comes out at once in a scandal with key base 25.
    static bool frameExec(const std::shared_ptr<Order>& order, bool execute);
    // INVESTIGATE, no roll: every flaw of the executive becomes known to the investigator.
    static bool investigateExec(const std::shared_ptr<Order>& order, bool execute);
};

}  // namespace vrk::ge::resolve
