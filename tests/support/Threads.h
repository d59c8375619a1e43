#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

// What the system tells of this process's threads, for tests that must know that a thread
// has ended or is blocked, where the code under test does not say.
namespace test {

// The system's id of the calling thread.
inline pid_t threadId() { return ::gettid(); }

// The CPU time that the calling thread has used, in seconds: what a piece of work costs,
// which a loaded machine that gives the thread no core for a while does not change, as it
// changes the wall clock.
inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The threads of this process whose name (as the system keeps it: its first 15
// characters) begins with the text.
inline int threadsNamed(const std::string& prefix) {
    const std::string kept = prefix.substr(0, 15);
    int n = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind(kept, 0) == 0) ++n;
    }
    return n;
}

// The state that a task's stat file under /proc gives (S asleep, T stopped, ...); 0 when
// the file cannot be read.
inline char taskState(const std::string& statFile) {
    std::ifstream stat(statFile);
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // "<id> (<name>) <state> ...": the name may hold blanks and parentheses.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// Whether the thread of this process sleeps in the kernel (state S), as one blocked in a
// socket's wait does.
inline bool isAsleep(pid_t thread) { return taskState("/proc/self/task/" + std::to_string(thread) + "/stat") == 'S'; }

}  // namespace test
