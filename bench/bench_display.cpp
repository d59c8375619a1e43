// The display's redraw against its physical floor: a full redraw and present of a game-like
// widget tree (an opaque 800 x 600 background, the 207 board squares of 60 x 44 at 75 %
// opacity, 40 buildings with transparent pixels, a row of text widgets) on the native
// screen under SDL's dummy driver, reported as a multiple of one memcpy of an 800 x 600
// 32-bit frame measured in the same run ("memcpy_times", goal at most 10). Half, a quarter
// and a sixteenth of the screen redrawn should cost in proportion to their area.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FontFile.h"
#include "platform/PictureFiles.h"
#include "platform/Streams.h"
#include "platform/TrueTypeFont.h"
#include "platform/Video.h"
#include "support/TempFolder.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/WindowsEnvironment.h"
#include "vrk/ge/gui/NFont.h"
#include "vrk/ge/gui/NImage.h"
#include "vrk/ge/gui/ROduzozed.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRKFrame.h"

namespace {

using namespace vrk::ge;
using namespace vrk::ge::gui;

constexpr int32_t W = 800;
constexpr int32_t H = 600;

// A widget that paints with the given function.
class Painted : public VComponent {
public:
    void drawBody(VRK2D& g) override { paint(g, *this); }
    std::function<void(VRK2D&, VComponent&)> paint;
};

class Scene {
public:
    Scene() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Mgr::create();
        Mgr::getSessionMgr()->putParameter("path", mFolder.file(""));
        writePicture("background.tga", W, H, [](int32_t x, int32_t y) { return 0xff000000u | uint32_t(x % 256) << 8 | uint32_t(y % 256); });
        // A building: an opaque body with transparent corners and gaps.
        writePicture("building.tga", 48, 64, [](int32_t x, int32_t y) {
            return (x + y < 12 || (x % 8 == 0 && y < 20)) ? 0u : 0xff804020u;
        });
        // The text's font, as the game's own files hold one.
        std::filesystem::create_directories(mFolder.file("art/font"));
        const std::vector<uint8_t> font =
            platform::encodeFontFile(platform::TrueTypeFont::open("Sans", 0, 12)->toFontFile(32, 126, false));
        platform::writeFileReplacing(mFolder.file("art/font/Sans-plain-12.r16"), font.data(), font.size());
        mFont.init("Sans", 0, 12);
        mBackground.init(std::string("background.tga"));
        mBuilding.init(std::string("building.tga"));
        WindowsEnvironment::init(&mFrame);
        mScreen.init(&mFrame, W, H, 16, ROduzozed::WINDOWED_MODE, VRKGraphics::DEFAULT_UPDATE_QUEUE_LENGTH);
        mRoot = std::make_shared<VContainer>();
        mRoot->init();
        mRoot->setSize(W, H);
        add(0, 0, W, H, [this](VRK2D& g, VComponent&) { g.drawImage(&mBackground, 0, 0); });
        for (int32_t i = 0; i < 207; ++i)
            add(20 + (i % 18) * 42, 40 + (i / 18) * 44, 60, 44, [](VRK2D& g, VComponent& c) {
                g.setOpacity(75);
                g.setColor(40, 160, 80);
                g.fillDiamond(c.getX(), c.getY(), c.getWidth(), c.getHeight());
                g.setOpacity(100);
            });
        for (int32_t i = 0; i < 40; ++i)
            add(30 + (i % 10) * 75, 60 + (i / 10) * 120, 48, 64,
                [this](VRK2D& g, VComponent& c) { g.drawImage(&mBuilding, c.getX(), c.getY()); });
        for (int32_t i = 0; i < 8; ++i)
            add(10 + i * 98, 570, 90, 20, [this](VRK2D& g, VComponent& c) {
                g.setFont(&mFont);
                g.setColor(230, 230, 200);
                g.drawString(std::string("Company ") + std::to_string(c.getX()), c.getX(), c.getY() + 14);
            });
        mRoot->calculateCoordinates(true);
    }
    ~Scene() {
        mRoot.reset();
        mScreen.destroy();
        mFrame.close();
        Mgr::destroy();
    }

    // Redraws the region through the tree and presents it, as a frame does.
    void redraw(int32_t w, int32_t h) {
        mScreen.addUpdateRegion(0, 0, w, h);
        if (!mScreen.commitUpdateRegions()) return;
        while (mScreen.nextUpdateRegion()) {
            mScreen.clipToUpdateRegion();
            mRoot->draw(mScreen, 0, 0, 0, -1);
            mScreen.updateScreen();
        }
        platform::Video::pumpEvents();
    }

private:
    void add(int32_t x, int32_t y, int32_t w, int32_t h, std::function<void(VRK2D&, VComponent&)> paint) {
        auto c = std::make_shared<Painted>();
        c->init();
        c->setLocalLocation(x, y);
        c->setSize(w, h);
        c->paint = std::move(paint);
        mRoot->add(c);
    }
    void writePicture(const std::string& name, int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& at) {
        platform::Picture p;
        p.reset(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) p.row(y)[x] = at(x, y);
        p.markChanged();
        platform::savePictureFile(mFolder.file(name), platform::PictureFormat::TARGA, p);
    }

    test::TempFolder mFolder{"bench_display"};
    VRKFrame mFrame{"bench"};
    ROduzozed mScreen;
    NFont mFont;
    NImage mBackground;
    NImage mBuilding;
    std::shared_ptr<VContainer> mRoot;
};

// Nanoseconds of one memcpy of a whole 32-bit frame, the median of a few hundred.
double frameCopyNanos() {
    std::vector<uint32_t> from(size_t(W) * H, 0x11223344u), to(size_t(W) * H);
    std::vector<double> times;
    for (int i = 0; i < 301; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        times.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + 150, times.end());
    return times[150];
}

void BM_Redraw(benchmark::State& state) {
    const int32_t divisor = static_cast<int32_t>(state.range(0));
    Scene scene;
    const int32_t w = divisor == 1 ? W : divisor == 2 ? W : divisor == 4 ? W / 2 : W / 4;
    const int32_t h = divisor == 1 ? H : divisor == 2 ? H / 2 : divisor == 4 ? H / 2 : H / 4;
    scene.redraw(W, H);  // loads the pictures
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.redraw(w, h);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    const double perFrame = total / static_cast<double>(state.iterations());
    state.counters["memcpy_times"] = perFrame / frameCopyNanos();
    state.counters["area_fraction"] = 1.0 / divisor;
}
BENCHMARK(BM_Redraw)->Arg(1)->Arg(2)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
