#include "vrk/ge/screens/VCCredits.h"

#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/id/SoundID.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(VCCredits);

using event::UIEvent;

namespace {
constexpr int32_t SLOT_X = 649, SLOT_Y = 562;
}

bool VCCredits::init() { return VContainer::init(); }

// The button keeps the size it has on its slot: its caption is centred there and the whole
// slot takes the click (shrunk to its caption it would sit in the slot's corner).
void VCCredits::proceedText(int32_t textId) {
    const auto button = std::dynamic_pointer_cast<gui::VButton>(getComponent("PROCEED"));
    if (!button) return;
    const auto shell = util::StrMgr::getTable("Shell");
    button->setMainText(shell ? shell->get(textId).value_or("") : "");
    button->addUpdateRegion();
}

void VCCredits::doVisibleSetup() {
    mFirstScreen = true;
    const gui::SoundMgr* sounds = Mgr::getSoundMgr();
    mSound = sounds ? sounds->getSound(id::SoundID::SHELL_CREDITS) : nullptr;
    gui::VRKAudio* audio = mDisplayBuffer ? mDisplayBuffer->getAudio() : nullptr;
    if (audio && mSound && audio->setCurrentAudible(mSound)) audio->playAudible(mSound, 0);
    proceedText(id::ShellID::PROCEED);
    sendEventToChild("TITLE", UIEvent::SET_ATTRIBUTE_OFF, VISIBLE);
    sendEventToChild("CREDITS CONTAINER", UIEvent::SET_ATTRIBUTE_OFF, VISIBLE);
    mContainer = std::dynamic_pointer_cast<gui::VContainer>(getComponent("CREDITS CONTAINER"));
    mText = mContainer ? std::dynamic_pointer_cast<gui::VTextComponent>(mContainer->getComponent("TEXT")) : nullptr;
    if (mText) {
        // The text's height is that of all its lines (measured again: the font may have
        // come after the text).
        mText->setTextSimple(mText->getText());
        mText->setLocalLocation(0, START_Y);
        mContainer->calculateCoordinates(true);
        mFinished = -mText->getHeight();
    }
}

void VCCredits::doVisibleCleanup() {
    unregisterClock();
    mScrolling = false;
    mFirstScreen = false;
    gui::VRKAudio* audio = mDisplayBuffer ? mDisplayBuffer->getAudio() : nullptr;
    if (audio && mSound) audio->stopAudible(mSound);
}

bool VCCredits::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    const gui::VComponent* source = ShellScreens::selectedChild(*this, e);
    if (!source || source->getID().value_or("") != "PROCEED") return false;
    if (mFirstScreen) {
        mFirstScreen = false;
        proceedText(id::ShellID::CLOSE);
        sendEventToChild("TITLE", UIEvent::SET_ATTRIBUTE_ON, VISIBLE);
        sendEventToChild("CREDITS CONTAINER", UIEvent::SET_ATTRIBUTE_ON, VISIBLE);
        mScrolling = mText != nullptr;
        if (mScrolling) registerClock(TIMER);
        addUpdateRegion();
    } else {
        ShellScreens::switchTo(*this, ShellScreens::MAIN);
    }
    return false;
}

void VCCredits::animate(int64_t) {
    auto lock = lockTree();
    if (!mScrolling || !mText) return;
    // The whole view is redrawn: the text draws below its insets and its last line's
    // descenders reach past its own rectangle, which alone would leave them behind.
    mText->translate(0, -INCREMENT, false);
    mContainer->addUpdateRegion();
    if (mText->getY() <= mFinished) {
        mScrolling = false;
        unregisterClock();
    }
}

void VCCredits::drawDefault(gui::VRK2D& g) {
    ShellScreens::drawImage(g, mFirstScreen ? id::ImageID::CREDITS : id::ImageID::CREDITS2, 0, 0);
    ShellScreens::drawImage(g, id::ImageID::SCENARIO_SMALL_SLOT, SLOT_X, SLOT_Y);
}

}  // namespace vrk::ge::screens
