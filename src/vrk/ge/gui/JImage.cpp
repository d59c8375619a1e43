/*
 * Keeps an image as an in-memory picture, either made empty or read from a Targa file. Each new
 * picture is completed in a local first and then moved into mImage under mLoadMutex, so a failure
 * leaves the earlier picture in place.
 */
#include "vrk/ge/gui/JImage.h"

#include <memory>

#include "platform/Picture.h"
#include "platform/PictureFiles.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

JImage::JImage() = default;

bool JImage::doCreate(int32_t w, int32_t h) {
    auto picture = std::make_shared<platform::Picture>();
    if (!picture->reset(w, h)) return false;
    std::lock_guard<std::recursive_mutex> lock(mLoadMutex);
    mImage = std::move(picture);
    return true;
}

VRKImage::Size JImage::readTargaSize(io::VRKDataInputStream& in) { return VRKImage::readTargaSize(in, CNAME); }

bool JImage::loadTarga(const std::string& path) {
    auto picture = std::make_shared<platform::Picture>();
    if (!platform::loadPictureFile(path, platform::PictureFormat::TARGA, *picture)) {
        util::Debug::out(CNAME, "Exception reading targa image " + path, 0);
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(mLoadMutex);
    // The size and the picture change under the same lock, so code holding mLoadMutex doesn't meet
    // one without the other.
    setSize(picture->getWidth(), picture->getHeight());
    mImage = std::move(picture);
    return true;
}

bool JImage::loadGIF(const std::string&) { return false; }

bool JImage::loadJPEG(const std::string&) { return false; }

void JImage::doUnload() {}

bool JImage::save(const std::string&) { return false; }

}  // namespace vrk::ge::gui
