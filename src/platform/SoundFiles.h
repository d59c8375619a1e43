#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// A decoded sound: signed 16-bit samples, interleaved by channel (left first), at a rate in
// frames per second. Every sound read or written has 1 or 2 channels, a rate within
// MIN_SOUND_RATE .. MAX_SOUND_RATE and 1 .. MAX_SOUND_SECONDS x rate frames.
struct SoundSamples {
    int32_t rate = 0;
    int32_t channels = 0;
    std::vector<int16_t> samples;

    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
    // The length of one play in seconds.
    float seconds() const { return rate > 0 ? static_cast<float>(static_cast<double>(frames()) / rate) : 0.0f; }
};

enum class SoundFormat : int32_t { WAV = 0, AU = 1 };

constexpr size_t MAX_SOUND_FILE_BYTES = size_t(64) * 1024 * 1024;
constexpr int32_t MIN_SOUND_RATE = 1000;
constexpr int32_t MAX_SOUND_RATE = 192000;
constexpr int32_t MAX_SOUND_SECONDS = 300;

// Sound files. Decoders check every header value against the bytes present and the limits
// above; a refusal logs one line naming the source and the reason and returns false with
// the sound untouched.
//
// AU (the ".snd" layout): six big-endian 32-bit words: the magic ".snd", the offset of the
// samples (at least 24; an annotation fills the gap), their byte count (0xFFFFFFFF: up to
// the end of the file), the encoding (1: 8-bit mu-law, 2: 8-bit signed linear, 3: 16-bit
// signed big-endian linear; no other), the rate and the channel count. The samples must lie
// within the file; a trailing part of a frame is dropped.
//
// WAV: a RIFF "WAVE" file of chunks, each an id and a little-endian size, padded to even
// length. The "fmt " chunk must say uncompressed PCM of 8 (unsigned) or 16 (signed) bits
// with a consistent block size; the "data" chunk must lie within the file and hold whole
// frames. After these checks SDL decodes the file.
bool decodeAU(std::span<const uint8_t> bytes, SoundSamples& out, const std::string& source);
bool decodeWAV(std::span<const uint8_t> bytes, SoundSamples& out, const std::string& source);

// A 16-bit PCM WAV file of the sound (a 44-byte header, then the samples); empty (logged)
// for a sound outside the limits.
std::vector<uint8_t> encodeWAV(const SoundSamples& sound);

// Reads the file at path (at most MAX_SOUND_FILE_BYTES) and decodes it; false, logged, with
// the sound untouched on any failure.
bool loadSoundFile(const std::string& path, SoundFormat format, SoundSamples& out);
// Writes a WAV file through a temporary file that replaces path only once it is whole;
// false, logged, on any failure (the old file is kept).
bool saveWAVFile(const std::string& path, const SoundSamples& sound);

}  // namespace platform
