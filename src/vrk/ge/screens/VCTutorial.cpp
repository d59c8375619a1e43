/*
 * Switches to the main menu when BACK is selected; the result is true only when the container
 * consumed the event itself.
 */
#include "vrk/ge/screens/VCTutorial.h"

#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/screens/ShellScreens.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(VCTutorial);

bool VCTutorial::processEventFromParent(event::VRKEvent&) { return true; }

bool VCTutorial::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    const gui::VComponent* source = ShellScreens::selectedChild(*this, e);
    if (source && source->getID().value_or("") == "BACK") ShellScreens::switchTo(*this, ShellScreens::MAIN);
    return false;
}

}  // namespace vrk::ge::screens
