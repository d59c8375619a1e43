#include "support/TestProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

extern char** environ;

namespace test {

TestProcess::TestProcess(const std::string& test, const std::string& variable, const std::string& value,
                         const std::string& logFile) {
    // The child runs its one test whole: a part of the program that ctest runs (GoogleTest's
    // sharding) hands its share on through these variables, and the test could fall to
    // another share.
    const auto dropped = [&variable](const std::string& entry) {
        for (const std::string& name : {variable, std::string("GTEST_TOTAL_SHARDS"), std::string("GTEST_SHARD_INDEX"),
                                       std::string("GTEST_SHARD_STATUS_FILE")})
            if (entry.rfind(name + "=", 0) == 0) return true;
        return false;
    };
    std::vector<std::string> env{variable + "=" + value};
    for (char** e = environ; *e; ++e)
        if (!dropped(*e)) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + test;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

TestProcess::~TestProcess() {
    if (mPid > 0 && !mDone) {
        kill();
        wait(std::chrono::seconds(10));
    }
}

int TestProcess::wait(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (mPid > 0 && !mDone) {
        int status = 0;
        const pid_t ended = ::waitpid(mPid, &status, WNOHANG);
        if (ended == mPid) {
            mDone = true;
            mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return mStatus;
}

void TestProcess::kill() {
    if (mPid > 0 && !mDone) ::kill(mPid, SIGKILL);
}

void TestProcess::stop() {
    if (mPid > 0 && !mDone) ::kill(mPid, SIGSTOP);
}

void TestProcess::resume() {
    if (mPid > 0 && !mDone) ::kill(mPid, SIGCONT);
}

}  // namespace test
