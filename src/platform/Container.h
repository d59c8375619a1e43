#pragma once

#include <cstdint>

namespace platform {

// Border widths of a container: the parts of its size that its content cannot use (a
// window's frame and title bar).
struct Insets {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
};

// A toolkit container that the screen device and the audio device are shown in: the main
// window, or a panel inside it. The devices only read its size; the window layer owns it
// and keeps it alive while a device refers to it.
class Container {
public:
    virtual ~Container() = default;

    virtual int32_t getWidth() const = 0;
    virtual int32_t getHeight() const = 0;
    virtual Insets getInsets() const { return {}; }

    // The size minus the insets: the area that the content can draw into.
    int32_t getInnerWidth() const {
        const Insets i = getInsets();
        return getWidth() - i.left - i.right;
    }
    int32_t getInnerHeight() const {
        const Insets i = getInsets();
        return getHeight() - i.top - i.bottom;
    }
};

}  // namespace platform
