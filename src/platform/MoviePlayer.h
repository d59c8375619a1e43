#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class MovieReader;
class NativeScreen;
class Window;

// Plays a movie file (MovieReader) on a native screen and its window, on the display
// thread. Each frame is decoded into the screen's back buffer with its top left at (x, y)
// and that part of the buffer is presented; frame i is due at the start time plus i frame
// periods, and the movie ends one period after its last frame. After every frame's decode
// the player serves the window's events (and goes on serving them while it waits for the
// frame's time), so that a press can switch playback off (NativeScreen::setMovieEnabled):
// the movie stops before its next decode. Every press that the window receives is served,
// also one that gives the window the keyboard (SDL drops such a mouse press outside
// movies), and those that came before playback and were not read yet (the window just
// shown, the file opening). A frame whose successor is already due when it has been
// decoded is not shown, so a slow machine keeps the movie's time rather than its
// every frame. A movie whose decoding falls behind its clock by more than its own length
// and LAG_ALLOWANCE_MILLIS ends there, with one line: the reader's limits bound a movie's
// memory, not the time it takes to decode.
class MoviePlayer {
public:
    static constexpr const char* CNAME = "MoviePlayer";
    static constexpr int64_t LAG_ALLOWANCE_MILLIS = 3000;

    MoviePlayer(std::shared_ptr<NativeScreen> screen, Window& window);
    virtual ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // The number of frames shown: up to the end, up to a corrupt frame (logged), up to
    // the switch-off or up to falling too far behind (logged). -1 when the file is refused
    // (logged) or playback is off.
    int32_t play(const std::string& file, int32_t x, int32_t y);

protected:
    // The time in milliseconds.
    virtual int64_t now();
    // Serves the window's events until the time, or until playback is switched off; those
    // already pending are served even when the time has passed.
    virtual void waitUntil(int64_t time);
    // Decodes the movie's next frame (MovieReader::nextFrame).
    virtual bool decode(MovieReader& movie);
    NativeScreen& screen() { return *mScreen; }

private:
    std::shared_ptr<NativeScreen> mScreen;
    Window& mWindow;
};

}  // namespace platform
