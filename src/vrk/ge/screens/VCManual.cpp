/*
 * Swaps this page for the main menu when BACK is selected, once the container has had first claim
 * on the event.
 */
#include "vrk/ge/screens/VCManual.h"

#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/screens/ShellScreens.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(VCManual);

bool VCManual::processEventFromParent(event::VRKEvent&) { return true; }

bool VCManual::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    const gui::VComponent* source = ShellScreens::selectedChild(*this, e);
    if (!source || source->getID().value_or("") != "BACK") return false;
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    const auto menu = resources ? resources->getResource(ShellScreens::MAIN) : nullptr;
    // The menu is looked up before either attribute changes, so without it this page stays up
    // instead of leaving nothing shown.
    if (!menu) return false;
    setAttribute(VISIBLE, false);
    menu->setAttribute(VISIBLE, true);
    menu->addUpdateRegion();
    return false;
}

}  // namespace vrk::ge::screens
