/*
 * Joins a screen's back buffer to a window. n_init comes first: it makes the back buffer and
 * stores the window instance by which later calls find their window. Updates, adjustments, fades
 * and the cursor go as jobs through onDisplayThread, while n_init and n_showMovie work directly on
 * the calling thread. Updates and adjustments both end in NativeScreen::present, which shows
 * either the plain or the adjusted pixels, with the screen's lock held around it.
 */
#include "platform/NativeScreen.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/Log.h"
#include "platform/MoviePlayer.h"
#include "platform/NativeHandles.h"
#include "platform/PictureFiles.h"
#include "platform/Video.h"
#include "platform/Window.h"

namespace platform {

namespace {

std::shared_ptr<NativeScreen> screenOf(int32_t self, const char* caller) {
    return NativeHandles::getInstance().get<NativeScreen>(self, caller);
}

// Runs f (screen, its window) on the display thread: at once when called there, else when
// it next pumps. The screen stays alive until then; a screen without an open window does
// nothing.
void onDisplayThread(int32_t self, const char* caller, std::function<void(NativeScreen&, Window&)> f) {
    std::shared_ptr<NativeScreen> screen = screenOf(self, caller);
    if (!screen) return;
    Video::post(
        [screen, f = std::move(f)] {
            // The window is looked up when the job runs, not when it is posted, so a window that
            // has gone or stopped showing in between is skipped.
            if (Window* window = Window::findByInstance(screen->getWindowInstance()))
                if (window->isShowing()) f(*screen, *window);
        },
        caller);
}

// Stores the adjustment and shows the whole back buffer afresh through the adjustments.
void adjust(int32_t self, PictureAdjustments::Kind kind, int32_t value, const char* caller) {
    std::shared_ptr<NativeScreen> screen = screenOf(self, caller);
    if (!screen) return;
    {
        // The lock must be released before onDisplayThread: on the display thread the job runs at
        // once and takes this same lock, and a std::mutex locked twice by one thread deadlocks.
        std::lock_guard<std::mutex> guard(screen->getLock());
        if (!screen->getAdjustments().set(kind, value)) return;
    }
    onDisplayThread(self, caller, [](NativeScreen& screen, Window& window) {
        std::lock_guard<std::mutex> guard(screen.getLock());
        // The size is read inside the job, so the rectangle fits the back buffer as it is then,
        // even if n_init has remade it since the value was set.
        screen.present(window, 0, 0, screen.getPicture().getWidth(), screen.getPicture().getHeight());
    });
}

}  // namespace

void NativeScreen::present(Window& window, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (mAdjustments.isNeutral()) {
        window.present(mPicture, x, y, w, h);
        return;
    }
    // The result goes to mAdjusted and the back buffer keeps the colours as drawn, so changing an
    // adjustment later starts from the original pixels instead of adding to the earlier effect.
    mAdjustments.apply(mPicture, x, y, w, h, mAdjusted);
    window.present(mAdjusted, x, y, w, h);
}

int32_t n_screenConstructor() { return NativeHandles::getInstance().add(std::make_shared<NativeScreen>()); }

// Checks the handle, the window and the size before it touches the window, and changes the screen
// only after the window is open at the requested size. A call that answers 0 therefore leaves the
// earlier back buffer, clip, stencil and window instance in place.
int32_t n_init(int32_t self, int32_t instance, int32_t width, int32_t height, int32_t bitsPerPixel, bool fullScreen) {
    std::shared_ptr<NativeScreen> screen = screenOf(self, "n_init");
    if (!screen) return 0;
    Window* window = Window::findByInstance(instance);
    if (!window) {
        logLine(NativeScreen::CNAME, "n_init: no window has instance " + std::to_string(instance));
        return 0;
    }
    if (!Picture::isAllowedSize(width, height)) {
        logLine(NativeScreen::CNAME, "n_init: cannot make a screen of " + std::to_string(width) + "x" +
                                         std::to_string(height));
        return 0;
    }
    // A window already showing keeps its size, and the comparison below then decides: with one
    // open at 800x600, a call for 640x480 answers 0, while a call for 800x600 goes on and makes a
    // fresh back buffer.
    if (!window->isShowing()) window->setSize(width, height);
    if (!window->show(fullScreen)) return 0;
    if (window->getWidth() != width || window->getHeight() != height) {
        logLine(NativeScreen::CNAME, "n_init: the window is already open at another size");
        return 0;
    }
    std::lock_guard<std::mutex> guard(screen->getLock());
    // Opaque black (alpha 255), unlike an image made by n_create, which starts transparent. The
    // clip and stencil belong to the old picture and are reset under the same lock, so no drawing
    // call sees them mixed with the new one.
    screen->getPicture().reset(width, height, 0xff000000u);
    screen->getTarget().resetClip();
    screen->getTarget().clearStencil();
    screen->setWindowInstance(instance);
    return static_cast<int32_t>(window->getWindowId());
}

void n_updateScreen(int32_t self) {
    onDisplayThread(self, "n_updateScreen", [](NativeScreen& screen, Window& window) {
        std::lock_guard<std::mutex> guard(screen.getLock());
        int32_t x = 0, y = 0, w = 0, h = 0;
        // The clip is read when the job runs. If another thread changes the clip between the call
        // and the next pump, the area shown is the new one.
        screen.getTarget().getClip(x, y, w, h);
        screen.present(window, x, y, w, h);
    });
}

bool n_saveScreenShot(int32_t self, const std::string& name) {
    std::shared_ptr<NativeScreen> screen = screenOf(self, "n_saveScreenShot");
    if (!screen) return false;
    Picture shot;
    {
        std::lock_guard<std::mutex> guard(screen->getLock());
        // Copied under the lock and written after it is released, so drawing threads do not wait
        // for the disk.
        shot = screen->getPicture();
    }
    if (shot.isEmpty()) {
        logLine(NativeScreen::CNAME, "n_saveScreenShot: the screen is not open");
        return false;
    }
    return savePictureFile(name + ".tga", PictureFormat::TARGA, shot);
}

void n_setCursor(int32_t self, int32_t image, int32_t x, int32_t y) {
    // No image: the platform's own pointer again.
    Picture picture;
    if (image != 0) {
        // Asks for any surface, so a screen's handle works as well as an image's. A refused handle
        // returns before a job is posted, and the pointer stays as it is.
        std::shared_ptr<NativeSurface> source = NativeHandles::getInstance().get<NativeSurface>(image, "n_setCursor");
        if (!source) return;
        std::lock_guard<std::mutex> guard(source->getLock());
        // The job carries its own copy of the pixels, so the source may be redrawn or destroyed
        // before the display thread gets to it.
        picture = source->getPicture();
    }
    onDisplayThread(self, "n_setCursor", [picture = std::move(picture), x, y](NativeScreen&, Window& window) {
        window.setCursor(picture, x, y);
    });
}

void n_drawCursor(int32_t) {}

void n_fadeOut(int32_t self) {
    onDisplayThread(self, "n_fadeOut", [](NativeScreen&, Window& window) { window.fadeOut(); });
}

void n_fadeIn(int32_t self) {
    onDisplayThread(self, "n_fadeIn", [](NativeScreen&, Window& window) { window.fadeIn(); });
}

void n_suspend(int32_t self) {
    onDisplayThread(self, "n_suspend", [](NativeScreen&, Window& window) { window.suspend(); });
}

void n_resume(int32_t self) {
    onDisplayThread(self, "n_resume", [](NativeScreen&, Window& window) { window.resume(); });
}

// Takes no screen lock, as the flag is atomic; another thread can switch playback off while
// n_showMovie is busy on the display thread. An unknown handle answers 0, the same as "was off".
int32_t n_enableMovie(int32_t self, bool on) {
    std::shared_ptr<NativeScreen> screen = screenOf(self, "n_enableMovie");
    if (!screen) return 0;
    const bool was = screen->isMovieEnabled();
    screen->setMovieEnabled(on);
    return was ? 1 : 0;
}

int32_t n_showMovie(int32_t self, const std::string& file, int32_t x, int32_t y) {
    std::shared_ptr<NativeScreen> screen = screenOf(self, "n_showMovie");
    if (!screen) return -1;
    Window* window = Window::findByInstance(screen->getWindowInstance());
    // Refused on another thread instead of posted as a job, because the caller waits for the frame
    // count.
    if (!Video::isDisplayThread() || !window || !window->isShowing()) {
        logLine(NativeScreen::CNAME, "n_showMovie: the screen is not open on this thread; " + file + " not played");
        return -1;
    }
    // The player is given the shared pointer, so the screen outlives a destroy of its handle
    // during playback. No screen lock is held here while the movie runs.
    MoviePlayer player(screen, *window);
    return player.play(file, x, y);
}

void n_setBrightness(int32_t self, int32_t v) { adjust(self, PictureAdjustments::BRIGHTNESS, v, "n_setBrightness"); }
void n_setContrast(int32_t self, int32_t v) { adjust(self, PictureAdjustments::CONTRAST, v, "n_setContrast"); }
void n_setHue(int32_t self, int32_t v) { adjust(self, PictureAdjustments::HUE, v, "n_setHue"); }
void n_setSaturation(int32_t self, int32_t v) { adjust(self, PictureAdjustments::SATURATION, v, "n_setSaturation"); }
void n_setSharpness(int32_t self, int32_t v) { adjust(self, PictureAdjustments::SHARPNESS, v, "n_setSharpness"); }
void n_setGamma(int32_t self, int32_t v) { adjust(self, PictureAdjustments::GAMMA, v, "n_setGamma"); }
void n_compilePlatformUpdate(int32_t) {}

int32_t n_getHWND(const std::string& title) {
    Window* window = Window::findByTitle(title);
    if (!window || !Video::canStart()) return 0;
    return window->getInstance();
}

int32_t n_getHINSTANCE(int32_t hwnd) {
    if (hwnd <= 0) return 0;
    // Instance numbers are tried before SDL ids, and the two can coincide: if one window has
    // instance 2 and another has SDL id 2, the value 2 means the first.
    if (Window* window = Window::findByInstance(hwnd)) return window->getInstance();
    if (Window* window = Window::findById(static_cast<uint32_t>(hwnd))) return window->getInstance();
    return 0;
}

void n_monitorSystem() {}

}  // namespace platform
