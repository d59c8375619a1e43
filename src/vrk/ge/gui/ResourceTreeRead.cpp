/*
 * Decides whether the outside effects of reading a widget are queued or made at once. Open scopes
 * form a stack per thread, linked through mOuter, and the static select and store find the
 * innermost one through tCurrent, so their callers pass no scope along. commit then plays the
 * queues back.
 */
#include "vrk/ge/gui/ResourceTreeRead.h"

#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VComponent.h"

namespace vrk::ge::gui {

namespace {
thread_local ResourceTreeRead* tCurrent = nullptr;
}

ResourceTreeRead::ResourceTreeRead() : mOuter(tCurrent) { tCurrent = this; }

// Queued effects are dropped here, not made. Scopes must close in reverse order of opening, or
// tCurrent would point at a closed one.
ResourceTreeRead::~ResourceTreeRead() { tCurrent = mOuter; }

ResourceTreeRead* ResourceTreeRead::current() { return tCurrent; }

void ResourceTreeRead::select(const std::shared_ptr<VComponent>& widget, int32_t slot) {
    if (tCurrent)
        tCurrent->mSelections.emplace_back(widget, slot);
    else
        apply(widget, slot);
}

void ResourceTreeRead::store(const std::shared_ptr<VComponent>& container) {
    if (tCurrent)
        tCurrent->mContainers.push_back(container);
    else
        apply(container);
}

void ResourceTreeRead::commit() {
    // Goes through apply, not select, so an inner scope's effects are made now and do not pass to
    // the outer scope.
    for (const auto& [widget, slot] : mSelections) apply(widget, slot);
    for (const auto& container : mContainers) apply(container);
    mSelections.clear();
    mContainers.clear();
}

void ResourceTreeRead::apply(const std::shared_ptr<VComponent>& widget, int32_t slot) {
    DisplayBuffer::replaceSelectedObject(widget, slot);
}

void ResourceTreeRead::apply(const std::shared_ptr<VComponent>& container) {
    ResourceMgr* resources = ResourceMgr::getResourceMgr();
    if (resources && container->getID()) resources->addResource(*container->getID(), container);
}

}  // namespace vrk::ge::gui
