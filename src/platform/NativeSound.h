#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/NativeHandles.h"
#include "platform/SoundFiles.h"

namespace platform {

// A sound object of the native library: the samples of one file, and the mixer channel it
// plays on. Loading keeps the file's name and kind so that a reload reads it again after an
// unload. A sound plays on at most one channel at a time: playing it again restarts it
// there, so stop and isPlaying always concern that one channel.
//
// Gain and loops. play's volume is the product that the program passes (the sound's own
// volume, 100 by default, times the volume it was given); the gain is volume / 100, capped
// at 1 (full mixer volume) and 0 for zero, negative or NaN values. The loop count is the
// play count: 1 plays once, n plays n times, and 0 (or a negative count) repeats until
// stop.
//
// Threads: every operation holds the sound's lock (then the mixer's), so plays, stops and
// unloads from several threads never free samples that the mixer is reading: the channel
// is halted before its samples go, and before the object is freed.
class NativeSound : public NativeObject {
public:
    static constexpr const char* CNAME = "NativeSound";

    NativeSound();
    ~NativeSound() override;

    // The file replaces the samples; false (logged), with the old samples kept, when it
    // cannot be read.
    bool load(const std::string& path, SoundFormat format);
    // Releases the samples, halting the channel first; true when there were samples.
    bool unload();
    // Reads the last loaded file again when the samples were released; true when the
    // samples are in memory afterwards.
    bool reload();
    bool saveWAV(const std::string& path);

    // Without samples, or while the mixer is closed, plays nothing.
    void play(float volume, int32_t loops);
    void stop();
    bool isPlaying();
    // The length of one play in seconds; 0 without samples.
    float getDuration();

    // The mixer's volume (0 .. MIX_MAX_VOLUME) and loop argument for the program's values.
    static int32_t mixerVolumeOf(float volume);
    static int32_t mixerLoopsOf(int32_t loops);

private:
    // With both locks held.
    bool ownsChannel() const;
    void haltChannel();
    bool convertForMixer();
    void releaseChunk();

    std::mutex mLock;
    SoundSamples mSamples;
    std::string mPath;
    SoundFormat mFormat = SoundFormat::WAV;
    bool mHasFile = false;
    // The samples converted to the mixer's output format, for the mixer generation noted.
    std::vector<uint8_t> mConverted;
    Mix_Chunk mChunk{};
    uint32_t mChunkGeneration = 0;
    int32_t mChannel = -1;
};

}  // namespace platform
