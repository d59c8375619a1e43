#pragma once

#include <cstdint>

#include "vrk/ge/gui/Viewable.h"

namespace vrk::ge::gui {

// A piece of a dialog's or skinned screen's frame, which may be missing (the image registry
// has no picture of its id): a missing piece is not drawn and measures 0.
struct FramePiece {
    static void draw(VRK2D& g, Viewable* piece, int32_t x, int32_t y, int32_t cel = 0) {
        if (piece) piece->draw(g, x, y, 0, cel);
    }
    static int32_t width(const Viewable* piece) { return piece ? piece->getWidth() : 0; }
    static int32_t height(const Viewable* piece) { return piece ? piece->getHeight() : 0; }
};

}  // namespace vrk::ge::gui
