// Reads arbitrary bytes as one type-coded value, as a saved game or a peer hands them in,
// with the game's plug-in installed, so that the game's records are read too. The first
// byte chooses whether the read runs inside a trusted load. A value that decodes is written
// again; that form must decode and write back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

#include "platform/Value.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"

namespace {

vrk::ge::io::SerialMgr& serializer() {
    static vrk::ge::io::SerialMgr* mgr = [] {
        static vrk::ge::io::SerialMgr m;
        std::cout.setstate(std::ios::failbit);  // init's console lines
        m.init();
        auto plugIn = std::make_shared<vrk::ge::io::QLZSerial>();
        plugIn->init();
        m.addSerialMgr(plugIn);
        std::cout.clear();
        return &m;
    }();
    return *mgr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    vrk::ge::io::SerialMgr& mgr = serializer();
    platform::Value value;
    if (data[0] & 1) {
        vrk::ge::io::SerialMgr::TrustedLoad trusted;
        value = mgr.readFromByteArray(data + 1, size - 1);
    } else {
        value = mgr.readFromByteArray(data + 1, size - 1);
    }
    if (value.isNull()) return 0;
    value.toString();
    std::optional<std::vector<uint8_t>> once = mgr.writeToByteArray(value);
    if (!once) return 0;  // a value can decode yet be refused for writing (a vector of a thing with no code)
    platform::Value again = mgr.readFromByteArray(*once);
    std::optional<std::vector<uint8_t>> twice = mgr.writeToByteArray(again);
    if (!twice || *twice != *once) std::abort();
    return 0;
}
