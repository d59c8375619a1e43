/*
 * Checks how a VRKGraphics collects marked rectangles, hands them to a frame and steps through
 * them, plus its init forms and highlight colours. Marks go into an input queue with
 * addUpdateRegion, a commit exchanges it with the output, and nextUpdateRegion then walks that
 * output one current region at a time. Most tests go through commitAndRead, which commits and
 * gives the regions as "x,y,w,h" strings, or "none". A test that inspects the current region has
 * to commit and step by hand, in that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsTestSupport.h"
#include "platform/Container.h"
#include "platform/Exceptions.h"
#include "vrk/ge/gui/VRKGraphics.h"

using guitest::commitAndRead;
using vrk::ge::gui::VRKGraphics;
using Regions = std::vector<std::string>;

namespace {

// The insets take 4 + 4 from the width and 26 + 4 from the height, so 808 x 630 leaves the 800 x
// 600 that InitForms expects.
struct Window : platform::Container {
    int32_t getWidth() const override { return 808; }
    int32_t getHeight() const override { return 630; }
    platform::Insets getInsets() const override { return {26, 4, 4, 4}; }
};

// Most tests start from this 800 x 600 surface with no parent; the queue length can be lowered to
// reach the limit sooner.
std::unique_ptr<VRKGraphics> screen(int32_t queueLength = 50) {
    auto g = std::make_unique<VRKGraphics>();
    EXPECT_TRUE(g->init(nullptr, 800, 600, 16, queueLength));
    return g;
}

// n rectangles of 10 x 10, 30 pixels apart: none merges with another.
std::vector<std::array<int32_t, 4>> apart(int n) {
    std::vector<std::array<int32_t, 4>> rects;
    // Twenty to a row on a 40 pixel pitch: i = 21 gives 40,40,10,10. The gaps matter because
    // touching rectangles would merge and the queue would hold fewer than n.
    for (int i = 0; i < n; ++i) rects.push_back({(i % 20) * 40, (i / 20) * 40, 10, 10});
    return rects;
}

}  // namespace

// Each case gets a fresh surface, so no queue state leaks between them. Edges count as touching:
// 10 + 20 reaches x = 30, where the second rectangle starts, and the union runs to x = 35, hence
// 25 wide. In the first-match case 5..25 stretches the first entry to 0..25, which now overlaps
// the one at 20, yet both stay.
TEST(VRKGraphics, QueueMergesOnInsert) {
    struct Case {
        const char* what;
        std::vector<std::array<int32_t, 4>> rects;
        Regions expected;
    } cases[] = {
        {"nothing queued", {}, {"none"}},
        {"touching at x = 30 merges", {{10, 10, 20, 20}, {30, 10, 5, 5}}, {"10,10,25,20"}},
        {"a gap keeps two", {{0, 0, 10, 10}, {11, 0, 5, 5}}, {"0,0,10,10", "11,0,5,5"}},
        {"a touching corner merges", {{0, 0, 10, 10}, {10, 10, 5, 5}}, {"0,0,15,15"}},
        {"the first match grows and is not merged again",
         {{0, 0, 10, 10}, {20, 0, 10, 10}, {5, 0, 20, 5}},
         {"0,0,25,10", "20,0,10,10"}},
        {"a zero size is queued", {{100, 100, 0, 0}}, {"100,100,0,0"}},
        {"a zero size that touches merges", {{0, 0, 10, 10}, {10, 10, 0, 0}}, {"0,0,10,10"}},
        {"a negative size is queued as it comes", {{50, 50, -10, -10}}, {"50,50,-10,-10"}},
        {"off screen is not clipped", {{-20, 900, 10, 10}}, {"-20,900,10,10"}},
    };
    for (const auto& c : cases) {
        auto g = screen();
        for (const auto& r : c.rects) g->addUpdateRegion(r[0], r[1], r[2], r[3]);
        EXPECT_EQ(commitAndRead(*g), c.expected) << c.what;
    }
}

TEST(VRKGraphics, FullQueueBecomesTheWholeScreen) {
    // With a queue of 50, the fiftieth rectangle still fits and the fifty-first gives up the list
    // for one whole-screen region; further marks change nothing.
    for (int n : {50, 51, 60}) {
        auto g = screen();
        for (const auto& r : apart(n)) g->addUpdateRegion(r[0], r[1], r[2], r[3]);
        auto regions = commitAndRead(*g);
        if (n == 50) {
            EXPECT_EQ(regions.size(), 50u);
        } else {
            EXPECT_EQ(regions, Regions{"0,0,800,600"}) << n;
        }
    }
    // Even a rectangle that would merge switches a full queue to the whole screen.
    auto g = screen();
    for (const auto& r : apart(50)) g->addUpdateRegion(r[0], r[1], r[2], r[3]);
    // Lies inside the queued 0,0,10,10, so the check for a full queue must come before the search
    // for a merge.
    g->addUpdateRegion(0, 0, 5, 5);
    EXPECT_EQ(commitAndRead(*g), Regions{"0,0,800,600"});
}

TEST(VRKGraphics, UpdateAllAndClear) {
    auto g = screen();
    g->addUpdateRegion(1, 1, 1, 1);
    // Replaces the rectangle queued before it, and also swallows the one marked after it.
    g->updateAll();
    g->addUpdateRegion(5, 5, 5, 5);
    EXPECT_EQ(commitAndRead(*g), Regions{"0,0,800,600"});
    // The previous commit ended the whole-screen state, so this is queued as an ordinary rectangle
    // until the clear drops it.
    g->addUpdateRegion(1, 1, 1, 1);
    g->clearUpdateRegions();
    EXPECT_EQ(commitAndRead(*g), Regions{"none"});
}

TEST(VRKGraphics, CommitExchangesQueues) {
    auto g = screen();
    g->addUpdateRegion(0, 0, 10, 10);
    ASSERT_TRUE(g->commitUpdateRegions());
    ASSERT_TRUE(g->nextUpdateRegion());
    // Marked during the frame: into the emptied input side, not merged with the output.
    g->addUpdateRegion(5, 5, 10, 10);
    // Asked twice, since reading past the end has to stay at the end and must not start over.
    EXPECT_FALSE(g->nextUpdateRegion());
    EXPECT_FALSE(g->nextUpdateRegion());
    EXPECT_EQ(commitAndRead(*g), Regions{"5,5,10,10"});
    // An empty commit keeps the output and its read position.
    EXPECT_FALSE(g->commitUpdateRegions());
    // The single output region was already read by commitAndRead. Had the empty commit rewound the
    // output, this call would return true.
    EXPECT_FALSE(g->nextUpdateRegion());
}

TEST(VRKGraphics, IntersectionIsAgainstTheCurrentRegion) {
    auto g = screen();
    g->addUpdateRegion(100, 100, 50, 50);
    ASSERT_TRUE(g->commitUpdateRegions());
    ASSERT_TRUE(g->nextUpdateRegion());
    g->clip(0, 0, 10, 10);  // the clip does not count
    // The current region spans 100..150 on both axes with its edges included: a rectangle starting
    // at 150 or ending at 90 + 10 = 100 hits, one starting at 151 misses.
    struct Case {
        int32_t x, y, w, h;
        bool hit;
    } cases[] = {
        {120, 120, 1, 1, true}, {150, 150, 5, 5, true}, {151, 120, 5, 5, false},
        {90, 90, 10, 10, true}, {0, 0, 5, 5, false},    {0, 0, 800, 600, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g->intersectsUpdateRegion(c.x, c.y, c.w, c.h), c.hit) << c.x << "," << c.y;

    // After a whole-screen commit everything intersects, off screen too, until a later
    // commit exchanges the queues again.
    g->updateAll();
    ASSERT_TRUE(g->commitUpdateRegions());
    ASSERT_TRUE(g->nextUpdateRegion());
    EXPECT_TRUE(g->intersectsUpdateRegion(-1000, -1000, 1, 1));
    // The output is used up here, but the whole-screen state outlives it, as the next check shows.
    EXPECT_FALSE(g->nextUpdateRegion());
    EXPECT_TRUE(g->intersectsUpdateRegion(5000, 5000, 1, 1));
    g->addUpdateRegion(0, 0, 1, 1);
    ASSERT_TRUE(g->commitUpdateRegions());
    ASSERT_TRUE(g->nextUpdateRegion());
    EXPECT_FALSE(g->intersectsUpdateRegion(-1000, -1000, 1, 1));
}

TEST(VRKGraphics, InitForms) {
    Window window;
    VRKGraphics fromWindow;
    ASSERT_TRUE(fromWindow.init(&window));
    EXPECT_EQ(fromWindow.getWidth(), 800);
    EXPECT_EQ(fromWindow.getHeight(), 600);
    EXPECT_EQ(fromWindow.getUpdateQueueSize(), 50);
    EXPECT_EQ(fromWindow.getParent(), &window);
    // A successful init does not imply isInitialized(), so the two results must not be used in
    // place of each other.
    EXPECT_FALSE(fromWindow.isInitialized());

    VRKGraphics noWindow;
    // This form sets a queue length of 3 and no size. The fourth rectangle overflows it, and the
    // whole screen is then 0 x 0.
    ASSERT_TRUE(noWindow.init(nullptr, 3));
    for (const auto& r : apart(4)) noWindow.addUpdateRegion(r[0], r[1], r[2], r[3]);
    EXPECT_EQ(commitAndRead(noWindow), Regions{"0,0,0,0"});

    VRKGraphics noQueue;
    EXPECT_FALSE(noQueue.init(nullptr, 800, 600, 16, 0));
    noQueue.addUpdateRegion(1, 1, 1, 1);  // not initialised: ignored
    noQueue.updateAll();
    EXPECT_FALSE(noQueue.commitUpdateRegions());
}

TEST(VRKGraphics, OutputListCanBeFilledDirectly) {
    // The output list shares the queue length: two entries fit and the third throws.
    auto g = screen(2);
    g->resetOutputList();
    g->addRegionToOutputList(1, 2, 3, 4);
    g->addRegionToOutputList(5, 6, 7, 8);
    EXPECT_THROW(g->addRegionToOutputList(9, 9, 9, 9), platform::IndexOutOfBoundsException);
}

namespace {

// Records the colours and rectangles instead of drawing them. The using-declaration keeps the
// other setColor overloads visible, which the override would otherwise hide.
struct PaletteProbe : VRKGraphics {
    using VRKGraphics::setColor;
    void setColor(const platform::Color& c) override { colors.push_back(c); }
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
        rects.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                        std::to_string(h));
    }
    std::vector<platform::Color> colors;
    std::vector<std::string> rects;
};

}  // namespace

TEST(VRKGraphics, HighlightCyclesThroughTheSeededPalette) {
    PaletteProbe g;
    ASSERT_TRUE(g.init(nullptr, 800, 600, 16, 50));
    g.clip(10, 20, 30, 40);
    // The loop runs once more than the palette is long, 65 calls for 64 colours, so the last call
    // shows the wrap to the first colour.
    for (int i = 0; i <= VRKGraphics::COLOR_LIST_LENGTH; ++i) g.highlightClipArea(true);
    // Must be an ASSERT, because colors[64] is indexed below.
    ASSERT_EQ(g.colors.size(), 65u);
    EXPECT_EQ(g.rects.front(), "10,20,30,40");
    EXPECT_EQ(g.colors[64], g.colors[0]);
    EXPECT_NE(g.colors[1], g.colors[0]);
    for (const auto& c : g.colors) {
        for (int32_t v : {c.getRed(), c.getGreen(), c.getBlue()}) {
            EXPECT_GE(v, 74);
            EXPECT_LE(v, 252);
        }
    }
    // Another size, queue length and highlight argument still give the same 64 colours in the same
    // order, so the palette depends on none of them. The 65 entries in g are enough for the
    // comparison.
    PaletteProbe again;
    ASSERT_TRUE(again.init(nullptr, 1, 1, 16, 1));
    for (int i = 0; i < VRKGraphics::COLOR_LIST_LENGTH; ++i) again.highlightClipArea(false);
    EXPECT_TRUE(std::equal(again.colors.begin(), again.colors.end(), g.colors.begin()));
}
