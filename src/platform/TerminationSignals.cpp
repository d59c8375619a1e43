#include "platform/TerminationSignals.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/Exceptions.h"

namespace platform {

namespace {

// The write end of the wake-up pipe, for the handler; -1 until the pipe is made.
std::atomic<int> wakeUp{-1};
// Whether a catcher lives.
std::atomic<bool> catching{false};

// The pipe's read end, made at the first call; both ends never block.
int wakeUpReadEnd() {
    static const int readEnd = [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw IOException("cannot make the pipe that signals wake");
        wakeUp.store(ends[1]);
        return ends[0];
    }();
    return readEnd;
}

// Async-signal-safe: one byte, the signal's number, into the pipe (dropped when it is full).
void caught(int signal) {
    const int saved = errno;
    const int fd = wakeUp.load();
    if (fd >= 0) {
        const char number = static_cast<char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals() {
    readEnd_ = wakeUpReadEnd();
    if (catching.exchange(true)) throw IllegalStateException("termination signals are caught already");
    char stale[64];
    while (::read(readEnd_, stale, sizeof stale) > 0) {
    }
    struct sigaction action {};
    action.sa_handler = caught;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInterrupt_);
    ::sigaction(SIGTERM, &action, &previousTerminate_);
}

TerminationSignals::~TerminationSignals() {
    ::sigaction(SIGINT, &previousInterrupt_, nullptr);
    ::sigaction(SIGTERM, &previousTerminate_, nullptr);
    catching.store(false);
}

int TerminationSignals::wait() {
    for (;;) {
        pollfd ready{readEnd_, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR) throw IOException("waiting on the pipe that signals wake failed");
        char number = 0;
        if (::read(readEnd_, &number, 1) == 1) return static_cast<unsigned char>(number);
    }
}

}  // namespace platform
