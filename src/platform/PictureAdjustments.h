#pragma once

#include <array>
#include <cstdint>

#include "platform/Picture.h"

namespace platform {

// The native screen's six picture adjustments, applied to what the screen presents (never
// to its back buffer). At their neutral values every pixel is presented as it is; a value
// outside an adjustment's range is taken as the nearest end of it. In the order applied:
//
// - sharpness 0..100 (neutral 0): each channel gains sharpness/100 of its difference from
//   the mean of its four neighbours (a neighbour outside the picture counts as the pixel
//   itself), so flat areas stay as they are and edges stand out;
// - hue in degrees, taken modulo 360 (neutral 0): the colour turns about the grey axis; 120
//   makes red green, green blue and blue red;
// - saturation -100..100 (neutral 0): each channel moves from the pixel's grey
//   (77 R + 150 G + 29 B) / 256 by (100 + saturation)%, so -100 leaves grey alone and 100
//   doubles every colour's distance from its grey;
// - brightness -100..100 (neutral 0): 255 x brightness / 100 is added to each channel;
// - contrast -100..100 (neutral 0): each channel's distance from 128 is scaled by
//   (100 + contrast)%, so -100 makes everything 128;
// - gamma 10..1000 in hundredths (neutral 100): a channel c becomes
//   255 x (c / 255) ^ (100 / gamma), so 200 lifts the mid tones (64 becomes 128).
//
// Results are rounded to the nearest and kept within 0..255; alpha is kept.
class PictureAdjustments {
public:
    enum Kind { BRIGHTNESS, CONTRAST, HUE, SATURATION, SHARPNESS, GAMMA, KINDS };
    static constexpr std::array<int32_t, KINDS> NEUTRAL = {0, 0, 0, 0, 0, 100};

    PictureAdjustments() { prepare(); }

    // Stores the value (brought into the kind's range) and answers whether it changed.
    bool set(Kind kind, int32_t value);
    int32_t get(Kind kind) const { return mValues[kind]; }
    bool isNeutral() const { return mValues == NEUTRAL; }

    // The adjusted pixels of the rectangle of source (cut to it) into the same place of out,
    // which is made source's size when it is not.
    void apply(const Picture& source, int32_t x, int32_t y, int32_t w, int32_t h, Picture& out) const;

private:
    // The colour matrix (hue, then saturation) in 4096ths and the channel table
    // (brightness, contrast, gamma), made again when a value changes.
    void prepare();

    std::array<int32_t, KINDS> mValues = NEUTRAL;
    std::array<int32_t, 9> mMatrix{};
    bool mMatrixNeutral = true;
    std::array<uint8_t, 256> mTable{};
};

}  // namespace platform
