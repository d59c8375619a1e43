#include "support/TestProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

#include "support/Threads.h"

extern char** environ;

namespace test {

TestProcess::TestProcess(const std::string& test, const std::string& variable, const std::string& value,
                         const std::string& logFile) {
    // The child runs its one test whole: a part of the program that ctest runs (GoogleTest's
    // sharding) hands its share on through these variables, and the test could fall to
    // another share.
    spawn("/proc/self/exe", {"--gtest_filter=" + test, "--gtest_also_run_disabled_tests"},
          {{variable, value},
           {"GTEST_TOTAL_SHARDS", std::nullopt},
           {"GTEST_SHARD_INDEX", std::nullopt},
           {"GTEST_SHARD_STATUS_FILE", std::nullopt}},
          logFile);
}

TestProcess::TestProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<Variable>& variables, const std::string& logFile) {
    spawn(program, arguments, variables, logFile);
}

std::string TestProcess::gameProgram() { return TARVEL_GAME_PROGRAM; }

void TestProcess::spawn(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<Variable>& variables, const std::string& logFile) {
    const auto given = [&variables](const std::string& entry) {
        for (const Variable& v : variables)
            if (entry.rfind(v.first + "=", 0) == 0) return true;
        return false;
    };
    std::vector<std::string> env;
    for (const Variable& v : variables)
        if (v.second) env.push_back(v.first + "=" + *v.second);
    for (char** e = environ; *e; ++e)
        if (!given(*e)) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) mPid = -1;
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

bool TestProcess::isStopped() const {
    return mPid > 0 && !mDone && taskState("/proc/" + std::to_string(mPid) + "/stat") == 'T';
}

}  // namespace test
