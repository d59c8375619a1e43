// Loads arbitrary bytes as a saved game into a running registry (made and initialised as
// the program does, the clock stopped so that nothing else runs). A load that fails must
// leave the running game as it was: its save before and after are the same bytes. A load
// that succeeds is saved, and that save must load again and save to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace {

std::optional<std::vector<uint8_t>> save() {
    vrk::ge::io::UnsyncByteArrayOutputStream sink;
    vrk::ge::io::VRKDataOutputStream out(sink);
    if (!vrk::ge::Mgr::saveGameState(out)) return std::nullopt;
    return sink.toByteArray();
}

// The save of the running game, kept between inputs: only a load that succeeds changes it.
std::optional<std::vector<uint8_t>>& running() {
    static std::optional<std::vector<uint8_t>> bytes;
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::cout.setstate(std::ios::failbit);  // the managers' console lines and the log
    vrk::ge::Mgr::create();
    vrk::ge::Mgr::init();
    vrk::ge::Mgr::getClockMgr()->stop();
    vrk::ge::Mgr::getClockMgr()->join();
    running() = save();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    if (!vrk::ge::Mgr::loadGameState(bytes)) {
        if (save() != running()) std::abort();
        return 0;
    }
    const std::optional<std::vector<uint8_t>> loaded = save();
    if (loaded && (!vrk::ge::Mgr::loadGameState(*loaded) || save() != loaded)) std::abort();
    // The main menu's resets: what leaves the table is held until the next load frees it.
    vrk::ge::GameObjMgr& registry = *vrk::ge::Mgr::getGameObjMgr();
    registry.reset();
    registry.reset();
    running() = save();
    return 0;
}
