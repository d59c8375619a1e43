/*
 * Checks that a color packs its components as opaque ARGB, takes the low 24 bits of an int, and
 * refuses components outside 0 to 255.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/Color.h"
#include "platform/Exceptions.h"

using platform::Color;

TEST(Color, ComponentsAndPackedForm) {
    constexpr Color c(0x12, 0x34, 0x56);
    // Also proves that the getters work at compile time.
    static_assert(c.getRed() == 0x12 && c.getGreen() == 0x34 && c.getBlue() == 0x56);
    EXPECT_EQ(c.getAlpha(), 255);
    EXPECT_EQ(c.toARGB(), 0xFF123456u);
    EXPECT_EQ(Color(), Color(0, 0, 0));
    EXPECT_EQ(Color().toARGB(), 0xFF000000u);
    EXPECT_EQ(Color(255, 255, 255).toARGB(), 0xFFFFFFFFu);
    EXPECT_NE(Color(1, 2, 3), Color(1, 2, 4));
}

TEST(Color, FromRGBKeepsTheLowest24Bits) {
    EXPECT_EQ(Color::fromRGB(0x9696C8), Color(150, 150, 200));
    // The top byte 0x7F is dropped.
    EXPECT_EQ(Color::fromRGB(0x7F123456), Color(0x12, 0x34, 0x56));
    EXPECT_EQ(Color::fromRGB(-1), Color(255, 255, 255));
    // INT_MIN has just its top bit set, so the low 24 bits are zero and give black.
    EXPECT_EQ(Color::fromRGB(INT_MIN), Color(0, 0, 0));
}

TEST(Color, ComponentsOutside0To255AreRefused) {
    EXPECT_THROW(Color(256, 0, 0), platform::IllegalArgumentException);
    EXPECT_THROW(Color(0, -1, 0), platform::IllegalArgumentException);
    EXPECT_THROW(Color(0, 0, INT_MIN), platform::IllegalArgumentException);
    EXPECT_NO_THROW(Color(255, 0, 255));
}
