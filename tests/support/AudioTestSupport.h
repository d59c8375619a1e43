#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Mixer.h"
#include "platform/SoundFiles.h"
#include "support/HeldAudioDevice.h"

namespace test {

// Chooses SDL's audio driver before the sound output opens: "dummy" plays into nothing,
// "disk" writes the mixed output, raw, to the file given. Every opening of the output reads
// these again, so a test sets them before it opens a device; a device held open between
// screen cases (HeldAudioDevice) is let go here.
inline void useAudioDriver(const char* driver, const std::string& diskFile = "") {
    HeldAudioDevice::release();
    setenv("SDL_AUDIODRIVER", driver, 1);
    if (!diskFile.empty()) setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
}

// A square tone alternating between low and high every 25 frames, never 0, so that the
// played length can be read off the output.
inline platform::SoundSamples tone(int32_t rate, int32_t channels, int32_t frames, int16_t low = 4000,
                                   int16_t high = 12000) {
    platform::SoundSamples s;
    s.rate = rate;
    s.channels = channels;
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c) s.samples.push_back((f / 25) % 2 ? high : low);
    return s;
}

// A fresh folder for one test's files.
inline std::filesystem::path freshDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("tarvel_audio_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What the disk driver wrote: 16-bit stereo frames (the mixer's output format).
struct DiskOutput {
    std::vector<int16_t> samples;
    int64_t frames() const { return static_cast<int64_t>(samples.size() / 2); }
    int64_t firstSound() const {
        for (size_t i = 0; i < samples.size(); ++i)
            if (samples[i]) return static_cast<int64_t>(i / 2);
        return -1;
    }
    int64_t lastSound() const {
        for (size_t i = samples.size(); i-- > 0;)
            if (samples[i]) return static_cast<int64_t>(i / 2);
        return -1;
    }
    // Frames from the first to the last that is not silent.
    int64_t soundSpan() const { return firstSound() < 0 ? 0 : lastSound() - firstSound() + 1; }
    // Frames with sound in either channel.
    int64_t soundFrames() const {
        int64_t n = 0;
        for (size_t i = 0; i + 1 < samples.size(); i += 2) n += (samples[i] || samples[i + 1]) ? 1 : 0;
        return n;
    }
    // The mean absolute sample from the first sound to the last.
    double meanLevel() const {
        const int64_t first = firstSound();
        const int64_t last = lastSound();
        if (first < 0) return 0.0;
        double sum = 0.0;
        for (int64_t i = 2 * first; i <= 2 * last + 1; ++i) sum += std::abs(int32_t{samples[i]});
        return sum / static_cast<double>(2 * (last - first + 1));
    }
};

// Adds to out what the file holds past the frames that out already has, up to the size the
// file had when the call began: a read of the output that the device is still writing ends
// however fast the file grows, and a wait that reads it again and again reads each byte once.
inline void readMoreDiskOutput(const std::filesystem::path& file, DiskOutput& out) {
    constexpr uintmax_t frameBytes = 2 * sizeof(int16_t);
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    const uintmax_t have = out.samples.size() * sizeof(int16_t);
    if (error || size < have + frameBytes) return;
    std::vector<char> bytes((size - have) / frameBytes * frameBytes);
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(have));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const size_t got = static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)) / frameBytes * frameBytes;
    const size_t first = out.samples.size();
    out.samples.resize(first + got / 2);
    for (size_t i = 0; i < got / 2; ++i)
        out.samples[first + i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                                      (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
}

inline DiskOutput readDiskOutput(const std::filesystem::path& file) {
    DiskOutput out;
    readMoreDiskOutput(file, out);
    return out;
}

// Polls every pollMillis until the condition holds or the time is up; the condition's last
// answer.
inline bool waitFor(const std::function<bool()>& condition, int32_t millis, int32_t pollMillis = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMillis));
    }
    return true;
}

inline void sleepMillis(int32_t millis) { std::this_thread::sleep_for(std::chrono::milliseconds(millis)); }

// Waits until the disk driver's output satisfies the condition, or until the device has
// written 10 s of playback more without it. The bound is the output's own length, not the
// clock: on a loaded machine the device's thread and the test's may each wait long for a
// core, and the output then comes late, or the test reads it late, all at once. The clock
// ends the wait only when the output has stopped: a minute without a frame written. The
// device writes a buffer every few tens of milliseconds, so the file is read again only as
// often, each time from where the last read ended.
inline bool outputComes(const std::filesystem::path& file, const std::function<bool(const DiskOutput&)>& condition) {
    constexpr int64_t moreFrames = 10 * platform::Mixer::RATE;
    constexpr auto stalled = std::chrono::minutes(1);
    DiskOutput out;
    readMoreDiskOutput(file, out);
    const int64_t limit = out.frames() + moreFrames;
    int64_t written = out.frames();
    auto lastWritten = std::chrono::steady_clock::now();
    while (!condition(out)) {
        if (out.frames() >= limit || std::chrono::steady_clock::now() - lastWritten > stalled) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        readMoreDiskOutput(file, out);
        if (out.frames() > written) {
            written = out.frames();
            lastWritten = std::chrono::steady_clock::now();
        }
    }
    return true;
}

// Waits until the output holds sound followed by at least that many silent frames: what was
// played has been written out.
inline bool silenceFollowsSound(const std::filesystem::path& file, int64_t frames = 1000) {
    return outputComes(file, [frames](const DiskOutput& out) {
        return out.lastSound() >= 0 && out.frames() - out.lastSound() > frames;
    });
}

}  // namespace test
