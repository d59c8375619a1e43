#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Value.h"

namespace test {

// n int keys that an unkeyed hash of the int (a constant of its kind XOR the value) would
// put into one bucket of a standard unordered map grown to n entries: what a peer who
// knows such a hash sends to make each insertion scan all the keys before it.
inline std::vector<int32_t> collidingIntKeys(int32_t n) {
    std::unordered_map<uint64_t, int> grown;
    for (int32_t i = 0; i < n; ++i) grown.emplace(static_cast<uint64_t>(i), 0);
    const uint64_t buckets = grown.bucket_count();
    const uint64_t kindConstant = static_cast<uint64_t>(platform::Value::Kind::Int) * 0x9E3779B97F4A7C15ULL;
    const uint64_t low = kindConstant & 0x7FFFFFFFu;
    std::vector<int32_t> keys;
    keys.reserve(static_cast<size_t>(n));
    // The hashes (kindConstant ^ key) differ by multiples of the bucket count.
    for (uint64_t step = 0; keys.size() < static_cast<size_t>(n); ++step) {
        const uint64_t key = (step * buckets) ^ low;
        if (key > 0x7FFFFFFFu) break;
        keys.push_back(static_cast<int32_t>(key));
    }
    return keys;
}

}  // namespace test
