/*
 * Checks the software painter by drawing into small pictures and comparing the pixels. Simple
 * shapes are compared with pictures written out as text; lines, filled polygons, scaled images and
 * blends are compared with slow, plain reference loops inside the tests. Random cases come from a
 * generator with fixed seeds, so a failing round comes back on the next run. The usual pattern is
 * a black picture, a painter on it, white as the colour, one or more draws, and then a comparison
 * of the text form or of the raw pixels. The later tests cover the painter's state: opacity, clip,
 * stencil and coverage masks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/DrawTarget.h"
#include "platform/Picture.h"

using platform::DrawTarget;
using platform::Picture;

namespace {

constexpr uint32_t BLACK = 0xff000000u;
constexpr uint32_t WHITE = 0xffffffffu;

// '#' where the pixel differs from the background, '.' elsewhere; rows end in '\n'.
std::string ascii(const Picture& p, uint32_t background = BLACK) {
    // Shows where something was drawn, not in which colour: a cleared pixel of value 0 is a '#' as
    // well. Tests that care about the colour read the pixels themselves.
    std::string s;
    for (int32_t y = 0; y < p.getHeight(); ++y) {
        for (int32_t x = 0; x < p.getWidth(); ++x) s += p.row(y)[x] == background ? '.' : '#';
        s += '\n';
    }
    return s;
}

std::string blank(int32_t w, int32_t h) {
    std::string s;
    for (int32_t y = 0; y < h; ++y) s.append(static_cast<size_t>(w), '.').push_back('\n');
    return s;
}

Picture blackPicture(int32_t w, int32_t h) {
    Picture p;
    p.reset(w, h, BLACK);
    return p;
}

// A small deterministic generator for the randomised comparisons.
struct Lcg {
    // The whole state of the generator, so the seed given here fixes the sequence.
    uint64_t state;
    int32_t next(int32_t lo, int32_t hi) {  // lo..hi inclusive
        // Unsigned arithmetic wraps modulo 2^64, so the sequence is the same on every platform.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Uses the upper bits, because the low bits of such a generator repeat after short
        // periods. The range hi - lo + 1 includes both ends: next(3, 9) picks one of 7 values. It
        // needs lo <= hi.
        return lo + static_cast<int32_t>((state >> 33) % static_cast<uint64_t>(hi - lo + 1));
    }
};

struct ShapeCase {
    const char* name;
    int32_t w, h;
    std::function<void(DrawTarget&)> draw;
    const char* expected;
};

}  // namespace

TEST(DrawTargetShapes, CoverTheirPixels) {
    // Each case runs on its own black picture. For the line (0,0)-(4,2) the offsets at steps 0 to
    // 4 are 0, 1, 1, 2, 2, because the exact halves at steps 1 and 3 round up. The reversed line
    // rounds from its own start, so it covers different pixels.
    const ShapeCase cases[] = {
        {"outline (0,0,2,2) covers 3x3", 4, 4, [](DrawTarget& t) { t.drawRect(0, 0, 2, 2); },
         "###.\n#.#.\n###.\n....\n"},
        {"fill (0,0,2,2) covers 2x2", 4, 4, [](DrawTarget& t) { t.fillRect(0, 0, 2, 2); }, "##..\n##..\n....\n....\n"},
        {"3D outline covers w+1 by h+1", 4, 4, [](DrawTarget& t) { t.draw3DRect(0, 0, 2, 2, true); },
         "###.\n#.#.\n###.\n....\n"},
        {"3D fill covers w by h", 4, 4, [](DrawTarget& t) { t.fill3DRect(1, 1, 3, 2, false); },
         "....\n.###\n.###\n....\n"},
        {"line rounds half up along its way", 5, 3, [](DrawTarget& t) { t.drawLine(0, 0, 4, 2); },
         "#....\n.##..\n...##\n"},
        {"reversed line", 5, 3, [](DrawTarget& t) { t.drawLine(4, 2, 0, 0); }, "##...\n..##.\n....#\n"},
        {"steep line", 3, 5, [](DrawTarget& t) { t.drawLine(0, 0, 2, 4); }, "#..\n.#.\n.#.\n..#\n..#\n"},
        {"single-point line", 3, 3, [](DrawTarget& t) { t.drawLine(1, 1, 1, 1); }, "...\n.#.\n...\n"},
        {"diamond (0,0,5,5)", 6, 6, [](DrawTarget& t) { t.drawDiamond(0, 0, 5, 5); },
         "..#...\n.#.##.\n#....#\n.#..#.\n.#.#..\n..#...\n"},
        {"filled diamond (0,0,5,5): centres inside", 6, 6, [](DrawTarget& t) { t.fillDiamond(0, 0, 5, 5); },
         ".##...\n####..\n####..\n.##...\n......\n......\n"},
        {"even-odd leaves the overlap of a doubled square open", 6, 6,
         [](DrawTarget& t) {
             // Two squares in one polygon, (0,0)-(4,4) and (1,1)-(5,5). The link between (0,0) and
             // (1,1) is walked once each way and cancels out. Pixels 1 to 3 in both directions lie
             // in both squares, so they count twice and stay open.
             const int32_t xs[] = {0, 4, 4, 0, 0, 1, 5, 5, 1, 1}, ys[] = {0, 0, 4, 4, 0, 1, 1, 5, 5, 1};
             t.fillPolygon(xs, ys, 10);
         },
         "####..\n#...#.\n#...#.\n#...#.\n.####.\n......\n"},
        {"the corner count is bounded by the arrays", 4, 4,
         [](DrawTarget& t) {
             const int32_t xs[] = {0, 3, 3}, ys[] = {0, 0, 3};
             // The count of 1000 is cut to the shorter array, the two y values. Just the line
             // (0,0)-(3,0) remains; the third corner would have drawn a right column too.
             t.drawPolygon(xs, std::span<const int32_t>(ys, 2), 1000);
         },
         "####\n....\n....\n....\n"},
        {"polyline from its corners", 5, 3,
         [](DrawTarget& t) {
             // A polyline is not closed: an edge from the last corner back to the first would fill
             // the bottom row.
             const int32_t xs[] = {0, 2, 4}, ys[] = {2, 0, 2};
             t.drawPolyline(xs, ys, 3);
         },
         "..#..\n.#.#.\n#...#\n"},
    };
    for (const ShapeCase& c : cases) {
        Picture p = blackPicture(c.w, c.h);
        DrawTarget t(p);
        t.setColor(255, 255, 255);
        c.draw(t);
        EXPECT_EQ(ascii(p), c.expected) << c.name;
    }
}

TEST(DrawTargetShapes, ParallelogramsAreTheirCornerPolygons) {
    // (10,10,20,10,10,20): the corners (20,10), (10,10), (10,20), (20,20), an upright square.
    Picture a = blackPicture(32, 32), b = blackPicture(32, 32);
    DrawTarget ta(a), tb(b);
    ta.setColor(255, 255, 255);
    tb.setColor(255, 255, 255);
    ta.drawParallelogram(10, 10, 20, 10, 10, 20);
    tb.drawRect(10, 10, 10, 10);
    EXPECT_EQ(ascii(a), ascii(b));
    // The fill goes over the outline that is already in both pictures. The outline reaches 20 and
    // the fill stops at 19, so the right and bottom edges still come from the outline.
    ta.fillParallelogram(10, 10, 20, 10, 10, 20);
    tb.fillRect(10, 10, 10, 10);
    EXPECT_EQ(ascii(a), ascii(b));
}

TEST(DrawTargetShapes, ZeroOrNegativeSizesDrawNothing) {
    // A zero in one direction is enough to draw nothing: drawRect(1, 1, 3, 0) does not become a
    // line. Negative sizes are not turned round to the other side of the corner, and a corner
    // count of zero or less draws nothing although the arrays hold corners.
    const std::function<void(DrawTarget&)> draws[] = {
        [](DrawTarget& t) { t.fillRect(1, 1, 0, 3); },       [](DrawTarget& t) { t.drawRect(1, 1, 3, 0); },
        [](DrawTarget& t) { t.drawRect(1, 1, -2, 3); },      [](DrawTarget& t) { t.draw3DRect(1, 1, 0, 0, true); },
        [](DrawTarget& t) { t.fill3DRect(1, 1, 3, -1, false); }, [](DrawTarget& t) { t.drawDiamond(1, 1, 0, 5); },
        [](DrawTarget& t) { t.fillDiamond(1, 1, 5, -5); },   [](DrawTarget& t) { t.clearRect(0, 0, -1, 8); },
        [](DrawTarget& t) {
            const int32_t xs[] = {0, 5, 0}, ys[] = {0, 0, 5};
            t.fillPolygon(xs, ys, -1);
            t.drawPolyline(xs, ys, 0);
        },
    };
    for (size_t i = 0; i < std::size(draws); ++i) {
        Picture p = blackPicture(8, 8);
        DrawTarget t(p);
        t.setColor(255, 255, 255);
        draws[i](t);
        EXPECT_EQ(ascii(p), blank(8, 8)) << "draw " << i;
    }
}

// The clipped walk against a plain walk of every step with a bounds test.
TEST(DrawTargetLines, ClippedWalkMatchesTheFullWalk) {
    Lcg rng{7};
    for (int round = 0; round < 400; ++round) {
        const int32_t x1 = rng.next(-40, 60), y1 = rng.next(-40, 60), x2 = rng.next(-40, 60), y2 = rng.next(-40, 60);
        // The clip may start left of or above the picture, reach past its end, or have a zero or
        // negative size, so that empty and partly outside clips occur among the rounds.
        const int32_t cx = rng.next(-5, 20), cy = rng.next(-5, 20), cw = rng.next(-3, 30), ch = rng.next(-3, 30);
        Picture actual = blackPicture(20, 20), expected = blackPicture(20, 20);
        DrawTarget t(actual);
        t.setColor(255, 255, 255);
        t.setClip(cx, cy, cw, ch);
        t.drawLine(x1, y1, x2, y2);

        // On a tie the line steps along x. The long axis moves one pixel per step and the short
        // axis follows with a rounded offset.
        const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
        const int64_t L = xMajor ? std::abs(x2 - x1) : std::abs(y2 - y1);
        const int64_t S = xMajor ? std::abs(y2 - y1) : std::abs(x2 - x1);
        const int64_t sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
        for (int64_t step = 0; step <= L; ++step) {
            // Rounds step * S / L to the nearest whole number, halves up: with L = 4 and S = 2,
            // step 1 gives (4 + 4) / 8 = 1. A line of a single point has L = 0 and must not reach
            // the division.
            const int64_t off = L == 0 ? 0 : (2 * step * S + L) / (2 * L);
            // The direction is applied after rounding, so halves move away from the start point
            // whichever way the line runs.
            const int64_t x = xMajor ? x1 + sx * step : x1 + sx * off;
            const int64_t y = xMajor ? y1 + sy * off : y1 + sy * step;
            // The picture and the clip are both half-open: column cx + cw is already outside. A
            // negative width lets no x through.
            if (x >= 0 && y >= 0 && x < 20 && y < 20 && x >= cx && y >= cy && x < cx + cw && y < cy + ch)
                expected.row(int32_t(y))[x] = WHITE;
        }
        ASSERT_EQ(ascii(actual), ascii(expected))
            << "line (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ") clip " << cx << "," << cy << "," << cw
            << "," << ch;
    }
}

// The even-odd rule pixel by pixel: the centre (x + 0.5, y + 0.5) is inside when an odd
// number of edges cross its row's centre line at or left of it.
bool centreInside(const std::vector<int64_t>& xs, const std::vector<int64_t>& ys, int64_t x, int64_t y) {
    bool inside = false;
    for (size_t i = 0; i < xs.size(); ++i) {
        const size_t j = (i + 1) % xs.size();
        int64_t ax = xs[i], ay = ys[i], bx = xs[j], by = ys[j];
        // A horizontal edge never crosses a row's centre line, and skipping it keeps dy below from
        // being zero.
        if (ay == by) continue;
        // Puts the upper end first, so dy is positive and multiplying the inequality by it does
        // not turn it round.
        if (ay > by) std::swap(ax, bx), std::swap(ay, by);
        // Centres lie at half units, never on a corner, so an edge from 3 to 5 crosses rows 3 and
        // 4. Counting the upper end and not the lower one counts a corner shared by two edges
        // once.
        if (y < ay || y >= by) continue;
        // x + 0.5 >= ax + (y + 0.5 - ay) (bx - ax) / (by - ay), times 2 (by - ay).
        const __int128 dy = by - ay;
        // For the edge (0,0)-(4,4) and pixel (1,1) both sides are 12: a centre exactly on the edge
        // counts as crossed.
        if ((2 * __int128(x) + 1) * dy >= 2 * __int128(ax) * dy + (2 * __int128(y) + 1 - 2 * __int128(ay)) * (bx - ax))
            inside = !inside;
    }
    return inside;
}

TEST(DrawTargetShapes, FilledPolygonsMatchTheEvenOddRuleAtEveryCentre) {
    struct Case {
        const char* name;
        std::vector<int32_t> xs, ys;
    };
    std::vector<Case> cases = {
        {"board square", {3, 33, 63, 33}, {25, 3, 25, 47}},
        {"steep and shallow edges both ways", {1, 60, 58, 2, 30}, {2, 5, 44, 40, 20}},
        {"self-crossing star", {32, 44, 10, 54, 20}, {2, 46, 18, 18, 46}},
        {"corners far outside the picture", {INT_MIN, INT_MAX, 17, -5}, {-1000000007, 3, INT_MAX, 23}},
        {"ends of the int range", {INT_MIN, INT_MAX, INT_MAX, INT_MIN}, {INT_MIN, INT_MIN + 7, INT_MAX, INT_MAX - 99}},
    };
    Lcg random{7};
    for (int n = 0; n < 20; ++n) {
        Case c{"random", {}, {}};
        // Three to nine corners, placed up to 20 pixels beyond the 64 x 48 picture on each side,
        // so edges often enter and leave it.
        const int32_t corners = random.next(3, 9);
        for (int32_t k = 0; k < corners; ++k) {
            c.xs.push_back(random.next(-20, 84));
            c.ys.push_back(random.next(-20, 68));
        }
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        Picture p = blackPicture(64, 48);
        DrawTarget t(p);
        t.setColor(255, 255, 255);
        t.fillPolygon(c.xs, c.ys, static_cast<int32_t>(c.xs.size()));
        // Widened to 64 bits, because the reference subtracts corners and INT_MAX - INT_MIN does
        // not fit an int.
        const std::vector<int64_t> xs(c.xs.begin(), c.xs.end()), ys(c.ys.begin(), c.ys.end());
        std::string expected;
        for (int32_t y = 0; y < 48; ++y) {
            for (int32_t x = 0; x < 64; ++x) expected += centreInside(xs, ys, x, y) ? '#' : '.';
            expected += '\n';
        }
        EXPECT_EQ(ascii(p), expected) << c.name;
    }
}

TEST(DrawTargetLines, CoordinatesAtTheEndsOfTheIntRange) {
    Picture p = blackPicture(8, 8);
    DrawTarget t(p);
    t.setColor(255, 255, 255);
    // The extent in each direction is 2^32 - 1, more than an int32 holds, and walking that many
    // steps would take far too long for a test.
    t.drawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // through (k, k)
    t.drawLine(INT_MIN, 6, INT_MAX, 6);
    t.drawLine(7, INT_MAX, 7, INT_MIN);
    EXPECT_EQ(ascii(p),
              "#......#\n"
              ".#.....#\n"
              "..#....#\n"
              "...#...#\n"
              "....#..#\n"
              ".....#.#\n"
              "########\n"
              ".......#\n");
    Picture q = blackPicture(4, 4);
    DrawTarget u(q);
    u.setColor(255, 255, 255);
    u.fillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // ends at (-1, -1)
    // The far corner, INT_MAX + INT_MAX, lies beyond the int range. If it wrapped, it would come
    // out at -2, close to the picture.
    u.drawRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    u.fillDiamond(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(ascii(q), blank(4, 4));
    // Starts outside at -2 and still covers the whole picture, as its right end is far past it.
    u.fillRect(-2, -2, INT_MAX, INT_MAX);
    EXPECT_EQ(ascii(q), "####\n####\n####\n####\n");
}

TEST(DrawTargetLines, JointsAreBlendedOnce) {
    Picture p = blackPicture(12, 12);
    DrawTarget t(p);
    t.setColor(255, 255, 255);
    // White at half opacity weighs (255 * 50 + 50) / 100 = 128 and turns black into 0x80 per
    // channel. A second blend on the same pixel would give 0xc0, so a joint drawn by both of its
    // edges would show.
    t.setOpacity(50);
    const int32_t xs[] = {1, 10, 10, 1}, ys[] = {1, 1, 10, 10};
    t.drawPolygon(xs, ys, 4);
    t.drawDiamond(2, 2, 7, 7);
    // The square's and the diamond's corners touch nothing else: every drawn pixel is one blend.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const uint32_t c = p.row(y)[x];
            EXPECT_TRUE(c == BLACK || c == 0xff808080u) << x << "," << y << ": " << std::hex << c;
        }
    EXPECT_EQ(p.row(1)[1], 0xff808080u);
    EXPECT_EQ(p.row(10)[1], 0xff808080u);
}

// ---- Pictures ----------------------------------------------------------------------------

namespace {

// A w x h picture whose every pixel is distinct and opaque.
Picture numbered(int32_t w, int32_t h) {
    // Row and column go into the colour, so pixel (1, 1) is 0xff000102. The column counts from 1,
    // which keeps the first pixel different from BLACK. Values stay distinct while the width is
    // below 256.
    Picture p;
    p.reset(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p.row(y)[x] = 0xff000000u | uint32_t(y << 8) | uint32_t(x + 1);
    // The pixels were written straight into the rows, so the picture is told of the change before
    // anything draws from it.
    p.markChanged();
    return p;
}

}  // namespace

TEST(DrawTargetImages, TwiceTheSizeRepeatsEachPixelTwice) {
    const Picture source = numbered(2, 2);
    Picture p = blackPicture(5, 5);
    DrawTarget t(p);
    // Both rectangles are given by corners, not by sizes, and the second corner is outside:
    // destination columns 1 to 4 take source columns 0, 0, 1, 1.
    t.drawImage(source, 1, 1, 5, 5, 0, 0, 2, 2);
    for (int32_t y = 1; y < 5; ++y)
        for (int32_t x = 1; x < 5; ++x) EXPECT_EQ(p.row(y)[x], source.row((y - 1) / 2)[(x - 1) / 2]) << x << "," << y;
    EXPECT_EQ(p.row(0)[0], BLACK);
}

TEST(DrawTargetImages, SourceRectanglesOutsideThePictureReadOnlyWhatIsInside) {
    // Cels of 4 x 4 in a picture of 8 x 4: cel -1 lies left of it, cel 2 right of it.
    const Picture cels = numbered(8, 4);
    Picture p = blackPicture(8, 4);
    DrawTarget t(p);
    t.drawImage(cels, 0, 0, 4, 4, -4, 0, 0, 4);
    t.drawImage(cels, 4, 0, 8, 4, 8, 0, 12, 4);
    EXPECT_EQ(ascii(p), blank(8, 4));
    // Half of it inside: only that half is drawn, where it belongs.
    t.drawImage(cels, 0, 0, 4, 4, -2, 0, 2, 4);
    EXPECT_EQ(ascii(p), "..##....\n..##....\n..##....\n..##....\n");
    EXPECT_EQ(p.row(0)[2], cels.row(0)[0]);
    EXPECT_EQ(p.row(3)[3], cels.row(3)[1]);
}

// Every scaled, clipped and cut drawing against a plain loop over the destination pixels.
TEST(DrawTargetImages, ScaledAndClippedDrawingMatchesThePlainMapping) {
    const Picture source = numbered(7, 5);
    Lcg rng{11};
    for (int round = 0; round < 400; ++round) {
        const int32_t dx1 = rng.next(-10, 20), dy1 = rng.next(-10, 20);
        // Widths and heights from -2 up bring in empty and turned-round rectangles, and the source
        // rectangles below may reach past the 7 x 5 picture.
        const int32_t dx2 = dx1 + rng.next(-2, 30), dy2 = dy1 + rng.next(-2, 30);
        const int32_t sx1 = rng.next(-8, 8), sy1 = rng.next(-6, 6);
        const int32_t sx2 = sx1 + rng.next(-1, 12), sy2 = sy1 + rng.next(-1, 9);
        const int32_t cx = rng.next(-2, 10), cy = rng.next(-2, 10), cw = rng.next(0, 20), ch = rng.next(0, 20);
        Picture actual = blackPicture(16, 16), expected = blackPicture(16, 16);
        DrawTarget t(actual);
        t.setClip(cx, cy, cw, ch);
        t.drawImage(source, dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2);
        const int64_t dw = dx2 - dx1, dh = dy2 - dy1, sw = sx2 - sx1, sh = sy2 - sy1;
        if (dw > 0 && dh > 0 && sw > 0 && sh > 0)
            for (int64_t y = std::max(dy1, 0); y < std::min(dy2, 16); ++y)
                for (int64_t x = std::max(dx1, 0); x < std::min(dx2, 16); ++x) {
                    // Maps the centre of the destination pixel. With 2 source columns over 4,
                    // offset 1 gives 3 * 2 / 8 = 0 and offset 2 gives 5 * 2 / 8 = 1. The start sx1
                    // is added after the division, so a negative start cannot upset the rounding.
                    const int64_t srcX = sx1 + (2 * (x - dx1) + 1) * sw / (2 * dw);
                    const int64_t srcY = sy1 + (2 * (y - dy1) + 1) * sh / (2 * dh);
                    // A pixel whose source lies outside the picture keeps the background; it is
                    // not filled from the nearest edge.
                    if (x >= cx && y >= cy && x < cx + cw && y < cy + ch && srcX >= 0 && srcY >= 0 && srcX < 7 &&
                        srcY < 5)
                        expected.row(int32_t(y))[x] = source.row(int32_t(srcY))[srcX];
                }
        // Compares whole pictures and not their text form, so a wrong source pixel is noticed as
        // well as a wrong place.
        ASSERT_EQ(actual, expected) << "dest " << dx1 << "," << dy1 << "," << dx2 << "," << dy2 << " source " << sx1
                                    << "," << sy1 << "," << sx2 << "," << sy2 << " clip " << cx << "," << cy << ","
                                    << cw << "," << ch;
    }
}

TEST(DrawTargetImages, DrawingAPictureIntoItselfReadsTheOldPixels) {
    Picture p = numbered(6, 6);
    const Picture before = p;
    DrawTarget t(p);
    // A plain copy from top to bottom would read rows it had just overwritten and repeat row 0 all
    // the way down. The destination ends at row 7, one past the picture, so the last source row is
    // cut off.
    t.drawImage(p, 0, 1, 6, 7, 0, 0, 6, 6);  // one row down, overlapping
    for (int32_t y = 1; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(p.row(y)[x], before.row(y - 1)[x]);
}

TEST(DrawTargetImages, AlphaAndOpacityWeighTogether) {
    Picture source;
    source.reset(4, 1);
    // The alphas are 0, 128, 255 and 1; the colour is white throughout, so the result on black
    // shows the weight itself.
    const uint32_t pixels[] = {0x00ffffffu, 0x80ffffffu, 0xffffffffu, 0x01ffffffu};
    std::copy(std::begin(pixels), std::end(pixels), source.row(0));
    source.markChanged();
    // The weight is alpha * opacity / 100, rounded half up. At opacity 50, alpha 128 gives 64
    // (0x40), 255 gives 128 (0x80), and 1 gives (50 + 50) / 100 = 1, the same as at full opacity.
    struct Case {
        int32_t opacity;
        uint32_t expected[4];
    } cases[] = {
        {100, {BLACK, 0xff808080u, WHITE, 0xff010101u}},
        {50, {BLACK, 0xff404040u, 0xff808080u, 0xff010101u}},
        {0, {BLACK, BLACK, BLACK, BLACK}},
    };
    for (const Case& c : cases) {
        Picture p = blackPicture(4, 1);
        DrawTarget t(p);
        t.setOpacity(c.opacity);
        t.drawImage(source, 0, 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(p.row(0)[i], c.expected[i]) << "opacity " << c.opacity << " pixel " << i;
    }
}

TEST(DrawTargetImages, EveryRowLoopBlendsEachPixelByTheRule) {
    // Rows of every length up to a few blocks, at an odd start, on random pixels: each pixel
    // of the row is DrawTarget::blend of its source at its weight, every other pixel is kept.
    constexpr int32_t kWidth = 40, kAt = 3;
    Lcg random{11};
    auto randomPixels = [&](int32_t n, bool opaque) {
        Picture p;
        p.reset(n, 1);
        for (int32_t i = 0; i < n; ++i) {
            // The alphas stay near the ends and the middle of the range: flipping the lowest bit
            // turns 127 into 126 and 128 into 129, while 0 and 1 or 254 and 255 change places.
            const uint32_t alpha = opaque ? 255u : std::vector<uint32_t>{0, 1, 127, 128, 254, 255}[i % 6] ^
                                                       static_cast<uint32_t>(random.next(0, 1));
            p.row(0)[i] = (alpha << 24) | static_cast<uint32_t>(random.next(0, 0xffffff));
        }
        p.markChanged();
        return p;
    };
    // The expected weight, rounded half up: alpha 255 at opacity 75 gives 19175 / 100 = 191.
    auto weight = [](uint32_t alpha, uint32_t opacity) { return (alpha * opacity + 50) / 100; };
    const uint32_t color = 0xffc86432u;
    std::vector<uint8_t> coverage(kWidth);
    for (uint8_t& c : coverage) c = static_cast<uint8_t>(random.next(0, 255));
    const Picture translucent = randomPixels(kWidth, false), opaque = randomPixels(kWidth, true);

    // Pairs a draw with an independent account of its result. The source and weight functions
    // count from the first drawn pixel, not from the start of the row.
    struct Case {
        const char* name;
        bool stencil;
        // Draws n pixels from (kAt, 0); the source pixel and weight of the i-th of them.
        std::function<void(DrawTarget&, int32_t n)> draw;
        std::function<uint32_t(int32_t i, int32_t n)> source;
        std::function<uint32_t(int32_t i)> weight;
    };
    auto fill = [&](DrawTarget& t, int32_t n) {
        t.setColor(0xc8, 0x64, 0x32);
        t.setOpacity(75);
        t.fillRect(kAt, 0, n, 1);
    };
    auto image = [&](const Picture& source, int32_t opacity) {
        // The picture is captured by reference and must outlive the list of cases; the opacity is
        // copied, because the parameter is gone when the draw runs.
        return [&source, opacity](DrawTarget& t, int32_t n) {
            t.setOpacity(opacity);
            t.drawImage(source, kAt, 0, kAt + n, 1, 0, 0, n, 1);
        };
    };
    // Half as many source columns, stretched over the row.
    auto halfWidth = [](int32_t n) { return (n + 1) / 2; };
    // In the stretched case each source column covers about two pixels: for n = 5, three columns
    // are used and pixels 0 to 4 read columns 0, 0, 1, 2, 2.
    const std::vector<Case> cases = {
        {"blended fill", false, fill, [&](int32_t, int32_t) { return color; }, [&](int32_t) { return weight(255, 75); }},
        {"blended fill through a stencil", true, fill, [&](int32_t, int32_t) { return color; },
         [&](int32_t) { return weight(255, 75); }},
        {"translucent image", false, image(translucent, 100),
         [&](int32_t i, int32_t) { return translucent.row(0)[i]; },
         [&](int32_t i) { return translucent.row(0)[i] >> 24; }},
        {"translucent image at 60 % through a stencil", true, image(translucent, 60),
         [&](int32_t i, int32_t) { return translucent.row(0)[i]; },
         [&](int32_t i) { return weight(translucent.row(0)[i] >> 24, 60); }},
        {"opaque image at 60 %", false, image(opaque, 60), [&](int32_t i, int32_t) { return opaque.row(0)[i]; },
         [&](int32_t) { return weight(255, 60); }},
        {"opaque image at 60 % through a stencil", true, image(opaque, 60),
         [&](int32_t i, int32_t) { return opaque.row(0)[i]; }, [&](int32_t) { return weight(255, 60); }},
        {"stretched translucent image", false,
         [&](DrawTarget& t, int32_t n) { t.drawImage(translucent, kAt, 0, kAt + n, 1, 0, 0, halfWidth(n), 1); },
         [&](int32_t i, int32_t n) { return translucent.row(0)[(2 * i + 1) * halfWidth(n) / (2 * n)]; },
         nullptr},
        {"coverage at 80 % through a stencil", true,
         [&](DrawTarget& t, int32_t n) {
             t.setColor(0xc8, 0x64, 0x32);
             t.setOpacity(80);
             t.drawCoverage(coverage, n, 1, kWidth, kAt, 0);
         },
         [&](int32_t, int32_t) { return color; }, [&](int32_t i) { return weight(coverage[i], 80); }},
    };
    const Picture stencil = randomPixels(kWidth, false);
    for (const Case& c : cases) {
        // Lengths 1 to 37 take a row loop through short rows, whole blocks and the leftovers after
        // a block.
        for (int32_t n = 1; n <= kWidth - kAt; ++n) {
            const Picture before = randomPixels(kWidth, false);
            Picture p = before;
            DrawTarget t(p);
            if (c.stencil) t.setStencil(stencil, 0, 0);
            c.draw(t, n);
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t dst = before.row(0)[x];
                uint32_t expected = dst;
                const int32_t i = x - kAt;
                // The stencil sits at (0, 0), so it is read at x, while the source is read at i.
                if (i >= 0 && i < n && (!c.stencil || (stencil.row(0)[x] >> 24) >= 128)) {
                    const uint32_t src = c.source(i, n);
                    // A case without a weight function uses the source's own alpha, as it draws at
                    // full opacity. A weight of 0 gives the old pixel back unchanged.
                    expected = DrawTarget::blend(src, dst, c.weight ? c.weight(i) : src >> 24);
                }
                ASSERT_EQ(p.row(0)[x], expected) << c.name << ", " << n << " pixels, at " << x;
            }
        }
    }
}

// ---- Painter state -----------------------------------------------------------------------

TEST(DrawTargetState, OpacityIsBroughtInto0To100AndWeighsTheColour) {
    // Opacity 1 weighs (255 + 50) / 100 = 3, hence the pixel 0xff030303. Values outside the range
    // end at 0 or 100.
    const struct {
        int32_t set, kept;
        uint32_t pixel;
    } cases[] = {{50, 50, 0xff808080u}, {150, 100, WHITE}, {-5, 0, BLACK}, {100, 100, WHITE}, {1, 1, 0xff030303u}};
    for (const auto& c : cases) {
        Picture p = blackPicture(1, 1);
        DrawTarget t(p);
        t.setColor(255, 255, 255);
        t.setOpacity(c.set);
        EXPECT_EQ(t.getOpacity(), c.kept) << c.set;
        t.fillRect(0, 0, 1, 1);
        EXPECT_EQ(p.row(0)[0], c.pixel) << c.set;
    }
}

TEST(DrawTargetState, ColourComponentsAreBroughtInto0To255) {
    Picture p = blackPicture(1, 1);
    DrawTarget t(p);
    // 300 becomes 255, -4 becomes 0 and 128 stays, giving 0xffff0080.
    t.setColor(300, -4, 128);
    EXPECT_EQ(t.getColor(), 0xffff0080u);
}

TEST(DrawTargetState, BlendIsTheRoundedWeightedMean) {
    // The paired-channel arithmetic against the rule, channel by channel; alpha counts as 255.
    const uint32_t samples[] = {0x00000000u, 0xffffffffu, 0x80402010u, 0x7f01fe80u, 0x12345678u, 0xc0ffee00u};
    for (uint32_t w = 0; w <= 255; ++w)
        for (uint32_t src : samples)
            for (uint32_t dst : samples) {
                uint32_t expected = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    // The source alpha counts as 255 whatever it holds, so an opaque backdrop
                    // stays opaque at any weight: (255 * w + 255 * (255 - w) + 127) / 255 is 255.
                    const uint32_t s = shift == 24 ? 255 : (src >> shift) & 0xff, d = (dst >> shift) & 0xff;
                    // Adding 127 before dividing by 255 rounds to the nearest value; an exact half
                    // cannot occur, because 255 is odd.
                    expected |= ((s * w + d * (255 - w) + 127) / 255) << shift;
                }
                ASSERT_EQ(DrawTarget::blend(src, dst, w), expected) << std::hex << src << " " << dst << " " << w;
            }
}

TEST(DrawTargetState, ZeroOrNegativeClipsDrawNothing) {
    // The clip (8, 8, -8, -8) would cover the whole picture if negative sizes were turned round.
    // The last clip has a positive size but lies outside the 8 x 8 picture.
    const int32_t clips[][4] = {{0, 0, 0, 8}, {0, 0, 8, 0}, {2, 2, -1, 4}, {8, 8, -8, -8}, {20, 20, 5, 5}};
    const Picture source = numbered(8, 8);
    for (const auto& c : clips) {
        Picture p = blackPicture(8, 8);
        DrawTarget t(p);
        t.setColor(255, 255, 255);
        t.setClip(c[0], c[1], c[2], c[3]);
        t.fillRect(0, 0, 8, 8);
        t.drawRect(0, 0, 7, 7);
        t.drawLine(0, 0, 7, 7);
        t.fillDiamond(0, 0, 8, 8);
        t.drawImage(source, 0, 0);
        // The first byte is 255 and the rest are zero, so a clip that let this mask through would
        // show a pixel at (0, 0).
        const uint8_t mask[64] = {255};
        t.drawCoverage(mask, 8, 8, 8, 0, 0);
        EXPECT_EQ(ascii(p), blank(8, 8)) << c[0] << "," << c[1] << "," << c[2] << "," << c[3];
    }
}

TEST(DrawTargetState, ClipLimitsEveryPrimitive) {
    Picture p = blackPicture(8, 6);
    DrawTarget t(p);
    t.setColor(255, 255, 255);
    // Lets through columns 2 to 5 and rows 1 to 3.
    t.setClip(2, 1, 4, 3);
    t.fillRect(-10, -10, 100, 100);
    EXPECT_EQ(ascii(p), "........\n..####..\n..####..\n..####..\n........\n........\n");
    t.resetClip();
    t.drawLine(0, 5, 7, 5);
    EXPECT_EQ(p.row(5)[0], WHITE);
}

TEST(DrawTargetState, StencilPassesAlphaFrom128UnderItsRectangle) {
    Picture stencil;
    stencil.reset(4, 1);
    // Alpha 127 blocks and 128 passes. With the stencil placed at x = 2, its last two columns open
    // picture columns 4 and 5; what lies outside the stencil, such as the second row, is blocked.
    const uint32_t alphas[] = {0x00000000u, 0x7f000000u, 0x80000000u, 0xff000000u};
    std::copy(std::begin(alphas), std::end(alphas), stencil.row(0));
    stencil.markChanged();

    Picture p = blackPicture(8, 2);
    DrawTarget t(p);
    t.setColor(255, 255, 255);
    t.setStencil(stencil, 2, 0);
    stencil.row(0)[0] = 0xff000000u;  // copied when set: later changes do not count
    t.fillRect(0, 0, 8, 2);
    EXPECT_EQ(ascii(p), "....##..\n........\n");

    // The rectangle (2, 0, 2, 1) of the stencil with its top left at (0, 1).
    Picture q = blackPicture(8, 2);
    DrawTarget u(q);
    u.setColor(255, 255, 255);
    // The first pair places the rectangle on the picture; the other four numbers choose it within
    // the stencil. Its two passing columns land on pixels 0 and 1 of row 1.
    u.setStencil(stencil, 0, 1, 2, 0, 2, 1);
    u.drawLine(0, 1, 7, 1);
    EXPECT_EQ(ascii(q), "........\n##......\n");
    u.clearStencil();
    u.drawLine(0, 0, 7, 0);
    EXPECT_EQ(ascii(q), "########\n##......\n");

    // A rectangle reaching past the stencil picture, and an empty stencil, mask the rest.
    Picture r = blackPicture(8, 1);
    DrawTarget v(r);
    v.setColor(255, 255, 255);
    // The rectangle is 6 wide, but from column 2 the stencil has two columns left. The four
    // missing ones block instead of passing.
    v.setStencil(stencil, 0, 0, 2, 0, 6, 1);
    v.fillRect(0, 0, 8, 1);
    EXPECT_EQ(ascii(r), "##......\n");
    v.setStencil(Picture(), 0, 0);
    v.fillRect(0, 0, 8, 1);
    // Clearing obeys the stencil too. Had it gone through, the whole row would show '#', since a
    // cleared pixel differs from black.
    v.clearRect(0, 0, 8, 1);
    EXPECT_EQ(ascii(r), "##......\n");
}

TEST(DrawTargetState, ClearRectMakesPixelsTransparentWhateverTheOpacity) {
    Picture p = blackPicture(4, 1);
    DrawTarget t(p);
    // Clearing writes the value 0 directly and is not weighed, so even opacity 0 does not hold it
    // back.
    t.setOpacity(0);
    t.clearRect(1, 0, 2, 1);
    EXPECT_EQ(p.row(0)[0], BLACK);
    EXPECT_EQ(p.row(0)[1], 0u);
    EXPECT_EQ(p.row(0)[2], 0u);
    EXPECT_EQ(p.row(0)[3], BLACK);
}

TEST(DrawTargetState, ThreeDEdgesAreBrighterAndDarker) {
    Picture p = blackPicture(4, 4);
    DrawTarget t(p);
    t.setColor(100, 150, 200);
    // For (100, 150, 200), times 10/7 gives 142, 214 and 285, which is held at 255; times 7/10
    // gives 70, 105 and 140.
    const uint32_t colour = 0xff6496c8u, light = 0xff8ed6ffu, dark = 0xff46698cu;  // 10/7 and 7/10
    t.fill3DRect(0, 0, 4, 4, true);
    EXPECT_EQ(p.row(0)[0], light);  // left column
    EXPECT_EQ(p.row(0)[2], light);  // top row
    EXPECT_EQ(p.row(3)[1], dark);   // bottom row
    EXPECT_EQ(p.row(1)[3], dark);   // right column
    EXPECT_EQ(p.row(1)[1], colour);
    t.fill3DRect(0, 0, 4, 4, false);
    EXPECT_EQ(p.row(0)[0], dark);
    EXPECT_EQ(p.row(3)[3], light);
    // A sunken rectangle is filled with the darker colour, not with the colour set.
    EXPECT_EQ(p.row(2)[2], dark);
    t.setColor(0, 0, 0);
    // The outline with size 3 covers 4 x 4 pixels, so it replaces the edges drawn before.
    t.draw3DRect(0, 0, 3, 3, true);
    // Scaling alone would leave black as it is, so brightening lifts it to 3 per channel.
    EXPECT_EQ(p.row(0)[0], 0xff030303u);  // brighter black
    EXPECT_EQ(p.row(3)[3], BLACK);
}

TEST(DrawTargetState, CoverageMasksWeighTheColour) {
    Picture p = blackPicture(4, 2);
    DrawTarget t(p);
    t.setColor(255, 255, 255);
    const uint8_t mask[] = {0, 128, 255, 9, 255, 255, 255, 255};  // stride 4, 3 columns used
    // Placed at column 1, so mask columns 0 to 2 fall on picture columns 1 to 3. The byte 9
    // belongs to no drawn column, and the second mask row starts at the fifth byte.
    t.drawCoverage(mask, 3, 2, 4, 1, 0);
    EXPECT_EQ(p.row(0)[1], BLACK);
    EXPECT_EQ(p.row(0)[2], 0xff808080u);
    EXPECT_EQ(p.row(0)[3], WHITE);
    EXPECT_EQ(p.row(1)[0], BLACK);
    EXPECT_EQ(p.row(1)[3], WHITE);
    // A mask shorter than its size or stride promise is refused.
    Picture q = blackPicture(4, 2);
    DrawTarget u(q);
    u.setColor(255, 255, 255);
    // Two rows of 3 at stride 4 need at least 4 + 3 = 7 bytes, and this span has 6. In the next
    // call the stride of 2 is less than the width of 3. Both draws are dropped whole, without an
    // exception.
    u.drawCoverage(std::span<const uint8_t>(mask, 6), 3, 2, 4, 0, 0);
    u.drawCoverage(mask, 3, 2, 2, 0, 0);
    EXPECT_EQ(ascii(q), blank(4, 2));
}
