#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace vrk::ge::net {

// How often a host answers one source address: at most MAX_ANSWERS in any WINDOW_MSEC, so
// that datagrams with a forged source cannot make it a reflector. The table keeps at most
// MAX_SOURCES addresses; while it is full of sources answered within the window, a new
// source gets no answer. Not locked: one thread uses it.
class AnswerLimiter {
public:
    static constexpr int32_t MAX_ANSWERS = 4;
    static constexpr int64_t WINDOW_MSEC = 1000;
    static constexpr size_t MAX_SOURCES = 1024;

    // True when an answer to the source may go out at the time (ms); it then counts.
    bool allow(const std::string& source, int64_t now);

private:
    // The times of the source's last answers, oldest at next.
    struct Answers {
        std::array<int64_t, MAX_ANSWERS> times{};
        int32_t count = 0;
        int32_t next = 0;
        int64_t last = 0;
    };
    void forgetOld(int64_t now);

    std::map<std::string, Answers> mSources;
};

}  // namespace vrk::ge::net
