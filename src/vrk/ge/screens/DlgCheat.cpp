/*
 * Turns the dialog's buttons and its typed key and value into direct changes of the game state or
 * of session parameters. doVisibleSetup reads the state, the player and the phase once per
 * showing, and later clicks work on those copies, so it has to run before them.
 * processEventFromChild sorts the clicks and hands a typed key to set(). The single-player test is
 * made there, not in the methods that change the game, so a new caller of those must make it too.
 */
#include "vrk/ge/screens/DlgCheat.h"

#include <optional>

#include "platform/Numeric.h"
#include "platform/Strings.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/screens/ShellScreens.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(DlgCheat);

using event::UIEvent;

namespace {

// A decimal integer of 0 or more, or nothing.
std::optional<int32_t> amount(const std::string& text) {
    const std::optional<int32_t> n = platform::num::parseInt(text);
    // A negative number such as -5 becomes nothing as well, so callers need to test only for a
    // value.
    if (!n || *n < 0) return std::nullopt;
    return n;
}

}  // namespace

void DlgCheat::doVisibleSetup() {
    // The field IDs follow the dialog's own ID: a dialog named CHEAT looks for CHEAT:CHEAT and
    // CHEAT:VALUE.
    const std::string prefix = getID().value_or("") + ":";
    mCheatText = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent(prefix + "CHEAT"));
    mValueText = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent(prefix + "VALUE"));
    if (mCheatText) mCheatText->setText(std::string());
    if (mValueText) mValueText->setText(std::string());
    mState = dynamic_cast<QLZState*>(Mgr::getGameState());
    mPlayer = ScreenActions::myPlayerIndex();
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    mPhase = phases ? phases->getCurrentPhase() : PhaseMgr::NO_PHASE;
    const int32_t shown = mPhase == QLZPhases::ORDER_SUBMISSION ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF;
    for (const char* id : {"CHEAT:CASH", "CHEAT:CP", "CHEAT:LP"}) sendEventToChild(id, shown, VISIBLE);
}

void DlgCheat::setLegalPoints(int32_t points) {
    Corporation* corp = mState ? mState->getCorp(mPlayer) : nullptr;
    if (!corp) return;
    for (Company* c : corp->getCompanies()) {
        // Null entries are passed over, and a company in the list with another owner keeps its
        // points.
        if (c && c->getOwner() == mPlayer) c->setLegalPts(points);
    }
}

void DlgCheat::setComputerPoints(int32_t points) {
    Corporation* corp = mState ? mState->getCorp(mPlayer) : nullptr;
    if (!corp) return;
    for (Company* c : corp->getCompanies()) {
        if (c && c->getOwner() == mPlayer) c->setHackingPts(points);
    }
}

void DlgCheat::viewAll() {
    if (!mState) return;
    for (Company* c : mState->getAllCompanies()) {
        if (c) c->setVisibleTo(mPlayer);
    }
}

void DlgCheat::set(const std::string& key, const std::string& value) {
    // In other phases these keys have no special meaning: cash is then stored as a session
    // parameter like any other key.
    if (mPhase == QLZPhases::ORDER_SUBMISSION) {
        // The lower-case copy serves the comparisons; the session gets the key as it was typed.
        const std::string lower = platform::str::toLowerAscii(key);
        if (lower == "cash") {
            Corporation* corp = mState ? mState->getCorp(mPlayer) : nullptr;
            if (const auto n = amount(value); n && corp) corp->setCash(*n);
            // Returns even when the value was rejected, so that a bad amount does not fall through
            // and become a session parameter.
            return;
        }
        if (lower == "cp" || lower == "lp") {
            if (const auto n = amount(value)) lower == "cp" ? setComputerPoints(*n) : setLegalPoints(*n);
            return;
        }
        if (lower == "viewall") {
            viewAll();
            return;
        }
    }
    if (SessionMgr* session = Mgr::getSessionMgr()) session->putParameter(key, value);
}

bool DlgCheat::processEventFromChild(event::VRKEvent& e) {
    if (VDialog::processEventFromChild(e)) return true;
    const gui::VComponent* source = ShellScreens::selectedChild(*this, e);
    if (!source) return false;
    const std::string id = source->getID().value_or("");
    const std::string key = mCheatText ? mCheatText->getText().value_or("") : std::string();
    // Buttons are told apart by the end of their ID. VIEW ALL does not end with VIEW, so it passes
    // this test and is met further down.
    if (id.ends_with("VIEW")) {
        if (mValueText) {
            const SessionMgr* session = Mgr::getSessionMgr();
            mValueText->setText(session ? session->getParameterObject(key).toString() : std::string("null"));
        }
        return false;
    }
    // Nothing else may change a networked game on one machine only.
    const bool acts = ScreenActions::isSinglePlayer();
    if (id.ends_with("SET")) {
        if (acts) set(key, mValueText ? mValueText->getText().value_or("") : std::string());
        return false;
    }
    if (id.ends_with("CANCEL") || id.ends_with("OK")) {
        close(e);
    } else if (id.ends_with("CASH")) {
        Corporation* corp = mState ? mState->getCorp(mPlayer) : nullptr;
        // When acts is false or there is no corporation, the button changes nothing but still
        // closes the dialog.
        if (acts && corp) corp->setCash(CHEAT_CASH);
        close(e);
    } else if (id.ends_with("VIEW ALL")) {
        if (acts) viewAll();
        close(e);
    } else if (id.ends_with("CP")) {
        if (acts) setComputerPoints(CHEAT_POINTS);
        close(e);
    } else if (id.ends_with("LP")) {
        if (acts) setLegalPoints(CHEAT_POINTS);
        close(e);
    }
    return false;
}

}  // namespace vrk::ge::screens
