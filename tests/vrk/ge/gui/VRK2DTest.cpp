/*
 * Checks the state a drawing surface keeps, namely opacity, the clip with its stack, font and
 * colours, and which calls it passes on to a concrete surface. RecordingVRK2D turns each call that
 * arrives into text, and take() returns that text and empties it. Where only stored state matters,
 * a plain VRK2D is used. Case tables carry the arguments together with the expected result.
 */
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/gui/VRKColorModel.h"
#include "vrk/ge/gui/VRKImage.h"

using test::RecordingVRK2D;
using vrk::ge::gui::VRK2D;
using vrk::ge::gui::VRKColorModel;

TEST(VRK2D, OpacityIsClampedAndRounded) {
    struct Case {
        const char* what;
        void (*set)(VRK2D&);
        int32_t percent;
        bool active;
    } cases[] = {
        {"below 0", [](VRK2D& g) { g.setOpacity(int32_t{-5}); }, 0, true},
        {"above 100", [](VRK2D& g) { g.setOpacity(int32_t{150}); }, 100, false},
        {"exactly 100", [](VRK2D& g) { g.setOpacity(int32_t{100}); }, 100, false},
        {"half as a fraction", [](VRK2D& g) { g.setOpacity(0.5f); }, 50, true},
        {"fraction rounds half up", [](VRK2D& g) { g.setOpacity(0.125f); }, 13, true},
        {"fraction above 1", [](VRK2D& g) { g.setOpacity(1.5f); }, 100, false},
        {"reset", [](VRK2D& g) { g.resetOpacity(); }, 100, false},
    };
    for (const auto& c : cases) {
        VRK2D g;
        // None of the cases expects 40, so each of them, the reset included, has to change the
        // value to pass.
        g.setOpacity(int32_t{40});
        c.set(g);
        // A fraction becomes a rounded percentage: 0.125 gives 12.5 and so 13. Opacity counts as
        // active only below 100 percent.
        EXPECT_EQ(g.getOpacityPercent(), c.percent) << c.what;
        EXPECT_FLOAT_EQ(g.getOpacity(), 0.01f * static_cast<float>(c.percent)) << c.what;
        EXPECT_EQ(g.isOpacityActive(), c.active) << c.what;
    }
}

TEST(VRK2D, FractionOpacityArrivesAtTheOverriddenPercentForm) {
    RecordingVRK2D g;
    // The override receives 150, so the fraction is converted without being limited; the limit of
    // 100 belongs to the base's percent form, which is overridden here. resetOpacity goes through
    // the same form.
    g.setOpacity(1.5f);
    g.resetOpacity();
    EXPECT_EQ(g.take(), "setOpacity(150); setOpacity(100)");
}

TEST(VRK2D, ClipAgainNarrowsAndUndoClipRestoresExactly) {
    // The first clip spans 10 to 40 across and 20 to 60 down. The new left edge is the larger of
    // the two and the new right edge the smaller: for x 0 and width 100 that is 10 and 40, a width
    // of 30. With no overlap the size goes negative instead of stopping at 0: x 100 gives a left
    // of 100, a right of 40 and a width of -60.
    struct Case {
        const char* what;
        int32_t x, y, w, h;
        int32_t left, top, width, height;
    } cases[] = {
        {"inside", 20, 30, 5, 5, 20, 30, 5, 5},
        {"overlapping the top left", 0, 0, 20, 30, 10, 20, 10, 10},
        {"wider than the clip", 0, 25, 100, 10, 10, 25, 30, 10},
        {"touching the right edge", 40, 20, 10, 10, 40, 20, 0, 10},
        {"right of the clip", 100, 20, 10, 10, 100, 20, -60, 10},
        {"above and left of the clip", -50, -50, 10, 10, 10, 20, -50, -60},
    };
    for (const auto& c : cases) {
        RecordingVRK2D g;
        g.clip(10, 20, 30, 40);
        g.clipAgain(c.x, c.y, c.w, c.h);
        EXPECT_EQ(g.getClipLeft(), c.left) << c.what;
        EXPECT_EQ(g.getClipTop(), c.top) << c.what;
        EXPECT_EQ(g.getClipWidth(), c.width) << c.what;
        EXPECT_EQ(g.getClipHeight(), c.height) << c.what;
        EXPECT_EQ(g.getClipDepth(), 1u) << c.what;
        g.undoClip();
        EXPECT_EQ(g.getClipDepth(), 0u) << c.what;
        // The narrowed clip is passed on even with a negative size, and undoClip sends the stored
        // first clip again unchanged.
        EXPECT_EQ(g.take(),
                  "doClip(10,20,30,40); doClip(" + std::to_string(c.left) + "," + std::to_string(c.top) + "," +
                      std::to_string(c.width) + "," + std::to_string(c.height) + "); doClip(10,20,30,40)")
            << c.what;
    }
}

TEST(VRK2D, NestedClipsUnwindInOrder) {
    RecordingVRK2D g;
    g.clip(0, 0, 800, 600);
    g.clipAgain(100, 100, 400, 300);
    // Cut to the clip around it: x runs from 150 to 250, and y from 100, not 50, to 400, not 550,
    // which gives 150,100,100,300.
    g.clipAgain(150, 50, 100, 500);
    // Stores the current clip without narrowing it, so the next clip call may set any rectangle
    // and undoClip still returns to this one. clip itself stores nothing, hence three entries for
    // three undos.
    g.storeClip();
    g.clip(1, 2, 3, 4);
    g.take();
    g.undoClip();
    g.undoClip();
    g.undoClip();
    EXPECT_EQ(g.take(), "doClip(150,100,100,300); doClip(100,100,400,300); doClip(0,0,800,600)");
    EXPECT_THROW(g.undoClip(), platform::EmptyStackException);
    // The failed undo has changed nothing: the outermost clip still applies, and no doClip was
    // issued.
    EXPECT_EQ(g.getClipRight(), 800);
    EXPECT_EQ(g.take(), "");
}

TEST(VRK2D, ClipEdgesAndIntersectionCountTouching) {
    VRK2D g;
    g.clip(10, 20, 30, 40);
    // Right is left plus width, 10 + 30. A rectangle that starts at 40 therefore shares no pixel
    // with the clip, yet the intersection test counts it as a hit.
    EXPECT_EQ(g.getClipRight(), 40);
    EXPECT_EQ(g.getClipBottom(), 60);
    struct Case {
        int32_t x, y, w, h;
        bool hit;
    } cases[] = {
        {40, 30, 5, 5, true},      // touches the right edge
        {41, 30, 5, 5, false},     // one past it
        {0, 0, 10, 20, true},      // touches the top left corner
        {0, 0, 9, 20, false},      // left of it
        {20, 60, 5, 5, true},      // touches the bottom edge
        {20, 61, 5, 5, false},     // below it
        {0, 0, 800, 600, true},    // around it
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.intersectsUpdateRegion(c.x, c.y, c.w, c.h), c.hit) << c.x << "," << c.y << "," << c.w << "," << c.h;
}

TEST(VRK2D, StateOperationsAndForwarding) {
    RecordingVRK2D g;
    g.setFont(nullptr);
    g.setColor(0x123456);
    g.take();
    // The int forms of setFont and drawString do nothing on every surface.
    g.setFont(int32_t{3});
    g.drawString(1, 2, 3);
    EXPECT_EQ(g.take(), "");
    EXPECT_EQ(g.getFont(), nullptr);
    // The packed colour and the colour are kept apart.
    g.setColor(10, 20, 30);
    EXPECT_EQ(g.take(), "setColor(10,20,30)");
    EXPECT_EQ(g.getColor(), platform::Color(10, 20, 30));
    // The three-part setColor leaves the packed value from the earlier call in place.
    EXPECT_EQ(g.getColorInt(), 0x123456);
    EXPECT_THROW(g.setColor(256, 0, 0), platform::IllegalArgumentException);
    // Images by id come from the registry; with none, the image form gets null.
    g.drawImage(7, 1, 2);
    g.drawImage(7, 0, 0, 10, 10, 5, 5, 15, 15);
    EXPECT_EQ(g.take(), "drawImage(null,1,2); drawImage(null,0,0,10,10,5,5,15,15)");
    vrk::ge::gui::VRKImage image;
    // The qualified call goes past the recorder's override, so the text taken below holds the two
    // strings only.
    g.VRK2D::drawImage(&image, 0, 0);  // the base only asks the image to load itself
    g.drawString(std::nullopt, 4, 5);
    g.drawString("ab", 6, 7);
    EXPECT_EQ(g.take(), "drawString(<none>,4,5); drawString(ab,6,7)");
}

TEST(VRK2D, ColorModelFormats) {
    VRKColorModel model;
    // 0 and 22 are the outermost formats tried that are accepted; their neighbours -1 and 23 are
    // refused by a false result.
    for (int32_t format : {0, 17, 22}) EXPECT_TRUE(model.setPixelFormat(format)) << format;
    for (int32_t format : {-1, 23}) EXPECT_FALSE(model.setPixelFormat(format)) << format;
    EXPECT_EQ(model.mRedMask, 0);
    EXPECT_EQ(VRK2D::getColorModel(), nullptr);
}
