#pragma once

#include <cstdint>
#include <string>

#include "platform/Exceptions.h"

namespace platform {

// An opaque colour as the drawing surfaces take it: red, green and blue of 8 bits each,
// alpha always 255. A plain value: copy it freely and compare it with ==.
class Color {
public:
    // Black.
    constexpr Color() = default;

    // Each component 0-255; any other value throws IllegalArgumentException.
    constexpr Color(int32_t red, int32_t green, int32_t blue)
        : mRed(component(red)), mGreen(component(green)), mBlue(component(blue)) {}

    // From a packed 0xRRGGBB value; the bits above the lowest 24 are ignored.
    static constexpr Color fromRGB(int32_t rgb) {
        return Color((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
    }

    constexpr int32_t getRed() const { return mRed; }
    constexpr int32_t getGreen() const { return mGreen; }
    constexpr int32_t getBlue() const { return mBlue; }
    constexpr int32_t getAlpha() const { return 255; }

    // Packed as 0xAARRGGBB with alpha 0xFF, the layout of a pixel of the 32-bit buffers.
    constexpr uint32_t toARGB() const {
        return 0xff000000u | (uint32_t(mRed) << 16) | (uint32_t(mGreen) << 8) | uint32_t(mBlue);
    }

    // The colour a step darker: 7/10 of each component, rounded down.
    constexpr Color darker() const { return Color(mRed * 7 / 10, mGreen * 7 / 10, mBlue * 7 / 10); }
    // The colour a step brighter: 10/7 of each component (at most 255), a component of 1
    // or 2 first raised to 3; black becomes (3, 3, 3).
    constexpr Color brighter() const {
        if (mRed == 0 && mGreen == 0 && mBlue == 0) return Color(3, 3, 3);
        return Color(brighterComponent(mRed), brighterComponent(mGreen), brighterComponent(mBlue));
    }

    friend constexpr bool operator==(const Color&, const Color&) = default;

private:
    static constexpr int32_t brighterComponent(int32_t c) {
        if (c > 0 && c < 3) c = 3;
        return c * 10 / 7 < 255 ? c * 10 / 7 : 255;
    }
    static constexpr uint8_t component(int32_t value) {
        if (value < 0 || value > 255) {
            throw IllegalArgumentException("Color component outside 0-255: " +
                                           std::to_string(value));
        }
        return static_cast<uint8_t>(value);
    }

    uint8_t mRed = 0;
    uint8_t mGreen = 0;
    uint8_t mBlue = 0;
};

}  // namespace platform
