#include "platform/MoviePlayer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Log.h"
#include "platform/MovieReader.h"
#include "platform/NativeScreen.h"
#include "platform/Video.h"
#include "platform/Window.h"

namespace platform {

namespace {

// SDL's X11 driver drops a mouse press that it reads within a few milliseconds of reading
// the window's gain of the keyboard, as the press that activated the window. It goes by
// when it reads the two, not by when they came, so a press made before the player first
// served the window's events (the window just shown, the movie opening or decoding its
// first frame) came with the window's first activation and was dropped, and so was the
// press that gave the window the keyboard back from another program: the movie went on.
// While a movie plays every press is taken; SDL's own setting comes back afterwards.
class EveryPressTaken {
public:
    EveryPressTaken() {
        if (const char* before = SDL_GetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH)) mBefore = before;
        SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1", SDL_HINT_OVERRIDE);
    }
    ~EveryPressTaken() {
        SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, mBefore ? mBefore->c_str() : nullptr,
                                SDL_HINT_OVERRIDE);
    }
    EveryPressTaken(const EveryPressTaken&) = delete;
    EveryPressTaken& operator=(const EveryPressTaken&) = delete;

private:
    std::optional<std::string> mBefore;
};

}  // namespace

MoviePlayer::MoviePlayer(std::shared_ptr<NativeScreen> screen, Window& window)
    : mScreen(std::move(screen)), mWindow(window) {}

MoviePlayer::~MoviePlayer() = default;

int64_t MoviePlayer::now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void MoviePlayer::waitUntil(int64_t time) {
    Video::pumpEvents();
    for (int64_t left = time - now(); left > 0 && mScreen->isMovieEnabled(); left = time - now())
        Video::waitEvents(static_cast<int32_t>(std::min<int64_t>(left, 1000)));
}

bool MoviePlayer::decode(MovieReader& movie) { return movie.nextFrame(); }

int32_t MoviePlayer::play(const std::string& file, int32_t x, int32_t y) {
    if (!mScreen->isMovieEnabled()) return -1;
    const EveryPressTaken presses;
    MovieReader movie;
    if (!movie.open(file)) return -1;
    const int64_t micros = movie.getFrameMicros();
    const int32_t frames = movie.getFrameCount();
    const auto due = [&, start = now()](int32_t frame) { return start + frame * micros / 1000; };
    const int64_t lagLimit = due(frames) - due(0) + LAG_ALLOWANCE_MILLIS;
    int32_t shown = 0;
    while (mScreen->isMovieEnabled() && decode(movie)) {
        const int32_t frame = movie.getNextFrame() - 1;
        const int64_t decoded = now();
        if (const int64_t lag = decoded - due(frame); lag > lagLimit) {
            logLine(CNAME, file + ": frame " + std::to_string(frame) + " of " + std::to_string(frames) + " decoded " +
                               std::to_string(lag) + " ms behind the movie's clock; the movie ends here");
            return shown;
        }
        if (frame + 1 < frames && decoded >= due(frame + 1)) {
            // Passed over, but a press still ends the movie before the next decode.
            Video::pumpEvents();
            continue;
        }
        waitUntil(due(frame));
        if (!mScreen->isMovieEnabled()) break;
        const Picture& picture = movie.getFrame();
        std::lock_guard<std::mutex> guard(mScreen->getLock());
        Picture& back = mScreen->getPicture();
        const int32_t left = std::max(x, 0), top = std::max(y, 0);
        const int32_t right = static_cast<int32_t>(std::min<int64_t>(int64_t(x) + picture.getWidth(), back.getWidth()));
        const int32_t bottom = static_cast<int32_t>(std::min<int64_t>(int64_t(y) + picture.getHeight(), back.getHeight()));
        if (left >= right || top >= bottom) continue;
        for (int32_t row = top; row < bottom; ++row)
            std::copy_n(picture.row(row - y) + (left - x), right - left, back.row(row) + left);
        back.markChanged();
        mScreen->present(mWindow, left, top, right - left, bottom - top);
        ++shown;
    }
    if (!movie.hasFailed()) waitUntil(due(frames));
    return shown;
}

}  // namespace platform
