#pragma once

#include <cstdint>

#include "vrk/ge/gui/SkinImages.h"
#include "vrk/ge/gui/VDialog.h"

namespace vrk::ge::gui {

class ImageMgr;

// A dialog framed in a corporation's skin: the skin is the dialog's value and the form its
// state (the dialog manager sets both when it opens the dialog by ID). State 1 draws the
// large form: the face at the upper left with the wing right of it, the panel and border
// pieces inset for them, and three corners. Any other state draws the small form: the plain
// dialog's frame (VDialog) with the skin's eight pieces.
//
// The pictures come from the image registry when the dialog is shown (doVisibleSetup, on
// VISIBLE_ON), for the skin in the value; a skin outside 0..7 loads nothing, and no piece is
// drawn (the panel still is).
class SkinDialog : public VDialog {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.SkinDialog")
    static constexpr const char* CNAME = "SkinDialog";
    static constexpr bool DB = true;
    // The state that draws the large form.
    static constexpr int32_t LARGE = 1;

    using VDialog::init;
    // The container's init and the image registry kept.
    bool init() override;
    // Loads the skin's pictures; the eight frame pieces become the dialog's pieces.
    void doVisibleSetup() override;
    void drawViewable(VRK2D& g) override;
    virtual void drawLargeDialog(VRK2D& g);
    virtual void drawSmallDialog(VRK2D& g);

protected:
    ImageMgr* mImageMgr = nullptr;
    SkinImages mImages;
};

}  // namespace vrk::ge::gui
