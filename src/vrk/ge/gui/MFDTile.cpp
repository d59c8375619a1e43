/*
 * Describes one clicked board square by picture, owner, condition and neighbours. doVisibleSetup
 * fixes the square, its owner and the skin, while drawDefault asks the square for its patent,
 * activity, quality and touching seats at each drawing. The field mCorp is working state of
 * drawDefault: it holds the owner's corporation for the title, then that of each touching seat in
 * turn, and the name helper reads whatever it holds at the moment.
 */
#include "vrk/ge/gui/MFDTile.h"

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/event/UIEvent.h"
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
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(MFDTile);

using event::UIEvent;
using id::FontID;
using id::GameColorID;
using id::ImageID;
using id::StringID;

namespace {

// Corporation seats run from 0 to 5, so the start-up owner, 6, lies outside the loop over them.
constexpr int32_t SEATS = 6;

}  // namespace

MFDTile::MFDTile() = default;

MFDTile::~MFDTile() = default;

void MFDTile::doVisibleSetup() {
    readSelection();
    mPlayer = localPlayer();
    mTile = mBoardTile ? mBoardTile->getTile() : nullptr;
    mOwner = mTile ? mTile->getOwner() : -1;
    mQLZState = QLZState::current();
    // An unowned square borrows the local player's skin for the frame; its picture stays the empty
    // square, as drawDefault tests the owner and not the skin.
    mSkin = skinOf(mOwner == -1 ? mPlayer : mOwner);
}

void MFDTile::drawPreViewable(VRK2D& g) { drawBeforeStuff(g); }

void MFDTile::drawDefault(VRK2D& g) {
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "drawDefault IN: " + idText());
    try {
        if (!mTile) return;
        const int32_t x = mX, y = mY;
        const bool ownerLine = mOwner != -1;
        // Stays null for an unowned or start-up square, or without a game state; the name helper
        // then falls back to the start-up text.
        mCorp = mOwner == -1 || mOwner == STARTUP || !mQLZState ? nullptr : mQLZState->getCorp(mOwner);
        g.setFont(font(FontID::ARIAL_BOLD_14));
        int32_t picture = ImageID::MARKET_SQ_EMPTY;
        if (mOwner != -1) {
            SessionMgr* session = Mgr::getSessionMgr();
            const bool colorBlind = session && session->getParameterBoolean("color_blind_tiles");
            // Owner pictures follow the red one in skin order: skin 2 gives the red picture's
            // number plus 2, in either set. A negative skin gives -1, and no square picture is
            // drawn.
            picture = mSkin < 0 ? -1 : (colorBlind ? ImageID::MARKET_SQ2_RED : ImageID::MARKET_SQ_RED) + mSkin;
        }
        if (VRKImage* image = picture < 0 ? nullptr : BoardTile::picture(picture)) image->draw(g, x + 3, y + 60, 0, 0);
        if (mTile->isPatented()) {
            // Drawn after the square and at the same position, so the mark lies on top of the
            // picture.
            if (VRKImage* patent = BoardTile::picture(ImageID::PATENT)) patent->draw(g, x + 3, y + 60, 0, 0);
        }
        g.setColor(platform::Color(255, 255, 255));
        // A corporation's name ends with the row bars.
        const auto corpName = [&](VRKFont* f) {
            // Cut to NAME_WIDTH using the font passed in, which must be the one set on g at that
            // moment: the title passes the 14 font, the rows the 12 font.
            return TextFit::head(f, mCorp ? mCorp->getName() : text(StringID::STARTUP), NAME_WIDTH);
        };
        if (ownerLine) g.drawString(corpName(font(FontID::ARIAL_BOLD_14)), x + TEXT_COLUMN, y + TITLE_BASELINE);
        drawShade(g, x + ROW_BAR_LEFT, y + 17, 229, 13);
        g.setColor(color(GameColorID::SHELL_TEXT));
        VRKFont* labels = font(FontID::ARIAL_BOLD_12);
        g.setFont(labels);
        const int32_t r = y + FIRST_ROW_BASELINE;
        // Activity is tested before ownership, so an inactive square gets this text even if it has
        // an owner, and no quality.
        if (!mTile->isActive()) {
            g.drawString(text(StringID::NO_MARKET_TILE), x + TEXT_COLUMN, r);
        } else if (mOwner == -1) {
            g.drawString(text(StringID::EMPTY_MARKET_TILE), x + TEXT_COLUMN, r);
        } else {
            g.drawString(text(StringID::QUALITY), x + TEXT_COLUMN, r);
            drawRight(g, font(FontID::COURIER_12), std::to_string(mTile->getQuality()), x + 225, r);
        }
        // The quality figure goes through drawRight with another font, so the label font is set
        // again for the names.
        g.setFont(labels);
        int32_t row = y + 48;
        for (int32_t p = 0; p < SEATS; ++p) {
            // The owner already stands in the title. The row moves down just for names drawn: if
            // seats 1 and 4 touch the square, they take the first and second rows without gaps.
            if (p == mOwner || !mTile->isTouchedBy(p)) continue;
            mCorp = mQLZState ? mQLZState->getCorp(p) : nullptr;
            const int32_t skin = skinOf(p);
            g.setColor(color(skin < 0 ? GameColorID::SHELL_TEXT : skin));
            g.drawString(corpName(labels), x + TEXT_COLUMN, row);
            row += ROW_STEP;
        }
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "drawDefault() Exception: " + platform::describe(e));
    }
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "drawDefault OUT: " + idText());
}

bool MFDTile::processEventFromChild(event::VRKEvent& e) {
    // Calls the container's handling directly, bypassing MFD; what that does not consume goes to
    // the parent.
    if (VContainer::processEventFromChild(e)) return true;
    return passToParent(e);
}

}  // namespace vrk::ge::gui
