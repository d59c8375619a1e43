#include "support/HeldAudioDevice.h"

#include "platform/Mixer.h"

namespace test {

namespace {

// Closed at the program's end, while the mixer still exists (it was made first).
struct Hold {
    bool open = false;
    ~Hold() {
        if (open) platform::Mixer::getInstance().close();
    }
};

Hold& held() {
    platform::Mixer::getInstance();
    static Hold hold;
    return hold;
}

}  // namespace

void HeldAudioDevice::hold() {
    Hold& h = held();
    if (!h.open) h.open = platform::Mixer::getInstance().open();
}

void HeldAudioDevice::release() {
    Hold& h = held();
    if (h.open) platform::Mixer::getInstance().close();
    h.open = false;
}

}  // namespace test
