/*
 * Lays out and draws text in a widget, plain or as simple markup, and takes typed characters when
 * the text is editable. The text is kept as UTF-16 in mText and its lines as indices in
 * mLineBreakArray: the start of each line, then the end of the last. Setters such as setText fill
 * both, and drawPostViewable picks a drawing path by style; the paths meet in drawShadowed. Typing
 * changes mText, moves the cursor to its end and resets the table to a single entry. Size, font
 * and insets have to be in place before the text, because breakLines measures with them when it
 * runs.
 */
#include "vrk/ge/gui/VTextComponent.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include <algorithm>

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "platform/KeyEvent.h"
#include "platform/MouseEvent.h"
#include "platform/Numeric.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/gui/WidgetFields.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VTextComponent);

// Resource records and screens store these as numbers: they must never move.
static_assert(std::string_view(VTextComponent::CNAME) == "VTextComponent" && !VTextComponent::DB &&
              VTextComponent::DEBUG_LEVEL == -1 && VTextComponent::DEFAULT_LINE_BREAK_ARRAY_SIZE == 20 &&
              VTextComponent::OBSCURE_CHAR == u'*' && VTextComponent::CURSOR_BLINK == 400);
// Centring is both bits of its group together: 0x1 | 0x2 for x and 0x10 | 0x20 for y. Code that
// looks for one side must therefore not mistake a centred text for it.
static_assert(VTextComponent::JUSTIFY_LEFT == 0x1 && VTextComponent::JUSTIFY_RIGHT == 0x2 &&
              VTextComponent::CENTER_X == 0x3 && VTextComponent::JUSTIFY_TOP == 0x10 &&
              VTextComponent::JUSTIFY_BOTTOM == 0x20 && VTextComponent::CENTER_Y == 0x30 &&
              VTextComponent::X_MASK == 0xF && VTextComponent::Y_MASK == 0xF0);
static_assert(VTextComponent::NO_BACKGROUND == 0x100 && VTextComponent::HIGHLIGHT_ON_MOUSE_MOVE == 0x200 &&
              VTextComponent::POP_UP_MENU == 0x400 && VTextComponent::HTML == 0x1000 &&
              VTextComponent::HTML_NO_WRAP == 0x2000 && VTextComponent::ALLOW_SCROLL == 0x8000 &&
              VTextComponent::EDITABLE == 0x10000 && VTextComponent::RETURN_FINISHES == 0x20000 &&
              VTextComponent::NUMBERS_ONLY == 0x40000 && VTextComponent::IP_ADDRESS == 0x80000 &&
              VTextComponent::DROP_SHADOW_1 == 0x100000 && VTextComponent::DROP_SHADOW_2 == 0x200000 &&
              VTextComponent::BACKGROUND_WITH_BORDER == 0x1000000 &&
              VTextComponent::ADJUST_HEIGHT_TO_TEXT == 0x2000000 && VTextComponent::ALPHA_NUMERIC == 0x4000000);

using event::UIEvent;
using platform::Color;

namespace {

const Color kBlack(0, 0, 0);
const Color kWhite(255, 255, 255);
const Color kLightGray(192, 192, 192);
const Color kGray(128, 128, 128);

// Form feed is no delimiter here, though applyColorTag splits on it.
bool isWordDelimiter(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Letters as the C.UTF-8 locale classes them, the same on every machine with it.
locale_t unicodeLocale() {
    // Made once, on first use, and kept for the life of the process. newlocale gives null when the
    // machine lacks the locale, so callers must check for it.
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}
// Decimal digits of every script of the basic plane: each run of ten starts at one of these.
bool isUnicodeDigit(char32_t c) {
    static constexpr char32_t kZeros[] = {
        0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
        0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50,
        0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10};
    // For example 0x0665 is found in the run that starts at 0x0660. A digit above the basic plane
    // matches no run and is refused.
    for (char32_t zero : kZeros)
        if (c >= zero && c < zero + 10) return true;
    return false;
}
bool isUnicodeLetter(char32_t c) {
    // ASCII is answered without the locale, so plain letters work even where C.UTF-8 is not
    // installed; other letters are then all refused.
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    locale_t loc = unicodeLocale();
    return loc && iswalpha_l(static_cast<wint_t>(c), loc);
}
// The C0 range, delete and the C1 range. Enter and tab fall in here, so typedCharacter never puts
// them into a text.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Markup cut into runs of text and tags. A '>' with no '<' before it is dropped from its
// run; an unclosed '<' ends the text.
struct Markup {
    struct Piece {
        bool tag;
        std::u16string text;  // a run's text or a tag's inner text
    };
    // Runs and tags alternate, and a run comes first and last even if it is empty: "a<br>b" gives
    // "a", br, "b", and "<br>" gives "", br, "". The drawing code relies on this: at any tag there
    // is already a run before it.
    std::vector<Piece> pieces;

    explicit Markup(std::u16string_view s) {
        std::u16string run;
        size_t i = 0;
        while (i < s.size()) {
            const size_t lt = s.find(u'<', i);
            const size_t end = lt == std::u16string_view::npos ? s.size() : lt;
            for (size_t k = i; k < end; ++k)
                if (s[k] != u'>') run += s[k];
            if (lt == std::u16string_view::npos) break;
            const size_t gt = s.find(u'>', lt + 1);
            // The text before the unclosed '<' is still in run and is added after the loop; the
            // '<' and what follows it are lost.
            if (gt == std::u16string_view::npos) break;
            // The exchange empties run for the next stretch of text, so no text is carried over a
            // tag.
            pieces.push_back({false, std::exchange(run, {})});
            pieces.push_back({true, std::u16string(s.substr(lt + 1, gt - lt - 1))});
            i = gt + 1;
        }
        pieces.push_back({false, std::move(run)});
    }
    // An exact match: "BR" or "br/" is a tag that breaks nothing.
    static bool isBreak(const std::u16string& inner) { return inner == u"br"; }
    static bool isColor(const std::u16string& inner) { return inner.rfind(u"color", 0) == 0; }
};

}  // namespace

VTextComponent::VTextComponent() = default;

// init registers this object with the clock, so it has to be taken off before it is gone.
VTextComponent::~VTextComponent() { unregisterClock(); }

std::string VTextComponent::toString() const {
    return VComponent::toString() + "    text = " + (mText ? platform::str::fromUtf16(*mText) : "null") + "\n";
}

bool VTextComponent::init() {
    if (!VComponent::init()) return false;
    // The attributes let the widget be enabled and chosen for keys, but getKeyInput still gives no
    // listener until EDITABLE is set.
    setAttribute(ENABLED | KEY_TARGET | CLIP_CHILDREN, true);
    mLineBreakArray.clear();
    mLineBreakArray.reserve(DEFAULT_LINE_BREAK_ARRAY_SIZE);
    setInsets(1, 1, 3, 0);
    mStyle = 0;
    mTextColor = kBlack;
    mHighlightColor = kWhite;
    mOwnBackgroundColor = kWhite;
    mBorderColor = kBlack;
    mDrawCursor = false;
    mDrawCursorOn = true;
    // -1 stands for no cursor position and, in mMaxChars, for no character limit.
    mCursorPos = mStringPos = mMaxChars = -1;
    mText.reset();
    mPendingHigh = 0;
    setFont(WidgetFields::registryFont(0));
    registerClock(CURSOR_BLINK);
    return true;
}

// No text and an empty text are different: only the first gives nullopt.
std::optional<std::string> VTextComponent::getText() const {
    if (!mText) return std::nullopt;
    return platform::str::fromUtf16(*mText);
}

// A null font is ignored and the former one stays. Lines already broken and the cursor position
// are not measured again, so set the font before the text.
void VTextComponent::setFont(VRKFont* font) {
    if (!font) return;
    mFont = font;
    mLineHeight = font->getHeight();
    mLinePosition = font->getAscent();
}

void VTextComponent::setStyle(int32_t bits) {
    // Bits are only added; nothing here clears one. A justification set over another would mix
    // with it: left 0x1 and right 0x2 together mean CENTER_X.
    mStyle |= bits;
    // An equality, not a bit test: the widget becomes a tab target only when EDITABLE is passed on
    // its own, as the set_style line does, one name at a time.
    if (bits == EDITABLE) setAttribute(TAB_TARGET, true);
}

void VTextComponent::setInsets(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    mInsetLeft = left;
    mInsetRight = right;
    mInsetTop = top;
    mInsetBottom = bottom;
}

// Gives 2 for a surrogate pair, 1 for any other unit, a lone surrogate included, and 0 at the end.
// Stepping by it never lands inside a pair.
size_t VTextComponent::unitsAt(std::u16string_view s, size_t i) {
    if (i >= s.size()) return 0;
    return (isHigh(s[i]) && i + 1 < s.size() && isLow(s[i + 1])) ? 2 : 1;
}

// The same looking back from end, which is first held to the size of s. Backspace uses it to take
// off a whole pair.
size_t VTextComponent::unitsBefore(std::u16string_view s, size_t end) {
    end = std::min(end, s.size());
    if (end == 0) return 0;
    return (end >= 2 && isLow(s[end - 1]) && isHigh(s[end - 2])) ? 2 : 1;
}

// Without a font each width is 0, so all text counts as fitting.
int32_t VTextComponent::width(std::u16string_view s) const { return mFont ? mFont->stringWidth(s) : 0; }

int32_t VTextComponent::charWidth(char16_t c) const { return mFont ? mFont->charWidth(c) : 0; }

// Sets the position even while the cursor is hidden; mDrawCursor decides whether it is drawn.
// mStringPos is the index of the last unit, so it is -1 for an empty text as well as for none.
void VTextComponent::placeCursorAfterText() {
    if (!mText) {
        mCursorPos = mX + mInsetLeft + 1;
        mStringPos = -1;
        return;
    }
    // After the text as the field shows it while the cursor shows: its end.
    mCursorPos = mX + mInsetLeft + width(fitLine(*mText, true)) + 1;
    mStringPos = static_cast<int32_t>(mText->size()) - 1;
}

// May be negative when the insets are wider than the widget; breakLines then still puts one
// character on each line.
int32_t VTextComponent::innerWidth() const { return mW - mInsetLeft - mInsetRight; }

// True when the height has no room for a second line: with a line height of 12, for heights 1 to
// 23. Markup is left out because it sets its own lines.
bool VTextComponent::holdsOneLine() const {
    return !getStyle(HTML) && !getStyle(HTML_NO_WRAP) && mH > 0 && mH < 2 * mLineHeight;
}

std::u16string VTextComponent::fitLine(std::u16string_view s, bool showEnd) const {
    if (getStyle(HTML) || getStyle(HTML_NO_WRAP) || mW <= 0) return std::u16string(s);
    // A wrapped line keeps the blank after its last word: that blank may stand out.
    std::u16string_view measured = s;
    while (!measured.empty() && (measured.back() == u' ' || measured.back() == u'\t')) measured.remove_suffix(1);
    // Text that fits is returned with its trailing blanks. Otherwise the tail is kept while the
    // cursor shows, so the typed end stays in view, and the head when it does not.
    if (width(measured) <= innerWidth()) return std::u16string(s);
    return showEnd ? TextFit::tail(mFont, s, innerWidth()) : TextFit::head(mFont, s, innerWidth());
}

void VTextComponent::setText(const std::optional<std::string>& text) {
    if (!text) {
        // Only the text goes; the line table stays as it was, and no text is drawn while mText is
        // empty.
        mText.reset();
        return;
    }
    try {
        // The text is stored first because placeCursorAfterText reads it. If the conversion
        // throws, the old text and its lines stay.
        mText = platform::str::toUtf16(*text);
        placeCursorAfterText();
        breakLines(*mText);
        if (getStyle(ADJUST_HEIGHT_TO_TEXT)) {
            // The table has one entry more than there are lines: three lines of height 12 make
            // four entries and a height of 36. With a zero width or height breakLines leaves a
            // single entry, which counts as one line.
            const int32_t n = static_cast<int32_t>(mLineBreakArray.size());
            mH = n < 2 ? mLineHeight : mLineHeight * (n - 1);
        }
        addUpdateRegion();
    } catch (const std::exception&) {
    }
}

// Neither the cursor nor the lines of the text as a whole are worked out here. For HTML that is
// enough, since drawHTML breaks each run when it draws it.
void VTextComponent::setTextSimple(const std::optional<std::string>& text) {
    mText = text ? std::optional<std::u16string>(platform::str::toUtf16(*text)) : std::nullopt;
    if (getStyle(ADJUST_HEIGHT_TO_TEXT)) mH = computeHTMLHeight(text);
}

// Takes lines from the line feeds alone, with no wrapping by width. Line feeds and carriage
// returns are left out of the kept text, so an index counts kept units: "ab\r\ncd" becomes "abcd"
// with starts 0 and 2, and lastLineCounts adds the end, 4.
void VTextComponent::keepFormat(std::u16string_view text, bool lastLineCounts) {
    mLineBreakArray.assign(1, 0);
    std::u16string kept;
    kept.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'\n')
            mLineBreakArray.push_back(static_cast<int32_t>(kept.size()));
        else if (c != u'\r')
            kept += c;
    }
    // drawTheString needs an end for each line. Without this entry the text after the last line
    // feed is not a line of its own, while a text with no line feed is still drawn whole.
    if (lastLineCounts) mLineBreakArray.push_back(static_cast<int32_t>(kept.size()));
    mText = std::move(kept);
}

void VTextComponent::setTextKeepFormat(const std::optional<std::string>& text) {
    if (!text) {
        mText.reset();
        return;
    }
    keepFormat(platform::str::toUtf16(*text), false);
}

// Each call adds one line and does not wrap it: "abc" and then "de" on an empty component give the
// table 0, 3, 5.
void VTextComponent::appendText(const std::string& text) {
    if (!mText) {
        mText.emplace();
        mLineBreakArray.assign(1, 0);
    }
    *mText += platform::str::toUtf16(text);
    mLineBreakArray.push_back(static_cast<int32_t>(mText->size()));
    addUpdateRegion();
}

void VTextComponent::clearText() {
    mText.reset();
    mLineBreakArray.clear();
}

// A file that can't be read, or is refused for its size, leaves the present text and height
// untouched.
void VTextComponent::setTextFromFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    try {
        bytes = platform::readFile(path, MAX_FILE_BYTES);
    } catch (const std::exception&) {
        return;
    }
    setTextOfFile(bytes);
}

void VTextComponent::setTextOfFile(const std::vector<uint8_t>& bytes) {
    try {
        keepFormat(platform::str::toUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())),
                   true);
        // The height follows the table that keepFormat has just built, so this has to come after
        // it.
        mH = mLineHeight * static_cast<int32_t>(mLineBreakArray.size());
    } catch (const std::exception&) {
    }
}

// Markup is measured as one line with the tags taken out: "<b>ab<br>cd" gives the width of "abcd".
// It is expected to open with a tag, since nothing before the first '>' is counted.
int32_t VTextComponent::stringWidth(const std::string& s) {
    const std::u16string u = platform::str::toUtf16(s);
    if (!getStyle(HTML) && !getStyle(HTML_NO_WRAP)) return width(u);
    std::u16string collected;
    bool inTag = true;  // the leading '<' is dropped
    for (size_t i = 1; i < u.size(); ++i) {
        if (inTag)
            inTag = u[i] != u'>';
        else if (u[i] == u'<')
            inTag = true;
        else
            collected += u[i];
    }
    return width(collected);
}

// Rebuilds the line table only. mText is not changed, so the indices belong to s.
void VTextComponent::updateDisplayString(const std::string& s) { breakLines(platform::str::toUtf16(s)); }

// Words are cut at blanks, tabs, line feeds and carriage returns. A line takes the next word
// while the line as it is drawn, from its start to the end of that word with the blanks
// between, fits the inner width: lines are measured whole, as drawOneLine measures them, so
// a wrapped line is never shortened. A word wider than the inner width on its own is cut
// into pieces of whole characters that fit, at least one character each. A line starts at
// the real index of its first piece and ends where the next line starts, so it keeps the
// blanks after its last word.
void VTextComponent::breakLines(std::u16string_view s) {
    mLineBreakArray.assign(1, 0);
    // With no size yet there is nothing to wrap into. The table keeps its single 0, which
    // drawTheString takes as the whole text on one line.
    if (mW == 0 || mH == 0) return;
    const int32_t available = innerWidth();
    const int32_t star = charWidth(OBSCURE_CHAR);
    // Obscured text is measured as one star for each UTF-16 unit, so a surrogate pair counts as
    // two.
    const auto measure = [&](size_t from, size_t to) {
        return mObscureText ? static_cast<int32_t>(to - from) * star : width(s.substr(from, to - from));
    };
    size_t lineStart = 0;
    // The piece s[start, end) goes on the current line, or starts the next one when the line
    // would grow too wide with it.
    const auto place = [&](size_t start, size_t end) {
        // The first piece of a line is never moved, or a wide one would give empty lines. With
        // characters 10 wide and 50 available, "ab cd efg" keeps "cd", as its line is exactly 50,
        // and breaks at 6, where "efg" would make it 90: the table is 0, 6, 9.
        if (start > lineStart && measure(lineStart, end) > available) {
            mLineBreakArray.push_back(static_cast<int32_t>(start));
            lineStart = start;
        }
    };
    size_t i = 0;
    while (i < s.size()) {
        // A line feed is only a blank here and forces no break, unlike in keepFormat.
        if (isWordDelimiter(s[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < s.size() && !isWordDelimiter(s[end])) ++end;
        // The word fits a line of its own, so it is placed whole: on this line or at the start of
        // the next.
        if (measure(i, end) <= available) {
            place(i, end);
            i = end;
            continue;
        }
        for (size_t k = i; k < end;) {
            // Characters while their widths add up to what fits (one at least), then fewer
            // while the piece measured whole is wider.
            size_t next = k + unitsAt(s, k);
            // Adding up single widths is only a first guess, since a font may measure a string
            // differently from the sum of its characters. The loop after it steps back by whole
            // characters and keeps at least one, so k moves on each time round.
            int32_t run = measure(k, next);
            while (next < end) {
                const size_t after = next + unitsAt(s, next);
                run += measure(next, after);
                if (run > available) break;
                next = after;
            }
            while (next - k > unitsAt(s, k) && measure(k, next) > available) next -= unitsBefore(s, next);
            // With characters 10 wide and 50 available, "abcdefgh" is cut into "abcde" and "fgh",
            // giving the table 0, 5, 8. The last piece leaves its line open, so a following word
            // may join it.
            place(k, next);
            k = next;
        }
        i = end;
    }
    // The end entry. An empty text gives 0, 0, which is one empty line, so an empty run between
    // two breaks still takes up height.
    mLineBreakArray.push_back(static_cast<int32_t>(s.size()));
}

// Changes mDrawColor for what is drawn later in the same pass; drawPostViewable sets it anew each
// time. The first token is the tag name. Three numbers are red, green and blue, as in "color 255 0
// 0", and one is a packed colour. Another count, or a value that doesn't parse, changes nothing.
void VTextComponent::applyColorTag(std::u16string_view inner) {
    util::VRKStringTokenizer tokens(platform::str::fromUtf16(inner), " \t\n\r\f");
    std::vector<std::string> values;
    if (tokens.hasMoreTokens()) tokens.nextToken();
    while (tokens.hasMoreTokens()) values.push_back(tokens.nextToken());
    try {
        if (values.size() == 3) {
            auto r = platform::num::parseInt(values[0]), g = platform::num::parseInt(values[1]),
                 b = platform::num::parseInt(values[2]);
            if (r && g && b) mDrawColor = Color(*r, *g, *b);
        } else if (values.size() == 1) {
            if (auto packed = platform::num::parseInt(values[0])) mDrawColor = Color::fromRGB(*packed);
        }
    } catch (const std::exception&) {
        // A component outside 0-255 leaves the colour as it was.
    }
}

// Goes through the pieces in order and draws a run when a break follows it or the markup ends.
// Each run is broken just before it is drawn, because drawTheString reads the shared line table,
// which afterwards holds the lines of the last run.
void VTextComponent::drawHTML(VRK2D& g, const std::optional<std::string>& s, int32_t x, int32_t y) {
    if (!s) return;
    const Markup markup(platform::str::toUtf16(*s));
    const std::u16string* run = nullptr;
    for (const auto& piece : markup.pieces) {
        if (!piece.tag) {
            run = &piece.text;
            continue;
        }
        if (Markup::isBreak(piece.text)) {
            breakLines(*run);
            // The y returned lies below the lines just drawn, so the next run starts there.
            y = drawTheString(g, *run, x, y);
        } else if (Markup::isColor(piece.text)) {
            applyColorTag(piece.text);
        }
    }
    if (run) {
        breakLines(*run);
        drawTheString(g, *run, x, y);
    }
}

// Draws only the runs that directly follow a colour tag, side by side. Text before the first tag
// or after any other tag is passed over, and text without both '<' and '>' draws nothing.
void VTextComponent::drawHTMLNoWrap(VRK2D& g, const std::optional<std::string>& s, int32_t x, int32_t y) {
    if (!s) return;
    const std::u16string u = platform::str::toUtf16(*s);
    if (u.find(u'<') == std::u16string::npos || u.find(u'>') == std::u16string::npos) return;
    const Markup markup(u);
    std::u16string drawn;
    bool afterColor = false;
    bool first = true;
    for (const auto& piece : markup.pieces) {
        if (piece.tag) {
            afterColor = Markup::isColor(piece.text);
            if (afterColor) applyColorTag(piece.text);
        } else if (!first && afterColor && !piece.text.empty()) {
            // The offset is the width of all that is drawn so far, measured as one string.
            drawTheString(g, piece.text, x + width(drawn), y);
            drawn += piece.text;
        }
        first = false;
    }
}

// Counts lines exactly as drawHTML draws them, so the two must change together. With a line height
// of 12, "one<br>two" gives 24 if both runs fit on a line. The line table is left holding the last
// run, and a null text gives -1.
int32_t VTextComponent::computeHTMLHeight(const std::optional<std::string>& s) {
    if (!s) return -1;
    const Markup markup(platform::str::toUtf16(*s));
    int32_t h = 0;
    auto count = [&](const std::u16string& run) {
        breakLines(run);
        h += mLineHeight * (static_cast<int32_t>(mLineBreakArray.size()) - 1);
    };
    const std::u16string* run = nullptr;
    for (const auto& piece : markup.pieces) {
        if (!piece.tag)
            run = &piece.text;
        else if (Markup::isBreak(piece.text))
            count(*run);
    }
    if (run) count(*run);
    return h;
}

// Draws s by the line table and returns the y for a line below it. A single entry means the whole
// of s on one line, and an empty table draws nothing.
int32_t VTextComponent::drawTheString(VRK2D& g, std::u16string_view s, int32_t x, int32_t y) {
    const int32_t n = static_cast<int32_t>(mLineBreakArray.size()) - 1;
    // The group is compared as a whole because CENTER_Y, 0x30, contains the bottom bit 0x20.
    const bool bottom = (mStyle & Y_MASK) == JUSTIFY_BOTTOM;
    if (n == 0) {
        if (bottom) y = y + mH - mLineHeight;
        drawOneLine(g, s, x, y);
        return y + mLineHeight;
    }
    if (n < 0) return y;
    if (n > 1 && holdsOneLine()) {
        // Lines below the first would fall outside the widget: one line, shortened.
        if (bottom) y = y + mH - mLineHeight;
        drawOneLine(g, s, x, y);
        return y + mLineHeight;
    }
    // Moves the block down so that its last line ends at the bottom: height 60 with three lines of
    // 12 shifts it by 24.
    if (bottom) y = y + mH - n * mLineHeight;
    // The table may come from a record or belong to another text than s, so each index is held
    // within s. The max on the next index keeps a falling pair from giving a negative length.
    const auto clamp = [&](int32_t index) {
        return static_cast<size_t>(std::clamp<int32_t>(index, 0, static_cast<int32_t>(s.size())));
    };
    for (int32_t k = 0; k < n; ++k) {
        const size_t from = clamp(mLineBreakArray[k]);
        const size_t to = std::max(from, clamp(mLineBreakArray[k + 1]));
        drawOneLine(g, s.substr(from, to - from), x, y);
        y += mLineHeight;
    }
    return y;
}

void VTextComponent::drawOneLine(VRK2D& g, std::u16string_view s, int32_t x, int32_t y) {
    // The text is shortened before it is justified, so that the width used for centring is that of
    // what is really drawn.
    const std::u16string shown = fitLine(s, mDrawCursor);
    drawShadowed(g, shown, justifiedX(shown, x), y);
}

int32_t VTextComponent::justifiedX(std::u16string_view s, int32_t x) const {
    // Tested before JUSTIFY_RIGHT, whose bit CENTER_X contains.
    if (getStyle(CENTER_X)) return x + (mW - width(s)) / 2;
    if (getStyle(JUSTIFY_RIGHT)) return x + mW - mInsetRight - width(s);
    return x;
}

void VTextComponent::drawShadowed(VRK2D& g, std::u16string_view s, int32_t x, int32_t y) {
    const std::string text = platform::str::fromUtf16(s);
    // The shadow goes first so that the text covers it. If both styles are set, the one-pixel
    // shadow wins.
    if (getStyle(DROP_SHADOW_1)) {
        g.setColor(kBlack);
        g.drawString(text, x + 1, y + 1);
    } else if (getStyle(DROP_SHADOW_2)) {
        g.setColor(kBlack);
        g.drawString(text, x + 2, y + 2);
    }
    // Set again each time, because the shadow has changed the colour and a colour tag may have
    // changed mDrawColor.
    g.setColor(mDrawColor);
    g.drawString(text, x, y);
}

void VTextComponent::drawDefault(VRK2D& g) {
    // Comes before NO_BACKGROUND and wins over it when both are set. It also ignores the enabled
    // and highlighted states.
    if (getStyle(BACKGROUND_WITH_BORDER)) {
        g.setColor(mOwnBackgroundColor);
        g.fillRect(mX, mY, mW, mH);
        g.setColor(mBorderColor);
        // The outline covers one pixel more than its size: it stays inside the widget.
        g.drawRect(mX, mY, mW - 1, mH - 1);
        return;
    }
    // Without a background the highlight still shows in the text, since drawPostViewable picks the
    // text colour by it.
    if (getStyle(NO_BACKGROUND)) return;
    if (!getAttribute(ENABLED))
        g.setColor(kLightGray);
    else if (getAttribute(HIGHLIGHTED))
        g.setColor(kBlack);
    else
        g.setColor(kWhite);
    g.fillRect(mX, mY, mW, mH);
    g.setColor(kGray);
    g.draw3DRect(mX, mY, mW, mH, false);
}

void VTextComponent::drawPostViewable(VRK2D& g) {
    mDrawColor = getAttribute(HIGHLIGHTED) ? mHighlightColor : mTextColor;
    g.setColor(mDrawColor);
    if (mText) {
        const int32_t x = mX + mInsetLeft;
        // drawString takes the baseline, so the ascent kept in mLinePosition is added to the top.
        const int32_t y = mY + mInsetTop + mLinePosition;
        g.setFont(mFont);
        if (getStyle(HTML))
            drawHTML(g, platform::str::fromUtf16(*mText), x, y);
        else if (getStyle(HTML_NO_WRAP))
            drawHTMLNoWrap(g, platform::str::fromUtf16(*mText), x, y);
        else if (getStyle(EDITABLE))
            drawOneLine(g, *mText, x, y);  // a field is one line, however its text was set
        else
            drawTheString(g, *mText, x, y);
    }
    // Drawn last, over the text. It covers the rows mY + 1 to mY + mH - 2, the same ones that
    // animate marks for redrawing.
    if (mDrawCursor && mCursorPos >= mX && mDrawCursorOn) g.drawLine(mCursorPos, mY + 1, mCursorPos, mY + mH - 2);
}

// --- entry ---

void VTextComponent::setDrawCursor(bool on) {
    // Set first, since drawOneLine reads it to choose which end of a long text to show. Turning it
    // off brings back the start of the text.
    mDrawCursor = on;
    if (on) {
        placeCursorAfterText();
    } else {
        mStringPos = mCursorPos = -1;
    }
}

platform::KeyListener* VTextComponent::getKeyInput() {
    return getAttribute(KEY_TARGET | ENABLED) && getStyle(EDITABLE) ? this : nullptr;
}

bool VTextComponent::accepts(char32_t c) const {
    // The font would show a box for it.
    if (mFont && !mFont->canDisplay(c)) return false;
    // Applies along with the tests below: with NUMBERS_ONLY and IP_ADDRESS both set, only digits
    // pass.
    if (getStyle(NUMBERS_ONLY) && !isUnicodeDigit(c)) return false;
    // Each character is judged alone, so the text as a whole need not be a well-formed address.
    // ALPHA_NUMERIC has no effect beside this style.
    if (getStyle(IP_ADDRESS)) {
        if (c != U'.' && c != U':' && !isUnicodeDigit(c)) return false;
    } else if (getStyle(ALPHA_NUMERIC)) {
        if (c != U' ' && !isUnicodeLetter(c) && !isUnicodeDigit(c)) return false;
    }
    return true;
}

// A character above the basic plane arrives as two calls. The first half is held in mPendingHigh
// and gives nullopt; the second completes it. A low half on its own is dropped, and an ordinary
// character in between makes the held half be forgotten.
std::optional<std::u16string> VTextComponent::typedCharacter(char16_t c) {
    std::u16string units;
    char32_t code = c;
    if (isHigh(c)) {
        mPendingHigh = c;
        return std::nullopt;
    }
    if (isLow(c)) {
        if (!mPendingHigh) return std::nullopt;
        units = {mPendingHigh, c};
        // For 0xD83D and 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. accepts needs this full
        // code, while the text takes the two units.
        code = 0x10000 + ((static_cast<char32_t>(mPendingHigh) - 0xD800) << 10) + (c - 0xDC00);
        mPendingHigh = 0;
    } else {
        mPendingHigh = 0;
        if (isControl(c)) return std::nullopt;
        units = {c};
    }
    if (!accepts(code)) return std::nullopt;
    return units;
}

void VTextComponent::keyTyped(const platform::KeyEvent& e) {
    const char16_t c = e.getKeyChar();
    // Done even if the key is then refused, so the first key turns no text into an empty one.
    if (!mText) mText.emplace();
    // Backspace comes as character 8. It also drops a held first half, so that a later low half
    // can't join it.
    if (c == 8) {
        mPendingHigh = 0;
        if (mText->empty()) return;
        const size_t n = unitsBefore(*mText, mText->size());
        mText->resize(mText->size() - n);
        placeCursorAfterText();
    } else {
        const std::optional<std::u16string> units = typedCharacter(c);
        if (!units) return;
        // A field without a character limit holds what its box shows; one with a limit takes
        // characters up to it and shows the end of its text.
        if (mMaxChars == -1 && innerWidth() <= width(*mText) + width(*units)) return;
        // The limit counts UTF-16 units: with a limit of 5 and 4 units present, a surrogate pair
        // is refused. The sum is made in 64 bits so that it can't overflow.
        if (mMaxChars != -1 && static_cast<int64_t>(mText->size()) + static_cast<int64_t>(units->size()) > mMaxChars)
            return;
        *mText += *units;
        placeCursorAfterText();
    }
    // One entry makes drawTheString treat the text as a single line, whatever lines it had before.
    mLineBreakArray.assign(1, 0);
    addUpdateRegion();
}

void VTextComponent::keyReleased(const platform::KeyEvent& e) {
    // Enter is handled here by key code, because its character is a control and keyTyped drops it.
    if (e.getKeyCode() != platform::KeyEvent::VK_ENTER || !getStyle(RETURN_FINISHES)) return;
    sendToParent(UIEvent::COMPONENT_ACTIVATE);
    // After the event is sent, so the cursor is placed by the text as it stands then.
    setDrawCursor(true);
    addUpdateRegion();
}

void VTextComponent::resetOnParentVisible() {
    if (getStyle(EDITABLE)) setAttribute(HIGHLIGHTED, false);
}

bool VTextComponent::processEventFromParent(event::VRKEvent& e) {
    // The base class goes first, and an event it consumes never reaches the text. SET_TEXT is
    // acted on but still reported as not consumed.
    if (VComponent::processEventFromParent(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (ui && ui->getID() == UIEvent::SET_TEXT) setText(ui->getPayloadString());
    return false;
}

void VTextComponent::notifySelectedObject(bool on, int32_t slot) {
    if (slot == SO_MOUSE_TARGET) {
        if (getStyle(HIGHLIGHT_ON_MOUSE_MOVE)) {
            setAttribute(HIGHLIGHTED, on);
            addUpdateRegion();
        }
        VComponent::notifySelectedObject(on, slot);
    } else if (slot == SO_KEY_TARGET) {
        // The key target slot is not passed on to the base class. Gaining it shows the cursor and
        // the end of the text; losing it hides the cursor and shows the start again.
        if (getAttribute(ENABLED) && getStyle(EDITABLE)) {
            setHighlight(on);
            setDrawCursor(on);
            addUpdateRegion();
        }
    } else {
        VComponent::notifySelectedObject(on, slot);
    }
}

void VTextComponent::mousePressed(const platform::MouseEvent& e) {
    if (!getAttribute(ENABLED)) return;
    // A pop-up text tells its parent on the press itself and skips the base class handling.
    if (getStyle(POP_UP_MENU))
        sendToParent(UIEvent::COMPONENT_PRESSED);
    else
        VComponent::mousePressed(e);
}

void VTextComponent::animate(int64_t) {
    if (!mDrawCursor || mCursorPos < mX) return;
    // Only the one-pixel column of the cursor is marked, so a blink does not redraw the whole
    // text.
    addUpdateRegion(mCursorPos, mY + 1, 1, mH - 2);
    mDrawCursorOn = !mDrawCursorOn;
}

// --- record and text form ---

void VTextComponent::writeResource(io::VRKDataOutputStream& out) {
    // The base part comes first in the record, and nothing follows it if that failed. The order of
    // fields below is the format: readResource must take them in exactly the same order.
    VComponent::writeResource(out);
    if (out.hasFailed()) return;
    SerialGuard::write(out, CNAME, true, 0, "writeResource() Exception: ", [&] {
        out.writeUTF(getText());
        out.writeInt(mStyle);
        out.writeInt(mInsetLeft);
        out.writeInt(mInsetRight);
        out.writeInt(mInsetTop);
        out.writeInt(mInsetBottom);
        // 0 is written when there is no font; it is also the number init asks the registry for.
        out.writeInt(mFont ? mFont->getFontID() : 0);
        for (const Color& c : {mTextColor, mHighlightColor, mOwnBackgroundColor, mBorderColor})
            out.writeInt(static_cast<int32_t>(c.toARGB()));
        out.writeInt(mMaxChars);
        out.writeInt(static_cast<int32_t>(mLineBreakArray.size()));
        for (int32_t entry : mLineBreakArray) out.writeInt(entry);
    });
}

void VTextComponent::readResource(io::VRKDataInputStream& in) {
    VComponent::readResource(in);
    if (in.hasFailed()) return;
    SerialGuard::read(in, CNAME, true, 0, "readResource() Exception: ", [&] {
        // The fixed fields and the line count are read into locals and stored only after the
        // failure check, so a record cut short before that point leaves the component as it was.
        std::optional<std::string> text = in.readUTF();
        const int32_t style = in.readInt();
        int32_t insets[4];
        for (int32_t& inset : insets) inset = in.readInt();
        const int32_t fontID = in.readInt();
        Color colors[4];
        for (Color& c : colors) c = Color::fromRGB(in.readInt());
        const int32_t maxChars = in.readInt();
        const int32_t n = in.readInt();
        // Checked before the count is used for the loop. The byte size is worked out in 64 bits,
        // since n * 4 could overflow an int32_t.
        in.checkCount(n, static_cast<int64_t>(n) * 4, "line table");
        if (in.hasFailed()) return;
        mText = text ? std::optional<std::u16string>(platform::str::toUtf16(*text)) : std::nullopt;
        mStyle = style;
        setInsets(insets[0], insets[1], insets[2], insets[3]);
        mTextColor = colors[0];
        mHighlightColor = colors[1];
        mOwnBackgroundColor = colors[2];
        mBorderColor = colors[3];
        mMaxChars = maxChars;
        // Goes through setFont so that line height and ascent follow; an unknown number that gives
        // null keeps the present font.
        setFont(WidgetFields::registryFont(fontID));
        mLineBreakArray.clear();
        for (int32_t i = 0; i < n && !in.hasFailed(); ++i) mLineBreakArray.push_back(in.readInt());
    });
}

// Takes the content of the file as bytes already loaded, while the "file" key in parseResourceLine
// reads it from a path.
bool VTextComponent::parseResourceFile(const std::string& keyword, const std::vector<uint8_t>& bytes) {
    if (keyword != ".file") return VComponent::parseResourceFile(keyword, bytes);
    setTextOfFile(bytes);
    return true;
}

bool VTextComponent::parseResourceLine(const std::string& line, int32_t a, int32_t b) {
    // The base class has first claim on a line; only what it doesn't know is looked up here. Lines
    // act at once, in their order, so font and insets should come before set_text.
    if (VComponent::parseResourceLine(line, a, b)) return true;
    util::VRKStringTokenizer tokens(line);
    if (!tokens.hasMoreTokens()) return false;
    // The first character, the dot, is cut off; requireEnd puts it back for its message.
    const std::string key = tokens.nextToken().substr(1);
    auto number = [&]() { return nextInt(tokens); };
    if (key == "set_text") {
        // Takes one token only. A line without one sets an empty text, not a null one.
        setText(tokens.hasMoreTokens() ? tokens.nextToken() : std::string());
    } else if (key == "set_text_entry") {
        setText(WidgetFields::nextEntryText(tokens));
    } else if (key == "set_font") {
        setFont(WidgetFields::nextFont(tokens));
    } else if (key == "file") {
        setTextFromFile(tokens.nextToken());
    } else if (key == "inset_left") {
        mInsetLeft = number();
    } else if (key == "inset_right") {
        mInsetRight = number();
    } else if (key == "inset_top") {
        mInsetTop = number();
    } else if (key == "inset_bottom") {
        mInsetBottom = number();
    } else if (key == "insets") {
        // The reverse of the order in setInsets: ".insets 0 3 1 1" means bottom 0, top 3, right 1,
        // left 1, the values init sets.
        mInsetBottom = number();
        mInsetTop = number();
        mInsetRight = number();
        mInsetLeft = number();
    } else if (key == "set_max_chars") {
        mMaxChars = number();
    } else if (key == "set_text_color") {
        setTextColor(WidgetFields::nextColor(tokens));
    } else if (key == "set_background_color") {
        setBackgroundColor(WidgetFields::nextColor(tokens));
    } else if (key == "set_border_color") {
        setBorderColor(WidgetFields::nextColor(tokens));
    } else if (key == "set_style") {
        // The third value is the group a name replaces; 0 marks a plain flag that is added.
        // JUSTIFY_NONE has no bits and covers both groups, so it clears them.
        static constexpr WidgetFields::StyleName kStyles[] = {
            {"NO_BACKGROUND", NO_BACKGROUND, 0},
            {"HIGHLIGHT_ON_MOUSE_MOVE", HIGHLIGHT_ON_MOUSE_MOVE, 0},
            {"POP_UP_MENU", POP_UP_MENU, 0},
            {"HTML", HTML, 0},
            {"HTML_NO_WRAP", HTML_NO_WRAP, 0},
            {"ALLOW_SCROLL", ALLOW_SCROLL, 0},
            {"EDITABLE", EDITABLE, 0},
            {"DROP_SHADOW_1", DROP_SHADOW_1, 0},
            {"DROP_SHADOW_2", DROP_SHADOW_2, 0},
            {"RETURN_FINISHES", RETURN_FINISHES, 0},
            {"NUMBERS_ONLY", NUMBERS_ONLY, 0},
            {"IP_ADDRESS", IP_ADDRESS, 0},
            {"BACKGROUND_WITH_BORDER", BACKGROUND_WITH_BORDER, 0},
            {"ADJUST_HEIGHT_TO_TEXT", ADJUST_HEIGHT_TO_TEXT, 0},
            {"ALPHA_NUMERIC", ALPHA_NUMERIC, 0},
            {"JUSTIFY_NONE", 0, X_MASK | Y_MASK},
            {"JUSTIFY_LEFT", JUSTIFY_LEFT, X_MASK},
            {"JUSTIFY_RIGHT", JUSTIFY_RIGHT, X_MASK},
            {"CENTER_X", CENTER_X, X_MASK},
            {"JUSTIFY_TOP", JUSTIFY_TOP, Y_MASK},
            {"JUSTIFY_BOTTOM", JUSTIFY_BOTTOM, Y_MASK},
            {"CENTER_Y", CENTER_Y, Y_MASK},
        };
        // A justification replaces its group; a flag goes through setStyle.
        WidgetFields::forEachStyleName(tokens, kStyles, "Text Component", [&](const WidgetFields::StyleName& style) {
            // For example, JUSTIFY_RIGHT on a style of 0x10003 gives 0x10002: the x group is
            // replaced and EDITABLE stays.
            if (style.mask)
                mStyle = WidgetFields::applied(mStyle, style);
            else
                setStyle(style.bits);
        });
    } else {
        return false;
    }
    // Each known key ends here, so tokens left over on a line are caught in one place.
    tokens.requireEnd("." + key);
    return true;
}

}  // namespace vrk::ge::gui
