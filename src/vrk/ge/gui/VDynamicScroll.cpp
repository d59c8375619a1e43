/*
 * Keeps a scrolling list bounded and at its end as lines arrive. listboxAdd does this under the
 * tree lock: it trims through removeFirst, lets the base class stack the line, recounts, and
 * recomputes the ranges before it scrolls, since the slider's end has to include the new line.
 * removeFirst relies on listboxAdd having checked the inner container.
 */
#include "vrk/ge/gui/VDynamicScroll.h"

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "vrk/ge/gui/InternalContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VDynamicScroll);

bool VDynamicScroll::init() {
    if (!VScrollableContainer::init()) return false;
    mCutoff = 0;
    mLastAdded.reset();
    return true;
}

void VDynamicScroll::listboxAdd(std::shared_ptr<VComponent> entry) {
    if (!entry) throw platform::NullPointerException("listboxAdd(): no line for list " + idText());
    auto lock = lockTree();
    if (!mInternalContainer) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL,
                  "listboxAdd(): list " + idText() + " has no inner container; line " +
                      entry->getID().value_or("null") + " refused");
        return;
    }
    mLastAdded = entry;
    // At 500 lines one goes, leaving 499, and the add below makes it 500 again.
    if (entryCount() >= CUTOFF) removeFirst();
    VScrollableContainer::listboxAdd(std::move(entry));
    mCutoff = entryCount();
    calcRanges();
    if (mSlider1) scrollEntriesTo(mSlider1->getEndRange());
}

void VDynamicScroll::removeAllScrollableComponents() {
    auto lock = lockTree();
    VScrollableContainer::removeAllScrollableComponents();
    mCutoff = 0;
}

void VDynamicScroll::removeFirst() {
    const auto lines = mInternalContainer->getChildren();
    if (lines->count == 0) return;
    const std::shared_ptr<VComponent> first = lines->array[0];
    const int32_t height = first->getHeight();
    mInternalContainer->remove(first.get());
    for (const auto& line : mInternalContainer->getComponents())
        line->setLocalLocation(line->getLocalX(), platform::num::wrapSub(line->getLocalY(), height));
}

}  // namespace vrk::ge::gui
