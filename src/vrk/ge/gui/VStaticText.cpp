/*
 * Measures, places and draws a single line of text, and loads or saves it as a record or from text
 * lines. New text arrives through setText or readResource, and both end in updateStringWidth,
 * which stores the width that finish, autosize and drawDefault use. Code that assigns mText or
 * mFont directly has to keep that width in step. finish comes after the text and font are set, so
 * that it can derive a missing size from them.
 */
#include "vrk/ge/gui/VStaticText.h"

#include "platform/ClassRegistry.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/gui/WidgetFields.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VStaticText);

using event::UIEvent;

bool VStaticText::init() {
    if (!VComponent::init()) return false;
    mStyle = DEFAULT;
    mText.reset();
    mStringWidth = 0;
    mFont = WidgetFields::registryFont(0);
    mTextColor = platform::Color(255, 255, 255);
    return true;
}

void VStaticText::finish() {
    // The text is settled first, because setText measures the width used next. An empty string
    // counts as a text, so only an absent one is replaced by the ID.
    if (!mText) setText(mID);
    if (mW == 0) setWidth(mStringWidth);
    if (mH == 0 && mFont) setHeight(mFont->getHeight());
}

void VStaticText::setText(std::optional<std::string> text) {
    mText = std::move(text);
    updateStringWidth();
}

void VStaticText::setFont(VRKFont* font) {
    mFont = font;
    updateStringWidth();
}

void VStaticText::updateStringWidth() {
    if (mText && mFont) mStringWidth = mFont->stringWidth(std::string_view(*mText));
}

void VStaticText::autosize(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    updateStringWidth();
    // With margins of 2 on all sides, a text 40 wide in a font 12 high gives a label of 44 by 16.
    setWidth(left + right + mStringWidth);
    setHeight(top + bottom + (mFont ? mFont->getHeight() : 0));
}

bool VStaticText::processEventFromParent(event::VRKEvent& e) {
    if (VComponent::processEventFromParent(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (ui && ui->getID() == UIEvent::SET_TEXT) setText(ui->getPayloadString());
    return false;
}

void VStaticText::drawDefault(VRK2D& g) {
    if (!mText || !mFont) return;
    if (DB)
        VRK_DEBUG(CNAME, -1,
                  "Font is " + mFont->getName() + ":" + std::to_string(mFont->getStyle()) + ":" +
                      std::to_string(mFont->getSize()));
    g.setFont(mFont);
    // A text wider than the label is shortened to its width (a label sized by its text
    // never is).
    std::string shown = *mText;
    int32_t shownWidth = mStringWidth;
    // A label whose width is still 0 shows its text in full.
    if (mW > 0 && mStringWidth > mW) {
        shown = TextFit::head(mFont, std::string_view(*mText), mW);
        // The shortened text can be narrower than mW, so centring and right alignment need its own
        // width.
        shownWidth = mFont->stringWidth(std::string_view(shown));
    }
    int32_t x = mX;
    // CENTER_X (0x3) contains the bit of JUSTIFY_RIGHT (0x2), so it must be tested first, or
    // centred text would be right-aligned. With mX 10, mW 100 and a text 60 wide, centring gives
    // 30 and right alignment 50.
    if (getStyle(CENTER_X))
        x = mX + (mW - shownWidth) / 2;
    else if (getStyle(JUSTIFY_RIGHT))
        x = mX + mW - shownWidth;
    int32_t y = mY;
    // The same order matters here: CENTER_Y (0x30) contains the bits of both other vertical
    // values.
    if (getStyle(CENTER_Y))
        y = mY + mFont->getHeight();
    else if (getStyle(JUSTIFY_BOTTOM))
        y = mY + mH;
    else if (getStyle(JUSTIFY_TOP))
        y = mY + mFont->getAscent() - mFont->getDescent();
    if (getStyle(DROP_SHADOW_1) || getStyle(DROP_SHADOW_2)) {
        // The shadow is drawn before the text so that the text lies on top. With both bits set,
        // the offset of 1 wins.
        const int32_t d = getStyle(DROP_SHADOW_1) ? 1 : 2;
        g.setColor(platform::Color(0, 0, 0));
        g.drawString(shown, x + d, y + d);
    }
    g.setColor(mTextColor);
    g.drawString(shown, x, y);
}

void VStaticText::writeResource(io::VRKDataOutputStream& out) {
    VComponent::writeResource(out);
    if (out.hasFailed()) return;
    SerialGuard::write(out, CNAME, true, 0, "writeResource() Exception: ", [&] {
        out.writeUTF(mText);
        out.writeInt(mStyle);
        out.writeInt(mFont ? mFont->getFontID() : 0);
        out.writeInt(static_cast<int32_t>(mTextColor.toARGB()));
    });
}

void VStaticText::readResource(io::VRKDataInputStream& in) {
    VComponent::readResource(in);
    if (in.hasFailed()) return;
    SerialGuard::read(in, CNAME, true, 0, "readResource() Exception: ", [&] {
        // Read into locals first, so a read that throws midway changes none of the label's own
        // fields.
        std::optional<std::string> text = in.readUTF();
        const int32_t style = in.readInt();
        const int32_t fontID = in.readInt();
        const platform::Color color = platform::Color::fromRGB(in.readInt());
        mText = std::move(text);
        mStyle = style;
        mTextColor = color;
        // Comes last because setFont measures the width and needs the new text in mText by then.
        setFont(WidgetFields::registryFont(fontID));
    });
}

bool VStaticText::parseResourceLine(const std::string& line, int32_t a, int32_t b) {
    if (VComponent::parseResourceLine(line, a, b)) return true;
    util::VRKStringTokenizer tokens(line);
    if (!tokens.hasMoreTokens()) return false;
    const std::string key = tokens.nextToken().substr(1);
    if (key == "set_text") {
        // A line without a word sets an empty text, not an absent one, so finish won't put the ID
        // in its place.
        setText(tokens.hasMoreTokens() ? tokens.nextToken() : std::string());
    } else if (key == "set_text_entry") {
        setText(WidgetFields::nextEntryText(tokens));
    } else if (key == "set_style") {
        // The third column is the group that a name replaces: JUSTIFY_RIGHT turns 0x33 into 0x32,
        // where setStyle would leave 0x33. The shadows have no group and only add their bit.
        static constexpr WidgetFields::StyleName kStyles[] = {
            {"JUSTIFY_LEFT", JUSTIFY_LEFT, X_MASK},      {"JUSTIFY_RIGHT", JUSTIFY_RIGHT, X_MASK},
            {"CENTER_X", CENTER_X, X_MASK},              {"JUSTIFY_TOP", JUSTIFY_TOP, Y_MASK},
            {"JUSTIFY_BOTTOM", JUSTIFY_BOTTOM, Y_MASK},  {"CENTER_Y", CENTER_Y, Y_MASK},
            {"JUSTIFY_NONE", 0, X_MASK | Y_MASK},        {"DROP_SHADOW_1", DROP_SHADOW_1, 0},
            {"DROP_SHADOW_2", DROP_SHADOW_2, 0},
        };
        WidgetFields::forEachStyleName(tokens, kStyles, "Static Text",
                                       [&](const WidgetFields::StyleName& s) { mStyle = WidgetFields::applied(mStyle, s); });
    } else if (key == "set_font") {
        setFont(WidgetFields::nextFont(tokens));
    } else if (key == "set_text_color") {
        mTextColor = WidgetFields::nextColor(tokens);
    } else {
        return false;
    }
    tokens.requireEnd("." + key);
    return true;
}

}  // namespace vrk::ge::gui
