/*
 * Exercises HashVector as a map whose pairs also have positions. Lookups by key, by value and by
 * index are checked against the same pairs while removals, swaps and sorting move them, so that a
 * key and its value must stay together.
 */
#include <gtest/gtest.h>

#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::util::HashVector;

namespace {
// Lists the keys in position order as text, so the integer 1 and the string "1" would look alike
// here.
std::vector<std::string> keys(const HashVector& h) {
    std::vector<std::string> out;
    for (const auto& k : h.getKeyVector()) out.push_back(k.toString());
    return out;
}
}  // namespace

TEST(HashVector, FirstValueWinsAndKindsAreExact) {
    HashVector h;
    h.addWithKey("a", 1);
    h.addWithKey("b", 2);
    // The key is already present, so this add changes neither its value nor its position.
    h.addWithKey("a", 3);
    EXPECT_EQ(h.size(), 2);
    EXPECT_EQ(h.getIntWithKey("a"), 1);
    EXPECT_EQ(h.indexOfKey("a"), 0);
    h.addWithKey("s", static_cast<int16_t>(5));
    EXPECT_THROW(h.getIntWithKey("s"), platform::ClassCastException);
    EXPECT_EQ(h.getShortWithKey("s"), 5);
    // An absent key has no int to stand for it, so this getter throws, while the two below answer
    // null and an empty optional.
    EXPECT_THROW(h.getIntWithKey("absent"), platform::NullPointerException);
    EXPECT_TRUE(h.getWithKey("absent").isNull());
    EXPECT_FALSE(h.getStringWithKey("absent"));
    h.addWithKey("t", "text");
    EXPECT_EQ(h.getStringWithKey("t"), std::optional<std::string>("text"));
    EXPECT_THROW(h.addWithKey(Value(), 1), platform::NullPointerException);
}

TEST(HashVector, RemovalSwapsAndPositions) {
    HashVector h;
    h.addWithKey("a", 0);
    h.addWithKey("b", 5);
    h.addWithKey("c", 0);
    // "a" holds an equal value, so the removal has to go by the key's pair and not by the first
    // matching value.
    EXPECT_EQ(h.removeWithKey("c"), Value::integer(0));
    EXPECT_EQ(keys(h), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(h.removeWithKey("zz").isNull());
    h.addWithKey("c", 7);
    EXPECT_TRUE(h.setKeyIndex("a", 2));
    // "a" and "c" trade places; shifting the others down would have given b, c, a.
    EXPECT_EQ(keys(h), (std::vector<std::string>{"c", "b", "a"}));
    // With three pairs the last position is 2.
    EXPECT_FALSE(h.setKeyIndex("a", 3));
    EXPECT_EQ(h.getIntWithKey("a"), 0);
    EXPECT_EQ(h.keyOf(Value::integer(5)), Value("b"));
    EXPECT_TRUE(h.removeWithValue(Value::integer(99)).isNull());
    EXPECT_EQ(h.removeWithValue(Value::integer(5)), Value::integer(5));
    EXPECT_TRUE(h.getKeyAt(9).isNull());
    // Past the end, elementAt throws where getKeyAt answers null.
    EXPECT_THROW(h.elementAt(9), platform::IndexOutOfBoundsException);
}

TEST(HashVector, SortOnKey) {
    HashVector ints;
    ints.addWithKey(Value::integer(3), "x");
    ints.addWithKey(Value::integer(1), "y");
    ints.addWithKey(Value::integer(2), "z");
    ints.sortOnKey();
    EXPECT_EQ(keys(ints), (std::vector<std::string>{"1", "2", "3"}));
    // Values travel with their keys: "y" was added under 1.
    EXPECT_EQ(ints.elementAt(0), Value("y"));
    EXPECT_EQ(ints.elementAt(2), Value("x"));

    HashVector strings;
    for (const char* k : {"b", "B", "a"}) strings.addWithKey(k, 1);
    strings.sortOnKey();
    // Upper case sorts before lower case, as in the character codes.
    EXPECT_EQ(keys(strings), (std::vector<std::string>{"B", "a", "b"}));

    HashVector longs;
    longs.addWithKey(Value::longValue(2), 1);
    longs.addWithKey(Value::longValue(1), 1);
    longs.sortOnKey();
    // Long keys are not sorted and stay in the order they were added.
    EXPECT_EQ(keys(longs), (std::vector<std::string>{"2", "1"}));

    HashVector mixed;
    mixed.addWithKey("b", 1);
    mixed.addWithKey(Value::integer(1), 2);
    mixed.addWithKey("a", 3);
    mixed.sortOnKey();  // stops at the mismatch, pairs intact
    EXPECT_EQ(mixed.size(), 3);
    EXPECT_EQ(mixed.getIntWithKey("a"), 3);
}
