#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace test {

// This test program run again in a process of its own, for one disabled test case (the
// filter), with one variable added to the environment (the case's configuration); its
// output, standard error included, goes to the log file. The process is killed when the
// object goes before it ended.
class SelfProcess {
public:
    SelfProcess(const std::string& variable, const std::string& value, const std::string& testFilter,
                const std::string& logFile);
    ~SelfProcess();
    SelfProcess(const SelfProcess&) = delete;
    SelfProcess& operator=(const SelfProcess&) = delete;

    // The exit status (128 + the signal for a killed process), or -1 when the process did
    // not end in time.
    int wait(std::chrono::seconds limit);
    void kill();
    bool started() const { return mPid > 0; }

private:
    pid_t mPid = -1;
    bool mDone = false;
    int mStatus = -1;
};

}  // namespace test
