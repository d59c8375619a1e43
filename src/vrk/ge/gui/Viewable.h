#pragma once

#include <cstdint>

namespace vrk::ge::gui {

class VRK2D;

// Anything drawable with cels: images (a cel grid), widgets, picture animations and
// animation sequences. Positions are in the surface's coordinates; a hit test takes a point
// relative to the top-left corner. The attribute word is the caller's widget attributes (0
// from callers that are not widgets), passed through unchanged.
//
// An image is both a surface and a viewable: VRK2D declares getWidth and getHeight with
// the same signatures, so one override serves both.
class Viewable {
public:
    virtual ~Viewable() = default;

    // Draws cel number `cel` with its top-left corner at (x, y).
    virtual void draw(VRK2D& g, int32_t x, int32_t y, int32_t attributes, int32_t cel) = 0;
    virtual void setCelCount(int32_t columns, int32_t rows) = 0;
    virtual int32_t getCelCount() const = 0;
    virtual bool contains(int32_t x, int32_t y) = 0;
    virtual bool contains(int32_t x, int32_t y, int32_t attributes, int32_t cel) = 0;
    // The size of one cel.
    virtual int32_t getWidth() const = 0;
    virtual int32_t getHeight() const = 0;
};

}  // namespace vrk::ge::gui
