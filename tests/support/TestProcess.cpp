/*
 * Starts a child process with a changed environment and its output sent to a log file, then polls,
 * signals and reaps it. Both constructors end in spawn(), which takes one of two paths:
 * posix_spawn when there is no setup, or fork, setup and execve when there is one. The setups are
 * closures built in the parent and run in the child, where an empty string means success. The
 * process id and the done flag guard every later signal and wait, so these calls do nothing for a
 * process that never started or was already reaped.
 */
#include "support/TestProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/SoakDepth.h"
#include "support/Threads.h"

extern char** environ;

namespace test {

TestProcess::TestProcess(const std::string& test, const std::string& variable, const std::string& value,
                         const std::string& logFile, Setup setup) {
    // The child runs its one test whole: a part of the program that ctest runs (GoogleTest's
    // sharding) hands its share on through these variables, and the test could fall to
    // another share. The program is named as it lies, for a child set up without /proc.
    spawn(std::filesystem::read_symlink("/proc/self/exe").string(),
          {"--gtest_filter=" + test, "--gtest_also_run_disabled_tests"},
          {{variable, value},
           {"GTEST_TOTAL_SHARDS", std::nullopt},
           {"GTEST_SHARD_INDEX", std::nullopt},
           {"GTEST_SHARD_STATUS_FILE", std::nullopt}},
          logFile, setup);
}

TestProcess::TestProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<Variable>& variables, const std::string& logFile, Setup setup) {
    spawn(program, arguments, variables, logFile, setup);
}

std::string TestProcess::gameProgram() { return TARVEL_GAME_PROGRAM; }

std::string TestProcess::toolProgram(const std::string& name) { return std::string(TARVEL_TOOLS_DIR) + "/" + name; }

namespace {

// Reads errno, so it has to be called straight after the failing call.
std::string failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Writes the text to the file (one of /proc/self's), which must take it whole.
bool writeWhole(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The close comes first in the condition so that the descriptor is released even after a short
    // write.
    return ::close(fd) == 0 && whole;
}

}  // namespace

TestProcess::Setup TestProcess::fileSizeLimit(rlim_t bytes) {
    return [bytes]() -> std::string {
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return failed("getrlimit");
        // Only the soft limit changes; a value above the hard limit makes setrlimit fail, and the
        // setup reports it.
        limit.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return failed("setrlimit");
        // An ignored signal stays ignored across execve, so the default has to be restored here.
        if (::signal(SIGXFSZ, SIG_DFL) == SIG_ERR) return failed("signal");
        return {};
    };
}

TestProcess::Setup TestProcess::withoutProc() {
    if (SANITIZED)
        return [] { return std::string("a sanitizer build's programs need /proc (their runtime reads its options and "
                                       "checks for leaks there)"); };
    // Made before the fork: a user namespace's maps name this process's own user and group.
    const std::string users = std::to_string(::getuid()) + " " + std::to_string(::getuid()) + " 1";
    const std::string groups = std::to_string(::getgid()) + " " + std::to_string(::getgid()) + " 1";
    // The strings are captured by value because the closure runs after this function has returned.
    return [users, groups]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return failed("no mount namespace can be made here (unshare)");
            // The order matters: without privilege, the kernel refuses a gid_map until setgroups
            // is denied. For user 1000 the uid map reads "1000 1000 1", one id mapped to itself.
            if (!writeWhole("/proc/self/setgroups", "deny") || !writeWhole("/proc/self/uid_map", users) ||
                !writeWhole("/proc/self/gid_map", groups))
                return failed("the user namespace's maps cannot be written");
        }
        // Nothing mounted here may reach the namespace that this one was copied from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return failed("the mounts cannot be made private");
        if (::mount("tarvel-no-proc", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k") != 0)
            return failed("nothing can be mounted over /proc");
        if (::access("/proc/self", F_OK) == 0) return "/proc/self still shows";
        return {};
    };
}

void TestProcess::spawn(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<Variable>& variables, const std::string& logFile, const Setup& setup) {
    // The "=" keeps longer names apart: a variable FOO matches the entry "FOO=1" but not "FOOD=1".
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
    // Pointers are taken only once env is complete, since a later push_back could move the strings
    // and leave them dangling.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (setup) {
        mPid = ::fork();
        // The parent leaves here, also when fork failed; mPid is then -1 and started() is false.
        if (mPid != 0) return;
        // The log descriptor itself closes at execve, while its copies on 1 and 2 stay open
        // because dup2 does not carry the flag over.
        const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log < 0 || ::dup2(log, 1) < 0 || ::dup2(1, 2) < 0) ::_exit(127);
        const std::string why = setup();
        if (!why.empty()) {
            const std::string line = "the process's setup failed: " + why + "\n";
            [[maybe_unused]] const ssize_t written = ::write(2, line.data(), line.size());
            ::_exit(SETUP_FAILED);
        }
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // On failure the id is set to -1 explicitly, as posix_spawn leaves its content unspecified.
    if (posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

TestProcess::~TestProcess() {
    if (mPid > 0 && !mDone) {
        kill();
        // Reaps the killed child so that it does not stay behind as a zombie.
        wait(std::chrono::seconds(10));
    }
}

int TestProcess::wait(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (mPid > 0 && !mDone) {
        int status = 0;
        // Does not block, so the limit can be checked between polls. A child that is merely
        // stopped is not reported, as WUNTRACED is not given.
        const pid_t ended = ::waitpid(mPid, &status, WNOHANG);
        if (ended == mPid) {
            mDone = true;
            // A process ended by SIGKILL (9) gives 137. The status is kept, so later calls return
            // it at once.
            mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // The process keeps running after a timeout, and wait() can be called again.
        if (std::chrono::steady_clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return mStatus;
}

void TestProcess::kill() {
    // The guard matters: kill() with -1 would signal every process this one may signal, and the id
    // of a reaped child may already belong to another process.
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
