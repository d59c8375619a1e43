#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Color.h"
#include "platform/KeyListener.h"
#include "vrk/ge/gui/VComponent.h"

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::gui {

class VRKFont;

// The text widget: a label, wrapped multi-line text, a small markup ("<br>" line breaks and
// "<color r g b>" / "<color packed>" colour changes, wrapped or on one line), text read
// from a file, or an editable one-line field that appends at its end.
//
// Text is held in 16-bit units (the units of the original runtime's strings): indices, the
// line table, mStringPos and mMaxChars count them. The setters and getText speak UTF-8.
//
// The line table holds indices into the string last laid out: entry 0 is 0, entry k the
// index where line k ends and line k + 1 begins. Only its first entry: the whole string is
// one line; empty: nothing is drawn. Every entry is the real start of a piece of text, and
// drawing clamps each index to the string it draws, so a table made for another string
// never reads outside it.
//
// Style word (mStyle): setStyle only adds bits; getStyle needs every bit of its argument.
//
// Fonts: the font is not owned (the font registry keeps its fonts). Without a font every
// width and the line height are 0.
//
// Threads: the widget holds no lock of its own. Text is set from the clock or input thread
// and drawn on the display thread, under the display buffer's graphics lock once the widget
// is in a tree; drawing in the markup modes rewrites the line table.
class VTextComponent : public VComponent, public platform::KeyListener {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VTextComponent")
    static constexpr const char* CNAME = "VTextComponent";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = -1;
    static constexpr int32_t DEFAULT_LINE_BREAK_ARRAY_SIZE = 20;
    static constexpr char16_t OBSCURE_CHAR = u'*';
    static constexpr int32_t CURSOR_BLINK = 400;
    // Largest text file setTextFromFile reads.
    static constexpr size_t MAX_FILE_BYTES = 1 << 20;

    static constexpr int32_t JUSTIFY_LEFT = 0x1;
    static constexpr int32_t JUSTIFY_RIGHT = 0x2;
    static constexpr int32_t CENTER_X = 0x3;
    static constexpr int32_t JUSTIFY_TOP = 0x10;
    static constexpr int32_t JUSTIFY_BOTTOM = 0x20;
    static constexpr int32_t CENTER_Y = 0x30;
    static constexpr int32_t NO_BACKGROUND = 0x100;
    static constexpr int32_t HIGHLIGHT_ON_MOUSE_MOVE = 0x200;
    static constexpr int32_t POP_UP_MENU = 0x400;
    static constexpr int32_t HTML = 0x1000;
    static constexpr int32_t HTML_NO_WRAP = 0x2000;
    static constexpr int32_t ALLOW_SCROLL = 0x8000;
    static constexpr int32_t EDITABLE = 0x10000;
    static constexpr int32_t RETURN_FINISHES = 0x20000;
    static constexpr int32_t NUMBERS_ONLY = 0x40000;
    static constexpr int32_t IP_ADDRESS = 0x80000;
    static constexpr int32_t DROP_SHADOW_1 = 0x100000;
    static constexpr int32_t DROP_SHADOW_2 = 0x200000;
    static constexpr int32_t BACKGROUND_WITH_BORDER = 0x1000000;
    static constexpr int32_t ADJUST_HEIGHT_TO_TEXT = 0x2000000;
    static constexpr int32_t ALPHA_NUMERIC = 0x4000000;
    static constexpr int32_t X_MASK = 0xF;
    static constexpr int32_t Y_MASK = 0xF0;

    VTextComponent();
    ~VTextComponent() override;

    // The base text, then "    text = ", the text and a line feed.
    std::string toString() const override;
    // The base init (false ends it), then ENABLED, KEY_TARGET and CLIP_CHILDREN, insets
    // (1, 1, 3, 0), style 0, black text, white highlight, white own background, black
    // border, no cursor, no text, no character limit, the font of id 0 and the 400 ms clock.
    bool init() override;

    int32_t numberOfLines() const { return static_cast<int32_t>(mLineBreakArray.size()) - 1; }
    VRKFont* getFont() const { return mFont; }
    std::optional<std::string> getText() const;
    int32_t getLineHeight() const { return mLineHeight; }
    // Null is ignored; else the font with its height and ascent.
    virtual void setFont(VRKFont* font);
    // ORs the bits in; exactly EDITABLE also makes the widget a Tab target.
    virtual void setStyle(int32_t bits);
    virtual bool getStyle(int32_t bits) const { return (mStyle & bits) == bits; }
    int32_t getStyleWord() const { return mStyle; }
    virtual void setTextColor(platform::Color c) { mTextColor = c; }
    platform::Color getTextColor() const { return mTextColor; }
    virtual void setHighlightColor(platform::Color c) { mHighlightColor = c; }
    virtual void setBackgroundColor(platform::Color c) { mOwnBackgroundColor = c; }
    virtual void setBorderColor(platform::Color c) { mBorderColor = c; }
    virtual void setInsets(int32_t left, int32_t right, int32_t top, int32_t bottom);
    void setMaxChars(int32_t n) { mMaxChars = n; }
    void setObscureText(bool obscure) { mObscureText = obscure; }

    // Null clears the text only. Else the text, the cursor after it, the lines broken to the
    // width, the height to the lines with ADJUST_HEIGHT_TO_TEXT, and a redraw.
    virtual void setText(const std::optional<std::string>& text);
    // The text only (and the height with ADJUST_HEIGHT_TO_TEXT).
    virtual void setTextSimple(const std::optional<std::string>& text);
    // Line feeds end lines, carriage returns are dropped; a last part without a line feed
    // is not a line of its own. No redraw.
    virtual void setTextKeepFormat(const std::optional<std::string>& text);
    // Appends one line, not broken to the width, and redraws.
    virtual void appendText(const std::string& text);
    // No text, no lines; no redraw.
    virtual void clearText();
    // The file's lines (up to MAX_FILE_BYTES); a file that cannot be read changes nothing.
    virtual void setTextFromFile(const std::string& path);
    // The lines of a file's bytes that the caller read, as setTextFromFile sets them.
    void setTextOfFile(const std::vector<uint8_t>& bytes);

    // Pixel width; in the markup modes the tags are left out.
    virtual int32_t stringWidth(const std::string& s);
    // Rebuilds the line table for s (line breaking at the inner width).
    virtual void updateDisplayString(const std::string& s);
    // Height of the wrapped markup text; -1 for null.
    virtual int32_t computeHTMLHeight(const std::optional<std::string>& s);
    virtual void drawHTML(VRK2D& g, const std::optional<std::string>& s, int32_t x, int32_t y);
    virtual void drawHTMLNoWrap(VRK2D& g, const std::optional<std::string>& s, int32_t x, int32_t y);
    // The lines of the table cut out of s (its indices clamped to s), each drawn by
    // drawOneLine; bottom-justified text ends at the bottom edge. Plain text in a widget
    // with room for one line only is that one line, shortened (drawOneLine). The baseline
    // where a next line would go.
    virtual int32_t drawTheString(VRK2D& g, std::u16string_view s, int32_t x, int32_t y);
    // One line, shortened to the inner width when wider (fitLine), justified by its width,
    // with its shadow.
    virtual void drawOneLine(VRK2D& g, std::u16string_view s, int32_t x, int32_t y);

    // Entry. Keys typed append at the end of the text (Backspace removes the last
    // character); Tab, carriage return, Escape and every other control character are
    // ignored; the filters and a character the font cannot draw are refused, and then
    // mMaxChars (16-bit units) when set, else the inner width. An EDITABLE field is drawn as
    // one line; a text wider than the field shows its end while the cursor shows, its head
    // otherwise, with an ellipsis where it is cut.
    void keyTyped(const platform::KeyEvent& e) override;
    void keyPressed(const platform::KeyEvent& e) override {}
    // Enter with RETURN_FINISHES reports COMPONENT_ACTIVATE to the parent.
    void keyReleased(const platform::KeyEvent& e) override;
    // Shows the cursor after the text, or hides it; no redraw.
    virtual void setDrawCursor(bool on);
    bool getDrawCursor() const { return mDrawCursor; }
    int32_t getCursorPos() const { return mCursorPos; }
    int32_t getStringPos() const { return mStringPos; }
    // Itself while KEY_TARGET, ENABLED and EDITABLE.
    platform::KeyListener* getKeyInput() override;

    void resetOnParentVisible() override;
    // The base handling; then SET_TEXT sets the text. True only when the base consumed it.
    bool processEventFromParent(event::VRKEvent& e) override;
    void notifySelectedObject(bool on, int32_t slot) override;
    void mousePressed(const platform::MouseEvent& e) override;
    void drawPostViewable(VRK2D& g) override;
    void drawDefault(VRK2D& g) override;
    // The cursor's blink.
    void animate(int64_t time) override;

    // The record: the base widget's, then the text widget's own fields (the font by its id
    // in the font registry). A failure is logged, leaves the stream failed and the widget
    // as far as it got.
    void writeResource(io::VRKDataOutputStream& out) override;
    void readResource(io::VRKDataInputStream& in) override;
    // The base widget's lines first, then the text form's own keys (among them
    // ".set_text_color", ".set_background_color" and ".set_border_color" with "r g b");
    // false for a key neither knows. ResourceParseException for an unknown style name; a bad number goes to
    // the caller as it is.
    using VComponent::parseResourceLine;
    bool parseResourceLine(const std::string& line, int32_t a, int32_t b) override;
    // ".file" with the file's bytes (setTextOfFile).
    bool parseResourceFile(const std::string& keyword, const std::vector<uint8_t>& bytes) override;

    const std::vector<int32_t>& getLineBreaks() const { return mLineBreakArray; }

protected:
    // Font widths, 0 without a font.
    int32_t width(std::u16string_view s) const;
    int32_t charWidth(char16_t c) const;
    void breakLines(std::u16string_view s);
    // Where a line of s starts by the horizontal justification: x for none or left, centred
    // in the widget's width, or right-justified against the right inset.
    int32_t justifiedX(std::u16string_view s, int32_t x) const;
    // The text at (x, y) in the draw colour, after its black shadow when the style has one.
    void drawShadowed(VRK2D& g, std::u16string_view text, int32_t x, int32_t y);
    // A colour tag's inner text applied to mDrawColor; a bad tag changes nothing.
    void applyColorTag(std::u16string_view inner);
    // After the text as the widget shows it with the cursor (fitLine with the end shown).
    void placeCursorAfterText();
    // mW less the left and right insets.
    int32_t innerWidth() const;
    // Plain text in a widget less than two lines high.
    bool holdsOneLine() const;
    // A line of plain text as it is shown: whole when it fits the inner width (a blank at
    // its end not counted), else shortened to it by TextFit, keeping its end (showEnd, while
    // the cursor shows) or its head. Markup, and a widget without a width, stay whole.
    virtual std::u16string fitLine(std::u16string_view s, bool showEnd) const;
    // Keeps the text with line feeds as line ends.
    void keepFormat(std::u16string_view text, bool lastLineCounts);
    bool accepts(char32_t c) const;
    // The whole character that the typed unit c completes, as its units; nothing for the
    // first half of a surrogate pair (kept until its second half), a lone second half, a
    // control character (Tab, carriage return, line feed, Escape, Backspace...) or a
    // character that the style's filters refuse.
    std::optional<std::u16string> typedCharacter(char16_t c);
    // The units (1, or 2 for a whole surrogate pair) of the character that ends at end of s;
    // 0 when end is 0.
    static size_t unitsBefore(std::u16string_view s, size_t end);
    // The units (1, or 2 for a whole surrogate pair) of the character that starts at i of s;
    // 0 when i is at or beyond the end.
    static size_t unitsAt(std::u16string_view s, size_t i);

    std::optional<std::u16string> mText;
    int32_t mStyle = 0;
    VRKFont* mFont = nullptr;
    platform::Color mTextColor;
    platform::Color mHighlightColor;
    platform::Color mDrawColor;
    platform::Color mOwnBackgroundColor;
    platform::Color mBorderColor;
    int32_t mInsetLeft = 0;
    int32_t mInsetRight = 0;
    int32_t mInsetTop = 0;
    int32_t mInsetBottom = 0;
    int32_t mLineHeight = 0;
    int32_t mLinePosition = 0;
    bool mDrawCursor = false;
    bool mDrawCursorOn = true;
    int32_t mCursorPos = -1;
    int32_t mStringPos = -1;
    int32_t mMaxChars = -1;
    std::vector<int32_t> mLineBreakArray;
    bool mObscureText = false;
    // The first half of a character typed as a surrogate pair, until its second half.
    char16_t mPendingHigh = 0;
};

}  // namespace vrk::ge::gui
