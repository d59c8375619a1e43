#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/NativeSurface.h"
#include "platform/PictureAdjustments.h"

namespace platform {

class Window;

// The native library's screen: a back buffer that the drawing natives (NativeGraphics.h)
// draw into like any surface, shown in a window of the windowing layer (Window). The
// back buffer has the window's client size and starts black; n_updateScreen copies the
// current clip area of it to the window, through the picture adjustments. The screen also
// plays movies into its back buffer and window (n_showMovie).
//
// Window handles. n_getHWND finds a window by its title and answers its instance number
// (see Window), which also serves as the instance handle; n_init opens that window and
// answers its SDL window id, the handle of the open window. Both are 0 when there is no
// such window or SDL video cannot start.
//
// Threads. n_init makes the calling thread the display thread (see Video), which draws
// and presents the frames. What reaches the window from another thread (an update, the
// cursor, fades, suspend, resume) is handed to the display thread and runs when it next
// pumps its events; SDL video is never used on two threads. The back buffer is guarded by
// the surface's lock like every surface's; a screen shot reads it under that lock on the
// calling thread.
class NativeScreen : public NativeSurface {
public:
    static constexpr const char* CNAME = "NativeScreen";

    // The instance number of the window shown; 0 before n_init.
    int32_t getWindowInstance() const { return mInstance; }
    void setWindowInstance(int32_t instance) { mInstance = instance; }

    // Movie playback switched on or off (any thread); a playing movie stops before its
    // next frame once it is off.
    void setMovieEnabled(bool on) { mMovieEnabled.store(on); }
    bool isMovieEnabled() const { return mMovieEnabled.load(); }

    // The picture adjustments; the caller holds the lock.
    PictureAdjustments& getAdjustments() { return mAdjustments; }
    // Display thread, the lock held: shows the rectangle of the back buffer in the window,
    // through the picture adjustments.
    void present(Window& window, int32_t x, int32_t y, int32_t w, int32_t h);

private:
    int32_t mInstance = 0;
    std::atomic<bool> mMovieEnabled{false};
    PictureAdjustments mAdjustments;
    // The adjusted pixels presented while an adjustment is not neutral.
    Picture mAdjusted;
};

int32_t n_screenConstructor();
// Opens the window of the instance handle at width x height (full screen: filling the
// desktop, the picture scaled) and makes the back buffer, black; the depth is not used
// (pixels are 32-bit). The SDL window id, or 0 (logged) when the window is unknown, the
// size is not allowed or SDL video cannot open it.
int32_t n_init(int32_t self, int32_t instance, int32_t width, int32_t height, int32_t bitsPerPixel, bool fullScreen);
// Shows the current clip area of the back buffer.
void n_updateScreen(int32_t self);
// Writes the back buffer as a Targa file named name + ".tga"; false (logged) when it
// cannot be written.
bool n_saveScreenShot(int32_t self, const std::string& name);
// The image's current picture becomes the mouse pointer, its hot spot at (x, y); image 0
// gives the platform's own pointer back.
void n_setCursor(int32_t self, int32_t image, int32_t x, int32_t y);
// The pointer is the platform's own: nothing to draw.
void n_drawCursor(int32_t self);
// Dims the screen to black, where it stays (updates unseen) until n_fadeIn.
void n_fadeOut(int32_t self);
void n_fadeIn(int32_t self);
// Holds what the screen shows until n_resume, which shows the current picture.
void n_suspend(int32_t self);
void n_resume(int32_t self);
// Movie playback on or off (any thread); the earlier state, 1 on, 0 off.
int32_t n_enableMovie(int32_t self, bool on);
// Display thread: plays the movie file with its top left at (x, y) on the back buffer and
// the window (MoviePlayer) while playback is on, and returns once it ends, playback is
// switched off or its decoding falls too far behind its clock (logged). The number of
// frames shown; -1 (logged) when the file is refused or the screen is not open here.
int32_t n_showMovie(int32_t self, const std::string& file, int32_t x, int32_t y);
// The picture adjustments (PictureAdjustments: their ranges, neutral values and effects);
// the screen shows its picture afresh through them.
void n_setBrightness(int32_t self, int32_t value);
void n_setContrast(int32_t self, int32_t value);
void n_setHue(int32_t self, int32_t value);
void n_setSaturation(int32_t self, int32_t value);
void n_setSharpness(int32_t self, int32_t value);
void n_setGamma(int32_t self, int32_t value);
void n_compilePlatformUpdate(int32_t self);

// The main window's handles (no screen handle). n_getHWND: the instance number of the
// first window with that title when SDL video can start, else 0. n_getHINSTANCE: the
// instance number of the window of that handle (an instance number or an open window's
// SDL id), else 0.
int32_t n_getHWND(const std::string& title);
int32_t n_getHINSTANCE(int32_t hwnd);
// Nothing to watch.
void n_monitorSystem();

}  // namespace platform
