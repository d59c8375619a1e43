// Expands arbitrary bytes as a received network payload. Nothing may expand beyond the cap,
// and whatever expands to less than a megabyte must compress and expand back to itself
// (larger results are only checked against the cap, so that inputs near it stay quick).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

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
    std::optional<std::vector<uint8_t>> expanded = mgr.expand(std::vector<uint8_t>(data, data + size));
    if (!expanded) return 0;
    if (expanded->size() > vrk::ge::io::SerialMgr::MAX_EXPANDED_SIZE) std::abort();
    if (expanded->size() >= size_t{1} << 20) return 0;
    std::optional<std::vector<uint8_t>> packed = mgr.compress(*expanded);
    if (!packed) std::abort();
    std::optional<std::vector<uint8_t>> back = mgr.expand(*packed);
    if (!back || *back != *expanded) std::abort();
    return 0;
}
