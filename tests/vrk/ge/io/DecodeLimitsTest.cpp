#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "platform/Collections.h"
#include "support/AllocationMeter.h"
#include "support/CollidingKeys.h"
#include "support/SerialFixture.h"
#include "support/SoakDepth.h"
#include "support/Threads.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/HashVector.h"

using iotest::LogCapture;
using iotest::SerialTest;
using platform::Value;
using vrk::ge::io::VRKSerialTypes;
using vrk::ge::util::HashVector;
using Bytes = std::vector<uint8_t>;

namespace {

void put16(Bytes& b, int32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

// A vector of `count` values, each the bytes of one.
Bytes vectorOf(int32_t count, const Bytes& each) {
    Bytes b;
    b.reserve(4 + static_cast<size_t>(count) * each.size());
    put16(b, VRKSerialTypes::VECTOR);
    put16(b, count);
    for (int32_t i = 0; i < count; ++i) b.insert(b.end(), each.begin(), each.end());
    return b;
}

// The body of a collection or array code followed by `count` repeats of element.
Bytes counted(int32_t code, int32_t count, const Bytes& element) {
    Bytes b;
    put16(b, code);
    put16(b, count);
    for (int32_t i = 0; i < count; ++i) b.insert(b.end(), element.begin(), element.end());
    return b;
}

double secondsToRead(vrk::ge::io::SerialMgr& mgr, const Bytes& bytes, int32_t expectedSize) {
    // This thread's CPU time, not the wall clock: a loaded machine that preempts the test
    // must not make one read look slower than the other.
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const double start = test::threadCpuSeconds();
        const Value v = mgr.readFromByteArray(bytes);
        best = std::min(best, test::threadCpuSeconds() - start);
        const int32_t size = v.tryAs<platform::Hashtable>() ? v.as<platform::Hashtable>()->size()
                             : v.tryAs<HashVector>()       ? v.as<HashVector>()->size()
                                                           : -1;
        EXPECT_EQ(size, expectedSize);
    }
    return best;
}

}  // namespace

// Keys that an unkeyed hash would heap into one bucket cost what any keys cost: a table or
// HashVector of them reads within a few times the time of sequential keys.
TEST_F(SerialTest, KeysChosenToShareABucketReadAsFastAsSequentialKeys) {
    // A quarter of the keys under the sanitizers still makes a scan of every bucket before
    // each insertion cost many times the sequential read there.
    constexpr int32_t n = test::soakDepth(32767, 8191);
    const std::vector<int32_t> colliding = test::collidingIntKeys(n);
    ASSERT_EQ(colliding.size(), static_cast<size_t>(n));
    std::vector<int32_t> sequential(n);
    std::iota(sequential.begin(), sequential.end(), 0);

    auto table = [&](const std::vector<int32_t>& keys) {
        auto t = std::make_shared<platform::Hashtable>();
        for (int32_t k : keys) t->put(Value::integer(k), Value::integer(1));
        return *mgr.writeToByteArray(Value(t));
    };
    auto hashVector = [&](const std::vector<int32_t>& keys) {
        auto h = HashVector::create();
        for (int32_t k : keys) h->addWithKey(Value::integer(k), Value::integer(1));
        return *mgr.writeToByteArray(Value(h));
    };
    for (const auto& encode : {std::function<Bytes(const std::vector<int32_t>&)>(table), std::function(hashVector)}) {
        const double plain = secondsToRead(mgr, encode(sequential), n);
        const double chosen = secondsToRead(mgr, encode(colliding), n);
        EXPECT_LT(chosen, 5 * plain + 0.05) << "sequential " << plain << " s, colliding " << chosen << " s";
    }
}

// Values whose memory outgrows their bytes (every element, null or empty, costs a slot and
// an empty collection an object) are refused once they pass the budget that the bytes read
// so far allow, long before their memory is taken.
TEST_F(SerialTest, AmplifyingShapesAreRefusedBeforeTheirMemoryIsTaken) {
    const Bytes emptyVectorBody = {0, 0};
    Bytes emptyVector;
    put16(emptyVector, VRKSerialTypes::VECTOR);
    put16(emptyVector, 0);
    const Bytes null = {0, 0};
    Bytes oneColumnRows;  // 32767 rows of one boolean each
    put16(oneColumnRows, VRKSerialTypes::BOOLEAN_ARRAY2);
    put16(oneColumnRows, 32767);
    put16(oneColumnRows, 1);
    oneColumnRows.resize(oneColumnRows.size() + 32767, 1);
    // Each costs gigabytes read whole; the vectors of nulls hold their reserved slots.
    constexpr int64_t MiB = int64_t{1} << 20;
    const struct {
        const char* what;
        Bytes bytes;
        int64_t peak;
    } cases[] = {
        {"127 arrays of 32767 empty vectors", vectorOf(127, counted(VRKSerialTypes::VECTOR_ARRAY, 32767, emptyVectorBody)), 8 * MiB},
        {"127 vectors of 32767 empty vectors", vectorOf(127, counted(VRKSerialTypes::VECTOR, 32767, emptyVector)), 8 * MiB},
        {"127 arrays of 32767 empty tables", vectorOf(127, counted(VRKSerialTypes::HASHTABLE_ARRAY, 32767, emptyVectorBody)), 8 * MiB},
        {"127 arrays of 32767 one-column rows", vectorOf(127, oneColumnRows), 1 * MiB},
        {"127 vectors of 32767 nulls", vectorOf(127, counted(VRKSerialTypes::VECTOR, 32767, null)), 16 * MiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const test::AllocationMeter meter;
        EXPECT_TRUE(mgr.readFromByteArray(c.bytes).isNull());
        EXPECT_LT(meter.peak(), c.peak);
        EXPECT_EQ(log.count("bytes in memory, beyond"), 1) << log.text();
    }
}

// The budget leaves room for the largest values that the counts allow when their bytes are
// there: full tables, vectors and arrays, and many of them in a row.
TEST_F(SerialTest, LargeValuesThatTheirBytesJustifyStillDecode) {
    Bytes anInt;
    put16(anInt, VRKSerialTypes::INT);
    anInt.insert(anInt.end(), {0, 0, 0, 7});
    Bytes aString;
    put16(aString, VRKSerialTypes::STRING);
    put16(aString, 3);
    aString.insert(aString.end(), {'a', 'b', 'c'});
    Bytes bytes181 = {0, 0xB5, 0, 0xB5};
    bytes181.insert(bytes181.begin(), {0, static_cast<uint8_t>(VRKSerialTypes::BYTE_ARRAY2)});
    bytes181.resize(bytes181.size() + 181 * 181, 3);
    Bytes pair = anInt;
    pair.insert(pair.end(), aString.begin(), aString.end());
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"a vector of 32767 ints", counted(VRKSerialTypes::VECTOR, 32767, anInt)},
        {"a table of 32767 pairs", counted(VRKSerialTypes::HASHTABLE, 32767, pair)},
        {"a string array of 32767 texts", counted(VRKSerialTypes::STRING_ARRAY, 32767, {0, 3, 'x', 'y', 'z'})},
        {"a 181 x 181 byte array", bytes181},
        {"127 vectors of 1000 strings", vectorOf(127, counted(VRKSerialTypes::VECTOR, 1000, aString))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(mgr.readFromByteArray(c.bytes).isNull());
    }
}
