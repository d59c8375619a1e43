#include "support/DialogRails.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/Color.h"
#include "platform/NativeHandles.h"
#include "platform/NativeImage.h"
#include "platform/Picture.h"
#include "vrk/ge/gui/NGraphicImage.h"
#include "vrk/ge/gui/SkinContainer.h"
#include "vrk/ge/gui/VDialog.h"

namespace test {

using vrk::ge::gui::NGraphicImage;
using vrk::ge::gui::SkinContainer;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VDialog;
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

std::string describe(const Box& b) {
    return "(" + std::to_string(b.x) + ", " + std::to_string(b.y) + ") " + std::to_string(b.w) + "x" +
           std::to_string(b.h) + " to (" + std::to_string(b.x + b.w) + ", " + std::to_string(b.y + b.h) + ")";
}

std::string nameOf(const VComponent& c) { return c.getID().value_or("(no ID)"); }

}  // namespace

// Two surfaces of the screen's size, on which drawings are measured one after another: each
// is drawn over black on the one and over white on the other. Between drawings only the rows
// that the last one changed are filled again.
class Easel {
public:
    Easel() {
        mOk = mBlack.init(DrawnPixels::WIDTH, DrawnPixels::HEIGHT) && mWhite.init(DrawnPixels::WIDTH, DrawnPixels::HEIGHT);
    }

    DrawnPixels measure(const std::function<void(VRK2D&)>& draw, bool solidOnly) {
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
            if (std::memcmp(b, blackRow.data(), rowBytes) == 0 && std::memcmp(w, whiteRow.data(), rowBytes) == 0)
                continue;
            mDirtyTop = std::min(mDirtyTop, y), mDirtyEnd = y + 1;
            for (int32_t x = 0; x < W; ++x) {
                const bool hit = solidOnly ? b[x] == w[x] : (b[x] != black0 || w[x] != white0);
                if (!hit) continue;
                drawn.mDrawn[static_cast<size_t>(y) * W + x] = true;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        if (right >= 0) drawn.mBounds = {left, top, right - left + 1, bottom - top + 1};
        return drawn;
    }
    // What the widget paints, its children included.
    DrawnPixels measure(VComponent& widget) {
        return measure(
            [&](VRK2D& g) {
                auto lock = widget.lockTree();
                widget.draw(g, 0, 0, 0, 0);
            },
            false);
    }

private:
    NGraphicImage mBlack;
    NGraphicImage mWhite;
    bool mOk = false;
    // The rows to fill again before the next drawing: all of them at first.
    int32_t mDirtyTop = 0;
    int32_t mDirtyEnd = DrawnPixels::HEIGHT;
};

DrawnPixels DrawnPixels::of(const std::function<void(VRK2D&)>& draw, bool solidOnly) {
    Easel easel;
    return easel.measure(draw, solidOnly);
}

namespace {

// The fewest pixels between the box and a pixel of the frame (-1 when the box covers one),
// looked for up to limit pixels out; limit when none is nearer.
int32_t gapTo(const DrawnPixels& frame, const Box& b, int32_t limit) {
    int32_t gap = limit;
    for (int32_t y = b.y - limit; y < b.y + b.h + limit; ++y) {
        for (int32_t x = b.x - limit; x < b.x + b.w + limit; ++x) {
            if (!frame.at(x, y)) continue;
            const int32_t dx = x < b.x ? b.x - x : (x >= b.x + b.w ? x - (b.x + b.w) + 1 : 0);
            const int32_t dy = y < b.y ? b.y - y : (y >= b.y + b.h ? y - (b.y + b.h) + 1 : 0);
            gap = std::min(gap, std::max(dx, dy) - 1);
        }
    }
    return gap;
}

// Success when each visible child draws at least RAIL_CLEARANCE pixels clear of every pixel
// of the frame and, with an outer box, inside it; otherwise every child that does not.
::testing::AssertionResult clearOfTheFrame(Easel& easel, const std::string& framed, const DrawnPixels& frame,
                                           const Box* outer, const std::vector<std::shared_ptr<VComponent>>& children) {
    if (frame.bounds().w == 0) return ::testing::AssertionFailure() << framed << " draws no frame";
    std::string faults;
    for (const auto& c : children) {
        if (!c) return ::testing::AssertionFailure() << "no such child";
        if (!c->getAttribute(VComponent::VISIBLE)) continue;
        const Box b = easel.measure(*c).bounds();
        if (b.w == 0) continue;
        if (outer && (b.x < outer->x || b.y < outer->y || b.x + b.w > outer->x + outer->w ||
                      b.y + b.h > outer->y + outer->h)) {
            faults += "; " + nameOf(*c) + " draws at " + describe(b) + ", outside " + describe(*outer);
            continue;
        }
        const int32_t gap = gapTo(frame, b, RAIL_CLEARANCE);
        if (gap < RAIL_CLEARANCE)
            faults += "; " + nameOf(*c) + " draws at " + describe(b) +
                      (gap < 0 ? ", over the frame" : ", " + std::to_string(gap) + " pixels from the frame");
    }
    if (faults.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "in " << framed << ": " << faults.substr(2) << " (the least gap is "
                                         << RAIL_CLEARANCE << ")";
}

::testing::AssertionResult insideTheRails(VDialog& dialog, const std::vector<std::shared_ptr<VComponent>>& children) {
    // The dialog's frame as it draws it: the pieces over the panel's edges (the panel lets
    // the screen behind show through, so it is not solid); not what the dialog draws over
    // them (its texts and pictures), nor its children.
    Easel easel;
    const DrawnPixels frame = easel.measure(
        [&](VRK2D& g) {
            auto lock = dialog.lockTree();
            dialog.drawViewable(g);
        },
        true);
    const Box outer{dialog.getX(), dialog.getY(), dialog.getWidth(), dialog.getHeight()};
    return clearOfTheFrame(easel, nameOf(dialog), frame, &outer, children);
}

}  // namespace

::testing::AssertionResult insideTheRails(VDialog& dialog, std::initializer_list<std::shared_ptr<VComponent>> children) {
    return insideTheRails(dialog, std::vector<std::shared_ptr<VComponent>>(children));
}

::testing::AssertionResult insideTheRails(VDialog& dialog) { return insideTheRails(dialog, dialog.getComponents()); }

::testing::AssertionResult clearOfTheFrame(SkinContainer& screen) {
    // The skin's frame alone, without what the screen draws over it.
    Easel easel;
    const DrawnPixels frame = easel.measure(
        [&](VRK2D& g) {
            auto lock = screen.lockTree();
            screen.SkinContainer::drawPostViewable(g);
        },
        true);
    return clearOfTheFrame(easel, nameOf(screen), frame, nullptr, screen.getComponents());
}

::testing::AssertionResult clearOfTheEdge(const Box& panel, const std::vector<std::shared_ptr<VComponent>>& children) {
    Easel easel;
    std::string faults;
    for (const auto& c : children) {
        if (!c) return ::testing::AssertionFailure() << "no such child";
        if (!c->getAttribute(VComponent::VISIBLE)) continue;
        const Box b = easel.measure(*c).bounds();
        if (b.w == 0) continue;
        const bool inside =
            b.x >= panel.x && b.y >= panel.y && b.x + b.w <= panel.x + panel.w && b.y + b.h <= panel.y + panel.h;
        const bool clear = b.x + b.w + RAIL_CLEARANCE <= panel.x || panel.x + panel.w + RAIL_CLEARANCE <= b.x ||
                           b.y + b.h + RAIL_CLEARANCE <= panel.y || panel.y + panel.h + RAIL_CLEARANCE <= b.y;
        if (!inside && !clear) faults += "; " + nameOf(*c) + " draws at " + describe(b);
    }
    if (faults.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.substr(2) << ": over the edge of the panel at " << describe(panel)
                                         << ", or less than " << RAIL_CLEARANCE << " pixels outside it";
}

}  // namespace test
