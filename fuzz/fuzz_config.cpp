// Feeds arbitrary bytes to the configuration-file reader of the session manager, and the
// first line of them to the integer expression evaluator.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/util/Expression.h"

namespace {

std::string gFolder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reader echoes every line on the standard output; keep the fuzzer's output readable.
    std::freopen("/dev/null", "w", stdout);
    std::cerr.setstate(std::ios::badbit);  // and warns of every refused value
    // "config" lines are read relative to an empty folder of the fuzzer's own.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "fuzz_config_path";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    gFolder = folder.string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A "config" line reads files below the fuzzer's folder only: a name that climbs out of
    // it ("../x", "a/../../x") is refused by the reader.
    vrk::ge::SessionMgr session;
    session.init();
    session.putParameter("path", gFolder);
    std::istringstream in(text);
    session.parse(in, "fuzz");

    const std::string firstLine = text.substr(0, text.find_first_of("\r\n"));
    try {
        vrk::ge::util::Expression::InfixToPostfix(firstLine);
    } catch (const platform::Exception&) {
        // Malformed expressions and divisions by zero are refused with an exception.
    }
    return 0;
}
