/*
 * Pins number conversion, arithmetic, parsing, number text, random draws and string views to exact
 * results, including inputs where plain C++ overflows or is undefined. Expected values are written
 * out, so a change in rounding, digit choice or draw order shows as a mismatch. A refused text
 * makes the parsers' result test false, while an accepted one compares equal to its value. The
 * tests share no objects, but the locale test changes process-wide state and has to put it back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <string>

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
    // Halves go towards positive infinity, so -2.5 gives -2; the C library's roundf would give -3.
    EXPECT_EQ(num::roundf(-2.5f), -2);
}

TEST(Numeric, DivisionGuards) {
    EXPECT_THROW(num::div(1, 0), platform::ArithmeticException);
    EXPECT_THROW(num::rem(1, 0), platform::ArithmeticException);
    // The true quotient, 2147483648, does not fit an int and wraps to INT_MIN. The built-in
    // division is undefined here.
    EXPECT_EQ(num::div(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(num::rem(INT_MIN, -1), 0);
    EXPECT_EQ(num::div(-7, 2), -3);
    EXPECT_EQ(num::rem(-7, 2), -1);
    EXPECT_EQ(num::ushr(-1, 28), 15);
    // Only the low five bits of the count matter: 33 & 31 is 1, so 1 becomes 2.
    EXPECT_EQ(num::shl(1, 33), 2);
}

TEST(Numeric, Parsing) {
    EXPECT_EQ(num::parseInt("-2147483648"), INT_MIN);
    EXPECT_EQ(num::parseInt("+12"), 12);
    // One above INT_MAX is refused, neither wrapped nor clamped as f2i would do.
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

// Number texts read the same under a locale whose decimal point is a comma. Runs only where
// such a locale is installed.
TEST(Numeric, FloatParsingIgnoresTheProcessLocale) {
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer leads to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* commaLocale = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "fr_FR"})
        if (std::setlocale(LC_NUMERIC, name)) {
            commaLocale = name;
            break;
        }
    if (!commaLocale) GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(*std::localeconv()->decimal_point, ',');
    EXPECT_EQ(num::parseFloat("1.5"), 1.5f);
    EXPECT_EQ(num::parseDouble("-0.25e1"), -2.5);
    EXPECT_FALSE(num::parseFloat("1,5"));
    // The locale belongs to the whole process, so later tests would inherit the comma. The checks
    // above are EXPECT, which carry on after a failure and still reach this line.
    std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(Numeric, FloatText) {
    struct Case {
        float f;
        const char* text;
    } cases[] = {{1.0f, "1.0"},      {100.0f, "100.0"},    {0.1f, "0.1"},   {0.001f, "0.001"},
                 {1e7f, "1.0E7"},    {1.5e-4f, "1.5E-4"},  {-0.0f, "-0.0"}, {123456.7f, "123456.7"},
                 {-3.25f, "-3.25"},  {9999999.0f, "9999999.0"}};
    // Plain digits serve magnitudes from 0.001 up to but not including 1e7; outside that range the
    // text takes an exponent. Zero stays plain and keeps its sign.
    for (auto& c : cases) EXPECT_EQ(num::toString(c.f), c.text) << c.text;
    EXPECT_EQ(num::toString(0.3), "0.3");
    EXPECT_EQ(num::toString(1e21), "1.0E21");
    // The edges of the plain form and the values no number has, as the runtime printed them.
    struct DoubleCase {
        double d;
        const char* text;
    } doubles[] = {{9.999999999999998E-4, "9.999999999999998E-4"}, {0.001, "0.001"},
                   {9999999.999999998, "9999999.999999998"},     {1.0E7, "1.0E7"},
                   {0.1 + 0.2, "0.30000000000000004"},           {1.0E-5, "1.0E-5"}};
    for (auto& c : doubles) EXPECT_EQ(num::toString(c.d), c.text) << c.text;
    EXPECT_EQ(num::toString(9.999999E-4f), "9.999999E-4");
    EXPECT_EQ(num::toString(1.0f / 3.0f), "0.33333334");
    EXPECT_EQ(num::toString(NAN), "NaN");
    EXPECT_EQ(num::toString(-INFINITY), "-Infinity");
    // INFINITY is a float, so the cast is what selects the double overload.
    EXPECT_EQ(num::toString(static_cast<double>(INFINITY)), "Infinity");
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

TEST(Random, BoundedDrawsMatchTheRuntime) {
    // Seed 42, as the runtime's generator draws them: a power of two takes the high bits; any
    // other bound rejects the top partial range (2^30 + 1 rejects its second draw).
    struct Case {
        int32_t bound;
        int32_t draws[6];
    } cases[] = {
        {6, {2, 3, 0, 2, 0, 1}},
        {16, {11, 0, 10, 0, 4, 15}},
        {65536, {47681, 3582, 44775, 3141, 20232, 61739}},
        {1 << 30, {781215565, 58696381, 733605624, 51474442, 331484985, 1011543762}},
        {(1 << 30) + 1, {117392763, 102948884, 662969970, 595021505, 196118093, 969067502}},
        {1500000000, {117392763, 1467211248, 102948884, 662969970, 595021505, 1429255519}},
    };
    for (const auto& c : cases) {
        // A new generator for each bound makes every row start from the same raw 31-bit draw,
        // 1562431130. Bound 6 gives its remainder, 2, and bound 16 its top four bits, 11. Bound
        // 1500000000 rejects it and starts with the next draw, 117392763.
        platform::Random r(42);
        for (int32_t expected : c.draws) EXPECT_EQ(r.nextInt(c.bound), expected) << "bound " << c.bound;
    }
}

TEST(Strings, Utf16Views) {
    namespace str = platform::str;
    EXPECT_EQ(str::utf16Length("a\xF0\x9F\x98\x80"), 3);  // U+1F600 is two units
    // A high surrogate without its partner becomes U+FFFD, and the x after it is kept.
    EXPECT_EQ(str::fromUtf16(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_LT(str::compareUtf16("B", "a"), 0);
    EXPECT_LT(str::compareUtf16("ab", "abc"), 0);
    // U+FF61 sorts after a surrogate pair's high unit in 16-bit order, unlike in UTF-8 order.
    EXPECT_GT(str::compareUtf16("\xEF\xBD\xA1", "\xF0\x9F\x98\x80"), 0);
    EXPECT_EQ(str::trim("\t a b \n"), "a b");
    // Built by count because a literal holding only a zero unit would read as empty. The zero
    // becomes two bytes, so the encoded text contains no zero byte.
    EXPECT_EQ(str::encodeModifiedUtf8(std::u16string(1, u'\0')), (std::vector<uint8_t>{0xC0, 0x80}));
}
