/*
 * Replaces the global operator new and delete so that the bytes held by the whole program are
 * counted as they come and go. Allocations raise a running total and, when it passes it, a peak; a
 * meter reads that peak against the total at its start.
 */
#include "support/AllocationMeter.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> gHeld{0};
std::atomic<int64_t> gPeak{0};

void* take(size_t size, size_t alignment) {
    if (size == 0) size = 1;
    // aligned_alloc is given a multiple of the alignment: 100 bytes at 64 become 128. The plain
    // forms pass 0 and so use malloc.
    void* p = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                                                    : std::malloc(size);
    if (!p) return nullptr;
    // Counts the block's usable size, not the requested one, because give can read the same figure
    // from the pointer alone.
    const int64_t held = gHeld.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) + static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = gPeak.load();
    // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
    // one.
    while (held > peak && !gPeak.compare_exchange_weak(peak, held)) {
    }
    return p;
}

void give(void* p) {
    if (!p) return;
    // The size must be read before the block is freed.
    gHeld.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}

void* takeOrThrow(size_t size, size_t alignment) {
    void* p = take(size, alignment);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(size_t size) { return takeOrThrow(size, 0); }
void* operator new[](size_t size) { return takeOrThrow(size, 0); }
void* operator new(size_t size, std::align_val_t a) { return takeOrThrow(size, static_cast<size_t>(a)); }
void* operator new[](size_t size, std::align_val_t a) { return takeOrThrow(size, static_cast<size_t>(a)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return take(size, 0); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return take(size, 0); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, size_t) noexcept { give(p); }
void operator delete[](void* p, size_t) noexcept { give(p); }
void operator delete(void* p, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }

namespace test {

// Restarts the one peak that meters share, so a meter still in use would lose its earlier peak.
AllocationMeter::AllocationMeter() : mBaseline(gHeld.load()) { gPeak.store(mBaseline); }

int64_t AllocationMeter::peak() const { return gPeak.load() - mBaseline; }

}  // namespace test
