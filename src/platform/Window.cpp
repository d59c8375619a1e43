/*
 * Opens an SDL window and shows a client-sized picture in it, scaled and centred to fit, then
 * passes SDL's input back to listeners in client pixels. A frame enters at present: it goes
 * straight onto the window surface when no scaling or dimming is needed, and otherwise through
 * mPresented and repaint. After a direct frame the surface holds pixels that mPresented lacks, so
 * keepPresented must bring them back before mPresented is used or SDL replaces the surface. The
 * SDL window, its surface and the view belong to the display thread. Title, size, location, flags
 * and listener lists are shared between threads under mLock.
 */
#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <utility>

#include "platform/Log.h"
#include "platform/Video.h"

namespace platform {

namespace {

// Every window by instance number, in the order they were made; the program's focus
// listeners, and the window that the keyboard is being handed to within the program (its
// gain waits in SDL's queue; 0 when none).
struct Registry {
    // Guards every field below. findWindow takes a window's mLock while holding this lock, so code
    // that holds an mLock must not take this one.
    std::mutex lock;
    std::map<int32_t, Window*> windows;
    // Grows with each window made, so a number is not given again after its window is gone.
    int32_t next = 1;
    std::vector<WindowListener*> focusListeners;
    uint32_t focusHandedTo = 0;
};

// A function-local static is built at its first use, so a window made during static initialisation
// already finds the registry ready.
Registry& registry() {
    static Registry r;
    return r;
}

int32_t enrol(Window* window) {
    std::lock_guard<std::mutex> guard(registry().lock);
    const int32_t instance = registry().next++;
    registry().windows.emplace(instance, window);
    return instance;
}

// match runs with the registry locked, so it must not call anything that takes that lock again. It
// may take the window's own mLock, as getTitle and getWindowId do. The registry does not own the
// windows: the pointer returned is good for as long as the window's owner keeps it.
template <class Match>
Window* findWindow(Match&& match) {
    std::lock_guard<std::mutex> guard(registry().lock);
    for (const auto& [instance, window] : registry().windows)
        if (match(*window)) return window;
    return nullptr;
}

// Event types not listed give 0, which findById reads as "the first open window", so dispatch
// hands such events there.
uint32_t windowIdOf(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT: return event.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return event.key.windowID;
        case SDL_TEXTINPUT: return event.text.windowID;
        case SDL_MOUSEMOTION: return event.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return event.button.windowID;
        default: return 0;
    }
}

// Display thread: the open window of the program, other than the one that lost the
// keyboard, whose gain of it waits in SDL's queue; 0 when none.
uint32_t queuedFocusGain(uint32_t losing) {
    // With a null buffer SDL just counts the matching events. Peeking, here and below, leaves them
    // in the queue, so the gain is still delivered later.
    const int count = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    if (count <= 0) return 0;
    std::vector<SDL_Event> queued(static_cast<size_t>(count));
    // A failure gives -1, and the loop then runs no round. Events added since the count do not
    // overflow the buffer, since count limits the copy.
    const int peeked = SDL_PeepEvents(queued.data(), count, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < peeked; ++i) {
        const SDL_WindowEvent& w = queued[static_cast<size_t>(i)].window;
        // The test for 0 matters because findById(0) would accept any open window. The lookup
        // itself rejects the ids of windows closed since the event was queued.
        if (w.event == SDL_WINDOWEVENT_FOCUS_GAINED && w.windowID != 0 && w.windowID != losing &&
            Window::findById(w.windowID))
            return w.windowID;
    }
    return 0;
}

// Null and repeated listeners are ignored, so a listener added twice is told once and a single
// removal takes it out. The caller holds the lock of the list.
template <class L>
void addTo(std::vector<L*>& listeners, L* listener) {
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

template <class L>
void removeFrom(std::vector<L*>& listeners, L* listener) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

// Scales each colour channel by brightness/255, rounding down, and makes the pixel opaque.
// 0x00804020 at 128 becomes 0xff402010: 128 * 128 / 255 is 64 (0x40), 64 gives 32 (0x20) and 32
// gives 16 (0x10). Negative brightness counts as 0, black.
uint32_t dim(uint32_t pixel, int32_t brightness) {
    if (brightness >= 255) return pixel | 0xff000000u;
    const uint32_t b = static_cast<uint32_t>(std::max(brightness, 0));
    const uint32_t r = ((pixel >> 16) & 0xffu) * b / 255, g = ((pixel >> 8) & 0xffu) * b / 255,
                   bl = (pixel & 0xffu) * b / 255;
    return 0xff000000u | (r << 16) | (g << 8) | bl;
}

// The surface format when picture rows can be handed to SDL's conversion without SDL's
// own blending or scaling: 32-bit with the picture's channel layout, alpha (which the screen
// does not show) either kept as 255 or cleared, whatever the picture's alpha. source answers
// the format that the picture's pixels are read as so that SDL's conversion does exactly
// that; it is ARGB8888 where the surface drops alpha, and RGB888 (alpha ignored) where the
// surface keeps it, since SDL copies the alpha of an ARGB8888 pixel unchanged into such a
// surface. 0 when a row must go through dim and SDL's conversion, also whenever the view is
// scaled.
uint32_t directFormat(uint32_t format, uint32_t& source, bool unscaled) {
    if (!unscaled || SDL_BYTESPERPIXEL(format) != 4) return 0;
    // Opaque, translucent and transparent pixels.
    const uint32_t probes[3] = {0xff123456u, 0x7fedcba9u, 0x00a5c3e1u};
    // The order matters: RGB888 is tried when ARGB8888 did not pass. On a surface that copies
    // alpha, 0x7fedcba9 read as ARGB8888 comes out unchanged, which is neither 0xffedcba9 nor
    // 0x00edcba9, so that reading fails and RGB888 gets its turn.
    for (const uint32_t from : {uint32_t(SDL_PIXELFORMAT_ARGB8888), uint32_t(SDL_PIXELFORMAT_RGB888)}) {
        uint32_t out[3] = {0, 0, 0};
        if (SDL_ConvertPixels(3, 1, from, probes, sizeof probes, format, out, sizeof out) != 0) continue;
        // One alpha value must fit all three probes; a surface that gave 255 for one and 0 for
        // another would not pass.
        for (const uint32_t a : {0xff000000u, 0u}) {
            if (std::equal(std::begin(probes), std::end(probes), std::begin(out),
                           [a](uint32_t p, uint32_t shown) { return shown == ((p & 0x00ffffffu) | a); })) {
                source = from;
                return format;
            }
        }
    }
    return 0;
}

}  // namespace

// Enters the window in the registry without calling SDL; the SDL window is made by show.
Window::Window(std::string title, int32_t width, int32_t height)
    : mInstance(enrol(this)), mTitle(std::move(title)), mWidth(width), mHeight(height) {}

Window::~Window() {
    {
        // The entry goes first, so that dispatch and the find methods no longer reach a window
        // that is being taken down.
        std::lock_guard<std::mutex> guard(registry().lock);
        registry().windows.erase(mInstance);
    }
    if (!mWindow) return;
    if (Video::isDisplayThread()) {
        close();
    } else {
        // The watch carries this object's address, so it must go even here, or SDL would call
        // watchEvent on a destroyed window. The SDL window and the start that show counted stay.
        SDL_DelEventWatch(watchEvent, this);
        logLine(CNAME, "window \"" + getTitle() + "\" destroyed off the display thread; left open");
    }
}

void Window::setTitle(const std::string& title) {
    std::lock_guard<std::mutex> guard(mLock);
    mTitle = title;
    if (mWindowId == 0) return;
    // The task carries the id rather than a pointer: if the window is closed before the task runs,
    // SDL finds nothing under the id and the task does nothing. A closed window needs no task,
    // since show reads mTitle.
    const uint32_t id = mWindowId;
    // On the display thread post runs the task at once, with mLock still held, so the task must
    // not take mLock. The same holds in setLocation.
    Video::post(
        [id, title] {
            if (SDL_Window* w = SDL_GetWindowFromID(id)) SDL_SetWindowTitle(w, title.c_str());
        },
        "setTitle");
}

std::string Window::getTitle() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mTitle;
}

// The size is fixed while the window is open, because show makes mPresented in that size and the
// view is computed from it. The range is not checked here but in show.
void Window::setSize(int32_t width, int32_t height) {
    std::lock_guard<std::mutex> guard(mLock);
    if (mWindowId != 0) {
        logLine(CNAME, "setSize() on an open window; ignored");
        return;
    }
    mWidth = width;
    mHeight = height;
}

void Window::setLocation(int32_t x, int32_t y) {
    std::lock_guard<std::mutex> guard(mLock);
    mPlaced = true;
    mX = x;
    mY = y;
    if (mWindowId == 0) return;
    const uint32_t id = mWindowId;
    Video::post(
        [id, x, y] {
            if (SDL_Window* w = SDL_GetWindowFromID(id)) SDL_SetWindowPosition(w, x, y);
        },
        "setLocation");
}

// Gives the last location asked for with setLocation, without asking SDL where the window is now.
// False means none was ever set; show then centres the window.
bool Window::getLocation(int32_t& x, int32_t& y) const {
    std::lock_guard<std::mutex> guard(mLock);
    x = mX;
    y = mY;
    return mPlaced;
}

int32_t Window::getWidth() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mWidth;
}

int32_t Window::getHeight() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mHeight;
}

// When several windows share a title, the one made first is found.
Window* Window::findByTitle(std::string_view title) {
    return findWindow([&](const Window& w) { return w.getTitle() == title; });
}

Window* Window::findByInstance(int32_t instance) {
    return findWindow([&](const Window& w) { return w.mInstance == instance; });
}

// Id 0 asks for the first open window. A closed window has id 0 itself and is passed over, so a
// caller that means one particular window must rule out 0 beforehand.
Window* Window::findById(uint32_t windowId) {
    return findWindow([&](const Window& w) {
        const uint32_t id = w.getWindowId();
        return id != 0 && (windowId == 0 || id == windowId);
    });
}

bool Window::onDisplayThread(const char* caller) const {
    if (Video::isDisplayThread()) return true;
    logLine(CNAME, std::string(caller) + "() called off the display thread; ignored");
    return false;
}

// An open window is left as it is, whatever fullScreen says. There is no thread check of its own
// here: Video::start makes the caller the display thread or refuses when another thread is. Size
// and title are read once at the start, so the window and mPresented agree even if another thread
// sets them meanwhile.
bool Window::show(bool fullScreen) {
    if (mWindow) return true;
    const std::string title = getTitle();
    const int32_t width = getWidth(), height = getHeight();
    // Checked before Video::start, so a refused size leaves no start to give back.
    if (!Picture::isAllowedSize(width, height)) {
        logLine(CNAME, "cannot open \"" + title + "\" at " + std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    int32_t x = 0, y = 0;
    if (!getLocation(x, y)) x = y = SDL_WINDOWPOS_CENTERED;
    if (!Video::start()) return false;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, width, height,
                                          fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!window) {
        logLine(CNAME, "cannot open \"" + title + "\": " + SDL_GetError());
        // Gives back the start counted above; after a success close does that.
        Video::stop();
        return false;
    }
    mWindow = window;
    // Opaque black in the client size. It must be ready before layout, since place divides by its
    // width and height.
    mPresented.reset(width, height, 0xff000000u);
    mHeldBySurface = false;
    mBrightness = 255;
    SDL_AddEventWatch(watchEvent, this);
    {
        std::lock_guard<std::mutex> guard(mLock);
        // From here on other threads see the window as open: setTitle and setLocation post tasks,
        // setSize refuses and findById finds it.
        mWindowId = SDL_GetWindowID(window);
        mFadedOut = false;
        mSuspended = false;
    }
    // Comes after mSuspended is cleared, since repaint draws nothing while suspended.
    layout();
    return true;
}

// Undoes show in the reverse sense: hide the window from other threads, free what SDL holds for
// it, then give the start back. Closing a closed window does nothing, and show can open it again.
void Window::close() {
    if (!onDisplayThread("close") || !mWindow) return;
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Cleared before SDL's window goes, so lookups and setters on other threads already treat
        // it as closed.
        mWindowId = 0;
    }
    if (mCursor) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(mCursor);
        mCursor = nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(mLock);
        mCursorPicture.clear();
    }
    // Removed while the SDL window still exists, so watchEvent does not run for a window that is
    // being destroyed.
    SDL_DelEventWatch(watchEvent, this);
    SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
    // The surface belonged to the SDL window and went with it. Frames held there are not brought
    // back, as mPresented is emptied too.
    mSurface = nullptr;
    mHeldBySurface = false;
    mPresented.clear();
    // Last, because it may quit SDL video, which the calls above still need.
    Video::stop();
}

// True also while the window is faded out or suspended.
bool Window::isShowing() const { return getWindowId() != 0; }

Window* Window::findFocused() {
    if (!Video::isDisplayThread()) return nullptr;
    SDL_Window* focused = SDL_GetKeyboardFocus();
    // No focused window gives 0, which must not reach findById, where it would name the first open
    // window.
    const uint32_t id = focused ? SDL_GetWindowID(focused) : 0;
    return id != 0 ? findById(id) : nullptr;
}

void Window::requestFocus() {
    if (!onDisplayThread("requestFocus") || !mWindow) return;
    if (SDL_SetWindowInputFocus(mWindow) != 0) logLine(CNAME, std::string("cannot give the keyboard to \"") + getTitle() + "\": " + SDL_GetError());
}

uint32_t Window::getWindowId() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mWindowId;
}

// Keeping comes first because it reads mSurface. Setting mSurface to null then makes surface()
// place the view and draw everything again, even when SDL returns the same surface, as it may
// after an exposure.
void Window::layout() {
    keepPresented();
    mSurface = nullptr;
    if (!surface()) logLine(CNAME, std::string("no window surface: ") + SDL_GetError());
}

// Returns the current surface, placing the view anew when SDL has remade it. The address alone
// does not prove it is the same one, since a new surface may land where the freed one was; a new
// surface comes without the userdata mark, so both are compared.
SDL_Surface* Window::surface() {
    SDL_Surface* s = SDL_GetWindowSurface(mWindow);
    if (!s || (s == mSurface && s->userdata == this)) return s;
    // The old surface is gone with its frames. The flag must drop here, or keepPresented would
    // read freed pixels.
    if (mHeldBySurface) {
        logLine(CNAME, "the window surface was remade before its pixels were kept; the last frames show when redrawn");
        mHeldBySurface = false;
    }
    // Marked before place, which repaints and so calls surface() again: the inner call then finds
    // the surface known and returns, instead of placing without end.
    s->userdata = this;
    mSurface = s;
    place(s);
    return s;
}

// A 640x480 picture on a 1920x1080 surface: 1920 * 480 exceeds 1080 * 640, so the height decides.
// The view is 1080 high and 1080 * 640 / 480 = 1440 wide, with its corner at (240, 0). The
// products are 64-bit so that large sizes do not overflow.
void Window::place(SDL_Surface* surface) {
    const int64_t sw = surface->w, sh = surface->h, w = mPresented.getWidth(), h = mPresented.getHeight();
    // The largest rectangle of the picture's shape that fits, centred.
    if (sw * h <= sh * w) {
        mViewW = static_cast<int32_t>(sw);
        mViewH = static_cast<int32_t>(sw * h / w);
    } else {
        mViewH = static_cast<int32_t>(sh);
        mViewW = static_cast<int32_t>(sh * w / h);
    }
    mViewX = static_cast<int32_t>((sw - mViewW) / 2);
    mViewY = static_cast<int32_t>((sh - mViewH) / 2);
    mColumnMap.resize(static_cast<size_t>(mViewW));
    // The picture column that each view column shows, rounded down. With 1440 columns for 640,
    // columns 0 to 2 show picture column 0, 3 and 4 show 1, and the last, 1439, shows 639.
    for (int32_t c = 0; c < mViewW; ++c) mColumnMap[static_cast<size_t>(c)] = static_cast<int32_t>(int64_t(c) * w / mViewW);
    mRow.resize(static_cast<size_t>(mViewW));
    mDirectFormat = directFormat(surface->format->format, mDirectSource, mViewW == w && mViewH == h);
    // Blackens the whole surface, bars included. repaintAll sends just the view, so the update
    // below is what brings the bars to the screen. While suspended, the picture is not drawn and
    // the window stays black until resume.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    repaintAll();
    SDL_UpdateWindowSurface(mWindow);
}

// Brings the whole picture back from the surface into mPresented when present has drawn frames
// directly. It must run before mPresented is read or partly overwritten, before dimmed pixels are
// drawn over the surface, and before SDL makes another surface.
void Window::keepPresented() {
    if (!mHeldBySurface) return;
    mHeldBySurface = false;
    // Only unscaled rows of the picture's channel layout were written into mSurface, which
    // SDL has not freed: it does so only when it makes the next one, in surface(). Their
    // alpha byte is not the picture's, but the screen shows none and nothing here reads it:
    // read as RGB888, they come back opaque.
    const uint8_t* shown = static_cast<const uint8_t*>(mSurface->pixels) + mViewY * mSurface->pitch + mViewX * 4;
    if (SDL_ConvertPixels(mPresented.getWidth(), mPresented.getHeight(), SDL_PIXELFORMAT_RGB888, shown,
                          mSurface->pitch, SDL_PIXELFORMAT_ARGB8888, mPresented.row(0),
                          mPresented.getWidth() * 4) != 0)
        logLine(CNAME, std::string("the frames shown were not kept: ") + SDL_GetError());
    mPresented.markChanged();
}

// SDL calls a watch as the event is being added, before dispatch sees it. That is early enough to
// save the frames, while the old surface still exists; by the time handle runs layout, some other
// call may have had SDL replace it. The thread is tested before mWindow is touched, because a
// watch runs on whichever thread adds the event.
int Window::watchEvent(void* self, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT || event->window.event != SDL_WINDOWEVENT_SIZE_CHANGED) return 1;
    auto* window = static_cast<Window*>(self);
    // SDL's own size changes arrive on the display thread, while it pumps events.
    if (Video::isDisplayThread() && window->mWindow && event->window.windowID == SDL_GetWindowID(window->mWindow))
        window->keepPresented();
    return 1;
}

void Window::repaintAll() { repaint(0, 0, mPresented.getWidth(), mPresented.getHeight()); }

// Draws a rectangle of mPresented, in client pixels, at the current brightness. It tries the
// direct conversion first, then fills with black at brightness 0, and otherwise scales, dims and
// converts row by row. The rectangle must lie within the picture, as present ensures by clipping.
void Window::repaint(int32_t x, int32_t y, int32_t w, int32_t h) {
    keepPresented();
    if (isSuspended() || mViewW <= 0 || mViewH <= 0) return;
    if (repaintDirect(nullptr, x, y, int64_t(x) + w, int64_t(y) + h)) return;
    // This may place the view anew, so the surface rectangle is worked out after it.
    SDL_Surface* surface = this->surface();
    if (!surface) return;
    const int64_t pw = mPresented.getWidth(), ph = mPresented.getHeight();
    // The surface pixels that show the rectangle: every one whose source lies in it.
    const int64_t x0 = (int64_t(x) * mViewW + pw - 1) / pw, x1 = (int64_t(x + w) * mViewW + pw - 1) / pw;
    // Both ends round up, to match mColumnMap. With 1440 columns for 640, picture column 1 runs
    // from ceil(2.25) = 3 to ceil(4.5) = 5, exclusive: columns 3 and 4, the two that the map gives
    // it. Neighbouring rectangles thus meet without gap or overlap.
    const int64_t y0 = (int64_t(y) * mViewH + ph - 1) / ph, y1 = (int64_t(y + h) * mViewH + ph - 1) / ph;
    // In a shrunken view a small rectangle may have no surface pixel of its own.
    if (x0 >= x1 || y0 >= y1) return;
    const int32_t cols = static_cast<int32_t>(x1 - x0);
    const SDL_Rect rect{mViewX + static_cast<int>(x0), mViewY + static_cast<int>(y0), cols, static_cast<int>(y1 - y0)};
    if (mBrightness <= 0) {  // every pixel dimmed to black
        SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurfaceRects(mWindow, &rect, 1);
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
    const int32_t bpp = surface->format->BytesPerPixel;
    for (int64_t row = y0; row < y1; ++row) {
        // Rows are chosen as mColumnMap chooses columns: scaled and rounded down.
        const uint32_t* source = mPresented.row(static_cast<int32_t>(row * ph / mViewH));
        for (int32_t c = 0; c < cols; ++c)
            mRow[static_cast<size_t>(c)] = dim(source[mColumnMap[static_cast<size_t>(x0 + c)]], mBrightness);
        uint8_t* target = pixels + (mViewY + row) * surface->pitch + (mViewX + x0) * bpp;
        SDL_ConvertPixels(cols, 1, SDL_PIXELFORMAT_ARGB8888, mRow.data(), cols * 4, surface->format->format, target,
                          surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurfaceRects(mWindow, &rect, 1);
}

// Copies a rectangle to the surface in one conversion, from fresh or, when that is null, from
// mPresented. True means it is dealt with, an empty rectangle included; false means the caller
// must take the slower way. The rectangle must already be clipped to the picture.
bool Window::repaintDirect(const Picture* fresh, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // The conversion cannot dim, so anything below full brightness is refused. Refusing while
    // suspended sends present on to store the frame in mPresented.
    if (mBrightness < 255 || isSuspended()) return false;
    SDL_Surface* surface = this->surface();
    // surface() may have placed the view and chosen mDirectFormat again, so both are tested after
    // it.
    if (!surface || mDirectFormat == 0 || surface->format->format != mDirectFormat || SDL_MUSTLOCK(surface))
        return false;
    if (x0 >= x1 || y0 >= y1) return true;
    // Unscaled, so surface rows and columns are the picture's shifted by the view's corner:
    // the rectangle is one conversion, which only sets the alpha byte (see directFormat).
    const Picture& from = fresh ? *fresh : mPresented;
    const int64_t cols = x1 - x0;
    uint8_t* target = static_cast<uint8_t*>(surface->pixels) + (mViewY + y0) * surface->pitch + (mViewX + x0) * 4;
    if (SDL_ConvertPixels(static_cast<int>(cols), static_cast<int>(y1 - y0), mDirectSource,
                          from.row(static_cast<int32_t>(y0)) + x0, from.getWidth() * 4, mDirectFormat, target,
                          surface->pitch) != 0)
        return false;
    // The new pixels are now on the surface alone; this saves present a copy into mPresented for
    // each frame until something needs them there.
    if (fresh) mHeldBySurface = true;
    const SDL_Rect rect{mViewX + static_cast<int>(x0), mViewY + static_cast<int>(y0), static_cast<int>(cols),
                        static_cast<int>(y1 - y0)};
    SDL_UpdateWindowSurfaceRects(mWindow, &rect, 1);
    return true;
}

// The rectangle has the same position in source and window. It is clipped to both in 64 bits, so x
// + w cannot overflow: x = -10 with w = 50 leaves columns 0 to 39.
void Window::present(const Picture& source, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!onDisplayThread("present") || !mWindow) return;
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>({int64_t(x) + w, mPresented.getWidth(), source.getWidth()});
    const int64_t bottom = std::min<int64_t>({int64_t(y) + h, mPresented.getHeight(), source.getHeight()});
    if (left >= right || top >= bottom) return;
    // While faded out, frames are stored but not drawn; fadeIn then brings up the latest.
    const bool shown = !isFadedOut();
    if (shown && repaintDirect(&source, left, top, right, bottom)) return;
    // Must come before the copy: otherwise the keepPresented in repaint would write the older
    // surface pixels over the new ones.
    keepPresented();
    for (int64_t row = top; row < bottom; ++row)
        std::copy_n(source.row(static_cast<int32_t>(row)) + left, right - left,
                    mPresented.row(static_cast<int32_t>(row)) + left);
    mPresented.markChanged();
    if (shown)
        repaint(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                static_cast<int32_t>(bottom - top));
}

// Reads what the surface shows rather than mPresented, so fading is included: a faded-out window
// reads as black, and a suspended one as it last looked. The result has the client size even when
// the view is scaled.
bool Window::readPresented(Picture& out) {
    if (!onDisplayThread("readPresented") || !mWindow) return false;
    SDL_Surface* surface = this->surface();
    const int32_t w = mPresented.getWidth(), h = mPresented.getHeight();
    if (!surface || mViewW <= 0 || mViewH <= 0 || !Picture::isAllowedSize(w, h)) return false;
    if (mViewW == w && mViewH == h) {
        // Unscaled: each row of the picture is a run of surface pixels.
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        out.resetForOverwrite(w, h);
        const uint8_t* pixels = static_cast<const uint8_t*>(surface->pixels);
        const int64_t left = int64_t(mViewX) * surface->format->BytesPerPixel;
        for (int32_t row = 0; row < h; ++row) {
            uint32_t* to = out.row(row);
            // A row that cannot be converted is zeroed and, with the alpha set below, reads as
            // opaque black.
            if (SDL_ConvertPixels(w, 1, surface->format->format, pixels + (mViewY + row) * int64_t(surface->pitch) + left,
                                  surface->pitch, SDL_PIXELFORMAT_ARGB8888, to, w * 4) != 0)
                std::fill_n(to, w, 0u);
            for (int32_t col = 0; col < w; ++col) to[col] |= 0xff000000u;
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        out.markChanged();
        return true;
    }
    // Converted once as a whole, so that each client pixel below is a plain lookup. It starts as
    // zeros.
    std::vector<uint32_t> shown(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_ARGB8888, shown.data(), surface->w * 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    out.resetForOverwrite(w, h);
    // The surface pixel at the centre of each client pixel.
    for (int32_t row = 0; row < h; ++row) {
        const int64_t sy = mViewY + (int64_t(2 * row + 1) * mViewH) / (2 * int64_t(h));
        for (int32_t col = 0; col < w; ++col) {
            // For 640 columns shown on 1440 from mViewX 240, client column 1 has its centre at 3 *
            // 1440 / 1280 = 3, so surface column 243 is read, one of the two that show it.
            const int64_t sx = mViewX + (int64_t(2 * col + 1) * mViewW) / (2 * int64_t(w));
            out.row(row)[col] = shown[static_cast<size_t>(sy * surface->w + sx)] | 0xff000000u;
        }
    }
    out.markChanged();
    return true;
}

bool Window::setCursor(const Picture& image, int32_t hotX, int32_t hotY) {
    if (!onDisplayThread("setCursor") || !mWindow) return false;
    {
        // Kept under mLock for getCursor, which other threads may call. An empty image stands for
        // the default cursor.
        std::lock_guard<std::mutex> guard(mLock);
        mCursorPicture = image;
        mCursorHotX = image.isEmpty() ? 0 : hotX;
        mCursorHotY = image.isEmpty() ? 0 : hotY;
    }
    SDL_Cursor* cursor = nullptr;
    if (!image.isEmpty()) {
        // The surface borrows the image's pixels without copying. SDL makes the cursor from it
        // with its own copy, so the surface can be freed at once. The const_cast suits SDL's
        // signature; the pixels are just read.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.pixels().data()),
                                                                  image.getWidth(), image.getHeight(), 32,
                                                                  image.getWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
        cursor = surface ? SDL_CreateColorCursor(surface, hotX, hotY) : nullptr;
        SDL_FreeSurface(surface);
        if (!cursor) {
            logLine(CNAME, std::string("cannot make the cursor: ") + SDL_GetError());
            return false;
        }
    }
    // The new cursor is set before the old one is freed, so the one in use is not taken away. On
    // the failure above, the previous cursor stays. SDL has one current cursor for the program,
    // not one per window.
    SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
    if (mCursor) SDL_FreeCursor(mCursor);
    mCursor = cursor;
    return true;
}

// False while the default cursor is in use; the outputs are then left untouched.
bool Window::getCursor(Picture& image, int32_t& hotX, int32_t& hotY) const {
    std::lock_guard<std::mutex> guard(mLock);
    if (mCursorPicture.isEmpty()) return false;
    image = mCursorPicture;
    hotX = mCursorHotX;
    hotY = mCursorHotY;
    return true;
}

// Repaints the whole picture at each step and ends exactly at to. With no pause it starts at the
// last step, so the brightness jumps there in one repaint. With a pause it blocks the display
// thread for the whole fade, and no events are pumped meanwhile.
void Window::fadeTo(int32_t from, int32_t to) {
    const int32_t pause = mFadeStepMillis.load();
    for (int32_t step = pause > 0 ? 1 : FADE_STEPS; step <= FADE_STEPS; ++step) {
        mBrightness = from + (to - from) * step / FADE_STEPS;
        repaintAll();
        if (pause > 0) SDL_Delay(static_cast<uint32_t>(pause));
    }
}

void Window::fadeOut() {
    if (!onDisplayThread("fadeOut") || !mWindow || isFadedOut()) return;
    // Runs before mLock is taken, because repainting locks mLock itself through isSuspended. The
    // flag set afterwards thus means that the fade has finished.
    fadeTo(255, 0);
    std::lock_guard<std::mutex> guard(mLock);
    mFadedOut = true;
}

void Window::fadeIn() {
    if (!onDisplayThread("fadeIn") || !mWindow || !isFadedOut()) return;
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Cleared before the fade starts, in its own block so that mLock is free again when fadeTo
        // repaints.
        mFadedOut = false;
    }
    fadeTo(0, 255);
}

bool Window::isFadedOut() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mFadedOut;
}

// Stops drawing but not presenting: present goes on storing frames in mPresented, and a fade still
// changes mBrightness. resume then draws the latest state at once.
void Window::suspend() {
    if (!onDisplayThread("suspend") || !mWindow) return;
    std::lock_guard<std::mutex> guard(mLock);
    mSuspended = true;
}

void Window::resume() {
    if (!onDisplayThread("resume") || !mWindow || !isSuspended()) return;
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Must be cleared, and mLock released, before repaintAll, which asks isSuspended and would
        // otherwise draw nothing or lock twice.
        mSuspended = false;
    }
    repaintAll();
}

bool Window::isSuspended() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mSuspended;
}

void Window::addMouseListener(MouseListener* l) {
    std::lock_guard<std::mutex> guard(mLock);
    addTo(mMouseListeners, l);
}
void Window::removeMouseListener(MouseListener* l) {
    std::lock_guard<std::mutex> guard(mLock);
    removeFrom(mMouseListeners, l);
}
void Window::addMouseMotionListener(MouseMotionListener* l) {
    std::lock_guard<std::mutex> guard(mLock);
    addTo(mMotionListeners, l);
}
void Window::removeMouseMotionListener(MouseMotionListener* l) {
    std::lock_guard<std::mutex> guard(mLock);
    removeFrom(mMotionListeners, l);
}
void Window::addKeyListener(KeyListener* l) {
    std::lock_guard<std::mutex> guard(mLock);
    addTo(mKeyListeners, l);
}
void Window::removeKeyListener(KeyListener* l) {
    std::lock_guard<std::mutex> guard(mLock);
    removeFrom(mKeyListeners, l);
}
void Window::addWindowListener(WindowListener* l) {
    std::lock_guard<std::mutex> guard(mLock);
    addTo(mWindowListeners, l);
}
void Window::removeWindowListener(WindowListener* l) {
    std::lock_guard<std::mutex> guard(mLock);
    removeFrom(mWindowListeners, l);
}

// These listeners belong to no single window, so they are kept in the registry under its lock.
// followProgramFocus calls them when the keyboard enters or leaves the program as a whole.
void Window::addFocusListener(WindowListener* l) {
    std::lock_guard<std::mutex> guard(registry().lock);
    addTo(registry().focusListeners, l);
}
void Window::removeFocusListener(WindowListener* l) {
    std::lock_guard<std::mutex> guard(registry().lock);
    removeFrom(registry().focusListeners, l);
}

// Copies the list under mLock so that listeners are called without it and may add or remove
// listeners or call the window. One removed during delivery may still get the current event, so it
// must live until that ends.
template <class L>
std::vector<L*> Window::snapshot(const std::vector<L*>& listeners) const {
    std::lock_guard<std::mutex> guard(mLock);
    return listeners;
}

// Without an open window to match, the event is dropped.
void Window::dispatch(const SDL_Event& event) {
    if (Window* window = findById(windowIdOf(event))) window->handle(event);
}

void Window::handle(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED)) {
        // A new size or lost content needs the view placed and drawn again; these events do not
        // reach the listeners.
        if (mWindow) layout();
        return;
    }
    if (event.type != SDL_MOUSEMOTION && event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP) {
        mTranslator.translate(event, *this);
        return;
    }
    // Pointer positions from window pixels to client pixels.
    SDL_Event mapped = event;
    int32_t& x = event.type == SDL_MOUSEMOTION ? mapped.motion.x : mapped.button.x;
    int32_t& y = event.type == SDL_MOUSEMOTION ? mapped.motion.y : mapped.button.y;
    // A view without area would divide by zero; the position then stays in window pixels.
    if (mViewW > 0 && mViewH > 0) {
        const int64_t fx = (int64_t(x) - mViewX) * mPresented.getWidth(), fy = (int64_t(y) - mViewY) * mPresented.getHeight();
        // Rounds down for negative values too. With mViewX 240 and 1440 columns for 640, x = 243
        // gives 1 and x = 239 gives -1; plain division would give 0 and put a pointer on the bar
        // inside the picture.
        x = static_cast<int32_t>(fx >= 0 ? fx / mViewW : (fx - mViewW + 1) / mViewW);
        y = static_cast<int32_t>(fy >= 0 ? fy / mViewH : (fy - mViewH + 1) / mViewH);
    }
    mTranslator.translate(mapped, *this);
}

void Window::mouseEvent(const MouseEvent& e) {
    // Moves and drags go to the motion listeners alone, the rest to the mouse listeners.
    if (e.id == MouseEvent::MOUSE_MOVED || e.id == MouseEvent::MOUSE_DRAGGED) {
        for (MouseMotionListener* l : snapshot(mMotionListeners))
            e.id == MouseEvent::MOUSE_MOVED ? l->mouseMoved(e) : l->mouseDragged(e);
        return;
    }
    for (MouseListener* l : snapshot(mMouseListeners)) {
        switch (e.id) {
            case MouseEvent::MOUSE_PRESSED: l->mousePressed(e); break;
            case MouseEvent::MOUSE_RELEASED: l->mouseReleased(e); break;
            case MouseEvent::MOUSE_CLICKED: l->mouseClicked(e); break;
            case MouseEvent::MOUSE_ENTERED: l->mouseEntered(e); break;
            case MouseEvent::MOUSE_EXITED: l->mouseExited(e); break;
            default: break;
        }
    }
}

void Window::keyEvent(const KeyEvent& e) {
    for (KeyListener* l : snapshot(mKeyListeners)) {
        switch (e.id) {
            case KeyEvent::KEY_PRESSED: l->keyPressed(e); break;
            case KeyEvent::KEY_RELEASED: l->keyReleased(e); break;
            case KeyEvent::KEY_TYPED: l->keyTyped(e); break;
            default: break;
        }
    }
}

void Window::windowEvent(const WindowEvent& e) {
    // A copy, so that the event can name this window to the listeners.
    WindowEvent event = e;
    event.window = this;
    for (WindowListener* l : snapshot(mWindowListeners)) {
        switch (event.id) {
            case WindowEvent::WINDOW_ACTIVATED: l->windowActivated(event); break;
            case WindowEvent::WINDOW_DEACTIVATED: l->windowDeactivated(event); break;
            case WindowEvent::WINDOW_CLOSING: l->windowClosing(event); break;
            case WindowEvent::WINDOW_ICONIFIED: l->windowIconified(event); break;
            case WindowEvent::WINDOW_DEICONIFIED: l->windowDeiconified(event); break;
            default: break;
        }
    }
    // The window's own listeners have been told by now; the program's focus listeners come after
    // them.
    if (event.id == WindowEvent::WINDOW_ACTIVATED || event.id == WindowEvent::WINDOW_DEACTIVATED)
        followProgramFocus(event);
}

// Tells the focus listeners when the keyboard enters or leaves the program, not when it moves
// between its windows. When it goes from window 1 to window 2, the loss finds the gain of 2
// queued, notes 2 in focusHandedTo and stays silent; the gain then matches the note and is silent
// too. A loss with no such gain queued is reported, and so is the gain that later ends it.
void Window::followProgramFocus(const WindowEvent& event) {
    const uint32_t id = getWindowId();
    const bool gained = event.id == WindowEvent::WINDOW_ACTIVATED;
    // Looked up before the registry is locked, because queuedFocusGain calls findById, which takes
    // the same lock.
    const uint32_t next = gained ? 0 : queuedFocusGain(id);
    std::vector<WindowListener*> listeners;
    {
        std::lock_guard<std::mutex> guard(registry().lock);
        Registry& r = registry();
        const bool withinProgram = gained ? id != 0 && r.focusHandedTo == id : next != 0;
        // A loss notes the window that is next, or 0; a gain clears the note, so it serves for one
        // handover.
        r.focusHandedTo = next;
        if (withinProgram) return;
        // Copied so that the listeners run outside the registry's lock and may look up windows or
        // change the list.
        listeners = r.focusListeners;
    }
    for (WindowListener* l : listeners) gained ? l->windowActivated(event) : l->windowDeactivated(event);
}

}  // namespace platform
