#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/RecordingVRK2D.h"
#include "vrk/ge/gui/Anim.h"
#include "vrk/ge/gui/AnimListener.h"
#include "vrk/ge/gui/Viewable.h"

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

// A viewable of `cels` cels of 30 x 20 (or the size set) that notes its draws on a
// recording surface and hits inside its own bounds; it keeps the cel of the last hit test.
struct FakeViewable : vrk::ge::gui::Viewable {
    explicit FakeViewable(int32_t c = 4) : cels(c) {}
    FakeViewable(int32_t w, int32_t h) : cels(1), width(w), height(h) {}
    void draw(vrk::ge::gui::VRK2D& g, int32_t x, int32_t y, int32_t attributes, int32_t cel) override {
        if (failing) throw std::runtime_error("draw failed");
        if (auto* r = dynamic_cast<test::RecordingVRK2D*>(&g))
            r->note("cel" + std::to_string(cel) + "@" + std::to_string(x) + "," + std::to_string(y) + "," +
                    std::to_string(attributes));
    }
    void setCelCount(int32_t columns, int32_t rows) override { cels = columns * rows; }
    int32_t getCelCount() const override {
        if (failing) throw std::runtime_error("count failed");
        return cels;
    }
    bool contains(int32_t x, int32_t y) override { return contains(x, y, 0, 0); }
    bool contains(int32_t x, int32_t y, int32_t, int32_t cel) override {
        lastHitCel = cel;
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    int32_t getWidth() const override { return width; }
    int32_t getHeight() const override { return height; }
    int32_t cels;
    int32_t width = 30;
    int32_t height = 20;
    int32_t lastHitCel = -1;
    bool failing = false;
};

// Ticks the animation at each time and gives the results as "time:T" or "time:F".
inline std::string tick(vrk::ge::gui::Anim& anim, std::initializer_list<int64_t> times) {
    std::string out;
    for (int64_t t : times) out += (out.empty() ? "" : " ") + std::to_string(t) + (anim.nextCel(t) ? ":T" : ":F");
    return out;
}

}  // namespace guitest
