/*
 * Lets font tests put encoded font files into the fixture's program folder, where the fonts look
 * for them.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FontFile.h"
#include "platform/Streams.h"
#include "vrk/ge/gui/ImageTestSupport.h"

namespace guitest {

// A program folder with font files under art/font.
class FontFixture : public ImageFixture {
protected:
    void writeFont(const std::string& fileName, const platform::FontFile& font) {
        // Creates both folder levels and does nothing if they exist, so several fonts can be
        // written in turn.
        std::filesystem::create_directories(file("art/font"));
        const std::vector<uint8_t> bytes = platform::encodeFontFile(font);
        platform::writeFileReplacing(file("art/font/" + fileName), bytes.data(), bytes.size());
    }
};

}  // namespace guitest
