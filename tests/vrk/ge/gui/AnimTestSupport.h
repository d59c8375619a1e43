#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/RecordingVRK2D.h"
#include "vrk/ge/gui/Anim.h"
#include "vrk/ge/gui/AnimListener.h"

namespace guitest {

// Records what an animation tells it: "attribute:value@time" for state reports, the
// message ("START", "STOP", ...) for changes. Throws on the reports of one attribute when
// asked to.
struct RecordingListener : vrk::ge::gui::AnimListener {
    void animUpdate(platform::Object* source, const char* message, int32_t attribute, int32_t value,
                    int64_t time) override {
        if (message) {
            heard.push_back(message);
            lastSource = source;
            return;
        }
        if (attribute == failingAttribute) throw std::runtime_error("listener failed");
        heard.push_back(std::to_string(attribute) + ":" + std::to_string(value) + "@" + std::to_string(time));
    }
    std::string take() { return test::takeJoined(heard, " "); }
    std::vector<std::string> heard;
    platform::Object* lastSource = nullptr;
    int32_t failingAttribute = -1000;
};

// Ticks the animation at each time and gives the results as "time:T" or "time:F".
inline std::string tick(vrk::ge::gui::Anim& anim, std::initializer_list<int64_t> times) {
    std::string out;
    for (int64_t t : times) out += (out.empty() ? "" : " ") + std::to_string(t) + (anim.nextCel(t) ? ":T" : ":F");
    return out;
}

}  // namespace guitest
