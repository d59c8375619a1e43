/*
 * Covers the small containers: IntVector's storage growth and index limits, Queue's order and its
 * use from several threads, and the operations of Set and Group. The helpers build sets and value
 * lists from literals, so results can be compared element by element. The threaded test has three
 * appenders feed one taker that polls until every element has arrived.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/Exceptions.h"
#include "vrk/ge/util/Group.h"
#include "vrk/ge/util/IntVector.h"
#include "vrk/ge/util/Queue.h"
#include "vrk/ge/util/Set.h"

using platform::Value;
using namespace vrk::ge::util;

namespace {

// Records the starting capacity and then each new one as it changes, so {2, 4, 8} means two
// growths however many adds lay between.
std::vector<int32_t> capacities(IntVector& v, int adds) {
    std::vector<int32_t> seen{v.capacity()};
    for (int i = 0; i < adds; ++i) {
        v.addElement(i);
        if (v.capacity() != seen.back()) seen.push_back(v.capacity());
    }
    return seen;
}

std::shared_ptr<Set> setOf(std::initializer_list<const char*> items) {
    auto s = std::make_shared<Set>();
    for (const char* i : items) s->add(Value(i));
    return s;
}

std::vector<Value> values(std::initializer_list<const char*> items) {
    std::vector<Value> out;
    for (const char* i : items) out.emplace_back(i);
    return out;
}

}  // namespace

TEST(IntVectorTest, Growth) {
    IntVector doubling;
    EXPECT_EQ(capacities(doubling, 5), (std::vector<int32_t>{2, 4, 8}));
    IntVector stepped(4, 3);
    // Growth comes at the fifth and eighth add; the tenth exactly fills the 10 slots.
    EXPECT_EQ(capacities(stepped, 10), (std::vector<int32_t>{4, 7, 10}));
    IntVector empty(0);  // still grows from no storage at all
    EXPECT_EQ(capacities(empty, 3), (std::vector<int32_t>{0, 1, 2, 4}));
    // A negative step does not shrink the storage: here each growth adds one slot.
    IntVector shrinking(1, -5);
    EXPECT_EQ(capacities(shrinking, 3), (std::vector<int32_t>{1, 2, 3}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(doubling.elementAt(i), i);
    EXPECT_THROW(IntVector(-1), platform::IllegalArgumentException);
}

TEST(IntVectorTest, InsertRemoveAndIndexChecks) {
    IntVector v(3);
    v.addElement(5);
    v.addElement(6);
    v.addElement(7);
    // All 3 slots are taken, so the storage doubles to 6.
    v.insertElementAt(4, 0);  // grows
    // An insert index equal to the size is allowed and appends, giving 4, 5, 6, 7, 8.
    v.insertElementAt(8, 4);  // at the end
    EXPECT_EQ(v.size(), 5);
    EXPECT_EQ(v.capacity(), 6);
    v.removeElementAt(0);
    // Index 3 is now the last element, 8, and its slot must be zeroed, as the read past the size
    // below shows.
    v.removeElementAt(3);
    EXPECT_EQ(v.size(), 3);
    EXPECT_EQ(v.firstElement(), 5);
    EXPECT_EQ(v.elementAt(2), 7);
    EXPECT_EQ(v.elementAt(3), 0);  // past the size, inside the capacity
    EXPECT_EQ(v.elementAt(5), 0);
    // Reads are checked against the capacity of 6, while inserts and removals are checked against
    // the size.
    EXPECT_THROW(v.elementAt(6), platform::IndexOutOfBoundsException);
    EXPECT_THROW(v.elementAt(-1), platform::IndexOutOfBoundsException);
    EXPECT_THROW(v.insertElementAt(1, 4), platform::IndexOutOfBoundsException);
    EXPECT_THROW(v.removeElementAt(3), platform::IndexOutOfBoundsException);
    EXPECT_EQ(v.size(), 3);

    v.removeAllElements();
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(v.capacity(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v.elementAt(i), 0);

    IntVector one(1);
    one.addElement(9);
    // Storage is full here, so there is no slot behind the removed one to shift from.
    one.removeElementAt(0);
    EXPECT_EQ(one.size(), 0);
    EXPECT_EQ(one.elementAt(0), 0);
}

TEST(QueueTest, FirstInFirstOutWithoutNulls) {
    Queue q(20, 10);
    q.enqueue(Value("a"));
    // Nulls are dropped on the way in, since dequeue answers null for an empty queue.
    q.enqueue(Value());
    platform::Vector more(std::vector<Value>{Value("b"), Value(), Value("c")});
    q.enqueue(more);
    EXPECT_EQ(q.size(), 3);
    EXPECT_EQ(q.dequeue(), Value("a"));
    EXPECT_EQ(q.dequeue(), Value("b"));
    // The cast selects the overload that appends a vector's elements. Only "c" is left by now, so
    // the queue ends as c, c and does not keep feeding on what it appends.
    q.enqueue(static_cast<platform::Vector&>(q));  // its own elements, once
    EXPECT_EQ(q.items(), values({"c", "c"}));
    q.clear();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.dequeue().isNull());
    EXPECT_EQ(q.className(), "vrk.ge.util.Queue");
}

TEST(QueueThreadedTest, AppendersAndOneTaker) {
    Queue q;
    constexpr int kPerThread = 2000;
    std::vector<std::thread> appenders;
    for (int t = 0; t < 3; ++t)
        appenders.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) q.enqueue(Value::integer(i));
        });
    int taken = 0;
    // Null means nothing has arrived yet, so the taker tries again. The loop ends only after 6000
    // elements, so a lost one would show as a hang.
    while (taken < 3 * kPerThread)
        if (!q.dequeue().isNull()) ++taken;
    for (auto& t : appenders) t.join();
    EXPECT_TRUE(q.isEmpty());
}

TEST(SetTest, Operations) {
    auto aba = setOf({"a", "b", "a"});
    auto bc = setOf({"b", "c"});
    EXPECT_EQ(Set::union_(*aba, *bc)->items(), values({"a", "b", "c"}));
    // A Set keeps repeated adds, and intersection keeps both "a" of its first operand, whereas
    // union above lists it once.
    EXPECT_EQ(Set::intersection(*aba, *setOf({"a"}))->items(), values({"a", "a"}));
    EXPECT_TRUE(Set::intersection(*bc, *setOf({"x"}))->isEmpty());
    EXPECT_TRUE(Set::subset(*setOf({}), *bc));
    EXPECT_TRUE(Set::subset(*setOf({"c", "b"}), *bc));
    EXPECT_FALSE(Set::subset(*aba, *bc));
    EXPECT_TRUE(setOf({"c", "b"})->equals(*bc));
    EXPECT_FALSE(setOf({"b"})->equals(*bc));  // contained, but a different size
    EXPECT_FALSE(setOf({"b", "x"})->equals(*bc));

    Group g;
    EXPECT_FALSE(g.mName.has_value());
    g.mName = "allies";
    g.add(Value::integer(2));
    EXPECT_TRUE(g.contains(Value::integer(2)));
    // Equality includes the kind, so a short 2 does not match the integer 2.
    EXPECT_FALSE(g.contains(Value::shortValue(2)));
    EXPECT_EQ(g.className(), "vrk.ge.util.Group");
}
