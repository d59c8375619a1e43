/*
 * Runs the tutorial's load from inside the press on OK and turns the read progress into the width
 * of a bar. startTutorial measures the file, sets mInterval and hands itself to
 * LoadSaveGame::load; the NOTIFY_READ events come back through processEventFromChild, which
 * divides the bytes by mInterval. The interval must therefore be set before the load starts.
 */
#include "vrk/ge/screens/DlgTutorial.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/screens/GameScreenBlock.h"
#include "vrk/ge/screens/LoadSaveGame.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(DlgTutorial);

using event::UIEvent;

// A file of 25000 bytes gives 250; one of 60 bytes would give 0 and is raised to 1, so that it can
// serve as a divisor.
int32_t DlgTutorial::intervalFor(int64_t fileBytes) {
    return static_cast<int32_t>(std::clamp<int64_t>(fileBytes / 100, 1, INT32_MAX));
}

void DlgTutorial::doVisibleSetup() {
    mProgressBar = getComponent("TUT:PROGRESS");
    // The bar starts each set-up at width 0, or it would still show the length of an earlier load.
    if (mProgressBar) {
        mProgressBar->setSize(0, BAR_HEIGHT);
        mProgressBar->setColor(id::GameColor::get(id::GameColorID::SHELL_TEXT));
    }
}

void DlgTutorial::drawPostViewable(gui::VRK2D& g) {
    VDialog::drawPostViewable(g);
    g.setColor(id::GameColor::get(id::GameColorID::SHELL_TEXT));
    g.drawRect(getX() + FRAME_X, getY() + FRAME_Y, FRAME_W, FRAME_H);
}

void DlgTutorial::close() {
    sendVisible(*this, this, false);
    addUpdateRegion();
}

void DlgTutorial::startTutorial() {
    const std::string file = LoadSaveGame::tutorialFile();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        close();
        return;
    }
    mInterval = intervalFor(static_cast<int64_t>(size));
    // The loader steps by its own interval (a hundredth of the file as well): the bar
    // follows the bytes read.
    GameScreenBlock* game = mGame ? mGame : LoadSaveGame::gameScreen();
    const bool loaded = LoadSaveGame::load(file, game, this);
    // Closed before the result is looked at, so the dialog goes away whether or not the game
    // loaded.
    close();
    if (!loaded) {
        VRK_DEBUG(CNAME, 0, "the tutorial's game " + file + " did not load");
        return;
    }
    if (const auto cameFrom = getCameFrom()) {
        auto off = UIEvent::create(this, UIEvent::VISIBLE_OFF);
        cameFrom->processEventFromChild(*off);
        off->destroy();
    }
    game->markLoadedGame();
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    // The inner name hides the outer one: the screen shown is the registry's "GAME", even when
    // setGame named another as the target of the load.
    if (const auto game = resources ? resources->getResource("GAME") : nullptr) sendVisible(*game, this, true);
}

bool DlgTutorial::processEventFromChild(event::VRKEvent& e) {
    if (VDialog::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    if (ui->getID() == UIEvent::NOTIFY_READ) {
        // With an interval of 250, 5000 bytes read are 20 percent and 80 pixels. The division by a
        // rounded-down interval can pass 100 (199 bytes at interval 1), hence the cap at
        // BAR_WIDTH.
        const int32_t percent = ui->getPayloadInt() / std::max(mInterval, 1);
        const int32_t width = std::min(4 * percent, BAR_WIDTH);
        if (!mProgressBar) return false;
        if (percent == 1 && mDisplayBuffer)
            mDisplayBuffer->addUpdateRegion(mProgressBar->getX(), mProgressBar->getY(), STRIP_WIDTH, BAR_HEIGHT);
        mProgressBar->setSize(width, BAR_HEIGHT);
        mProgressBar->addUpdateRegion();
        return false;
    }
    const gui::VComponent* source = ShellScreens::selectedChild(*this, e);
    if (!source) return false;
    const std::string id = source->getID().value_or("");
    if (id.ends_with("OK")) startTutorial();
    else if (id.ends_with("CANCEL")) close();
    return false;
}

}  // namespace vrk::ge::screens
