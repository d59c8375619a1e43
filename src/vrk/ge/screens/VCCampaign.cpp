/*
 * Runs the campaign set-up screen on top of the ShellScreens helpers. Showing it puts the scenario
 * into the session and fills the description; clicks then arrive through processEventFromChild,
 * which leaves the screen, starts the game or stores a choice.
 */
#include "vrk/ge/screens/VCCampaign.h"

#include <string>

#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/screens/ShellScreens.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(VCCampaign);

void VCCampaign::doVisibleSetup() {
    ShellScreens::clearSetUpFlags(false);
    // This 0 and the one given to scenarioDescription below must stay equal, or the text describes
    // a different scenario from the session's.
    if (SessionMgr* session = Mgr::getSessionMgr()) session->putParameter("scenario", 0);
    mTextBox = std::dynamic_pointer_cast<gui::VScrollableContainer>(getComponent("SCENARIO DESC"));
    // A missing box, or one of another class, leaves both members null.
    mText = mTextBox ? std::dynamic_pointer_cast<gui::VTextComponent>(mTextBox->getInternalComponent("TEXT")) : nullptr;
    if (mTextBox) mTextBox->setSlider1BorderColor(id::GameColor::get(id::GameColorID::SHELL_DARK_ORANGE));
    ShellScreens::describe(mTextBox.get(), mText.get(), id::IdIndex::scenarioDescription(0), 0, false);
    ShellScreens::selectChoices(*this, false);
}

bool VCCampaign::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    const gui::VComponent* source = ShellScreens::selectedChild(*this, e);
    if (!source) return false;
    const std::string id = source->getID().value_or("");
    if (id == "BACK") {
        ShellScreens::cancelToMain(*this);
    } else if (id == "START") {
        ShellScreens::createAndStart(*this);
    } else if (id.starts_with("AI") || id.starts_with("DIFFICULTY")) {
        // The prefix covers a whole radio group: "DIFFICULTY 2" matches neither exact name above,
        // so its full id and value are stored.
        ShellScreens::storeChoice(id, source->getValue());
    }
    return false;
}

void VCCampaign::drawPostViewable(gui::VRK2D& g) { ShellScreens::drawSetUpFrames(g); }

}  // namespace vrk::ge::screens
