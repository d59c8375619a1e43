/*
 * Turns mouse, selection and parent events into two records of the button's condition, the
 * attribute bits and mState, and draws from both. On a plain button setAttribute keeps mState in
 * step with the bits; with BUTTON_TOGGLE it leaves mState alone, and mouseReleased or a radio
 * selection moves it. Settings come from init, a binary resource or text resource lines, and
 * finish fills in the size, click sound and disabled colour left open. Blinking hangs on the
 * clock: parent events register and unregister the button, and animate flips the phase that
 * drawViewable shows.
 */
#include "vrk/ge/gui/VButton.h"

#include <algorithm>

#include "platform/ClassRegistry.h"
#include "platform/Strings.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/gui/WidgetFields.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VButton);

using event::UIEvent;
using platform::Color;

VButton::VButton() = default;

// The clock does not wait for a tick in progress: leave it before the members go.
VButton::~VButton() { unregisterClock(); }

bool VButton::init() {
    if (!VComponent::init()) return false;
    mMainText.clear();
    mSecondText.clear();
    mStyle = 0;
    mTextColor = Color(255, 255, 255);
    mHighlightColor = mTextColor;
    mPressedColor = mTextColor;
    // No value means that no disabled colour was chosen; finish then derives one from the text
    // colour.
    mDisableColor.reset();
    mBackgroundColor = Color(192, 192, 192);
    mHotkey = 0;
    mHotkeyIndex = -1;
    mLabelWidth = 0;
    mLabelOffset = 3;
    mBlink = false;
    mBlinkOn = false;
    setFont(WidgetFields::registryFont(0));
    setAttribute(ENABLED, true);
    setState(STATE_NORMAL);
    return true;
}

void VButton::finish() {
    resize();
    // A sound that is already set wins. Otherwise the session parameter holds a sound key, looked
    // up in the registry, which goes on owning the sound. If the session, the registry, the
    // parameter or the key is missing, mAudible stays null.
    if (!mAudible) {
        SessionMgr* session = Mgr::getSessionMgr();
        SoundMgr* sounds = Mgr::getSoundMgr();
        const std::optional<std::string> name = session ? session->getParameterString("default_button_click") : std::nullopt;
        if (name && sounds) {
            const int32_t id = sounds->getSoundID(*name);
            if (id != -1) mAudible = sounds->getSound(id);
        }
    }
    if (!mDisableColor) mDisableColor = mTextColor.darker();
}

void VButton::copy(const VComponent& source) {
    VComponent::copy(source);
    auto* other = dynamic_cast<const VButton*>(&source);
    // A source that is not a VButton has given its base fields by now and has nothing more to
    // offer; copying from itself also ends here.
    if (!other || other == this) return;
    mMainText = other->mMainText;
    mSecondText = other->mSecondText;
    mStyle = other->mStyle;
    mFont = other->mFont;
    mTextColor = other->mTextColor;
    mHighlightColor = other->mHighlightColor;
    mPressedColor = other->mPressedColor;
    mDisableColor = other->mDisableColor;
    mBackgroundColor = other->mBackgroundColor;
    mHotkey = other->mHotkey;
    mHotkeyIndex = other->mHotkeyIndex;
    mLabelWidth = other->mLabelWidth;
    mLabelOffset = other->mLabelOffset;
    mBlink = other->mBlink.load();
    mBlinkOn = other->mBlinkOn.load();
}

void VButton::setAttribute(int32_t mask, bool on) {
    VComponent::setAttribute(mask, on);
    // On a toggle mState is the on/off value, which must survive hovering, pressing and disabling,
    // so only the bits change.
    if (getStyle(BUTTON_TOGGLE)) return;
    // One call sets one state, by the first bit that matches: PRESSED and HIGHLIGHTED turned on
    // together give STATE_PRESSED.
    if (mask & ENABLED)
        setState(on ? STATE_NORMAL : STATE_DISABLED);
    else if (mask & PRESSED)
        setState(on ? STATE_PRESSED : STATE_NORMAL);
    else if (mask & HIGHLIGHTED)
        setState(on ? STATE_HIGHLIGHTED : STATE_NORMAL);
}

void VButton::setTextColor(Color color) {
    mTextColor = color;
    SessionMgr* session = Mgr::getSessionMgr();
    const bool builder = session && session->getParameterBoolean("resource_builder");
    // Outside the resource builder each new text colour replaces the disabled colour, even a
    // chosen one, so a separate disabled colour has to be set after the text colour. In the
    // builder a colour already present stays.
    if (!builder || !mDisableColor) mDisableColor = color.darker();
}

void VButton::notifyTargetChild(bool on) {
    if (on) {
        // Without SELECTED the call changes nothing and asks for no repaint; turning off has no
        // such condition.
        if (!getAttribute(SELECTED)) return;
        setAttribute(PRESSED, true);
    } else {
        setAttribute(PRESSED, false);
    }
    addUpdateRegion();
}

int32_t VButton::widerCaptionWidth() const {
    if (!mFont) return 0;
    // Measuring both captions leaves room for either one when a toggle switches between them.
    return std::max(mFont->stringWidth(std::string_view(mMainText)), mFont->stringWidth(std::string_view(mSecondText)));
}

void VButton::resize() {
    if (getStyle(NO_BACKGROUND) && !getStyle(EMPTY)) {
        // A caption without background takes its size from the font, but only in a dimension that
        // is still 0; a size given explicitly stays.
        if (mW == 0) setWidth(widerCaptionWidth());
        if (mH == 0 && mFont) setHeight(mFont->getHeight());
    } else if (getStyle(TEXT_AS_LABEL)) {
        // mW already contains the label of the previous call, so that part is taken off before the
        // captions are measured again. With an image of 20, an offset of 3 and a caption of 50,
        // the width goes from 20 to 73; the next call finds 73 - 50 - 3 = 20 and gives 73 again.
        const int32_t imageArea = mLabelWidth == 0 ? mW : mW - mLabelWidth - mLabelOffset;
        mLabelWidth = widerCaptionWidth();
        // A label of width 0 is no label: no offset either, so that resizing again keeps the
        // size (the label width 0 would take the offset for part of the image).
        setWidth(mLabelWidth == 0 ? imageArea : mLabelWidth + imageArea + mLabelOffset);
    }
}

bool VButton::isRadioStyle() const {
    // The style bit alone is not enough: the index must also name a selection slot that the
    // display buffer has.
    return getStyle(BUTTON_RADIO) && mSelectedObjectIndex >= 0 &&
           mSelectedObjectIndex < DisplayBuffer::getSelectedObjectCount();
}

bool VButton::processEventFromParent(event::VRKEvent& e) {
    if (VComponent::processEventFromParent(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    switch (ui->getID()) {
        case UIEvent::SET_TEXT:
            setMainText(ui->getPayloadString().value_or(""));
            break;
        case UIEvent::TURN_BLINK_ON:
            if (!getStyle(BUTTON_BLINK)) break;
            // A tick that comes before mBlink is set finds it false and does nothing.
            registerClock(BLINK_RATE);
            mBlink = true;
            mBlinkOn = true;
            break;
        case UIEvent::TURN_BLINK_OFF:
            if (getStyle(BUTTON_BLINK)) stopBlinking();
            break;
        default:
            break;
    }
    // Text and blink events also report false, although they were acted on; true comes only from
    // the base class.
    return false;
}

void VButton::stopBlinking() {
    unregisterClock();
    mBlink = false;
    mBlinkOn = false;
}

void VButton::leftTree() {
    // Leaving the tree in mid-blink gives up the clock registration, and blinking resumes only
    // with another TURN_BLINK_ON.
    if (mBlink) stopBlinking();
}

void VButton::animate(int64_t) {
    if (!mBlink) return;
    addUpdateRegion();
    // The flag alternates the picture between STATE_BLINK and mState. drawDefault does not look at
    // it, so a button without a viewable looks the same in both phases.
    mBlinkOn = !mBlinkOn;
}

void VButton::notifySelectedObject(bool selected, int32_t slot) {
    if (slot == SO_MOUSE_TARGET) {
        if (getAttribute(ENABLED)) {
            if (selected) {
                // A button that is still SELECTED when it becomes the mouse target goes back to
                // its pressed look; otherwise it is highlighted at most, and only if its style
                // asks for that.
                if (getAttribute(SELECTED)) {
                    setAttribute(PRESSED, true);
                    addUpdateRegion();
                } else if (getStyle(HIGHLIGHT_ON_MOUSE_MOVE)) {
                    setAttribute(HIGHLIGHTED, true);
                    addUpdateRegion();
                }
            } else if (getAttribute(PRESSED)) {
                // All three bits go in one call. For this mask setAttribute takes its PRESSED
                // branch, so a plain button returns to STATE_NORMAL.
                setAttribute(SELECTED | HIGHLIGHTED | PRESSED, false);
                addUpdateRegion();
            } else if (getStyle(HIGHLIGHT_ON_MOUSE_MOVE)) {
                setAttribute(HIGHLIGHTED, false);
                addUpdateRegion();
            }
        }
        VComponent::notifySelectedObject(selected, slot);
    } else if (slot == SO_KEY_LISTENER || slot > SO_LAST_ONE) {
        if (!getStyle(BUTTON_RADIO)) return;
        // Being chosen in the slot presses a radio button and being dropped releases it. setState
        // is called directly because setAttribute does not move mState on a toggle.
        setState(selected ? STATE_PRESSED : STATE_NORMAL);
        addUpdateRegion();
    } else {
        VComponent::notifySelectedObject(selected, slot);
    }
}

void VButton::mousePressed(const platform::MouseEvent& e) {
    if (!getAttribute(ENABLED)) return;
    VComponent::mousePressed(e);
    // With meta down the button does not look pressed, yet the parent is still told of the press.
    if (!e.isMetaDown()) setAttribute(PRESSED, true);
    sendToParent(UIEvent::COMPONENT_PRESSED);
    addUpdateRegion();
}

void VButton::mouseReleased(const platform::MouseEvent& e) {
    if (!getAttribute(ENABLED)) return;
    if (VRKAudio* audio = mDisplayBuffer ? mDisplayBuffer->getAudio() : nullptr) audio->playAudible(mAudible, 1);
    if (getStyle(BUTTON_TOGGLE)) {
        // A radio button that is on stays on when clicked again: only the PRESSED bit goes, and
        // mState waits for notifySelectedObject to release it.
        if (getStyle(BUTTON_RADIO) && mState == STATE_PRESSED) {
            setAttribute(PRESSED, false);
        } else if (mState == STATE_NORMAL) {
            // Turning on leaves the PRESSED bit from mousePressed in place; the next click takes
            // the branch below, which clears both the state and the bit.
            setState(STATE_PRESSED);
        } else {
            setState(STATE_NORMAL);
            setAttribute(PRESSED, false);
        }
    } else {
        setAttribute(PRESSED, false);
    }
    addUpdateRegion();
    // The base class comes last, so that code reached through it finds the state after the click
    // and not the one before.
    VComponent::mouseReleased(e);
}

std::shared_ptr<VComponent> VButton::componentAt(int32_t x, int32_t y) {
    if (!getAttribute(CLICKABLE) || getAttribute(DRAGGED)) return nullptr;
    // The hit tests work in the button's own coordinates: for a button at (100, 50), the point
    // (110, 55) becomes (10, 5).
    const int32_t lx = x - mX;
    const int32_t ly = y - mY;
    bool hit;
    // With a label the whole rectangle counts, caption included. Otherwise the viewable decides
    // from the current bits and state, so the area that reacts may change with them.
    if (getStyle(TEXT_AS_LABEL) || !mViewable)
        hit = VComponent::contains(lx, ly);
    else
        hit = mViewable->contains(lx, ly, mAttributes.load(std::memory_order_relaxed), mState);
    return hit ? self() : nullptr;
}

void VButton::drawViewable(VRK2D& g) {
    if (!mViewable) {
        drawDefault(g);
        return;
    }
    // STATE_BLINK replaces the state for this drawing only. mState is untouched, so the button
    // shows its real state again when the blinking ends.
    mViewable->draw(g, mX, mY, mAttributes.load(std::memory_order_relaxed), mBlinkOn ? STATE_BLINK : mState);
}

void VButton::drawDefault(VRK2D& g) {
    if (getStyle(NO_BACKGROUND)) return;
    bool raised = !getAttribute(PRESSED);
    Color face = mBackgroundColor;
    if (getStyle(BUTTON_TOGGLE) && mState == STATE_PRESSED) {
        // The two styles mark a toggle that is on in different ways, sticky by a sunken face and
        // radio by a brighter one, and both may apply together.
        if (getStyle(BUTTON_STICKY)) raised = false;
        if (getStyle(BUTTON_RADIO)) face = face.brighter();
    }
    g.setColor(face);
    g.setOpacity(mOpacity);
    g.fill3DRect(mX, mY, mW, mH, raised);
    // Put back to 100 so that mOpacity applies to this rectangle and not to what is drawn next
    // with g.
    g.setOpacity(100);
}

void VButton::drawPostViewable(VRK2D& g) {
    if (getStyle(EMPTY)) return;
    // On a toggle without a label the second text is the caption of the off state, and the main
    // text that of the on state. In all other cases the main text is shown.
    const bool up = getStyle(BUTTON_TOGGLE) && !getStyle(TEXT_AS_LABEL) && mState == STATE_NORMAL;
    centerButtonText(g, up ? mSecondText : mMainText);
}

Color VButton::captionColor() const {
    if (!getAttribute(ENABLED)) return mDisableColor.value_or(mTextColor.darker());
    if (getAttribute(PRESSED)) return mPressedColor;
    if (getAttribute(HIGHLIGHTED)) return mHighlightColor;
    // Reached only with the PRESSED bit clear, for example on a radio button that was clicked
    // again while on: the bit is gone but mState still says pressed.
    if (getStyle(BUTTON_TOGGLE) && mState == STATE_PRESSED)
        return getStyle(BUTTON_RADIO) && !getStyle(TEXT_AS_LABEL) ? mHighlightColor : mPressedColor;
    return mTextColor;
}

void VButton::centerButtonText(VRK2D& g, const std::string& text) {
    if (!mFont) return;
    g.setFont(mFont);
    const std::u16string units = platform::str::toUtf16(text);
    // A label starts mLabelWidth before the right edge: at mX 100 with width 73 and label 50 that
    // is 123, just past an image of 20 and an offset of 3. Other captions are centred: width 80
    // and text 50 at mX 100 give 115.
    const int32_t x = getStyle(TEXT_AS_LABEL) ? mX + mW - mLabelWidth : mX + (mW - mFont->stringWidth(units)) / 2;
    // The text's y lies a third of the font height below the middle: mY 10, height 30 and font
    // height 12 give 10 + 15 + 4 = 29.
    const int32_t y = mY + mH / 2 + mFont->getHeight() / 3;
    if (getStyle(DROP_SHADOW_1) || getStyle(DROP_SHADOW_2)) {
        // The shadow is drawn first, so that the caption covers it. DROP_SHADOW_1 wins when both
        // styles are set.
        const int32_t d = getStyle(DROP_SHADOW_1) ? 1 : 2;
        g.setColor(Color(0, 0, 0));
        g.drawString(text, x + d, y + d);
    }
    g.setColor(captionColor());
    g.drawString(text, x, y);
    // An index outside the caption has no letter to underline.
    if (mHotkeyIndex < 0 || mHotkeyIndex >= static_cast<int32_t>(units.size())) return;
    const size_t index = static_cast<size_t>(mHotkeyIndex);
    // The index counts UTF-16 units. For "Save" with index 2 the line starts after the width of
    // "Sa" and is as long as "v" is wide.
    const int32_t w = mFont->stringWidth(std::u16string_view(units).substr(0, index));
    const int32_t c = mFont->charWidth(units[index]);
    g.drawLine(x + w, y + 1, x + w + c, y + 1);
}

void VButton::writeResource(io::VRKDataOutputStream& out) {
    VComponent::writeResource(out);
    if (out.hasFailed()) return;
    SerialGuard::write(out, CNAME, true, 0, "writeResource() Exception: ", [&] {
        out.writeUTF(mMainText);
        out.writeUTF(mSecondText);
        out.writeInt(mState);
        out.writeInt(mStyle);
        out.writeChar(mHotkey);
        out.writeInt(mHotkeyIndex);
        out.writeInt(mLabelWidth);
        out.writeInt(mLabelOffset);
        out.writeInt(mFont ? mFont->getFontID() : 0);
        // The format has no mark for a missing disabled colour, so the derived one is written, and
        // after reading it counts as chosen.
        const Color disabled = mDisableColor.value_or(mTextColor.darker());
        // readResource takes the colours by position, 0 to 4, so this order must match its
        // assignments.
        for (const Color& c : {mTextColor, mHighlightColor, mPressedColor, disabled, mBackgroundColor})
            out.writeInt(static_cast<int32_t>(c.toARGB()));
    });
}

void VButton::readResource(io::VRKDataInputStream& in) {
    VComponent::readResource(in);
    if (in.hasFailed()) return;
    SerialGuard::read(in, CNAME, true, 0, "readResource() Exception: ", [&] {
        // All values are read into locals before a field is set, so a read that throws partway
        // leaves the button's own settings as they were; the base part has been read by then.
        std::optional<std::string> main = in.readUTF();
        std::optional<std::string> second = in.readUTF();
        const int32_t state = in.readInt();
        const int32_t style = in.readInt();
        const char16_t hotkey = in.readChar();
        const int32_t hotkeyIndex = in.readInt();
        const int32_t labelWidth = in.readInt();
        const int32_t labelOffset = in.readInt();
        const int32_t fontID = in.readInt();
        Color colors[5];
        for (Color& c : colors) c = Color::fromRGB(in.readInt());
        setMainText(main.value_or(""));
        setSecondText(second.value_or(""));
        setState(state);
        mStyle = style;
        mHotkey = hotkey;
        mHotkeyIndex = hotkeyIndex;
        mLabelWidth = labelWidth;
        mLabelOffset = labelOffset;
        setFont(WidgetFields::registryFont(fontID));
        mTextColor = colors[0];
        mHighlightColor = colors[1];
        mPressedColor = colors[2];
        mDisableColor = colors[3];
        mBackgroundColor = colors[4];
        // This needs the style, font, captions and stored label width in place: the stored width
        // is taken off the button's width, and the captions are measured anew with the font found
        // here.
        resize();
    });
}

bool VButton::parseResourceLine(const std::string& line, int32_t a, int32_t b) {
    if (VComponent::parseResourceLine(line, a, b)) return true;
    util::VRKStringTokenizer tokens(line);
    if (!tokens.hasMoreTokens()) return false;
    // The first character of the token is dropped; the names below are compared without it, and
    // requireEnd gets it back as a dot.
    const std::string key = tokens.nextToken().substr(1);
    // A line that ends after its keyword gives an empty caption.
    const auto text = [&] { return tokens.hasMoreTokens() ? tokens.nextToken() : std::string(); };
    if (key == "set_text") {
        setMainText(text());
    } else if (key == "set_text_entry") {
        setMainText(WidgetFields::nextEntryText(tokens));
    } else if (key == "set_second_text") {
        setSecondText(text());
    } else if (key == "set_second_text_entry") {
        setSecondText(WidgetFields::nextEntryText(tokens));
    } else if (key == "set_state") {
        setState(nextInt(tokens));
    } else if (key == "set_style") {
        static constexpr WidgetFields::StyleName kStyles[] = {
            {"BUTTON_TOGGLE", BUTTON_TOGGLE, 0},
            {"BUTTON_RADIO", BUTTON_RADIO, 0},
            {"BUTTON_STICKY", BUTTON_STICKY, 0},
            {"BUTTON_BLINK", BUTTON_BLINK, 0},
            {"HIGHLIGHT_ON_MOUSE_MOVE", HIGHLIGHT_ON_MOUSE_MOVE, 0},
            {"NO_BACKGROUND", NO_BACKGROUND, 0},
            {"TEXT_AS_LABEL", TEXT_AS_LABEL, 0},
            {"EMPTY", EMPTY, 0},
            {"DROP_SHADOW_1", DROP_SHADOW_1, 0},
            {"DROP_SHADOW_2", DROP_SHADOW_2, 0},
            {"COOL_BACKGROUND", COOL_BACKGROUND, 0},
        };
        WidgetFields::forEachStyleName(tokens, kStyles, "Button",
                                       [&](const WidgetFields::StyleName& s) { setStyle(s.bits); });
    } else if (key == "set_hotkey") {
        const std::u16string letter = platform::str::toUtf16(tokens.nextToken());
        // Only the first UTF-16 unit is kept, and an empty token means no hotkey.
        mHotkey = letter.empty() ? 0 : letter[0];
    } else if (key == "set_hotkey_index") {
        mHotkeyIndex = nextInt(tokens);
    } else if (key == "set_label_width") {
        mLabelWidth = nextInt(tokens);
    } else if (key == "set_label_offset") {
        mLabelOffset = nextInt(tokens);
    } else if (key == "set_font") {
        setFont(WidgetFields::nextFont(tokens));
    } else if (key == "set_text_color") {
        // This may also replace the disabled colour, so a set_disable_color line belongs after
        // this one.
        setTextColor(WidgetFields::nextColor(tokens));
    } else if (key == "set_highlight_color") {
        setHighlightColor(WidgetFields::nextColor(tokens));
    } else if (key == "set_pressed_color") {
        setPressedColor(WidgetFields::nextColor(tokens));
    } else if (key == "set_disable_color") {
        setDisableColor(WidgetFields::nextColor(tokens));
    } else if (key == "set_background_color") {
        setBackgroundColor(WidgetFields::nextColor(tokens));
    } else {
        // An unknown keyword is left to the caller, without a check of the rest of the line.
        return false;
    }
    tokens.requireEnd("." + key);
    return true;
}

}  // namespace vrk::ge::gui
