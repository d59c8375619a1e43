// Lays out, measures and draws arbitrary text in the text widget at arbitrary sizes and
// styles, and reads the same bytes as the text widget's record. Every line table must stay
// ordered and inside its text, and every call must end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Strings.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"

namespace {

using vrk::ge::gui::VTextComponent;

// Widths 0 to 40 by code, so that some characters are wider than the widget.
class OddFont : public vrk::ge::gui::VRKFont {
public:
    int32_t charWidth(int32_t code) override { return (code * 7) % 41; }
    int32_t getHeight() override { return 9; }
    int32_t getAscent() override { return 7; }
    int32_t getDescent() override { return 2; }
};

void checkTable(const VTextComponent& t, size_t length) {
    const auto& table = t.getLineBreaks();
    int32_t previous = 0;
    for (int32_t e : table) {
        if (e < previous || e > static_cast<int32_t>(length)) std::abort();
        previous = e;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static OddFont font;
    static const bool quiet = [] {
        std::cout.setstate(std::ios::failbit);
        return true;
    }();
    (void)quiet;
    if (size < 6) return 0;
    auto t = std::make_shared<VTextComponent>();
    t->init();
    t->setFont(&font);
    t->setSize(data[0] * 2 - 40, data[1] % 64);
    t->setStyle(static_cast<int32_t>(data[2]) << 24 | static_cast<int32_t>(data[3]) << 12 | data[4]);
    t->setObscureText(data[5] & 1);
    const std::string text(reinterpret_cast<const char*>(data + 6), size - 6);
    const size_t length = platform::str::toUtf16(text).size();

    t->setText(text);
    checkTable(*t, length);
    t->stringWidth(text);
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    t->drawPostViewable(g);
    t->computeHTMLHeight(text);
    t->setTextKeepFormat(text);
    checkTable(*t, length);
    t->drawPostViewable(g);

    std::vector<uint8_t> bytes(data, data + size);
    vrk::ge::io::UnsyncByteArrayInputStream in(bytes);
    vrk::ge::io::VRKDataInputStream din(in);
    auto r = std::make_shared<VTextComponent>();
    r->init();
    r->readResource(din);
    r->setFont(&font);
    r->setSize(100, 40);
    r->drawPostViewable(g);
    return 0;
}
