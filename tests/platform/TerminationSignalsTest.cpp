#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

#include "platform/Exceptions.h"
#include "platform/TerminationSignals.h"

namespace {
std::atomic<int> elsewhere{0};
void countElsewhere(int) { elsewhere.fetch_add(1); }
}  // namespace

// A signal that comes before the wait is kept for it; one left unwaited by an earlier catcher
// is not taken for a new one's; one catcher at a time; the handlers before are restored.
TEST(TerminationSignals, CatchesAndRestores) {
    elsewhere = 0;  // a run of the program may repeat the test
    struct sigaction counting {}, before {};
    counting.sa_handler = countElsewhere;
    sigemptyset(&counting.sa_mask);
    ASSERT_EQ(::sigaction(SIGTERM, &counting, &before), 0);
    {
        platform::TerminationSignals signals;
        EXPECT_THROW(platform::TerminationSignals second, platform::IllegalStateException);
        std::raise(SIGINT);
        EXPECT_EQ(signals.wait(), SIGINT);
        std::raise(SIGTERM);
    }
    {
        platform::TerminationSignals signals;
        std::raise(SIGINT);
        EXPECT_EQ(signals.wait(), SIGINT);
    }
    EXPECT_EQ(elsewhere.load(), 0);
    std::raise(SIGTERM);
    EXPECT_EQ(elsewhere.load(), 1);
    ::sigaction(SIGTERM, &before, nullptr);
}
