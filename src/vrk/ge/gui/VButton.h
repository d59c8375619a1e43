#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Color.h"
#include "vrk/ge/gui/VComponent.h"

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::gui {

class VRKFont;

// The toolkit's one button: a plain push button, a toggle, a radio button (one of the group
// named by its selected-object index, of which one is down), a sticky or blinking button,
// or a picture with a caption beside it; the style bits choose. It is drawn from its
// viewable (an image whose cels are the states, the state number being the cel) or, without
// one, as a filled 3D rectangle; the caption goes on top (or right of the image for
// TEXT_AS_LABEL), with an optional black shadow and an underlined hot-key letter.
//
// State (mState). A button that is not a toggle follows its attributes: ENABLED off means
// STATE_DISABLED, PRESSED means STATE_PRESSED, HIGHLIGHTED means STATE_HIGHLIGHTED (see
// setAttribute). A toggle button flips on release; a radio button goes down when it takes
// its group's slot and up when another button of the group takes it.
//
// Events to the parent: COMPONENT_PRESSED on a press, COMPONENT_SELECT on the release,
// MOUSE_OVER and MOUSE_OFF when the mouse enters and leaves it (also while disabled). A
// disabled button ignores presses and releases. The release plays the button's sound on
// the display buffer's audio device.
//
// Blinking: a BUTTON_BLINK button registers with the clock (every BLINK_RATE ms) on
// TURN_BLINK_ON and unregisters on TURN_BLINK_OFF, when a container removes it and when it
// is freed. A clock reset drops the ticks but leaves the flags, so the button keeps its
// phase until TURN_BLINK_OFF.
//
// Links: the font, the viewable and the sound are not owned (their registries keep them).
// Threads: input and drawing reach the button under the display buffer's graphics lock; the
// clock's tick (animate) does not take it, so the two blink flags are atomic and the tick
// only flips the phase and asks for a redraw. As for every clock listener, freeing a
// blinking button on another thread while the clock runs must not meet its tick.
class VButton : public VComponent {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VButton")
    static constexpr const char* CNAME = "VButton";
    static constexpr bool DB = false;
    static constexpr int32_t BLINK_RATE = 400;

    // Style bits.
    static constexpr int32_t BUTTON_TOGGLE = 0x1;
    static constexpr int32_t BUTTON_RADIO = 0x2;
    static constexpr int32_t BUTTON_STICKY = 0x4;
    static constexpr int32_t BUTTON_BLINK = 0x8;
    static constexpr int32_t HIGHLIGHT_ON_MOUSE_MOVE = 0x10;
    static constexpr int32_t NO_BACKGROUND = 0x20;
    static constexpr int32_t TEXT_AS_LABEL = 0x40;
    static constexpr int32_t EMPTY = 0x80;
    static constexpr int32_t DROP_SHADOW_1 = 0x100;
    static constexpr int32_t DROP_SHADOW_2 = 0x200;
    static constexpr int32_t COOL_BACKGROUND = 0x10000000;

    // States; each is also the cel of the button's image that shows it.
    static constexpr int32_t STATE_NORMAL = 0;
    static constexpr int32_t STATE_PRESSED = 1;
    static constexpr int32_t STATE_HIGHLIGHTED = 2;
    static constexpr int32_t STATE_DISABLED = 3;
    static constexpr int32_t STATE_BLINK = 4;

    VButton();
    ~VButton() override;

    using VComponent::init;
    // The base init (false ends it); empty captions, style 0, font 0 of the font registry,
    // white text (also for highlight and pressed), no disabled colour, light grey face, no
    // hot key (index -1), label width 0, label offset 3, not blinking; ENABLED; STATE_NORMAL.
    bool init() override;
    // resize(); without a sound, the sound that the setting "default_button_click" names
    // when the sound registry has it; without a disabled colour, the text colour a step
    // darker.
    void finish() override;
    // The base copy, then every field of the button (font and sounds shared).
    void copy(const VComponent& source) override;

    // The base rule, then (unless BUTTON_TOGGLE) the state from the first bit of the mask
    // that is ENABLED (on: normal, off: disabled), PRESSED (pressed, normal) or HIGHLIGHTED
    // (highlighted, normal).
    void setAttribute(int32_t mask, bool on) override;

    // Plain accessors: nothing is resized or redrawn.
    virtual void setMainText(std::string text) { mMainText = std::move(text); }
    virtual const std::string& getMainText() const { return mMainText; }
    virtual void setSecondText(std::string text) { mSecondText = std::move(text); }
    virtual const std::string& getSecondText() const { return mSecondText; }
    // Also sets the disabled colour to the colour a step darker; with "resource_builder"
    // on, only when there is no disabled colour yet.
    virtual void setTextColor(platform::Color color);
    virtual void setHighlightColor(platform::Color color) { mHighlightColor = color; }
    virtual void setPressedColor(platform::Color color) { mPressedColor = color; }
    virtual void setDisableColor(platform::Color color) { mDisableColor = color; }
    // The face colour of the drawn 3D rectangle (not the widget's background colour).
    virtual void setBackgroundColor(platform::Color color) { mBackgroundColor = color; }
    virtual void setFont(VRKFont* font) { mFont = font; }
    VRKFont* getFont() const { return mFont; }
    // Adds the bits; getStyle is true when every bit of the mask is set.
    virtual void setStyle(int32_t bits) { mStyle |= bits; }
    virtual bool getStyle(int32_t mask) const { return (mStyle & mask) == mask; }
    int32_t getStyleWord() const { return mStyle; }
    // The letter drawn underlined and its index in the caption (16-bit units; -1 none).
    void setHotkey(char16_t key, int32_t index) {
        mHotkey = key;
        mHotkeyIndex = index;
    }
    void setLabelWidth(int32_t width) { mLabelWidth = width; }
    int32_t getLabelWidth() const { return mLabelWidth; }
    void setLabelOffset(int32_t offset) { mLabelOffset = offset; }
    int32_t getLabelOffset() const { return mLabelOffset; }
    bool isBlinking() const { return mBlink.load(); }
    bool isBlinkOn() const { return mBlinkOn.load(); }

    // Marks the button as the current target of an order or panel: on, a SELECTED button
    // gets PRESSED; off, PRESSED is cleared; either redraws it.
    virtual void notifyTargetChild(bool on);
    // The sizes that follow the captions: a NO_BACKGROUND button (not EMPTY) of width 0
    // takes the wider caption's width, of height 0 the font's height; a TEXT_AS_LABEL button
    // makes its label as wide as the wider caption and keeps its image area (the whole width
    // while the label width is 0), the label offset between them.
    virtual void resize();
    // A BUTTON_RADIO button that has a selection group's slot.
    bool isRadioStyle() const override;

    // The base rules (their result is returned), and SET_TEXT (the main caption),
    // TURN_BLINK_ON and TURN_BLINK_OFF (BUTTON_BLINK buttons only).
    bool processEventFromParent(event::VRKEvent& e) override;
    // Slot 6: the mouse over it presses a SELECTED button or highlights a
    // HIGHLIGHT_ON_MOUSE_MOVE one (only while ENABLED), and leaving undoes it; then the base
    // sends MOUSE_OVER or MOUSE_OFF. Slot 4 and the group slots above 6: a BUTTON_RADIO
    // button goes down (entering) or up. Other slots: the base rules.
    void notifySelectedObject(bool selected, int32_t slot) override;
    // Only while ENABLED: the base press (drags), PRESSED unless the right button is down,
    // COMPONENT_PRESSED, a redraw.
    void mousePressed(const platform::MouseEvent& e) override;
    // Only while ENABLED: the sound, the toggle rules (or PRESSED cleared), a redraw, then
    // the base release (COMPONENT_SELECT).
    void mouseReleased(const platform::MouseEvent& e) override;
    // The clock's tick while blinking: a redraw and the other phase.
    void animate(int64_t now) override;
    // The button under the absolute point, or null: CLICKABLE and not DRAGGED, then the
    // whole rectangle for TEXT_AS_LABEL, the image's pixel test at the state's cel with an
    // image, else the rectangle.
    std::shared_ptr<VComponent> componentAt(int32_t x, int32_t y) override;
    // Blinking stops: the button is out of the tree.
    void leftTree() override;

    // The image at the blink cel (blink phase on) or the state's cel; without an image,
    // drawDefault.
    void drawViewable(VRK2D& g) override;
    // The 3D face (none for NO_BACKGROUND): raised unless PRESSED; a toggle button that is
    // down is sunken when sticky, and a radio one has a brighter face.
    void drawDefault(VRK2D& g) override;
    // The caption (none for EMPTY): the second text for a toggle button that is up (not
    // TEXT_AS_LABEL), else the main text.
    void drawPostViewable(VRK2D& g) override;
    // Draws the caption centred on the button (or in the label area), its shadow, in the
    // colour of the button's state, and the hot key underlined. Nothing without a font.
    void centerButtonText(VRK2D& g, const std::string& text);

    // The record: the base widget's, then main and second text, state, style, hot key,
    // hot-key index, label width and offset, font id, and the text, highlight, pressed,
    // disabled and face colours; reading ends with resize(). Reading takes font 0 for a font
    // id the registry does not hold. A failure is logged, leaves the stream failed and the
    // button as it was.
    void writeResource(io::VRKDataOutputStream& out) override;
    void readResource(io::VRKDataInputStream& in) override;
    // The base widget's lines first, then one key per field of the record: ".set_text",
    // ".set_second_text", ".set_state n", ".set_style <names>", ".set_hotkey <letter>",
    // ".set_hotkey_index n", ".set_label_width n", ".set_label_offset n", ".set_font <key>",
    // and ".set_text_color", ".set_highlight_color", ".set_pressed_color",
    // ".set_disable_color", ".set_background_color" with "r g b"; false for other keys.
    // ResourceParseException for an unknown style name or font key.
    using VComponent::parseResourceLine;
    bool parseResourceLine(const std::string& line, int32_t a, int32_t b) override;

protected:
    // The caption colour for the button's attributes and state.
    platform::Color captionColor() const;
    // The wider caption's width in the font (0 without a font).
    int32_t widerCaptionWidth() const;
    // Blinking off: the clock forgets the button, both flags false.
    void stopBlinking();

    std::string mMainText;
    std::string mSecondText;
    int32_t mStyle = 0;
    VRKFont* mFont = nullptr;
    platform::Color mTextColor;
    platform::Color mHighlightColor;
    platform::Color mPressedColor;
    std::optional<platform::Color> mDisableColor;
    // The face colour; it hides the widget's own background colour (VComponent), which the
    // button leaves to the base drawing.
    platform::Color mBackgroundColor;
    char16_t mHotkey = 0;
    int32_t mHotkeyIndex = -1;
    int32_t mLabelWidth = 0;
    int32_t mLabelOffset = 3;
    std::atomic<bool> mBlink{false};
    std::atomic<bool> mBlinkOn{false};
};

}  // namespace vrk::ge::gui
