/*
 * Pins down how Value compares, casts and prints, and how the collections built on it behave at
 * their edges. Equality comes first because the rest leans on it: the Hashtable tests look up keys
 * and check results with it. The longest test runs the table beside a plain vector of pairs and
 * compares both after every step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/Collections.h"
#include "platform/Value.h"

using platform::Value;

TEST(Value, KindsStayApart) {
    EXPECT_NE(Value::integer(5), Value::shortValue(5));
    EXPECT_NE(Value::string(""), Value());
    EXPECT_EQ(Value::integer(5), Value::integer(5));
    EXPECT_EQ(Value::string("a"), Value::string("a"));
    // Unlike == on floats, NaN equals itself here and the two zeros differ, so a comparison of the
    // raw floats would fail both lines.
    EXPECT_EQ(Value::floatValue(NAN), Value::floatValue(NAN));
    EXPECT_NE(Value::floatValue(0.0f), Value::floatValue(-0.0f));
    EXPECT_EQ(Value::shortValue(5).asShort(), 5);
    EXPECT_THROW(Value::shortValue(5).asInt(), platform::ClassCastException);
    EXPECT_THROW(Value().asInt(), platform::NullPointerException);
}

TEST(Value, ObjectsCompareByIdentityAndCast) {
    auto a = std::make_shared<platform::Vector>();
    auto b = std::make_shared<platform::Vector>();
    EXPECT_EQ(Value(a), Value(a));
    EXPECT_NE(Value(a), Value(b));
    EXPECT_EQ(Value(a).as<platform::Vector>(), a);
    EXPECT_THROW(Value(a).as<platform::Hashtable>(), platform::ClassCastException);
    // A null casts to a null pointer without throwing, whereas asInt on a null throws, having no
    // int to return.
    EXPECT_EQ(Value().as<platform::Vector>(), nullptr);
    EXPECT_TRUE(Value(std::shared_ptr<platform::Vector>()).isNull());
}

TEST(Value, TypeNamesAndText) {
    EXPECT_EQ(Value::integer(1).typeName(), "int");
    EXPECT_EQ(Value(std::make_shared<platform::IntArray>(2)).typeName(), "[I");
    EXPECT_EQ(Value(std::make_shared<platform::ObjectArray>("vrk.ge.Player", 1)).typeName(), "[Lvrk.ge.Player;");
    // An element name that is itself an array type only gains a bracket; the L and semicolon go
    // around class names.
    EXPECT_EQ(Value(std::make_shared<platform::ObjectArray>("[Z", 1)).typeName(), "[[Z");
    EXPECT_EQ(Value::floatValue(1.0f).toString(), "1.0");
    EXPECT_EQ(Value::boolean(true).toString(), "true");
    EXPECT_EQ(Value().toString(), "null");
}

TEST(Hashtable, KeepsInsertionOrderAndReplacesInPlace) {
    platform::Hashtable t;
    t.put(Value::string("z"), Value::integer(1));
    t.put(Value::string("a"), Value::integer(2));
    t.put(Value::string("m"), Value::integer(3));
    // Replacing a value returns the old one and keeps the key's place, while removing z and
    // putting it again moves it to the end: z, a, m becomes a, m, z.
    EXPECT_EQ(t.put(Value::string("a"), Value::integer(9)), Value::integer(2));
    EXPECT_EQ(t.remove(Value::string("z")), Value::integer(1));
    t.put(Value::string("z"), Value::integer(4));
    std::vector<std::string> keys;
    for (auto& k : t.keys()) keys.push_back(k.asString());
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "m", "z"}));
    EXPECT_EQ(t.get(Value::string("a")), Value::integer(9));
    EXPECT_EQ(t.get(Value::string("m")), Value::integer(3));
    EXPECT_THROW(t.put(Value(), Value::integer(1)), platform::NullPointerException);
}

// Tables small enough to be searched in order and tables past that, which are indexed by
// hash, both behave as an insertion-ordered list of pairs.
TEST(Hashtable, PutsGetsAndRemovesAsAnOrderedListAcrossTheIndexedSize) {
    platform::Hashtable t;
    std::vector<std::pair<Value, Value>> model;
    // Gives an iterator that emplace_back or erase may invalidate, hence the fresh lookups after
    // each change.
    const auto inModel = [&](const Value& k) {
        return std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == k; });
    };
    uint32_t seed = 7;
    for (int step = 0; step < 2000; ++step) {
        seed = seed * 1103515245u + 12345u;
        // There are 24 possible keys, odd n as ints and even n as strings. An empty model
        // therefore always gets a put, and one holding all 24 always gets a removal, since the
        // draw is at most 23.
        const int32_t n = static_cast<int32_t>((seed >> 8) % 24);
        const Value key = n % 2 ? Value::integer(n) : Value::string("k" + std::to_string(n));
        const auto it = inModel(key);
        const Value before = it == model.end() ? Value() : it->second;
        // Mostly puts while the table is small, mostly removals once it is large.
        if ((seed >> 20) % 24 >= model.size()) {
            EXPECT_EQ(t.put(key, Value::integer(step)), before);
            if (it == model.end()) model.emplace_back(key, Value::integer(step));
            else it->second = Value::integer(step);
        } else {
            EXPECT_EQ(t.remove(key), before);
            if (it != model.end()) model.erase(it);
        }
        // Compares order as well as content, and stops at the first difference, as later steps
        // would only repeat it.
        ASSERT_EQ(t.entries(), model) << "step " << step;
        EXPECT_EQ(t.get(key), inModel(key) == model.end() ? Value() : inModel(key)->second);
        EXPECT_EQ(t.containsKey(key), inModel(key) != model.end());
    }
}

TEST(Collections, BoundsAreChecked) {
    platform::Vector v;
    v.add(Value::integer(1));
    EXPECT_THROW(v.get(1), platform::IndexOutOfBoundsException);
    EXPECT_THROW(v.get(-1), platform::IndexOutOfBoundsException);
    platform::IntArray a(3);
    EXPECT_THROW(a[3], platform::IndexOutOfBoundsException);
    EXPECT_THROW(platform::IntArray(-1), platform::IllegalArgumentException);
    platform::Stack s;
    EXPECT_THROW(s.pop(), platform::NoSuchElementException);
}
