#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Container.h"
#include "vrk/ge/gui/VRK2D.h"

namespace vrk::ge::gui {

// The screen device: the drawing surface of the whole screen, plus the dirty-rectangle
// queues that let a frame redraw only what changed. The display buffer owns the one device;
// its back ends (native and toolkit) derive from this class and override the presenting
// operations, which do nothing here.
//
// Queues: an input queue collects dirty rectangles between frames, and an output queue
// holds the regions of the frame being drawn. Each is six preallocated parallel int arrays
// (left, top, width, height, right, bottom) of the queue length (50), so marking and
// committing allocate nothing. addUpdateRegion merges a rectangle into the first queued
// region that it overlaps or touches (which grows to the bounding box of both and is not
// merged again with the others) or appends it; a queue that is full when a rectangle
// arrives becomes one whole-screen region and ignores further rectangles until the next
// commit. Rectangles are neither clipped to the screen nor normalised.
//
// A frame: commitUpdateRegions (false: nothing to redraw); then, while nextUpdateRegion,
// clipToUpdateRegion, draw the widget tree (each widget asks intersectsUpdateRegion with
// its bounds), optionally highlightClipArea, and updateScreen to present the region.
//
// Threads: mUpdateQueueMutex guards the input side. addUpdateRegion, updateAll,
// clearUpdateRegions and commitUpdateRegions take it, so any thread may mark rectangles
// while the frame thread commits. The output side, the current region, the clip and the
// palette belong to the thread that draws the frame (under the display buffer's graphics
// lock); nextUpdateRegion, clipToUpdateRegion, intersectsUpdateRegion and
// highlightClipArea take no lock. The *NoSynch operations are for callers that already
// hold the queue lock. Before init, marking does nothing.
//
// The container is not owned; its owner keeps it alive while the device refers to it.
class VRKGraphics : public VRK2D {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VRKGraphics")
    static constexpr const char* CNAME = "VRKGraphics";
    static constexpr bool DB = true;
    // Block mode is switched off: its grid is never made.
    static constexpr bool USE_BLOCKS = false;
    static constexpr bool ADD_REGIONS = true;
    static constexpr int32_t DEFAULT_UPDATE_QUEUE_LENGTH = 50;
    static constexpr int32_t BLOCK_WIDTH = 16;
    static constexpr int32_t BLOCK_WIDTH_SHIFT = 4;
    static constexpr int32_t BLOCK_HEIGHT = 64;
    static constexpr int32_t BLOCK_HEIGHT_SHIFT = 6;
    static constexpr int32_t COLOR_LIST_LENGTH = 64;
    static constexpr int64_t PALETTE_SEED = 3792;

    VRKGraphics();

    using VRK2D::init;
    // init(container, 50).
    virtual bool init(platform::Container* parent);
    // The container's inner size (0 by 0 without a container), 16 bits per pixel and the
    // queue length. A failure is printed on the error output and gives false.
    virtual bool init(platform::Container* parent, int32_t queueLength);
    // The surface's init, then the container, size, depth and queue length; both queues
    // empty, no whole-screen flag, the current region all zeros, the palette made. A queue
    // length below 1 is refused. A failure is printed on the error output and gives false.
    virtual bool init(platform::Container* parent, int32_t width, int32_t height, int32_t bitsPerPixel,
                      int32_t queueLength);
    void dispose() override;

    // The highlight palette: 64 colours of a generator seeded with 3792, each component
    // between 0.29 and 0.99 of full intensity, drawn red, green, blue in turn.
    void initColors();
    // Back buffers of the toolkit back end; false here.
    virtual bool initBuffers();

    // Input side (any thread).
    // Marks the whole screen dirty.
    void updateAll();
    // Empties the input queue.
    void clearUpdateRegions();
    void addUpdateRegion(int32_t x, int32_t y, int32_t w, int32_t h);
    // Exchanges the input and output queues (no copy) and empties the new input side; the
    // output read position restarts. False, with both sides left as they were, when nothing
    // is queued.
    bool commitUpdateRegions();

    // Output side (the frame thread).
    void resetOutputList();
    // Appends a region at one past the read position, which moves there; the output length
    // grows by one. IndexOutOfBoundsException past the queue length.
    void addRegionToOutputList(int32_t x, int32_t y, int32_t w, int32_t h);
    // Advances to the next committed region and makes it current; false at the end, and on
    // every later call.
    bool nextUpdateRegion();
    // Puts the current region and the committed ones not yet reached back into the input
    // queue (a redraw that failed part-way); the output side is then at its end.
    void requeueUndrawnRegions();
    // Makes the current region the clip and applies it.
    void clipToUpdateRegion();
    // True for every rectangle while the committed queue stands for the whole screen;
    // otherwise when the rectangle overlaps or touches the current region (not the clip).
    bool intersectsUpdateRegion(int32_t x, int32_t y, int32_t w, int32_t h) override;
    // Outlines the clip in the next palette colour, wrapping after the last; the argument
    // is not used.
    void highlightClipArea(bool unused);

    // What only a back end can do; nothing here.
    virtual void updateScreen();
    virtual void saveScreenShot(const std::string& file);
    virtual void setCursor(VRK2D* image, int32_t x, int32_t y);
    virtual void drawCursor();
    virtual void fadeOut();
    virtual void fadeIn();
    virtual void suspend();
    virtual void resume();
    virtual void setBrightness(int32_t value);
    virtual void setContrast(int32_t value);
    virtual void setHue(int32_t value);
    virtual void setSaturation(int32_t value);
    virtual void setSharpness(int32_t value);
    virtual void setGamma(int32_t value);

    platform::Container* getParent() const { return mParent; }
    int32_t getUpdateQueueSize() const { return mUpdateQueueSize; }

protected:
    // The caller holds mUpdateQueueMutex.
    void updateAllNoSynch();
    void clearUpdateRegionsNoSynch();
    void compileUpdate();

    platform::Container* mParent = nullptr;
    std::mutex mUpdateQueueMutex;
    int32_t mUpdateQueueSize = 0;
    bool mInputUpdateAll = false;
    bool mOutputUpdateAll = false;
    int32_t mOutputQueueLength = 0;
    int32_t mOutputQueuePtr = -1;
    std::vector<int32_t> mOutputX, mOutputY, mOutputW, mOutputH, mOutputR, mOutputB;
    int32_t mInputQueueLength = 0;
    int32_t mInputQueuePtr = -1;
    std::vector<int32_t> mInputX, mInputY, mInputW, mInputH, mInputR, mInputB;
    int32_t mCurrentOutputX = 0;
    int32_t mCurrentOutputY = 0;
    int32_t mCurrentOutputW = 0;
    int32_t mCurrentOutputH = 0;
    int32_t mCurrentOutputR = 0;
    int32_t mCurrentOutputB = 0;
    std::array<platform::Color, COLOR_LIST_LENGTH> mColor{};
    int32_t mColorPtr = 0;
};

}  // namespace vrk::ge::gui
