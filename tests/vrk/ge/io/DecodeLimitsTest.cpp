#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

#include "platform/Collections.h"
#include "support/CollidingKeys.h"
#include "support/SerialFixture.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/HashVector.h"

using iotest::LogCapture;
using iotest::SerialTest;
using platform::Value;
using vrk::ge::io::VRKSerialTypes;
using vrk::ge::util::HashVector;
using Bytes = std::vector<uint8_t>;

namespace {

double secondsToRead(vrk::ge::io::SerialMgr& mgr, const Bytes& bytes, int32_t expectedSize) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const Value v = mgr.readFromByteArray(bytes);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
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
    constexpr int32_t n = 32767;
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
