/*
 * Checks a picture against a PNG kept under the tests folder, or writes that PNG when the
 * environment asks for it. The golden is loaded into a Picture of its own, then the sizes and
 * after them the pixels are compared. A difference saves the picture in the current directory, and
 * the message tells where to look. Relative paths are rooted at folders fixed when this is
 * compiled.
 */
#include "support/Golden.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/PictureFiles.h"

namespace test {

namespace {

bool savePng(const platform::Picture& picture, const std::string& path) { return platform::savePngFile(path, picture); }

bool loadPng(const std::string& path, platform::Picture& out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    // Whatever format the PNG has, it becomes 32-bit ARGB, so that pixels can be compared as whole
    // numbers.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    // SDL_FreeSurface accepts null, so one branch serves both a failed conversion and a failed
    // reset.
    if (!argb || !out.reset(argb->w, argb->h)) {
        SDL_FreeSurface(argb);
        return false;
    }
    SDL_LockSurface(argb);
    // Copied row by row, because a surface's pitch may be larger than its width times 4.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(out.row(y), static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch,
                    size_t(argb->w) * 4);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    out.markChanged();
    return true;
}

}  // namespace

std::string testsPath(const std::string& relativePath) { return std::string(TARVEL_TESTS_DIR) + "/" + relativePath; }

std::string buildPath(const std::string& relativePath) { return std::string(TARVEL_BUILD_DIR) + "/" + relativePath; }

::testing::AssertionResult matchesGolden(const platform::Picture& picture, const std::string& relativePath) {
    const std::string path = testsPath(relativePath);
    const char* update = std::getenv("TARVEL_UPDATE_GOLDEN");
    // Only the exact value 1 updates; with 0 or an empty value the comparison still runs.
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (!savePng(picture, path)) return ::testing::AssertionFailure() << "could not write " << path;
        return ::testing::AssertionSuccess() << "wrote " << path;
    }
    platform::Picture golden;
    if (!loadPng(path, golden))
        return ::testing::AssertionFailure() << "no golden picture at " << path << " (TARVEL_UPDATE_GOLDEN=1 makes it)";
    // Only the file's stem is kept: "platform/golden/test_card.png" gives "test_card.actual.png".
    const std::string actual = std::filesystem::path(relativePath).stem().string() + ".actual.png";
    // Must come before the pixel loop, which reads the golden's rows within the picture's bounds.
    if (golden.getWidth() != picture.getWidth() || golden.getHeight() != picture.getHeight()) {
        savePng(picture, actual);
        return ::testing::AssertionFailure() << "size " << picture.getWidth() << "x" << picture.getHeight()
                                             << ", golden " << golden.getWidth() << "x" << golden.getHeight();
    }
    // The count rises only for unequal pixels, as && stops before it otherwise, and the position
    // is taken while the old count is 0. So it is the first difference in reading order.
    int64_t differing = 0, firstX = -1, firstY = -1;
    for (int32_t y = 0; y < picture.getHeight(); ++y)
        for (int32_t x = 0; x < picture.getWidth(); ++x)
            if (picture.row(y)[x] != golden.row(y)[x] && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    if (differing == 0) return ::testing::AssertionSuccess();
    savePng(picture, actual);
    char first[64];
    std::snprintf(first, sizeof first, "%08X, golden %08X", picture.row(int32_t(firstY))[firstX],
                  golden.row(int32_t(firstY))[firstX]);
    return ::testing::AssertionFailure() << differing << " pixels differ from " << path << "; first at (" << firstX
                                         << ", " << firstY << "): " << first << "; picture written to " << actual;
}

}  // namespace test
