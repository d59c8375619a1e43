#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/DrawTarget.h"
#include "platform/KeyListener.h"
#include "platform/MouseListener.h"
#include "platform/NativeFont.h"
#include "platform/Panel.h"
#include "platform/Picture.h"
#include "platform/Window.h"

namespace platform {

class Button;

// A top-level tool window of the platform layer's small toolkit (Component): a Window of
// its own whose content pane (a BORDER panel) is drawn with the rasteriser in DejaVu Sans
// Mono 14, the bitmap font the game's own font tool makes of that face.
//
// Any thread asks for it to show, hide, move or change size, and any thread changes what
// its components show; none of them waits. The display thread carries it all out at its
// next pump (Video::addPumpHook): it opens the window (again, at the new size, after a
// size change; it moves an open one to the asked place each time the bounds are set), closes
// it on hide, and draws the whole window when anything asked for a repaint. A window
// that cannot open is logged and tried again only at the next request.
//
// Input reaches only this window's components (the SDL events of other windows go to
// them): a press gives the focus to a focusable component under the pointer and pushes
// a button in; a release over the pushed button is its action. Keys go to the focused
// component and then to its key listeners, or to the frame's own key listeners while no
// component has the focus (as after each opening of the window). All on the display thread, outside every lock of the toolkit.
//
// Hiding keeps the components and what they show. The frame lives at least while it is
// shown; it must be hidden, and the hiding carried out by the display thread, before its
// last owner lets it go off that thread.
class Frame : private MouseListener, private KeyListener {
public:
    static constexpr const char* CNAME = "Frame";
    static constexpr const char* FONT_FAMILY = "Mono";
    static constexpr int32_t FONT_SIZE = 14;

    static std::shared_ptr<Frame> create(const std::string& title);
    ~Frame() override;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    Panel& getContentPane() { return mContentPane; }
    // Hears the keys while no component has the focus. Not owned; added while it is built.
    void addKeyListener(KeyListener* listener);

    // Any thread; carried out at the display thread's next pump.
    void setBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    void setVisible(bool visible);
    bool isVisible() const;
    // Whether the window is open now (the display thread's view).
    bool isShowing() const;
    void repaint() { mDirty.store(true); }

    // The window, for the tests and the display thread; null until it first opens (made
    // then, so that the program's main window, made before, keeps the events that name no
    // window).
    Window* getWindow() const { return mWindow.get(); }
    // Display thread: the focused component, or null.
    Component* getFocus() const { return mFocus; }

private:
    explicit Frame(std::string title);
    // The pump hook: false once the frame is gone.
    static bool pump(const std::weak_ptr<Frame>& self);
    void apply();
    void paint();

    void mouseClicked(const MouseEvent&) override {}
    void mousePressed(const MouseEvent& e) override;
    void mouseReleased(const MouseEvent& e) override;
    void mouseEntered(const MouseEvent&) override {}
    void mouseExited(const MouseEvent&) override {}
    void keyTyped(const KeyEvent& e) override;
    void keyPressed(const KeyEvent& e) override;
    void keyReleased(const KeyEvent& e) override;
    // The listeners of the focused component, or the frame's own.
    std::vector<KeyListener*> keyListeners() const;

    const std::string mTitle;
    std::unique_ptr<Window> mWindow;  // made and closed on the display thread
    Panel mContentPane{Panel::Layout::BORDER};
    std::atomic<bool> mDirty{true};

    mutable std::mutex mLock;
    // Guarded by mLock: what was asked for; each request of bounds or showing is a new
    // generation.
    bool mVisible = false;
    int32_t mX = 0, mY = 0, mWidth = 0, mHeight = 0;
    uint64_t mGeneration = 0;
    std::vector<KeyListener*> mKeyListeners;

    // The display thread's own.
    uint64_t mAppliedGeneration = 0;
    NativeFont mFont;
    Picture mPicture;
    DrawTarget mTarget{mPicture};
    Component* mFocus = nullptr;
    Button* mPushed = nullptr;
};

}  // namespace platform
