#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "platform/Picture.h"

using platform::Picture;

// Copies share their pixels until one is written; a write never shows in another copy.
TEST(PictureTest, CopiesShareUntilOneIsWritten) {
    Picture a;
    ASSERT_TRUE(a.reset(3, 2, 0xff000000u));
    Picture b = a;
    Picture c;
    c = a;
    EXPECT_TRUE(b.sharesPixels(a));
    EXPECT_TRUE(c.sharesPixels(a));

    b.row(1)[2] = 0xff00ff00u;
    EXPECT_FALSE(b.sharesPixels(a));
    EXPECT_TRUE(c.sharesPixels(a));
    EXPECT_EQ(a.getPixel(2, 1), 0xff000000u);
    EXPECT_EQ(b.getPixel(2, 1), 0xff00ff00u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);

    // Reading through a const picture gives nothing of its own.
    const Picture& readOnly = c;
    EXPECT_EQ(readOnly.row(0)[0], 0xff000000u);
    EXPECT_TRUE(c.sharesPixels(a));

    // reset and clear leave the other copies as they were.
    c.reset(1, 1, 0xffffffffu);
    a.clear();
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(a.pixels().size(), 0u);
    EXPECT_EQ(c.getPixel(0, 0), 0xffffffffu);
    EXPECT_EQ(b.getPixel(2, 1), 0xff00ff00u);
    EXPECT_EQ(b.getPixel(0, 0), 0xff000000u);

    // A moved-from picture is empty; self-assignment keeps the pixels.
    Picture d = std::move(b);
    EXPECT_TRUE(b.isEmpty());
    d = *&d;
    EXPECT_EQ(d.getPixel(2, 1), 0xff00ff00u);
}

// Sizing for overwriting gives the size and leaves the pixels to the writer: a picture of the
// same size keeps its own, a copy that shared them keeps them too, and its opacity is asked
// afresh. A size not allowed leaves the picture as it was.
TEST(PictureTest, SizingForOverwritingLeavesThePixelsToTheWriter) {
    Picture a;
    ASSERT_TRUE(a.reset(3, 2, 0xff102030u));
    EXPECT_TRUE(a.isOpaque());
    ASSERT_TRUE(a.resetForOverwrite(3, 2));
    EXPECT_EQ(a.getPixel(2, 1), 0xff102030u);
    a.row(1)[2] = 0x00ffffffu;
    EXPECT_FALSE(a.isOpaque());

    Picture copy = a;
    ASSERT_TRUE(a.resetForOverwrite(4, 5));
    EXPECT_EQ(a.getWidth(), 4);
    EXPECT_EQ(a.getHeight(), 5);
    EXPECT_EQ(a.pixels().size(), 20u);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 4; ++x) a.row(y)[x] = 0xff000000u | static_cast<uint32_t>(y * 4 + x);
    EXPECT_TRUE(a.isOpaque());
    EXPECT_EQ(a.getPixel(3, 4), 0xff000013u);
    EXPECT_EQ(copy.getWidth(), 3);
    EXPECT_EQ(copy.getPixel(2, 1), 0x00ffffffu);
    EXPECT_EQ(copy.getPixel(0, 0), 0xff102030u);

    for (const auto& [w, h] : {std::pair{0, 1}, std::pair{1, -1}, std::pair{5000, 5000}}) {
        EXPECT_FALSE(a.resetForOverwrite(w, h)) << w << "x" << h;
        EXPECT_EQ(a.getWidth(), 4);
        EXPECT_EQ(a.getPixel(3, 4), 0xff000013u);
    }
}

// Copies of one picture written and dropped on several threads at once: each sees only its
// own writes (the thread sanitizer build checks the hand-over of the shared pixels).
TEST(PictureThreaded, CopiesOnOtherThreadsWriteOnlyTheirOwn) {
    Picture original;
    ASSERT_TRUE(original.reset(64, 64, 0xff000000u));
    std::vector<Picture> copies(4, original);
    std::vector<std::thread> threads;
    std::vector<int> wrong(copies.size(), 0);
    for (size_t t = 0; t < copies.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                Picture mine = copies[t];
                const uint32_t colour = 0xff000000u | static_cast<uint32_t>(t * 100 + round);
                for (int32_t y = 0; y < mine.getHeight(); ++y) mine.row(y)[y] = colour;
                for (int32_t y = 0; y < mine.getHeight(); ++y) wrong[t] += mine.getPixel(y, y) != colour;
                copies[t] = mine;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (size_t t = 0; t < copies.size(); ++t) {
        EXPECT_EQ(wrong[t], 0);
        EXPECT_EQ(copies[t].getPixel(5, 5), 0xff000000u | static_cast<uint32_t>(t * 100 + 49));
    }
    EXPECT_EQ(original.getPixel(5, 5), 0xff000000u);
}
