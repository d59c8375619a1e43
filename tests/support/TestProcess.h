#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test {

// This test program run again in a process of its own for one test (a DISABLED_ test that
// runs only so), with one variable added to its environment (any variable of that name is
// replaced, and GoogleTest's sharding variables are left out) and its standard output and
// error written to the log file; or another program. The process is killed when the object
// goes before it ended.
class TestProcess {
public:
    // A variable of the environment and its value; none removes the variable.
    using Variable = std::pair<std::string, std::optional<std::string>>;

    TestProcess(const std::string& test, const std::string& variable, const std::string& value,
                const std::string& logFile);
    // Another program (the game itself: gameProgram()) run with the arguments, in this
    // process's environment changed by the variables given, its standard output and error
    // written to the log file.
    TestProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<Variable>& variables, const std::string& logFile);
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    // The exit status (128 + the signal for a killed process), or -1 when the process did
    // not end within the limit.
    int wait(std::chrono::seconds limit);
    void kill();
    // Stops the process where it is (SIGSTOP), as a machine that stalls, and lets it go on
    // (SIGCONT).
    void stop();
    void resume();
    // Whether the process is stopped now (by a signal, its own included).
    bool isStopped() const;
    bool started() const { return mPid > 0; }
    // The process's id, to read what the system tells of it (/proc); -1 when none started.
    pid_t pid() const { return mPid; }

    // The game program of this build.
    static std::string gameProgram();

private:
    void spawn(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<Variable>& variables, const std::string& logFile);

    pid_t mPid = -1;
    bool mDone = false;
    int mStatus = -1;
};

}  // namespace test
