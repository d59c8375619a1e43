// Reads arbitrary bytes as the computer players' placement templates file, as the driver
// reads it at start-up. Every template kept must hold together, and the kept templates
// written again must read back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "vrk/ge/Mgr.h"
#include "vrk/ge/ai/AISetup.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"

namespace {

using vrk::ge::ai::AISetup;

std::vector<std::shared_ptr<AISetup>> read(const std::vector<uint8_t>& bytes) {
    vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
    vrk::ge::io::VRKDataInputStream in(source);
    return AISetup::readSetups(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        std::cout.setstate(std::ios::failbit);  // the managers' and the reader's console lines
        vrk::ge::Mgr::create();
        auto plugIn = std::make_shared<vrk::ge::io::QLZSerial>();
        plugIn->init();
        vrk::ge::Mgr::getSerialMgr()->addSerialMgr(plugIn);
        return true;
    }();
    (void)ready;
    const std::vector<std::shared_ptr<AISetup>> kept = read(std::vector<uint8_t>(data, data + size));
    std::string why;
    for (const auto& setup : kept) {
        if (!setup->isValid(why)) std::abort();
        setup->toString();
    }
    const std::vector<uint8_t> once = AISetup::setupBytes(kept);
    if (AISetup::setupBytes(read(once)) != once) std::abort();
    return 0;
}
