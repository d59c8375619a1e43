// Reads arbitrary bytes as the game-object registry's record of a saved game, with the
// game's serializer plug-in installed, so that every record the registry's table can hold
// (players, the player manager, the world's value records) is decoded from them. A table
// that reads whole is written again; the write must not fail for any reason but a refusal.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <vector>

#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::cout.setstate(std::ios::failbit);  // the managers' console lines and the log
    vrk::ge::Mgr::create();
    auto plugin = std::make_shared<vrk::ge::io::QLZSerial>();
    plugin->init();
    vrk::ge::Mgr::getSerialMgr()->addSerialMgr(plugin);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vrk::ge::GameObjMgr& registry = *vrk::ge::Mgr::getGameObjMgr();
    registry.reset();
    const std::vector<uint8_t> bytes(data, data + size);
    {
        vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
        vrk::ge::io::VRKDataInputStream in(source);
        vrk::ge::io::SerialMgr::TrustedLoad trusted;
        try {
            registry.read(in);
        } catch (const std::exception&) {
            return 0;
        }
        if (in.hasFailed()) return 0;
    }
    vrk::ge::io::UnsyncByteArrayOutputStream sink;
    vrk::ge::io::VRKDataOutputStream out(sink);
    registry.write(out);
    registry.toString();
    return 0;
}
