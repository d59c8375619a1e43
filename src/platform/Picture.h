#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// A picture of 32-bit pixels 0xAARRGGBB (alpha 255 opaque), rows top first, no padding.
// A picture either holds width x height pixels (both at least 1, at most MAX_PIXELS in
// all) or none at all (0 by 0).
//
// A plain value whose copies share their pixels until one of them is written: the writable
// row() of a picture whose pixels are shared first gives it pixels of its own. So a row
// pointer taken from the writable row() writes only this picture as long as the picture
// is not copied meanwhile; take it afresh after a copy. Like any value, one picture is not
// used by two threads at once; copies of it may be, each by its own thread.
//
// Whoever writes pixels through the row pointers calls markChanged, so that isOpaque,
// which is cached, is asked afresh.
class Picture {
public:
    // The pixels of a picture: one block, made without being set. Its values are unspecified
    // until written.
    class Pixels {
    public:
        Pixels() = default;
        Pixels(const Pixels& other);
        Pixels& operator=(const Pixels& other);

        // count pixels, the block made afresh unless it holds that many already.
        void resize(size_t count);
        size_t size() const { return mSize; }
        bool empty() const { return mSize == 0; }
        uint32_t* data() { return mData.get(); }
        const uint32_t* data() const { return mData.get(); }
        const uint32_t* begin() const { return mData.get(); }
        const uint32_t* end() const { return mData.get() + mSize; }
        const uint32_t& operator[](size_t i) const { return mData[i]; }
        friend bool operator==(const Pixels& a, const Pixels& b) {
            return a.mSize == b.mSize && std::equal(a.begin(), a.end(), b.begin());
        }

    private:
        std::unique_ptr<uint32_t[]> mData;
        size_t mSize = 0;
    };

    // The largest picture the layer makes or reads: 16 Mi pixels (64 MiB).
    static constexpr int64_t MAX_PIXELS = int64_t(16) * 1024 * 1024;

    Picture() = default;
    Picture(const Picture& other) noexcept;
    Picture(Picture&& other) noexcept;
    Picture& operator=(const Picture& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;
    ~Picture();

    // True, with every pixel set to fill, when the size is allowed; false, with the
    // picture left as it was, when it is not (a side below 1, more than MAX_PIXELS).
    bool reset(int32_t width, int32_t height, uint32_t fill = 0);
    // The same without setting the pixels, for a caller that writes every one of them next:
    // until then their values are unspecified (a picture of as many pixels keeps its own).
    bool resetForOverwrite(int32_t width, int32_t height);
    // Drops the pixels: the picture becomes 0 by 0.
    void clear();

    static bool isAllowedSize(int64_t width, int64_t height);

    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    bool isEmpty() const { return mWidth == 0; }

    // Rows for y in 0..height-1; no check.
    uint32_t* row(int32_t y) {
        uint32_t* own = mShared && mShared->holders.load(std::memory_order_acquire) == 1 ? mShared->pixels.data()
                                                                                          : ownPixels();
        return own + static_cast<size_t>(y) * static_cast<size_t>(mWidth);
    }
    const uint32_t* row(int32_t y) const {
        return pixels().data() + static_cast<size_t>(y) * static_cast<size_t>(mWidth);
    }
    // The pixel at (x, y), or 0 (transparent) outside the picture.
    uint32_t getPixel(int64_t x, int64_t y) const;
    const Pixels& pixels() const;
    // True when this picture and other show the same pixels because one is a copy of the
    // other that neither has written since.
    bool sharesPixels(const Picture& other) const { return mShared && mShared == other.mShared; }

    // True when every pixel has alpha 255 (such pictures are drawn by copying rows).
    bool isOpaque() const;
    void markChanged() { mOpacity = Opacity::UNKNOWN; }

    friend bool operator==(const Picture& a, const Picture& b) {
        return a.mWidth == b.mWidth && a.mHeight == b.mHeight && (a.sharesPixels(b) || a.pixels() == b.pixels());
    }

private:
    enum class Opacity : uint8_t { UNKNOWN, OPAQUE, TRANSLUCENT };

    // The pixels and the number of pictures that hold them.
    struct Shared {
        std::atomic<int32_t> holders{1};
        Pixels pixels;
    };

    // reset's work: count pixels of this picture's own, each set to fill unless overwrite.
    bool resize(int32_t width, int32_t height, uint32_t fill, bool overwrite);

    // This picture's pixels, made its own first when other pictures hold them as well.
    uint32_t* ownPixels();
    void release() noexcept;

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    Shared* mShared = nullptr;  // null when the picture is empty
    mutable Opacity mOpacity = Opacity::UNKNOWN;
};

}  // namespace platform
