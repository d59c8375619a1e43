/*
 * Builds the whole line before taking the lock, so the lock covers just the write and the flush.
 */
#include "platform/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace platform {

void logLine(std::string_view cname, std::string_view message) {
    static std::mutex lock;
    std::string line;
    // The 3 are the colon, the space and the newline.
    line.reserve(cname.size() + message.size() + 3);
    line.append(cname).append(": ").append(message).push_back('\n');
    std::lock_guard<std::mutex> guard(lock);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace platform
