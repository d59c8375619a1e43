#pragma once

namespace vrk::ge::gui {

// The audio device: the one object through which the program makes sound. The display
// buffer makes it and hands it out (DisplayBuffer::getAudio); sounds (Audible) play on it.
// The device itself arrives with the audio layer.
class VRKAudio {
public:
    static constexpr const char* CNAME = "VRKAudio";

    VRKAudio();
    virtual ~VRKAudio();
};

}  // namespace vrk::ge::gui
