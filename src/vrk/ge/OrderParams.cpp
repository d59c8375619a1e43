/*
 * Answers which parameters an order id carries, from a constant table in which the id itself is
 * the index. keysOf checks the id and returns a view of the used part of its row; find searches
 * that view, so both treat an unknown id as a kind without keys. The rows have static storage, so
 * the spans and pointers handed out stay valid and callers must not free them.
 */
#include "vrk/ge/OrderParams.h"

#include <array>
#include <cstring>
#include <initializer_list>

namespace vrk::ge {

namespace {

using Type = OrderParams::Type;
using Key = OrderParams::Key;

// Shorthands for the value types in the rows below. They are constexpr so that the table can be
// built as a constant.
constexpr Type I = Type::INT;
constexpr Type B = Type::BOOL;
constexpr Type A = Type::INT_ARRAY;
constexpr Type P = Type::POINTS;

// The widest rows, 12, 57 and 65, use all four slots. A row with a fifth key needs a larger value
// here; without it the constant table does not compile, because the constructor would write past
// the array.
constexpr int32_t MAX_KEYS = 4;

// A fixed-size row with a fill count, so that the whole table needs no allocation. Slots from
// count onwards hold a null name, so readers must stop at count: strcmp on such a slot would be
// undefined.
struct Row {
    int32_t count = 0;
    std::array<Key, MAX_KEYS> keys{};

    // Chosen by the empty braces of ids 0 to 8, leaving count at 0.
    constexpr Row() = default;
    // Copies the keys in the order listed, which becomes the order in which they are added to an
    // order's map. For row 11 count goes from 0 to 2, with srcDeptId in slot 0 and destCompId in
    // slot 1.
    constexpr Row(std::initializer_list<Key> list) {
        for (const Key& k : list) keys[count++] = k;
    }
};

// Indexed by order id. Ids 0..8 (the department-building orders) carry nothing.
constexpr std::array<Row, OrderConstants::NUM_ORDERS> ROWS = {{
    {}, {}, {}, {}, {}, {}, {}, {}, {},
    {{"deptType", I}, {"destX", I}, {"destY", I}},                           // 9 BUILD_NEW_COMPANY
    {{"deptNo", I}},                                                         // 10 DOWNSIZE_DEPT
    {{"srcDeptId", I}, {"destCompId", I}},                                   // 11 TRANSFER_DEPT
    {{"destX", I}, {"destY", I}, {"numDepts", I}, {"depts", A}},             // 12 REPOSITION_COMP
    {{"numPct", I}, {"deptId", I}},                                          // 13 CORPORATE_PR
    {{"depts", A}},                                                          // 14 AD_CAMPAIGN
    {{"deptId", I}, {"auction", B}},                                         // 15 CREATE_IDEA
    {{"deptId", I}},                                                         // 16 RELEASE_SOURCE
    {{"deptId", I}},                                                         // 17 BUILD_QA_LAB
    {{"destCompId", I}, {"deptId", I}},                                      // 18 MOVE_EXEC
    {{"numXPs", I}, {"deptId", I}, {"targetExecId", I}},                     // 19 EXEC_TRAINING
    {{"parentCompId", I}, {"deptId", I}},                                    // 20 RESTRUCTURE_CORP
    {{"comp2Id", I}, {"deptId", I}},                                         // 21 SWAP_EXECS
    {{"LPs", I}, {"enemyCorpId", I}},                                        // 22 HIRE_OUTSIDE_FIRM
    {{"numProspects", I}, {"deptId", I}},                                    // 23 FIND_PROSPECT
    {{"deptId", I}, {"newExecId", I}},                                       // 24 HIRE_PROSPECT
    {{"deptId", I}, {"enemyExecId", I}, {"offerAmount", I}},                 // 25 STEAL_EXEC
    {{"deptId", I}},                                                         // 26 FIRE_EXEC
    {{"deptId", I}},                                                         // 27 DUE_DILIGENCE
    {{"deptId", I}, {"multiplier", I}},                                      // 28 BUY_BACK_STOCK
    {{"deptId", I}, {"targetDeptId", I}},                                    // 29 POISON_PILL
    {{"deptId", I}, {"enemyCompId", I}, {"bid", I}},                         // 30 ACQUIRE_COMPANY
    {{"deptId", I}, {"enemyCompId", I}},                                     // 31 RESEARCH_LAWSUIT
    {{"enemyCompId", I}},                                                    // 32 SUE
    {{"LPs", I}, {"enemyCorpIdx", I}},                                       // 33 LEGAL_DEFENSE
    {{"deptId", I}},                                                         // 34 LEGAL_SCRUTINY
    {{"deptId", I}},                                                         // 35 CLEAR_SCRUTINY
    {{"deptId", I}, {"enemyCorpIdx", I}},                                    // 36 RESEARCH_DEFENSE
    {{"deptId", I}, {"tiles", P}},                                           // 37 ESTABLISH_PATENT
    {{"deptId", I}, {"tiles", P}},                                           // 38 DISPUTE_PATENT
    {{"depts", A}},                                                          // 39 PATENT_RULING
    {{"deptId", I}},                                                         // 40 SECURITY_FORCE
    {{"deptId", I}},                                                         // 41 BODYGUARDS
    {{"deptId", I}},                                                         // 42 LOCKDOWN
    {{"deptId", I}, {"targetDeptId", I}},                                    // 43 PURGE
    {{"deptId", I}, {"cashAmount", I}, {"targetDeptId", I}},                 // 44 SABOTAGE
    {{"deptId", I}, {"cashAmount", I}},                                      // 45 FIREBOMB
    {{"deptId", I}},                                                         // 46 CASE
    {{"deptId", I}, {"targetDeptId", I}, {"cashAmount", I}},                 // 47 THEFT
    {{"deptId", I}, {"targetExecId", I}},                                    // 48 BLACKMAIL
    {{"deptId", I}},                                                         // 49 INFILTRATE_GRD
    {{"deptId", I}, {"cashAmount", I}, {"targetExecId", I}},                 // 50 BRIBE_EXEC
    {{"deptId", I}, {"cashAmount", I}},                                      // 51 INFILTRATE_COMP
    {{"deptId", I}, {"cashAmount", I}, {"targetExecId", I}},                 // 52 ASSASSINATE
    {{"deptId", I}, {"cashAmount", I}, {"targetExecId", I}},                 // 53 KIDNAP_EXEC
    {{"deptId", I}, {"targetExecId", I}, {"flawNum", I}},                    // 54 FRAME_EXEC
    {{"deptId", I}, {"targetExecId", I}},                                    // 55 INVESTIGATE
    {{"targetCorp", I}, {"deptId", I}},                                      // 56 LEAK_EVIDENCE
    {{"deptId", I}, {"falseWall", B}, {"virus", B}, {"damage", B}},          // 57 FIREWALL
    {{"depts", A}},                                                          // 58 NETWORK_FIREWALL
    {{"deptId", I}},                                                         // 59 CHANGE_PASSWORDS
    {{"deptId", I}},                                                         // 60 SECURE_PASSWORDS
    {{"deptId", I}},                                                         // 61 VIRUS_SCAN
    {{"deptId", I}},                                                         // 62 SCOPE
    {{"targetDeptId", I}, {"srcCompId", I}, {"ccId", I}},                    // 63 DATA_RUN
    {{"targetDeptId", I}, {"srcCompId", I}, {"ccId", I}},                    // 64 DATA_BOMB
    {{"targetDeptId", I}, {"srcCompId", I}, {"ccId", I}, {"virusType", I}},  // 65 SIMPLE_VIRUS
    {{"targetDeptId", I}, {"srcCompId", I}, {"ccId", I}},                    // 66 LOCKOUT
    {{"srcCompId", I}, {"ccId", I}},                                         // 67 DESTROY_FIREWALL
}};

}  // namespace

// Row position is all that ties a row to its id; the numbers in the table's remarks are not
// checked. Leaving out a row in the middle would shift every later kind by one, and the array
// would still compile with an empty row at its end.
std::span<const Key> OrderParams::keysOf(int32_t orderNum) {
    // Must come before the cast below, which would turn -1 into a huge index.
    if (orderNum < 0 || orderNum >= OrderConstants::NUM_ORDERS) return {};
    // A reference is needed here: the returned span points into the row, and a local copy would be
    // gone when the function returns.
    const Row& row = ROWS[static_cast<size_t>(orderNum)];
    // The length is the row's count, not MAX_KEYS: id 10 gives one key and id 12 gives four.
    return {row.keys.data(), static_cast<size_t>(row.count)};
}

// Scans the at most four keys of the kind. find(13, "deptId") returns the second entry of its row,
// while find(10, "deptId") returns null because that kind has "deptNo". The name must not be null.
const Key* OrderParams::find(int32_t orderNum, const char* name) {
    for (const Key& k : keysOf(orderNum)) {
        // Compares the text, since equal names may lie at different addresses. k refers to the
        // table entry itself, so its address outlives the span.
        if (std::strcmp(k.name, name) == 0) return &k;
    }
    // Covers both an unknown id and a key the kind lacks, so callers must test the result before
    // reading its type.
    return nullptr;
}

}  // namespace vrk::ge
