/*
 * Plays a file's samples through SDL_mixer. load fills mSamples; play converts them to the mixer's
 * format in mConverted, points mChunk at that buffer and starts a channel, reusing the conversion
 * while the mixer generation stays the same. The sound's lock is taken before the mixer's, and
 * this order must be kept to avoid deadlock. releaseChunk takes the mixer's lock itself, so its
 * callers hold just the sound's.
 */
#include "platform/NativeSound.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "platform/Mixer.h"

namespace platform {

NativeSound::NativeSound() = default;

NativeSound::~NativeSound() {
    std::lock_guard<std::mutex> guard(mLock);
    releaseChunk();
}

int32_t NativeSound::mixerVolumeOf(float volume) {
    // Written as a negated test so that NaN, which fails every comparison, also gives 0. With
    // MIX_MAX_VOLUME at 128, a volume of 50 gives 64 and 33 gives 42 (42.24 rounded).
    if (!(volume > 0.0f)) return 0;
    if (volume >= 100.0f) return MIX_MAX_VOLUME;
    return static_cast<int32_t>(std::lround(volume / 100.0f * MIX_MAX_VOLUME));
}

// SDL_mixer counts the repeats after the first play, and -1 means endless: 1 becomes 0, 3 becomes
// 2, 0 becomes -1.
int32_t NativeSound::mixerLoopsOf(int32_t loops) { return loops >= 1 ? loops - 1 : -1; }

bool NativeSound::load(const std::string& path, SoundFormat format) {
    std::lock_guard<std::mutex> guard(mLock);
    SoundSamples samples;
    if (!loadSoundFile(path, format, samples)) return false;
    // Comes after the read has succeeded, so a failed load leaves a playing sound undisturbed.
    // Dropping the converted copy makes the next play convert the new samples.
    releaseChunk();
    mSamples = std::move(samples);
    mPath = path;
    mFormat = format;
    mHasFile = true;
    return true;
}

bool NativeSound::unload() {
    std::lock_guard<std::mutex> guard(mLock);
    releaseChunk();
    const bool had = !mSamples.samples.empty();
    mSamples = SoundSamples();
    return had;
}

bool NativeSound::reload() {
    std::lock_guard<std::mutex> guard(mLock);
    if (!mSamples.samples.empty()) return true;
    if (!mHasFile) return false;
    return loadSoundFile(mPath, mFormat, mSamples);
}

bool NativeSound::saveWAV(const std::string& path) {
    std::lock_guard<std::mutex> guard(mLock);
    if (mSamples.samples.empty()) {
        logLine(CNAME, path + ": no samples to write");
        return false;
    }
    return saveWAVFile(path, mSamples);
}

void NativeSound::play(float volume, int32_t loops) {
    std::lock_guard<std::mutex> guard(mLock);
    if (mSamples.samples.empty()) return;
    Mixer& mixer = Mixer::getInstance();
    std::lock_guard<std::mutex> mixerGuard(mixer.lock());
    if (!mixer.isOpen()) return;
    // A new mixer generation may have another output format, so samples converted for an earlier
    // one are converted again.
    if (mConverted.empty() || mChunkGeneration != mixer.generation()) {
        if (!convertForMixer()) return;
    }
    Mix_VolumeChunk(&mChunk, mixerVolumeOf(volume));
    // Naming the channel still owned restarts the sound there; -1 takes the first free one. A
    // failure stores -1 in mChannel, so the sound then owns no channel.
    const int32_t channel = Mix_PlayChannel(ownsChannel() ? mChannel : -1, &mChunk, mixerLoopsOf(loops));
    if (channel < 0) logLine(CNAME, std::string("no free mixer channel: ") + Mix_GetError());
    mChannel = channel;
}

void NativeSound::stop() {
    std::lock_guard<std::mutex> guard(mLock);
    std::lock_guard<std::mutex> mixerGuard(Mixer::getInstance().lock());
    haltChannel();
}

bool NativeSound::isPlaying() {
    std::lock_guard<std::mutex> guard(mLock);
    std::lock_guard<std::mutex> mixerGuard(Mixer::getInstance().lock());
    return ownsChannel();
}

float NativeSound::getDuration() {
    std::lock_guard<std::mutex> guard(mLock);
    return mSamples.seconds();
}

bool NativeSound::ownsChannel() const {
    // A channel that ended may since have been given to another sound; it is ours only while
    // it still plays our samples. Channels are started only under the mixer lock, so the
    // answer holds until the lock is released.
    return mChannel >= 0 && !mConverted.empty() && Mixer::getInstance().isOpen() && Mix_Playing(mChannel) &&
           Mix_GetChunk(mChannel) == &mChunk;
}

void NativeSound::haltChannel() {
    if (ownsChannel()) Mix_HaltChannel(mChannel);
    mChannel = -1;
}

bool NativeSound::convertForMixer() {
    const Mixer& mixer = Mixer::getInstance();
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(mSamples.channels), mSamples.rate,
                          mixer.outputFormat(), static_cast<Uint8>(mixer.outputChannels()), mixer.outputRate()) < 0) {
        logLine(CNAME, mPath + ": cannot be converted for the mixer: " + SDL_GetError());
        return false;
    }
    const size_t bytes = mSamples.samples.size() * sizeof(int16_t);
    // SDL converts in place, and the data can grow on the way by up to len_mult, so the whole room
    // is reserved first. len_cvt then gives the real length.
    std::vector<uint8_t> buffer(bytes * static_cast<size_t>(cvt.len_mult));
    std::memcpy(buffer.data(), mSamples.samples.data(), bytes);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        logLine(CNAME, mPath + ": cannot be converted for the mixer: " + SDL_GetError());
        return false;
    }
    buffer.resize(cvt.needed ? static_cast<size_t>(cvt.len_cvt) : bytes);
    if (buffer.empty()) return false;
    // The old samples may only go once no channel plays them.
    haltChannel();
    mConverted = std::move(buffer);
    mChunk = Mix_Chunk{};
    // Marks the memory as not the mixer's to free: mConverted owns it, and must not be resized
    // while a channel plays mChunk.
    mChunk.allocated = 0;
    mChunk.abuf = mConverted.data();
    mChunk.alen = static_cast<Uint32>(mConverted.size());
    mChunk.volume = MIX_MAX_VOLUME;
    mChunkGeneration = mixer.generation();
    return true;
}

void NativeSound::releaseChunk() {
    // Callers must not hold the mixer's lock already, as it is a plain std::mutex. The channel is
    // halted before the buffer it reads is freed.
    std::lock_guard<std::mutex> mixerGuard(Mixer::getInstance().lock());
    haltChannel();
    mConverted.clear();
    mConverted.shrink_to_fit();
    mChunk = Mix_Chunk{};
}

}  // namespace platform
