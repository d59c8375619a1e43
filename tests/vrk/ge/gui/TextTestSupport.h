#pragma once

#include <memory>
#include <string>

#include "WidgetTestSupport.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VTextComponent.h"

namespace guitest {

using vrk::ge::gui::VTextComponent;

// A font with simple metrics: every character 6 wide, a blank 3, '*' 10, 'W' 12 and the
// units of a surrogate pair 4 each; 10 high, ascent 8. It has no glyph for the euro sign
// and the CJK letter U+4E2D.
class FixtureFont : public vrk::ge::gui::VRKFont {
public:
    bool canDisplay(char32_t code) override { return code != U'\u20AC' && code != U'\u4E2D'; }
    int32_t charWidth(int32_t code) override {
        if (code == ' ') return 3;
        if (code == '*') return 10;
        if (code == 'W') return 12;
        if (code >= 0xD800 && code <= 0xDFFF) return 4;
        return 6;
    }
    int32_t getHeight() override { return 10; }
    int32_t getAscent() override { return 8; }
    int32_t getDescent() override { return 2; }
};

// A text widget with the fixture font at (x, y) of size w x h (insets 1, 1, 3, 0).
inline std::shared_ptr<Logged<VTextComponent>> textWidget(EventLog& log, FixtureFont& font, const std::string& id,
                                                          int32_t x, int32_t y, int32_t w, int32_t h,
                                                          int32_t style = 0) {
    auto t = widget<Logged<VTextComponent>>(log, id, x, y, w, h);
    t->setFont(&font);
    t->setStyle(style);
    t->calculateCoordinates(true);
    return t;
}

// The recorded calls of a surface with only the text and colour calls kept.
inline std::string textCalls(test::RecordingVRK2D& g) {
    std::string out;
    for (const auto& call : g.calls()) {
        if (call.rfind("drawString", 0) != 0 && call.rfind("setColor", 0) != 0 && call.rfind("drawLine", 0) != 0)
            continue;
        if (!out.empty()) out += "; ";
        out += call;
    }
    g.clear();
    return out;
}

}  // namespace guitest
