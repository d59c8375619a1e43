#include <gtest/gtest.h>

#include <climits>

#include "platform/Numeric.h"
#include "platform/Random.h"
#include "platform/Strings.h"

namespace num = platform::num;

TEST(Numeric, FloatToIntSaturatesAndNanIsZero) {
    EXPECT_EQ(num::f2i(NAN), 0);
    EXPECT_EQ(num::f2i(1e20f), INT_MAX);
    EXPECT_EQ(num::f2i(-1e20f), INT_MIN);
    EXPECT_EQ(num::f2i(-2.9f), -2);
    EXPECT_EQ(num::d2l(1e300), LLONG_MAX);
    EXPECT_EQ(num::roundf(2.5f), 3);
    EXPECT_EQ(num::roundf(-2.5f), -2);
}

TEST(Numeric, DivisionGuards) {
    EXPECT_THROW(num::div(1, 0), platform::ArithmeticException);
    EXPECT_THROW(num::rem(1, 0), platform::ArithmeticException);
    EXPECT_EQ(num::div(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(num::rem(INT_MIN, -1), 0);
    EXPECT_EQ(num::div(-7, 2), -3);
    EXPECT_EQ(num::rem(-7, 2), -1);
    EXPECT_EQ(num::ushr(-1, 28), 15);
    EXPECT_EQ(num::shl(1, 33), 2);
}

TEST(Numeric, Parsing) {
    EXPECT_EQ(num::parseInt("-2147483648"), INT_MIN);
    EXPECT_EQ(num::parseInt("+12"), 12);
    EXPECT_FALSE(num::parseInt("2147483648"));
    EXPECT_FALSE(num::parseInt("-"));
    EXPECT_FALSE(num::parseInt(" 1"));
    EXPECT_FALSE(num::parseInt("1.0"));
    EXPECT_EQ(num::parseFloat(" 1.5f "), 1.5f);
    EXPECT_EQ(num::parseFloat("-2e3"), -2000.0f);
    EXPECT_EQ(num::parseFloat(".5"), 0.5f);
    EXPECT_FALSE(num::parseFloat("e3"));
    EXPECT_FALSE(num::parseFloat("1x"));
    EXPECT_TRUE(std::isnan(*num::parseFloat("NaN")));
}

TEST(Numeric, FloatText) {
    struct Case {
        float f;
        const char* text;
    } cases[] = {{1.0f, "1.0"},      {100.0f, "100.0"},    {0.1f, "0.1"},   {0.001f, "0.001"},
                 {1e7f, "1.0E7"},    {1.5e-4f, "1.5E-4"},  {-0.0f, "-0.0"}, {123456.7f, "123456.7"},
                 {-3.25f, "-3.25"},  {9999999.0f, "9999999.0"}};
    for (auto& c : cases) EXPECT_EQ(num::toString(c.f), c.text) << c.text;
    EXPECT_EQ(num::toString(0.3), "0.3");
    EXPECT_EQ(num::toString(1e21), "1.0E21");
}

TEST(Random, KnownSequence) {
    platform::Random r(42);
    EXPECT_EQ(r.nextInt(), -1170105035);
    platform::Random z(0);
    EXPECT_EQ(z.nextInt(), -1155484576);
    platform::Random d(42);
    EXPECT_DOUBLE_EQ(d.nextDouble(), 0.7275636800328681);
    platform::Random b(42);
    EXPECT_EQ(b.nextInt(10), 0);
    EXPECT_THROW(b.nextInt(0), platform::IllegalArgumentException);
    for (int i = 0; i < 1000; ++i) {
        int v = b.nextInt(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
    }
}

TEST(Strings, Utf16Views) {
    namespace str = platform::str;
    EXPECT_EQ(str::utf16Length("a\xF0\x9F\x98\x80"), 3);  // U+1F600 is two units
    EXPECT_EQ(str::fromUtf16(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_LT(str::compareUtf16("B", "a"), 0);
    EXPECT_LT(str::compareUtf16("ab", "abc"), 0);
    // U+FF61 sorts after a surrogate pair's high unit in 16-bit order, unlike in UTF-8 order.
    EXPECT_GT(str::compareUtf16("\xEF\xBD\xA1", "\xF0\x9F\x98\x80"), 0);
    EXPECT_EQ(str::trim("\t a b \n"), "a b");
    EXPECT_EQ(str::encodeModifiedUtf8(std::u16string(1, u'\0')), (std::vector<uint8_t>{0xC0, 0x80}));
}
