/*
 * Finds what a drawing covers by running it on a black and on a white surface and comparing each
 * pixel with what the bare fill left there. The surfaces outlive a measurement, so each call first
 * refills the rows the last one changed, then draws, then scans both and records the newly changed
 * rows for the next call. A drawing must therefore stand being run twice with the same result.
 */
#include "support/Easel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/Color.h"
#include "platform/NativeHandles.h"
#include "platform/NativeImage.h"
#include "platform/Picture.h"
#include "vrk/ge/gui/VComponent.h"

namespace test {

using vrk::ge::gui::NGraphicImage;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VRK2D;

namespace {

std::shared_ptr<platform::NativeImage> nativeOf(NGraphicImage& image) {
    return platform::NativeHandles::getInstance().get<platform::NativeImage>(image.getPtr(), "test");
}

// Fills the rectangle of the surface with the colour, whatever a drawing before left of its
// clip and opacity.
void fill(NGraphicImage& image, const platform::Color& colour, int32_t x, int32_t y, int32_t w, int32_t h) {
    image.clip(0, 0, image.getWidth(), image.getHeight());
    image.setOpacity(100);
    image.setColor(colour);
    image.fillRect(x, y, w, h);
}

// The pixel that a surface filled with the colour holds.
uint32_t filled(const platform::Color& colour) {
    // Read back from a real surface, so that it has the very form the scan compares with. A
    // failure gives 0, and when both colours fail they are equal, which measure reports.
    NGraphicImage one;
    if (!one.init(1, 1)) return 0;
    fill(one, colour, 0, 0, 1, 1);
    const auto image = nativeOf(one);
    if (!image) return 0;
    std::lock_guard<std::mutex> lock(image->getLock());
    const platform::Picture& p = image->getPicture();
    return p.getWidth() == 1 ? p.row(0)[0] : 0;
}

const platform::Color BLACK(0, 0, 0);
const platform::Color WHITE(255, 255, 255);

}  // namespace

Easel::Easel() {
    mOk = mBlack.init(DrawnPixels::WIDTH, DrawnPixels::HEIGHT) && mWhite.init(DrawnPixels::WIDTH, DrawnPixels::HEIGHT);
}

DrawnPixels Easel::measure(const std::function<void(VRK2D&)>& draw, bool solidOnly) {
    constexpr int32_t W = DrawnPixels::WIDTH, H = DrawnPixels::HEIGHT;
    static const uint32_t black0 = filled(BLACK);
    static const uint32_t white0 = filled(WHITE);
    DrawnPixels drawn;
    const auto overBlack = mOk ? nativeOf(mBlack) : nullptr;
    const auto overWhite = mOk ? nativeOf(mWhite) : nullptr;
    if (!overBlack || !overWhite || black0 == white0) {
        ADD_FAILURE() << "no off-screen surface to draw on";
        return drawn;
    }
    if (mDirtyTop < mDirtyEnd) {
        fill(mBlack, BLACK, 0, mDirtyTop, W, mDirtyEnd - mDirtyTop);
        fill(mWhite, WHITE, 0, mDirtyTop, W, mDirtyEnd - mDirtyTop);
    }
    // The range starts empty and grows in the scan. If nothing is drawn it stays at 600 and 0, and
    // the next call refills nothing.
    mDirtyTop = H, mDirtyEnd = 0;
    draw(mBlack);
    draw(mWhite);
    std::scoped_lock lock(overBlack->getLock(), overWhite->getLock());
    const platform::Picture& pb = overBlack->getPicture();
    const platform::Picture& pw = overWhite->getPicture();
    if (pb.getWidth() != W || pb.getHeight() != H || pw.getWidth() != W || pw.getHeight() != H) {
        ADD_FAILURE() << "the off-screen surfaces changed their size";
        return drawn;
    }
    // Most rows are left as they were filled: those are passed over whole.
    const std::vector<uint32_t> blackRow(W, black0), whiteRow(W, white0);
    const size_t rowBytes = sizeof(uint32_t) * W;
    int32_t left = W, top = H, right = -1, bottom = -1;
    for (int32_t y = 0; y < H; ++y) {
        const uint32_t* b = pb.row(y);
        const uint32_t* w = pw.row(y);
        // Skipping suits solidOnly too: an untouched row differs between the surfaces, so it holds
        // no solid pixel.
        if (std::memcmp(b, blackRow.data(), rowBytes) == 0 && std::memcmp(w, whiteRow.data(), rowBytes) == 0) continue;
        // Noted before the pixels are tested, because with solidOnly a see-through row may give no
        // hit and must still be refilled.
        mDirtyTop = std::min(mDirtyTop, y), mDirtyEnd = y + 1;
        for (int32_t x = 0; x < W; ++x) {
            // Opaque black leaves the black surface as it was but changes the white one, so either
            // change counts.
            const bool hit = solidOnly ? b[x] == w[x] : (b[x] != black0 || w[x] != white0);
            if (!hit) continue;
            drawn.mDrawn[static_cast<size_t>(y) * W + x] = true;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    // The edges found are inclusive, hence the + 1: left 10 and right 19 make a width of 10.
    // Without a hit right is still -1 and the box stays 0 x 0.
    if (right >= 0) drawn.mBounds = {left, top, right - left + 1, bottom - top + 1};
    return drawn;
}

DrawnPixels Easel::measure(VComponent& widget) {
    return measure(
        [&](VRK2D& g) {
            auto lock = widget.lockTree();
            widget.draw(g, 0, 0, 0, 0);
        },
        false);
}

}  // namespace test
