/*
 * Applies colour and sharpness adjustments to a rectangle of a picture. Setting a value normalises
 * it and rebuilds two precomputed forms: a fixed-point matrix for hue and saturation, and a
 * 256-entry table for brightness, contrast and gamma. For each pixel, apply sharpens first, then
 * uses the matrix, then the table, and keeps alpha. The order matters because the channels are
 * clamped between the steps.
 */
#include "platform/PictureAdjustments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// Fixed-point 1.0 for the matrix entries; apply divides by it again after summing.
constexpr int32_t ONE = 4096;

// The grey of a pixel, in 256ths of each channel.
constexpr int32_t GREY_R = 77, GREY_G = 150, GREY_B = 29;

int32_t clampChannel(int64_t c) { return static_cast<int32_t>(std::clamp<int64_t>(c, 0, 255)); }

// a / b rounded to the nearest, halves away from zero; b > 0.
int64_t divideRounded(int64_t a, int64_t b) { return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b); }

uint32_t channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

}  // namespace

bool PictureAdjustments::set(Kind kind, int32_t value) {
    switch (kind) {
        // Hue is an angle and wraps instead of stopping at a bound: -30 becomes 330 and 370
        // becomes 10. The inner remainder can be negative, hence the added 360.
        case HUE: value = ((value % 360) + 360) % 360; break;
        case SHARPNESS: value = std::clamp(value, 0, 100); break;
        case GAMMA: value = std::clamp(value, 10, 1000); break;
        default: value = std::clamp(value, -100, 100); break;
    }
    // Compared after normalising, so a hue of 360 on top of 0 counts as no change and skips the
    // rebuild.
    if (mValues[kind] == value) return false;
    mValues[kind] = value;
    prepare();
    return true;
}

void PictureAdjustments::prepare() {
    // Hue: a turn about the grey axis (1, 1, 1); then saturation: each channel from its grey.
    const double angle = mValues[HUE] * std::numbers::pi / 180.0;
    const double c = std::cos(angle), s = std::sin(angle) / std::sqrt(3.0), t = (1.0 - c) / 3.0;
    // Each row sums to c + 3t = 1, so greys come through a hue turn unchanged.
    const double hue[9] = {c + t, t - s, t + s, t + s, c + t, t - s, t - s, t + s, c + t};
    // 0 at -100, which leaves only grey; 1 at 0, no change; 2 at 100, twice the distance from
    // grey.
    const double f = (100 + mValues[SATURATION]) / 100.0;
    const double grey[3] = {GREY_R / 256.0, GREY_G / 256.0, GREY_B / 256.0};
    mMatrixNeutral = mValues[HUE] == 0 && mValues[SATURATION] == 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) {
                // Entry (row, k) of the saturation matrix. It stands on the left of the product,
                // so the hue turn acts on a colour first.
                const double saturation = f * (row == k ? 1.0 : 0.0) + (1.0 - f) * grey[k];
                sum += saturation * hue[k * 3 + col];
            }
            mMatrix[static_cast<size_t>(row * 3 + col)] = static_cast<int32_t>(std::lround(sum * ONE));
        }
    }
    // A percentage of the full range: 50 gives 127.5, rounded to 128.
    const int32_t shift = static_cast<int32_t>(divideRounded(255 * int64_t(mValues[BRIGHTNESS]), 100));
    // The lower bound of 10 on gamma keeps this division from meeting zero. Gamma 200 gives a
    // power of 0.5, which lifts an input of 64 to 128.
    const double power = 100.0 / mValues[GAMMA];
    for (int32_t v = 0; v < 256; ++v) {
        int32_t out = clampChannel(v + shift);
        // Contrast stretches about 128: at 50, an input of 100 lies 28 below it, becomes 42 below,
        // and ends as 86.
        out = clampChannel(128 + divideRounded(int64_t(out - 128) * (100 + mValues[CONTRAST]), 100));
        if (mValues[GAMMA] != 100) out = clampChannel(std::lround(255.0 * std::pow(out / 255.0, power)));
        mTable[static_cast<size_t>(v)] = static_cast<uint8_t>(out);
    }
}

void PictureAdjustments::apply(const Picture& source, int32_t x, int32_t y, int32_t w, int32_t h, Picture& out) const {
    if (source.isEmpty()) return;
    // An out of the right size keeps its pixels outside the rectangle; a resized one is
    // transparent there. If out begins as a copy of source, its first writable row gives it its
    // own pixels and source stays intact.
    if (out.getWidth() != source.getWidth() || out.getHeight() != source.getHeight())
        out.reset(source.getWidth(), source.getHeight());
    const int32_t left = std::max(x, 0), top = std::max(y, 0);
    // Summed in 64 bits so that x + w cannot overflow; an empty or outlying rectangle simply makes
    // the loops run zero times.
    const int32_t right = static_cast<int32_t>(std::min<int64_t>(int64_t(x) + w, source.getWidth()));
    const int32_t bottom = static_cast<int32_t>(std::min<int64_t>(int64_t(y) + h, source.getHeight()));
    const int32_t sharpness = mValues[SHARPNESS];
    for (int32_t row = top; row < bottom; ++row) {
        const uint32_t* from = source.row(row);
        uint32_t* to = out.row(row);
        for (int32_t col = left; col < right; ++col) {
            const uint32_t pixel = from[col];
            int32_t rgb[3] = {int32_t(channel(pixel, 16)), int32_t(channel(pixel, 8)), int32_t(channel(pixel, 0))};
            if (sharpness > 0) {
                // Neighbours are read from source, not from out, so pixels already adjusted do not
                // feed into later ones. At the border the edge pixel stands in for the neighbour
                // beyond it.
                const uint32_t around[4] = {source.row(row)[std::max(col - 1, 0)],
                                            source.row(row)[std::min(col + 1, source.getWidth() - 1)],
                                            source.row(std::max(row - 1, 0))[col],
                                            source.row(std::min(row + 1, source.getHeight() - 1))[col]};
                for (int k = 0; k < 3; ++k) {
                    const int shift = 16 - 8 * k;
                    int64_t edge = 4 * int64_t(rgb[k]);
                    for (uint32_t n : around) edge -= channel(n, shift);
                    // edge is four times the pixel's difference from its neighbours' average, so
                    // 400 makes sharpness 100 add that difference once. A value of 100 among
                    // neighbours of 80 at sharpness 50 gives 80 * 50 / 400 = 10, hence 110.
                    rgb[k] = clampChannel(rgb[k] + divideRounded(edge * sharpness, 400));
                }
            }
            if (!mMatrixNeutral) {
                // A separate array, because each result needs all three original channels.
                int32_t turned[3];
                for (int k = 0; k < 3; ++k) {
                    const int64_t sum = int64_t(mMatrix[size_t(k * 3)]) * rgb[0] + int64_t(mMatrix[size_t(k * 3 + 1)]) * rgb[1] +
                                        int64_t(mMatrix[size_t(k * 3 + 2)]) * rgb[2];
                    turned[k] = clampChannel(divideRounded(sum, ONE));
                }
                std::copy(turned, turned + 3, rgb);
            }
            to[col] = (pixel & 0xFF000000u) | (uint32_t(mTable[size_t(rgb[0])]) << 16) |
                      (uint32_t(mTable[size_t(rgb[1])]) << 8) | mTable[size_t(rgb[2])];
        }
    }
    // The rows were written through pointers, so out's cached opacity no longer holds.
    out.markChanged();
}

}  // namespace platform
