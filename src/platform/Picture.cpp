/*
 * Implements a copy-on-write pixel buffer with an atomic count of holders. Copying a picture only
 * raises the count, and the last holder to let go deletes the block. Before a write the count is
 * checked: a sole holder writes in place, while a shared block is duplicated or replaced first.
 * Width, height and the cached opacity belong to each picture, not to the shared block, so every
 * path that changes the block must keep them in step.
 */
#include "platform/Picture.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {

Picture::Pixels::Pixels(const Pixels& other) { *this = other; }

Picture::Pixels& Picture::Pixels::operator=(const Pixels& other) {
    if (this != &other) {
        // Must come before the copy: it makes the block big enough, or keeps the present one when
        // the counts already match.
        resize(other.mSize);
        std::copy(other.begin(), other.end(), mData.get());
    }
    return *this;
}

void Picture::Pixels::resize(size_t count) {
    if (count == mSize) return;
    // The new block is allocated before the old one is dropped, so a failed allocation leaves data
    // and size as they were.
    mData = count == 0 ? nullptr : std::make_unique_for_overwrite<uint32_t[]>(count);
    mSize = count;
}

Picture::Picture(const Picture& other) noexcept
    : mWidth(other.mWidth), mHeight(other.mHeight), mShared(other.mShared), mOpacity(other.mOpacity) {
    // Relaxed is enough, since other already holds the block and keeps it alive during the
    // increment.
    if (mShared) mShared->holders.fetch_add(1, std::memory_order_relaxed);
}

Picture::Picture(Picture&& other) noexcept
    : mWidth(other.mWidth), mHeight(other.mHeight), mShared(other.mShared), mOpacity(other.mOpacity) {
    // The hold moves over without touching the count; other must forget the block, or its
    // destructor would release it a second time.
    other.mShared = nullptr;
    other.mWidth = 0;
    other.mHeight = 0;
    other.mOpacity = Opacity::UNKNOWN;
}

Picture& Picture::operator=(const Picture& other) noexcept {
    // Covers self-assignment and two pictures already sharing a block, where the count must not
    // change. Otherwise the new hold is taken before the old one is released.
    if (mShared != other.mShared) {
        if (other.mShared) other.mShared->holders.fetch_add(1, std::memory_order_relaxed);
        release();
        mShared = other.mShared;
    }
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mOpacity = other.mOpacity;
    return *this;
}

Picture& Picture::operator=(Picture&& other) noexcept {
    // Without this test a self-move would release the pixels and then keep a dangling pointer.
    if (this != &other) {
        release();
        mShared = other.mShared;
        mWidth = other.mWidth;
        mHeight = other.mHeight;
        mOpacity = other.mOpacity;
        other.mShared = nullptr;
        other.mWidth = 0;
        other.mHeight = 0;
        other.mOpacity = Opacity::UNKNOWN;
    }
    return *this;
}

Picture::~Picture() { release(); }

void Picture::release() noexcept {
    // The last holder deletes: acq_rel, so that every other holder's use of the pixels
    // happens before.
    if (mShared && mShared->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete mShared;
    mShared = nullptr;
}

uint32_t* Picture::ownPixels() {
    if (!mShared) return nullptr;
    // Acquire: a holder that let go on another thread read the pixels before this writes them.
    if (mShared->holders.load(std::memory_order_acquire) != 1) {
        auto own = std::make_unique<Shared>();
        // The copy is finished before this picture lets go of the shared block, so an allocation
        // that throws leaves it unchanged.
        own->pixels = mShared->pixels;
        release();
        mShared = own.release();
    }
    return mShared->pixels.data();
}

const Picture::Pixels& Picture::pixels() const {
    // Lets an empty picture return a valid reference too.
    static const Pixels none;
    return mShared ? mShared->pixels : none;
}

bool Picture::isAllowedSize(int64_t width, int64_t height) {
    // The sides are bounded before they are multiplied, so the 64-bit product cannot overflow.
    return width >= 1 && height >= 1 && width <= MAX_PIXELS && height <= MAX_PIXELS &&
           width * height <= MAX_PIXELS;
}

bool Picture::reset(int32_t width, int32_t height, uint32_t fill) { return resize(width, height, fill, false); }

bool Picture::resetForOverwrite(int32_t width, int32_t height) { return resize(width, height, 0, true); }

bool Picture::resize(int32_t width, int32_t height, uint32_t fill, bool overwrite) {
    if (!isAllowedSize(width, height)) return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const auto set = [&](Pixels& pixels) {
        pixels.resize(count);
        if (overwrite) return;
        // One row filled, then copied to the others: a block copy instead of a store for
        // each pixel.
        const size_t w = static_cast<size_t>(width);
        std::fill_n(pixels.data(), w, fill);
        for (size_t at = w; at < count; at += w) std::memcpy(pixels.data() + at, pixels.data(), w * sizeof(uint32_t));
    };
    // A sole holder reuses its block. A shared one is replaced by a fresh block instead of being
    // copied, as its old contents are not needed.
    if (mShared && mShared->holders.load(std::memory_order_acquire) == 1) {
        set(mShared->pixels);
    } else {
        auto own = std::make_unique<Shared>();
        set(own->pixels);
        release();
        mShared = own.release();
    }
    mWidth = width;
    mHeight = height;
    // The fill alone settles the opacity without a scan: 0xff000000 is opaque, 0 is not.
    mOpacity = overwrite ? Opacity::UNKNOWN : (fill >> 24) == 0xff ? Opacity::OPAQUE : Opacity::TRANSLUCENT;
    return true;
}

void Picture::clear() {
    release();
    mWidth = 0;
    mHeight = 0;
    mOpacity = Opacity::UNKNOWN;
}

uint32_t Picture::getPixel(int64_t x, int64_t y) const {
    // An empty picture has width 0, so this also returns before the null block could be read.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
    return mShared->pixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
}

bool Picture::isOpaque() const {
    // The scan runs once and its answer is kept until the pixels are marked changed. The cache is
    // written even though the method is const, so this counts as a use of the picture for
    // threading. An empty picture is not opaque.
    if (mOpacity == Opacity::UNKNOWN) {
        const Pixels& all = pixels();
        const bool opaque =
            !all.empty() && std::all_of(all.begin(), all.end(), [](uint32_t p) { return (p >> 24) == 0xff; });
        mOpacity = opaque ? Opacity::OPAQUE : Opacity::TRANSLUCENT;
    }
    return mOpacity == Opacity::OPAQUE;
}

}  // namespace platform
