/*
 * Shows text that the program sets, with the last lines in view when they do not all fit. setText
 * stores 16-bit units under mLock and asks for a repaint; paint copies them under the same lock,
 * then splits and draws the copy, so drawing does not hold up a thread that sets text.
 */
#include "platform/TextArea.h"

#include <vector>

#include "platform/DrawTarget.h"
#include "platform/NativeFont.h"
#include "platform/Strings.h"

namespace platform {

namespace {

constexpr size_t TAB_COLUMNS = 8;

// The lines of the text, tabs expanded (a final '\n' starts no line of its own).
std::vector<std::u16string> linesOf(const std::u16string& text) {
    // Starts with one empty line, so back() is valid at once and empty text still gives a line.
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\n') {
            // "a\n\n" gives "a" and an empty line: the first '\n' has text after it, the last has
            // none.
            if (i + 1 < text.size()) lines.emplace_back();
        } else if (c == u'\t') {
            // With 3 units on the line it adds 5 spaces, with 8 it adds 8.
            lines.back().append(TAB_COLUMNS - lines.back().size() % TAB_COLUMNS, u' ');
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

}  // namespace

TextArea::TextArea(int32_t rows, int32_t columns) : mRows(rows), mColumns(columns) {}

void TextArea::setText(const std::string& text) {
    {
        std::lock_guard<std::mutex> guard(mLock);
        mText = str::toUtf16(text);
    }
    repaint();
}

std::string TextArea::getText() const {
    std::lock_guard<std::mutex> guard(mLock);
    return str::fromUtf16(mText);
}

void TextArea::getPreferredSize(const NativeFont& font, int32_t& width, int32_t& height) const {
    width = mColumns * font.charWidth(u'M') + 8;
    height = mRows * font.getHeight() + 8;
}

void TextArea::paint(DrawTarget& g, NativeFont& font, const Component* focus) {
    std::u16string text;
    {
        std::lock_guard<std::mutex> guard(mLock);
        text = mText;
    }
    paintSunkenBox(g);
    if (focus == this) {
        g.setColor(0, 0, 0);
        g.drawRect(getX() + 1, getY() + 1, getWidth() - 3, getHeight() - 3);
    }
    const std::vector<std::u16string> lines = linesOf(text);
    const int32_t lineHeight = std::max(1, font.getHeight());
    // The 8 is the margin of 4 above and below, as in getPreferredSize. A height of 100 with lines
    // of 15 fits 92 / 15 = 6, so 10 lines start at index 4. At least one line is drawn even in a
    // very low area.
    const size_t fit = static_cast<size_t>(std::max(1, (getHeight() - 8) / lineHeight));
    const size_t first = lines.size() > fit ? lines.size() - fit : 0;
    g.setColor(0, 0, 0);
    int32_t baseline = getY() + 4 + font.getAscent();
    for (size_t i = first; i < lines.size(); ++i, baseline += lineHeight)
        drawText(g, font, lines[i], getX() + 4, baseline);
}

}  // namespace platform
