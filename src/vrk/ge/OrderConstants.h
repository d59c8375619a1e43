/*
 * Fixes the numbers that tie the order code together: Order inherits them, and OrderCosts uses
 * them to size and index its cost tables. Counts, first ids and order ids are written out
 * separately, so a change to one has to be carried through to the others. Several classifications
 * compare ranges of ids, which makes the numeric order part of the meaning. The ids also go into
 * saved order records as plain ints.
 */
#pragma once

#include <cstdint>

namespace vrk::ge {

// The order catalogue: board layers, the nine categories with their counts and first ids,
// the 68 order ids, and ten further ids that only history records carry. The ids of a
// category are consecutive, from its first id for its count.
struct OrderConstants {
    // Layers group order ids for history records and the board's result animations.
    static constexpr int32_t CORPORATE_LAYER = 0;
    static constexpr int32_t LEGAL_LAYER = 1;
    static constexpr int32_t SECURITY_LAYER = 2;
    static constexpr int32_t COMPUTER_LAYER = 3;

    // The four layers cover 0 to 67 without gap or overlap: 0 to 30, 31 to 39, 40 to 56 and 57 to
    // 67. The corporate layer therefore spans the six categories from CORPORATE to ACQUISITIONS.
    static constexpr int32_t CORPORATE_FIRST = 0;
    static constexpr int32_t CORPORATE_LAST = 30;
    static constexpr int32_t LEGAL_FIRST = 31;
    static constexpr int32_t LEGAL_LAST = 39;
    static constexpr int32_t SECURITY_FIRST = 40;
    static constexpr int32_t SECURITY_LAST = 56;
    static constexpr int32_t COMPUTER_FIRST = 57;
    static constexpr int32_t COMPUTER_LAST = 67;

    // The default id of a new Order. It costs 0 in getBaseCost, while getCategory places it under
    // CORPORATE like other negative ids, so callers that care must test for it first.
    static constexpr int32_t NO_ORDER = -1;
    static constexpr int32_t NO_VALUE = -1;

    // Categories. Categories 1 to 8 are served by the department type of the same number.
    static constexpr int32_t CORPORATE = 0;
    static constexpr int32_t MARKETING = 1;
    static constexpr int32_t RnD = 2;
    static constexpr int32_t ADMIN = 3;
    static constexpr int32_t HR = 4;
    static constexpr int32_t ACQUISITIONS = 5;
    static constexpr int32_t LEGAL = 6;
    static constexpr int32_t CRIMINAL = 7;
    static constexpr int32_t HACKING = 8;
    // One more than the highest category number; getBaseCost starts its downward search at
    // NUM_CATEGORIES - 1.
    static constexpr int32_t NUM_CATEGORIES = 9;

    // These counts are the lengths of the cost arrays in OrderCosts. They add up to NUM_ORDERS: 12
    // + 3 + 3 + 5 + 4 + 4 + 9 + 17 + 11 = 68.
    static constexpr int32_t NUM_CORPORATE = 12;
    static constexpr int32_t NUM_MARKETING = 3;
    static constexpr int32_t NUM_RnD = 3;
    static constexpr int32_t NUM_ADMIN = 5;
    static constexpr int32_t NUM_HR = 4;
    static constexpr int32_t NUM_ACQ = 4;
    static constexpr int32_t NUM_LEGAL = 9;
    static constexpr int32_t NUM_CRIMINAL = 17;
    static constexpr int32_t NUM_HACKING = 11;

    // Each first id is the previous first id plus the previous count: 0 + 12 = 12, 12 + 3 = 15,
    // and so on up to 40 + 17 = 57. An order added to one category shifts the first ids of those
    // after it.
    static constexpr int32_t CORPORATE_IDX = 0;
    static constexpr int32_t MARKETING_IDX = 12;
    static constexpr int32_t RnD_IDX = 15;
    static constexpr int32_t ADMIN_IDX = 18;
    static constexpr int32_t HR_IDX = 23;
    static constexpr int32_t ACQ_IDX = 27;
    static constexpr int32_t LEGAL_IDX = 31;
    static constexpr int32_t CRIMINAL_IDX = 40;
    static constexpr int32_t HACKING_IDX = 57;

    // One past the last order that can be issued, 57 + 11. getCategory answers -1 from here on and
    // getBaseCost answers 0.
    static constexpr int32_t NUM_ORDERS = 68;

    // Corporate. The nine building orders equal the department type they build.
    static constexpr int32_t BUILD_PRODUCT = 0;
    static constexpr int32_t BUILD_MARKETING = 1;
    static constexpr int32_t BUILD_RnD = 2;
    static constexpr int32_t BUILD_ADMIN = 3;
    static constexpr int32_t BUILD_HR = 4;
    static constexpr int32_t BUILD_ACQ = 5;
    static constexpr int32_t BUILD_LEGAL = 6;
    static constexpr int32_t BUILD_SECURITY = 7;
    static constexpr int32_t BUILD_COMP_CORE = 8;
    // From here on the corporate ids no longer match a department type.
    static constexpr int32_t BUILD_NEW_COMPANY = 9;
    static constexpr int32_t DOWNSIZE_DEPT = 10;
    static constexpr int32_t TRANSFER_DEPT = 11;
    // Marketing.
    static constexpr int32_t REPOSITION_COMP = 12;
    static constexpr int32_t CORPORATE_PR = 13;
    // Needs four marketing departments as well as the money, see OrderCosts::getOrders.
    static constexpr int32_t AD_CAMPAIGN = 14;
    // Research and development.
    static constexpr int32_t CREATE_IDEA = 15;
    static constexpr int32_t RELEASE_SOURCE = 16;
    static constexpr int32_t BUILD_QA_LAB = 17;
    // Administration.
    static constexpr int32_t MOVE_EXEC = 18;
    static constexpr int32_t EXEC_TRAINING = 19;
    static constexpr int32_t RESTRUCTURE_CORP = 20;
    static constexpr int32_t SWAP_EXECS = 21;
    // Counts as defensive although ADMIN is not resolved in two passes. Its availability depends
    // on the number of active players alone.
    static constexpr int32_t HIRE_OUTSIDE_FIRM = 22;
    // Human resources.
    static constexpr int32_t FIND_PROSPECT = 23;
    static constexpr int32_t HIRE_PROSPECT = 24;
    static constexpr int32_t STEAL_EXEC = 25;
    static constexpr int32_t FIRE_EXEC = 26;
    // Acquisitions.
    static constexpr int32_t DUE_DILIGENCE = 27;
    static constexpr int32_t BUY_BACK_STOCK = 28;
    static constexpr int32_t POISON_PILL = 29;
    static constexpr int32_t ACQUIRE_COMPANY = 30;
    // Legal.
    static constexpr int32_t RESEARCH_LAWSUIT = 31;
    static constexpr int32_t SUE = 32;
    // Starts the defensive run that isDefensive tests as a range, up to ESTABLISH_PATENT.
    static constexpr int32_t LEGAL_DEFENSE = 33;
    static constexpr int32_t LEGAL_SCRUTINY = 34;
    static constexpr int32_t CLEAR_SCRUTINY = 35;
    static constexpr int32_t RESEARCH_DEFENSE = 36;
    static constexpr int32_t ESTABLISH_PATENT = 37;
    static constexpr int32_t DISPUTE_PATENT = 38;
    static constexpr int32_t PATENT_RULING = 39;
    // Criminal (security).
    static constexpr int32_t SECURITY_FORCE = 40;
    static constexpr int32_t BODYGUARDS = 41;
    static constexpr int32_t LOCKDOWN = 42;
    static constexpr int32_t PURGE = 43;
    static constexpr int32_t SABOTAGE = 44;
    static constexpr int32_t FIREBOMB = 45;
    // Sits between offensive orders but is neither offensive nor defensive; isIntel picks it out.
    static constexpr int32_t CASE = 46;
    // Starts the offensive run that ends with LEAK_EVIDENCE, so an id placed between the two
    // becomes offensive without further change.
    static constexpr int32_t THEFT = 47;
    static constexpr int32_t BLACKMAIL = 48;
    static constexpr int32_t INFILTRATE_GRD = 49;
    static constexpr int32_t BRIBE_EXEC = 50;
    static constexpr int32_t INFILTRATE_COMP = 51;
    static constexpr int32_t ASSASSINATE = 52;
    static constexpr int32_t KIDNAP_EXEC = 53;
    static constexpr int32_t FRAME_EXEC = 54;
    static constexpr int32_t INVESTIGATE = 55;
    static constexpr int32_t LEAK_EVIDENCE = 56;
    // Hacking (computer core).
    static constexpr int32_t FIREWALL = 57;
    static constexpr int32_t NETWORK_FIREWALL = 58;
    static constexpr int32_t CHANGE_PASSWORDS = 59;
    static constexpr int32_t SECURE_PASSWORDS = 60;
    static constexpr int32_t VIRUS_SCAN = 61;
    // Separates the defensive run 57 to 61 from the offensive run 63 to 67 and belongs to neither.
    static constexpr int32_t SCOPE = 62;
    static constexpr int32_t DATA_RUN = 63;
    static constexpr int32_t DATA_BOMB = 64;
    static constexpr int32_t SIMPLE_VIRUS = 65;
    static constexpr int32_t LOCKOUT = 66;
    static constexpr int32_t DESTROY_FIREWALL = 67;

    // Never issued as orders: events that history records name.
    static constexpr int32_t SELL_COMPANY = 68;
    // Ids from 68 up lie beyond the cost tables and the categories, but getOrderName still accepts
    // them: this one asks for entry 69 + 9 = 78.
    static constexpr int32_t JUSTICE_DEPT = 69;
    static constexpr int32_t BORED_HACKER = 70;
    static constexpr int32_t HACKER_DESTROY_PROD = 71;
    static constexpr int32_t MAFIA_STEAL_CASH = 72;
    static constexpr int32_t LAWYER_BLOAT = 73;
    static constexpr int32_t WIN_LAWSUIT = 74;
    static constexpr int32_t LOSE_LAWSUIT = 75;
    static constexpr int32_t BLACKMAILED = 76;
    static constexpr int32_t CORP_FOUNDED = 77;
};

}  // namespace vrk::ge
