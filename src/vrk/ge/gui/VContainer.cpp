/*
 * Keeps an indexed list of child widgets and passes drawing, hit tests, moves, events and keys on
 * to them. The list, its count and its drawing order form one immutable snapshot: a change copies
 * it, edits the copy and swaps the pointer under a short lock, so a walk goes on over the list it
 * began with even when a handler changes the children. The index order is the order of adding and
 * the one that records and Tab use; the drawing order is a separate permutation of the indices,
 * from the bottom up, which hit tests walk backwards. Showing a container also puts it into the
 * key-listener slot of the selected-object table, and the notification from that slot registers it
 * with the display buffer. Records are written and read recursively, the base widget's fields
 * first, then the child count and the children.
 */
#include "vrk/ge/gui/VContainer.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <numeric>

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/ResourceTreeRead.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VContainer);

using event::UIEvent;

// The list pointer is set from the start because readers and changeChildren dereference it without
// a null check.
VContainer::VContainer() : mChildren(std::make_shared<const Children>()) {}

VContainer::~VContainer() = default;

// Runs change on a private copy and publishes the copy only when change returns, so an exception
// thrown inside leaves the current list as it was. The change runs with mChildrenLock held, and
// that lock is not recursive: a change that called getChildren, isChild or another changeChildren
// on this container would deadlock.
template <class Change>
void VContainer::changeChildren(Change&& change) {
    // Declared outside the locked block so that the old list is released after the lock. Dropping
    // it may free a widget, and a destructor that came back to this container would otherwise
    // block on the lock.
    std::shared_ptr<const Children> old;
    {
        std::lock_guard<std::mutex> guard(mChildrenLock);
        auto next = std::make_shared<Children>(*mChildren);
        change(*next);
        old = std::exchange(mChildren, std::move(next));
    }
}

// Walks a snapshot from the highest index down, so f may add or remove children without disturbing
// the walk. A child that throws a std::exception is logged under the name what, and the remaining
// children still get their call.
template <class F>
void VContainer::forEachChildFromLast(const char* what, F&& f) {
    const auto children = getChildren();
    for (int32_t i = children->count - 1; i >= 0; --i) {
        const auto& child = children->array[i];
        if (!child) continue;
        try {
            f(*child);
        } catch (const std::exception& e) {
            VRK_DEBUG(logTag(), 1, std::string(what) + " skips " + child->idText() + ": " + platform::describe(e));
        }
    }
}

bool VContainer::init() { return init(DEFAULT_CAPACITY); }

// Empties the list and gives it capacity free slots. A capacity of 0 is accepted, since add grows
// the list when it is full; a negative one is refused before the cast to size_t could turn it into
// a huge size. Failures end in false, not in an exception.
bool VContainer::init(int32_t capacity) {
    try {
        if (!VComponent::init()) return false;
        if (capacity < 0) throw platform::IllegalArgumentException("negative capacity " + std::to_string(capacity));
        mTabTargetIndex = -1;
        changeChildren([capacity](Children& next) {
            next.array.assign(static_cast<size_t>(capacity), nullptr);
            next.drawingOrder.assign(static_cast<size_t>(capacity), 0);
            next.count = 0;
        });
        mKeyListenerOn = false;
        return true;
    } catch (const std::exception&) {
        std::cout << "Exception in VContainer.init(int)" << std::endl;
        return false;
    }
}

void VContainer::copy(const VComponent& source) {
    VComponent::copy(source);
    auto* container = dynamic_cast<const VContainer*>(&source);
    // A source that is a plain widget gives only its base fields, and this container keeps the
    // children it has.
    if (!container || container == this) return;
    // Snapshots never change, so sharing one gives this container a list of its own.
    auto children = container->getChildren();
    {
        std::lock_guard<std::mutex> guard(mChildrenLock);
        // The swap leaves the former list in the local variable, which releases it after the guard
        // is gone. The source's list was fetched before this lock was taken, so the two
        // containers' locks are not held together.
        std::swap(mChildren, children);
    }
    mSelectedChild = container->mSelectedChild;
    mTabTargetIndex = container->mTabTargetIndex;
    mKeyListenerOn = container->mKeyListenerOn;
}

void VContainer::setDisplayBuffer(DisplayBuffer* displayBuffer) {
    VComponent::setDisplayBuffer(displayBuffer);
    // Passes down through nested containers, since each widget's lockTree takes the lock of its
    // own display buffer and gives an empty lock until it has one.
    forEachChildFromLast("setDisplayBuffer()", [displayBuffer](VComponent& c) { c.setDisplayBuffer(displayBuffer); });
}

void VContainer::postProcess() {
    forEachChildFromLast("postProcess()", [](VComponent& c) { c.postProcess(); });
}

// Appends the child and returns its index. The container must already be shared-owned, because the
// child gets a weak link to it. The checks come before the first change, so a refused child leaves
// both widgets untouched.
int32_t VContainer::add(std::shared_ptr<VComponent> child) {
    if (!child) throw platform::NullPointerException("add(): no child for container " + idText());
    auto me = std::static_pointer_cast<VContainer>(self());
    if (!me) throw platform::IllegalStateException("add(): container " + idText() + " is not shared-owned");
    // Climbs from this container to the root. A child found on that path would close a loop, and
    // the recursive walks for drawing, moving and events would not end.
    for (std::shared_ptr<VContainer> up = me; up; up = up->getParent())
        if (up.get() == child.get())
            throw platform::IllegalArgumentException("add(): " + child->idText() + " would contain itself");
    auto lock = lockTree();
    int32_t index = 0;
    changeChildren([&](Children& next) {
        if (next.count == next.capacity()) {
            // Doubles the capacity, starting from 1 when it was 0: 0, 1, 2, 4, 8. Both arrays grow
            // together because the drawing order needs an entry for each index.
            const size_t grown = std::max<size_t>(1, 2 * next.array.size());
            next.array.resize(grown);
            next.drawingOrder.resize(grown);
        }
        index = next.count;
        next.array[static_cast<size_t>(index)] = child;
        ++next.count;
        // The order updateDrawingOrder gives, in the same copy of the list: it then has
        // nothing left to copy for.
        std::iota(next.drawingOrder.begin(), next.drawingOrder.begin() + next.count, 0);
    });
    child->setParent(me);
    child->setDisplayBuffer(mDisplayBuffer);
    // The index order just written has put a selected child back among the others; this call lifts
    // mSelectedChild to the top again.
    updateDrawingOrder();
    return index;
}

void VContainer::remove(VComponent* c) {
    if (!c || !isChild(c)) return;
    auto lock = lockTree();
    if (c->getAttribute(DRAWABLE)) c->addUpdateRegion();
    changeChildren([c](Children& next) {
        // Removes the occurrence with the highest index and closes the gap. With a, b, c in slots
        // 0 to 2, removing a moves b and c to 0 and 1 and lowers the count to 2.
        for (int32_t i = next.count - 1; i >= 0; --i) {
            if (next.array[i].get() != c) continue;
            std::move(next.array.begin() + i + 1, next.array.begin() + next.count, next.array.begin() + i);
            // When the last child goes, nothing shifts, so this assignment is what makes the new
            // list let go of it.
            next.array[static_cast<size_t>(--next.count)] = nullptr;
            return;
        }
    });
    // The drawing order still has the old indices: after [2, 0, 1] shrinks to two children, its
    // first entry names the emptied slot 2. It is rebuilt before the graphics lock is released.
    updateDrawingOrder();
    if (!isChild(c)) c->leftTree();
}

// Puts c into an occupied slot and keeps the other indices. The index is checked inside the
// change, against the very list being edited, and an index outside 0..count-1 throws with the list
// unchanged.
void VContainer::replaceChild(int32_t index, std::shared_ptr<VComponent> c) {
    if (!c) throw platform::NullPointerException("replaceChild(): no child for container " + idText());
    auto me = std::static_pointer_cast<VContainer>(self());
    if (!me) throw platform::IllegalStateException("replaceChild(): container " + idText() + " is not shared-owned");
    auto lock = lockTree();
    std::shared_ptr<VComponent> old;
    changeChildren([&](Children& next) {
        if (index < 0 || index >= next.count)
            throw platform::IndexOutOfBoundsException("replaceChild(): index " + std::to_string(index));
        old = std::exchange(next.array[static_cast<size_t>(index)], c);
    });
    c->setParent(me);
    c->setDisplayBuffer(mDisplayBuffer);
    updateDrawingOrder();
    // The local share keeps the old widget alive for this call. A widget that is still listed,
    // because it replaced itself or sits in a second slot, has not left and is not told.
    if (old && !isChild(old.get())) old->leftTree();
}

void VContainer::removeAll() {
    auto lock = lockTree();
    // This snapshot holds the children until each has been told that it left, after the
    // container's own list is already empty.
    const auto gone = getChildren();
    changeChildren([](Children& next) {
        // Clears the slots but keeps the array's length, so the capacity stays.
        std::fill(next.array.begin(), next.array.end(), nullptr);
        next.count = 0;
    });
    for (int32_t i = gone->count - 1; i >= 0; --i)
        if (gone->array[i]) gone->array[i]->leftTree();
}

void VContainer::leftTree() {
    forEachChildFromLast("leftTree()", [](VComponent& c) { c.leftTree(); });
}

// The lock covers only the copy of the pointer. The list behind it no longer changes, so callers
// read it without a lock, though it may be out of date by then.
std::shared_ptr<const VContainer::Children> VContainer::getChildren() const {
    std::lock_guard<std::mutex> guard(mChildrenLock);
    return mChildren;
}

std::vector<std::shared_ptr<VComponent>> VContainer::getComponents() const {
    const auto children = getChildren();
    return {children->array.begin(), children->array.begin() + children->count};
}

int32_t VContainer::getComponentCount() const { return getChildren()->count; }

int32_t VContainer::getComponentCapacity() const { return getChildren()->capacity(); }

// Looks at direct children only, from the last index down: of two children with the same ID, the
// one with the higher index is found. A child whose ID is missing does not match an empty id.
std::shared_ptr<VComponent> VContainer::getComponent(std::string_view id) const {
    const auto children = getChildren();
    for (int32_t i = children->count - 1; i >= 0; --i) {
        const auto& child = children->array[i];
        if (child && child->getID() && *child->getID() == id) return child;
    }
    return nullptr;
}

bool VContainer::isChild(const VComponent* c) const {
    const auto children = getChildren();
    for (int32_t i = 0; i < children->count; ++i)
        if (children->array[i].get() == c) return true;
    return false;
}

// The drag step from the child's previous position, with no limit in this class: previous (10, 20)
// and a new (13, 18) give (3, -2).
util::VRKPoint VContainer::restrictDrag(VComponent& child, int32_t x, int32_t y) {
    return util::VRKPoint(x - child.mPreviousX, y - child.mPreviousY);
}

// Catches the child's failure here so that the sendEventToChild forms reach their destroy call. An
// ID without a child does nothing.
void VContainer::deliverToChild(std::string_view id, event::VRKEvent& e) {
    try {
        if (auto child = getComponent(id)) child->processEventFromParent(e);
    } catch (const std::exception& ex) {
        VRK_DEBUG(logTag(), 0, "sendEventToChild() " + std::string(id) + " Exception: " + platform::describe(ex));
    }
}

// Unlike deliverToChild, it lets a failure through to the caller, so the event is released on both
// paths.
void VContainer::sendVisible(VComponent& target, platform::Object* source, bool visible) {
    auto e = UIEvent::create(source, visible ? UIEvent::VISIBLE_ON : UIEvent::VISIBLE_OFF);
    try {
        target.processEventFromChild(*e);
    } catch (...) {
        e->destroy();
        throw;
    }
    e->destroy();
}

void VContainer::sendEventToChild(std::string_view id, int32_t eventId, const std::string& text) {
    auto e = UIEvent::create(this, eventId, text);
    deliverToChild(id, *e);
    e->destroy();
}

void VContainer::sendEventToChild(std::string_view id, int32_t eventId, int32_t value) {
    auto e = UIEvent::create(this, eventId, value);
    deliverToChild(id, *e);
    e->destroy();
}

void VContainer::updateDrawingOrder() {
    auto lock = lockTree();
    // Each change copies the list: one already in index order stays as it is.
    const auto children = getChildren();
    bool indexOrder = true;
    // Stops at the first index out of place; a list already in order is not copied.
    for (int32_t i = 0; i < children->count && indexOrder; ++i) indexOrder = children->drawingOrder[static_cast<size_t>(i)] == i;
    if (!indexOrder)
        changeChildren([](Children& next) {
            std::iota(next.drawingOrder.begin(), next.drawingOrder.begin() + next.count, 0);
        });
    if (mSelectedChild) bringToFront(mSelectedChild.get());
}

// Draws children by ascending key, so the largest key ends on top and equal keys keep their index
// order.
void VContainer::sortDrawingOrder(const std::function<int64_t(const VComponent&)>& key) {
    auto lock = lockTree();
    const auto children = getChildren();
    std::vector<int64_t> keys(static_cast<size_t>(children->count));
    // The keys are computed before the change because key is foreign code: under mChildrenLock it
    // could not ask this container about its children.
    for (int32_t i = 0; i < children->count; ++i) keys[static_cast<size_t>(i)] = key(*children->array[static_cast<size_t>(i)]);
    changeChildren([&](Children& next) {
        const auto begin = next.drawingOrder.begin();
        const auto end = begin + next.count;
        std::iota(begin, end, 0);
        // The keys belong to the snapshot; a list changed meanwhile keeps the index order.
        if (next.count != children->count) return;
        // Insertion in place: stable, and a few dozen children take no buffer.
        for (auto it = begin; it != end; ++it) {
            // Saved first, since the shifting overwrites this place. With keys 5, 1, 3 the order
            // goes from [0, 1, 2] to [1, 0, 2] and then [1, 2, 0], which leaves child 0 on top.
            const int32_t index = *it;
            auto hole = it;
            for (; hole != begin && keys[static_cast<size_t>(index)] < keys[static_cast<size_t>(*(hole - 1))]; --hole)
                *hole = *(hole - 1);
            *hole = index;
        }
    });
}

// Null lifts nothing: the drawing order goes back to the index order and no region is marked.
void VContainer::bringToFront(VComponent* c) {
    const VComponent* top[] = {c};
    liftToTop(top);
    if (c) c->addUpdateRegion();
}

// Rebuilds the whole order from the indices, so earlier lifts and sorts are lost. The other
// children come first, then those of top in the given order, the last one uppermost: with A, B, C,
// D and top {C, A} the result is [1, 3, 2, 0].
void VContainer::liftToTop(std::span<const VComponent* const> top) {
    auto lock = lockTree();
    changeChildren([top](Children& next) {
        const auto lifted = [top](const VComponent* child) {
            return std::find(top.begin(), top.end(), child) != top.end();
        };
        int32_t j = 0;
        for (int32_t i = 0; i < next.count; ++i)
            if (!lifted(next.array[i].get())) next.drawingOrder[static_cast<size_t>(j++)] = i;
        for (auto c = top.begin(); c != top.end(); ++c) {
            // A widget named twice in top is placed once. Placing it again would push j past the
            // count and write beyond the children's entries.
            if (std::find(top.begin(), c, *c) != c) continue;  // given before
            for (int32_t i = 0; i < next.count; ++i)
                if (next.array[i].get() == *c) next.drawingOrder[static_cast<size_t>(j++)] = i;
        }
    });
}

void VContainer::moveTo(int32_t x, int32_t y, bool redraw) {
    // Taken before the base call overwrites mX and mY. A move from (10, 10) to (30, 15) shifts the
    // children by (20, 5).
    const int32_t dx = x - mX;
    const int32_t dy = y - mY;
    VComponent::moveTo(x, y, redraw);
    translateChildren(dx, dy, false);
}

void VContainer::translate(int32_t dx, int32_t dy, bool redraw) {
    // The container moves first, because a CLIP_AGAINST_PARENT child compares itself with its
    // parent's rectangle and has to meet the new one.
    VComponent::translate(dx, dy, redraw);
    translateChildren(dx, dy, redraw);
}

void VContainer::translateChildren(int32_t dx, int32_t dy, bool redraw) {
    forEachChildFromLast("translateChildren()", [=](VComponent& c) { c.translate(dx, dy, redraw); });
}

void VContainer::calculateCoordinates(bool fromLocal) {
    // The parent goes first: a child's absolute position is its local one plus the parent's
    // absolute one, and the reverse needs the parent's position too.
    VComponent::calculateCoordinates(fromLocal);
    forEachChildFromLast("calculateCoordinates()", [fromLocal](VComponent& c) { c.calculateCoordinates(fromLocal); });
}

void VContainer::setVisible(bool visible) {
    // The VISIBLE bit has to change before the slots do, because notifySelectedObject gives up the
    // key listener only once the bit is clear. The slot changes below run even when the bit
    // already had this value.
    VComponent::setVisible(visible);
    if (visible) {
        DisplayBuffer::replaceSelectedObject(nullptr, SO_MOUSE_TARGET);
        DisplayBuffer::replaceSelectedObject(nullptr, SO_KEY_TARGET);
        DisplayBuffer::replaceSelectedObject(self(), SO_KEY_LISTENER);
        forEachChildFromLast("resetOnParentVisible()", [](VComponent& c) { c.resetOnParentVisible(); });
    } else {
        DisplayBuffer::replaceSelectedObject(nullptr, SO_KEY_LISTENER);
    }
    mTabTargetIndex = -1;
}

void VContainer::clearVisibleContainers() {
    auto lock = lockTree();
    auto e = UIEvent::create(this, UIEvent::VISIBLE_OFF);
    try {
        const auto children = getChildren();
        for (int32_t i = children->count - 1; i >= 0; --i) {
            const auto& child = children->array[i];
            if (!child) continue;
            if (child->getAttribute(VISIBLE)) child->processEventFromChild(*e);
            // A child container has hidden itself through the event. A plain widget ignores events
            // from a child, so its bit is cleared directly, without marking a region.
            child->setAttribute(VISIBLE, false);
        }
    } catch (const std::exception& ex) {
        VRK_DEBUG(logTag(), 1, "clearVisibleContainers() Exception: " + platform::describe(ex));
    }
    e->destroy();
}

// The key-listener slot drives the registration with the display buffer; other slots keep the base
// reaction. A container that loses the slot while still VISIBLE, for instance to a dialog shown
// over it, stays registered.
void VContainer::notifySelectedObject(bool selected, int32_t slot) {
    if (slot != SO_KEY_LISTENER) {
        VComponent::notifySelectedObject(selected, slot);
        return;
    }
    if (!mDisplayBuffer) return;
    if (selected) {
        mKeyListenerOn = true;
        mDisplayBuffer->addKBListener(std::static_pointer_cast<VContainer>(self()));
    } else if (!getAttribute(VISIBLE) && mKeyListenerOn) {
        mKeyListenerOn = false;
        mDisplayBuffer->removeKBListener(this);
    }
}

// Handles the event itself, then hands it to each child from the last index down. One child's
// failure is logged and does not keep the event from the others. The result is true whatever the
// children answered.
bool VContainer::processEventFromParent(event::VRKEvent& e) {
    auto lock = lockTree();
    VComponent::processEventFromParent(e);
    const auto children = getChildren();
    for (int32_t i = children->count - 1; i >= 0; --i) {
        const auto& child = children->array[i];
        if (!child) continue;
        try {
            child->processEventFromParent(e);
        } catch (const std::exception& ex) {
            VRK_DEBUG(logTag(), 0, "processEventFromParent():" + platform::describe(ex));
            VRK_DEBUG(logTag(), 0, "processEventFromParent():" + child->idText());
            VRK_DEBUG(logTag(), 0, "processEventFromParent():" + e.toString());
            std::cerr << util::Debug::getStackTrace(ex) << std::endl;
        }
    }
    return true;
}

bool VContainer::processEventFromChild(event::VRKEvent& e) {
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    auto lock = lockTree();
    switch (ui->getID()) {
        case UIEvent::COMPONENT_SELECT: {
            auto* source = dynamic_cast<VComponent*>(ui->getSource());
            // Tab continues from the child that was selected last. A source that is not a direct
            // child leaves -1, and Tab then starts at an end of the list.
            mTabTargetIndex = -1;
            const auto children = getChildren();
            for (int32_t i = children->count - 1; i >= 0 && source; --i) {
                if (children->array[i].get() == source) {
                    mTabTargetIndex = i;
                    break;
                }
            }
            if (source && source->isRadioStyle())
                DisplayBuffer::replaceSelectedObject(source->self(), source->getSelectedObjectIndex());
            break;
        }
        case UIEvent::VISIBLE_ON:
            // The setup hook runs before the container is shown and the cleanup hook after it is
            // hidden, so neither works on a visible container. The fade starts once the widget is
            // visible.
            doVisibleSetup();
            setVisible(true);
            if (getAttribute(FULL_SCREEN) && mDisplayBuffer) mDisplayBuffer->fadeIn();
            break;
        case UIEvent::VISIBLE_OFF:
            // setVisible(false) empties the key-listener slot, which another container may hold by
            // now, so this one is also taken off the listeners directly.
            if (mDisplayBuffer) mDisplayBuffer->removeKBListener(this);
            setVisible(false);
            doVisibleCleanup();
            break;
        default:
            break;
    }
    return false;
}

void VContainer::mouseReleased(const platform::MouseEvent& e) {
    VComponent::mouseReleased(e);
    notifySelected(true);
}

// Searches the children from the top of the drawing order down, so the widget seen at the point
// wins, and the container itself comes last. A container that is dragged or not CLICKABLE hides
// its whole subtree from the mouse.
std::shared_ptr<VComponent> VContainer::componentAt(int32_t x, int32_t y) {
    if (!getAttribute(CLICKABLE) || getAttribute(DRAGGED)) return nullptr;
    // With CLIP_CHILDREN a point outside the container's own hit area ends the search. Without the
    // bit, children that stick out can still be hit there.
    if (getAttribute(CLIP_CHILDREN) && !VComponent::componentAt(x, y)) return nullptr;
    const auto children = getChildren();
    for (int32_t i = children->count - 1; i >= 0; --i) {
        const auto& child = children->drawnAt(i);
        if (!child) continue;
        if (auto hit = child->componentAt(x, y)) return hit;
    }
    return VComponent::componentAt(x, y);
}

// The listener is a bare pointer into the key target, so the caller receives a share in holder and
// keeps it until the key has been delivered.
platform::KeyListener* VContainer::keyInput(std::shared_ptr<VComponent>& holder) const {
    holder = DisplayBuffer::getKeyTarget();
    return holder ? holder->getKeyInput() : nullptr;
}

void VContainer::keyTyped(const platform::KeyEvent& e) {
    if (!getAttribute(VISIBLE)) return;
    std::shared_ptr<VComponent> target;
    // Typed characters go only to a key target that is a direct child; pressed and released keys
    // go to the key target wherever it sits.
    if (auto* input = keyInput(target); input && isChild(target.get())) input->keyTyped(e);
}

void VContainer::keyPressed(const platform::KeyEvent& e) {
    if (!getAttribute(VISIBLE)) return;
    if (e.getKeyCode() == platform::KeyEvent::VK_TAB) {
        moveTabTarget(e.isShiftDown());
        return;
    }
    std::shared_ptr<VComponent> target;
    if (auto* input = keyInput(target)) input->keyPressed(e);
}

void VContainer::keyReleased(const platform::KeyEvent& e) {
    if (!getAttribute(VISIBLE)) return;
    std::shared_ptr<VComponent> target;
    if (auto* input = keyInput(target)) input->keyReleased(e);
}

// Moves the key target to the next child with TAB_TARGET, wrapping at the ends: with 4 children,
// forward from 3 starts at 0 and backward from 0 starts at 3. When no child has the bit, the index
// stays -1 and the key target is left alone.
void VContainer::moveTabTarget(bool backward) {
    const auto children = getChildren();
    const int32_t n = children->count;
    const int32_t old = mTabTargetIndex;
    mTabTargetIndex = -1;
    int32_t start;
    int32_t wrapTo;
    if (backward) {
        start = (old == -1 || old == 0) ? n - 1 : old - 1;
        wrapTo = n - 1;
    } else {
        start = (old == -1 || old + 1 == n) ? 0 : old + 1;
        wrapTo = 0;
    }
    auto isTabTarget = [&](int32_t i) {
        const auto& c = children->array[static_cast<size_t>(i)];
        return c && c->getAttribute(TAB_TARGET);
    };
    int32_t found = -1;
    // The first pass runs from start to the end of the list, the second over the whole list from
    // the other end. A sole tab target is therefore found again.
    for (int pass = 0; pass < 2 && found < 0; ++pass, start = wrapTo) {
        if (backward) {
            // The remembered index may be stale after removals: with old 5 and 3 children left,
            // start is 4 and is cut to 2.
            for (int32_t i = std::min(start, n - 1); i >= 0 && found < 0; --i)
                if (isTabTarget(i)) found = i;
        } else {
            for (int32_t i = std::max(start, 0); i < n && found < 0; ++i)
                if (isTabTarget(i)) found = i;
        }
    }
    if (found < 0) return;
    mTabTargetIndex = found;
    DisplayBuffer::replaceSelectedObject(children->array[static_cast<size_t>(found)], SO_KEY_TARGET);
}

void VContainer::draw(VRK2D& g, int32_t, int32_t, int32_t, int32_t) {
    if (!getAttribute(DRAWABLE)) return;
    // A container that stretches to its children skips this test, since they may need painting
    // outside its own rectangle.
    if (!mStretchToChildren && !g.intersectsUpdateRegion(mX, mY, mW, mH)) return;
    if (getAttribute(CLIP_CHILDREN)) {
        ClipScope clip(g, mX, mY, mW, mH);
        drawBody(g);
    } else {
        drawBody(g);
    }
}

void VContainer::drawBody(VRK2D& g) {
    // The container's whole body, drawPostViewable included, is painted before the children and so
    // lies beneath them.
    VComponent::drawBody(g);
    drawChildren(g);
}

// Paints from the bottom up, the reverse of componentAt. A child that throws is logged and
// skipped, and its siblings are still painted.
void VContainer::drawChildren(VRK2D& g) {
    const auto children = getChildren();
    for (int32_t i = 0; i < children->count; ++i) {
        const auto& child = children->drawnAt(i);
        if (!child) continue;
        try {
            child->draw(g, 0, 0, 0, -1);
        } catch (const std::exception& e) {
            VRK_DEBUG(logTag(), 1, "drawChildren() skips " + child->idText() + ": " + platform::describe(e));
        }
    }
}

// --- resource record ---

void VContainer::writeResource(io::VRKDataOutputStream& out) {
    VComponent::writeResource(out);
    if (out.hasFailed()) return;
    SerialGuard::write(out, CNAME, true, 0, "writeResource() Exception: ", [&] {
        const std::shared_ptr<const Children> children = getChildren();
        out.writeInt(children->count);
        // Children are written in index order and the drawing order is not stored, so lifts and
        // sorts do not survive a write and a read.
        for (int32_t i = 0; i < children->count && !out.hasFailed(); ++i) children->array[i]->writeResource(out);
    });
}

void VContainer::readResource(io::VRKDataInputStream& in) {
    VComponent::readResource(in);
    if (in.hasFailed()) return;
    SerialGuard::read(in, CNAME, true, 0, "readResource() Exception: ", [&] {
        const int32_t n = in.readInt();
        if (n > MAX_CHILDREN) throw platform::IOException("child count " + std::to_string(n) + " above " + std::to_string(MAX_CHILDREN));
        // Gives the fewest bytes that n children can take, 48 each, so 100 children need at least
        // 4800. The 64-bit product cannot overflow.
        in.checkCount(n, static_cast<int64_t>(n) * MIN_RECORD_BYTES, "children");
        for (int32_t i = 0; i < n; ++i) {
            std::shared_ptr<VComponent> child = readWidget(in);
            if (!child) {
                VRK_DEBUG(CNAME, 0, "************************************************");
                VRK_DEBUG(CNAME, 0, "DUMB ASS!  YOU PROBABLY FORGOT TO DELETE THE CLASS FROM THE RESOURCE FILE!");
                VRK_DEBUG(CNAME, 0, "readResource() for " + idText() + ":child " + std::to_string(i) + " did not read");
                VRK_DEBUG(CNAME, 0, "************************************************");
                // Marks the stream so that the enclosing containers stop as well, instead of
                // reading on from a wrong position.
                in.markFailed();
                return;
            }
            // The child has already read its own subtree; add now links it to this container and
            // passes the display buffer down. Children present before the read stay, and the new
            // ones follow them.
            add(child);
            if (dynamic_cast<VContainer*>(child.get())) ResourceTreeRead::store(child);
        }
    });
}

bool VContainer::writeResourceFile(const std::string& file) {
    try {
        // Sets absolute positions from the local ones through the whole tree. A widget shifted by
        // moveTo or translate goes back to its local place, which is the one the record holds.
        calculateCoordinates(true);
        // The tree is first written to memory, so a tree that fails to write does not touch the
        // file.
        io::UnsyncByteArrayOutputStream bytes;
        io::VRKDataOutputStream out(bytes);
        DisplayBuffer::writeSelectedObjects(out);
        if (!out.hasFailed()) writeResource(out);
        out.flush();
        if (out.hasFailed()) throw platform::IOException("the tree did not write");
        const std::vector<uint8_t> data = bytes.toByteArray();
        platform::writeFileReplacing(file, data.data(), data.size());
        return true;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "writeResourceFile() " + file + ": " + platform::describe(e));
        return false;
    }
}

bool VContainer::readResourceFile(const std::string& file) {
    try {
        const std::vector<uint8_t> data = platform::readFile(file, ResourceMgr::MAX_FILE_BYTES);
        io::UnsyncByteArrayInputStream bytes(data);
        io::VRKDataInputStream in(bytes);
        // Lives around the whole read, because nested containers and selections are handed to it
        // on the way; commit follows only when the stream has not failed.
        ResourceTreeRead tree;
        // The selected-object table stands before the tree, in the order writeResourceFile wrote
        // them, and the widgets' records refer to its slots.
        if (DisplayBuffer::readSelectedObjects(in)) {
            in.readUTF();  // the class name: the tree is read into this container
            readResource(in);
        }
        if (in.hasFailed()) throw platform::IOException("the tree did not read");
        tree.commit();
        return true;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "readResourceFile() " + file + ": " + platform::describe(e));
        return false;
    }
}

}  // namespace vrk::ge::gui
