#include "support/TestCard.h"

#include <climits>
#include <vector>

#include "platform/NativeGraphics.h"

using namespace platform;

namespace test {

namespace {

constexpr int32_t PANEL_W = 190, PANEL_H = 180;

// The top left of panel i: four columns, three rows.
int32_t panelX(int i) { return 12 + (i % 4) * 197; }
int32_t panelY(int i) { return 12 + (i / 4) * 196; }

void whole(int32_t s) { n_doClip(s, 0, 0, TEST_CARD_WIDTH, TEST_CARD_HEIGHT); }

// A 16 x 16 picture with four coloured quarters, a transparent hole, a half-transparent
// diagonal and a transparent corner pixel.
int32_t makeSprite() {
    const int32_t p = n_imageConstructor();
    n_create(p, 16, 16);
    const int32_t quarters[4][3] = {{220, 40, 40}, {40, 200, 60}, {50, 80, 230}, {240, 220, 40}};
    for (int q = 0; q < 4; ++q) {
        n_setColor(p, quarters[q][0], quarters[q][1], quarters[q][2]);
        n_fillRect(p, (q % 2) * 8, (q / 2) * 8, 8, 8);
    }
    n_clearRect(p, 6, 6, 4, 4);
    n_clearRect(p, 15, 0, 1, 1);
    n_setOpacity(p, 50);
    n_setColor(p, 255, 255, 255);
    n_drawLine(p, 0, 15, 15, 0);
    return p;
}

// A 32 x 16 picture of 4 x 2 cels of 8 x 8, each a different colour with a dark outline.
int32_t makeCels() {
    const int32_t p = n_imageConstructor();
    n_create(p, 32, 16);
    for (int c = 0; c < 8; ++c) {
        const int32_t x = (c % 4) * 8, y = (c / 4) * 8;
        n_setColor(p, 40 + c * 30, 200 - c * 20, 90 + (c % 3) * 60);
        n_fillRect(p, x, y, 8, 8);
        n_setColor(p, 20, 20, 20);
        n_drawRect(p, x, y, 7, 7);
    }
    return p;
}

// A 40 x 40 stencil: an opaque diamond on a ground of alpha 99, which masks.
int32_t makeStencil() {
    const int32_t p = n_imageConstructor();
    n_create(p, 40, 40);
    n_setColor(p, 0, 0, 0);
    n_setOpacity(p, 39);  // alpha 99, below 128
    n_fillRect(p, 0, 0, 40, 40);
    n_setOpacity(p, 100);
    n_fillDiamond(p, 2, 2, 36, 36);
    return p;
}

void lines(int32_t s, int32_t x, int32_t y) {
    const int32_t cx = x + 95, cy = y + 90;
    for (int i = 0; i <= 16; ++i) {
        n_setColor(s, 255, 255 - i * 12, 80 + i * 10);
        n_drawLine(s, cx, cy, x + 10 + i * 10, y + 8);
        n_setColor(s, 80 + i * 10, 255 - i * 12, 255);
        n_drawLine(s, x + 10 + i * 10, y + 172, cx, cy);
    }
    n_setColor(s, 255, 255, 255);
    n_drawLine(s, x + 5, y + 20, x + 5, y + 20);  // one pixel
    n_drawLine(s, x + 5, y + 30, x + 5, y + 150);
    n_drawLine(s, x + 184, y + 150, x + 184, y + 30);
}

void rectangles(int32_t s, int32_t x, int32_t y) {
    n_setColor(s, 200, 200, 200);
    n_drawRect(s, x + 8, y + 8, 2, 2);  // 3 x 3 pixels
    n_drawRect(s, x + 20, y + 8, 40, 25);
    n_setColor(s, 60, 160, 220);
    n_fillRect(s, x + 70, y + 8, 40, 25);
    n_setColor(s, 230, 120, 40);
    n_fillRect(s, x + 120, y + 8, 50, 40);
    n_clearRect(s, x + 130, y + 18, 20, 15);
    n_setColor(s, 120, 120, 140);
    n_draw3DRect(s, x + 8, y + 60, 50, 30, true);
    n_draw3DRect(s, x + 68, y + 60, 50, 30, false);
    n_fill3DRect(s, x + 8, y + 100, 50, 30, true);
    n_fill3DRect(s, x + 68, y + 100, 50, 30, false);
    n_setColor(s, 0, 0, 0);
    n_fill3DRect(s, x + 128, y + 100, 50, 30, true);  // brighter black is 3, 3, 3
    n_setColor(s, 250, 250, 250);
    n_draw3DRect(s, x + 128, y + 60, 50, 30, true);
    n_drawRect(s, x + 8, y + 140, 0, 30);  // zero width: nothing
    n_fillRect(s, x + 20, y + 140, -5, 30);
}

void polygons(int32_t s, int32_t x, int32_t y) {
    // A five-pointed star: even-odd leaves its centre open.
    const std::vector<int32_t> sx = {x + 50, x + 79, x + 3, x + 97, x + 21};
    const std::vector<int32_t> sy = {y + 5, y + 95, y + 38, y + 38, y + 95};
    n_setColor(s, 240, 200, 60);
    n_fillPolygon(s, sx, sy, 5);
    n_setColor(s, 255, 80, 80);
    n_drawPolygon(s, sx, sy, 5);
    const std::vector<int32_t> zx = {x + 110, x + 125, x + 140, x + 155, x + 170, x + 182};
    const std::vector<int32_t> zy = {y + 10, y + 60, y + 15, y + 80, y + 20, y + 95};
    n_setColor(s, 120, 255, 160);
    n_drawPolyline(s, zx, zy, 6);
    // A count larger than the arrays draws only what they hold.
    const std::vector<int32_t> tx = {x + 10, x + 90, x + 40};
    const std::vector<int32_t> ty = {y + 110, y + 120, y + 170};
    n_setColor(s, 90, 140, 255);
    n_fillPolygon(s, tx, ty, 1000);
    n_setColor(s, 255, 255, 255);
    n_drawPolygon(s, tx, ty, 1000);
    // A frame: the outer square, a bridge in, the inner square, and back over the bridge.
    const std::vector<int32_t> hx = {x + 110, x + 180, x + 180, x + 110, x + 110,
                                     x + 125, x + 125, x + 165, x + 165, x + 125};
    const std::vector<int32_t> hy = {y + 110, y + 110, y + 170, y + 170, y + 110,
                                     y + 125, y + 155, y + 155, y + 125, y + 125};
    n_setColor(s, 200, 90, 220);
    n_fillPolygon(s, hx, hy, 10);
}

void diamonds(int32_t s, int32_t x, int32_t y) {
    n_setColor(s, 255, 255, 255);
    n_drawDiamond(s, x + 8, y + 8, 5, 5);
    n_setColor(s, 80, 200, 255);
    n_fillDiamond(s, x + 20, y + 8, 60, 44);
    n_setColor(s, 255, 255, 255);
    n_drawDiamond(s, x + 20, y + 8, 60, 44);
    n_setColor(s, 250, 150, 60);
    n_fillDiamond(s, x + 100, y + 8, 61, 45);
    n_setColor(s, 160, 255, 120);
    n_drawParallelogram(s, x + 10, y + 70, x + 20, y + 70, x + 10, y + 80);
    n_fillParallelogram(s, x + 40, y + 70, x + 100, y + 80, x + 30, y + 120);
    n_setColor(s, 255, 255, 255);
    n_drawParallelogram(s, x + 40, y + 70, x + 100, y + 80, x + 30, y + 120);
    n_setColor(s, 255, 90, 160);
    n_fillParallelogram(s, x + 120, y + 130, x + 180, y + 170, x + 140, y + 70);
}

void opacities(int32_t s, int32_t x, int32_t y, int32_t sprite) {
    for (int i = 0; i < 10; ++i) {
        n_setColor(s, (i % 2) ? 250 : 10, (i % 2) ? 250 : 10, (i % 2) ? 250 : 10);
        n_fillRect(s, x + 5 + i * 18, y + 5, 18, 170);
    }
    const int32_t levels[] = {0, 50, 100};
    for (int i = 0; i < 3; ++i) {
        const int32_t top = y + 10 + i * 55;
        n_setOpacity(s, levels[i]);
        n_setColor(s, 230, 40, 40);
        n_fillRect(s, x + 10, top, 50, 45);
        n_setColor(s, 40, 230, 60);
        n_fillDiamond(s, x + 65, top, 50, 45);
        n_setColor(s, 60, 90, 255);
        n_drawLine(s, x + 120, top, x + 135, top + 44);
        n_drawRect(s, x + 140, top + 20, 15, 20);
        n_drawImage(s, sprite, x + 160, top + 5);
    }
    n_setOpacity(s, 150);  // brought down to 100
    n_setColor(s, 255, 255, 0);
    n_fillRect(s, x + 160, y + 160, 10, 10);
    n_setOpacity(s, -20);  // brought up to 0: nothing
    n_fillRect(s, x + 172, y + 160, 10, 10);
    n_setOpacity(s, 100);
}

void scaledImages(int32_t s, int32_t x, int32_t y, int32_t sprite) {
    n_drawImage(s, sprite, x + 5, y + 5);
    n_drawImage(s, sprite, x + 25, y + 5, x + 57, y + 37, 0, 0, 16, 16);      // 2 x
    n_drawImage(s, sprite, x + 62, y + 5, x + 110, y + 37, 0, 0, 16, 16);     // 3 x 2
    n_drawImage(s, sprite, x + 115, y + 5, x + 123, y + 13, 0, 0, 16, 16);    // half
    n_drawImage(s, sprite, x + 130, y + 5, x + 185, y + 60, 0, 0, 16, 16);    // 55 / 16
    n_drawImage(s, sprite, x + 5, y + 70, x + 69, y + 134, 4, 4, 12, 12);     // centre 8 x
    n_drawImage(s, sprite, x + 75, y + 70, x + 107, y + 102, 8, 0, 16, 16);   // right half
    n_setOpacity(s, 50);
    n_drawImage(s, sprite, x + 115, y + 70, x + 179, y + 134, 0, 0, 16, 16);  // 4 x at 50 %
    n_setOpacity(s, 100);
    n_drawImage(s, sprite, x + 5, y + 145, x + 37, y + 145, 0, 0, 16, 16);    // zero height: nothing
    n_drawImage(s, sprite, x + 45, y + 145, x + 77, y + 177, 16, 0, 0, 16);   // reversed source: nothing
}

void cels(int32_t s, int32_t x, int32_t y, int32_t celPicture) {
    // Cels of 8 x 8 in a grid of 4 x 2, drawn twice their size.
    auto cel = [&](int32_t c, int32_t dx, int32_t dy) {
        const int32_t sx = 8 * (c % 4), sy = 8 * (c / 4);
        n_drawImage(s, celPicture, dx, dy, dx + 16, dy + 16, sx, sy, sx + 8, sy + 8);
    };
    for (int c = 0; c < 8; ++c) cel(c, x + 5 + c * 20, y + 5);
    cel(-1, x + 5, y + 30);   // left of the picture: nothing
    cel(8, x + 25, y + 30);   // below the grid: nothing
    cel(11, x + 45, y + 30);  // below the grid: nothing
    n_drawImage(s, celPicture, x + 65, y + 30, x + 97, y + 46, -4, 0, 12, 8);   // half outside on the left
    n_drawImage(s, celPicture, x + 105, y + 30, x + 145, y + 70, 28, 12, 38, 22);  // past the corner
    n_drawImage(s, celPicture, x + 5, y + 80, x + 181, y + 168, 0, 0, 32, 16);  // 5.5 x
}

void stencils(int32_t s, int32_t x, int32_t y, int32_t stencil, int32_t sprite) {
    n_setStencil(s, stencil, x + 5, y + 5);
    n_setColor(s, 255, 140, 0);
    n_fillRect(s, x, y, 60, 60);
    n_clearStencil(s);
    n_setColor(s, 255, 255, 255);
    n_drawRect(s, x + 5, y + 5, 39, 39);
    // The right half of the stencil, its top left at the drawing position.
    n_setStencil2(s, stencil, x + 70, y + 5, 20, 0, 20, 40);
    n_drawImage(s, sprite, x + 60, y, x + 124, y + 64, 0, 0, 16, 16);
    n_clearStencil(s);
    // Lines and polygons through a stencil at 50 %.
    n_setStencil(s, stencil, x + 130, y + 5);
    n_setOpacity(s, 50);
    n_setColor(s, 80, 255, 255);
    for (int i = 0; i < 60; i += 4) n_drawLine(s, x + 125 + i, y, x + 125, y + i);
    n_setOpacity(s, 100);
    n_clearStencil(s);
    // The stencil limited to the picture: a rectangle past its edge masks the rest.
    n_setStencil2(s, stencil, x + 5, y + 80, 20, 20, 40, 40);
    n_setColor(s, 100, 255, 100);
    n_fillRect(s, x + 5, y + 80, 60, 60);
    n_clearStencil(s);
    // Clip and stencil together.
    n_doClip(s, x + 90, y + 100, 30, 80);
    n_setStencil(s, stencil, x + 80, y + 100);
    n_setColor(s, 255, 60, 200);
    n_fillRect(s, x + 70, y + 90, 100, 100);
    n_clearStencil(s);
    whole(s);
}

void clips(int32_t s, int32_t x, int32_t y, int32_t sprite) {
    n_setColor(s, 70, 70, 90);
    n_fillRect(s, x + 40, y + 40, 110, 100);
    n_doClip(s, x + 40, y + 40, 110, 100);
    n_setColor(s, 255, 220, 120);
    for (int i = 0; i < 190; i += 12) n_drawLine(s, x + i, y, x + 190 - i, y + 180);
    n_setColor(s, 120, 220, 255);
    n_drawRect(s, x + 20, y + 20, 60, 60);
    n_fillDiamond(s, x + 100, y + 90, 80, 80);
    n_drawImage(s, sprite, x + 120, y + 20, x + 184, y + 84, 0, 0, 16, 16);
    whole(s);
}

void nothingDrawn(int32_t s, int32_t x, int32_t y, int32_t sprite) {
    // Each of these draws nothing: the panel keeps its frame only, but for one marker.
    const int32_t clipsNothing[][4] = {{x, y, 0, 180}, {x, y, 190, 0}, {x + 50, y + 50, -10, 40}, {x, y, -190, -180}};
    for (const auto& c : clipsNothing) {
        n_doClip(s, c[0], c[1], c[2], c[3]);
        n_setColor(s, 255, 0, 0);
        n_fillRect(s, x, y, 190, 180);
        n_drawLine(s, x, y, x + 189, y + 179);
        n_fillDiamond(s, x, y, 190, 180);
        n_drawImage(s, sprite, x + 10, y + 10);
    }
    whole(s);
    n_setColor(s, 255, 0, 0);
    n_fillDiamond(s, x + 10, y + 10, 0, 50);
    n_drawDiamond(s, x + 10, y + 10, 50, -1);
    n_draw3DRect(s, x + 10, y + 10, -3, 40, true);
    n_fill3DRect(s, x + 10, y + 10, 30, 0, false);
    n_clearRect(s, x + 10, y + 10, 0, 0);
    n_fillPolygon(s, std::vector<int32_t>{x, x + 100, x}, std::vector<int32_t>{y, y, y + 100}, 0);
    n_drawPolyline(s, std::vector<int32_t>{x, x + 100}, std::vector<int32_t>{y, y + 100}, -3);
    n_setColor(s, 0, 255, 0);
    n_fillRect(s, x + 90, y + 85, 10, 10);  // the marker
}

void farAway(int32_t s, int32_t x, int32_t y) {
    n_doClip(s, x + 5, y + 5, 180, 170);
    n_setColor(s, 255, 255, 255);
    n_drawLine(s, INT_MIN, y + 20, INT_MAX, y + 20);
    n_drawLine(s, x + 20, INT_MIN, x + 20, INT_MAX);
    n_drawLine(s, INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // the diagonal through (0, 0)
    n_setColor(s, 255, 120, 0);
    n_drawLine(s, x + 95 - 2000000000, y + 90 + 1000000000, x + 95 + 2000000000, y + 90 - 1000000000);
    n_setColor(s, 90, 90, 200);
    n_fillRect(s, INT_MIN / 2, y + 150, INT_MAX, 20);
    n_drawRect(s, x + 150, y + 30, INT_MAX, INT_MAX);
    // A wedge from the centre to the right, its far corners at the ends of the int range.
    const std::vector<int32_t> wx = {x + 95, INT_MAX, INT_MAX};
    const std::vector<int32_t> wy = {y + 90, INT_MIN, INT_MAX};
    n_setColor(s, 200, 255, 120);
    n_fillPolygon(s, wx, wy, 3);
    n_setColor(s, 255, 255, 255);
    n_drawPolygon(s, wx, wy, 3);
    whole(s);
}

void selfCopy(int32_t s, int32_t x, int32_t y) {
    // The first panel halved; the star of the third panel; then the halved panel again,
    // onto rows that overlap the ones it is read from.
    n_drawImage(s, s, x + 2, y + 2, x + 97, y + 92, panelX(0), panelY(0), panelX(0) + PANEL_W, panelY(0) + PANEL_H);
    n_drawImage(s, s, x + 110, y + 2, x + 188, y + 80, panelX(2), panelY(2), panelX(2) + 100, panelY(2) + 100);
    n_drawImage(s, s, x + 40, y + 82, x + 135, y + 172, x + 2, y + 2, x + 97, y + 92);
}

}  // namespace

void drawTestCard(int32_t s) {
    whole(s);
    n_clearStencil(s);
    n_setOpacity(s, 100);
    n_setColor(s, 32, 36, 48);
    n_fillRect(s, 0, 0, TEST_CARD_WIDTH, TEST_CARD_HEIGHT);
    n_setColor(s, 90, 90, 110);
    for (int i = 0; i < 12; ++i) n_drawRect(s, panelX(i) - 2, panelY(i) - 2, PANEL_W + 3, PANEL_H + 3);

    const int32_t sprite = makeSprite(), celPicture = makeCels(), stencil = makeStencil();
    lines(s, panelX(0), panelY(0));
    rectangles(s, panelX(1), panelY(1));
    polygons(s, panelX(2), panelY(2));
    diamonds(s, panelX(3), panelY(3));
    opacities(s, panelX(4), panelY(4), sprite);
    scaledImages(s, panelX(5), panelY(5), sprite);
    cels(s, panelX(6), panelY(6), celPicture);
    stencils(s, panelX(7), panelY(7), stencil, sprite);
    clips(s, panelX(8), panelY(8), sprite);
    nothingDrawn(s, panelX(9), panelY(9), sprite);
    farAway(s, panelX(10), panelY(10));
    selfCopy(s, panelX(11), panelY(11));
    for (int32_t p : {sprite, celPicture, stencil}) n_destructor(p);
}

}  // namespace test
