/*
 * Sorts added widgets by ID into the list's own parts, which become direct children, and entries,
 * which go into the inner container. Changes to the entries update the extent, from which the
 * slider ranges follow, and then scrollEntriesTo clamps the offset and places the entries again. A
 * slider move takes a shorter path and shifts the entries by the difference alone. Both paths keep
 * mSliderValue equal to the shift applied to the entries, because calculateCoordinates uses it to
 * undo and restore that shift. The inner container has to be bound before the first entry is
 * added.
 */
#include "vrk/ge/gui/VScrollableContainer.h"

#include <algorithm>

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/InternalContainer.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VScrollableContainer);

using event::UIEvent;
using platform::num::wrapAdd;
using platform::num::wrapSub;

namespace {

const std::string_view kSlider1 = "SLIDER1";
const std::string_view kSlider2 = "SLIDER2";
const std::string_view kInternal = "INTERNAL";

bool endsWith(const std::optional<std::string>& id, std::string_view end) {
    // The length test comes first because the subtraction would wrap around for an ID shorter than
    // the suffix.
    return id && id->size() >= end.size() && id->compare(id->size() - end.size(), end.size(), end) == 0;
}

}  // namespace

VScrollableContainer::VScrollableContainer() = default;

VScrollableContainer::~VScrollableContainer() = default;

bool VScrollableContainer::init() {
    if (!VContainer::init()) return false;
    mMaxWidth = 0;
    mMaxHeight = 0;
    mSliderValue = 0;
    // The parts lose their roles here, but the stored images are kept, so a later finish can build
    // sliders from them again.
    mSlider1.reset();
    mSlider2.reset();
    mInternalContainer.reset();
    return true;
}

void VScrollableContainer::finish() {
    // setupSliders, add and calcRanges take this lock again while it is held here, so it has to be
    // re-entrant.
    auto lock = lockTree();
    VContainer::finish();
    // The sliders must exist before the sizes below are worked out, since their width and height
    // are taken off the inner container.
    setupSliders();
    int32_t w = mW;
    int32_t h = mH;
    if (mSlider1) {
        // A list 200 wide with a slider 16 wide leaves 200 - 16 + 1 = 185 for the entries.
        w = wrapAdd(wrapSub(mW, mSlider1->getWidth()), 1);
        mSlider1->setPageSize(mH);
        mSlider1->setIncrement(1);
    }
    if (mSlider2) {
        h = wrapAdd(wrapSub(mH, mSlider2->getHeight()), 1);
        // The page is the width already reduced by slider 1, so the horizontal range matches what
        // the inner container can show.
        mSlider2->setPageSize(w);
        mSlider2->setIncrement(1);
    }
    if (mInternalContainer)
        mInternalContainer->setSize(w, h);
    else
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "finish(): list " + idText() + " has no inner container");
    // Runs last because the ranges depend on the page sizes set above.
    calcRanges();
}

// --- structure ---

bool VScrollableContainer::isStructural(const std::optional<std::string>& id) const {
    // A widget without an ID is an entry.
    if (!id) return false;
    // An empty ID would make every entry structural.
    if (mID && !mID->empty() && id->rfind(*mID, 0) == 0) return true;
    // The prefix test above has no separator: in a list with ID "news", a widget with ID "news5"
    // counts as structural, so it becomes a direct child and does not scroll with the entries.
    return endsWith(id, kSlider1) || endsWith(id, kSlider2) || endsWith(id, kInternal);
}

// A later child with the same suffix and a fitting class replaces the earlier one in its role. A
// child of another class stays in the list without a role, and the role's present holder is kept.
void VScrollableContainer::bindStructural(const std::shared_ptr<VComponent>& child) {
    const std::optional<std::string>& id = child->getID();
    if (endsWith(id, kSlider1)) {
        if (auto slider = std::dynamic_pointer_cast<VSlider>(child)) mSlider1 = std::move(slider);
    } else if (endsWith(id, kSlider2)) {
        if (auto slider = std::dynamic_pointer_cast<VSlider>(child)) mSlider2 = std::move(slider);
    } else if (endsWith(id, kInternal)) {
        if (auto inner = std::dynamic_pointer_cast<InternalContainer>(child))
            mInternalContainer = std::move(inner);
        else
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "add(): " + child->getID().value_or("null") + " is no inner container");
    }
}

int32_t VScrollableContainer::entryCount() const {
    return mInternalContainer ? mInternalContainer->getComponentCount() : 0;
}

// The extent can only grow here, so a caller that needs it to shrink must set both values to 0
// first, as calcRanges does. An entry at y 40 with height 20 reaches 60.
void VScrollableContainer::growExtent(const VComponent& entry) {
    mMaxWidth = std::max(mMaxWidth, wrapAdd(entry.getLocalX(), entry.getWidth()));
    mMaxHeight = std::max(mMaxHeight, wrapAdd(entry.getLocalY(), entry.getHeight()));
}

// With a page of 200, an extent of 500 gives the range 0 to 300, while an extent of 150 gives 0 to
// 0 and leaves nothing to scroll.
void VScrollableContainer::updateRanges() {
    if (mSlider1) mSlider1->setRange(0, std::max(0, wrapSub(mMaxHeight, mSlider1->getPageSize())));
    if (mSlider2) mSlider2->setRange(0, std::max(0, wrapSub(mMaxWidth, mSlider2->getPageSize())));
}

int32_t VScrollableContainer::add(std::shared_ptr<VComponent> child) {
    if (!child) throw platform::NullPointerException("add(): no widget for list " + idText());
    auto lock = lockTree();
    // Decided by ID alone, before the inner container is looked at, so the inner container itself
    // can be added to a list that has none yet.
    if (isStructural(child->getID())) {
        const int32_t index = VContainer::add(child);
        calculateCoordinates(true);
        bindStructural(child);
        return index;
    }
    if (!mInternalContainer) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL,
                  "add(): list " + idText() + " has no inner container; entry " + child->getID().value_or("null") +
                      " refused");
        return -1;
    }
    // One more entry cannot make the extent smaller, so growing it is enough and the other entries
    // need not be measured again. The entry's relative place and size must be final by now.
    growExtent(*child);
    updateRanges();
    const int32_t index = mInternalContainer->add(child);
    // Places all entries again, so the new one gets the same shift as those already scrolled.
    scrollEntriesTo(mSliderValue);
    return index;
}

void VScrollableContainer::listboxAdd(std::shared_ptr<VComponent> entry) {
    if (!entry) throw platform::NullPointerException("listboxAdd(): no entry for list " + idText());
    auto lock = lockTree();
    int32_t y = 0;
    if (mInternalContainer) {
        const auto entries = mInternalContainer->getChildren();
        if (entries->count > 0) {
            // The last entry in the container's order counts, not the lowest one on screen: if it
            // stands at y 40 with height 20, the new entry goes to y 60.
            const auto& last = entries->array[static_cast<size_t>(entries->count - 1)];
            y = wrapAdd(last->getLocalY(), last->getHeight());
        }
    }
    // Has to come before add, which measures the entry by its relative place.
    entry->setLocalLocation(0, y);
    add(std::move(entry));
}

void VScrollableContainer::remove(VComponent* c) {
    if (!c) return;
    auto lock = lockTree();
    if (isStructural(c->getID())) {
        VContainer::remove(c);
        // If the widget is still a child, the container did not take it out, so it keeps its role.
        if (isChild(c)) return;
        if (mSlider1.get() == c) mSlider1.reset();
        if (mSlider2.get() == c) mSlider2.reset();
        if (mInternalContainer.get() == c) mInternalContainer.reset();
        return;
    }
    if (!mInternalContainer) return;
    mInternalContainer->remove(c);
    // The entry taken out may have been the one that set the extent, so the extent is measured
    // anew from those that remain.
    calcRanges();
}

void VScrollableContainer::removeAllScrollableComponents() {
    auto lock = lockTree();
    if (mInternalContainer) {
        mInternalContainer->removeAll();
        mInternalContainer->updateDrawingOrder();
    }
    mMaxWidth = 0;
    mMaxHeight = 0;
    if (mSlider1) mSlider1->setRange(0, 0);
    if (mSlider2) mSlider2->setRange(0, 0);
    // With the range now 0 to 0, the clamp brings any old offset back to 0 and the thumb with it.
    scrollEntriesTo(mSliderValue);
}

std::shared_ptr<VComponent> VScrollableContainer::getInternalComponent(std::string_view id) const {
    return mInternalContainer ? mInternalContainer->getComponent(id) : nullptr;
}

bool VScrollableContainer::calcRanges() {
    auto lock = lockTree();
    // Starting from 0 lets the extent shrink when entries have gone or become smaller.
    mMaxWidth = 0;
    mMaxHeight = 0;
    if (mInternalContainer) {
        const auto entries = mInternalContainer->getChildren();
        for (int32_t i = entries->count - 1; i >= 0; --i)
            if (const auto& entry = entries->array[static_cast<size_t>(i)]) growExtent(*entry);
    }
    updateRanges();
    scrollEntriesTo(mSliderValue);
    if (mSlider2) return mSlider2->getEndRange() != 0;
    if (mSlider1) return mSlider1->getEndRange() != 0;
    return false;
}

// At offset 30, an entry seen at y 70 is first moved back to 100, so that its relative place is
// taken without the scroll, and then returns to 70. When absolute places are rebuilt from relative
// ones the shift is lost, so just the second move is needed.
void VScrollableContainer::calculateCoordinates(bool fromLocal) {
    auto lock = lockTree();
    const bool scrolled = mInternalContainer && mSliderValue != 0;
    // Relative places are those of the unscrolled entries.
    if (scrolled && !fromLocal) mInternalContainer->translateChildren(0, mSliderValue, false);
    VContainer::calculateCoordinates(fromLocal);
    if (scrolled) mInternalContainer->translateChildren(0, -mSliderValue, false);
}

void VScrollableContainer::scrollEntriesTo(int32_t offset) {
    if (mSlider1) {
        const int32_t first = mSlider1->getStartRange();
        // The upper bound is raised to at least the lower one because std::clamp requires ordered
        // bounds. An offset of 120 in a range of 0 to 40 becomes 40.
        offset = std::clamp(offset, first, std::max(first, mSlider1->getEndRange()));
        mSlider1->setValue(offset);
        mSlider1->calculateCoordinates(true);
    } else {
        offset = 0;
    }
    mSliderValue = offset;
    if (mInternalContainer) {
        // Rebuilding the absolute places first removes the earlier shift, so repeated calls do not
        // add up. With the inner container at y 100, an entry at relative y 80 goes to 180 and, at
        // offset 50, on to 130.
        mInternalContainer->calculateCoordinates(true);
        if (offset != 0) mInternalContainer->translateChildren(0, -offset, false);
    }
    addUpdateRegion();
}

// --- sliders ---

void VScrollableContainer::updateSlider1Value(int32_t value) {
    if (mSlider1) mSlider1->updateSliderValue(value);
}

void VScrollableContainer::setSlider1Increment(int32_t increment) {
    if (mSlider1) mSlider1->setIncrement(increment);
}

void VScrollableContainer::setSlider1BackgroundColor(platform::Color color) {
    if (mSlider1) mSlider1->setBackgroundColor(color);
}

void VScrollableContainer::setSlider1BorderColor(platform::Color color) {
    if (mSlider1) mSlider1->setBorderColor(color);
}

std::shared_ptr<VSlider> VScrollableContainer::newSlider(std::string_view suffix, bool visible, int32_t x, int32_t y,
                                                         int32_t w, int32_t h) {
    auto slider = std::make_shared<VSlider>();
    slider->init();
    // The suffix at the end of the ID is what makes add treat the slider as structural and give it
    // its role.
    slider->setID(idText() + ":" + std::string(suffix));
    slider->setAttribute(VISIBLE, visible);
    slider->setSize(w, h);
    slider->setLocalLocation(x, y);
    return slider;
}

void VScrollableContainer::setupSliders() {
    auto lock = lockTree();
    // A slider that already took its role through add is left as it is, and the images are not
    // used for it.
    if (mThumb1 && !mSlider1) {
        const int32_t tw = mThumb1->getWidth();
        const int32_t th = mThumb1->getHeight();
        // In a list 200 wide a thumb 16 wide puts the slider at x 184, the last column of the 185
        // pixel inner container, which is the one pixel overlap.
        auto slider = newSlider(kSlider1, true, wrapSub(mW, tw), 0, tw, mH);
        // The thumb starts just below the upper step button. In a list 120 high with images 16
        // high, the parts stand at y 0, 16 and 104.
        slider->setThumb(0, th, tw, th);
        slider->setThumbViewable(mThumb1);
        slider->setPrev(0, 0, tw, th);
        slider->setPrevViewable(mPrev1);
        slider->setNext(0, wrapSub(mH, th), tw, th);
        slider->setNextViewable(mNext1);
        slider->setScrollbar();
        slider->finish();
        add(slider);
        mSlider1 = std::move(slider);
    }
    if (mThumb2 && !mSlider2) {
        const int32_t tw = mThumb2->getWidth();
        const int32_t th = mThumb2->getHeight();
        // Although hidden, this slider still takes its height off the inner container in finish.
        auto slider = newSlider(kSlider2, false, 0, wrapSub(mH, th), mW, th);
        slider->setThumb(0, 0, tw, th);
        slider->setThumbViewable(mThumb2);
        slider->finish();
        add(slider);
        mSlider2 = std::move(slider);
    }
}

// These setters change a slider that already exists, whereas the stored images count when
// setupSliders builds one.
bool VScrollableContainer::setPrev1Viewable(Viewable* v) { return mSlider1 && mSlider1->setPrevViewable(v); }
bool VScrollableContainer::setNext1Viewable(Viewable* v) { return mSlider1 && mSlider1->setNextViewable(v); }
bool VScrollableContainer::setThumb1Viewable(Viewable* v) { return mSlider1 && mSlider1->setThumbViewable(v); }
bool VScrollableContainer::setPrev2Viewable(Viewable* v) { return mSlider2 && mSlider2->setPrevViewable(v); }
bool VScrollableContainer::setNext2Viewable(Viewable* v) { return mSlider2 && mSlider2->setNextViewable(v); }
bool VScrollableContainer::setThumb2Viewable(Viewable* v) { return mSlider2 && mSlider2->setThumbViewable(v); }

// --- events ---

bool VScrollableContainer::processEventFromChild(event::VRKEvent& e) {
    // The container's answer is dropped; the result comes from the cases below.
    VContainer::processEventFromChild(e);
    auto* ui = dynamic_cast<UIEvent*>(&e);
    auto* source = ui ? dynamic_cast<VComponent*>(ui->getSource()) : nullptr;
    if (!source) return false;
    // Held until the method returns, so the parent's handler for a forwarded click runs under this
    // lock too.
    auto lock = lockTree();
    switch (ui->getID()) {
        case UIEvent::COMPONENT_SELECT:
        case UIEvent::COMPONENT_PRESSED: {
            // A click on a slider's track is the list's own business.
            if (isChild(source)) return false;
            auto parent = getParent();
            return parent && parent->processEventFromChild(e);
        }
        case UIEvent::SLIDER_MOVED: {
            if (!endsWith(source->getID(), kSlider1)) return false;
            const int32_t value = source->getValue();
            // Old value minus new: a move from 30 to 50 gives -20, which shifts the entries up by
            // 20 pixels.
            const int32_t delta = wrapSub(mSliderValue, value);
            // Stored without a clamp and without setting the slider, since the value has just come
            // from it.
            mSliderValue = value;
            if (mInternalContainer) mInternalContainer->translateChildren(0, delta, false);
            addUpdateRegion();
            return false;
        }
        default:
            return false;
    }
}

// --- record and text form ---

bool VScrollableContainer::parseResourceLine(const std::string& line, int32_t a, int32_t b) {
    if (VComponent::parseResourceLine(line, a, b)) return true;
    util::VRKStringTokenizer tokens(line);
    if (!tokens.hasMoreTokens()) return false;
    // Drops the leading character, so ".set_prev1" is compared as "set_prev1".
    const std::string key = tokens.nextToken().substr(1);
    // Chooses the member that receives the image. A viewable that is no VRKImage is stored as
    // null, and with a null thumb setupSliders builds no slider.
    VRKImage** image = key == "set_prev1"    ? &mPrev1
                       : key == "set_next1"  ? &mNext1
                       : key == "set_thumb1" ? &mThumb1
                       : key == "set_prev2"  ? &mPrev2
                       : key == "set_next2"  ? &mNext2
                       : key == "set_thumb2" ? &mThumb2
                                             : nullptr;
    if (!image) return false;
    *image = dynamic_cast<VRKImage*>(parseViewable(tokens));
    tokens.requireEnd("." + key);
    return true;
}

}  // namespace vrk::ge::gui
