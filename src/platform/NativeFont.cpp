/*
 * Measures and draws text with a bitmap font, and offers the same work as natives that take a
 * handle. Text is walked by character, not by UTF-16 unit, and each character falls into one of
 * three cases: a glyph of the font's sheet, a substitute box, or a control character that draws
 * nothing. Measuring and drawing both take their steps from charWidth, so they agree. The natives
 * reach the font through queryFont, which holds its lock during the call; n_fontInit locks only to
 * swap in a file it has read.
 */
#include "platform/NativeFont.h"

#include <algorithm>
#include <memory>
#include <span>

#include "platform/Strings.h"

namespace platform {

void NativeFont::colorize(int32_t red, int32_t green, int32_t blue) {
    mRed = red;
    mGreen = green;
    mBlue = blue;
}

// The sign test must come first: cast to char32_t, -1 would become 0xFFFFFFFF and look like a huge
// code.
bool NativeFont::canDisplay(int32_t code) const {
    return code >= 0 && !MissingGlyph::isControl(static_cast<char32_t>(code)) && mFile.hasCode(code);
}

// A missing character in a monospace font takes the cell width, so columns stay aligned; in other
// fonts it takes the box's own advance.
int32_t NativeFont::charWidth(int32_t code) const {
    if (code < 0 || canDisplay(code) || MissingGlyph::isControl(static_cast<char32_t>(code))) return mFile.advance(code);
    return mFile.monospace ? mFile.width : MissingGlyph::advance(mFile.height);
}

// The step is unitsAt, so a surrogate pair moves i by 2 and adds one width.
int32_t NativeFont::stringWidth(std::u16string_view text) const {
    int32_t w = 0;
    for (size_t i = 0; i < text.size(); i += MissingGlyph::unitsAt(text, i))
        w += charWidth(static_cast<int32_t>(MissingGlyph::codeAt(text, i)));
    return w;
}

void NativeFont::draw(DrawTarget& target, std::u16string_view text, int32_t x, int32_t y) {
    const FontFile& f = mFile;
    // Zero columns would make the division and remainder below undefined.
    if (f.sheet.empty() || f.columns == 0) return;
    const int32_t stride = f.sheetStride();
    // Kept in 64 bits so that long text cannot overflow it; a glyph whose position does not fit 32
    // bits is skipped, but the pen still moves on.
    int64_t pen = x;
    for (size_t i = 0; i < text.size(); i += MissingGlyph::unitsAt(text, i)) {
        const int32_t c = static_cast<int32_t>(MissingGlyph::codeAt(text, i));
        const int64_t gx = pen + f.xOffset, gy = int64_t(y) + f.yOffset;
        const bool onTarget = gx >= INT32_MIN && gx <= INT32_MAX && gy >= INT32_MIN && gy <= INT32_MAX;
        if (canDisplay(c)) {
            // Cells run left to right, then down. With first 32, 16 columns and cells of 8 x 12,
            // code 65 is cell 33: column 1, row 2, so cellX is 8 and cellY 24. At a stride of 128
            // the cell starts at byte 24 * 128 + 8 = 3080.
            const int32_t cell = c - f.first;
            const size_t cellX = static_cast<size_t>(cell % f.columns) * static_cast<size_t>(f.width);
            const size_t cellY = static_cast<size_t>(cell / f.columns) * static_cast<size_t>(f.height);
            const size_t at = cellY * static_cast<size_t>(stride) + cellX;
            if (onTarget && mAntiAliased && at < f.sheet.size()) {
                // The glyph's cell of the sheet as it stands.
                target.drawCoverage(std::span<const uint8_t>(f.sheet).subspan(at), f.width, f.height, stride,
                                    static_cast<int32_t>(gx), static_cast<int32_t>(gy));
            } else if (onTarget && !mAntiAliased) {
                // Each coverage value made all or nothing.
                mCell.resize(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
                for (int32_t r = 0; r < f.height; ++r) {
                    // Rows are read at the sheet's stride but written packed, which is why the
                    // draw below passes the width as stride.
                    const uint8_t* row = f.sheet.data() + at + static_cast<size_t>(r) * static_cast<size_t>(stride);
                    uint8_t* out = mCell.data() + static_cast<size_t>(r) * static_cast<size_t>(f.width);
                    for (int32_t k = 0; k < f.width; ++k) out[k] = row[k] >= 128 ? 255 : 0;
                }
                target.drawCoverage(mCell, f.width, f.height, f.width, static_cast<int32_t>(gx), static_cast<int32_t>(gy));
            }
        } else if (!MissingGlyph::isControl(static_cast<char32_t>(c)) && onTarget) {
            // The box stands on the baseline, whatever the font's own x offset.
            const int64_t bx = pen;
            // Tested apart from gx, because the x offset can put one of the two in range and the
            // other out.
            if (bx >= INT32_MIN && bx <= INT32_MAX) {
                // The box's top is at gy and its baseline -yOffset rows lower: with yOffset -12
                // and y 100, the top is 88 and the baseline 100 again.
                mCell = MissingGlyph::coverage(f.height, -f.yOffset);
                const int32_t boxStride = MissingGlyph::advance(f.height);
                // Cut to the character's advance, so a narrow monospace cell is not overrun; the
                // max turns a negative width into 0.
                target.drawCoverage(mCell, std::min(boxStride, std::max(charWidth(c), 0)), f.height, boxStride,
                                    static_cast<int32_t>(bx), static_cast<int32_t>(gy));
            }
        }
        pen += charWidth(c);
    }
}

namespace {

// R comes from the refused argument, so the answer of f is converted to that type. Callers without
// an answer pass 0 and return 0.
template <class R, class F>
R queryFont(int32_t self, const char* caller, R refused, F&& f) {
    std::shared_ptr<NativeFont> font = NativeHandles::getInstance().get<NativeFont>(self, caller);
    if (!font) return refused;
    std::lock_guard<std::mutex> guard(font->getLock());
    return f(*font);
}

}  // namespace

int32_t n_fontConstructor() { return NativeHandles::getInstance().add(std::make_shared<NativeFont>()); }

bool n_fontInit(int32_t self, const std::string& path) {
    std::shared_ptr<NativeFont> font = NativeHandles::getInstance().get<NativeFont>(self, "n_init");
    if (!font) return false;
    // Read outside the lock, so text goes on being drawn meanwhile.
    FontFile file;
    // A failed read returns before the font is touched, so it keeps the file it had.
    if (!loadFontFile(path, file, true)) return false;
    std::lock_guard<std::mutex> guard(font->getLock());
    font->setFile(std::move(file));
    return true;
}

void n_fontSetAntiAliased(int32_t self, bool on) {
    queryFont(self, "n_setAntiAliased", 0, [&](NativeFont& f) { f.setAntiAliased(on); return 0; });
}

void n_fontColorize(int32_t self, int8_t red, int8_t green, int8_t blue) {
    queryFont(self, "n_colorize", 0, [&](NativeFont& f) {
        // The cast to uint8_t comes before the widening to int32_t; without it, -1 would arrive as
        // -1 and not 255.
        f.colorize(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue));
        return 0;
    });
}

bool n_fontCanDisplay(int32_t self, int32_t code) {
    return queryFont(self, "n_canDisplay", false, [&](NativeFont& f) { return f.canDisplay(code); });
}

int32_t n_fontStringWidth(int32_t self, const std::string& text) {
    // Converted before the lock is taken, so a long text does not hold up other users of the font.
    const std::u16string units = str::toUtf16(text);
    return queryFont(self, "n_stringWidth", 0, [&](NativeFont& f) { return f.stringWidth(units); });
}

int32_t n_fontCharWidth(int32_t self, int32_t code) {
    return queryFont(self, "n_charWidth", 0, [&](NativeFont& f) { return f.charWidth(code); });
}

int32_t n_fontGetHeight(int32_t self) {
    return queryFont(self, "n_getHeight", 0, [](NativeFont& f) { return f.getHeight(); });
}

int32_t n_fontGetAscent(int32_t self) {
    return queryFont(self, "n_getAscent", 0, [](NativeFont& f) { return f.getAscent(); });
}

int32_t n_fontGetDescent(int32_t self) {
    return queryFont(self, "n_getDescent", 0, [](NativeFont& f) { return f.getDescent(); });
}

}  // namespace platform
