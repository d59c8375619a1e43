#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vrk::ge {

class Company;
class Dept;
class Firewall;
class Order;

}  // namespace vrk::ge

namespace vrk::ge::resolve {

// The hacking orders (ids 57 to 67): the defences a company buys with hacking points, the
// attacks on a rival's company, and the hacking roll the attacks share. Static operations
// only; they run on the clock thread during order processing and take no lock. Every
// resolver keeps the contract of OrderResolvers.h.
//
// Every order works from a computer core of the executive's own corporation ("Unused CC":
// a core not used this round, standing in a company of that corporation); the core's
// company pays in hacking points, which also count as points spent in the game (calamity
// tracker), and no hacking order costs cash. A core id that names no department fails
// every precondition of the order.
//
// The attacks (DATA_RUN, DATA_BOMB, SIMPLE_VIRUS, LOCKOUT, DESTROY_FIREWALL) share one
// break-in: every point of the core's company is committed; a working stolen password of the
// target's owner walks in with all of them (not counted as spent, the firewall ignored),
// secure passwords of the target stop the attack, otherwise the hacking roll decides; an
// executive co-opted by the target's owner always fails. The core's company loses all its
// points and the core is used whatever the outcome; only a result above 0 has the kind's
// effect. Each attack leaves a record on the executive and the target company.
class HackingOrders {
public:
    static constexpr const char* CNAME = "HackingOrders";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    // Kept with the orders' other constants; no resolver reads them.
    static constexpr int32_t FALSE_TRACKS = 0;
    static constexpr int32_t STEALTH = 1;
    static constexpr int32_t SPOOF = 2;

    // Names of the preconditions that several resolvers test.
    static constexpr const char* UNUSED_CC = "Unused CC";
    static constexpr const char* ENOUGH_CPS = "Enough CPs";
    static constexpr const char* COMP_IS_VISIBLE = "Comp is visible";
    static constexpr const char* TARGET_DEPT = "Target dept in company";

    HackingOrders() = delete;

    // The hacking roll: adds the points to the points spent, then answers the margin of the
    // points over the firewall's strength (the points themselves without a firewall). A
    // negative margin against a damage shield sets the core inactive for
    // |margin + 1| / 100 + 1 rounds. Only a result above 0 breaks in.
    static int32_t hack(int32_t points, const Firewall* firewall, Dept& core);

    // ---- Defences of the target company (the executive's own) ------------------------------
    // FIREWALL: 100 points, 300 with "virus", 150 more with "damage"; the firewall (made when
    // missing) gains 100 strength and the shields asked for (none is ever cleared). With
    // "falseWall" the order is falseFirewall instead.
    static bool firewall(const std::shared_ptr<Order>& order, bool execute);
    // The false firewall: 10 points for a firewall of strength 0, only without a firewall.
    static bool falseFirewall(const std::shared_ptr<Order>& order, bool execute);
    // NETWORK_FIREWALL: 100 points per listed core ("depts", at least 4 of them unused cores)
    // against the total of the target's corporation; each listed core's company pays 100;
    // every company of that corporation gains 100 firewall strength.
    static bool networkFirewall(const std::shared_ptr<Order>& order, bool execute);
    // CHANGE_PASSWORDS: 100 points; the target's corporation changes its password.
    static bool changePasswords(const std::shared_ptr<Order>& order, bool execute);
    // SECURE_PASSWORDS: needs 100 points and spends none now; the core takes the duty of
    // securing the target's passwords in the coming rounds.
    static bool securePasswords(const std::shared_ptr<Order>& order, bool execute);
    // VIRUS_SCAN: 200 points; every department of the target loses its virus.
    static bool virusScan(const std::shared_ptr<Order>& order, bool execute);
    // The name of VIRUS_SCAN's points test, which shows what the paying company (null: none)
    // holds: "Enough CPs: <name>, <points> >= <cost>".
    static std::string virusScanPointsName(const Company* payer);

    // ---- Intelligence and attacks ---------------------------------------------------------
    // SCOPE: 50 points; the target company becomes visible to the executive's owner.
    static bool scope(const std::shared_ptr<Order>& order, bool execute);
    // DATA_RUN: takes what the target department ("targetDeptId") holds, by its type.
    static bool dataRun(const std::shared_ptr<Order>& order, bool execute);
    // DATA_BOMB: the target department is inactive for at least 2 rounds.
    static bool dataBomb(const std::shared_ptr<Order>& order, bool execute);
    // SIMPLE_VIRUS: plants a virus of "virusType" (0..2); a COMPLEX one in every department
    // of the target, each its own copy. A virus shield stops it unless a stolen password
    // let the attack in. An exception inside is logged and answers the preconditions.
    static bool insertVirus(const std::shared_ptr<Order>& order, bool execute);
    // LOCKOUT: the target department keeps the owner's password as lockout password, which
    // holds its core used each round until the owner changes the password. Not for a startup.
    static bool lockout(const std::shared_ptr<Order>& order, bool execute);
    // DESTROY_FIREWALL: removes the firewall when the die "pct" is at most result / 3.
    static bool destroyFirewall(const std::shared_ptr<Order>& order, bool execute);
};

}  // namespace vrk::ge::resolve
