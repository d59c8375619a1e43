#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace platform {

// Lines of text that the program writes and the user reads: lines end at '\n', a tab
// moves to the next multiple of eight columns, and what is wider than the area is cut at
// its edge. When the lines do not all fit, the last ones show. The user cannot edit it,
// but it takes the focus, so that its key listeners hear the keys.
class TextArea : public Component {
public:
    TextArea(int32_t rows, int32_t columns);

    void setText(const std::string& text);
    std::string getText() const;

    void getPreferredSize(const NativeFont& font, int32_t& width, int32_t& height) const override;
    void paint(DrawTarget& g, NativeFont& font, const Component* focus) override;
    bool isFocusable() const override { return true; }

private:
    std::u16string mText;
    int32_t mRows, mColumns;
};

}  // namespace platform
