#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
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
//
// A setup, when given, confines the process before its program starts (a file-size limit, a
// mount namespace without /proc): it runs in the child of a fork, after the log file is
// opened. When it cannot, the child writes why to the log file and ends with SETUP_FAILED.
class TestProcess {
public:
    // A variable of the environment and its value; none removes the variable.
    using Variable = std::pair<std::string, std::optional<std::string>>;
    // Runs in the forked child, which holds only the thread that forked: system calls and
    // what was made before the fork, no lock that another thread may have held. Returns why
    // it failed, empty when it is done.
    using Setup = std::function<std::string()>;
    // The status of a process whose setup failed.
    static constexpr int SETUP_FAILED = 77;

    TestProcess(const std::string& test, const std::string& variable, const std::string& value,
                const std::string& logFile, Setup setup = {});
    // Another program (the game itself: gameProgram()) run with the arguments, in this
    // process's environment changed by the variables given, its standard output and error
    // written to the log file.
    TestProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<Variable>& variables, const std::string& logFile, Setup setup = {});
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
    // A tool of this build's tools/ ("resource_compiler").
    static std::string toolProgram(const std::string& name);

    // No file of the process grows past bytes: a write past them raises SIGXFSZ, whose
    // default (set here, whatever this process does with it) ends the process, unless the
    // program makes such writes fail instead. So a shell's `ulimit -f` leaves a program.
    static Setup fileSizeLimit(rlim_t bytes);
    // A mount namespace of the process's own whose /proc is an empty folder, as a build
    // sandbox without /proc has it; the rest of the file system is as here. Made with the
    // privilege the process has, else in a user namespace of its own (mapped to its own user
    // and group); where neither can be made, or in a sanitizer build (whose programs' runtime
    // needs /proc), the setup fails and says why.
    static Setup withoutProc();

private:
    void spawn(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<Variable>& variables, const std::string& logFile, const Setup& setup);

    pid_t mPid = -1;
    bool mDone = false;
    int mStatus = -1;
};

}  // namespace test
