#pragma once

#include "vrk/ge/gui/VRKAudio.h"

namespace vrk::ge::gui {

// The audio device of toolkit mode: it follows the settings like every device and plays
// nothing.
class JAudio : public VRKAudio {
public:
    static constexpr const char* CNAME = "JAudio";
    static constexpr bool DB = true;

    void stopSound(Audible*) {}
};

}  // namespace vrk::ge::gui
