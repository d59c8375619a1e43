/*
 * Checks seeded dice, a weighted list that draws indexes with them, and dice that record their
 * results and replay them. The seeds are fixed, so a run repeats exactly, and two dice with equal
 * seeds rolled in step let one predict the other. The list gives out forced picks first and then
 * draws by weight, until the maximums of its indexes are used up.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/DistList.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/ReplayedDice.h"
#include "support/SerialFixture.h"

using namespace vrk::ge::util;

TEST(DiceTest, RollStaysInBoundsAndCoversThem) {
    Dice dice(12345);
    struct Case {
        int32_t count, sides, low, high;
    } cases[] = {{1, 6, 1, 6}, {3, 6, 3, 18}, {1, 1, 1, 1}, {2, 100, 2, 200}, {1, 100000, 1, 65536}};
    // With 100000 sides the expected upper bound is 65536, not the number of sides.
    for (const auto& c : cases) {
        std::map<int32_t, int> seen;
        for (int i = 0; i < 20000; ++i) {
            int32_t r = dice.roll(c.count, c.sides);
            ASSERT_GE(r, c.low) << c.count << "d" << c.sides;
            ASSERT_LE(r, c.high) << c.count << "d" << c.sides;
            ++seen[r];
        }
        // The ends of a wide range are too rare to demand. With 3d6 a total of 3 has one chance in
        // 216, about 93 hits in 20000 rolls; with 2d100 a total of 2 has one in 10000, about two
        // hits.
        if (c.high - c.low < 100) {
            EXPECT_EQ(seen.begin()->first, c.low);
            EXPECT_EQ(seen.rbegin()->first, c.high);
        }
    }
    // A count of 0 or less gives 0 whatever the sides, even 0 sides. Sides below 1 throw once
    // there is a die to roll.
    EXPECT_EQ(dice.roll(0, 6), 0);
    EXPECT_EQ(dice.roll(-2, 6), 0);
    EXPECT_EQ(dice.roll(0, 0), 0);
    EXPECT_THROW(dice.roll(1, 0), platform::IllegalArgumentException);
    EXPECT_THROW(dice.roll(2, -6), platform::IllegalArgumentException);
}

TEST(DiceTest, SameSeedSameRolls) {
    Dice a(77), b(77);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.roll(2, 6), b.roll(2, 6));
}

TEST(DistListTest, ForcedPicksComeFirstInIndexOrder) {
    Dice dice(1);
    DistList list(3);
    // The arguments are index, weight, forced picks and maximum. Index 0 is forced twice and index
    // 2 once, which gives 0, 0, 2; after that index 2 has no weight left to be drawn by.
    list.setWeight(0, 1, 2, DistList::NO_MAX);
    list.setWeight(1, 5, 0, DistList::NO_MAX);
    list.setWeight(2, 0, 1, DistList::NO_MAX);  // weight 0, yet forced once
    EXPECT_EQ(list.selectIndex(dice), 0);
    EXPECT_EQ(list.selectIndex(dice), 0);
    EXPECT_EQ(list.selectIndex(dice), 2);
    for (int i = 0; i < 50; ++i) {
        int32_t picked = list.selectIndex(dice);
        EXPECT_TRUE(picked == 0 || picked == 1);
    }

    DistList idle(2);
    idle.setWeight(0, 0, 3, DistList::NO_MAX);
    EXPECT_EQ(idle.selectIndex(dice), DistList::NO_INDEX);  // weights all 0: forced picks wait
    EXPECT_EQ(DistList(0).selectIndex(dice), DistList::NO_INDEX);
}

TEST(DistListTest, MaximumsEndTheList) {
    Dice dice(2);
    DistList list(3);
    list.setWeight(1, 5);
    // NO_MAX is a real count, not an endless supply: after that many draws the index is used up
    // and its weight drops to 0.
    for (int i = 0; i < DistList::NO_MAX; ++i) ASSERT_EQ(list.selectIndex(dice), 1);
    EXPECT_EQ(list.getWeight(1), 0);
    EXPECT_FALSE(list.isActive());
    EXPECT_EQ(list.selectIndex(dice), DistList::NO_INDEX);

    // Maximum 0 does not make a list active, but such an index is drawn while another is.
    DistList spent(2, 0);
    spent.setWeight(0, 5, 0, 0);
    EXPECT_FALSE(spent.isActive());
    // Index 1 has 1 of the total weight of 6 and may be drawn once. The loop keeps drawing index 0
    // until that happens, which ends the list.
    spent.setWeight(1, 1, 0, 1);
    std::map<int32_t, int> seen;
    while (spent.isActive()) ++seen[spent.selectIndex(dice)];
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(spent.getWeight(0), 5);  // its maximum went below 0, never exactly 0
}

TEST(DistListTest, DeltaWeightsAndRanges) {
    Dice dice(3);
    // The second argument is added to an index's weight after each draw: 12, 7, 2, and then -3,
    // which is held at 0.
    DistList list(1, -5);
    list.setWeight(0, 12);
    list.selectIndex(dice);
    EXPECT_EQ(list.getWeight(0), 7);
    list.selectIndex(dice);
    EXPECT_EQ(list.getWeight(0), 2);
    list.selectIndex(dice);
    EXPECT_EQ(list.getWeight(0), 0);
    EXPECT_EQ(list.getSum(), 0);

    DistList three(3);
    three.setWeight(0, 4);
    // Index 5 lies past the end: setting and adding are ignored and reading gives 0, whereas a
    // negative index throws. Weights do not go below 0 either, so 4 - 10 leaves 0 and the sum is
    // the 6 of index 2.
    three.setWeight(5, 3);
    three.addToWeight(5, 3);
    three.setWeight(1, -4);
    three.addToWeight(0, -10);
    three.addToWeight(2, 6);
    EXPECT_EQ(three.getWeight(0), 0);
    EXPECT_EQ(three.getWeight(1), 0);
    EXPECT_EQ(three.getWeight(5), 0);
    EXPECT_EQ(three.getSum(), 6);
    EXPECT_THROW(three.setWeight(-1, 3), platform::IndexOutOfBoundsException);
    EXPECT_THROW(three.getWeight(-1), platform::IndexOutOfBoundsException);

    // Huge weights keep the list drawable.
    DistList huge(2);
    huge.setWeight(0, INT32_MAX);
    huge.setWeight(1, INT32_MAX);
    // The sum stops at the largest int instead of wrapping round. Index 0 alone already covers it,
    // so the draw falls there.
    EXPECT_EQ(huge.getSum(), INT32_MAX);
    EXPECT_EQ(huge.selectIndex(dice), 0);
}

TEST(DistListTest, WeightsShapeTheDraws) {
    Dice dice(4);
    DistList list(3);
    // The maximums lie above the 40000 draws, so neither index runs out and bends the ratio. About
    // 10000 and 30000 draws are expected.
    list.setWeight(0, 1, 0, 100000);
    list.setWeight(2, 3, 0, 100000);
    std::map<int32_t, int> seen;
    for (int i = 0; i < 40000; ++i) ++seen[list.selectIndex(dice)];
    EXPECT_EQ(seen[1], 0);
    EXPECT_NEAR(seen[2] / double(seen[0]), 3.0, 0.2);
}

TEST(ReplayedDiceTest, RecordsWhatItDrawsAndReplaysOnlyWhatARollCouldGive) {
    Dice source(99);
    HashVector results;
    results.addWithKey(platform::Value("k0"), 4);        // replayed
    results.addWithKey(platform::Value("k1"), 7);        // more than 1d6: drawn again
    results.addWithKey(platform::Value("k2"), "three");  // not a number: drawn again
    ReplayedDice dice(source, results, "k");
    // Seeded like source and rolled alongside it. The replayed k0 takes nothing from source, so
    // the second roll of dice matches the first one here.
    Dice same(99);
    {
        iotest::LogCapture quiet;
        EXPECT_EQ(dice.roll(1, 6), 4);
        EXPECT_EQ(dice.roll(1, 6), same.roll(1, 6));
        EXPECT_EQ(dice.roll(1, 6), same.roll(1, 6));
    }
    EXPECT_EQ(dice.roll(2, 6), same.roll(2, 6));  // k3: drawn and recorded
    // Had this call used up a key, the rolls after it would no longer line up with their records.
    EXPECT_EQ(dice.roll(0, 6), 0);                // no roll, no key
    EXPECT_THROW(dice.roll(1, 0), platform::IllegalArgumentException);

    // A second pass over the results gives every value again, whatever its own source.
    Dice other(5);
    ReplayedDice replay(other, results, "k");
    // Each roll repeats the dice it was recorded with, 2d6 for k3 and 1d6 for the others. That k1
    // and k2 match shows that their unusable entries were replaced by the values drawn.
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(replay.roll(k == 3 ? 2 : 1, 6), results.getIntWithKey(platform::Value("k" + std::to_string(k))));
    // Neither the roll of no dice nor the one that threw left an entry under the next key.
    EXPECT_FALSE(results.containsKey(platform::Value("k4")));
}
