#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Container.h"
#include "platform/InputTranslator.h"
#include "platform/KeyListener.h"
#include "platform/MouseListener.h"
#include "platform/Picture.h"
#include "platform/WindowListener.h"

struct SDL_Window;
struct SDL_Cursor;
struct SDL_Surface;
union SDL_Event;

namespace platform {

// A top-level window of the windowing layer: an SDL window whose client area shows a
// picture of its own size (800 x 600 for the main window), and the source of the mouse,
// key and window events of its listeners.
//
// Life: a window is made closed, with a title and a client size, and is given an instance
// number (non-zero, never reused) by which the screen's library finds it. show opens the
// SDL window on the calling thread, which must be or become the display thread (see
// Video); close and everything that touches SDL (presenting, cursor, fades, suspend,
// events) belong to that thread too and are ignored, logged, elsewhere. The owner closes
// the window on the display thread before it goes; a window destroyed open off that thread
// is left to SDL and logged.
//
// Picture: present copies a rectangle of a picture of the client size into the window's
// presented picture and onto the screen. Full screen fills the desktop: the picture is
// scaled up (nearest pixel, aspect kept, black bars) and pointer positions are scaled back,
// so listeners always see client coordinates. The window's pixels are the SDL window
// surface, which this class writes itself, so readPresented reads exactly what is shown
// (also under SDL's dummy driver). Alpha is not shown: the screen is opaque.
//
// fadeOut dims the screen to black in a few steps and keeps it black, presenting into the
// picture unseen, until fadeIn brightens it again; suspend holds the screen as it is until
// resume shows the current picture.
//
// Listeners are not owned; they are added and removed from any thread and called on the
// display thread, outside every lock of the window, in the order they were added.
class Window : public Container, private InputTranslator::Sink {
public:
    static constexpr const char* CNAME = "Window";
    static constexpr int32_t FADE_STEPS = 8;
    static constexpr int32_t FADE_STEP_MS = 15;

    Window(std::string title, int32_t width, int32_t height);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The title; an open window shows a new one at once (through the display thread).
    void setTitle(const std::string& title);
    std::string getTitle() const;
    // The client size. Fixed while the window is open: a change then is logged and ignored.
    void setSize(int32_t width, int32_t height);
    int32_t getWidth() const override;
    int32_t getHeight() const override;
    // Where the window's top left goes on the desktop; until set, it opens centred. An open
    // window moves at once (through the display thread).
    void setLocation(int32_t x, int32_t y);
    // False while the window opens centred.
    bool getLocation(int32_t& x, int32_t& y) const;

    int32_t getInstance() const { return mInstance; }
    // The first-made window of the title, of the instance number, of the SDL window id
    // (0 finds the first open window); null when none. The caller keeps it alive.
    static Window* findByTitle(std::string_view title);
    static Window* findByInstance(int32_t instance);
    static Window* findById(uint32_t windowId);
    // Display thread: the open window that has the keyboard; null when none of them has it.
    static Window* findFocused();

    // Display thread: opens the SDL window at the client size, windowed or filling the
    // desktop, showing black. True when it is open (also when it already was); false,
    // logged, when SDL video cannot start or the window cannot be made.
    bool show(bool fullScreen);
    void close();
    bool isShowing() const;
    // Display thread: gives the open window the keyboard without raising it (a window that
    // opens takes it: SDL forces it where no window manager gives it).
    void requestFocus();
    // The SDL window id; 0 while closed.
    uint32_t getWindowId() const;

    // Display thread. The rectangle is cut to the client area and to the source.
    void present(const Picture& source, int32_t x, int32_t y, int32_t w, int32_t h);
    // Display thread: what the window shows, as a picture of the client size (opaque);
    // false when it is closed.
    bool readPresented(Picture& out);
    // Display thread: the mouse pointer becomes the picture with its hot spot at (x, y), or
    // the platform's own pointer again for an empty picture; false, logged, when the
    // platform cannot make the cursor (SDL's dummy driver has none).
    bool setCursor(const Picture& image, int32_t hotX, int32_t hotY);
    // The pointer's picture and hot spot as set last, whether or not the platform could
    // show it; false for the platform's own pointer.
    bool getCursor(Picture& image, int32_t& hotX, int32_t& hotY) const;
    void fadeOut();
    void fadeIn();
    bool isFadedOut() const;
    // The pause after each step of a fade: FADE_STEP_MS. Tests that drive the frames
    // themselves set 0: a fade then draws only its last step, at once, and ends as it would.
    void setFadeStepMillis(int32_t millis) { mFadeStepMillis.store(millis); }
    void suspend();
    void resume();
    bool isSuspended() const;

    void addMouseListener(MouseListener* listener);
    void removeMouseListener(MouseListener* listener);
    void addMouseMotionListener(MouseMotionListener* listener);
    void removeMouseMotionListener(MouseMotionListener* listener);
    void addKeyListener(KeyListener* listener);
    void removeKeyListener(KeyListener* listener);
    void addWindowListener(WindowListener* listener);
    void removeWindowListener(WindowListener* listener);
    // The program's focus. These listeners hear windowActivated when the keyboard comes to
    // one of the program's windows from another program (or from none), and
    // windowDeactivated when it leaves them for another program; the event names the window
    // that got or lost it. The keyboard moving between the program's own windows tells them
    // nothing: SDL queues a window's loss of the keyboard before the next window's gain of
    // it, so a loss with another open window's gain waiting in the queue is such a move.
    // Called on the display thread after the window's own listeners; added and removed from
    // any thread; not owned.
    static void addFocusListener(WindowListener* listener);
    static void removeFocusListener(WindowListener* listener);

    // Display thread: hands an SDL event to the window it belongs to (events without a
    // window go to the first open one); see Video::pumpEvents.
    static void dispatch(const SDL_Event& event);

private:
    void handle(const SDL_Event& event);
    void mouseEvent(const MouseEvent& e) override;
    void keyEvent(const KeyEvent& e) override;
    void windowEvent(const WindowEvent& e) override;
    // Tells the focus listeners of this window's activation or deactivation when the
    // keyboard came from, or went to, another program.
    void followProgramFocus(const WindowEvent& event);
    bool onDisplayThread(const char* caller) const;
    // Places the client picture on the window surface afresh and shows all of it.
    void layout();
    // The window surface. One that SDL made anew (after the window changed size) is placed
    // and painted from the presented picture before it is returned; null, logged, when
    // there is none.
    SDL_Surface* surface();
    // Places the client picture on the surface: the view rectangle and the column map of
    // the scaling, then paints all of it.
    void place(SDL_Surface* surface);
    // Copies back into the presented picture what only the surface holds (see present).
    void keepPresented();
    // SDL's event watch: a window whose size changed is about to get a new surface, so
    // its pixels are kept while the old one is still there.
    static int watchEvent(void* self, SDL_Event* event);
    // Shows a rectangle of the presented picture at the current brightness.
    void repaint(int32_t x, int32_t y, int32_t w, int32_t h);
    void repaintAll();
    // Shows the pixels [x0, x1) x [y0, y1) of fresh when it is given, else of the presented
    // picture, by converting them straight into the window surface; fresh pixels are then
    // held by the surface only. False, with nothing done, when the rows need dimming or
    // scaling first (scaled, dimmed, suspended, a surface of another layout).
    bool repaintDirect(const Picture* fresh, int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    void fadeTo(int32_t from, int32_t to);
    template <class L>
    std::vector<L*> snapshot(const std::vector<L*>& listeners) const;

    const int32_t mInstance;
    mutable std::mutex mLock;
    // Guarded by mLock.
    std::string mTitle;
    int32_t mWidth;
    int32_t mHeight;
    bool mPlaced = false;
    int32_t mX = 0, mY = 0;
    std::vector<MouseListener*> mMouseListeners;
    std::vector<MouseMotionListener*> mMotionListeners;
    std::vector<KeyListener*> mKeyListeners;
    std::vector<WindowListener*> mWindowListeners;
    uint32_t mWindowId = 0;
    bool mFadedOut = false;
    bool mSuspended = false;

    // The display thread's own.
    SDL_Window* mWindow = nullptr;
    SDL_Cursor* mCursor = nullptr;
    // Guarded by mLock: the pointer's picture as set last, and its hot spot.
    Picture mCursorPicture;
    int32_t mCursorHotX = 0, mCursorHotY = 0;
    // The surface last placed, marked as this window's through its userdata, so that one
    // SDL made anew (blank) is told apart even at the same address.
    SDL_Surface* mSurface = nullptr;
    // What the window shows. Frames presented straight into the surface are not copied
    // here as well: while mHeldBySurface, the surface holds the newer pixels, and they are
    // copied back before anything else reads this picture or SDL remakes the surface.
    Picture mPresented;
    bool mHeldBySurface = false;
    InputTranslator mTranslator;
    int32_t mBrightness = 255;
    std::atomic<int32_t> mFadeStepMillis{FADE_STEP_MS};
    // Where the client picture lies on the window surface, and the source column of each
    // surface column of it.
    int32_t mViewX = 0, mViewY = 0, mViewW = 0, mViewH = 0;
    std::vector<int32_t> mColumnMap;
    std::vector<uint32_t> mRow;
    // The surface format that rectangles are converted into directly (see repaintDirect), and
    // the format that the picture's pixels are read as there; format 0 when every row goes
    // through dim first.
    uint32_t mDirectFormat = 0;
    uint32_t mDirectSource = 0;
};

}  // namespace platform
