#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/KeyEvent.h"
#include "platform/KeyListener.h"

namespace platform {

class DrawTarget;
class Frame;
class NativeFont;

// A control of the platform layer's own small toolkit for plain tool windows (a Frame and
// the Panel, Label, Button, TextField and TextArea in it), drawn with the rasteriser and a
// bitmap font. The game's screens use the widget toolkit instead.
//
// A component belongs to one parent panel (or is a frame's content pane), which owns it;
// the tree is built before its frame first shows and does not change afterwards.
//
// Threads: what a component shows (text, labels) may change from any thread; each
// component guards it with its own lock and asks its frame for a repaint, which happens at
// the display thread's next pump. Geometry, focus, painting and input belong to the
// display thread. Key listeners are added while the tree is built; they are called on the
// display thread, outside every lock of the toolkit.
class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The size the component asks for in the font.
    virtual void getPreferredSize(const NativeFont& font, int32_t& width, int32_t& height) const = 0;
    // Draws the component into its bounds; focus is the frame's focused component or null.
    virtual void paint(DrawTarget& g, NativeFont& font, const Component* focus) = 0;
    // Display thread: places what it holds inside its bounds (a panel's children).
    virtual void doLayout(const NativeFont& font) {}
    // Whether a click gives it the keyboard.
    virtual bool isFocusable() const { return false; }
    // The deepest component at the point (frame coordinates): this one, or null when the
    // point is outside it.
    virtual Component* componentAt(int32_t x, int32_t y);
    // Its own handling of keys while it has the focus, before its key listeners hear them.
    virtual void keyTyped(const KeyEvent& e) {}
    virtual void keyPressed(const KeyEvent& e) {}

    // Display thread: where the layout placed it, in frame coordinates.
    void setBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t getX() const { return mX; }
    int32_t getY() const { return mY; }
    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    bool contains(int32_t x, int32_t y) const { return x >= mX && y >= mY && x < mX + mWidth && y < mY + mHeight; }

    // Hears the keys that reach this component while it has the focus. Not owned.
    void addKeyListener(KeyListener* listener);
    std::vector<KeyListener*> getKeyListeners() const;

    // Asks the frame (when the component is in one) to draw again at the next pump.
    void repaint();

    // The height of a one-line control (label, button, text field) in the font.
    static int32_t controlHeight(const NativeFont& font);

protected:
    // Draws text with its baseline at y, clipped to the component.
    void drawText(DrawTarget& g, NativeFont& font, std::u16string_view text, int32_t x, int32_t y) const;
    // The baseline that centres one line of the font in the component.
    int32_t centredBaseline(const NativeFont& font) const;
    // A white, sunken box over the whole component: the ground of text fields and areas.
    void paintSunkenBox(DrawTarget& g) const;

    // Guards what the subclasses show and the key listeners.
    mutable std::mutex mLock;

private:
    friend class Panel;
    friend class Frame;
    Component* mParent = nullptr;
    Frame* mFrame = nullptr;  // on the content pane only
    int32_t mX = 0, mY = 0, mWidth = 0, mHeight = 0;
    std::vector<KeyListener*> mKeyListeners;
};

}  // namespace platform
