/*
 * Turns a font name into text metrics. The three-argument init composes a full name and hands it
 * to the one-argument init, which splits the name into family, style and size and lets readFile
 * fill the measurements from the font file. charWidth and stringWidth then answer from those
 * fields alone, so they need an init before them to give useful values.
 */
#include "vrk/ge/gui/BFont.h"

#include "platform/Exceptions.h"
#include "platform/FontFile.h"
#include "platform/MissingGlyph.h"
#include "platform/Numeric.h"
#include "vrk/ge/gui/ProgramFiles.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

// "Sans-bold-italic-14" splits at its first and last dash into family "Sans", style "bold-italic"
// and size 14. "Sans-14" has one dash, so the style stays PLAIN.
bool BFont::init(const std::string& name) {
    mName = name;
    mStyle = PLAIN;
    mSize = 12;
    const size_t firstDash = name.find('-');
    if (firstDash != std::string::npos) {
        const size_t lastDash = name.rfind('-');
        const std::string sizeText = name.substr(lastDash + 1);
        const std::optional<int32_t> size = platform::num::parseInt(sizeText);
        if (!size) throw platform::NumberFormatException("For input string: \"" + sizeText + "\"");
        mName = name.substr(0, firstDash);
        mSize = *size;
        if (firstDash != lastDash) {
            const std::string style = name.substr(firstDash + 1, lastDash - firstDash - 1);
            mStyle = style == "bold" ? BOLD : style == "italic" ? ITALIC : style == "bold-italic" ? (BOLD | ITALIC) : PLAIN;
        }
    }
    // The path uses the whole name as given, not the parsed parts, so an unknown style word still
    // selects its own file.
    const std::string file = programFile("art/font/" + name + IMAGE_EXTENSION);
    if (DB) VRK_DEBUG(CNAME, 0, "init(" + file + ")");
    readFile(file);
    return true;
}

bool BFont::init(const std::string& name, int32_t style, int32_t size) {
    VRKFont::init(name, style, size);
    // The composed name is parsed again, which overwrites the name, style and size fields.
    return init(name + styleWord(style) + std::to_string(size));
}

void BFont::readFile(const std::string& path) {
    platform::FontFile file;
    std::string why;
    mRead = platform::loadFontFile(path, file, false, &why);
    if (!mRead) {
        if (DB) VRK_DEBUG(CNAME, 1, why + " in init()");
        file = platform::FontFile{};
        file.last = 0;
    }
    mWidth = file.width;
    mHeight = file.height;
    mType = file.type;
    mXCelCount = file.columns;
    mYCelCount = file.rows;
    mFirstCelIndex = mRead ? file.first : 0;
    mLastCelIndex = mRead ? file.last : 0;
    mXOffset = file.xOffset;
    mYOffset = file.yOffset;
    mIsMonospace = mRead && file.monospace;
    mCelWidth = mIsMonospace ? file.width : 0;
    mCelWidthArray.assign(file.widths.begin(), file.widths.end());
    mCelHeight = mHeight;
    // The offset is negative for glyphs that rise above the baseline: offset -10 and height 13
    // give ascent 10 and descent 3, which add up to the height.
    mAscent = -mYOffset;
    mDescent = mYOffset + mCelHeight;
}

int32_t BFont::charWidth(int32_t code) {
    if (mIsMonospace) return mCelWidth;
    // Widened to 64 bits so that the subtraction cannot overflow. With a first index of 32, code
    // 65 reads entry 33.
    const int64_t index = int64_t(code) - mFirstCelIndex;
    if (index < 0 || index >= static_cast<int64_t>(mCelWidthArray.size())) {
        // A font without a file was logged once in init; no line per character.
        if (mRead && DB) VRK_DEBUG(CNAME, 1, "Exception in charWidth()");
        // Measured as the native font draws it: a box, or nothing for a control character.
        if (code < 0 || platform::MissingGlyph::isControl(static_cast<char32_t>(code))) return 0;
        return platform::MissingGlyph::advance(mCelHeight);
    }
    return mCelWidthArray[static_cast<size_t>(index)];
}

int32_t BFont::stringWidth(std::u16string_view text) {
    int32_t w = 0;
    for (size_t i = 0; i < text.size(); i += platform::MissingGlyph::unitsAt(text, i))
        w += charWidth(static_cast<int32_t>(platform::MissingGlyph::codeAt(text, i)));
    return w;
}

}  // namespace vrk::ge::gui
