#pragma once

#include <memory>
#include <string>

#include "support/Bytes.h"
#include "support/SerialFixture.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/io/VRKSerial.h"

namespace aitest {

// Typed records to hex and back, and the bytes of a whole saved game, over a fixture of
// the registry's managers (worldtest::RegistryFixture or one built on it).
template <class Fixture>
class RecordCodec : public Fixture {
protected:
    // The record's typed bytes; "none" when it cannot be written.
    std::string enc(platform::Object& record) {
        auto bytes = Fixture::serial().writeToByteArray(dynamic_cast<vrk::ge::io::VRKSerial&>(record));
        return bytes ? test::hexOf(*bytes) : "none";
    }
    // The record of the bytes; null when the read failed, which must leave the stream
    // marked failed.
    template <class T>
    std::shared_ptr<T> dec(const std::string& hex) {
        std::shared_ptr<T> record;
        iotest::LogCapture quiet;
        const bool whole = Fixture::readFrom(test::bytesOf(hex), [&](auto& in) {
            record = Fixture::serial().readFromStream(in).template tryAs<T>();
        });
        return whole ? record : nullptr;
    }
    // The running game's save, which must not fail.
    static auto saveGame() {
        iotest::LogCapture quiet;
        bool failed = true;
        auto bytes = Fixture::bytesOf([](auto& out) { vrk::ge::Mgr::saveGameState(out); }, &failed);
        EXPECT_FALSE(failed);
        return bytes;
    }
};

}  // namespace aitest
