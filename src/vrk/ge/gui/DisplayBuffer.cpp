#include "vrk/ge/gui/DisplayBuffer.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/gui/VComponent.h"
#include "vrk/ge/gui/VRKGraphics.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

namespace {

constexpr int32_t FIXED_SLOTS = SelectedObjects::SO_LAST_ONE + 1;

// The selected-object table. Made on first use and never destroyed, so that no widget in
// it outlives the statics its destructor may use.
struct SelectedObjectTable {
    std::mutex lock;
    std::vector<std::shared_ptr<VComponent>> slots;

    SelectedObjectTable() { fillPlaceholders(); }

    // The caller holds the lock.
    void fillPlaceholders() {
        slots.clear();
        slots.reserve(DisplayBuffer::DEFAULT_VECTOR_CAPACITY);
        for (int32_t i = 0; i < FIXED_SLOTS; ++i) slots.push_back(std::make_shared<VComponent>());
    }
    // The caller holds the lock.
    void checkSlot(int32_t slot) const {
        if (slot < 0 || static_cast<size_t>(slot) >= slots.size())
            throw platform::IndexOutOfBoundsException("selected-object slot " + std::to_string(slot) + " of " +
                                                      std::to_string(slots.size()));
    }
};

SelectedObjectTable& table() {
    static SelectedObjectTable* const instance = new SelectedObjectTable();
    return *instance;
}

bool isSameWidget(const platform::KeyListener* a, const VComponent& b) {
    const auto* widget = dynamic_cast<const VComponent*>(a);
    if (!widget) return false;
    if (widget == &b) return true;
    return widget->getID() && b.getID() && *widget->getID() == *b.getID();
}

}  // namespace

DisplayBuffer::DisplayBuffer() = default;

DisplayBuffer::~DisplayBuffer() {
    Listeners stack;
    Listeners keep;
    {
        std::lock_guard<std::mutex> guard(mKBListenersLock);
        stack.swap(mKBListeners);
        keep.swap(mKBListenersKeep);
    }
    clearSelectedObjects();
}

void DisplayBuffer::shutdown() {}

void DisplayBuffer::reset() {}

void DisplayBuffer::suspend() {}

void DisplayBuffer::resume() {}

VRKAudio* DisplayBuffer::getAudio() { return nullptr; }

void DisplayBuffer::replaceSelectedObject(std::shared_ptr<VComponent> o, int32_t slot) {
    SelectedObjectTable& t = table();
    std::shared_ptr<VComponent> old;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        t.checkSlot(slot);
        old = t.slots[static_cast<size_t>(slot)];
    }
    if (o == old) return;
    if (old) old->notifySelectedObject(false, slot);
    if (o) o->notifySelectedObject(true, slot);
    storeSelectedObject(std::move(o), slot);
}

void DisplayBuffer::storeSelectedObject(std::shared_ptr<VComponent> o, int32_t slot) {
    SelectedObjectTable& t = table();
    std::shared_ptr<VComponent> old;  // released outside the lock
    std::lock_guard<std::mutex> guard(t.lock);
    t.checkSlot(slot);
    old = std::exchange(t.slots[static_cast<size_t>(slot)], std::move(o));
}

int32_t DisplayBuffer::addSelectedObject(std::shared_ptr<VComponent> o) {
    SelectedObjectTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.slots.push_back(o);
    return static_cast<int32_t>(std::find(t.slots.begin(), t.slots.end(), o) - t.slots.begin());
}

std::shared_ptr<VComponent> DisplayBuffer::getSelectedObject(int32_t slot) {
    SelectedObjectTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.checkSlot(slot);
    return t.slots[static_cast<size_t>(slot)];
}

int32_t DisplayBuffer::getSelectedObjectCount() {
    SelectedObjectTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return static_cast<int32_t>(t.slots.size());
}

std::shared_ptr<VComponent> DisplayBuffer::getKeyTarget() { return getSelectedObject(SelectedObjects::SO_KEY_TARGET); }

void DisplayBuffer::writeSelectedObjects(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, true, 0, "writeSelectedObjects() Exception: ",
                       [&] { out.writeInt(getSelectedObjectCount() - (SelectedObjects::SO_LAST_ONE + 1)); });
}

bool DisplayBuffer::readSelectedObjects(io::VRKDataInputStream& in) {
    int32_t n = 0;
    SerialGuard::read(in, CNAME, true, 0, "readSelectedObjects() Exception: ", [&] {
        n = in.readInt();
        if (n < 0 || n > MAX_SELECTION_GROUPS)
            throw platform::IOException("selection group count " + std::to_string(n) + " outside 0.." +
                                        std::to_string(MAX_SELECTION_GROUPS));
    });
    if (in.hasFailed()) return false;
    std::vector<std::shared_ptr<VComponent>> placeholders;
    for (int32_t i = 0; i < n; ++i) placeholders.push_back(std::make_shared<VComponent>());
    SelectedObjectTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.slots.insert(t.slots.end(), placeholders.begin(), placeholders.end());
    return true;
}

void DisplayBuffer::clearSelectedObjects() {
    SelectedObjectTable& t = table();
    std::vector<std::shared_ptr<VComponent>> old;  // released outside the lock
    std::lock_guard<std::mutex> guard(t.lock);
    old.swap(t.slots);
    t.fillPlaceholders();
}

void DisplayBuffer::addListener(Listeners& list, std::shared_ptr<platform::KeyListener> l) {
    if (!l) return;
    if (const auto* widget = dynamic_cast<const VComponent*>(l.get())) {
        for (const auto& present : list)
            if (isSameWidget(present.get(), *widget)) return;
    }
    list.push_back(std::move(l));
}

std::shared_ptr<platform::KeyListener> DisplayBuffer::removeListener(Listeners& list, const platform::KeyListener* l) {
    auto it = std::find_if(list.begin(), list.end(), [l](const auto& present) { return present.get() == l; });
    if (it == list.end()) return nullptr;
    auto removed = std::move(*it);
    list.erase(it);
    return removed;
}

void DisplayBuffer::addKBListener(std::shared_ptr<platform::KeyListener> l) {
    std::lock_guard<std::mutex> guard(mKBListenersLock);
    addListener(mKBListeners, std::move(l));
}

void DisplayBuffer::removeKBListener(const platform::KeyListener* l) {
    std::shared_ptr<platform::KeyListener> removed;  // released outside the lock
    std::lock_guard<std::mutex> guard(mKBListenersLock);
    removed = removeListener(mKBListeners, l);
}

void DisplayBuffer::addKBListenerKeep(std::shared_ptr<platform::KeyListener> l) {
    std::lock_guard<std::mutex> guard(mKBListenersLock);
    addListener(mKBListenersKeep, std::move(l));
}

void DisplayBuffer::removeKBListenerKeep(const platform::KeyListener* l) {
    std::shared_ptr<platform::KeyListener> removed;  // released outside the lock
    std::lock_guard<std::mutex> guard(mKBListenersLock);
    removed = removeListener(mKBListenersKeep, l);
}

void DisplayBuffer::addFrameListener(const std::shared_ptr<AnimListener>& l) {
    if (!l) return;
    std::lock_guard<std::mutex> guard(mFrameListenersLock);
    std::erase_if(mFrameListeners, [](const std::weak_ptr<AnimListener>& w) { return w.expired(); });
    for (const auto& w : mFrameListeners)
        if (!w.owner_before(l) && !l.owner_before(w)) return;
    mFrameListeners.push_back(l);
}

void DisplayBuffer::removeFrameListener(const AnimListener* l) {
    std::vector<std::shared_ptr<AnimListener>> dropped;  // released outside the lock
    std::lock_guard<std::mutex> guard(mFrameListenersLock);
    std::erase_if(mFrameListeners, [&](const std::weak_ptr<AnimListener>& w) {
        auto alive = w.lock();
        if (alive && alive.get() != l) return false;
        if (alive) dropped.push_back(std::move(alive));
        return true;
    });
}

std::vector<std::shared_ptr<AnimListener>> DisplayBuffer::getFrameListeners() const {
    std::vector<std::shared_ptr<AnimListener>> alive;
    std::lock_guard<std::mutex> guard(mFrameListenersLock);
    for (const auto& w : mFrameListeners)
        if (auto l = w.lock()) alive.push_back(std::move(l));
    return alive;
}

std::vector<std::shared_ptr<platform::KeyListener>> DisplayBuffer::getKBListeners() const {
    std::lock_guard<std::mutex> guard(mKBListenersLock);
    return mKBListeners;
}

std::vector<std::shared_ptr<platform::KeyListener>> DisplayBuffer::getKBListenersKeep() const {
    std::lock_guard<std::mutex> guard(mKBListenersLock);
    return mKBListenersKeep;
}

void DisplayBuffer::addUpdateRegion(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!mGraphics) return;
    try {
        mGraphics->addUpdateRegion(x, y, w, h);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "addUpdateRegion() Exception: " + platform::describe(e));
    }
}
DisplayBuffer* DisplayBuffer::getDisplayBuffer() { return Mgr::getUIMgr(); }

void DisplayBuffer::setPercentDone(int32_t percent) { mProgressPercent = std::clamp(percent, 0, 100); }

}  // namespace vrk::ge::gui
