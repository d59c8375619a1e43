#pragma once

#include <cstdint>

namespace test {

constexpr int32_t TEST_CARD_WIDTH = 800;
constexpr int32_t TEST_CARD_HEIGHT = 600;

// Draws the rasteriser's test card through the drawing natives onto the surface of the
// handle (a drawable image or a screen of 800 x 600): every primitive, opacity 0, 50 and
// 100, stencils, scaled, clipped and cut cels of pictures it makes itself, clips of zero
// and negative size, far-away coordinates, and a copy of the surface onto itself. Twelve
// panels in three rows of four; the images it makes are freed again. Leaves the
// surface with the whole-screen clip, opacity 100 and no stencil.
void drawTestCard(int32_t surface);

}  // namespace test
