#pragma once

#include <functional>
#include <utility>

#include "platform/Observable.h"

namespace platform {

// A registration that undoes itself: the handle runs its undo step once, when reset or when
// it goes, so an object that keeps the handle as a member cannot outlive its registration
// (with a clock, an observable, a listener list). Move-only; an empty handle does nothing.
// The undo step is called without any lock of the handle's own.
class Registration {
public:
    Registration() = default;
    explicit Registration(std::function<void()> undo) : mUndo(std::move(undo)) {}
    Registration(Registration&& other) noexcept : mUndo(std::exchange(other.mUndo, nullptr)) {}
    Registration& operator=(Registration&& other) noexcept {
        if (this != &other) {
            reset();
            mUndo = std::exchange(other.mUndo, nullptr);
        }
        return *this;
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { reset(); }

    // Undoes the registration now; later calls do nothing.
    void reset() {
        if (auto undo = std::exchange(mUndo, nullptr)) undo();
    }
    bool isActive() const { return static_cast<bool>(mUndo); }

private:
    std::function<void()> mUndo;
};

// Adds the observer to the source and returns the handle that removes it again. The source
// must outlive the handle.
template <class Arg>
Registration observe(Observable<Arg>& source, Observer<Arg>* observer) {
    source.addObserver(observer);
    return Registration([&source, observer] { source.deleteObserver(observer); });
}

}  // namespace platform
