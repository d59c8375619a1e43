#include "platform/Picture.h"

#include <algorithm>

namespace platform {

bool Picture::isAllowedSize(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= MAX_PIXELS && height <= MAX_PIXELS &&
           width * height <= MAX_PIXELS;
}

bool Picture::reset(int32_t width, int32_t height, uint32_t fill) {
    if (!isAllowedSize(width, height)) return false;
    mPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    mWidth = width;
    mHeight = height;
    mOpacity = (fill >> 24) == 0xff ? Opacity::OPAQUE : Opacity::TRANSLUCENT;
    return true;
}

void Picture::clear() {
    std::vector<uint32_t>().swap(mPixels);
    mWidth = 0;
    mHeight = 0;
    mOpacity = Opacity::UNKNOWN;
}

uint32_t Picture::getPixel(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
    return mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
}

bool Picture::isOpaque() const {
    if (mOpacity == Opacity::UNKNOWN) {
        const bool opaque = !mPixels.empty() &&
            std::all_of(mPixels.begin(), mPixels.end(), [](uint32_t p) { return (p >> 24) == 0xff; });
        mOpacity = opaque ? Opacity::OPAQUE : Opacity::TRANSLUCENT;
    }
    return mOpacity == Opacity::OPAQUE;
}

}  // namespace platform
