#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/NativeHandles.h"
#include "platform/NativeImage.h"
#include "platform/Picture.h"
#include "platform/PictureFiles.h"
#include "support/TempFolder.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/VRKImage.h"

namespace guitest {

// A registry whose program folder is a fresh temporary folder, for images read from files
// the test writes there.
class ImageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        vrk::ge::Mgr::create();
        vrk::ge::Mgr::getSessionMgr()->putParameter("path", mFolder.file(""));
    }
    void TearDown() override { vrk::ge::Mgr::destroy(); }

    void setFlag(const char* key, bool on) { vrk::ge::Mgr::getSessionMgr()->putParameter(key, on); }

    // A picture whose pixel (x, y) is colour(x, y).
    static platform::Picture pattern(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& colour) {
        platform::Picture p;
        p.reset(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) p.row(y)[x] = colour(x, y);
        p.markChanged();
        return p;
    }
    // An opaque picture with a different colour in each 16 x 16 block (cels of 16 show).
    static platform::Picture blocks(int32_t w, int32_t h) {
        return pattern(w, h, [](int32_t x, int32_t y) {
            return 0xff000000u | uint32_t((x / 16) * 60 + 40) << 16 | uint32_t((y / 16) * 70 + 30) << 8 |
                   uint32_t((x + y) % 16 * 16);
        });
    }
    // Writes the picture into the program folder; the format follows from the caller.
    void write(const std::string& name, const platform::Picture& picture,
               platform::PictureFormat format = platform::PictureFormat::TARGA) {
        ASSERT_TRUE(platform::savePictureFile(mFolder.file(name), format, picture)) << name;
    }
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes);
    std::string file(const std::string& name) const { return mFolder.file(name); }

    test::TempFolder mFolder{"images"};
};

// An image whose loaders count their calls and "load" a picture of the given size without
// a file, so that loading, ageing and drawing can be followed without the library.
class CountingImage : public vrk::ge::gui::VRKImage {
public:
    CountingImage(int32_t w = 64, int32_t h = 32) : mW(w), mH(h) {}
    bool loadTarga(const std::string&) override { return loadOnce(); }
    bool loadBMP(const std::string&) override { return loadOnce(); }
    void doUnload() override { ++unloads; }
    bool doCreate(int32_t w, int32_t h) override {
        setSize(w, h);
        return true;
    }
    std::atomic<int> loads{0};
    std::atomic<int> unloads{0};
    bool succeed = true;

private:
    bool loadOnce() {
        ++loads;
        if (succeed) setSize(mW, mH);
        return succeed;
    }
    int32_t mW, mH;
};

// A copy of the picture behind a native image handle.
inline platform::Picture nativePicture(int32_t handle) {
    auto image = platform::NativeHandles::getInstance().get<platform::NativeImage>(handle, "test");
    if (!image) return {};
    std::lock_guard<std::mutex> lock(image->getLock());
    return image->getPicture();
}

inline void ImageFixture::writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(mFolder.file(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace guitest
