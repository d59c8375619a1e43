#pragma once

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace test
