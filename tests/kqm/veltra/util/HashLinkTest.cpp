#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/util/HashLink.h"
#include "kqm/veltra/util/UnsynchVector.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

using kqm::veltra::util::HashLink;
using kqm::veltra::util::UnsynchVector;

namespace {

using Table = HashLink<int>;

std::shared_ptr<int> value(int v) { return std::make_shared<int>(v); }

std::vector<std::string> keysOf(const Table& table) {
    std::vector<std::string> out;
    for (auto walk = table.keys(); walk.hasMoreElements();) out.push_back(*walk.nextElement());
    return out;
}

// Keys by their bucket among the default 101: a single character c lies in bucket c % 101.
const std::string kBucket2 = "g";  // 103
const std::string kBucket5 = "j";  // 106
const std::string kBucket9 = "n";  // 110

}  // namespace

TEST(HashLink, TextHashIsTheOriginalsOverUtf16Units) {
    EXPECT_EQ(platform::str::hashCode(""), 0);
    EXPECT_EQ(platform::str::hashCode("a"), 97);
    EXPECT_EQ(platform::str::hashCode("Bob"), 66965);
    EXPECT_EQ(platform::str::hashCode("+KQM+VELTRA+SERVER+"), -549981326);
    EXPECT_EQ(platform::str::hashCode("\U0001F600"), 1772899);  // the two surrogate halves
}

TEST(HashLink, EntriesRunInBucketOrderAndARunKeepsItsFirstKey) {
    Table buckets;
    buckets.put(kBucket5, value(5));
    buckets.put(kBucket2, value(2));
    buckets.put(kBucket9, value(9));
    EXPECT_EQ(keysOf(buckets), (std::vector<std::string>{kBucket2, kBucket5, kBucket9}));

    // Three keys of bucket 97: the first put stays first, the later ones newest first.
    Table run;
    run.put("a", value(1));
    run.put("\u00C6", value(2));  // 198
    run.put("\u012B", value(3));  // 299
    EXPECT_EQ(keysOf(run), (std::vector<std::string>{"a", "\u012B", "\u00C6"}));
    EXPECT_EQ(*run.get("\u00C6"), 2);
}

TEST(HashLink, ReplacingAValueKeepsItsPlace) {
    Table table;
    table.put(kBucket5, value(1));
    table.put(kBucket2, value(2));
    EXPECT_EQ(*table.put(kBucket5, value(3)), 1);
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(keysOf(table), (std::vector<std::string>{kBucket2, kBucket5}));
    std::vector<int> values;
    for (auto walk = table.elements(); walk.hasMoreElements();) values.push_back(*walk.nextElement());
    EXPECT_EQ(values, (std::vector<int>{2, 3}));
    EXPECT_THROW(table.put("x", nullptr), platform::NullPointerException);
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.get("x"), nullptr);
}

TEST(HashLink, RemovalRelinksTheNeighbouringBuckets) {
    Table table;
    for (const std::string& k : {kBucket2, kBucket5, kBucket9}) table.put(k, value(1));
    EXPECT_EQ(*table.remove(kBucket5), 1);
    const auto head = table.getLinkedList();
    EXPECT_EQ(head->getKey(), kBucket2);
    EXPECT_EQ(head->getNext()->getKey(), kBucket9);
    EXPECT_EQ(head->getNext()->getNext(), nullptr);

    table.remove(kBucket2);
    EXPECT_EQ(table.getLinkedList()->getKey(), kBucket9);
    EXPECT_EQ(table.remove("absent"), nullptr);
    EXPECT_EQ(table.size(), 1);

    // The first key of a run, then its last.
    Table run;
    for (const char* k : {"a", "\u00C6", "\u012B"}) run.put(k, value(1));
    run.put(kBucket9, value(1));
    run.remove("a");
    EXPECT_EQ(keysOf(run), (std::vector<std::string>{kBucket9, "\u012B", "\u00C6"}));
    run.remove("\u00C6");
    run.put("\u0190", value(1));  // 400, bucket 97 again
    EXPECT_EQ(keysOf(run), (std::vector<std::string>{kBucket9, "\u012B", "\u0190"}));
}

TEST(HashLink, TheNinetyEighthKeyGrowsTheTableFirst) {
    Table table;
    for (int i = 0; i < 97; ++i) table.put("k" + std::to_string(i), value(i));
    EXPECT_EQ(table.bucketCount(), 101);
    table.put("k97", value(97));
    EXPECT_EQ(table.bucketCount(), 203);
    EXPECT_EQ(table.size(), 98);
    // The grown list still runs through the buckets in order and holds every key once.
    std::set<std::string> seen;
    int lastBucket = -1;
    for (auto e = table.getLinkedList(); e; e = e->getNext()) {
        const int bucket = (e->getHash() & 0x7FFFFFFF) % 203;
        EXPECT_GE(bucket, lastBucket);
        lastBucket = bucket;
        EXPECT_TRUE(seen.insert(e->getKey()).second);
        EXPECT_EQ(*table.get(e->getKey()), std::stoi(e->getKey().substr(1)));
    }
    EXPECT_EQ(seen.size(), 98u);
}

TEST(HashLink, GrowthTurnsABucketsRunAround) {
    // "a" (97) and "\u5078" (97 + 101 * 203) share bucket 97 both of 101 and of 203. With a
    // load factor that grows the table at the third key, the growth pushes each entry in
    // front of its new bucket's chain, so their run comes out the other way round.
    HashLink<int> table(101, 0.02f);
    table.put("a", value(1));
    table.put("\u5078", value(2));
    EXPECT_EQ(keysOf(table), (std::vector<std::string>{"a", "\u5078"}));
    table.put(kBucket2, value(3));  // bucket 103 of 203
    EXPECT_EQ(table.bucketCount(), 203);
    EXPECT_EQ(keysOf(table), (std::vector<std::string>{"\u5078", "a", kBucket2}));
}

TEST(HashLink, RefusesEmptyCapacityAndLoadFactor) {
    EXPECT_THROW(HashLink<int>(0), platform::IllegalArgumentException);
    EXPECT_THROW(HashLink<int>(10, 0.0f), platform::IllegalArgumentException);
    auto walk = Table().elements();
    EXPECT_FALSE(walk.hasMoreElements());
    EXPECT_EQ(walk.nextElement(), nullptr);
}

// A walker holds no lock between steps while another thread removes, puts back and replaces
// entries: every walk yields only keys of the table and sees every key that stayed, and ends.
// (A walk may chase keys that are put back ahead of it for as long as the changes go on, so
// the changes are finite.)
TEST(HashLinkThreaded, WalkWhileAnotherThreadRemoves) {
    HashLink<int> table(5, 100.0f);  // long runs, no growth
    std::vector<std::string> stable, moving;
    for (int i = 0; i < 8; ++i) {
        stable.push_back("s" + std::to_string(i));
        moving.push_back("m" + std::to_string(i));
        table.put(stable.back(), value(i));
        table.put(moving.back(), value(i));
    }
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int round = 0; round < 20000; ++round) {
            const std::string& key = moving[static_cast<size_t>(round % 8)];
            table.remove(key);
            table.put(stable[static_cast<size_t>(round % 8)], value(round));
            table.put(key, value(round));
        }
        done = true;
    });
    for (int walk = 0; walk < 200 || !done.load(); ++walk) {
        std::set<std::string> seen;
        int64_t steps = 0;
        for (auto e = table.getLinkedList(); e; e = e->getNext()) {
            ASSERT_LT(++steps, 100000000) << "a cycle in walk " << walk;
            ASSERT_NE(e->getValue(), nullptr);
            seen.insert(e->getKey());
        }
        for (const std::string& k : stable) ASSERT_TRUE(seen.count(k)) << k << " missed in walk " << walk;
        for (const std::string& k : seen) ASSERT_TRUE(k[0] == 's' || k[0] == 'm');
    }
    changer.join();
    EXPECT_EQ(table.size(), 16);
}

TEST(UnsynchVector, ReadsByPositionAreChecked) {
    UnsynchVector<int> v;
    v.addElement(1);
    v.addElement(2);
    v.addElement(1);
    EXPECT_TRUE(v.removeElement(1));
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(v.unsynchElementAt(0), 2);
    EXPECT_EQ(v.unsynchElementAt(1), 1);
    EXPECT_THROW(v.unsynchElementAt(2), platform::IndexOutOfBoundsException);
    EXPECT_THROW(v.elementAt(-1), platform::IndexOutOfBoundsException);
    EXPECT_FALSE(v.removeElement(7));
}
