#pragma once

#include <cstdint>
#include <string>

#include "vrk/ge/gui/VRKImage.h"

namespace vrk::ge::gui {

// An image of the toolkit back end: its picture is held in mImage, which the toolkit
// screen draws (getImage, after refresh). It reads Targa files only (GIF and JPEG fail
// silently, BMP and R16 with VRKImage's messages) and makes empty pictures in memory.
// Unloading keeps the picture: the image counts as not loaded and reads its file again at
// its next use. Drawing into a JImage has no effect, and no pixel of it is transparent.
class JImage : public VRKImage {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.JImage")
    static constexpr const char* CNAME = "JImage";

    JImage();

    // An empty (transparent) picture of w by h; false for a size the layer does not make.
    bool doCreate(int32_t w, int32_t h) override;
    // Logs its failures under this class's tag.
    Size readTargaSize(io::VRKDataInputStream& in) override;
    // The picture becomes mImage and its size the image's size. A file that does not read
    // as a Targa picture logs "Exception reading targa image " and the path, and fails.
    bool loadTarga(const std::string& path) override;
    bool loadGIF(const std::string& path) override;
    bool loadJPEG(const std::string& path) override;
    void doUnload() override;
    bool save(const std::string& path);
};

}  // namespace vrk::ge::gui
