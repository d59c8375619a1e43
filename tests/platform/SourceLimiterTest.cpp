#include <gtest/gtest.h>

#include <string>

#include "platform/RefusalLog.h"
#include "platform/SourceLimiter.h"

using platform::RefusalLog;
using platform::SourceLimiter;

namespace {

constexpr size_t SOURCES = 1024;

// Four passes a second, as the LAN finder answers.
SourceLimiter answers() { return SourceLimiter(4, 1000, SOURCES); }

int answered(SourceLimiter& limiter, const std::string& source, int count, int64_t from, int64_t step) {
    int n = 0;
    for (int i = 0; i < count; ++i) n += limiter.allow(source, from + i * step) ? 1 : 0;
    return n;
}

TEST(SourceLimiterTest, AtMostFourAnswersToOneSourceInAnySecond) {
    SourceLimiter limiter = answers();
    EXPECT_EQ(answered(limiter, "127.0.0.9", 50, 0, 19), 4);  // 50 finds within a second
    EXPECT_EQ(answered(limiter, "127.0.0.8", 3, 500, 0), 3);   // other sources count apart
    EXPECT_FALSE(limiter.allow("127.0.0.9", 999));
    EXPECT_TRUE(limiter.allow("127.0.0.9", 1000));  // the first answer left the window
    EXPECT_FALSE(limiter.allow("127.0.0.9", 1001));
    // A find every 500 ms, as a search sends them, is always answered.
    SourceLimiter steady = answers();
    EXPECT_EQ(answered(steady, "127.0.0.2", 20, 0, 500), 20);
}

TEST(SourceLimiterTest, AFullTableOfRecentSourcesRefusesNewOnesUntilTheyAge) {
    SourceLimiter limiter = answers();
    for (size_t i = 0; i < SOURCES; ++i) ASSERT_TRUE(limiter.allow("s" + std::to_string(i), 0));
    EXPECT_FALSE(limiter.allow("new", 999));
    EXPECT_TRUE(limiter.allow("s1", 999));  // a known source still counts as before
    EXPECT_TRUE(limiter.allow("new", 1000));
}

// A pass reports the refusals since the one before; a clock set back does not hold a source
// off for the time it went back.
TEST(SourceLimiterTest, PassesCountTheRefusalsBeforeThemAndSurviveAClockSetBack) {
    SourceLimiter limiter(1, 1000, 8);
    EXPECT_EQ(limiter.pass("a", 5000).heldBack, 0);
    for (int64_t t = 5001; t < 6000; t += 100) EXPECT_FALSE(limiter.allow("a", t));
    const SourceLimiter::Verdict next = limiter.pass("a", 6000);
    EXPECT_TRUE(next.passed);
    EXPECT_EQ(next.heldBack, 10);
    EXPECT_TRUE(limiter.allow("a", 10));  // set back: a fresh window
    EXPECT_FALSE(limiter.allow("a", 20));
}

// The same line from a source once a second, its next writing carrying the count held back;
// another line or source is written apart; a flood of more lines than the table holds shares
// one writing a second.
TEST(SourceLimiterTest, RefusalLogWritesARepeatedLineOnceASecondWithItsCount) {
    RefusalLog log;
    int written = 0;
    for (int64_t t = 0; t < 1000; ++t) written += log.line("10.0.0.5", "junk", t) ? 1 : 0;
    EXPECT_EQ(written, 1);
    EXPECT_EQ(log.line("10.0.0.6", "junk", 999), "junk");
    EXPECT_EQ(log.line("10.0.0.5", "cut", 999), "cut");
    EXPECT_EQ(log.line("10.0.0.5", "junk", 1000), "junk [999 more from 10.0.0.5 since the last line]");

    RefusalLog flood;
    written = 0;
    for (size_t i = 0; i < 10 * RefusalLog::MAX_LINES; ++i) written += flood.line("10.0.0.5", "junk " + std::to_string(i), 0) ? 1 : 0;
    EXPECT_EQ(written, static_cast<int>(RefusalLog::MAX_LINES) + 1);
}

}  // namespace
