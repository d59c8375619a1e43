/*
 * open and close count users under the lock, and only the first and the last of them touch SDL.
 * mUsers is set at the very end of a first open, so after a failure it is still 0 and the next
 * open tries again.
 */
#include "platform/Mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#include "platform/Log.h"

namespace platform {

Mixer& Mixer::getInstance() {
    static Mixer instance;
    return instance;
}

bool Mixer::open() {
    std::lock_guard<std::mutex> guard(mLock);
    if (mUsers > 0) {
        ++mUsers;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLine(CNAME, std::string("no audio output, the game goes on silent: ") + SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(RATE, AUDIO_S16SYS, 2, 1024) != 0) {
        logLine(CNAME, std::string("the mixer did not open, the game goes on silent: ") + Mix_GetError());
        // Undoes the audio start above, since no close will follow a failed open.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(CHANNELS);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The device may run at another rate or channel count than requested, so the actual values are
    // kept.
    Mix_QuerySpec(&rate, &format, &channels);
    mRate = rate;
    mFormat = format;
    mChannels = channels;
    ++mGeneration;
    mUsers = 1;
    return true;
}

void Mixer::close() {
    std::lock_guard<std::mutex> guard(mLock);
    if (mUsers == 0 || --mUsers > 0) return;
    // -1 stands for all channels.
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform
