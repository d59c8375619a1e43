/*
 * Saves the current round when OK is clicked and shows how far the writing has come. The click
 * reaches save(), which hands this dialog to LoadSaveGame::save; NOTIFY_WRITE events arrive
 * through processEventFromChild while that call is still running and move the bar that
 * doVisibleSetup looked up.
 */
#include "vrk/ge/screens/DlgAutosave.h"

#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/screens/GameScreenBlock.h"
#include "vrk/ge/screens/LoadSaveGame.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(DlgAutosave);

using event::UIEvent;

std::string DlgAutosave::descriptionOf(int32_t round) { return "Autosave Round " + std::to_string(round); }

void DlgAutosave::doVisibleSetup() {
    mProgressBar = getComponent("AUTO SAVE:PROGRESS");
    if (!mProgressBar) return;
    mProgressBar->setSize(0, BAR_HEIGHT);
    mProgressBar->setColor(id::GameColor::get(id::GameColorID::SHELL_TEXT));
}

void DlgAutosave::showProgress(int32_t bytes) {
    if (!mProgressBar) return;
    // With 5000 bytes to a step, 12000 bytes give 2 % 10 + 1 = 3, a bar 90 wide; 50000 bytes give
    // 10 % 10 + 1 = 1, so the bar is back at 30.
    const int32_t step = (bytes / LoadSaveGame::WRITE_STEP) % BAR_STEPS + 1;
    // At step 1 the bar shrinks from its full width, so the whole track is marked for redrawing,
    // not just the part the short bar covers.
    if (step == 1 && mDisplayBuffer) mDisplayBuffer->addUpdateRegion(mProgressBar->getX(), mProgressBar->getY(), BAR_WIDTH, BAR_HEIGHT);
    mProgressBar->setSize(BAR_WIDTH / BAR_STEPS * step, BAR_HEIGHT);
    mProgressBar->addUpdateRegion();
}

void DlgAutosave::save() {
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    const int32_t round = phases ? phases->getCurrentRound() : 0;
    // The receiver may be absent or of another class; game is then null.
    auto* game = dynamic_cast<GameScreenBlock*>(getCameFrom().get());
    const std::string file = LoadSaveGame::getNextAutoSaveName(round);
    if (!LoadSaveGame::save(file, game, this, descriptionOf(round))) {
        VRK_DEBUG(CNAME, 0, "the automatic save of round " + std::to_string(round) + " failed");
        ShellScreens::showMessage(*this, LoadSaveGame::failedSaveMessage(file));
        return;
    }
    hide();
}

bool DlgAutosave::processEventFromChild(event::VRKEvent& e) {
    if (VDialog::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    // Progress is dealt with before the buttons, and a missing bar makes it a no-op without
    // disturbing the save.
    if (ui->getID() == UIEvent::NOTIFY_WRITE) {
        showProgress(ui->getPayloadInt());
        return false;
    }
    const gui::VComponent* source = ShellScreens::selectedChild(*this, e);
    if (!source) return false;
    const std::string id = source->getID().value_or("");
    if (id.ends_with("OK")) save();
    else if (id.ends_with("CANCEL")) hide();
    return false;
}

}  // namespace vrk::ge::screens
