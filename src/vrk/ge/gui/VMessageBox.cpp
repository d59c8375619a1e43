#include "vrk/ge/gui/VMessageBox.h"

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VMessageBox);

bool VMessageBox::init(const std::string& name) {
    try {
        if (!VDialog::init()) return false;
        setID(name);
        setLocalLocation(LEFT, TOP);
        setSize(WIDTH, HEIGHT);
        auto button = std::make_shared<VComponent>();
        if (!button->init()) return false;
        button->setID(name + ":OK*");
        button->setLocalLocation((WIDTH - BUTTON_WIDTH) / 2, HEIGHT - BUTTON_HEIGHT - 10);
        button->setSize(BUTTON_WIDTH, BUTTON_HEIGHT);
        add(button);
        mButton1 = std::move(button);
        return true;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 1, "init(): " + platform::describe(e));
        return false;
    }
}

}  // namespace vrk::ge::gui
