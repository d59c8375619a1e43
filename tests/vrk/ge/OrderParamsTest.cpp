/*
 * Checks the static lookup from an order id to its named, typed keys. One test counts the ids that
 * have keys and tries ids out of range; the other compares key lists in order and looks up single
 * names.
 */
#include "vrk/ge/OrderParams.h"

#include <gtest/gtest.h>

#include <string>

namespace vrk::ge {
namespace {

TEST(OrderParamsTest, EveryKindOutsideTheDepartmentBuildersCarriesKeys) {
    int withKeys = 0;
    for (int32_t id = 0; id < OrderConstants::NUM_ORDERS; ++id) {
        if (!OrderParams::keysOf(id).empty()) ++withKeys;
        if (id <= 8) {
            EXPECT_TRUE(OrderParams::keysOf(id).empty()) << id;
        }
    }
    // Ids 9 to 67 make 59, and ids 0 to 8 are checked above to be empty.
    EXPECT_EQ(withKeys, 59);
    EXPECT_TRUE(OrderParams::keysOf(-1).empty());
    EXPECT_TRUE(OrderParams::keysOf(68).empty());
}

TEST(OrderParamsTest, KeysComeInTheFactorysOrderWithTheirTypes) {
    struct Case {
        int32_t id;
        std::string keys;
    };
    const Case cases[] = {
        {9, "deptType:I destX:I destY:I"},
        {12, "destX:I destY:I numDepts:I depts:A"},
        {15, "deptId:I auction:B"},
        {32, "enemyCompId:I"},
        {37, "deptId:I tiles:P"},
        {56, "targetCorp:I deptId:I"},
        {57, "deptId:I falseWall:B virus:B damage:B"},
        {65, "targetDeptId:I srcCompId:I ccId:I virusType:I"},
        {67, "srcCompId:I ccId:I"},
    };
    for (const Case& c : cases) {
        std::string got;
        for (const OrderParams::Key& k : OrderParams::keysOf(c.id)) {
            if (!got.empty()) got += ' ';
            got += k.name;
            got += ':';
            got += "IBAP"[static_cast<int>(k.type)];
        }
        EXPECT_EQ(got, c.keys) << c.id;
    }
    ASSERT_NE(OrderParams::find(30, "bid"), nullptr);
    // Null answers both a name the order lacks and, below, an order without keys.
    EXPECT_EQ(OrderParams::find(30, "pct"), nullptr);
    EXPECT_EQ(OrderParams::find(3, "deptId"), nullptr);
}

}  // namespace
}  // namespace vrk::ge
