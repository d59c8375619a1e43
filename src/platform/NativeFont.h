#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DrawTarget.h"
#include "platform/FontFile.h"
#include "platform/MissingGlyph.h"
#include "platform/NativeHandles.h"

namespace platform {

// The native library's font: a bitmap font file read whole (FontFile.h). Until a file is
// read its metrics are 0 and it draws nothing. The caller holds getLock() around every
// call.
class NativeFont : public NativeObject {
public:
    std::mutex& getLock() { return mLock; }
    void setFile(FontFile&& file) { mFile = std::move(file); }
    const FontFile& getFile() const { return mFile; }
    // When off, a glyph pixel is drawn fully where its coverage is 128 or more, else not.
    void setAntiAliased(bool on) { mAntiAliased = on; }
    bool isAntiAliased() const { return mAntiAliased; }
    // Stored only: text is drawn in the surface's colour.
    void colorize(int32_t red, int32_t green, int32_t blue);
    int32_t getRed() const { return mRed; }
    int32_t getGreen() const { return mGreen; }
    int32_t getBlue() const { return mBlue; }

    // Whether the font has a glyph of its own for the code: in its table and not a control
    // character.
    bool canDisplay(int32_t code) const;
    // The file's advance of a code the font can display; MissingGlyph's box for any other
    // code but a control character (0). Without a file every width is 0.
    int32_t charWidth(int32_t code) const;
    // The sum over the text's characters, a surrogate pair counting once.
    int32_t stringWidth(std::u16string_view text) const;
    int32_t getHeight() const { return mFile.height; }
    int32_t getAscent() const { return -mFile.yOffset; }
    int32_t getDescent() const { return mFile.yOffset + mFile.height; }
    // Draws each character's glyph with the baseline at y, starting at x, advancing by its
    // width (charWidth); a character the font cannot display draws MissingGlyph's box, a
    // control character nothing.
    void draw(DrawTarget& target, std::u16string_view text, int32_t x, int32_t y);

private:
    std::mutex mLock;
    FontFile mFile;
    bool mAntiAliased = true;
    int32_t mRed = 0, mGreen = 0, mBlue = 0;
    std::vector<uint8_t> mCell;  // one glyph's coverage, kept between draws
};

// The font natives, handle first. Fonts are freed with n_destructor (NativeGraphics.h).
int32_t n_fontConstructor();
// Reads the whole font file; false when it does not read.
bool n_fontInit(int32_t self, const std::string& path);
// Whether the font has a glyph of its own for the code (NativeFont::canDisplay).
bool n_fontCanDisplay(int32_t self, int32_t code);
void n_fontSetAntiAliased(int32_t self, bool on);
// Components as the bytes the caller passes, read as unsigned (-56 is 200).
void n_fontColorize(int32_t self, int8_t red, int8_t green, int8_t blue);
int32_t n_fontStringWidth(int32_t self, const std::string& text);
int32_t n_fontCharWidth(int32_t self, int32_t code);
int32_t n_fontGetHeight(int32_t self);
int32_t n_fontGetAscent(int32_t self);
int32_t n_fontGetDescent(int32_t self);

}  // namespace platform
