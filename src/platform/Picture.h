#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A picture of 32-bit pixels 0xAARRGGBB (alpha 255 opaque), rows top first, no padding.
// A picture either holds width x height pixels (both at least 1, at most MAX_PIXELS in
// all) or none at all (0 by 0). A plain value: copying copies the pixels.
//
// Whoever writes pixels through the row pointers calls markChanged, so that isOpaque,
// which is cached, is asked afresh.
class Picture {
public:
    // The largest picture the layer makes or reads: 16 Mi pixels (64 MiB).
    static constexpr int64_t MAX_PIXELS = int64_t(16) * 1024 * 1024;

    Picture() = default;

    // True, with every pixel set to fill, when the size is allowed; false, with the
    // picture left as it was, when it is not (a side below 1, more than MAX_PIXELS).
    bool reset(int32_t width, int32_t height, uint32_t fill = 0);
    // Drops the pixels: the picture becomes 0 by 0.
    void clear();

    static bool isAllowedSize(int64_t width, int64_t height);

    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    bool isEmpty() const { return mWidth == 0; }

    // Rows for y in 0..height-1; no check.
    uint32_t* row(int32_t y) { return mPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(mWidth); }
    const uint32_t* row(int32_t y) const {
        return mPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(mWidth);
    }
    // The pixel at (x, y), or 0 (transparent) outside the picture.
    uint32_t getPixel(int64_t x, int64_t y) const;
    const std::vector<uint32_t>& pixels() const { return mPixels; }

    // True when every pixel has alpha 255 (such pictures are drawn by copying rows).
    bool isOpaque() const;
    void markChanged() { mOpacity = Opacity::UNKNOWN; }

    friend bool operator==(const Picture& a, const Picture& b) {
        return a.mWidth == b.mWidth && a.mHeight == b.mHeight && a.mPixels == b.mPixels;
    }

private:
    enum class Opacity : uint8_t { UNKNOWN, OPAQUE, TRANSLUCENT };

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    std::vector<uint32_t> mPixels;
    mutable Opacity mOpacity = Opacity::UNKNOWN;
};

}  // namespace platform
