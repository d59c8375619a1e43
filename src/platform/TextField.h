#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace platform {

// One line of text that the user edits while it has the focus: typed characters go in at
// the caret, Backspace and Delete remove one before or after it, Left, Right, Home and
// End move it. The text scrolls sideways to keep the caret in view. Its width is the
// given number of columns of the font's widest letter.
class TextField : public Component {
public:
    TextField(const std::string& text, int32_t columns);

    // The caret goes to the end of the new text.
    void setText(const std::string& text);
    std::string getText() const;

    void getPreferredSize(const NativeFont& font, int32_t& width, int32_t& height) const override;
    void paint(DrawTarget& g, NativeFont& font, const Component* focus) override;
    bool isFocusable() const override { return true; }
    void keyTyped(const KeyEvent& e) override;
    void keyPressed(const KeyEvent& e) override;

private:
    std::u16string mText;
    size_t mCaret = 0;
    int32_t mColumns;
    int32_t mScroll = 0;  // display thread: pixels of text scrolled out on the left
};

}  // namespace platform
