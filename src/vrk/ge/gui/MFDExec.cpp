/*
 * Shows pay and progress for the executive the game screen presents, with that executive's traits
 * as labels. Showing the panel runs doVisibleSetup, which stores the company's skin and the
 * executive in fields; drawDefault then reads the executive from there and does not ask the screen
 * again. The trait table loaded by init is handed to the base class twice, to fill the labels and
 * to answer their mouse events.
 */
#include "vrk/ge/gui/MFDExec.h"

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(MFDExec);

using id::FontID;
using id::GameColorID;
using id::StringID;

MFDExec::MFDExec() = default;

MFDExec::~MFDExec() = default;

bool MFDExec::init() {
    if (!MFD::init()) return false;
    mTraitTbl = util::StrMgr::getTable(Executive::TRAITS_TABLE);
    return true;
}

void MFDExec::doVisibleSetup() {
    GameScreenLink* screen = readSelection();
    mQLZState = QLZState::current();
    mPlayer = localPlayer();
    mSkin = skinOf(mCompany ? mCompany->getOwner() : mPlayer);
    mExec = screen ? screen->getNearestExecutive() : nullptr;
    // A second chance for the table: when init got none, it is asked for again at each showing
    // until one arrives.
    if (!mTraitTbl) mTraitTbl = util::StrMgr::getTable(Executive::TRAITS_TABLE);
    // Comes last because its one argument is the table; the executive must already be in its
    // field.
    fillTraitLabels(mTraitTbl.get());
}

void MFDExec::drawPreViewable(VRK2D& g) { drawBeforeStuff(g); }

void MFDExec::drawDefault(VRK2D& g) {
    if (!mExec) return;
    try {
        VRKFont* f = font(FontID::ARIAL_BOLD_14);
        const int32_t c = mX + TEXT_COLUMN, y = mY + TITLE_BASELINE;
        const auto title = [&](int32_t x, int32_t labelId, int32_t figure) {
            const std::string label = text(labelId);
            g.setFont(f);
            g.setColor(color(GameColorID::SHELL_TEXT));
            g.drawString(label, x, y);
            g.setColor(color(GameColorID::WHITE));
            // The figure follows the measured label: a label 60 wide at x 10 puts it at 72.
            g.drawString(std::to_string(figure), x + widthOf(f, label) + 2, y);
        };
        title(c, StringID::SALARY, mExec->getSalary());
        // Level 9 still gets this title, level 10 does not.
        if (mExec->getLevel() < TOP_LEVEL) title(c + 100, StringID::XP_NEEDED, mExec->getXPNeeded());
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "drawDefault() Exception: " + platform::describe(e));
    }
}

bool MFDExec::processEventFromChild(event::VRKEvent& e) { return processTraitEvent(e, mTraitTbl.get()); }

}  // namespace vrk::ge::gui
