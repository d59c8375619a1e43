#include "vrk/ge/gui/VStaticText.h"

#include "platform/ClassRegistry.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/WidgetClasses.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VStaticText);

bool VStaticText::init() {
    if (!VComponent::init()) return false;
    mText.reset();
    mTextWidth = 0;
    mStyle = DEFAULT_STYLE;
    mTextColor = platform::Color(255, 255, 255);
    return true;
}

void VStaticText::setText(std::optional<std::string> text) {
    mTextWidth = text && mFont ? mFont->stringWidth(std::string_view(*text)) : 0;
    mText = std::move(text);
}

void VStaticText::finish() {
    if (!mID) mID = mText;
    if (mW == 0) mW = mTextWidth;
    if (mH == 0 && mFont) mH = mFont->getHeight();
}

}  // namespace vrk::ge::gui
