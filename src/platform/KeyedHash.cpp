/*
 * Both hashes start a State from the process key, absorb the tweak and then the data, and finish
 * with a word whose top byte is the length. hashWord is the eight-byte case without the byte loop:
 * it equals hashBytes over the word's bytes in little-endian order with the same tweak.
 */
#include "platform/KeyedHash.h"

#include <chrono>
#include <exception>
#include <random>

namespace platform::keyed {

namespace {

struct Key {
    uint64_t k0;
    uint64_t k1;
};

// Drawn from the system's entropy source on first use; should there be none, from the
// clock and the key's own address, which still differ from run to run.
const Key& processKey() {
    // A function-local static is initialised once even when several threads arrive together, so
    // all of them hash under the same key.
    static const Key key = [] {
        try {
            std::random_device device;
            // The device yields 32 bits a call, so two calls make one 64-bit half of the key.
            auto draw = [&device] { return (uint64_t{device()} << 32) ^ device(); };
            const uint64_t k0 = draw();
            return Key{k0, draw()};
        } catch (const std::exception&) {
            const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
            return Key{now * 0x9E3779B97F4A7C15ULL, reinterpret_cast<uintptr_t>(&now) ^ ~now};
        }
    }();
    return key;
}

// b must be 1 to 63; 0 would shift by 64, which is undefined.
constexpr uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct State {
    uint64_t v0, v1, v2, v3;

    explicit State(const Key& k)
        : v0(k.k0 ^ 0x736f6d6570736575ULL),
          v1(k.k1 ^ 0x646f72616e646f6dULL),
          v2(k.k0 ^ 0x6c7967656e657261ULL),
          v3(k.k1 ^ 0x7465646279746573ULL) {}

    void round() {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
    // One compression round per word, three finalisation rounds (SipHash-1-3).
    void absorb(uint64_t m) {
        v3 ^= m;
        round();
        v0 ^= m;
    }
    uint64_t finish(uint64_t last) {
        absorb(last);
        // Sets the final rounds apart from those that absorb data.
        v2 ^= 0xff;
        round();
        round();
        round();
        return v0 ^ v1 ^ v2 ^ v3;
    }
};

// n is at most 8, and 0 gives 0. Building the word by shifts makes it independent of the machine's
// byte order and of alignment: bytes 01 02 give 0x0201.
uint64_t littleEndianWord(const unsigned char* p, size_t n) {
    uint64_t w = 0;
    for (size_t i = 0; i < n; ++i) w |= uint64_t{p[i]} << (8 * i);
    return w;
}

}  // namespace

uint64_t hashBytes(const void* data, size_t n, uint64_t tweak) {
    State s(processKey());
    s.absorb(tweak);
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) s.absorb(littleEndianWord(p + i, 8));
    // At most 7 bytes remain, so they never reach the length in the top byte. For 11 bytes, one
    // full word is absorbed and the last 3 share this word with 11 << 56.
    return s.finish((uint64_t{n} << 56) | littleEndianWord(p + i, n - i));
}

uint64_t hashWord(uint64_t word, uint64_t tweak) {
    State s(processKey());
    s.absorb(tweak);
    s.absorb(word);
    return s.finish(uint64_t{8} << 56);
}

}  // namespace platform::keyed
