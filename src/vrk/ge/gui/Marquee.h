#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "vrk/ge/gui/AnimListener.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::gui {

// A strip of widgets scrolling from right to left, mXDiff pixels per display frame, like a
// news ticker. Children stand one after another, X_SEP apart, the first at the right edge
// or beyond. A child that has left at the left edge is taken off; its value counts its
// passes: lowered by one each time, it comes back at the end of the strip until it reaches
// 0 (so -1 and 0 repeat for ever).
//
// A frame listener of its display buffer from setDisplayBuffer on.
//
// Threads: frames and drawing come on the display thread, add, addText and clear from any
// thread. mMutex guards the child list and the strip; it is taken after the display
// buffer's graphics lock, and a frame pass holds both for the whole pass.
class Marquee : public VContainer, public AnimListener {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.Marquee")
    static constexpr const char* CNAME = "Marquee";
    static constexpr bool DB = false;
    static constexpr int32_t UPDATE_SPEED = 125;
    static constexpr int32_t X_SEP = 50;
    static constexpr int32_t FRAMES_UNTIL_UPDATE = 1;
    // Width of an item made by addText.
    static constexpr int32_t TEXT_WIDTH = 100;

    using VContainer::init;
    // The container's init, CLIP_CHILDREN, speed 125, step 5.
    bool init() override;
    // With a display buffer, also starts the frames.
    void setDisplayBuffer(DisplayBuffer* displayBuffer) override;
    // The child gets the marquee's ID as a prefix ("<marquee>:<child>") unless its ID holds
    // ':', the marquee's height, and a place at the end of the strip; -1 on failure (no ID).
    int32_t add(std::shared_ptr<VComponent> child) override;
    // No children; the marquee is redrawn.
    virtual void clear();
    // A label of TEXT_WIDTH pixels with the text, passing count times.
    virtual void addText(const std::string& id, const std::string& text, int32_t count);
    // One frame of motion.
    void animUpdate(platform::Object* source, const char* message, int32_t attribute, int32_t value,
                    int64_t time) override;
    // The container's handling; a click on a child goes on to the marquee's parent.
    bool processEventFromChild(event::VRKEvent& e) override;
    void draw(VRK2D& g, int32_t x, int32_t y, int32_t attributes, int32_t cel) override;
    // The children only.
    void drawBody(VRK2D& g) override;
    // Black.
    void drawDefault(VRK2D& g) override;

    int32_t getUpdateSpeed() const { return mUpdateSpeed; }
    int32_t getXDiff() const { return mXDiff; }

    // The marquee's part of the record, after the container's: speed, step.
    void writeResource(io::VRKDataOutputStream& out) override;
    void readResource(io::VRKDataInputStream& in) override;
    // The base widget's lines first, then "speed" and "x_diff"; false for other keys. A bad
    // number goes to the caller.
    using VComponent::parseResourceLine;
    bool parseResourceLine(const std::string& line, int32_t a, int32_t b) override;

private:
    int32_t mUpdateSpeed = 0;
    int32_t mXDiff = 0;
    int32_t mFrame = 0;
    std::recursive_mutex mMutex;
};

}  // namespace vrk::ge::gui
