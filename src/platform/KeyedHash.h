#pragma once

#include <cstddef>
#include <cstdint>

// Hashing for the buckets of tables whose keys come from outside (a peer's event, a saved
// game): SipHash-1-3 under a key drawn at random once per process, so that nobody who
// writes the keys can choose ones that fall into one bucket. Results differ from process
// to process; nothing that must be the same on every machine may depend on them (the
// tables iterate in insertion order for that reason).
namespace platform::keyed {

// The hash of n bytes; tweak separates families of inputs (kinds of values) that may share
// bytes.
uint64_t hashBytes(const void* data, size_t n, uint64_t tweak);
// The hash of one 64-bit word.
uint64_t hashWord(uint64_t word, uint64_t tweak);

}  // namespace platform::keyed
