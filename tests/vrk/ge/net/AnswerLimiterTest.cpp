#include <gtest/gtest.h>

#include <string>

#include "vrk/ge/net/AnswerLimiter.h"

using vrk::ge::net::AnswerLimiter;

namespace {

int answered(AnswerLimiter& limiter, const std::string& source, int count, int64_t from, int64_t step) {
    int n = 0;
    for (int i = 0; i < count; ++i) n += limiter.allow(source, from + i * step) ? 1 : 0;
    return n;
}

TEST(AnswerLimiterTest, AtMostFourAnswersToOneSourceInAnySecond) {
    AnswerLimiter limiter;
    EXPECT_EQ(answered(limiter, "127.0.0.9", 50, 0, 19), 4);  // 50 finds within a second
    EXPECT_EQ(answered(limiter, "127.0.0.8", 3, 500, 0), 3);   // other sources count apart
    EXPECT_FALSE(limiter.allow("127.0.0.9", 999));
    EXPECT_TRUE(limiter.allow("127.0.0.9", 1000));  // the first answer left the window
    EXPECT_FALSE(limiter.allow("127.0.0.9", 1001));
    // A find every 500 ms, as a search sends them, is always answered.
    AnswerLimiter steady;
    EXPECT_EQ(answered(steady, "127.0.0.2", 20, 0, 500), 20);
}

TEST(AnswerLimiterTest, AFullTableOfRecentSourcesRefusesNewOnesUntilTheyAge) {
    AnswerLimiter limiter;
    for (size_t i = 0; i < AnswerLimiter::MAX_SOURCES; ++i) ASSERT_TRUE(limiter.allow("s" + std::to_string(i), 0));
    EXPECT_FALSE(limiter.allow("new", 999));
    EXPECT_TRUE(limiter.allow("s1", 999));  // a known source still counts as before
    EXPECT_TRUE(limiter.allow("new", 1000));
}

}  // namespace
