// Expands arbitrary bytes as a received network payload, under the serializer's default cap
// and under the larger cap of a game event. Nothing may expand beyond its cap, what expands
// under the smaller cap expands alike under the larger, and whatever expands compresses and
// expands back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/io/SerialMgr.h"

namespace {

vrk::ge::io::SerialMgr& serializer() {
    static vrk::ge::io::SerialMgr* mgr = [] {
        static vrk::ge::io::SerialMgr m;
        std::cout.setstate(std::ios::failbit);
        m.init();
        std::cout.clear();
        return &m;
    }();
    return *mgr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vrk::ge::io::SerialMgr& mgr = serializer();
    const std::vector<uint8_t> bytes(data, data + size);
    constexpr size_t small = vrk::ge::io::SerialMgr::MAX_PAYLOAD_SIZE;
    constexpr size_t large = vrk::ge::event::GameEvent::MAX_PAYLOAD_SIZE;
    const std::optional<std::vector<uint8_t>> expanded = mgr.expand(bytes);
    const std::optional<std::vector<uint8_t>> expandedLarge = mgr.expand(bytes, large);
    if (expanded && (expanded->size() > small || expanded != expandedLarge)) std::abort();
    if (!expandedLarge) return 0;
    if (expandedLarge->size() > large) std::abort();
    std::optional<std::vector<uint8_t>> packed = mgr.compress(*expandedLarge, large);
    if (!packed) std::abort();
    std::optional<std::vector<uint8_t>> back = mgr.expand(*packed, large);
    if (!back || *back != *expandedLarge) std::abort();
    return 0;
}
