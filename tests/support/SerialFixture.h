#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "support/Bytes.h"
#include "support/StdoutCapture.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/util/Debug.h"

namespace iotest {

// Captures what the debug log writes to standard output while it lives. The log itself is
// set up once, writing to the console only.
class LogCapture {
public:
    const std::string& text() { return mCapture.stop(); }
    int count(const std::string& needle) {
        const std::string& all = text();
        int n = 0;
        for (size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
        return n;
    }

private:
    static bool logReady() {
        static vrk::ge::SessionMgr session;
        static const bool ready = [] {
            session.init();
            session.putParameter("debug_to_file", false);
            vrk::ge::util::Debug::create().init(session);
            return true;
        }();
        return ready;
    }

    // Before the capture starts: what setting up the log writes is not captured.
    bool mReady = logReady();
    test::StdoutCapture mCapture;
};

// A serializer of its own, without the registry.
class SerialTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();  // init's own console lines
        mgr.init();
        testing::internal::GetCapturedStdout();
    }

    // The bytes of a value, or "none" when it is refused.
    std::string enc(const platform::Value& v) {
        auto bytes = mgr.writeToByteArray(v);
        return bytes ? test::hexOf(*bytes) : "none";
    }
    std::string enc(const platform::Value& v, int32_t code) {
        auto bytes = mgr.writeToByteArray(v, code);
        return bytes ? test::hexOf(*bytes) : "none";
    }
    platform::Value dec(const std::string& hex) { return mgr.readFromByteArray(test::bytesOf(hex)); }

    vrk::ge::io::SerialMgr mgr;
};

}  // namespace iotest
