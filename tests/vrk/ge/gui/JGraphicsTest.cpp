/*
 * Checks a drawing device that paints into an offscreen picture and copies it to a window. Corner
 * lists are tested without any window, as they are plain arithmetic. The other tests need the
 * order driver, frame, init, drawing, updateScreen: buffers exist only once the frame shows, and
 * drawing reaches the window only with updateScreen. Most checks read pixels as 0xAARRGGBB, either
 * from the offscreen image or from what the frame presented.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "support/VideoTestSupport.h"
#include "vrk/ge/gui/JFont.h"
#include "vrk/ge/gui/JGraphics.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKFrame.h"
#include "vrk/ge/gui/VRKImage.h"

using namespace vrk::ge::gui;

namespace {

using Corners = std::array<int32_t, 5>;

struct CornerCase {
    const char* name;
    std::array<int32_t, 6> args;  // diamond: x, y, w, h
    // The fifth corner repeats the first, which closes the outline.
    Corners xs, ys;
};

// Needs at least five entries. The copy gives the comparison operator that a span lacks.
Corners toArray(std::span<const int32_t> s) { return {s[0], s[1], s[2], s[3], s[4]}; }

// A frame of 80 x 60, open under the dummy driver.
class ToolkitScreen : public ::testing::Test {
protected:
    void SetUp() override {
        test::useVideoDriver();
        frame.setSize(80, 60);
        // A failed assertion here skips the test body, but TearDown still closes the frame.
        ASSERT_TRUE(frame.show(false));
    }
    void TearDown() override { frame.close(); }

    VRKFrame frame{"zorvanegames"};
};

}  // namespace

TEST(JGraphics, CornerListsOfDiamondsAndParallelograms) {
    JGraphics g;
    for (const CornerCase& c : {
             CornerCase{"diamond 5x5", {0, 0, 5, 5}, {0, 2, 5, 2, 0}, {2, 0, 2, 5, 2}},
             CornerCase{"diamond moved", {10, 20, 4, 7}, {10, 12, 14, 12, 10}, {23, 20, 23, 27, 23}},
             // Halves of negative sizes round down.
             CornerCase{"diamond negative", {0, 0, -5, -3}, {0, -3, -5, -3, 0}, {-2, 0, -2, -3, -2}},
         }) {
        // Corners run left, top, right, bottom, left, with the middle at x + w/2 and y + h/2. For
        // (10, 20, 4, 7) that is x 12 and y 23. A width of -5 gives a half of -3, where plain
        // integer division would give -2.
        g.loadDiamond(c.args[0], c.args[1], c.args[2], c.args[3]);
        EXPECT_EQ(toArray(g.getXList()), c.xs) << c.name;
        EXPECT_EQ(toArray(g.getYList()), c.ys) << c.name;
    }
    // The three points are a corner and its two neighbours; the list starts at the second point,
    // and the fourth corner is second + third - first. In the call below with (0,0), (4,1) and
    // (1,3) that makes (5,4).
    g.loadParallelogram(10, 10, 20, 10, 10, 20);
    EXPECT_EQ(toArray(g.getXList()), (Corners{20, 10, 10, 20, 20}));
    EXPECT_EQ(toArray(g.getYList()), (Corners{10, 10, 20, 20, 10}));
    g.loadParallelogram(0, 0, 4, 1, 1, 3);
    EXPECT_EQ(toArray(g.getXList()), (Corners{4, 0, 1, 5, 4}));
    EXPECT_EQ(toArray(g.getYList()), (Corners{1, 0, 3, 4, 1}));
}

TEST(JGraphics, NotInitialisedUntilTheWindowShows) {
    test::useVideoDriver();
    VRKFrame frame("zorvanegames");
    frame.setSize(80, 60);
    JGraphics g;
    testing::internal::CaptureStderr();
    // Success here doesn't mean the device can draw: with the frame still hidden, init accepts it
    // but makes no buffers, so isInitialized has to be asked separately.
    EXPECT_TRUE(g.init(&frame, 50));
    EXPECT_FALSE(g.isInitialized());
    g.fillRect(0, 0, 10, 10);  // draws nowhere
    g.updateScreen();
    EXPECT_FALSE(g.isInitialized());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not showing"), std::string::npos);

    ASSERT_TRUE(frame.show(false));
    g.updateScreen();  // makes the buffers, presents nothing yet
    EXPECT_TRUE(g.isInitialized());
    EXPECT_EQ(g.getOffscreenImage().getWidth(), 80);
    EXPECT_EQ(g.getOffscreenImage().getHeight(), 60);
    EXPECT_TRUE(g.initBuffers());
    frame.close();
}

TEST_F(ToolkitScreen, DrawsIntoItsBufferAndCopiesTheClipArea) {
    JGraphics g;
    ASSERT_TRUE(g.init(&frame, 50));
    ASSERT_TRUE(g.isInitialized());
    g.setColor(platform::Color(255, 0, 0));
    g.fillRect(0, 0, 80, 60);
    g.setColor(platform::Color(0, 0, 255));
    g.fillDiamond(20, 20, 10, 10);
    // Opacity is only recorded.
    g.setOpacity(int32_t{50});
    // The colour is still blue, so the full 0xff0000ff at (2, 2) shows that the opacity of 50
    // wasn't blended in; a blend would have kept some of the red below.
    g.fillRect(0, 0, 5, 5);
    EXPECT_EQ(g.getOffscreenImage().getPixel(2, 2), 0xff0000ffu);
    EXPECT_EQ(g.getOffscreenImage().getPixel(25, 25), 0xff0000ffu);
    EXPECT_EQ(g.getOffscreenImage().getPixel(20, 20), 0xffff0000u);

    // The clip covers x 0 to 39 and y 0 to 29. Pixel (39, 29) is the last one copied, while (40,
    // 29) and (39, 30) stay black in the window although the buffer is red there.
    g.doClip(0, 0, 40, 30);
    g.updateScreen();
    platform::Picture shown;
    ASSERT_TRUE(frame.readPresented(shown));
    EXPECT_EQ(shown.getPixel(25, 25), 0xff0000ffu);
    EXPECT_EQ(shown.getPixel(39, 29), 0xffff0000u);
    EXPECT_EQ(shown.getPixel(40, 29), 0xff000000u);
    EXPECT_EQ(shown.getPixel(39, 30), 0xff000000u);
    // The clip limits the drawing as well.
    g.fillRect(0, 0, 80, 60);
    // The fill was blue, so red at (60, 50) means that it stopped at the clip.
    EXPECT_EQ(g.getOffscreenImage().getPixel(60, 50), 0xffff0000u);
}

TEST_F(ToolkitScreen, OtherFontsAndUnavailableImagesLeaveTheBufferAlone) {
    JGraphics g;
    ASSERT_TRUE(g.init(&frame, 50));
    JFont* panelFont = g.getAppliedFont();
    ASSERT_NE(panelFont, nullptr);
    VRKFont nativeFont;
    testing::internal::CaptureStderr();
    // The device remembers this font as the one asked for but keeps drawing with its previous
    // toolkit font, so getFont and getAppliedFont differ from here on.
    g.setFont(&nativeFont);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not a toolkit font"), std::string::npos);
    EXPECT_EQ(g.getFont(), &nativeFont);
    EXPECT_EQ(g.getAppliedFont(), panelFont);

    const platform::Picture before = g.getOffscreenImage();
    VRKImage never;  // never loads
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Both overloads must skip an image without pixels silently, with no message on either stream
    // and no change to the buffer.
    g.drawImage(&never, 0, 0);
    g.drawImage(&never, 0, 0, 10, 10, 0, 0, 5, 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(g.getOffscreenImage(), before);
}

// Text lands on the back buffer in the current colour, above its baseline; a missing text
// draws "<null>", and a device without a toolkit font draws nothing.
TEST_F(ToolkitScreen, TextDrawsWithTheToolkitFontAboveItsBaseline) {
    JGraphics unshown;
    unshown.setFont(nullptr);
    unshown.drawString("W", 0, 20);  // no buffer, no font: nothing, no crash

    JGraphics g;
    ASSERT_TRUE(g.init(&frame, 50));
    ASSERT_TRUE(g.isInitialized());
    JFont font;
    ASSERT_TRUE(font.init("Sans", 1, 20));
    g.setFont(&font);
    EXPECT_EQ(g.getAppliedFont(), &font);
    g.setColor(platform::Color(255, 255, 255));

    // Returns the first and last row holding a pixel other than opaque black, or -1 for both when
    // there is none. It works only on a black background, which a new buffer has.
    const auto litRows = [&](const platform::Picture& p) {
        int32_t first = -1, last = -1;
        for (int32_t y = 0; y < p.getHeight(); ++y)
            for (int32_t x = 0; x < p.getWidth(); ++x)
                if (p.getPixel(x, y) != 0xff000000u) {
                    if (first < 0) first = y;
                    last = y;
                }
        return std::pair{first, last};
    };
    g.drawString("W", 5, 30);
    const auto [first, last] = litRows(g.getOffscreenImage());
    ASSERT_GE(first, 0) << "text drew nothing";
    EXPECT_LT(last, 30);  // a 'W' has no descender: all of it lies above the baseline
    // With the baseline at 30, the glyph has to fit in rows 30 - ascent to 29.
    EXPECT_GE(first, 30 - font.getAscent());
    EXPECT_EQ(g.getOffscreenImage().getPixel(0, 0), 0xff000000u);


    // Paints the whole buffer black first, so the returned picture holds this text alone and two
    // results can be compared as wholes.
    const auto drawnAlone = [&](std::optional<std::string_view> text) {
        g.setColor(platform::Color(0, 0, 0));
        g.fillRect(0, 0, 80, 60);
        g.setColor(platform::Color(255, 255, 255));
        g.drawString(text, 2, 40);
        return g.getOffscreenImage();
    };
    const platform::Picture missing = drawnAlone(std::nullopt);
    // Without this check, two blank pictures would satisfy the comparison that follows.
    EXPECT_NE(litRows(missing).first, -1);
    EXPECT_EQ(missing, drawnAlone("<null>"));
}
