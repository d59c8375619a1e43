#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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
        if (firstSound() < 0) return 0.0;
        double sum = 0.0;
        for (int64_t i = 2 * firstSound(); i <= 2 * lastSound() + 1; ++i) sum += std::abs(int32_t{samples[i]});
        return sum / static_cast<double>(2 * soundSpan());
    }
};

inline DiskOutput readDiskOutput(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DiskOutput out;
    out.samples.resize(bytes.size() / 2);
    for (size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                              (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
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

// Waits until the disk driver's output, as written so far, satisfies the condition (at most
// 10 s): the device writes it at the pace of playback, a buffer every few tens of
// milliseconds, so the file is read again only as often.
inline bool outputComes(const std::filesystem::path& file, const std::function<bool(const DiskOutput&)>& condition) {
    return waitFor([&] { return condition(readDiskOutput(file)); }, 10000, 20);
}

// Waits until the output holds sound followed by at least that many silent frames: what was
// played has been written out.
inline bool silenceFollowsSound(const std::filesystem::path& file, int64_t frames = 1000) {
    return outputComes(file, [frames](const DiskOutput& out) {
        return out.lastSound() >= 0 && out.frames() - out.lastSound() > frames;
    });
}

}  // namespace test
