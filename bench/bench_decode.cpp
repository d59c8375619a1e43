// Reading tables of 32767 int keys chosen to share one bucket under an unkeyed hash of the
// int, against tables of sequential keys read in the same run: the "ratio" counter is the
// time of the chosen keys over the time of the sequential ones.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <numeric>
#include <vector>

#include "platform/Collections.h"
#include "support/CollidingKeys.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/util/HashVector.h"

namespace {

using platform::Value;
using Bytes = std::vector<uint8_t>;
using Keys = std::vector<int32_t>;

constexpr int32_t kKeys = 32767;

vrk::ge::io::SerialMgr& serializer() {
    static vrk::ge::io::SerialMgr* mgr = [] {
        static vrk::ge::io::SerialMgr m;
        std::cout.setstate(std::ios::failbit);  // init's console lines
        m.init();
        std::cout.clear();
        return &m;
    }();
    return *mgr;
}

Bytes tableOf(const Keys& keys) {
    auto t = std::make_shared<platform::Hashtable>();
    for (int32_t k : keys) t->put(Value::integer(k), Value::integer(1));
    return *serializer().writeToByteArray(Value(t));
}

Bytes hashVectorOf(const Keys& keys) {
    auto h = vrk::ge::util::HashVector::create();
    for (int32_t k : keys) h->addWithKey(Value::integer(k), Value::integer(1));
    return *serializer().writeToByteArray(Value(h));
}

double secondsToRead(const Bytes& bytes) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(serializer().readFromByteArray(bytes));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void readCollidingKeys(benchmark::State& state, const std::function<Bytes(const Keys&)>& encode) {
    Keys sequential(kKeys);
    std::iota(sequential.begin(), sequential.end(), 0);
    const Bytes plain = encode(sequential);
    const Bytes chosen = encode(test::collidingIntKeys(kKeys));
    double plainSeconds = 0;
    double chosenSeconds = 0;
    for (auto _ : state) {
        plainSeconds += secondsToRead(plain);
        const double t = secondsToRead(chosen);
        chosenSeconds += t;
        state.SetIterationTime(t);
    }
    state.counters["ratio"] = chosenSeconds / plainSeconds;
}

void BM_TableOfCollidingKeys(benchmark::State& state) { readCollidingKeys(state, tableOf); }
BENCHMARK(BM_TableOfCollidingKeys)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HashVectorOfCollidingKeys(benchmark::State& state) { readCollidingKeys(state, hashVectorOf); }
BENCHMARK(BM_HashVectorOfCollidingKeys)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
