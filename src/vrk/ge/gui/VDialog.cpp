/*
 * Runs a framed dialog: draws it, routes its children's events, closes it and saves its frame. A
 * click enters processEventFromChild; one from a closing child goes to close(), whose hide() sends
 * a VISIBLE_OFF back through processEventFromChild to the parent before the receiver gets the
 * click. The frame has two levels: the class-wide ids in sDefaults, written by the setters, the
 * record or the text line, and this dialog's own picture pointers, which drawViewable uses. A
 * changed default shows in a dialog once its useDefaults() runs.
 */
#include "vrk/ge/gui/VDialog.h"

#include <algorithm>

#include "platform/ClassRegistry.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FramePiece.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VDialog);

using event::UIEvent;

// One -1 per piece. An entry left out would start at 0, which registryImage looks up as an id
// instead of taking it as none.
std::array<std::atomic<int32_t>, VDialog::PIECE_COUNT> VDialog::sDefaults{-1, -1, -1, -1, -1, -1, -1, -1};

namespace {

// The registry's image of the id; none without a registry or for an id it lacks.
Viewable* registryImage(int32_t id) {
    const ImageMgr* images = Mgr::getImageMgr();
    return images && id >= 0 ? images->getImage(id) : nullptr;
}

}  // namespace

Viewable* VDialog::getPiece(Piece piece) const {
    switch (piece) {
        case UPPER_LEFT: return mUL;
        case UPPER_RIGHT: return mUR;
        case LOWER_LEFT: return mLL;
        case LOWER_RIGHT: return mLR;
        case LEFT_BORDER: return mLB;
        case RIGHT_BORDER: return mRB;
        case BOTTOM_BORDER: return mBB;
        case TOP_BORDER: return mUB;
        default: return nullptr;
    }
}

// Out-of-range pieces are ignored, so PIECE_COUNT can't write past the array. The id isn't checked
// here; one the registry lacks becomes no picture in useDefaults().
void VDialog::setDefault(Piece piece, int32_t imageID) {
    if (piece >= 0 && piece < PIECE_COUNT) sDefaults[static_cast<size_t>(piece)].store(imageID);
}

void VDialog::setDefaults(const FrameIDs& ids) {
    for (int32_t p = 0; p < PIECE_COUNT; ++p) setDefault(static_cast<Piece>(p), ids[static_cast<size_t>(p)]);
}

VDialog::FrameIDs VDialog::getDefaults() {
    FrameIDs ids{};
    for (size_t p = 0; p < ids.size(); ++p) ids[p] = sDefaults[p].load();
    return ids;
}

// Works from one copy of the ids and goes through the virtual setters, so a subclass that
// overrides one sees its piece. All eight are replaced: an id of -1 also clears a picture set by
// hand.
void VDialog::useDefaults() {
    const FrameIDs ids = getDefaults();
    setUpperLeft(registryImage(ids[UPPER_LEFT]));
    setUpperRight(registryImage(ids[UPPER_RIGHT]));
    setLowerLeft(registryImage(ids[LOWER_LEFT]));
    setLowerRight(registryImage(ids[LOWER_RIGHT]));
    setLeftBorder(registryImage(ids[LEFT_BORDER]));
    setRightBorder(registryImage(ids[RIGHT_BORDER]));
    setBottomBorder(registryImage(ids[BOTTOM_BORDER]));
    setTopBorder(registryImage(ids[TOP_BORDER]));
}

void VDialog::setText(const std::optional<std::string>& text) {
    if (auto* child = dynamic_cast<VTextComponent*>(getComponent(idText() + ":TEXT").get())) child->setText(text);
}

// In dialog "CHEAT" the child "CHEAT:OK*" is cut to "OK*" and closes, while "CHEAT:OK" doesn't.
// Cutting the prefix first keeps a '*' in the dialog's own ID from turning its children into
// closing ones.
bool VDialog::isClosingChild(const VComponent& child) const {
    const std::optional<std::string>& id = child.getID();
    if (!id) return false;
    std::string_view own = *id;
    const std::string prefix = idText() + ":";
    if (mID && own.starts_with(prefix)) own.remove_prefix(prefix.size());
    return own.find('*') != std::string_view::npos;
}

// The event is destroyed on both paths, also when a handler throws, and the exception goes on to
// the caller. The rectangle is marked last, so not when the event failed.
void VDialog::hide() {
    auto off = UIEvent::create(this, UIEvent::VISIBLE_OFF);
    try {
        processEventFromChild(*off);
    } catch (...) {
        off->destroy();
        throw;
    }
    off->destroy();
    if (mDisplayBuffer) mDisplayBuffer->addUpdateRegion(mX, mY, mW, mH);
}

void VDialog::close(event::VRKEvent& select) {
    // Held until the end: the manager may drop the dialog while it closes.
    auto keep = self();
    hide();
    if (auto receiver = getCameFrom()) receiver->processEventFromChild(select);
}

bool VDialog::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    // close() comes back into this method through hide() while the lock is held, so lockTree() has
    // to let the same thread lock again.
    auto lock = lockTree();
    auto parent = getParent();
    switch (ui->getID()) {
        case UIEvent::COMPONENT_SELECT:
            if (auto* source = dynamic_cast<VComponent*>(ui->getSource()); source && isClosingChild(*source)) close(e);
            break;
        case UIEvent::VISIBLE_ON:
            if (parent && !parent->getAttribute(VISIBLE)) parent->processEventFromChild(e);
            break;
        case UIEvent::VISIBLE_OFF:
            if (parent) parent->processEventFromChild(e);
            break;
        default:
            break;
    }
    return false;
}

void VDialog::notifySelectedObject(bool selected, int32_t slot) {
    if (slot == SO_KEY_LISTENER) return;
    VContainer::notifySelectedObject(selected, slot);
}

// Leaves the opacity at 100 whatever it was on entry, so the frame pieces drawn next don't inherit
// the panel's 92.
void VDialog::drawPanel(VRK2D& g, int32_t x, int32_t y, int32_t w, int32_t h) {
    g.setColor(id::GameColor::get(id::GameColorID::BLACK));
    g.setOpacity(PANEL_OPACITY);
    g.fillRect(x, y, w, h);
    g.setOpacity(100);
}

std::pair<int64_t, int64_t> VDialog::stepsInView(int64_t origin, int64_t count, int64_t extent, int64_t clipFrom,
                                                 int64_t clipTo) {
    // Piece i spans [origin + i * BORDER_STEP, + extent): those before first end at or
    // before clipFrom, those from end on start at or after clipTo (one piece more at each
    // end at most).
    const int64_t first = std::max<int64_t>(0, (clipFrom - extent - origin) / BORDER_STEP);
    // With origin 15, count 10, extent 50 and the clip [200, 300), first = 135 / 50 = 2 and end =
    // min(10, 285 / 50 + 1) = 6: pieces 2 to 5 are drawn, though piece 2 ends at 165 and is the
    // spare one. A negative count puts end below first, so the caller's loop doesn't run.
    const int64_t end = std::min<int64_t>(count, std::max<int64_t>(0, (clipTo - origin) / BORDER_STEP + 1));
    return {first, end};
}

void VDialog::drawViewable(VRK2D& g) {
    const int32_t ix = mX + PANEL_LEFT;
    const int32_t iy = mY + PANEL_TOP;
    // A dialog 400 wide gets a panel of 400 - 15 - 20 = 365 and 365 / 50 = 7 border pieces along
    // top and bottom, starting 0 to 300 pixels from ix.
    const int32_t iw = mW - PANEL_LEFT - RAIL;
    const int32_t ih = mH - PANEL_TOP - RAIL;
    drawPanel(g, ix, iy, iw, ih);
    // Only the pieces that can reach the clip: a dialog of any size (a resource file may
    // give one) costs the pieces in view.
    const auto [xFirst, xEnd] = stepsInView(ix, iw / BORDER_STEP, std::max(FramePiece::width(mUB), FramePiece::width(mBB)),
                                            g.getClipLeft(), g.getClipRight());
    for (int64_t step = xFirst; step < xEnd; ++step) {
        const auto k = static_cast<int32_t>(step * BORDER_STEP);
        FramePiece::draw(g, mUB, ix + k, iy - FramePiece::height(mUB) + 6);
        FramePiece::draw(g, mBB, ix + k, iy + ih - 7);
    }
    const auto [yFirst, yEnd] = stepsInView(iy, ih / BORDER_STEP, std::max(FramePiece::height(mLB), FramePiece::height(mRB)),
                                            g.getClipTop(), g.getClipBottom());
    for (int64_t step = yFirst; step < yEnd; ++step) {
        const auto k = static_cast<int32_t>(step * BORDER_STEP);
        FramePiece::draw(g, mLB, ix - FramePiece::width(mLB) + 7, iy + k);
        FramePiece::draw(g, mRB, ix + iw - 5, iy + k);
    }
    // The corners come last so that they lie over the ends of the border rows. They are placed
    // from the dialog's outer edges, not the panel's.
    FramePiece::draw(g, mUL, mX, mY);
    FramePiece::draw(g, mUR, mX + mW - FramePiece::width(mUR), mY);
    FramePiece::draw(g, mLR, mX + mW - FramePiece::width(mLR), mY + mH - FramePiece::height(mLR));
    FramePiece::draw(g, mLL, mX, mY + mH - FramePiece::height(mLL));
}

void VDialog::writeResource(io::VRKDataOutputStream& out) {
    const std::string prefix = idText() + ":";
    for (const auto& child : getComponents()) {
        const std::optional<std::string>& id = child->getID();
        if (id && id->find(':') == std::string::npos) child->setID(prefix + *id);
    }
    VContainer::writeResource(out);
    if (out.hasFailed()) return;
    SerialGuard::write(out, CNAME, true, 0, "writeResource() Exception: ", [&] {
        // What is saved is the class-wide set, not this dialog's own pictures, and in Piece order:
        // reordering the enum would change the record.
        for (int32_t id : getDefaults()) out.writeInt(id);
    });
}

void VDialog::readResource(io::VRKDataInputStream& in) {
    VContainer::readResource(in);
    if (!in.hasFailed()) {
        SerialGuard::read(in, CNAME, true, 0, "readResource() Exception: ", [&] {
            FrameIDs ids{};
            for (int32_t& id : ids) id = in.readInt();
            // Only a whole set is taken.
            for (int32_t p = 0; p < PIECE_COUNT; ++p)
                if (ids[static_cast<size_t>(p)] != -1) setDefault(static_cast<Piece>(p), ids[static_cast<size_t>(p)]);
        });
    }
    useDefaults();
}

bool VDialog::parseResourceLine(const std::string& line, int32_t a, int32_t b) {
    if (VComponent::parseResourceLine(line, a, b)) return true;
    util::VRKStringTokenizer tokens(line);
    if (!tokens.hasMoreTokens() || tokens.nextToken() != ".set_default_frame") return false;
    FrameIDs ids{};
    const ImageMgr* images = Mgr::getImageMgr();
    // All eight keys and the end of the line are checked before setDefaults(), so a bad line
    // throws with the defaults untouched. Without a registry, any key but "none" throws.
    for (int32_t& id : ids) {
        if (!tokens.hasMoreTokens()) throw ResourceParseException("The dialog frame needs eight images.");
        const std::string key = tokens.nextToken();
        id = key == "none" ? -1 : (images ? images->getImageID(key) : -1);
        if (key != "none" && !registryImage(id)) throw ResourceParseException("The image " + key + " doesn't exist.");
    }
    tokens.requireEnd(".set_default_frame");
    setDefaults(ids);
    useDefaults();
    return true;
}

}  // namespace vrk::ge::gui
