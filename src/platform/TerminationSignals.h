#pragma once

#include <csignal>

namespace platform {

// Catches the requests to end the process, SIGINT and SIGTERM, while it lives, so that a
// program can wait for one and then stop its threads in order. A signal that arrives before
// wait is kept for it. The handlers in force before are restored when it is freed.
//
// One at a time in the process (IllegalStateException for a second); the signals may be
// delivered to any thread. The handler wakes the waiter through a pipe that is made at the
// first use and kept for the life of the process, so a late signal never writes to a closed
// descriptor; what an earlier catcher left in it is dropped when the next one is made.
class TerminationSignals {
public:
    // IOException when the wake-up pipe cannot be made.
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Blocks until one of the signals arrives and returns its number.
    int wait();

private:
    int readEnd_ = -1;
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
};

}  // namespace platform
