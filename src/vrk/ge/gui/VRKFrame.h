#pragma once

#include <string>

#include "platform/Window.h"

namespace vrk::ge::gui {

// The program's top-level window. Its size is the size of its client area (an SDL window
// has no borders to add), and it opens when the screen device opens it (on the display
// thread).
class VRKFrame : public platform::Window {
public:
    static constexpr const char* CNAME = "VRKFrame";
    static constexpr bool DB = false;

    explicit VRKFrame(std::string title) : platform::Window(std::move(title), 0, 0) {}
};

}  // namespace vrk::ge::gui
