/*
 * Paints the status overlay of a button that shows an executive. Each drawPostViewable call reads
 * the executive's flags afresh, so a changed flag shows at the next redraw. init drops the link,
 * so setExec has to come after it.
 */
#include "vrk/ge/gui/ExecButton.h"

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(ExecButton);

using id::GameColor;
using id::GameColorID;
using id::StringID;

ExecButton::ExecButton() = default;

ExecButton::~ExecButton() = default;

void ExecButton::setExec(Executive* exec) { mExec = exec; }

bool ExecButton::init() {
    if (!VComponent::init()) return false;
    mExec = nullptr;
    return true;
}

void ExecButton::drawPostViewable(VRK2D& g) {
    // Without an executive the highlight is skipped too, even when its attribute is set.
    if (!mExec) return;
    try {
        const struct {
            bool set;
            int32_t text;
        } marks[] = {
            {mExec->isBlackmailed(), StringID::BLACKMAILED},
            {mExec->isBribed(), StringID::BRIBED},
            {mExec->isKidnapped(), StringID::KIDNAPPED},
        };
        FontMgr* fonts = Mgr::getFontMgr();
        VRKFont* font = fonts ? fonts->get(id::FontID::ARIAL_12) : nullptr;
        g.setFont(font);
        const int32_t left = mX + BAR_LEFT;
        int32_t top = mY + BAR_TOP;
        for (const auto& mark : marks) {
            // An unset mark leaves no gap, since top moves only after a drawn bar: three set marks
            // start at mY + 103, 90 and 77, a lone one at mY + 103.
            if (!mark.set) continue;
            MFD::drawShade(g, left, top, BAR_WIDTH, BAR_HEIGHT);
            const std::string text = util::StrMgr::get(mark.text).value_or("");
            g.setFont(font);
            g.setColor(GameColor::get(GameColorID::SHELL_TEXT));
            // Text 50 wide starts at left + (110 - 50) / 2 = left + 30; without a font the width
            // counts as 0, giving left + 55.
            g.drawString(text, left + (BAR_WIDTH - (font ? font->stringWidth(text) : 0)) / 2, top + BAR_HEIGHT);
            top -= BAR_HEIGHT;
        }
        if (getAttribute(HIGHLIGHTED)) {
            if (VRKImage* highlight = BoardTile::picture(id::ImageID::HIGHLIGHT_EXEC)) highlight->draw(g, mX, mY, 0, 0);
        }
    } catch (const std::exception& e) {
        // The exception stops here, so the caller's drawing goes on and bars already drawn stay.
        VRK_DEBUG(CNAME, 0, "drawPostViewable() Exception: " + platform::describe(e));
    }
}

}  // namespace vrk::ge::gui
