/*
 * Forwards the image's operations to the native object held in mNative and keeps the image's own
 * size in step with it. The five format loaders share loadWith and differ only in the member
 * function they hand it, so whatever must follow a successful load belongs there.
 */
#include "vrk/ge/gui/NImage.h"

namespace vrk::ge::gui {

NImage::NImage() : NImage(std::make_unique<NImage_NativeMethods>()) {}

NImage::NImage(std::unique_ptr<NImage_NativeMethods> natives) : mNative(std::move(natives)) {}

void NImage::destroy() { mNative->destroy(); }

// Unlike getHandle, which hands out the same handle, this also calls touch first.
int32_t NImage::getPtr() {
    touch();
    return mNative->getPtr();
}

// The native answers true for a pixel that is not transparent, hence the negation.
bool NImage::isTransparentPixel(int32_t x, int32_t y) { return !mNative->contains(x, y); }

void NImage::setDrawMode(int32_t mode) { mNative->setDrawMode(mode); }

void NImage::setAntiAliased(bool on) { mNative->setAntiAliased(on); }

bool NImage::loadWith(bool (NImage_NativeMethods::*loader)(const std::string&), const std::string& path) {
    // A failed load returns before setSize, so the image keeps the size it had.
    if (!((*mNative).*loader)(path)) return false;
    setSize(mNative->getTotalWidth(), mNative->getTotalHeight());
    return true;
}

bool NImage::loadTarga(const std::string& path) { return loadWith(&NImage_NativeMethods::loadTarga, path); }

bool NImage::loadGIF(const std::string& path) { return loadWith(&NImage_NativeMethods::loadGIF, path); }

bool NImage::loadJPEG(const std::string& path) { return loadWith(&NImage_NativeMethods::loadJPEG, path); }

bool NImage::loadBMP(const std::string& path) { return loadWith(&NImage_NativeMethods::loadBMP, path); }

bool NImage::loadR16(const std::string& path) { return loadWith(&NImage_NativeMethods::loadR16, path); }

void NImage::doUnload() { mNative->doUnload(); }

void NImage::doReload() { mNative->doReload(); }

bool NImage::saveR16(const std::string& path) { return mNative->saveR16(path); }

}  // namespace vrk::ge::gui
