/*
 * Keeps a format code even when it reports that code as out of range.
 */
#include "vrk/ge/gui/VRKColorModel.h"

namespace vrk::ge::gui {

bool VRKColorModel::setPixelFormat(int32_t format) {
    mPixelFormat = format;
    return format >= PIXEL_UNDEFINED && format <= PIXEL_B8_G8_R8_A8;
}

}  // namespace vrk::ge::gui
