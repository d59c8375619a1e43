/*
 * Builds small AU and WAV files byte by byte in memory and feeds them to the platform sound
 * decoders, comparing rate, channels and 16-bit samples with values worked out by hand. The
 * builders can declare sizes that disagree with the bytes present, and single header bytes can be
 * overwritten afterwards, so a refused case can differ from a valid file in one value. The last
 * test goes through real files instead, saving a WAV and loading it back from a fresh folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SoundFiles.h"
#include "support/AudioTestSupport.h"

using platform::SoundSamples;

namespace {

// Shifts from the top byte down, so 0x2e736e64 is stored as 2e 73 6e 64, the big-endian order AU
// headers use.
void putBe32(std::vector<uint8_t>& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

// An AU file: the six header words, then the data bytes.
std::vector<uint8_t> au(uint32_t offset, uint32_t size, uint32_t encoding, uint32_t rate, uint32_t channels,
                        const std::vector<uint8_t>& data, uint32_t magic = 0x2e736e64) {
    std::vector<uint8_t> b;
    for (uint32_t v : {magic, offset, size, encoding, rate, channels}) putBe32(b, v);
    // The max keeps an offset below 24 from cutting the header off. Since the padding grows with
    // the offset, an offset past the end cannot be built here and has to be patched in later.
    b.resize(std::max<size_t>(b.size(), offset), 0);  // the annotation
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Works on its own copy, and at() throws for an index outside the file instead of writing there.
std::vector<uint8_t> patched(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

// Low byte first, as RIFF stores numbers; bits above the requested byte count are dropped.
void putLe(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A WAV file with a format chunk of the given values and a data chunk of the given bytes
// (declared size overridable), with an extra chunk before the format when asked.
std::vector<uint8_t> wav(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits, const std::vector<uint8_t>& data,
                         int64_t declaredData = -1, bool extraChunk = false) {
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    if (extraChunk) {
        b.insert(b.end(), {'L', 'I', 'S', 'T'});
        // The declared size is 3 although four bytes follow: RIFF pads chunks to an even length
        // without counting the pad, so a reader must step over it to find the format chunk.
        putLe(b, 3, 4);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // odd size, padded
    }
    b.insert(b.end(), {'f', 'm', 't', ' '});
    putLe(b, 16, 4);
    putLe(b, tag, 2);
    putLe(b, channels, 2);
    putLe(b, rate, 4);
    // Bytes per second, then bytes per frame: 22050 Hz, 2 channels and 16 bits give 88200 and 4.
    putLe(b, rate * channels * bits / 8, 4);
    putLe(b, channels * bits / 8, 2);
    putLe(b, bits, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    putLe(b, declaredData < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(declaredData), 4);
    b.insert(b.end(), data.begin(), data.end());
    // The RIFF size leaves out its own first 8 bytes and is taken from the real length, so it
    // stays right even when the data chunk declares a false size.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return b;
}

}  // namespace

TEST(SoundFilesTest, AuEncodingsDecodeTo16BitSamples) {
    struct Case {
        const char* name;
        uint32_t encoding;
        uint32_t channels;
        std::vector<uint8_t> data;
        std::vector<int16_t> expected;
    };
    // AU linear samples are signed and big-endian. An 8-bit value is scaled by 256, so 0x7F
    // becomes 127 * 256 = 32512 and 0xFF becomes -256.
    const std::vector<Case> cases = {
        // mu-law: 0xFF and 0x7F are the two zeros, 0x80 and 0x00 the extremes.
        {"mu-law", 1, 1, {0xFF, 0x7F, 0x80, 0x00, 0xF0}, {0, 0, 32124, -32124, 120}},
        {"8-bit linear", 2, 1, {0x00, 0x7F, 0x80, 0xFF}, {0, 32512, -32768, -256}},
        {"16-bit linear stereo", 3, 2, {0x12, 0x34, 0xFF, 0xFE}, {0x1234, -2}},
        // A trailing part of a frame is dropped.
        {"16-bit with an odd byte", 3, 1, {0x00, 0x01, 0x7F}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundSamples s;
        // Offset 28 puts four annotation bytes before the data, which must not be decoded as
        // sound. Size 0xFFFFFFFF is AU's mark for an unknown length, so the data runs to the end
        // of the file.
        ASSERT_TRUE(platform::decodeAU(au(28, 0xFFFFFFFF, c.encoding, 8000, c.channels, c.data), s, "t.au"));
        EXPECT_EQ(s.rate, 8000);
        EXPECT_EQ(s.channels, static_cast<int32_t>(c.channels));
        EXPECT_EQ(s.samples, c.expected);
    }
}

TEST(SoundFilesTest, AuDeclaredSizeLimitsTheSamplesAndDurationFollowsRate) {
    SoundSamples s;
    // 5000 bytes are present but 4000 declared; at one byte per frame and 8000 Hz that is half a
    // second.
    ASSERT_TRUE(platform::decodeAU(au(24, 4000, 2, 8000, 1, std::vector<uint8_t>(5000, 1)), s, "t.au"));
    EXPECT_EQ(s.frames(), 4000);
    EXPECT_FLOAT_EQ(s.seconds(), 0.5f);
}

TEST(SoundFilesTest, AuHeaderValuesAreChecked) {
    const std::vector<uint8_t> data(100, 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Bytes 4 to 7 hold the offset: setting byte 7 to 8 turns 24 into 8, and setting byte 6 to
    // 0x10 gives 0x1018 = 4120, beyond the 124-byte file. Three channels get 99 bytes, which are
    // 33 whole frames, so the channel count alone is at fault. The last case lasts 301 seconds.
    const std::vector<Case> cases = {
        {"short header", std::vector<uint8_t>(20, 0)},
        {"bad magic", au(24, 100, 2, 8000, 1, data, 0x2e736e65)},
        {"offset inside the header", patched(au(24, 100, 2, 8000, 1, data), 7, 8)},
        {"offset past the end", patched(au(24, 100, 2, 8000, 1, data), 6, 0x10)},
        {"size past the end", au(24, 101, 2, 8000, 1, data)},
        {"unknown encoding", au(24, 100, 27, 8000, 1, data)},
        {"no channels", au(24, 100, 2, 8000, 0, data)},
        {"three channels", au(24, 99, 2, 8000, 3, data)},
        {"rate 0", au(24, 100, 2, 0, 1, data)},
        {"rate beyond the cap", au(24, 100, 2, 1000000, 1, data)},
        {"no samples", au(24, 0, 2, 8000, 1, {})},
        {"longer than the cap", au(24, 0xFFFFFFFF, 2, 1000, 1, std::vector<uint8_t>(1000 * 301, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundSamples s;
        // A marker value, so that a failed decode which had already stored the header's rate would
        // show.
        s.rate = 77;
        EXPECT_FALSE(platform::decodeAU(c.bytes, s, "t.au"));
        EXPECT_EQ(s.rate, 77);  // untouched
    }
}

TEST(SoundFilesTest, WavPcmDecodesThroughSdl) {
    SoundSamples s;
    ASSERT_TRUE(platform::decodeWAV(wav(1, 2, 22050, 16, {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F}), s, "t.wav"));
    EXPECT_EQ(s.rate, 22050);
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.samples, (std::vector<int16_t>{1, -1, -32768, 32767}));

    // 8-bit WAV samples are unsigned around 0x80, unlike AU's: 0xFF gives 127 * 256 = 32512.
    // Reusing s also shows that a decode replaces earlier samples rather than adding to them.
    ASSERT_TRUE(platform::decodeWAV(wav(1, 1, 8000, 8, {0x80, 0xFF, 0x00}, -1, true), s, "t.wav"));
    EXPECT_EQ(s.samples, (std::vector<int16_t>{0, 32512, -32768}));
}

TEST(SoundFilesTest, WavHeaderValuesAreChecked) {
    const std::vector<uint8_t> data(100, 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> noData = wav(1, 1, 8000, 16, {});
    // Cuts off the 8-byte header of the empty data chunk, leaving the file to end after its format
    // chunk.
    noData.resize(noData.size() - 8);
    // Data lengths are chosen to fit whole frames where another value is being tested: 99 bytes
    // are 33 frames of 24-bit mono, 96 are 16 frames of three channels. 102 bytes of 16-bit stereo
    // are 25.5 frames, refused here though AU drops such a rest. Byte 32 is the low byte of the
    // block size, changed from 4 to 3.
    const std::vector<Case> cases = {
        {"not RIFF WAVE", patched(wav(1, 1, 8000, 16, data), 8, 'X')},
        {"compressed", wav(2, 1, 8000, 16, data)},
        {"24-bit samples", wav(1, 1, 8000, 24, std::vector<uint8_t>(99, 1))},
        {"three channels", wav(1, 3, 8000, 16, std::vector<uint8_t>(96, 1))},
        {"rate 0", wav(1, 1, 0, 16, data)},
        {"rate beyond the cap", wav(1, 1, 500000, 16, data)},
        {"data past the end", wav(1, 1, 8000, 16, data, 102)},
        {"part of a frame", wav(1, 2, 8000, 16, std::vector<uint8_t>(102, 1))},
        {"no data chunk", noData},
        {"no samples", wav(1, 1, 8000, 16, {})},
        {"block size", patched(wav(1, 2, 8000, 16, data), 32, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundSamples s;
        EXPECT_FALSE(platform::decodeWAV(c.bytes, s, "t.wav"));
        EXPECT_TRUE(s.samples.empty());
    }
}

TEST(SoundFilesTest, WrittenWavReadsBackAndFailuresKeepTheOldFile) {
    const auto dir = test::freshDir("wavfile");
    const SoundSamples written = test::tone(11025, 2, 300);
    const std::string path = (dir / "t.wav").string();
    ASSERT_TRUE(platform::saveWAVFile(path, written));
    SoundSamples read;
    ASSERT_TRUE(platform::loadSoundFile(path, platform::SoundFormat::WAV, read));
    EXPECT_EQ(read.rate, written.rate);
    EXPECT_EQ(read.channels, written.channels);
    EXPECT_EQ(read.samples, written.samples);

    EXPECT_FALSE(platform::saveWAVFile(path, SoundSamples{}));  // nothing to write: old file kept
    EXPECT_TRUE(platform::loadSoundFile(path, platform::SoundFormat::WAV, read));
    EXPECT_FALSE(platform::loadSoundFile((dir / "missing.au").string(), platform::SoundFormat::AU, read));
    // The format passed in picks the decoder, so a valid WAV fails when asked for as AU.
    EXPECT_FALSE(platform::loadSoundFile(path, platform::SoundFormat::AU, read));  // a WAV is no AU
    std::filesystem::remove_all(dir);
}
