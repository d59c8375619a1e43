#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace platform {

// One line of text that the user cannot change.
class Label : public Component {
public:
    explicit Label(const std::string& text) : Label(text, 4) {}

    void setText(const std::string& text);
    std::string getText() const;

    void getPreferredSize(const NativeFont& font, int32_t& width, int32_t& height) const override;
    void paint(DrawTarget& g, NativeFont& font, const Component* focus) override;

protected:
    // A label that asks for padding pixels beside its text.
    Label(const std::string& text, int32_t padding);
    // The text as drawn.
    std::u16string text() const;

private:
    std::u16string mText;
    int32_t mPadding;
};

}  // namespace platform
