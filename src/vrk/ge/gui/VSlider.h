#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Color.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::gui {

class VButton;

// The slider and scroll bar: a thumb that runs along a straight segment inside the widget,
// and, in the scroll-bar form, a step button at each end. The thumb's place on the segment
// is the fraction mT (0 at the segment's start, 1 at its end), and the value is mT mapped
// onto the integer range [mStartRange, mEndRange] and rounded half up; mT is the one
// source of truth (the widget's own value field is not used).
//
// Parts: the children with the IDs "THUMB" (a plain draggable widget), "PREV" and "NEXT"
// (push buttons); finish() makes the missing ones, and a record or a widget source may
// bring its own. Moves: "PREV" and "NEXT" step the value by mIncrement, a press on the
// track pages it by mPageSize towards the pointer (from the value before the move), and a
// drag projects the pointer onto the segment and snaps the thumb to the nearest value.
// Every move ends in updateSliderValue, which places the thumb, redraws the slider and
// sends SLIDER_MOVED (the slider as source) to the parent; a drag step sends it twice.
// Programs set the value with updateSliderValue (or setValue, which moves and tells
// nothing). The slider takes no keys.
//
// Geometry: the segment's ends are kept relative (mLocalX0 ...) and absolute (mX0 ...); the
// absolute ones, the direction (mVX, mVY) and its squared length are derived by
// calculateCoordinates(true) and kept by translate. A segment of length 0 puts every
// projection at the start. restrictDrag answers a copy of one member point: dragging
// allocates nothing.
//
// Threads: no lock of its own. Input reaches it under the display buffer's graphics lock;
// updateSliderValue takes that lock itself, for screens that call it from the clock thread.
class VSlider : public VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VSlider")
    static constexpr const char* CNAME = "VSlider";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = -1;

    VSlider();
    ~VSlider() override;

    using VContainer::init;
    using VContainer::translate;
    // The container's init (false ends it); mT 0, increment and page size 1, the range 0 to
    // 0, no parts, not a scroll bar, a black track with a white border, no segment (the
    // segment (-1, -1, -1, -1)), OPAQUE.
    bool init() override;
    // The default layout of what is missing. Vertical when narrower than high. The button
    // size b is the width (vertical) or height (horizontal) in the scroll-bar form, else 0.
    // Scroll-bar form: "PREV" at the start and "NEXT" at the end, b by b. The thumb: b by b
    // right after "PREV" (at 0 without buttons). The segment, when none is set: through the
    // thumb's hot spot, from just after "PREV" to just before "NEXT".
    void finish() override;
    // The container's copy, then the parts copied from the other's parts (their own copy),
    // then every field of the slider.
    void copy(const VComponent& source) override;

    // mT from the value, clamped into the range (between its two ends, also when the start
    // is the larger); 0 for an empty range. Nothing is moved, drawn or sent.
    void setValue(int32_t value) override;
    // The value at mT: mT * (end - start) + start in single precision, rounded half up.
    int32_t getValue() const override;
    // setValue, the thumb placed, the slider redrawn, SLIDER_MOVED to the parent.
    virtual void updateSliderValue(int32_t value);

    // Plain fields: setRange neither clamps nor moves the thumb.
    virtual void setRange(int32_t start, int32_t end) {
        mStartRange = start;
        mEndRange = end;
    }
    virtual int32_t getStartRange() const { return mStartRange; }
    virtual int32_t getEndRange() const { return mEndRange; }
    virtual void setIncrement(int32_t increment) { mIncrement = increment; }
    virtual int32_t getIncrement() const { return mIncrement; }
    virtual void setPageSize(int32_t pageSize) { mPageSize = pageSize; }
    virtual int32_t getPageSize() const { return mPageSize; }
    virtual float getT() const { return mT; }
    // The scroll-bar form (a record alone can clear it).
    virtual void setScrollbar() { mScrollbar = true; }
    bool isScrollbar() const { return mScrollbar; }
    // The default track's fill and outline (they hide the widget's own background colour,
    // which the slider leaves to the base drawing).
    virtual void setBackgroundColor(platform::Color color) { mBackgroundColor = color; }
    virtual void setBorderColor(platform::Color color) { mBorderColor = color; }

    // Both the relative and the absolute ends; the absolute ones become right at the next
    // calculateCoordinates(true). (-1, -1, -1, -1) is the mark of no segment.
    virtual void setSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // The parts, made at the relative place and size and added; a part of the same role is
    // taken out first. The thumb is DRAGGABLE and DRAG_OBEYS_PARENT, its hot spot its
    // centre; the buttons show "-" and "+" until they get a picture.
    virtual void setThumb(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void setPrev(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void setNext(int32_t x, int32_t y, int32_t w, int32_t h);
    // The part's picture (a button's caption becomes ""); false without that part.
    virtual bool setThumbViewable(Viewable* v);
    virtual bool setPrevViewable(Viewable* v);
    virtual bool setNextViewable(Viewable* v);
    std::shared_ptr<VComponent> getThumb() const { return mThumb; }
    std::shared_ptr<VButton> getPrev() const { return mPrev; }
    std::shared_ptr<VButton> getNext() const { return mNext; }
    // The thumb found again by ID, CLICKABLE and not DRAGGED.
    virtual void dragReset();

    // The container's placement, then the absolute segment from the relative one, and the
    // thumb moved (without redrawing) to its place from mT.
    void calculateCoordinates(bool fromLocal) override;
    // The container's move, then the absolute segment with it; the slider is redrawn.
    void translate(int32_t dx, int32_t dy, bool redraw) override;
    // The step of a dragged thumb with the pointer at (x, y): mT from the pointer's
    // projection onto the segment, and the move that puts the thumb's hot spot there.
    util::VRKPoint restrictDrag(VComponent& dragged, int32_t x, int32_t y) override;

    // The container's rules; then COMPONENT_SELECT from "PREV" or "NEXT" (by exact ID) steps
    // the value, and COMPONENT_DRAGGED from the thumb snaps it to the nearest value and
    // sends one more SLIDER_MOVED. False.
    bool processEventFromChild(event::VRKEvent& e) override;
    // A press on the track: the base press, then a page back when the pointer's projection
    // lies before the thumb's hot spot (above or left of it), else a page forward. Nothing
    // without a thumb.
    void mousePressed(const platform::MouseEvent& e) override;
    // A part under the point, or the slider where its own test claims the point; else, while
    // CLICKABLE and not DRAGGED, the slider for any point of its rectangle (after a
    // dragReset); else null.
    std::shared_ptr<VComponent> componentAt(int32_t x, int32_t y) override;

    // The track picture (the viewable) centred vertically, or drawDefault: the rectangle
    // filled and outlined in the track colours.
    void drawViewable(VRK2D& g) override;
    void drawDefault(VRK2D& g) override;

    // The record: the container's (with the parts), then the range, the value, the segment
    // relative to the slider, the hot spot, the scroll-bar flag (a byte), the increment, the
    // page size and the two track colours (packed RGB; read as opaque colours). Reading then
    // finds the parts by ID and finishes the slider, so a segment start x of -1 asks for the
    // default segment. A failure is logged and leaves the stream failed.
    void writeResource(io::VRKDataOutputStream& out) override;
    void readResource(io::VRKDataInputStream& in) override;
    // The base widget's lines (".set_value" is the slider's value: give it after the range),
    // then ".set_range start end", ".set_increment n", ".set_page_size n",
    // ".set_segment x0 y0 x1 y1", ".set_thumb_offset x y", ".set_scrollbar",
    // ".set_background_color r g b", ".set_border_color r g b", and the parts
    // ".set_thumb x y w h [image]", ".set_prev x y w h [image]", ".set_next x y w h [image]";
    // false for other keys. ResourceParseException for an unknown image key.
    using VComponent::parseResourceLine;
    bool parseResourceLine(const std::string& line, int32_t a, int32_t b) override;

protected:
    // The parts taken from the children by ID.
    void findParts();
    // mVX, mVY and the squared length from the absolute ends.
    void precalcValues();
    // mT from the projection of (x, y) onto the segment, clamped to 0..1 (NaN and a segment
    // of length 0 give 0).
    void computeT(int32_t x, int32_t y);
    // The absolute x and y of the thumb's hot spot at mT.
    int32_t hotSpotX() const;
    int32_t hotSpotY() const;

    std::shared_ptr<VComponent> mThumb;
    std::shared_ptr<VButton> mPrev;
    std::shared_ptr<VButton> mNext;
    platform::Color mBackgroundColor;
    platform::Color mBorderColor;
    int32_t mLocalX0 = -1;
    int32_t mLocalY0 = -1;
    int32_t mLocalX1 = -1;
    int32_t mLocalY1 = -1;
    int32_t mX0 = -1;
    int32_t mY0 = -1;
    int32_t mX1 = -1;
    int32_t mY1 = -1;
    int32_t mVX = 0;
    int32_t mVY = 0;
    int32_t mThumbXOffset = 0;
    int32_t mThumbYOffset = 0;
    float mT = 0.0f;
    int32_t mDenominator = 0;
    int32_t mStartRange = 0;
    int32_t mEndRange = 0;
    int32_t mIncrement = 1;
    int32_t mPageSize = 1;
    bool mScrollbar = false;
    util::VRKPoint mPoint;
};

}  // namespace vrk::ge::gui
