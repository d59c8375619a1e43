#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Streams.h"
#include "support/Golden.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/util/StrMgr.h"

namespace test {

// Registers the string tables of the game's own resource file in the build folder, as the
// resource loader registers them; the image, sound and font tables before them go to the
// registry's media registries, which must be made (Mgr::create).
inline ::testing::AssertionResult loadShippedStrings() {
    using namespace vrk::ge;
    const std::vector<uint8_t> data = platform::readFile(buildPath("tarvel.res"), gui::ResourceMgr::MAX_FILE_BYTES);
    io::UnsyncByteArrayInputStream bytes(data);
    io::VRKDataInputStream in(bytes);
    if (!Mgr::getImageMgr() || !Mgr::getSoundMgr() || !Mgr::getFontMgr())
        return ::testing::AssertionFailure() << "the media registries are not made";
    if (!Mgr::getImageMgr()->readResource(in) || !Mgr::getSoundMgr()->readResource(in) ||
        !Mgr::getFontMgr()->readResource(in))
        return ::testing::AssertionFailure() << "the media tables of tarvel.res did not read";
    if (!util::StrMgr::readResource(in)) return ::testing::AssertionFailure() << "the string tables did not read";
    return ::testing::AssertionSuccess();
}

// A text that a player reads: every placeholder filled, no stand-in for something missing
// (an entry, an argument, a corporation, an object whose text failed), no stray blank or
// stop; a sentence begins with a capital or a number.
inline ::testing::AssertionResult readsClean(const std::string& text, bool sentence = true) {
    if (text.empty()) return ::testing::AssertionFailure() << "empty";
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && std::isdigit(static_cast<unsigned char>(text[i + 1])))
            return ::testing::AssertionFailure() << "a placeholder shows";
    for (const char* bad :
         {"null", "NULL string", "???", "error:", "Exception", "  ", " .", " ,", " :", ",.", "..", ": .", ", ."})
        if (text.find(bad) != std::string::npos) return ::testing::AssertionFailure() << "holds \"" << bad << "\"";
    if (text.front() == ' ' || text.back() == ' ') return ::testing::AssertionFailure() << "a blank at an end";
    if (sentence && !std::isupper(static_cast<unsigned char>(text.front())) &&
        !std::isdigit(static_cast<unsigned char>(text.front())))
        return ::testing::AssertionFailure() << "does not begin as a sentence";
    return ::testing::AssertionSuccess();
}

}  // namespace test
