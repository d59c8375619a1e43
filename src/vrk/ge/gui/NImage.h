#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vrk/ge/gui/NImage_NativeMethods.h"
#include "vrk/ge/gui/VRKImage.h"

namespace vrk::ge::gui {

// A file image whose pixels live in the native library: the loaders read the file into
// the library's object, whose handle the screen back end draws. The object is made with
// the image and freed by destroy (the registry's shutdown) or when the image goes. An
// NImage makes no picture in memory: create fails as in VRKImage.
class NImage : public VRKImage {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.NImage")
    static constexpr const char* CNAME = "NImage";
    static constexpr bool DB = false;

    NImage();

    // Frees the library's object; the image must not be used afterwards.
    void destroy() override;
    // Resets the cache countdown; the library's handle.
    int32_t getPtr() override;
    bool isTransparentPixel(int32_t x, int32_t y) override;
    // Passed to the library; the image's own fields stay as they are.
    void setDrawMode(int32_t mode) override;
    void setAntiAliased(bool on) override;
    // The loader native; on success the size is the library's picture size.
    bool loadTarga(const std::string& path) override;
    bool loadGIF(const std::string& path) override;
    bool loadJPEG(const std::string& path) override;
    bool loadBMP(const std::string& path) override;
    bool loadR16(const std::string& path) override;
    void doUnload() override;
    void doReload() override;
    bool saveR16(const std::string& path) override;

protected:
    // For kinds whose native object does more (the drawable image).
    explicit NImage(std::unique_ptr<NImage_NativeMethods> natives);
    int32_t getHandle() const { return mNative->getPtr(); }

    std::unique_ptr<NImage_NativeMethods> mNative;

private:
    bool loadWith(bool (NImage_NativeMethods::*loader)(const std::string&), const std::string& path);
};

}  // namespace vrk::ge::gui
