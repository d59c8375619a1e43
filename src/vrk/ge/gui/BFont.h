#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vrk/ge/gui/VRKFont.h"

namespace vrk::ge::gui {

// A bitmap font that only measures: its metrics come from the header and width table of
// the font file art/font/<name>.r16 under the program folder (platform/FontFile.h). A file
// that is missing or malformed is logged once and leaves the metrics at 0; init still
// succeeds. A name whose last part after '-' is not an integer makes init throw
// NumberFormatException.
class BFont : public VRKFont {
public:
    static constexpr const char* CNAME = "BFont";
    static constexpr const char* IMAGE_EXTENSION = ".r16";

    // "Family[-style]-size" or a bare family; style words "bold" 1, "italic" 2,
    // "bold-italic" 3, anything else 0; size 12 when there is no '-'.
    bool init(const std::string& name) override;
    // Loads the file of family + styleWord(style) + size.
    bool init(const std::string& name, int32_t style, int32_t size) override;

    // A monospace font measures every glyph with the file's header width. A code outside
    // the table is measured as the native font draws it (MissingGlyph).
    int32_t charWidth(int32_t code) override;
    // The sum over the characters, a surrogate pair counting once.
    int32_t stringWidth(std::u16string_view text) override;
    using VRKFont::stringWidth;
    int32_t getHeight() override { return mCelHeight; }
    int32_t getAscent() override { return mAscent; }
    int32_t getDescent() override { return mDescent; }

    bool isMonospace() const { return mIsMonospace; }
    int32_t getFirstCelIndex() const { return mFirstCelIndex; }
    int32_t getLastCelIndex() const { return mLastCelIndex; }
    // Never made here.
    bool generateFontImage(const std::string&, int32_t, int32_t, bool, bool, bool, const std::string&) {
        return false;
    }

private:
    void readFile(const std::string& path);

    int32_t mWidth = 0, mHeight = 0, mType = 0;
    int32_t mFirstCelIndex = 0, mLastCelIndex = 0;
    int32_t mXCelCount = 0, mYCelCount = 0;
    int32_t mXOffset = 0, mYOffset = 0;
    int32_t mCelHeight = 0, mCelWidth = 0;
    std::vector<int32_t> mCelWidthArray;
    int32_t mAscent = 0, mDescent = 0;
    bool mIsMonospace = false;
    bool mRead = false;  // the file's header and table were read
};

}  // namespace vrk::ge::gui
