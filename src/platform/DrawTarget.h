#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Picture.h"

namespace platform {

// The software rasteriser: draws into one Picture (a screen's back buffer or a drawable
// picture) with a painter state of colour, opacity, clip and stencil. Both screen back
// ends and every drawable picture draw through it, so its pixel rules are the program's:
//
// Geometry. The pixel (x, y) is the unit square from (x, y) to (x + 1, y + 1), its centre
// at (x + 0.5, y + 0.5); y grows downwards. Coordinates are 32-bit and every sum and
// product is made in 64 (or 128) bits, so no argument overflows.
// - fillRect, clearRect (x, y, w, h): the w by h pixels from (x, y).
// - drawRect (x, y, w, h): the outline of the w + 1 by h + 1 pixels from (x, y).
// - A rectangle, diamond, 3D rectangle or image rectangle of zero or negative width or
//   height draws nothing, and so does a clip of zero or negative width or height.
// - drawLine: both end points and one pixel per step along the longer axis (x when
//   |dx| >= |dy|). At step t = 0..|dx| the pixel is (x1 + t*sx, y1 + sy*floor((2t|dy| +
//   |dx|) / (2|dx|))), sx and sy the signs of dx and dy: the exact line rounded half up.
//   Steep lines swap the axes.
// - drawPolyline: lines between consecutive corners, each joint pixel drawn once.
//   drawPolygon adds the line back to the first corner. The corner count is bounded by
//   both arrays; a count of 0 or less draws nothing.
// - fillPolygon: the pixels whose centre lies inside the closed polygon by the even-odd
//   rule. A centre exactly on a crossing belongs to the span it starts.
// - drawDiamond, fillDiamond (x, y, w, h): the polygon (x, y + h/2), (x + w/2, y),
//   (x + w, y + h/2), (x + w/2, y + h), halves floored (w >> 1, h >> 1).
// - drawParallelogram, fillParallelogram (x1, y1, x2, y2, x3, y3): the polygon (x2, y2),
//   (x1, y1), (x3, y3), (x2 + x3 - x1, y2 + y3 - y1).
// - draw3DRect, fill3DRect: the pixels of drawRect and fillRect; raised, the top and left
//   edges are brighter and the bottom and right edges darker than the colour, sunken the
//   reverse, and the inside of a sunken filled one darker. Darker is 7/10 of each channel;
//   brighter is 10/7 of it (at most 255), a channel below 3 first raised to 3.
// - drawImage (picture, dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2): source pixels [sx1, sx2) x
//   [sy1, sy2) into destination pixels [dx1, dx2) x [dy1, dy2) (second corners exclusive),
//   nearest neighbour: destination column dx1 + k shows source column
//   sx1 + floor((2k + 1) * sw / (2 * dw)), rows alike. Where that source pixel lies outside
//   the picture (a cel left of it, or past its grid), nothing is drawn.
//   drawImage (picture, x, y) draws the whole picture unscaled at (x, y).
// - drawCoverage: a mask of 8-bit coverage values (glyphs) drawn in the colour.
//
// Blending. A drawn pixel has the weight W = (a * opacity + 50) / 100, with a the source
// alpha (255 for the colour, the coverage of a mask, the alpha of an image pixel) and
// opacity 0..100. Each channel of the result is (s * W + d * (255 - W) + 127) / 255, s the
// source channel (255 for alpha) and d the pixel's: W = 255 replaces the pixel and W = 0
// leaves it. clearRect sets its pixels to 0 (transparent black) whatever the colour and
// opacity. Draw modes other than normal are not drawn differently.
//
// Clip and stencil. A pixel is drawn only inside the picture and the clip (the whole
// picture until setClip), and while a stencil is set only where the stencil passes it: the
// stencil picture is placed with the top left of its rectangle at (x, y) and passes the
// pixels under its rectangle whose alpha is 128 or more; everything else is masked. The
// stencil is copied when it is set, so the stencil picture may change or go afterwards.
//
// Each primitive clips once at its top and then walks rows: an opaque row is one fill or
// memcpy, a blended row is integer arithmetic. Not thread-safe: the owner of the picture
// serialises drawing. Scratch buffers are kept, so drawing allocates nothing once warm.
class DrawTarget {
public:
    // Draws into picture, which must outlive the target; its size may change between
    // calls (each primitive reads it afresh).
    explicit DrawTarget(Picture& picture) : mPicture(picture) {}
    DrawTarget(const DrawTarget&) = delete;
    DrawTarget& operator=(const DrawTarget&) = delete;

    Picture& getPicture() { return mPicture; }

    // ---- Painter state ----------------------------------------------------------------
    // Components outside 0..255 are brought into it. Black at first.
    void setColor(int32_t red, int32_t green, int32_t blue);
    // 0xFFRRGGBB.
    uint32_t getColor() const { return mColor; }
    // Percent, brought into 0..100. 100 at first.
    void setOpacity(int32_t percent);
    int32_t getOpacity() const { return static_cast<int32_t>(mOpacity); }
    // The clip rectangle, taken as given (zero or negative sizes mask everything).
    void setClip(int32_t x, int32_t y, int32_t w, int32_t h);
    // Back to the whole picture.
    void resetClip() { mClipSet = false; }
    // The clip as set, or the whole picture while none is set.
    void getClip(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const {
        if (mClipSet) {
            x = mClipX, y = mClipY, w = mClipW, h = mClipH;
        } else {
            x = 0, y = 0, w = mPicture.getWidth(), h = mPicture.getHeight();
        }
    }
    // The whole stencil picture with its top left at (x, y).
    void setStencil(const Picture& stencil, int32_t x, int32_t y);
    // The rectangle (sx, sy, sw, sh) of the stencil picture with its top left at (x, y).
    void setStencil(const Picture& stencil, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
    void clearStencil();
    bool hasStencil() const { return mStencilOn; }

    // ---- Primitives ---------------------------------------------------------------------
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void clearRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised);
    void fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised);
    void drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
    void drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
    void fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
    void drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h);
    void fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h);
    void drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
    void fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
    void drawImage(const Picture& source, int32_t x, int32_t y);
    void drawImage(const Picture& source, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1,
                   int32_t sy1, int32_t sx2, int32_t sy2);
    // Coverage row r of the w by h mask starts at coverage[r * stride]; the mask's top left
    // goes to (x, y). A mask that the span cannot hold (stride below w, too few bytes) is
    // refused and draws nothing.
    void drawCoverage(std::span<const uint8_t> coverage, int32_t w, int32_t h, int32_t stride, int32_t x, int32_t y);

    // The blend of the rules above, exposed for the tests of the row loops: src's alpha is
    // ignored (the source counts as opaque colour) and weight is W (0..255).
    static uint32_t blend(uint32_t src, uint32_t dst, uint32_t weight);

private:
    // A half-open box [x0, x1) x [y0, y1) of pixels.
    struct Box {
        int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
        Box intersect(const Box& o) const;
    };
    struct Point {
        int64_t x, y;
    };
    // A polygon edge on its walk down rows yFrom..yTo - 1: the first pixel right of its
    // crossing of the current row, and the remainder (over den) of that division.
    struct Edge {
        int64_t yFrom, yTo, x, rem, stepX, stepRem, den;
    };

    // The pixels a primitive may touch: picture, clip and stencil rectangle. Marks the
    // picture changed when not empty (every caller goes on to draw into it).
    Box drawArea();
    // The stencil's pass flags of row y from column x, or null without a stencil. Only for
    // pixels inside drawArea.
    const uint8_t* maskAt(int64_t x, int64_t y) const;
    void fillBox(const Box& box, uint32_t color, bool clear = false);
    void fillBoxes(std::span<const Box> boxes, uint32_t color);
    void line(Point from, Point to, bool skipFirst, bool skipLast);
    void polyline(std::span<const Point> corners, bool closed);
    void polygonFill(std::span<const Point> corners);
    // The edge's crossing of its current row, brought into the area's columns; moves the
    // edge on to the next row.
    static int64_t crossing(Edge& e, const Box& area);
    size_t corners(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
    void threeD(int32_t x, int32_t y, int32_t w, int32_t h, bool raised, bool filled);

    Picture& mPicture;
    uint32_t mColor = 0xff000000u;
    uint32_t mOpacity = 100;
    bool mClipSet = false;
    int32_t mClipX = 0, mClipY = 0, mClipW = 0, mClipH = 0;
    // The stencil: the box it covers on the picture and its pass flags row by row.
    bool mStencilOn = false;
    Box mStencilBox;
    std::vector<uint8_t> mStencilMask;
    // Scratch, kept between calls.
    std::vector<Point> mCorners;
    std::vector<Edge> mEdges;
    std::vector<Edge*> mActive;
    std::vector<int64_t> mCrossings;
    std::vector<int32_t> mColumns;
    Picture mSelfCopy;
};

}  // namespace platform
