#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Color.h"
#include "platform/Object.h"
#include "vrk/ge/util/VRKRect.h"

namespace vrk::ge::gui {

class ImageMgr;
class VRKColorModel;
class VRKFont;
class VRKImage;

// The 2D drawing surface through which everything on screen is drawn. It keeps the drawing
// state (size, clip rectangle with a stack of saved clips, current and transparent colour,
// line width, opacity, font) and declares every drawing operation. Two families derive
// from it: the screen device (VRKGraphics and its back ends) and the images, each of which
// is a surface of its own. Widgets, board views and animations draw on a VRK2D without
// knowing which kind it is.
//
// This base implements the state handling only; its drawing operations draw nothing and
// are overridden by the kinds that really draw. The operations come in overloaded
// families (setColor, setOpacity, setFont, drawString, drawImage, setStencil, doClip): a
// kind that overrides one member of a family brings the others back into scope with
// `using VRK2D::name;`.
//
// Clipping: clip sets the clip rectangle, clipAgain narrows it after saving the old one on
// the clip stack, undoClip restores the last saved one; each applies the result through
// the virtual doClip(x, y, w, h), where the back ends hand it to their output. Callers pair
// every clipAgain (or storeClip) with one undoClip. The clip stack takes its rectangles
// from the shared VRKRect pool and gives them back on undoClip, so nested clipping
// allocates nothing once the stack and the pool have grown to the nesting depth.
//
// Links: the image registry, the current font and the images passed in are not owned;
// the registries keep their images and fonts for the program's life.
//
// Threads: a surface has no lock of its own and is used by one thread at a time. The
// screen device is drawn by the thread that draws the frame, under the display buffer's
// graphics lock; an image is drawn into by whoever made it. (The screen device's update
// queues are the one part that other threads reach; VRKGraphics guards them.)
class VRK2D : public platform::Object {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VRK2D")
    static constexpr const char* CNAME = "VRK2D";
    static constexpr bool DB = true;
    static constexpr int32_t DEFAULT_BITS_PER_PIXEL = 16;

    VRK2D();
    // Gives the rectangles still on the clip stack back to the pool.
    ~VRK2D() override;
    VRK2D(const VRK2D&) = delete;
    VRK2D& operator=(const VRK2D&) = delete;

    // The colour model shared by every surface; none unless one is set.
    static void setColorModel(std::shared_ptr<VRKColorModel> model);
    static std::shared_ptr<VRKColorModel> getColorModel();

    // Clears mInitialized (the deriving kinds set it once they can draw), takes the image
    // registry from the manager registry (none before the registry exists) and empties the
    // clip stack. A failure is printed on the error output and gives false.
    virtual bool init();
    virtual void dispose();
    virtual void destroy();
    bool isInitialized() const { return mInitialized; }

    // The same signatures as Viewable's, so that an image overrides both with one function.
    virtual int32_t getWidth() const;
    virtual int32_t getHeight() const;
    int32_t getPitch() const { return mPitch; }
    // The native library's handle of the surface; 0 for kinds without one.
    virtual int32_t getPtr();

    // Direct pixel access, for kinds that expose pixel memory; the base has none (nullopt)
    // and stores nothing.
    virtual std::optional<std::vector<int8_t>> getBytes();
    virtual std::optional<std::vector<int8_t>> getBytes(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void setBytes();
    virtual void setBytes(int32_t x, int32_t y, int32_t w, int32_t h, std::span<const int8_t> bytes);
    virtual std::optional<std::vector<int32_t>> getPixels();
    virtual std::optional<std::vector<int32_t>> getPixels(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void setPixels();
    virtual void setPixels(int32_t x, int32_t y, int32_t w, int32_t h, std::span<const int8_t> bytes);

    // Colours. The packed int and the colour are kept apart: nothing converts one into the
    // other. The three-component form makes a colour (IllegalArgumentException outside
    // 0..255) and passes it to setColor(colour).
    virtual void setColor(const platform::Color& color);
    virtual void setColor(int32_t packed);
    virtual void setColor(int32_t r, int32_t g, int32_t b);
    const platform::Color& getColor() const { return mCurrentColor; }
    int32_t getColorInt() const { return mCurrentColorInt; }
    virtual void setTransparentColor(const platform::Color& color);
    virtual void setTransparentColorInt(int32_t packed);
    const platform::Color& getTransparentColor() const { return mTransparentColor; }
    int32_t getTransparentColorInt() const { return mTransparentColorInt; }
    virtual bool isTransparentPixel(int32_t x, int32_t y);
    virtual void setLinewidth(int32_t width);
    int32_t getLinewidth() const { return mCurrentLinewidth; }

    // Opacity. The percent form is the one the kinds override: the base clamps it to
    // 0..100, keeps the fraction (0.01 x percent) and marks the opacity active below 100.
    // The fraction form rounds 100 x fraction half up and passes it to the percent form.
    void resetOpacity();
    void setOpacity(float fraction);
    virtual void setOpacity(int32_t percent);
    int32_t getOpacityPercent() const { return mOpacityPercent; }
    float getOpacity() const { return mOpacity; }
    bool isOpacityActive() const { return mOpacityActive; }

    VRKFont* getFont() const { return mCurrentFont; }
    // Does nothing, on every surface.
    void setFont(int32_t) {}
    virtual void setFont(VRKFont* font);

    // Draws the text with its baseline starting at (x, y). nullopt is a missing text, which
    // the back ends draw as "<null>".
    virtual void drawString(std::optional<std::string_view> text, int32_t x, int32_t y);
    // Does nothing, on every surface.
    void drawString(int32_t, int32_t, int32_t) {}

    // Clip rectangle and clip stack.
    // The base: true when the rectangle overlaps or touches the clip rectangle. The screen
    // device tests against the region being redrawn instead.
    virtual bool intersectsUpdateRegion(int32_t x, int32_t y, int32_t w, int32_t h);
    // Saves the clip, narrows it to its intersection with the rectangle and applies it. A
    // rectangle that misses the clip leaves a zero or negative width or height, which is
    // applied as it is.
    void clipAgain(int32_t x, int32_t y, int32_t w, int32_t h);
    // Sets the clip rectangle and applies it; the clip stack is left alone.
    void clip(int32_t x, int32_t y, int32_t w, int32_t h);
    // Restores and applies the last saved clip; EmptyStackException when none is saved. The
    // right and bottom working fields keep the values of the last clipAgain.
    void undoClip();
    // Saves the current clip on the clip stack.
    void storeClip();
    // Applies the current clip: doClip(x, y, w, h) with the clip fields.
    void doClip();
    // Hands the clip to the output; nothing in the base.
    virtual void doClip(int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t getClipLeft() const { return mXClip; }
    int32_t getClipTop() const { return mYClip; }
    int32_t getClipWidth() const { return mWClip; }
    int32_t getClipHeight() const { return mHClip; }
    int32_t getClipRight() const { return mXClip + mWClip; }
    int32_t getClipBottom() const { return mYClip + mHClip; }
    // The saved clips (for tests and debugging).
    size_t getClipDepth() const { return mClipStack.size(); }

    // Images. The forms taking an id fetch the image from the image registry and pass it,
    // or null for an id it does not hold, to the form taking an image. The base asks the
    // image to load itself (refresh) and draws nothing; a null image draws nothing. The
    // nine-argument forms draw the source rectangle (sx1, sy1)-(sx2, sy2) into the
    // destination rectangle (dx1, dy1)-(dx2, dy2), scaled; the second corners are
    // exclusive. The base logs that it was called and draws nothing.
    void drawImage(int32_t imageId, int32_t x, int32_t y);
    virtual void drawImage(VRKImage* image, int32_t x, int32_t y);
    void drawImage(int32_t imageId, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1, int32_t sy1,
                   int32_t sx2, int32_t sy2);
    virtual void drawImage(VRKImage* image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1,
                           int32_t sy1, int32_t sx2, int32_t sy2);

    virtual void enableMovie(bool enable);
    // Plays the movie file at (x, y) and returns the back end's result; 0 in the base.
    virtual int32_t showMovie(const std::string& file, int32_t x, int32_t y);

    // Primitives; nothing in the base. Outline and fill rules belong to the rasteriser. A
    // diamond is the rhombus inscribed in (x, y, w, h); a parallelogram has (x1, y1) as the
    // corner between the edges to (x2, y2) and (x3, y3). The point lists hold at least
    // count entries each.
    virtual void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void fillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void drawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void clearRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised);
    virtual void fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised);
    virtual void drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
    virtual void drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
    virtual void fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
    virtual void drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
    virtual void fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);

    // Stencils: the image, placed with its top left at (x, y) and limited to the given
    // rectangle of it when one is passed, masks what is drawn until clearStencil. The
    // surface does not keep the image alive: the caller clears the stencil before the image
    // goes. Nothing in the base.
    virtual void setStencil(VRKImage* stencil, int32_t x, int32_t y);
    virtual void setStencil(VRKImage* stencil, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
    virtual void setStencil(VRKImage* stencil, int32_t x, int32_t y, const util::VRKRect& subImage);
    virtual void clearStencil();

protected:
    void releaseClipStack();

    bool mInitialized = false;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // Pixel memory, for kinds that expose it.
    int32_t mPitch = 0;
    std::vector<int8_t> mBytes;
    bool mLocked = false;
    std::vector<int8_t> mLockBytes;
    int32_t mXLock = 0;
    int32_t mYLock = 0;
    int32_t mWLock = 0;
    int32_t mHLock = 0;
    // Clip rectangle; mRClip and mBClip are working values of clipAgain.
    int32_t mXClip = 0;
    int32_t mYClip = 0;
    int32_t mWClip = 0;
    int32_t mHClip = 0;
    int32_t mRClip = 0;
    int32_t mBClip = 0;
    std::vector<std::shared_ptr<util::VRKRect>> mClipStack;
    VRKFont* mCurrentFont = nullptr;
    int32_t mBitsPerPixel = 0;
    platform::Color mCurrentColor;
    platform::Color mTransparentColor;
    int32_t mCurrentColorInt = 0;
    int32_t mTransparentColorInt = 0;
    int32_t mCurrentLinewidth = 0;
    float mOpacity = 0.0f;
    int32_t mOpacityPercent = 0;
    // Declared for fades; nothing uses them yet.
    float mOpacityStep = 0.0f;
    int32_t mOpacityPercentStep = 0;
    bool mOpacityActive = false;
    ImageMgr* mImageMgr = nullptr;
};

}  // namespace vrk::ge::gui
