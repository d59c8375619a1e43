/*
 * Replaces an image's pixels and notes their source, so that reload can repeat the same step. Both
 * ways of replacing them end in startDrawing, since a clip or stencil set for the old picture need
 * not fit the new size.
 */
#include "platform/NativeImage.h"

namespace platform {

void NativeImage::startDrawing() {
    mTarget.resetClip();
    mTarget.clearStencil();
}

void NativeImage::setLoaded(Picture&& picture, const std::string& path, PictureFormat format) {
    mPicture = std::move(picture);
    mOrigin = Origin::FILE;
    mPath = path;
    mFormat = format;
    startDrawing();
}

bool NativeImage::create(int32_t w, int32_t h) {
    if (!mPicture.reset(w, h)) return false;
    mOrigin = Origin::MEMORY;
    mCreatedWidth = w;
    mCreatedHeight = h;
    startDrawing();
    return true;
}

void NativeImage::unload() { mPicture.clear(); }

bool NativeImage::reload() {
    switch (mOrigin) {
        case Origin::FILE: {
            // Read into a local picture, so a failed read leaves the image as it was.
            Picture picture;
            if (!loadPictureFile(mPath, mFormat, picture)) return false;
            setLoaded(std::move(picture), mPath, mFormat);
            return true;
        }
        case Origin::MEMORY: return create(mCreatedWidth, mCreatedHeight);
        case Origin::NONE: break;
    }
    return false;
}

}  // namespace platform
