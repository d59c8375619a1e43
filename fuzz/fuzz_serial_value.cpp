// Reads arbitrary bytes as one type-coded value, as a saved game or a peer hands them in,
// with the game's plug-in installed, so that the game's records are read too. The first
// byte chooses whether the read runs inside a trusted load. A value that decodes is written
// again; that form must decode and write back to the very same bytes. Bytes in memory are
// read by a shorter path than other sources: a value read that way must come out the same,
// after the same count of bytes, from a stream that does not show it holds them in memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Streams.h"
#include "platform/Value.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"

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

// Bytes in memory behind a plain stream.
struct HiddenBytes : platform::InputStream {
    vrk::ge::io::UnsyncByteArrayInputStream bytes;
    HiddenBytes(const uint8_t* data, size_t size) : bytes(data, static_cast<int32_t>(size)) {}
    int read() override { return bytes.read(); }
    int read(uint8_t* buf, int off, int len) override { return bytes.read(buf, off, len); }
};

// The value read from source, written again (none when it reads as none or cannot be
// written), and the bytes counted.
std::pair<std::optional<std::vector<uint8_t>>, int32_t> readThrough(vrk::ge::io::SerialMgr& mgr,
                                                                     platform::InputStream& source) {
    vrk::ge::io::VRKDataInputStream in(source);
    const platform::Value value = mgr.readFromStream(in);
    if (value.isNull() || in.hasFailed()) return {std::nullopt, in.getBytesRead()};
    return {mgr.writeToByteArray(value), in.getBytesRead()};
}

void readBothWays(vrk::ge::io::SerialMgr& mgr, const uint8_t* data, size_t size) {
    vrk::ge::io::UnsyncByteArrayInputStream shown(data, static_cast<int32_t>(size));
    const auto inMemory = readThrough(mgr, shown);
    if (!inMemory.first) return;
    HiddenBytes hidden(data, size);
    if (readThrough(mgr, hidden) != inMemory) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    vrk::ge::io::SerialMgr& mgr = serializer();
    platform::Value value;
    if (data[0] & 1) {
        vrk::ge::io::SerialMgr::TrustedLoad trusted;
        value = mgr.readFromByteArray(data + 1, size - 1);
        readBothWays(mgr, data + 1, size - 1);
    } else {
        value = mgr.readFromByteArray(data + 1, size - 1);
        readBothWays(mgr, data + 1, size - 1);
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
