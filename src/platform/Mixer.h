#pragma once

#include <cstdint>
#include <mutex>

namespace platform {

// The one SDL2_mixer output of the program, shared by every audio device object: the first
// open starts SDL's audio and the mixer (44100 Hz, 16-bit stereo, CHANNELS channels), the
// last close halts every channel and shuts both down. No window is needed. A failure to
// open is logged and leaves the mixer closed: the program then plays nothing.
//
// Every call into SDL2_mixer is made under lock(), so that a sound's check of its channel
// and the halt or restart that follows see the same channel state. A caller that holds a
// sound's own lock takes the mixer lock after it, never before.
class Mixer {
public:
    static constexpr const char* CNAME = "Mixer";
    static constexpr int32_t RATE = 44100;
    static constexpr int32_t CHANNELS = 32;

    static Mixer& getInstance();

    // One more user; true when the mixer is open.
    bool open();
    // One user fewer (only after a successful open).
    void close();

    std::mutex& lock() { return mLock; }
    // With the lock held:
    bool isOpen() const { return mUsers > 0; }
    // Changes with every opening, so that a sound knows when its converted samples are stale.
    uint32_t generation() const { return mGeneration; }
    int32_t outputRate() const { return mRate; }
    uint16_t outputFormat() const { return mFormat; }
    int32_t outputChannels() const { return mChannels; }

private:
    Mixer() = default;

    std::mutex mLock;
    int32_t mUsers = 0;
    uint32_t mGeneration = 0;
    int32_t mRate = 0;
    uint16_t mFormat = 0;
    int32_t mChannels = 0;
};

}  // namespace platform
