/*
 * Presents the executive who could take a waiting order: portrait, name, level, experience and
 * traits inside a coloured outline. doVisibleSetup picks the executive from the selected company
 * and derives the outline colour from the skin, and drawDefault works from those stored values.
 * Labels and their mouse help share the trait table, which init loads and doVisibleSetup requests
 * again if it is absent.
 */
#include "vrk/ge/gui/MFDExecOrder.h"

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(MFDExecOrder);

using id::FontID;
using id::GameColorID;

namespace {

// The text column and the right edge of the figures, from the panel's left edge.
constexpr int32_t LEFT = 2;
// Right edge for the level and experience values, which grow leftwards from it; with the panel at
// x 100 the labels start at 102 and the values end at 150.
constexpr int32_t FIGURE_RIGHT = 50;
// The trait labels' column beside the portrait (their place in the widget tree): the name
// heads it on the title row, clear of the portrait, which would hide it.
constexpr int32_t NAME_LEFT = 184;
constexpr int32_t NAME_WIDTH = 120;

}  // namespace

MFDExecOrder::MFDExecOrder() = default;

MFDExecOrder::~MFDExecOrder() = default;

bool MFDExecOrder::init() {
    if (!MFD::init()) return false;
    mTraitTbl = util::StrMgr::getTable(Executive::TRAITS_TABLE);
    return true;
}

void MFDExecOrder::doVisibleSetup() {
    readSelection();
    // The executive comes from the company here, so without a company there is none, whatever the
    // game screen presents.
    mExec = mCompany ? mCompany->getNearestExecutive() : nullptr;
    mQLZState = QLZState::current();
    mPlayer = localPlayer();
    mSkin = skinOf(mCompany ? mCompany->getOwner() : mPlayer);
    // A skin number serves directly as a colour number; a negative skin has no colour and falls
    // back to the shell's text colour.
    mColor = color(mSkin < 0 ? GameColorID::SHELL_TEXT : mSkin);
    if (!mTraitTbl) mTraitTbl = util::StrMgr::getTable(Executive::TRAITS_TABLE);
    fillTraitLabels(mTraitTbl.get());
}

void MFDExecOrder::drawDefault(VRK2D& g) {
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "drawDefault IN:");
    try {
        const int32_t x = mX, y = mY;
        g.setColor(mColor);
        g.drawRect(x, y, mW, mH);
        // Placed after the outline, so a panel without an executive still shows its rectangle.
        if (!mExec) return;
        drawShade(g, x + LEFT, 499, 99, 93);
        // Portraits are numbered consecutively from EXEC_START; one that cannot be had is left out
        // and the text is drawn all the same.
        if (VRKImage* photo = BoardTile::picture(id::ImageID::EXEC_START + mExec->getImageIdx()))
            photo->draw(g, x + 37, y, 0, 0);
        g.setFont(font(FontID::ARIAL_12));
        g.setColor(color(GameColorID::SHELL_ORANGE));
        // Measured with the same font that is set for drawing, so the cut at NAME_WIDTH fits what
        // appears.
        g.drawString(TextFit::head(font(FontID::ARIAL_12), mExec->getName(), NAME_WIDTH), x + NAME_LEFT,
                     y + TITLE_BASELINE);
        VRKFont* f = font(FontID::ARIAL_BOLD_12);
        const auto figure = [&](const char* label, int32_t value, int32_t baseline) {
            // Font and colours are set inside the helper, so it does not depend on what was drawn
            // before it, such as the orange name.
            g.setFont(f);
            g.setColor(color(GameColorID::SHELL_TEXT));
            g.drawString(label, x + LEFT, baseline);
            g.setColor(color(GameColorID::WHITE));
            drawRight(g, f, std::to_string(value), x + FIGURE_RIGHT, baseline);
        };
        figure("LVL:", mExec->getLevel(), y + 69);
        figure("XP:", mExec->getExperience(), y + 84);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "drawDefault() Exception: " + platform::describe(e));
    }
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "drawDefault OUT:");
}

bool MFDExecOrder::processEventFromChild(event::VRKEvent& e) { return processTraitEvent(e, mTraitTbl.get()); }

}  // namespace vrk::ge::gui
