#pragma once

#include <string>

#include "vrk/ge/gui/VDialog.h"

namespace vrk::ge::gui {

// A dialog made in code for one message: 340 x 170 at (230, 215) in its parent, its ID the
// name it was made with, and one OK button whose ID is that name followed by ":OK*" (so a
// click on it closes the box). The dialog manager removes a box once it is closed.
class VMessageBox : public VDialog {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VMessageBox")
    static constexpr const char* CNAME = "VMessageBox";
    static constexpr bool DB = false;
    static constexpr int32_t WIDTH = 340;
    static constexpr int32_t HEIGHT = 170;
    static constexpr int32_t LEFT = 230;
    static constexpr int32_t TOP = 215;
    static constexpr int32_t BUTTON_WIDTH = 80;
    static constexpr int32_t BUTTON_HEIGHT = 24;

    using VDialog::init;
    // The box and its button as above; must be shared-owned. False when a step fails.
    virtual bool init(const std::string& name);
    std::shared_ptr<VComponent> getButton1() const { return mButton1; }

private:
    std::shared_ptr<VComponent> mButton1;
};

}  // namespace vrk::ge::gui
