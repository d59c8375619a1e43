#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// The native library's image and drawing calls, one function per native of the image
// families (the file image and the drawable image share one kind of object) and the
// drawing natives, which serve every surface: a drawable image or a screen.
//
// Handles. A constructor native makes an object and returns its non-zero handle (0 when
// none can be made); every other native takes a handle first; n_destructor frees it. A
// native that needs another object (an image to draw, a stencil) takes that object's
// handle. An unknown or freed handle, or a handle of the wrong kind, is refused and logged:
// the native answers false or 0, or does nothing. See NativeHandles.
//
// Pixels. Pictures are 32-bit ARGB; everything the drawing natives do to pixels, with the
// painter state each surface keeps (colour, opacity, clip, stencil), follows the rules in
// DrawTarget.h. The colour starts black, the opacity at 100, the clip at the whole
// picture; loading or making a picture puts the clip back to the whole picture and removes
// the stencil.
//
// Thread-safety: every native may be called from any thread. Each holds the lock of the
// objects it touches for the whole call (both, in a fixed order, when it draws one object
// into another), so a picture is never dropped under a call that reads it.

// ---- Image objects -------------------------------------------------------------------------

// The constructor of both image families: an object without pixels.
int32_t n_imageConstructor();
// The destructor of every family: frees the handle (the object goes once no call uses it).
bool n_destructor(int32_t self);

// An empty, fully transparent picture of w by h (each at least 1, at most
// Picture::MAX_PIXELS in all); false, with the old picture kept, otherwise.
bool n_create(int32_t self, int32_t w, int32_t h);
void n_setImageType(int32_t self, int32_t type);
// Stored; every mode draws as the normal one.
void n_setDrawMode(int32_t self, int32_t mode);
void n_setAntiAliased(int32_t self, bool on);
// Drops the pixels and keeps the object; n_reload reads the last loaded file again (or
// makes the last created picture again, empty).
void n_unload(int32_t self);
void n_reload(int32_t self);
// The picture's size; 0 without pixels.
int32_t n_getTotalWidth(int32_t self);
int32_t n_getTotalHeight(int32_t self);
// True when (x, y) lies in the picture and its alpha is 128 or more.
bool n_contains(int32_t self, int32_t x, int32_t y);

// Loaders: the file at path (see PictureFiles.h) replaces the picture; false, with the old
// picture kept, when it cannot be read.
bool n_loadTarga(int32_t self, const std::string& path);
bool n_loadGIF(int32_t self, const std::string& path);
bool n_loadJPEG(int32_t self, const std::string& path);
bool n_loadBMP(int32_t self, const std::string& path);
bool n_loadR16(int32_t self, const std::string& path);
// Writes the picture as an R16 file; false when there are no pixels or the write failed.
bool n_saveR16(int32_t self, const std::string& path);

// ---- Drawing, on any surface ---------------------------------------------------------------

// Components are brought into 0..255 and the opacity into 0..100.
void n_setColor(int32_t self, int32_t red, int32_t green, int32_t blue);
void n_setOpacity(int32_t self, int32_t percent);
// The font handle for text; stored for the text natives.
void n_setFont(int32_t self, int32_t font);
// Draws the text with its baseline starting at (x, y) in the surface's font (NativeFont.h),
// in the colour and opacity; nothing without a font.
void n_drawString(int32_t self, const std::string& text, int32_t x, int32_t y);
void n_doClip(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h);

void n_drawImage(int32_t self, int32_t image, int32_t x, int32_t y);
void n_drawImage(int32_t self, int32_t image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1,
                 int32_t sy1, int32_t sx2, int32_t sy2);
void n_drawLine(int32_t self, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void n_fillRect(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h);
void n_drawRect(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h);
void n_clearRect(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h);
void n_draw3DRect(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h, bool raised);
void n_fill3DRect(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h, bool raised);
// The corner count is bounded by both arrays.
void n_drawPolyline(int32_t self, std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
void n_drawPolygon(int32_t self, std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
void n_fillPolygon(int32_t self, std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
void n_drawDiamond(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h);
void n_fillDiamond(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h);
void n_drawParallelogram(int32_t self, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
void n_fillParallelogram(int32_t self, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
// The stencil image's current pixels are copied: changing or freeing it later does not
// change the stencil. An image without pixels passes nothing.
void n_setStencil(int32_t self, int32_t image, int32_t x, int32_t y);
void n_setStencil2(int32_t self, int32_t image, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                   int32_t sh);
void n_clearStencil(int32_t self);

}  // namespace platform
