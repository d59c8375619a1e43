/*
 * Turns clicks, drags, records and text lines into one fraction along a segment, and that fraction
 * back into an integer value and a thumb position. Button steps and track presses pass through
 * updateSliderValue, which stores the fraction and has calculateCoordinates move the thumb to
 * match. A drag runs the other way: restrictDrag derives the fraction from the pointer, and the
 * event that follows rounds it to a whole value. Set the range before the value, and call finish
 * last to fill in missing parts.
 */
#include "vrk/ge/gui/VSlider.h"

#include <algorithm>
#include <string_view>

#include "platform/ClassRegistry.h"
#include "platform/Numeric.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/gui/WidgetFields.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VSlider);

using event::UIEvent;
using platform::Color;
using platform::num::f2i;
using platform::num::wrapAdd;
using platform::num::wrapMul;
using platform::num::wrapSub;

namespace {

// These IDs tie the slider to its children: the set functions assign them, findParts looks them up
// and processEventFromChild compares against them. Children that come from a record need the same
// spelling.
const std::string_view kThumb = "THUMB";
const std::string_view kPrev = "PREV";
const std::string_view kNext = "NEXT";

}  // namespace

VSlider::VSlider() = default;

VSlider::~VSlider() = default;

bool VSlider::init() {
    const bool ok = VContainer::init();
    if (!ok) return false;
    mT = 0.0f;
    mIncrement = 1;
    mPageSize = 1;
    mStartRange = 0;
    mEndRange = 0;
    mThumb.reset();
    mPrev.reset();
    mNext.reset();
    mScrollbar = false;
    mBackgroundColor = Color(0, 0, 0);
    mBorderColor = Color(255, 255, 255);
    // finish takes a relative start x of -1 to mean that the default segment is still to be
    // computed.
    setSegment(-1, -1, -1, -1);
    setAttribute(OPAQUE, true);
    mPoint = util::VRKPoint();
    return ok;
}

// A child with the ID PREV or NEXT that is not a VButton casts to null, so finish treats it as
// missing.
void VSlider::findParts() {
    mThumb = getComponent(kThumb);
    mPrev = std::dynamic_pointer_cast<VButton>(getComponent(kPrev));
    mNext = std::dynamic_pointer_cast<VButton>(getComponent(kNext));
}

// Builds buttons, thumb and segment in that order, because the default segment uses the offsets
// that setThumb computes. In a 200 by 16 scroll bar b is 16: PREV sits at x 0, NEXT at 184 and the
// thumb at 16 with offsets of 8. The segment runs from (24, 8) to (176, 8), so at the far end the
// thumb covers 168 to 184 and just touches NEXT. A square slider counts as horizontal.
void VSlider::finish() {
    VContainer::finish();
    findParts();
    const bool vertical = mW < mH;
    const int32_t b = mScrollbar ? (vertical ? mW : mH) : 0;
    if (mScrollbar) {
        if (!mPrev) {
            if (vertical)
                setPrev(0, 0, mW, mW);
            else
                setPrev(0, 0, mH, mH);
        }
        if (!mNext) {
            if (vertical)
                setNext(0, mH - mW, mW, mW);
            else
                setNext(mW - mH, 0, mH, mH);
        }
    }
    if (!mThumb) {
        if (vertical)
            setThumb(0, b, mW, mW);
        else
            setThumb(b, 0, mH, mH);
    }
    // The relative start is the mark: placing the slider changes only the absolute one.
    if (mLocalX0 == -1) {
        const int32_t tx = mThumbXOffset;
        const int32_t ty = mThumbYOffset;
        if (vertical)
            setSegment(tx, ty + b, tx, mH - (ty + b));
        else
            setSegment(tx + b, ty, mW - (tx + b), ty);
    }
}

void VSlider::copy(const VComponent& source) {
    VContainer::copy(source);
    auto* other = dynamic_cast<const VSlider*>(&source);
    if (!other || other == this) return;
    // Looked up again after the base copy, so the pointers match this slider's present children. A
    // part that either side lacks, or that both share, is skipped.
    findParts();
    if (mThumb && other->mThumb && mThumb != other->mThumb) mThumb->copy(*other->mThumb);
    if (mPrev && other->mPrev && mPrev != other->mPrev) mPrev->copy(*other->mPrev);
    if (mNext && other->mNext && mNext != other->mNext) mNext->copy(*other->mNext);
    mBackgroundColor = other->mBackgroundColor;
    mBorderColor = other->mBorderColor;
    mLocalX0 = other->mLocalX0;
    mLocalY0 = other->mLocalY0;
    mLocalX1 = other->mLocalX1;
    mLocalY1 = other->mLocalY1;
    mX0 = other->mX0;
    mY0 = other->mY0;
    mX1 = other->mX1;
    mY1 = other->mY1;
    mVX = other->mVX;
    mVY = other->mVY;
    mThumbXOffset = other->mThumbXOffset;
    mThumbYOffset = other->mThumbYOffset;
    mT = other->mT;
    mDenominator = other->mDenominator;
    mStartRange = other->mStartRange;
    mEndRange = other->mEndRange;
    mIncrement = other->mIncrement;
    mPageSize = other->mPageSize;
    mScrollbar = other->mScrollbar;
    mPoint = other->mPoint;
}

// --- value ---

void VSlider::setValue(int32_t value) {
    // Between the two ends whichever is larger: an inverted range (a record may hold one)
    // maps its values onto the track as well, so the value reads back as it was set.
    value = std::clamp(value, std::min(mStartRange, mEndRange), std::max(mStartRange, mEndRange));
    // A range of 10 to 0 with value 3 gives -7 / -10, so mT is 0.7 and getValue returns 0.7 * -10
    // + 10 = 3. The cast to double avoids an integer division.
    const int32_t range = wrapSub(mEndRange, mStartRange);
    mT = range == 0 ? 0.0f : static_cast<float>(static_cast<double>(wrapSub(value, mStartRange)) / range);
}

// Since mT is stored and not the value, a setRange call changes the result: at mT 0.5, a range of
// 0 to 10 reads 5 and one of 0 to 100 reads 50.
int32_t VSlider::getValue() const {
    const float x = mT * static_cast<float>(wrapSub(mEndRange, mStartRange)) + static_cast<float>(mStartRange);
    return platform::num::roundf(x);
}

void VSlider::updateSliderValue(int32_t value) {
    // The lock covers the whole move, including the notice to the parent. setValue must precede
    // calculateCoordinates, which places the thumb from mT.
    auto lock = lockTree();
    setValue(value);
    calculateCoordinates(true);
    addUpdateRegion();
    sendToParent(UIEvent::SLIDER_MOVED);
}

// --- geometry ---

void VSlider::setSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    mLocalX0 = mX0 = x0;
    mLocalY0 = mY0 = y0;
    mLocalX1 = mX1 = x1;
    mLocalY1 = mY1 = y1;
    precalcValues();
}

// Must run after every change of the absolute ends, or computeT and the hot spot functions work
// with an old direction.
void VSlider::precalcValues() {
    mVX = wrapSub(mX1, mX0);
    mVY = wrapSub(mY1, mY0);
    mDenominator = wrapAdd(wrapMul(mVX, mVX), wrapMul(mVY, mVY));
}

void VSlider::computeT(int32_t x, int32_t y) {
    if (mDenominator == 0) {
        mT = 0.0f;
        return;
    }
    // The dot product of the segment's direction and the pointer's offset from its start, divided
    // by the squared length, is the fraction along the segment. From (24, 8) to (176, 8) with the
    // pointer at (100, 50), n is 152 * 76 = 11552, and 11552 / 23104 gives 0.5. The distance from
    // the line has no effect.
    const int32_t n = wrapAdd(wrapMul(mVX, wrapSub(x, mX0)), wrapMul(mVY, wrapSub(y, mY0)));
    const double t = static_cast<double>(n) / mDenominator;
    if (!(t >= 0.0))
        mT = 0.0f;
    else if (t > 1.0)
        mT = 1.0f;
    else
        mT = static_cast<float>(t);
}

int32_t VSlider::hotSpotX() const { return wrapAdd(mX0, f2i(mT * static_cast<float>(mVX))); }

int32_t VSlider::hotSpotY() const { return wrapAdd(mY0, f2i(mT * static_cast<float>(mVY))); }

void VSlider::calculateCoordinates(bool fromLocal) {
    // Comes first because the segment's ends are added to the slider's newly placed mX and mY.
    VContainer::calculateCoordinates(fromLocal);
    mX0 = wrapAdd(mX, mLocalX0);
    mY0 = wrapAdd(mY, mLocalY0);
    mX1 = wrapAdd(mX, mLocalX1);
    mY1 = wrapAdd(mY, mLocalY1);
    precalcValues();
    if (!mThumb) return;
    const int32_t x = wrapSub(hotSpotX(), mThumbXOffset);
    const int32_t y = wrapSub(hotSpotY(), mThumbYOffset);
    // translate takes a distance, so the present place is subtracted: a thumb at x 16 that belongs
    // at 92 moves by 76.
    mThumb->translate(wrapSub(x, mThumb->getX()), wrapSub(y, mThumb->getY()), false);
}

// Both absolute ends shift equally, so mT stays valid. The relative ends don't depend on where the
// slider stands and are left alone.
void VSlider::translate(int32_t dx, int32_t dy, bool redraw) {
    VContainer::translate(dx, dy, redraw);
    mX0 = wrapAdd(mX0, dx);
    mY0 = wrapAdd(mY0, dy);
    mX1 = wrapAdd(mX1, dx);
    mY1 = wrapAdd(mY1, dy);
    precalcValues();
    addUpdateRegion();
}

// Overwrites mT, so a caller that needs the old value must read it first. The result is a distance
// from the dragged widget's present place.
util::VRKPoint VSlider::restrictDrag(VComponent& dragged, int32_t x, int32_t y) {
    computeT(x, y);
    mPoint.x = wrapSub(wrapSub(hotSpotX(), mThumbXOffset), dragged.getX());
    mPoint.y = wrapSub(wrapSub(hotSpotY(), mThumbYOffset), dragged.getY());
    return mPoint;
}

// --- parts ---

void VSlider::setThumb(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (mThumb) remove(mThumb.get());
    auto thumb = std::make_shared<VComponent>();
    thumb->init();
    thumb->setID(std::string(kThumb));
    thumb->setLocalLocation(x, y);
    thumb->setAttribute(DRAGGABLE | DRAG_OBEYS_PARENT, true);
    thumb->setSize(w, h);
    // Halves round down, so a width of 15 gives 7. Offsets set earlier are lost here; a different
    // hot spot has to be set after the thumb is made.
    mThumbXOffset = thumb->getWidth() / 2;
    mThumbYOffset = thumb->getHeight() / 2;
    add(thumb);
    mThumb = std::move(thumb);
}

namespace {

// A step button of the slider: its ID, place, size and caption.
std::shared_ptr<VButton> makeStepButton(std::string_view id, const char* caption, int32_t x, int32_t y, int32_t w,
                                        int32_t h) {
    auto button = std::make_shared<VButton>();
    button->init();
    button->setID(std::string(id));
    button->setLocalLocation(x, y);
    button->setMainText(caption);
    button->setSize(w, h);
    button->finish();
    return button;
}

}  // namespace

void VSlider::setPrev(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Taking the old button out first avoids two children with the same ID, which findParts relies
    // on.
    if (mPrev) remove(mPrev.get());
    mPrev = makeStepButton(kPrev, "-", x, y, w, h);
    add(mPrev);
}

void VSlider::setNext(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (mNext) remove(mNext.get());
    mNext = makeStepButton(kNext, "+", x, y, w, h);
    add(mNext);
}

bool VSlider::setThumbViewable(Viewable* v) {
    if (!mThumb) return false;
    mThumb->setViewable(v);
    return true;
}

bool VSlider::setPrevViewable(Viewable* v) {
    if (!mPrev) return false;
    mPrev->setViewable(v);
    mPrev->setMainText("");
    return true;
}

bool VSlider::setNextViewable(Viewable* v) {
    if (!mNext) return false;
    mNext->setViewable(v);
    mNext->setMainText("");
    return true;
}

void VSlider::dragReset() {
    mThumb = getComponent(kThumb);
    if (!mThumb) return;
    mThumb->setAttribute(CLICKABLE, true);
    mThumb->setAttribute(DRAGGED, false);
}

// --- input ---

bool VSlider::processEventFromChild(event::VRKEvent& e) {
    // The base result is ignored, and this function returns false on every path.
    VContainer::processEventFromChild(e);
    auto* ui = dynamic_cast<UIEvent*>(&e);
    auto* source = ui ? dynamic_cast<VComponent*>(ui->getSource()) : nullptr;
    if (!source) return false;
    if (ui->getID() == UIEvent::COMPONENT_SELECT) {
        // An absent ID equals neither constant. At 98 in a range of 0 to 100 with an increment of
        // 5, NEXT asks for 103 and setValue holds it at 100.
        const std::optional<std::string>& id = source->getID();
        if (id == kPrev)
            updateSliderValue(wrapSub(getValue(), mIncrement));
        else if (id == kNext)
            updateSliderValue(wrapAdd(getValue(), mIncrement));
    } else if (ui->getID() == UIEvent::COMPONENT_DRAGGED && source == mThumb.get()) {
        // restrictDrag can leave mT between two values; reading the value and setting it again
        // snaps it. In a range of 0 to 4, an mT of 0.3 reads as 1 and becomes 0.25.
        updateSliderValue(getValue());
        sendToParent(UIEvent::SLIDER_MOVED);
    }
    return false;
}

void VSlider::mousePressed(const platform::MouseEvent& e) {
    VContainer::mousePressed(e);
    if (!mThumb) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "mousePressed(): slider " + idText() + " has no thumb");
        return;
    }
    // Read before restrictDrag replaces mT, or the page would be counted from the pointer's place.
    const int32_t value = getValue();
    const util::VRKPoint d = restrictDrag(*mThumb, e.x, e.y);
    // A press that projects exactly onto the hot spot gives (0, 0) and pages forward. From 50 with
    // a page of 10, the result is 40 or 60.
    updateSliderValue(d.x < 0 || d.y < 0 ? wrapSub(value, mPageSize) : wrapAdd(value, mPageSize));
}

std::shared_ptr<VComponent> VSlider::componentAt(int32_t x, int32_t y) {
    if (auto hit = VContainer::componentAt(x, y)) return hit;
    // contains is given a point relative to the slider, hence the subtraction.
    if (!getAttribute(CLICKABLE) || getAttribute(DRAGGED) || !VComponent::contains(wrapSub(x, mX), wrapSub(y, mY)))
        return nullptr;
    dragReset();
    return self();
}

// --- drawing ---

void VSlider::drawViewable(VRK2D& g) {
    if (!mViewable) {
        drawDefault(g);
        return;
    }
    // A picture 10 high in a slider 16 high starts 3 pixels down; a taller picture starts above
    // the top edge.
    mViewable->draw(g, mX, mY + (mH - mViewable->getHeight()) / 2, mAttributes.load(std::memory_order_relaxed), 0);
}

void VSlider::drawDefault(VRK2D& g) {
    // The fill goes first, since it would otherwise cover the outline.
    g.setColor(mBackgroundColor);
    g.fillRect(mX, mY, mW, mH);
    g.setColor(mBorderColor);
    // The outline covers one pixel more than its size: it stays inside the slider.
    g.drawRect(mX, mY, mW - 1, mH - 1);
}

// --- record and text form ---

void VSlider::writeResource(io::VRKDataOutputStream& out) {
    VContainer::writeResource(out);
    if (out.hasFailed()) return;
    SerialGuard::write(out, CNAME, true, 0, "writeResource() Exception: ", [&] {
        // The order and types must match readResource. The value is stored as a whole number, so a
        // fraction between two values is not kept.
        out.writeInt(mStartRange);
        out.writeInt(mEndRange);
        out.writeInt(getValue());
        out.writeInt(wrapSub(mX0, mX));
        out.writeInt(wrapSub(mY0, mY));
        out.writeInt(wrapSub(mX1, mX));
        out.writeInt(wrapSub(mY1, mY));
        out.writeInt(mThumbXOffset);
        out.writeInt(mThumbYOffset);
        out.writeBoolean(mScrollbar);
        out.writeInt(mIncrement);
        out.writeInt(mPageSize);
        out.writeInt(static_cast<int32_t>(mBackgroundColor.toARGB()));
        out.writeInt(static_cast<int32_t>(mBorderColor.toARGB()));
    });
}

void VSlider::readResource(io::VRKDataInputStream& in) {
    VContainer::readResource(in);
    if (in.hasFailed()) return;
    findParts();
    SerialGuard::read(in, CNAME, true, 0, "readResource() Exception: ", [&] {
        // Holds the two range ends, the value, the four segment ends and the two thumb offsets.
        // Everything is read into locals first, so a read that throws midway leaves the matching
        // members unchanged.
        int32_t fields[9];
        for (int32_t& f : fields) f = in.readInt();
        const bool scrollbar = in.readBoolean();
        const int32_t increment = in.readInt();
        const int32_t pageSize = in.readInt();
        const Color background = Color::fromRGB(in.readInt());
        const Color border = Color::fromRGB(in.readInt());
        // The range must be in place before setValue clamps: against 0 to 0, a value of 50 would
        // become 0.
        setRange(fields[0], fields[1]);
        setValue(fields[2]);
        setSegment(fields[3], fields[4], fields[5], fields[6]);
        mThumbXOffset = fields[7];
        mThumbYOffset = fields[8];
        mScrollbar = scrollbar;
        mIncrement = increment;
        mPageSize = pageSize;
        mBackgroundColor = background;
        mBorderColor = border;
    });
    // finish depends on the scroll-bar flag, offsets and segment just read, so it runs after them
    // and only on success.
    if (!in.hasFailed()) finish();
}

bool VSlider::parseResourceLine(const std::string& line, int32_t a, int32_t b) {
    util::VRKStringTokenizer tokens(line);
    if (!tokens.hasMoreTokens()) return false;
    const std::string first = tokens.nextToken();
    if (first == ".set_value") {
        setValue(nextInt(tokens));
        tokens.requireEnd(first);
        return true;
    }
    if (VContainer::parseResourceLine(line, a, b)) return true;
    const std::string key = first.substr(1);
    const auto part = [&](void (VSlider::*make)(int32_t, int32_t, int32_t, int32_t),
                          bool (VSlider::*picture)(Viewable*)) {
        int32_t place[4];
        for (int32_t& p : place) p = nextInt(tokens);
        (this->*make)(place[0], place[1], place[2], place[3]);
        // The picture has to follow the part, because the picture functions do nothing without
        // one.
        if (tokens.hasMoreTokens()) (this->*picture)(parseViewable(tokens));
    };
    if (key == "set_range") {
        // Read in its own statement, because C++ does not fix the order in which two calls in one
        // argument list run.
        const int32_t start = nextInt(tokens);
        setRange(start, nextInt(tokens));
    } else if (key == "set_increment") {
        mIncrement = nextInt(tokens);
    } else if (key == "set_page_size") {
        mPageSize = nextInt(tokens);
    } else if (key == "set_segment") {
        int32_t ends[4];
        for (int32_t& end : ends) end = nextInt(tokens);
        setSegment(ends[0], ends[1], ends[2], ends[3]);
    } else if (key == "set_thumb_offset") {
        // A later ".set_thumb" line replaces these offsets with the new thumb's centre.
        mThumbXOffset = nextInt(tokens);
        mThumbYOffset = nextInt(tokens);
    } else if (key == "set_scrollbar") {
        setScrollbar();
    } else if (key == "set_background_color") {
        mBackgroundColor = WidgetFields::nextColor(tokens);
    } else if (key == "set_border_color") {
        mBorderColor = WidgetFields::nextColor(tokens);
    } else if (key == "set_thumb") {
        part(&VSlider::setThumb, &VSlider::setThumbViewable);
    } else if (key == "set_prev") {
        part(&VSlider::setPrev, &VSlider::setPrevViewable);
    } else if (key == "set_next") {
        part(&VSlider::setNext, &VSlider::setNextViewable);
    } else {
        return false;
    }
    tokens.requireEnd(first);
    return true;
}

}  // namespace vrk::ge::gui
