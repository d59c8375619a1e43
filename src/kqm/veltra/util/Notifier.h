#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include "kqm/veltra/util/Diagnostics.h"
#include "kqm/veltra/util/UnsynchVector.h"

namespace kqm::veltra::util {

// The base of the framework's notifiers: a list of listeners of one interface L, in the
// order they were added, each at most once. The notifiers do not own their listeners: a
// listener is removed before it is freed, and it is not freed while a notification that may
// have taken it up runs on another thread (stop the threads that notify first).
//
// Adding and removing are each one step with respect to the other (the membership test, the
// change of the list and the change of the count together) and may come from any thread,
// also from inside a notification. A notification walks the list as it stood when the
// notification began, so a listener added meanwhile is first called on the next one, and a
// listener removed meanwhile is still called on this one. An empty list costs one test.
template <class L>
class Notifier {
public:
    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    virtual ~Notifier() = default;

    // Appends the listener unless the list holds it already; nothing for null.
    virtual void addListener(L* listener) {
        if (!listener) return;
        const std::lock_guard<std::mutex> held(changeLock_);
        if (listeners.contains(listener)) return;
        listeners.addElement(listener);
        size_.fetch_add(1);
    }
    // Removes the listener when the list holds it; nothing otherwise.
    virtual void removeListener(L* listener) {
        const std::lock_guard<std::mutex> held(changeLock_);
        if (listeners.removeElement(listener)) size_.fetch_sub(1);
    }
    int32_t size() const { return size_.load(); }

protected:
    // Calls call(listener) on each listener. The first failure ends the walk: it is printed
    // ("Notification exception: " and its message) and the listeners after it miss this
    // notification. A notification never fails.
    template <class Call>
    void notify(Call&& call) const {
        if (size_.load() == 0) return;
        const std::vector<L*> snapshot = listeners.snapshot();
        try {
            for (L* listener : snapshot) call(*listener);
        } catch (const std::exception& e) {
            diagnostics::printException("Notification exception: ", e);
        } catch (...) {
            diagnostics::printUnknownException("Notification exception: ");
        }
    }

private:
    std::mutex changeLock_;  // makes each add and remove one step
    UnsynchVector<L*> listeners;
    std::atomic<int32_t> size_{0};
};

}  // namespace kqm::veltra::util
