/*
 * Keeps the scenario choice, its description and the permitted game lengths in step. Both the
 * set-up on entry and a click on a scenario button end in chooseScenario(), which stores the
 * scenario, shows its text and then adjusts the length buttons. The text box and its text are
 * looked up on each showing and held for the later clicks, so doVisibleSetup() has to come first.
 */
#include "vrk/ge/screens/VCScenario.h"

#include <string>

#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(VCScenario);

using event::UIEvent;

namespace {

constexpr const char* SCENARIO_BUTTON = "SCENARIO";
// The description's scroll step is the text's line height and these pixels.
constexpr int32_t SCROLL_EXTRA = 2;
constexpr int32_t SCENARIO_SLOT_X = 80, SCENARIO_SLOT_Y = 200, SCENARIO_SLOT_STEP = 47;

}  // namespace

void VCScenario::doVisibleSetup() {
    ShellScreens::clearSetUpFlags(true);
    SessionMgr* session = Mgr::getSessionMgr();
    // Read once per showing; START goes by this copy.
    mSinglePlayer = session && session->getParameterBoolean("single_player");
    sendEventToChild("START", UIEvent::SET_ATTRIBUTE_ON, ENABLED);
    mTextBox = std::dynamic_pointer_cast<gui::VScrollableContainer>(getComponent("DESCRIPTION"));
    mText = mTextBox ? std::dynamic_pointer_cast<gui::VTextComponent>(mTextBox->getInternalComponent("TEXT")) : nullptr;
    // The cast gives null for a missing or different component, and the scroll settings are then
    // skipped.
    if (mTextBox && mText) {
        mTextBox->setSlider1BorderColor(id::GameColor::get(id::GameColorID::SHELL_DARK_ORANGE));
        mTextBox->setSlider1Increment(mText->getLineHeight() + SCROLL_EXTRA);
    }
    ShellScreens::selectChoices(*this, true);
    // The stored scenario is chosen as its button would choose it.
    int32_t scenario = session ? session->getParameterInt("scenario") : ShellScreens::FIRST_SCENARIO;
    if (scenario < ShellScreens::FIRST_SCENARIO || scenario > ShellScreens::LAST_SCENARIO)
        scenario = ShellScreens::FIRST_SCENARIO;
    // Buttons count from 0 and scenarios from FIRST_SCENARIO, so stored scenario 3 is button
    // "SCENARIO 2".
    const int32_t n = scenario - ShellScreens::FIRST_SCENARIO;
    ShellScreens::select(*this, SCENARIO_BUTTON + std::string(" ") + std::to_string(n));
    chooseScenario(n);
}

bool VCScenario::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    const gui::VComponent* source = ShellScreens::selectedChild(*this, e);
    if (!source) return false;
    const std::string id = source->getID().value_or("");
    if (id == "BACK") {
        ShellScreens::cancelToMain(*this);
    } else if (id == "START") {
        // Outside a single-player session the selection has no effect.
        if (!mSinglePlayer) return false;
        ShellScreens::createAndStart(*this);
    } else if (id.starts_with(SCENARIO_BUTTON)) {
        // The button's value decides, not the digit in its id.
        chooseScenario(source->getValue());
    } else {
        // What remains are the difficulty, computer strength and length groups, told apart by id.
        ShellScreens::storeChoice(id, source->getValue());
    }
    return false;
}

void VCScenario::chooseScenario(int32_t n) {
    const int32_t scenario = n + ShellScreens::FIRST_SCENARIO;
    // Checked before anything is stored: value 5 gives scenario 6, the last one, while 6 is turned
    // away.
    if (scenario < ShellScreens::FIRST_SCENARIO || scenario > ShellScreens::LAST_SCENARIO) {
        VRK_DEBUG(CNAME, 0, "chooseScenario(): no scenario for the button value " + std::to_string(n));
        return;
    }
    // Without a session the choice is not stored, but the description and lengths still follow it.
    if (SessionMgr* session = Mgr::getSessionMgr()) session->putParameter("scenario", scenario);
    ShellScreens::describe(mTextBox.get(), mText.get(), id::IdIndex::scenarioDescription(scenario), SCROLL_EXTRA, true);
    changeScenario(scenario);
    addUpdateRegion();
}

void VCScenario::changeScenario(int32_t scenario) { ShellScreens::enableGameLengths(*this, scenario); }

void VCScenario::drawPostViewable(gui::VRK2D& g) {
    // One frame a scenario, 47 pixels apart: the first at y 200, the sixth at 200 + 47 * 5 = 435.
    for (int32_t i = 0; i <= ShellScreens::LAST_SCENARIO - ShellScreens::FIRST_SCENARIO; ++i)
        ShellScreens::drawImage(g, id::ImageID::SCENARIO_SMALL_SLOT, SCENARIO_SLOT_X,
                                SCENARIO_SLOT_Y + SCENARIO_SLOT_STEP * i);
    ShellScreens::drawSetUpFrames(g);
}

}  // namespace vrk::ge::screens
