/*
 * Converts AU and WAV sounds to interleaved 16-bit samples, and writes such samples back as WAV.
 * AU is decoded here by hand; for WAV the header is checked first, SDL decodes the bytes, and its
 * result is compared with that header. Both directions pass through checkShape, so they share the
 * same limits on channels, rate and length. A failure is logged with the name of its source and
 * answered with false, or with an empty vector by encodeWAV. A decoder assigns its output only
 * after everything has succeeded, so a refused file leaves the caller's sound as it was.
 */
#include "platform/SoundFiles.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/Log.h"
#include "platform/Riff.h"
#include "platform/Streams.h"

namespace platform {

namespace {

constexpr const char* CNAME = "SoundFiles";
constexpr size_t AU_HEADER_BYTES = 24;
constexpr uint32_t AU_MAGIC = 0x2e736e64;  // ".snd"
constexpr uint32_t AU_SIZE_UNKNOWN = 0xFFFFFFFF;
constexpr uint32_t AU_MULAW_8 = 1, AU_LINEAR_8 = 2, AU_LINEAR_16 = 3;
// 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header.
constexpr size_t WAV_HEADER_BYTES = 44;

// Returning false lets a check log its reason and fail in a single return statement.
bool refuse(const std::string& source, const std::string& reason) {
    logLine(CNAME, source + ": " + reason);
    return false;
}

// AU fields are big-endian, unlike those of RIFF. The casts keep a high byte of 0x80 or more from
// being shifted into the sign bit of an int.
uint32_t be32(std::span<const uint8_t> b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
using riff::le16;
using riff::le32;
using riff::putId;
using riff::putLe16;
using riff::putLe32;

// The shape shared by both formats: channels, rate and the number of frames.
bool checkShape(int64_t channels, int64_t rate, int64_t frames, const std::string& source) {
    if (channels < 1 || channels > 2)
        return refuse(source, "declares " + std::to_string(channels) + " channels (1 or 2 allowed)");
    if (rate < MIN_SOUND_RATE || rate > MAX_SOUND_RATE)
        return refuse(source, "declares a rate of " + std::to_string(rate) + " Hz (allowed: " +
                                  std::to_string(MIN_SOUND_RATE) + " .. " + std::to_string(MAX_SOUND_RATE) + ")");
    if (frames < 1) return refuse(source, "holds no samples");
    // Frames are compared with seconds times rate in 64 bits, so no division rounds the limit; a
    // sound of exactly the maximum length passes.
    if (frames > int64_t(MAX_SOUND_SECONDS) * rate)
        return refuse(source, "is longer than " + std::to_string(MAX_SOUND_SECONDS) + " seconds");
    return true;
}

// G.711 mu-law expansion to 16 bits.
int16_t expandMuLaw(uint8_t code) {
    // Mu-law codes are stored with all bits inverted.
    const uint8_t u = static_cast<uint8_t>(~code);
    // The low four bits are the step, the next three the shift, and 0x84 is the bias added before
    // shifting. Code 0x00 inverts to 0xFF: (120 + 132) << 7 is 32256, less 132 is 32124, and the
    // sign bit makes it -32124. Code 0xFF gives 0.
    const int32_t magnitude = ((((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4)) - 0x84;
    return static_cast<int16_t>((u & 0x80) ? -magnitude : magnitude);
}

// What the header declares, kept so that decodeWAV can hold SDL's result against it. dataBytes
// leaves out the pad byte.
struct WavShape {
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint32_t bits = 0;
    size_t dataBytes = 0;
};

// Walks the chunks of a RIFF WAVE file and checks what SDL will be asked to decode.
bool checkWav(std::span<const uint8_t> bytes, WavShape& shape, const std::string& source) {
    if (bytes.size() < 12 || !riff::idAt(bytes, 0, "RIFF") || !riff::idAt(bytes, 8, "WAVE"))
        return refuse(source, "is not a RIFF WAVE file");
    bool haveFormat = false, haveData = false;
    std::string why;
    // The visitor answers false both on a fault and once the samples are found, and walk returns
    // true for either. An empty why therefore marks the good case. The walk is bounded by the real
    // length of the bytes, not by the size in the RIFF header.
    const bool walked = riff::walk(bytes, 12, bytes.size(), [&](const riff::Chunk& chunk) {
        const size_t body = chunk.body;
        if (chunk.id == "fmt ") {
            // The fields read below end at byte 16 of the body, and walk has already checked that
            // the declared size lies within the bytes.
            if (chunk.size < 16) {
                why = "has a format chunk of " + std::to_string(chunk.size) + " bytes";
                return false;
            }
            const uint32_t tag = le16(bytes, body);
            shape.channels = le16(bytes, body + 2);
            shape.rate = le32(bytes, body + 4);
            const uint32_t blockAlign = le16(bytes, body + 12);
            shape.bits = le16(bytes, body + 14);
            if (tag != 1)
                why = "is not uncompressed PCM (format tag " + std::to_string(tag) + ")";
            else if (shape.bits != 8 && shape.bits != 16)
                why = "has " + std::to_string(shape.bits) + "-bit samples (8 or 16 allowed)";
            else if (shape.channels < 1 || shape.channels > 2)
                why = "declares " + std::to_string(shape.channels) + " channels (1 or 2 allowed)";
            else if (blockAlign != shape.channels * shape.bits / 8)
                why = "declares a block size of " + std::to_string(blockAlign) + " bytes";
            // Once this is true, channels and bits have been checked, so the frame size used as a
            // divisor below is at least 1. For 16-bit stereo it is 2 * 16 / 8 = 4.
            haveFormat = why.empty();
            return haveFormat;
        }
        if (chunk.id == "data") {
            if (!haveFormat) {
                why = "has its samples before its format chunk";
                return false;
            }
            if (chunk.size % (shape.channels * shape.bits / 8) != 0) {
                why = "holds a part of a frame";
                return false;
            }
            shape.dataBytes = chunk.size;
            haveData = true;
            // The walk ends at the first data chunk, so whatever follows the samples is not
            // examined.
            return false;
        }
        return true;
    }, why);
    // Here why was written by walk as a noun phrase, hence the added "has"; the visitor's reasons
    // bring their own verb.
    if (!walked) return refuse(source, "has " + why);
    if (!why.empty()) return refuse(source, why);
    if (!haveData) return refuse(source, haveFormat ? "has no sample chunk" : "has no format chunk");
    return checkShape(shape.channels, shape.rate, shape.dataBytes / (shape.channels * shape.bits / 8), source);
}

}  // namespace

bool decodeAU(std::span<const uint8_t> bytes, SoundSamples& out, const std::string& source) {
    // The length test comes first because be32 does not check its bounds.
    if (bytes.size() < AU_HEADER_BYTES || be32(bytes, 0) != AU_MAGIC) return refuse(source, "is not an AU file");
    const uint32_t offset = be32(bytes, 4);
    const uint32_t declared = be32(bytes, 8);
    const uint32_t encoding = be32(bytes, 12);
    const uint32_t rate = be32(bytes, 16);
    const uint32_t channels = be32(bytes, 20);
    // This keeps the subtraction below from wrapping. An offset equal to the file size passes here
    // and is refused later for holding no samples.
    if (offset < AU_HEADER_BYTES || offset > bytes.size())
        return refuse(source, "puts its samples at offset " + std::to_string(offset) + ", outside the file");
    const size_t present = bytes.size() - offset;
    if (declared != AU_SIZE_UNKNOWN && declared > present)
        return refuse(source, "declares " + std::to_string(declared) + " bytes of samples; " + std::to_string(present) +
                                  " are present");
    const size_t dataBytes = declared == AU_SIZE_UNKNOWN ? present : declared;
    size_t sampleBytes;
    if (encoding == AU_MULAW_8 || encoding == AU_LINEAR_8) sampleBytes = 1;
    else if (encoding == AU_LINEAR_16) sampleBytes = 2;
    else return refuse(source, "has encoding " + std::to_string(encoding) + " (1, 2 or 3 allowed)");
    // checkShape tests this too, but the division below needs a channel count that is not zero.
    if (channels < 1 || channels > 2)
        return refuse(source, "declares " + std::to_string(channels) + " channels (1 or 2 allowed)");
    // An incomplete last frame is dropped: 7 bytes of 16-bit stereo make one frame, and 3 bytes
    // are ignored.
    const int64_t frames = static_cast<int64_t>(dataBytes / (sampleBytes * channels));
    if (!checkShape(channels, rate, frames, source)) return false;

    SoundSamples decoded;
    decoded.rate = static_cast<int32_t>(rate);
    decoded.channels = static_cast<int32_t>(channels);
    decoded.samples.resize(static_cast<size_t>(frames) * channels);
    const uint8_t* in = bytes.data() + offset;
    for (size_t i = 0; i < decoded.samples.size(); ++i) {
        // Linear 8-bit samples are signed here, so -128 becomes -32768 and 127 becomes 32512. The
        // 16-bit ones have their high byte first.
        if (encoding == AU_MULAW_8) decoded.samples[i] = expandMuLaw(in[i]);
        else if (encoding == AU_LINEAR_8) decoded.samples[i] = static_cast<int16_t>(static_cast<int8_t>(in[i]) * 256);
        else decoded.samples[i] = static_cast<int16_t>((in[2 * i] << 8) | in[2 * i + 1]);
    }
    out = std::move(decoded);
    return true;
}

bool decodeWAV(std::span<const uint8_t> bytes, SoundSamples& out, const std::string& source) {
    WavShape shape;
    if (!checkWav(bytes, shape, source)) return false;
    // SDL reads straight from this memory without copying it, so bytes must stay valid until
    // loading is done.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return refuse(source, std::string("could not be opened: ") + SDL_GetError());
    SDL_AudioSpec decodedFormat;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close rw whether or not loading succeeds, so it is not closed here.
    if (!SDL_LoadWAV_RW(rw, 1, &decodedFormat, &buffer, &length)) return refuse(source, std::string("SDL: ") + SDL_GetError());
    const bool eightBit = decodedFormat.format == AUDIO_U8;
    const size_t frameBytes = size_t(decodedFormat.channels) * (eightBit ? 1 : 2);
    // The loop below reads the buffer as unsigned 8-bit or little-endian 16-bit, so any other
    // format is turned down. The channel comparison comes before the remainder because it rules
    // out a frameBytes of 0.
    bool ok = (eightBit || decodedFormat.format == AUDIO_S16LSB) && decodedFormat.channels == shape.channels &&
              static_cast<uint32_t>(decodedFormat.freq) == shape.rate && length > 0 && length % frameBytes == 0 &&
              length == shape.dataBytes;
    SoundSamples decoded;
    if (ok) {
        decoded.rate = decodedFormat.freq;
        decoded.channels = decodedFormat.channels;
        decoded.samples.resize(eightBit ? length : length / 2);
        for (size_t i = 0; i < decoded.samples.size(); ++i) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes
            // 32512. The 16-bit ones have their low byte first.
            decoded.samples[i] = eightBit ? static_cast<int16_t>((buffer[i] - 128) * 256)
                                          : static_cast<int16_t>(buffer[2 * i] | (buffer[2 * i + 1] << 8));
        }
    }
    // SDL allocated the buffer, so it is released here for both outcomes, before the refusal can
    // return.
    SDL_FreeWAV(buffer);
    if (!ok) return refuse(source, "was decoded by SDL into another shape than its header declares");
    out = std::move(decoded);
    return true;
}

std::vector<uint8_t> encodeWAV(const SoundSamples& sound) {
    std::vector<uint8_t> out;
    // The max keeps the remainder from dividing by zero; a channel count below 1 then fails in
    // checkShape. Samples that do not fill their last frame are turned down without a log line of
    // their own.
    if (sound.samples.size() % std::max(sound.channels, 1) != 0 ||
        !checkShape(sound.channels, sound.rate, sound.frames(), "the sound to write"))
        return out;
    const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    out.reserve(WAV_HEADER_BYTES + dataBytes);
    putId(out, "RIFF");
    // The size covers everything after the id and size fields: 16 bytes of samples give 36 + 16 =
    // 52. 16-bit samples take an even number of bytes, so no pad byte is needed.
    putLe32(out, static_cast<uint32_t>(WAV_HEADER_BYTES - 8 + dataBytes));
    putId(out, "WAVE");
    putId(out, "fmt ");
    putLe32(out, 16);
    // Format tag 1 is uncompressed PCM, the one tag checkWav accepts.
    putLe16(out, 1);
    putLe16(out, static_cast<uint32_t>(sound.channels));
    putLe32(out, static_cast<uint32_t>(sound.rate));
    // Bytes per second, then bytes per frame: stereo at 22050 Hz gives 88200 and 4. checkWav
    // compares the second with channels and bits when the file is read back.
    putLe32(out, static_cast<uint32_t>(sound.rate * sound.channels * 2));
    putLe16(out, static_cast<uint32_t>(sound.channels * 2));
    putLe16(out, 16);
    putId(out, "data");
    putLe32(out, dataBytes);
    for (int16_t s : sound.samples) putLe16(out, static_cast<uint16_t>(s));
    return out;
}

bool loadSoundFile(const std::string& path, SoundFormat format, SoundSamples& out) {
    std::vector<uint8_t> bytes;
    try {
        bytes = readFile(path, MAX_SOUND_FILE_BYTES);
    } catch (const IOException& e) {
        return refuse(path, std::string("could not be read: ") + e.what());
    }
    // The caller's format picks the decoder; the contents are not probed, so a WAV file passed as
    // AU is refused.
    return format == SoundFormat::AU ? decodeAU(bytes, out, path) : decodeWAV(bytes, out, path);
}

bool saveWAVFile(const std::string& path, const SoundSamples& sound) {
    const std::vector<uint8_t> bytes = encodeWAV(sound);
    // Empty means refused, since an encoded sound has at least its header. The encoding is
    // complete before the file is touched, so a refused sound leaves an existing file alone.
    if (bytes.empty()) return refuse(path, "was not written");
    try {
        writeFileReplacing(path, bytes.data(), bytes.size());
    } catch (const IOException& e) {
        return refuse(path, std::string("could not be written: ") + e.what());
    }
    return true;
}

}  // namespace platform
