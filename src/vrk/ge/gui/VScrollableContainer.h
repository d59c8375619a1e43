#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Color.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::gui {

class InternalContainer;
class VRKImage;
class VSlider;

// The scrolling list and scroll pane: a column of entries (any widgets) in an inner
// container that clips them, with a vertical scroll bar whose value is the scroll offset
// in pixels. Screens fill it with listboxAdd (each entry below the last, at x 0), empty it
// with removeAllScrollableComponents, and hear an entry's click as COMPONENT_SELECT (or
// COMPONENT_PRESSED) with the entry as source; the list adds no event of its own.
//
// Structure. The list's own children are structural: a child whose ID begins with the
// list's ID or ends with "SLIDER1" (the vertical slider, mSlider1), "SLIDER2" (the
// horizontal one, mSlider2, kept hidden: its moves scroll nothing) or "INTERNAL" (the inner
// container, an InternalContainer with the ID list ID + ":INTERNAL"). Structural children
// take their roles as they are added (from a record, a widget source or code); the sliders
// may also be built by setupSliders from the stored images. Every other widget given to
// add is an entry and goes into the inner container; a list without one refuses entries
// (logged). finish() fits the inner container to the space the sliders leave (overlapping
// each by one pixel) and gives slider 1 the list's height as its page.
//
// Scrolling. The extent (mMaxWidth, mMaxHeight) is the largest right and bottom edge of
// the entries; slider 1's range is 0 to the extent beyond one page. An entry stands at the
// inner container's position + its own relative position - (0, mSliderValue): scrolling
// moves only absolute positions. Adding, removing, emptying and placing the list keep the
// entries at the current offset, brought back into the new range when it shrinks, with
// slider 1's thumb at that offset; a move of slider 1 (SLIDER_MOVED) scrolls the entries to
// its value.
//
// Threads: no lock of its own. Screens fill lists from their event handling (clock
// thread) and the mouse scrolls them (input thread): every operation here takes the
// display buffer's graphics lock, as the container's own tree changes do.
class VScrollableContainer : public VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VScrollableContainer")
    static constexpr const char* CNAME = "VScrollableContainer";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;

    VScrollableContainer();
    ~VScrollableContainer() override;

    using VContainer::init;
    // The container's init (false ends it), then no extent, offset 0, no sliders and no
    // inner container (the stored images stay).
    bool init() override;
    // The base finish, setupSliders, then the inner container sized to the list less slider
    // 1's width and slider 2's height (+ 1 each), slider 1's page the list's height and
    // slider 2's the inner width (increments 1), then calcRanges.
    void finish() override;

    // A structural child: the container's add, the list placed again, its role taken; the
    // container's index. An entry: the extent and ranges grown, the entry added to the inner
    // container and placed at the current offset; the inner container's index, or -1 (logged)
    // without one. NullPointerException for no widget.
    int32_t add(std::shared_ptr<VComponent> child) override;
    // The entry placed at (0, the bottom of the last entry) (or (0, 0)), then add.
    virtual void listboxAdd(std::shared_ptr<VComponent> entry);
    // A structural child: the container's remove (its role dropped). An entry: taken out of
    // the inner container, then calcRanges. Null or a stranger changes nothing.
    void remove(VComponent* c) override;
    // Every entry taken out, no extent, each slider's range 0 to 0 and the offset 0.
    virtual void removeAllScrollableComponents();
    // The entry with that ID (the inner container's lookup), or null.
    virtual std::shared_ptr<VComponent> getInternalComponent(std::string_view id) const;
    // The extent from the entries, the sliders' ranges from it, and the offset brought into
    // slider 1's range. True when the last range computed (slider 2's, else slider 1's) ends
    // above 0, that is when the content overflows; false without sliders.
    virtual bool calcRanges();

    // The container's placement, the entries kept at the current offset (and their relative
    // places, taken from absolute ones, unscrolled).
    void calculateCoordinates(bool fromLocal) override;

    // Scrolls through slider 1 (updateSliderValue); nothing without it.
    virtual void updateSlider1Value(int32_t value);
    std::shared_ptr<VSlider> getSlider1() const { return mSlider1; }
    std::shared_ptr<VSlider> getSlider2() const { return mSlider2; }
    std::shared_ptr<InternalContainer> getInternalContainer() const { return mInternalContainer; }
    int32_t getSliderValue() const { return mSliderValue; }
    int32_t getMaxWidth() const { return mMaxWidth; }
    int32_t getMaxHeight() const { return mMaxHeight; }
    // Passed to slider 1; nothing without it.
    virtual void setSlider1Increment(int32_t increment);
    virtual void setSlider1BackgroundColor(platform::Color color);
    virtual void setSlider1BorderColor(platform::Color color);

    // The images from which setupSliders builds the sliders' step buttons and thumbs.
    virtual void setPrev1(VRKImage* image) { mPrev1 = image; }
    virtual void setNext1(VRKImage* image) { mNext1 = image; }
    virtual void setThumb1(VRKImage* image) { mThumb1 = image; }
    virtual void setPrev2(VRKImage* image) { mPrev2 = image; }
    virtual void setNext2(VRKImage* image) { mNext2 = image; }
    virtual void setThumb2(VRKImage* image) { mThumb2 = image; }
    // Builds each missing slider whose thumb image is set, all its parts the thumb image's
    // size tw x th. Slider 1: list ID + ":SLIDER1", visible, tw by the list's height at its
    // right edge, a scroll bar with the step button images. Slider 2: list ID + ":SLIDER2",
    // hidden, the list's width by th at its bottom edge, only a thumb.
    virtual void setupSliders();
    // The picture of a slider's part (VSlider::setPrevViewable ...); false without the slider.
    virtual bool setPrev1Viewable(Viewable* v);
    virtual bool setNext1Viewable(Viewable* v);
    virtual bool setThumb1Viewable(Viewable* v);
    virtual bool setPrev2Viewable(Viewable* v);
    virtual bool setNext2Viewable(Viewable* v);
    virtual bool setThumb2Viewable(Viewable* v);

    // The container's rules; then an entry's COMPONENT_SELECT or COMPONENT_PRESSED goes to
    // the parent, whose answer is returned (the list's own parts' clicks go no further);
    // SLIDER_MOVED from a source whose ID ends with "SLIDER1" scrolls the entries to its
    // value and redraws the list. False otherwise.
    bool processEventFromChild(event::VRKEvent& e) override;

    // The record is the container's: the list adds no fields, its structural children take
    // their roles as they are read and added, and the inner container must come before any
    // entry that the list itself holds.
    // The base widget's lines, then the slider images ".set_prev1", ".set_next1",
    // ".set_thumb1", ".set_prev2", ".set_next2", ".set_thumb2" (each an image key), used by
    // finish; false for other keys. ResourceParseException for an unknown image key.
    using VComponent::parseResourceLine;
    bool parseResourceLine(const std::string& line, int32_t a, int32_t b) override;

protected:
    // Whether a child of that ID is structural.
    bool isStructural(const std::optional<std::string>& id) const;
    // Takes the child's role when its ID names one and its class fits.
    void bindStructural(const std::shared_ptr<VComponent>& child);
    // The entries placed at the offset, clamped into slider 1's range (0 without slider 1),
    // slider 1's thumb put there without an event, mSliderValue the offset, the list redrawn.
    void scrollEntriesTo(int32_t offset);
    // The entries' extent from the start values, grown by one entry.
    void growExtent(const VComponent& entry);
    // Slider 1 and 2's ranges from the extent.
    void updateRanges();
    // Number of entries.
    int32_t entryCount() const;
    // A new slider named list ID + ":" + suffix, shown or hidden, at the relative place and
    // of the size.
    std::shared_ptr<VSlider> newSlider(std::string_view suffix, bool visible, int32_t x, int32_t y, int32_t w,
                                       int32_t h);

    std::shared_ptr<VSlider> mSlider1;
    std::shared_ptr<VSlider> mSlider2;
    VRKImage* mPrev1 = nullptr;
    VRKImage* mNext1 = nullptr;
    VRKImage* mThumb1 = nullptr;
    VRKImage* mPrev2 = nullptr;
    VRKImage* mNext2 = nullptr;
    VRKImage* mThumb2 = nullptr;
    int32_t mMaxWidth = 0;
    int32_t mMaxHeight = 0;
    int32_t mSliderValue = 0;
    std::shared_ptr<InternalContainer> mInternalContainer;
};

}  // namespace vrk::ge::gui
