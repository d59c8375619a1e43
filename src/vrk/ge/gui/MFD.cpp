/*
 * Common base code for panels that show the selected building, company or board tile: lookups,
 * drawing helpers, the frame, and a set of trait labels. doVisibleSetup reads the selection and
 * works out player, skin and layer; drawBeforeStuff and the trait code then rely on those fields.
 * fillTraitLabels stores a trait number as each label's value, and processTraitEvent uses that
 * value to show help when the mouse is over the label. Lookups accept a missing screen or manager
 * and give null, -1 or a default instead.
 */
#include "vrk/ge/gui/MFD.h"

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(MFD);

using event::UIEvent;
using id::GameColorID;

MFD::MFD() = default;

MFD::~MFD() = default;

// ---- Shared helpers ------------------------------------------------------------------------

GameScreenLink* MFD::game() { return GameScreenLink::current(); }

int32_t MFD::localPlayer() { return BoardTile::localPlayer(); }

int32_t MFD::currentPhase() {
    PhaseMgr* phases = Mgr::getPhaseMgr();
    return phases ? phases->getCurrentPhase() : -1;
}

int32_t MFD::skinOf(int32_t player) { return BoardTile::skinOf(player, CNAME); }

const platform::Color& MFD::color(int32_t gameColorId) { return id::GameColor::get(gameColorId); }

VRKFont* MFD::font(int32_t fontId) {
    FontMgr* fonts = Mgr::getFontMgr();
    return fonts ? fonts->get(fontId) : nullptr;
}

std::string MFD::text(int32_t stringId) { return util::StrMgr::get(stringId).value_or(""); }

// A missing font measures 0, so drawRight would then start the text at the right edge itself.
int32_t MFD::widthOf(VRKFont* font, const std::string& s) { return font ? font->stringWidth(s) : 0; }

void MFD::drawRight(VRK2D& g, VRKFont* font, const std::string& s, int32_t right, int32_t baseline) {
    g.setFont(font);
    // The text ends at the given edge: a string 30 wide with right at 500 starts at 470.
    g.drawString(s, right - widthOf(font, s), baseline);
}

void MFD::drawShadowed(VRK2D& g, VRKFont* font, const std::string& s, int32_t x, int32_t y,
                       const platform::Color& colour, int32_t dx, int32_t dy) {
    g.setFont(font);
    g.setColor(color(GameColorID::BLACK));
    // The black copy goes first, offset by dx and dy, so that the coloured text lies on top of it.
    g.drawString(s, x + dx, y + dy);
    g.setColor(colour);
    g.drawString(s, x, y);
}

void MFD::drawShade(VRK2D& g, int32_t x, int32_t y, int32_t w, int32_t h) {
    g.setColor(color(GameColorID::BLACK));
    g.setOpacity(50);
    g.fillRect(x, y, w, h);
    // Opacity is state of the graphics object; without this reset whatever is drawn next would be
    // half transparent too.
    g.setOpacity(100);
}

// ---- Set-up and frame ----------------------------------------------------------------------

GameScreenLink* MFD::readSelection() {
    // Without a current screen all three selections become null, so nothing from an earlier
    // selection lingers.
    GameScreenLink* screen = game();
    mBuilding = screen ? screen->getSelectedBuilding() : nullptr;
    mCompany = screen ? screen->getSelectedCompany() : nullptr;
    mBoardTile = screen ? screen->getSelectedBoardTile() : nullptr;
    return screen;
}

void MFD::doVisibleSetup() {
    GameScreenLink* screen = readSelection();
    mQLZState = QLZState::current();
    // Set before the skin is chosen, which may use it, and read again by fillTraitLabels to decide
    // which traits are visible.
    mPlayer = localPlayer();
    const int32_t owner = mBoardTile ? mBoardTile->getOwner() : -1;
    // With no tile, or a tile without an owner, the panel takes the local player's skin. Otherwise
    // the selected company's owner decides, and the tile's owner only when no company is selected.
    if (owner == -1)
        mSkin = skinOf(mPlayer);
    else
        mSkin = skinOf(mCompany ? mCompany->getOwner() : owner);
    mLayer = screen ? screen->getLayer() : GameScreenLink::LAYER_CORP;
}

void MFD::drawBeforeStuff(VRK2D& g) {
    // A negative skin can't be used as a colour, so the frame is left out entirely.
    if (mSkin < 0) return;
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "drawPreViewable IN:");
    // The shade comes first so that the frame's lines are drawn over it at full opacity.
    drawShade(g, 439, 494, 61, 99);
    g.setColor(color(id::IdIndex::darkColor(mSkin)));
    g.drawPolyline(mBoxLineX, mBoxLineY, mBoxLinePoints);
    g.drawPolyline(mInfoLineX, mInfoLineY, mInfoLinePoints);
    drawSmallCircle(g, 436, 491, 5);
    drawSmallCircle(g, 734, 479, 5);
    g.setColor(color(mSkin));
    g.drawPolyline(mInfoLine2X, mInfoLine2Y, mInfoLine2Points);
    drawSmallCircle(g, 502, 491, 5);
    drawBang(g, 503, 478);
    g.drawRect(742, 568, 52, 26);
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "drawPreViewable OUT:");
}

// A square outline of side s without its four corner pixels. At (436,491) with s 5, the top runs
// from x 437 to 439 and the left side from y 492 to 494.
void MFD::drawSmallCircle(VRK2D& g, int32_t x, int32_t y, int32_t s) {
    g.drawLine(x + 1, y, x + s - 2, y);
    g.drawLine(x + 1, y + s - 1, x + s - 2, y + s - 1);
    g.drawLine(x, y + 1, x, y + s - 2);
    g.drawLine(x + s - 1, y + 1, x + s - 1, y + s - 2);
}

// A bar of nine rows, two empty rows, then a dot one row high: from y 478 the bar ends at 486 and
// the dot is at 489.
void MFD::drawBang(VRK2D& g, int32_t x, int32_t y) {
    g.fillRect(x, y, 3, 9);
    g.drawLine(x, y + 11, x + 2, y + 11);
}

// The corners are diagonals of c pixels, not arcs. With x 0, w 20 and c 4 the top edge runs from 4
// to 15, and the diagonals meet its ends from (0,4) and (19,4).
void MFD::drawRoundRect(VRK2D& g, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c) {
    g.drawLine(x, y + c, x, y + h - c - 1);
    g.drawLine(x + c, y, x + w - c - 1, y);
    g.drawLine(x + w - 1, y + c, x + w - 1, y + h - c - 1);
    g.drawLine(x + c, y + h - 1, x + w - c - 1, y + h - 1);
    g.drawLine(x, y + c, x + c, y);
    g.drawLine(x, y + h - c - 1, x + c, y + h - 1);
    g.drawLine(x + w - c - 1, y, x + w - 1, y + c);
    g.drawLine(x + w - c - 1, y + h - 1, x + w - 1, y + h - c - 1);
}

// ---- Trait labels and events ---------------------------------------------------------------

std::vector<std::shared_ptr<VTextComponent>> MFD::traitLabels() const {
    std::vector<std::shared_ptr<VTextComponent>> labels;
    for (const auto& child : getComponents()) {
        if (static_cast<int32_t>(labels.size()) == TRAIT_LABELS) break;
        auto label = std::dynamic_pointer_cast<VTextComponent>(child);
        // rfind with position 0 tests for a prefix. Labels are taken in child order, which decides
        // the order in which traits fill them.
        if (label && label->getID() && label->getID()->rfind("TRAIT", 0) == 0) labels.push_back(std::move(label));
    }
    return labels;
}

void MFD::fillTraitLabels(const util::StrTbl* traits) {
    const auto labels = traitLabels();
    size_t n = 0;
    if (mExec) {
        for (const auto& trait : mExec->getTraits()) {
            if (n == labels.size()) break;
            // Skipping here leaves n alone, so hidden traits make no gap among the labels.
            if (!trait || !trait->isVisibleTo(mPlayer)) continue;
            const int32_t t = trait->getTraitNum();
            labels[n]->setText(traits ? traits->get(t) : std::nullopt);
            labels[n]->setValue(t);
            ++n;
        }
    }
    // Clears the labels left over, so that traits of an executive shown before disappear; the
    // value -1 tells showTraitHelp there is nothing to explain.
    for (; n < labels.size(); ++n) {
        labels[n]->setText(std::string());
        labels[n]->setValue(-1);
    }
}

void MFD::showTraitHelp(const util::StrTbl* traits, const VComponent& label) const {
    const int32_t t = label.getValue();
    if (t == -1 || !mExec || !traits) return;
    // The help text sits TRAIT_HELP_OFFSET above the trait's own string, and the executive's value
    // for the trait is passed along as decimal text.
    GameScreenLink::setHelp(traits->get(t + TRAIT_HELP_OFFSET, std::to_string(mExec->getTraitValue(t))).value_or(""));
}

bool MFD::processTraitEvent(event::VRKEvent& e, const util::StrTbl* traits) {
    // An event the container has handled stops here, with neither help nor a call to the parent.
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    switch (ui->getID()) {
        case UIEvent::MOUSE_OVER: {
            const auto* source = dynamic_cast<VComponent*>(ui->getSource());
            if (source && source->getID() && source->getID()->rfind("TRAIT", 0) == 0) showTraitHelp(traits, *source);
            // Mouse-over and mouse-off change only the help text; they return false and aren't
            // passed to the parent.
            return false;
        }
        case UIEvent::MOUSE_OFF: GameScreenLink::setHelp(""); return false;
        default: return passToParent(e);
    }
}

bool MFD::passToParent(event::VRKEvent& e) {
    auto* ui = dynamic_cast<UIEvent*>(&e);
    // Visibility events stay with this panel, so the parent doesn't take a child's showing or
    // hiding for its own.
    if (!ui || ui->getID() == UIEvent::VISIBLE_ON || ui->getID() == UIEvent::VISIBLE_OFF) return false;
    std::shared_ptr<VContainer> parent = getParent();
    return parent && parent->processEventFromChild(e);
}

std::shared_ptr<VComponent> MFD::componentAt(int32_t x, int32_t y) {
    std::shared_ptr<VComponent> hit = VContainer::componentAt(x, y);
    // A point that meets only the panel itself counts as no hit; only its children can be found.
    return hit.get() == this ? nullptr : hit;
}

}  // namespace vrk::ge::gui
