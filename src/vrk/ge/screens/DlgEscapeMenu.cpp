/*
 * Prepares the escape menu each time it is shown, routes its clicks and draws the version line.
 * doVisibleSetup settles which entries can be chosen and plays a sound; processEventFromChild
 * hides the menu and, for entries other than CANCEL, passes the same click on. The class keeps no
 * fields of its own: phase, game screen and sounds are asked of the managers when needed, and a
 * missing manager leaves its part out.
 */
#include "vrk/ge/screens/DlgEscapeMenu.h"

#include <optional>
#include <string>

#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/SoundID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(DlgEscapeMenu);

using event::UIEvent;

void DlgEscapeMenu::doVisibleSetup() {
    // All three are switched off first, so that an entry enabled at an earlier showing does not
    // stay enabled once its condition has ceased to hold.
    for (const char* id : {"ESCAPE MENU:SAVE", "ESCAPE MENU:LOAD", "ESCAPE MENU:PREF"}) {
        sendEventToChild(id, UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
    }
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    const int32_t phase = phases ? phases->getCurrentPhase() : PhaseMgr::NO_PHASE;
    if ((phase == QLZPhases::ORDER_SUBMISSION || phase == QLZPhases::TURN_PROCESSING) && ScreenActions::isSinglePlayer()) {
        sendEventToChild("ESCAPE MENU:PREF", UIEvent::SET_ATTRIBUTE_ON, ENABLED);
    }
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    // A missing resource manager, a missing game screen and one of another class all end in null
    // here, which leaves SAVE and LOAD disabled.
    const auto* game = dynamic_cast<const VCGame*>(resources ? resources->getResource("GAME").get() : nullptr);
    if (game && game->offersLoadSave()) {
        sendEventToChild("ESCAPE MENU:SAVE", UIEvent::SET_ATTRIBUTE_ON, ENABLED);
        sendEventToChild("ESCAPE MENU:LOAD", UIEvent::SET_ATTRIBUTE_ON, ENABLED);
    }
    gui::SoundMgr* sounds = Mgr::getSoundMgr();
    gui::Audible* sound = sounds ? sounds->getSound(id::SoundID::THEME_STING) : nullptr;
    gui::VRKAudio* audio = mDisplayBuffer ? mDisplayBuffer->getAudio() : nullptr;
    // The sound is played once, and only if the audio accepts it as the current one; otherwise the
    // menu opens silently.
    if (sound && audio && audio->setCurrentAudible(sound)) audio->playAudible(sound, 1);
}

bool DlgEscapeMenu::processEventFromChild(event::VRKEvent& e) {
    if (VDialog::processEventFromChild(e)) return true;
    const gui::VComponent* source = ShellScreens::selectedChild(*this, e);
    if (!source) return false;
    const std::string id = source->getID().value_or("");
    if (id.ends_with("QUIT")) {
        hide();
        // The cancellation is sent before the click is handed on, so it precedes whatever the
        // receiver does about QUIT. Without a receiver the cancellation is all that happens.
        ScreenActions::sendIntGameEvent(QLZRules::CANCEL_GAME, std::nullopt);
        if (const auto cameFrom = getCameFrom()) cameFrom->processEventFromChild(e);
    } else if (id.ends_with("CANCEL")) {
        hide();
    } else if (id.ends_with("PREF") || id.ends_with("LOAD") || id.ends_with("SAVE")) {
        hide();
        const gui::ResourceMgr* resources = Mgr::getResourceMgr();
        if (const auto game = resources ? resources->getResource("GAME") : nullptr) game->processEventFromChild(e);
    }
    return false;
}

void DlgEscapeMenu::drawPostViewable(gui::VRK2D& g) {
    // The base class draws first, so the version line lies on top of it.
    VDialog::drawPostViewable(g);
    gui::FontMgr* fonts = Mgr::getFontMgr();
    gui::VRKFont* font = fonts ? fonts->get(id::FontID::ARIAL_14) : nullptr;
    if (!font) return;
    const std::string text = util::StrMgr::get(id::StringID::VERSION, SessionMgr::VERSION_STRING).value_or("");
    const int32_t x = getX() + VERSION_LEFT;
    // Measured up from the bottom edge: a dialog at y 100 and 400 high has the line at 460.
    const int32_t y = getY() + getHeight() - VERSION_ABOVE_BOTTOM;
    g.setFont(font);
    g.setColor(id::GameColor::get(id::GameColorID::BLACK));
    // The shadow goes first, as the orange text must cover it.
    g.drawString(text, x + 1, y + 1);
    g.setColor(id::GameColor::get(id::GameColorID::SHELL_ORANGE));
    g.drawString(text, x, y);
}

}  // namespace vrk::ge::screens
