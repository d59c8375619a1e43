#pragma once

#include <memory>

#include "vrk/ge/gui/VRK2D.h"

namespace platform {
class Picture;
}

namespace vrk::ge::gui {

// An image: a drawing surface with pixels of its own, loaded from a file or made in memory.
// The image model arrives with the media layer; until then an image is an empty surface
// that never loads.
class VRKImage : public VRK2D {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VRKImage")
    static constexpr const char* CNAME = "VRKImage";

    VRKImage();
    // Brings the pixels into memory when they are not there; true when the image can be
    // drawn.
    virtual bool refresh();
    // The toolkit picture (the toolkit kind only; null otherwise).
    std::shared_ptr<const platform::Picture> getImage();
};

}  // namespace vrk::ge::gui
