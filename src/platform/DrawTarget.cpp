#include "platform/DrawTarget.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/Color.h"

namespace platform {

namespace {

using i128 = __int128;

constexpr int64_t kFar = std::numeric_limits<int64_t>::max() / 4;

// Rounds the quotient up; b > 0.
i128 ceilDiv(i128 a, i128 b) {
    i128 q = a / b;
    if (a % b != 0 && a > 0) ++q;
    return q;
}

// q = floor(a / b) and r = a - q b, 0 <= r < b; b > 0 and q within 64 bits.
void floorDivide(i128 a, i128 b, int64_t& q, int64_t& r) {
    i128 quotient = a / b, remainder = a % b;
    if (remainder < 0) {
        --quotient;
        remainder += b;
    }
    q = static_cast<int64_t>(quotient);
    r = static_cast<int64_t>(remainder);
}

int64_t clampToFar(i128 v) {
    if (v > kFar) return kFar;
    if (v < -kFar) return -kFar;
    return static_cast<int64_t>(v);
}

// (alpha * opacity + 50) / 100, exact for alpha <= 255 and opacity <= 100, without a division
// so that the row loops vectorise.
// Also lane by lane on a vector of alphas.
template <class T>
inline T weightOf(T alpha, uint32_t opacity) {
    return ((alpha * opacity + 50) * 5243) >> 19;
}

// Nearest-neighbour mapping of dstLen destination pixels onto srcLen source pixels from
// srcStart: destination k shows srcStart + floor((2k + 1) * srcLen / (2 * dstLen)).
struct NearestMap {
    int64_t srcStart, srcLen, dstLen;

    // The first k whose source is at least m (source indices never fall with k).
    int64_t firstReaching(int64_t m) const {
        const i128 q = i128(m) - srcStart;
        if (q <= 0) return 0;
        return clampToFar(ceilDiv(2 * q * dstLen - srcLen, 2 * i128(srcLen)));
    }
    // Start of the walk at k: the source index and the remainder over 2 * dstLen.
    void start(int64_t k, int64_t& source, int64_t& remainder) const {
        const i128 num = (2 * i128(k) + 1) * srcLen;
        source = srcStart + static_cast<int64_t>(num / (2 * i128(dstLen)));
        remainder = static_cast<int64_t>(num % (2 * i128(dstLen)));
    }
    // One step of k: 2 * srcLen more over the same divisor.
    void step(int64_t& source, int64_t& remainder) const {
        const int64_t den = 2 * dstLen;
        const int64_t inc = 2 * srcLen;
        source += inc / den;
        remainder += inc % den;
        if (remainder >= den) {
            remainder -= den;
            ++source;
        }
    }
};

// The row loops below are built twice, for AVX2 and for the baseline instruction set, and
// the program takes the one the processor runs when it starts (GCC and Clang on x86-64).
// Sanitizer builds keep one loop: the loader runs the choosing function before the
// sanitizer's runtime is up, and the instrumented chooser crashes there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TARVEL_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVEL_SANITIZED 1
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(TARVEL_SANITIZED)
#define ROW_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define ROW_LOOP
#endif

// Blocks of eight pixels. Generic vectors, so that each build of a row loop below gets the
// registers of its instruction set (one AVX2 register or two SSE2 ones a block).
using Pixels = uint32_t __attribute__((vector_size(32)));
// The same bytes as 16-bit lanes.
using Pairs = uint16_t __attribute__((vector_size(32)));
using Flags = uint8_t __attribute__((vector_size(8)));
constexpr int64_t kBlock = 8;

// The first k (1..kBlock) values from p, the rest zero; k is a constant in the loops'
// full blocks, so this is one load there.
template <class Vector, class T>
[[gnu::always_inline]] inline Vector loadBlock(const T* p, int64_t k) {
    Vector v{};
    std::memcpy(&v, p, static_cast<size_t>(k) * sizeof(T));
    return v;
}

[[gnu::always_inline]] inline void storeBlock(uint32_t* p, Pixels v, int64_t k) {
    std::memcpy(p, &v, static_cast<size_t>(k) * sizeof(uint32_t));
}

// DrawTarget::blend on a block. Each pixel's channels are taken two at a time, one in the
// low byte of each of its 16-bit lanes: s * W + d * (255 - W) + 128 stays below 65536 there,
// and (t + (t >> 8)) >> 8 of it is the rounded division by 255.
[[gnu::always_inline]] inline Pixels blendBlock(Pixels src, Pixels dst, Pixels weight) {
    const Pairs w = reinterpret_cast<Pairs>(weight | (weight << 16)), inv = 255 - w;
    auto pairs = [&](Pixels s, Pixels d) __attribute__((always_inline)) {
        Pairs t = reinterpret_cast<Pairs>(s & 0x00ff00ffu) * w + reinterpret_cast<Pairs>(d & 0x00ff00ffu) * inv + 128;
        return reinterpret_cast<Pixels>((t + (t >> 8)) >> 8);
    };
    const Pixels s = src | 0xff000000u;
    return pairs(s, dst) | (pairs(s >> 8, dst >> 8) << 8);
}

// Blends the n pixels from d block by block: blockSource(i, k) and blockWeight(i, k, src)
// give the source pixels and weights of the k pixels from d + i.
template <class Source, class Weight>
[[gnu::always_inline]] inline void blendRow(uint32_t* d, int64_t n, Source blockSource, Weight blockWeight) {
    auto block = [&](int64_t i, int64_t k) __attribute__((always_inline)) {
        const Pixels src = blockSource(i, k);
        return blendBlock(src, loadBlock<Pixels>(d + i, k), blockWeight(i, k, src));
    };
    if (n < kBlock) {
        if (n > 0) storeBlock(d, block(0, n), n);
        return;
    }
    // A row that does not end on a block ends with a block overlapping the one before it,
    // worked out from the pixels as they are now and stored last.
    const int64_t last = n - kBlock;
    const Pixels tail = block(last, kBlock);
    for (int64_t i = 0; i < last; i += kBlock) storeBlock(d + i, block(i, kBlock), kBlock);
    storeBlock(d + last, tail, kBlock);
}

// The weights where the mask row passes (all of them without a mask), 0 elsewhere.
[[gnu::always_inline]] inline Pixels masked(Pixels weight, const uint8_t* mask, int64_t i, int64_t k) {
    if (!mask) return weight;
    const Pixels pass = reinterpret_cast<Pixels>(__builtin_convertvector(loadBlock<Flags>(mask + i, k), Pixels) != 0);
    return weight & pass;
}

// Rows of pixels. The blend is exact at weights 0 and 255 (the pixel kept, the source
// taken), so the loops need no special cases; a mask row (stencil pass flags) selects per
// pixel.
ROW_LOOP void fillRow(uint32_t* d, int64_t n, uint32_t color, uint32_t weight, const uint8_t* mask) {
    if (!mask && weight == 255) {
        std::fill_n(d, n, color);
        return;
    }
    const Pixels src = Pixels{} + color, w = Pixels{} + weight;
    blendRow(
        d, n, [&](int64_t, int64_t) { return src; },
        [&](int64_t i, int64_t k, Pixels) { return masked(w, mask, i, k); });
}

void clearRow(uint32_t* d, int64_t n, const uint8_t* mask) {
    if (!mask) {
        std::fill_n(d, n, 0u);
        return;
    }
    for (int64_t i = 0; i < n; ++i) d[i] = mask[i] ? 0u : d[i];
}

// Source pixels onto d, each weighed by its alpha and the opacity (at opacity 100 the
// weight is the alpha itself).
template <class Source>
[[gnu::always_inline]] inline void translucentRow(uint32_t* d, int64_t n, Source blockSource, uint32_t opacity,
                                                  const uint8_t* mask) {
    blendRow(d, n, blockSource, [&](int64_t i, int64_t k, Pixels src) {
        const Pixels alpha = src >> 24;
        return masked(opacity == 100 ? alpha : weightOf(alpha, opacity), mask, i, k);
    });
}

ROW_LOOP void imageRow(uint32_t* d, const uint32_t* s, int64_t n, bool opaqueSource, uint32_t opacity,
                       const uint8_t* mask) {
    auto source = [s](int64_t i, int64_t k) { return loadBlock<Pixels>(s + i, k); };
    if (!opaqueSource) {
        translucentRow(d, n, source, opacity, mask);
    } else if (!mask && opacity == 100) {
        std::memcpy(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
    } else {
        const Pixels w = Pixels{} + weightOf(255u, opacity);
        blendRow(d, n, source, [&](int64_t i, int64_t k, Pixels) { return masked(w, mask, i, k); });
    }
}

ROW_LOOP void scaledImageRow(uint32_t* d, const uint32_t* s, const int32_t* columns, int64_t n,
                             uint32_t opacity, const uint8_t* mask) {
    translucentRow(
        d, n,
        [&](int64_t i, int64_t k) {
            Pixels v{};
            for (int64_t j = 0; j < k; ++j) v[j] = s[columns[i + j]];
            return v;
        },
        opacity, mask);
}

// The colour onto d[i], each pixel weighed by its coverage c[i] and the opacity.
ROW_LOOP void coverageRow(uint32_t* d, const uint8_t* c, int64_t n, uint32_t color, uint32_t opacity,
                          const uint8_t* mask) {
    const Pixels src = Pixels{} + color;
    blendRow(
        d, n, [&](int64_t, int64_t) { return src; },
        [&](int64_t i, int64_t k, Pixels) {
            const Pixels coverage = __builtin_convertvector(loadBlock<Flags>(c + i, k), Pixels);
            return masked(weightOf(coverage, opacity), mask, i, k);
        });
}

// The 3D edges' colours: a step darker and brighter than the colour.
uint32_t darkerColor(uint32_t argb) { return Color::fromRGB(static_cast<int32_t>(argb)).darker().toARGB(); }
uint32_t brighterColor(uint32_t argb) { return Color::fromRGB(static_cast<int32_t>(argb)).brighter().toARGB(); }

}  // namespace

uint32_t DrawTarget::blend(uint32_t src, uint32_t dst, uint32_t weight) {
    // Two channels per 32-bit lane pair; each lane sum stays below 65536, and
    // (x + 128 + ((x + 128) >> 8)) >> 8 is (x + 127) / 255 for x up to 255 * 255.
    const uint32_t inv = 255 - weight;
    uint32_t rb = (src & 0x00ff00ffu) * weight + (dst & 0x00ff00ffu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = (((src >> 8) & 0x000000ffu) | 0x00ff0000u) * weight + ((dst >> 8) & 0x00ff00ffu) * inv + 0x00800080u;
    ag = ((ag + ((ag >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    return rb | (ag << 8);
}

DrawTarget::Box DrawTarget::Box::intersect(const Box& o) const {
    return Box{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

// ---- Painter state ------------------------------------------------------------------------

void DrawTarget::setColor(int32_t red, int32_t green, int32_t blue) {
    auto c = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    mColor = 0xff000000u | (c(red) << 16) | (c(green) << 8) | c(blue);
}

void DrawTarget::setOpacity(int32_t percent) { mOpacity = static_cast<uint32_t>(std::clamp(percent, 0, 100)); }

void DrawTarget::setClip(int32_t x, int32_t y, int32_t w, int32_t h) {
    mClipSet = true;
    mClipX = x;
    mClipY = y;
    mClipW = w;
    mClipH = h;
}

void DrawTarget::setStencil(const Picture& stencil, int32_t x, int32_t y) {
    setStencil(stencil, x, y, 0, 0, stencil.getWidth(), stencil.getHeight());
}

void DrawTarget::setStencil(const Picture& stencil, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                            int32_t sh) {
    mStencilOn = true;
    // The rectangle within the stencil picture, then where that lands on this picture.
    const Box inStencil = Box{sx, sy, int64_t(sx) + sw, int64_t(sy) + sh}.intersect(
        Box{0, 0, stencil.getWidth(), stencil.getHeight()});
    const int64_t shiftX = int64_t(x) - sx, shiftY = int64_t(y) - sy;
    Box placed{inStencil.x0 + shiftX, inStencil.y0 + shiftY, inStencil.x1 + shiftX, inStencil.y1 + shiftY};
    placed = placed.intersect(Box{0, 0, mPicture.getWidth(), mPicture.getHeight()});
    if (inStencil.isEmpty() || placed.isEmpty()) {
        mStencilBox = Box{};
        mStencilMask.clear();
        return;
    }
    mStencilBox = placed;
    const int64_t w = placed.x1 - placed.x0, h = placed.y1 - placed.y0;
    mStencilMask.resize(static_cast<size_t>(w * h));
    uint8_t* out = mStencilMask.data();
    for (int64_t row = placed.y0; row < placed.y1; ++row) {
        const uint32_t* s = stencil.row(static_cast<int32_t>(row - shiftY)) + (placed.x0 - shiftX);
        for (int64_t i = 0; i < w; ++i) *out++ = (s[i] >> 24) >= 128 ? 1 : 0;
    }
}

void DrawTarget::clearStencil() {
    mStencilOn = false;
    mStencilBox = Box{};
}

DrawTarget::Box DrawTarget::drawArea() {
    Box area{0, 0, mPicture.getWidth(), mPicture.getHeight()};
    if (mClipSet) area = area.intersect(Box{mClipX, mClipY, int64_t(mClipX) + mClipW, int64_t(mClipY) + mClipH});
    if (mStencilOn) area = area.intersect(mStencilBox);
    if (!area.isEmpty()) mPicture.markChanged();
    return area;
}

const uint8_t* DrawTarget::maskAt(int64_t x, int64_t y) const {
    if (!mStencilOn) return nullptr;
    const int64_t w = mStencilBox.x1 - mStencilBox.x0;
    return mStencilMask.data() + (y - mStencilBox.y0) * w + (x - mStencilBox.x0);
}

// ---- Rectangles ---------------------------------------------------------------------------

void DrawTarget::fillBox(const Box& box, uint32_t color, bool clear) {
    if (!clear && mOpacity == 0) return;
    const Box b = box.intersect(drawArea());
    if (b.isEmpty()) return;
    const int64_t n = b.x1 - b.x0;
    const uint32_t weight = weightOf(255u, mOpacity);
    for (int64_t y = b.y0; y < b.y1; ++y) {
        uint32_t* d = mPicture.row(static_cast<int32_t>(y)) + b.x0;
        if (clear) clearRow(d, n, maskAt(b.x0, y));
        else fillRow(d, n, color, weight, maskAt(b.x0, y));
    }
}

void DrawTarget::fillBoxes(std::span<const Box> boxes, uint32_t color) {
    for (const Box& b : boxes) fillBox(b, color);
}

void DrawTarget::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    fillBox(Box{x, y, int64_t(x) + w, int64_t(y) + h}, mColor);
}

void DrawTarget::clearRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    fillBox(Box{x, y, int64_t(x) + w, int64_t(y) + h}, 0, true);
}

void DrawTarget::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    const int64_t r = int64_t(x) + w, b = int64_t(y) + h;
    // Top and bottom rows across the whole width, the sides between them: no pixel twice.
    const Box edges[] = {{x, y, r + 1, int64_t(y) + 1}, {x, b, r + 1, b + 1}, {x, int64_t(y) + 1, int64_t(x) + 1, b},
                         {r, int64_t(y) + 1, r + 1, b}};
    fillBoxes(edges, mColor);
}

void DrawTarget::threeD(int32_t x, int32_t y, int32_t w, int32_t h, bool raised, bool filled) {
    if (w <= 0 || h <= 0) return;
    const uint32_t light = brighterColor(mColor), dark = darkerColor(mColor);
    const uint32_t topLeft = raised ? light : dark, bottomRight = raised ? dark : light;
    const int64_t X = x, Y = y, r = X + w, b = Y + h;
    if (filled) {
        // The w by h pixels: inside, left column, top row, bottom row, right column.
        fillBox(Box{X + 1, Y + 1, r - 1, b - 1}, raised ? mColor : dark);
        const Box lightEdges[] = {{X, Y, X + 1, b}, {X + 1, Y, r - 1, Y + 1}};
        const Box darkEdges[] = {{X + 1, b - 1, r, b}, {r - 1, Y, r, b - 1}};
        fillBoxes(lightEdges, topLeft);
        fillBoxes(darkEdges, bottomRight);
    } else {
        // The w + 1 by h + 1 outline: left column and top row, then bottom row and right column.
        const Box lightEdges[] = {{X, Y, X + 1, b + 1}, {X + 1, Y, r, Y + 1}};
        const Box darkEdges[] = {{X + 1, b, r + 1, b + 1}, {r, Y, r + 1, b}};
        fillBoxes(lightEdges, topLeft);
        fillBoxes(darkEdges, bottomRight);
    }
}

void DrawTarget::draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    threeD(x, y, w, h, raised, false);
}

void DrawTarget::fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    threeD(x, y, w, h, raised, true);
}

// ---- Lines and polygons -------------------------------------------------------------------

void DrawTarget::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    line(Point{x1, y1}, Point{x2, y2}, false, false);
}

void DrawTarget::line(Point from, Point to, bool skipFirst, bool skipLast) {
    if (mOpacity == 0) return;
    const Box area = drawArea();
    if (area.isEmpty()) return;
    // Walk along the major axis m with the minor axis n following; swap for steep lines.
    const bool xMajor = std::abs(to.x - from.x) >= std::abs(to.y - from.y);
    const int64_t m1 = xMajor ? from.x : from.y, n1 = xMajor ? from.y : from.x;
    const int64_t dm = (xMajor ? to.x : to.y) - m1, dn = (xMajor ? to.y : to.x) - n1;
    const int64_t sm = dm < 0 ? -1 : 1, sn = dn < 0 ? -1 : 1;
    const int64_t L = std::abs(dm), S = std::abs(dn);
    const int64_t mLo = xMajor ? area.x0 : area.y0, mHi = xMajor ? area.x1 : area.y1;
    const int64_t nLo = xMajor ? area.y0 : area.x0, nHi = xMajor ? area.y1 : area.x1;

    int64_t t0 = skipFirst ? 1 : 0, t1 = skipLast ? L - 1 : L;
    // Major axis: m1 + sm * t inside [mLo, mHi).
    if (sm > 0) {
        t0 = std::max(t0, mLo - m1);
        t1 = std::min(t1, mHi - 1 - m1);
    } else {
        t0 = std::max(t0, m1 - (mHi - 1));
        t1 = std::min(t1, m1 - mLo);
    }
    // Minor axis: the offset floor((2tS + L) / (2L)) must lie in [oLo, oHi].
    const int64_t oLo = sn > 0 ? nLo - n1 : n1 - (nHi - 1);
    const int64_t oHi = sn > 0 ? nHi - 1 - n1 : n1 - nLo;
    auto firstReaching = [&](int64_t q) -> int64_t {  // first t whose offset is at least q
        if (q <= 0) return 0;
        if (S == 0) return kFar;
        return clampToFar(ceilDiv((2 * i128(q) - 1) * L, 2 * i128(S)));
    };
    t0 = std::max(t0, firstReaching(oLo));
    t1 = std::min(t1, firstReaching(oHi + 1) - 1);
    if (t0 > t1) return;

    const uint32_t weight = weightOf(255u, mOpacity);
    const int64_t den = 2 * std::max<int64_t>(L, 1);
    const i128 num = 2 * i128(t0) * S + L;
    int64_t off = static_cast<int64_t>(num / den), rem = static_cast<int64_t>(num % den);
    for (int64_t t = t0; t <= t1; ++t) {
        const int64_t m = m1 + sm * t, n = n1 + sn * off;
        const int64_t x = xMajor ? m : n, y = xMajor ? n : m;
        const uint8_t* mask = maskAt(x, y);
        if (!mask || *mask) {
            uint32_t& d = mPicture.row(static_cast<int32_t>(y))[x];
            d = blend(mColor, d, weight);
        }
        rem += 2 * S;
        if (rem >= den) {
            rem -= den;
            ++off;
        }
    }
}

size_t DrawTarget::corners(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    const size_t n = count <= 0 ? 0 : std::min({static_cast<size_t>(count), xs.size(), ys.size()});
    mCorners.clear();
    for (size_t i = 0; i < n; ++i) mCorners.push_back(Point{xs[i], ys[i]});
    return n;
}

void DrawTarget::polyline(std::span<const Point> pts, bool closed) {
    if (pts.empty()) return;
    if (pts.size() == 1) {
        line(pts[0], pts[0], false, false);
        return;
    }
    // Each segment leaves out its first pixel, which the one before drew as its last.
    for (size_t i = 0; i + 1 < pts.size(); ++i) line(pts[i], pts[i + 1], i > 0, false);
    if (closed && pts.size() > 2) line(pts.back(), pts.front(), true, true);
}

void DrawTarget::drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    corners(xs, ys, count);
    polyline(mCorners, false);
}

void DrawTarget::drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    corners(xs, ys, count);
    polyline(mCorners, true);
}

void DrawTarget::fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    corners(xs, ys, count);
    polygonFill(mCorners);
}

void DrawTarget::polygonFill(std::span<const Point> pts) {
    if (pts.size() < 3 || mOpacity == 0) return;
    int64_t top = pts[0].y, bottom = pts[0].y;
    for (const Point& p : pts) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const Box area = drawArea();
    const int64_t yFrom = std::max(top, area.y0), yTo = std::min(bottom, area.y1);
    if (area.isEmpty() || yFrom >= yTo) return;
    // Each edge that spans rows yFrom..yTo, walked from its first row there. The pixel
    // where an edge from a down to b crosses row y's centre line y + 0.5 is the first whose
    // centre is at or right of the crossing: ceil(N / D) with D = 4 (b.y - a.y) and
    // N = 4 a.x (b.y - a.y) + 2 (2y + 1 - 2 a.y)(b.x - a.x) - 2 (b.y - a.y), which grows by
    // 4 (b.x - a.x) a row. Only the start needs 128 bits; the crossing, its remainder and
    // the step fit in 64.
    mEdges.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
        Point a = pts[i], b = pts[(i + 1) % pts.size()];
        if (a.y == b.y) continue;
        if (a.y > b.y) std::swap(a, b);
        const int64_t first = std::max(a.y, yFrom);
        if (first >= std::min(b.y, yTo)) continue;
        const i128 dx = i128(b.x) - a.x, dy = i128(b.y) - a.y, den = 4 * dy;
        const i128 num = 4 * i128(a.x) * dy + 2 * (2 * i128(first) + 1 - 2 * i128(a.y)) * dx - 2 * dy;
        Edge e;
        e.yFrom = first;
        e.yTo = b.y;
        e.den = static_cast<int64_t>(den);
        floorDivide(num + den - 1, den, e.x, e.rem);
        floorDivide(4 * dx, den, e.stepX, e.stepRem);
        mEdges.push_back(e);
    }
    const uint32_t weight = weightOf(255u, mOpacity);
    auto span = [&](int64_t y, int64_t x0, int64_t x1) {
        if (x0 < x1) fillRow(mPicture.row(static_cast<int32_t>(y)) + x0, x1 - x0, mColor, weight, maskAt(x0, y));
    };
    // Bands of rows crossed by the same edges. Most bands of most polygons have two: their
    // rows are one span each, with no list to sort.
    for (int64_t y = yFrom; y < yTo;) {
        int64_t bandEnd = yTo;
        mActive.clear();
        for (Edge& e : mEdges) {
            if (e.yFrom > y) {
                bandEnd = std::min(bandEnd, e.yFrom);
            } else if (e.yTo > y) {
                mActive.push_back(&e);
                bandEnd = std::min(bandEnd, e.yTo);
            }
        }
        if (mActive.size() == 2) {
            Edge& a = *mActive[0];
            Edge& b = *mActive[1];
            for (; y < bandEnd; ++y) {
                const int64_t xa = crossing(a, area), xb = crossing(b, area);
                span(y, std::min(xa, xb), std::max(xa, xb));
            }
            continue;
        }
        for (; y < bandEnd; ++y) {
            mCrossings.clear();
            for (Edge* e : mActive) mCrossings.push_back(crossing(*e, area));
            std::sort(mCrossings.begin(), mCrossings.end());
            for (size_t i = 0; i + 1 < mCrossings.size(); i += 2) span(y, mCrossings[i], mCrossings[i + 1]);
        }
    }
}

int64_t DrawTarget::crossing(Edge& e, const Box& area) {
    const int64_t x = std::clamp<int64_t>(e.x, area.x0, area.x1);
    e.x += e.stepX;
    e.rem += e.stepRem;
    if (e.rem >= e.den) {
        e.rem -= e.den;
        ++e.x;
    }
    return x;
}

void DrawTarget::drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    const int64_t hw = w >> 1, hh = h >> 1;
    const Point pts[] = {{x, y + hh}, {x + hw, y}, {int64_t(x) + w, y + hh}, {x + hw, int64_t(y) + h}};
    polyline(pts, true);
}

void DrawTarget::fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    const int64_t hw = w >> 1, hh = h >> 1;
    const Point pts[] = {{x, y + hh}, {x + hw, y}, {int64_t(x) + w, y + hh}, {x + hw, int64_t(y) + h}};
    polygonFill(pts);
}

void DrawTarget::drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    const Point pts[] = {{x2, y2}, {x1, y1}, {x3, y3}, {int64_t(x2) + x3 - x1, int64_t(y2) + y3 - y1}};
    polyline(pts, true);
}

void DrawTarget::fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    const Point pts[] = {{x2, y2}, {x1, y1}, {x3, y3}, {int64_t(x2) + x3 - x1, int64_t(y2) + y3 - y1}};
    polygonFill(pts);
}

// ---- Pictures and masks -------------------------------------------------------------------

void DrawTarget::drawImage(const Picture& source, int32_t x, int32_t y) {
    const int64_t r = int64_t(x) + source.getWidth(), b = int64_t(y) + source.getHeight();
    if (r > std::numeric_limits<int32_t>::max() || b > std::numeric_limits<int32_t>::max()) {
        // Entirely past the right or bottom edge of any picture.
        return;
    }
    drawImage(source, x, y, static_cast<int32_t>(r), static_cast<int32_t>(b), 0, 0, source.getWidth(),
              source.getHeight());
}

void DrawTarget::drawImage(const Picture& source, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1,
                           int32_t sy1, int32_t sx2, int32_t sy2) {
    const int64_t dw = int64_t(dx2) - dx1, dh = int64_t(dy2) - dy1;
    const int64_t sw = int64_t(sx2) - sx1, sh = int64_t(sy2) - sy1;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || mOpacity == 0 || source.isEmpty()) return;
    if (&source == &mPicture) {
        // Drawing a picture into itself reads from a copy, so no row reads what it wrote.
        mSelfCopy = source;
        drawImage(mSelfCopy, dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2);
        return;
    }
    const NearestMap mapX{sx1, sw, dw}, mapY{sy1, sh, dh};
    // Destination offsets k whose source lies in the picture, then within the draw area.
    const Box area = drawArea();
    const int64_t kx0 = std::max({mapX.firstReaching(0), area.x0 - dx1, int64_t(0)});
    const int64_t kx1 = std::min({mapX.firstReaching(source.getWidth()), area.x1 - dx1, dw});
    const int64_t ky0 = std::max({mapY.firstReaching(0), area.y0 - dy1, int64_t(0)});
    const int64_t ky1 = std::min({mapY.firstReaching(source.getHeight()), area.y1 - dy1, dh});
    if (area.isEmpty() || kx0 >= kx1 || ky0 >= ky1) return;

    const int64_t n = kx1 - kx0;
    const bool unscaledX = sw == dw;
    int64_t srcX0 = 0, remX = 0;
    mapX.start(kx0, srcX0, remX);
    if (!unscaledX) {
        mColumns.resize(static_cast<size_t>(n));
        int64_t s = srcX0, rem = remX;
        for (int64_t i = 0; i < n; ++i) {
            mColumns[static_cast<size_t>(i)] = static_cast<int32_t>(s);
            mapX.step(s, rem);
        }
    }
    const bool opaque = source.isOpaque();
    int64_t srcY = 0, remY = 0;
    mapY.start(ky0, srcY, remY);
    for (int64_t k = ky0; k < ky1; ++k, mapY.step(srcY, remY)) {
        const int64_t y = dy1 + k, x = dx1 + kx0;
        uint32_t* d = mPicture.row(static_cast<int32_t>(y)) + x;
        const uint32_t* s = source.row(static_cast<int32_t>(srcY));
        if (unscaledX) imageRow(d, s + srcX0, n, opaque, mOpacity, maskAt(x, y));
        else scaledImageRow(d, s, mColumns.data(), n, mOpacity, maskAt(x, y));
    }
}

void DrawTarget::drawCoverage(std::span<const uint8_t> coverage, int32_t w, int32_t h, int32_t stride, int32_t x,
                              int32_t y) {
    if (w <= 0 || h <= 0 || stride < w || mOpacity == 0) return;
    if (int64_t(h - 1) * stride + w > static_cast<int64_t>(coverage.size())) return;
    const Box b = Box{x, y, int64_t(x) + w, int64_t(y) + h}.intersect(drawArea());
    if (b.isEmpty()) return;
    const int64_t n = b.x1 - b.x0;
    for (int64_t row = b.y0; row < b.y1; ++row) {
        uint32_t* d = mPicture.row(static_cast<int32_t>(row)) + b.x0;
        const uint8_t* c = coverage.data() + (row - y) * stride + (b.x0 - x);
        coverageRow(d, c, n, mColor, mOpacity, maskAt(b.x0, row));
    }
}

}  // namespace platform
