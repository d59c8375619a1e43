#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/MovieFormat.h"
#include "platform/MovieReader.h"
#include "platform/MovieWriter.h"
#include "platform/Riff.h"

using namespace platform;

namespace {

// A frame of w x h whose pixels depend on the seed; alpha anything but opaque, which the
// movie does not keep.
Picture frameOf(int32_t w, int32_t h, uint32_t seed) {
    Picture p;
    p.reset(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p.row(y)[x] = 0x40000000u | ((uint32_t(x * 7 + y * 13) * 2654435761u + seed) & 0xFFFFFFu);
    p.markChanged();
    return p;
}

Picture opaque(Picture p) {
    for (int32_t y = 0; y < p.getHeight(); ++y)
        for (int32_t x = 0; x < p.getWidth(); ++x) p.row(y)[x] |= 0xFF000000u;
    p.markChanged();
    return p;
}

// Every frame the reader decodes, in order; stops at the first refusal.
std::vector<Picture> decodeAll(MovieReader& reader) {
    std::vector<Picture> frames;
    while (reader.nextFrame()) frames.push_back(reader.getFrame());
    return frames;
}

// A frame's bytes: a key frame's header (uncompressed, 32-bit pixels, blocks bw x bh) or a
// delta frame's flag, then the data.
std::vector<uint8_t> keyFrame(uint8_t bw, uint8_t bh, const std::vector<uint32_t>& pixels, uint8_t compression = 0) {
    std::vector<uint8_t> f = {movie::KEY_FRAME, 0, 1, compression, movie::FORMAT_32_BITS, bw, bh};
    for (uint32_t p : pixels) riff::putLe32(f, p);
    return f;
}
std::vector<uint8_t> deltaFrame(const std::vector<uint8_t>& table, const std::vector<uint32_t>& xors) {
    std::vector<uint8_t> f = {0};
    f.insert(f.end(), table.begin(), table.end());
    for (uint32_t p : xors) riff::putLe32(f, p);
    return f;
}

// What the reader logs while f runs: its lines.
template <class F>
std::vector<std::string> loggedBy(F&& f) {
    testing::internal::CaptureStdout();
    f();
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find('\n', at);
        lines.push_back(out.substr(at, end - at));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
}

}  // namespace

// Frames of a size that is no multiple of the blocks, some repeated, some changed in one
// block, read back as written (opaque), past a second key frame too.
TEST(MovieFiles, WrittenFramesReadBackOpaque) {
    struct Case {
        int32_t width, height, frames;
    };
    for (const Case& c : {Case{37, 21, 12}, Case{5, 3, MovieWriter::KEY_INTERVAL + 2}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        MovieWriter writer(c.width, c.height, 66666);
        std::vector<Picture> written;
        for (int32_t i = 0; i < c.frames; ++i) {
            Picture f = frameOf(c.width, c.height, uint32_t(i / 3) * 977);  // each thrice
            if (i % 3 == 2) f.row(c.height - 1)[c.width - 1] ^= 0x00010203u;  // the corner block only
            written.push_back(f);
            writer.addFrame(f);
        }
        MovieReader reader;
        ASSERT_TRUE(reader.open(writer.finish(), "made"));
        EXPECT_EQ(reader.getWidth(), c.width);
        EXPECT_EQ(reader.getHeight(), c.height);
        EXPECT_EQ(reader.getFrameMicros(), 66666);
        ASSERT_EQ(reader.getFrameCount(), c.frames);
        const std::vector<Picture> read = decodeAll(reader);
        ASSERT_EQ(read.size(), written.size());
        for (size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i], opaque(written[i])) << "frame " << i;
        EXPECT_FALSE(reader.hasFailed());
    }
    EXPECT_THROW(MovieWriter(0, 5, 66666), IllegalArgumentException);
    EXPECT_THROW(MovieWriter(5, 5, 100), IllegalArgumentException);
    MovieWriter writer(4, 4, 66666);
    EXPECT_THROW(writer.addFrame(frameOf(5, 4, 0)), IllegalArgumentException);
    EXPECT_THROW(writer.finish(), IllegalStateException);
}

// Uncompressed frames of 5 x 3 in blocks of 2 x 2 (three across, two down, the last ones
// cut): a block moved from its neighbour, one moved from outside the frame (black), and one
// moved and XORed.
TEST(MovieFiles, BlocksMoveAndXorOverTheFrameBefore) {
    std::vector<uint32_t> first;
    for (uint32_t i = 0; i < 15; ++i) first.push_back(i + 1);
    // Block 0 takes its right neighbour's pixels (motion +2, 0); block 2 (x 4, one column)
    // its pixels two to the right, outside; block 4 (x 2, y 2) one row up, XORed.
    const std::vector<uint8_t> table = {2 << 1, 0, 0, 0, 2 << 1, 0, 0, 0, 1, uint8_t(-1 << 1), 0, 0};
    const std::vector<uint8_t> file = MovieWriter::wrap(
        5, 3, 100000, {keyFrame(2, 2, first), deltaFrame(table, {0x100, 0x200})});
    MovieReader reader;
    ASSERT_TRUE(reader.open(file, "hand-made"));
    const std::vector<Picture> frames = decodeAll(reader);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_FALSE(reader.hasFailed());
    const std::vector<std::vector<uint32_t>> expected = {
        {3, 4, 3, 4, 0},
        {8, 9, 8, 9, 0},
        {11, 12, 8 ^ 0x100, 9 ^ 0x200, 15},
    };
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(frames[1].getPixel(x, y), 0xFF000000u | expected[size_t(y)][size_t(x)]) << x << "," << y;
}

// Each fault is refused with one logged line that names the file and the reason: the
// layout's at open, a frame's when it is decoded (and no frame after it).
TEST(MovieFiles, FaultsAreRefusedWithTheirReason) {
    const std::vector<uint32_t> pixels(15, 7);
    const std::vector<uint8_t> good = MovieWriter::wrap(5, 3, 100000, {keyFrame(2, 2, pixels)});
    const auto patched = [](std::vector<uint8_t> b, const std::string& find, const std::string& put, size_t skip = 0) {
        const auto at = std::search(b.begin() + long(skip), b.end(), find.begin(), find.end());
        std::copy(put.begin(), put.end(), at);
        return b;
    };
    std::vector<uint8_t> cut = good;
    cut.resize(cut.size() / 2);
    std::vector<uint8_t> zlibKey = keyFrame(2, 2, {}, movie::COMPRESSION_ZLIB);
    zlibKey.insert(zlibKey.end(), {0x78, 0x9c, 0xFF, 0xFF, 0xFF});
    std::vector<uint8_t> widthInFormat = good;
    widthInFormat[size_t(std::search(good.begin(), good.end(), std::begin("strf"), std::end("strf") - 1) - good.begin()) + 12] = 6;
    std::vector<std::vector<uint8_t>> tooMany(size_t(movie::MAX_FRAMES) + 1, std::vector<uint8_t>{0});
    // Six blocks: a table of twelve bytes.
    const std::vector<uint8_t> keyThenMissingXor = MovieWriter::wrap(
        5, 3, 100000, {keyFrame(2, 2, pixels), deltaFrame({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {})});
    const std::vector<uint8_t> keyThenShortTable =
        MovieWriter::wrap(5, 3, 100000, {keyFrame(2, 2, pixels), deltaFrame({0, 0, 0, 0, 0, 0, 0, 0}, {})});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t framesRead;  // -1: refused at open
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"not AVI", {1, 2, 3}, -1, "is not an AVI file"},
        {"cut short", cut, -1, "is cut short"},
        {"not ZMBV", patched(good, "ZMBV", "XVID"), -1, "not ZMBV video"},
        {"too wide", MovieWriter::wrap(movie::MAX_SIDE + 1, 3, 100000, {keyFrame(2, 2, pixels)}), -1, "declares frames of"},
        {"sizes disagree", widthInFormat, -1, "in its stream and of 5x3 in its header"},
        {"too fast", MovieWriter::wrap(5, 3, 1000, {keyFrame(2, 2, pixels)}), -1, "shows a frame for 1000 microseconds"},
        {"no frames", MovieWriter::wrap(5, 3, 100000, {}), -1, "has no frames"},
        {"too many frames", MovieWriter::wrap(5, 3, 100000, tooMany), -1, "holds more than 36000 frames"},
        {"a delta first", MovieWriter::wrap(5, 3, 100000, {deltaFrame({0, 0, 0, 0, 0, 0, 0, 0}, {})}), 0,
         "frame 0 comes before any key frame"},
        {"empty frame", MovieWriter::wrap(5, 3, 100000, {keyFrame(2, 2, pixels), {}}), 1, "frame 1 is empty"},
        {"palette", MovieWriter::wrap(5, 3, 100000, {{3, 0, 1, 0, 8, 2, 2}}), 0, "changes a palette"},
        {"version", patched(good, std::string{1, 0, 1}, std::string{1, 1, 1}, 12), 0, "is of version 1.1"},
        {"compression", MovieWriter::wrap(5, 3, 100000, {keyFrame(2, 2, pixels, 2)}), 0, "unknown compression 2"},
        {"8-bit pixels", patched(good, std::string{0, 1, 0, 8}, std::string{0, 1, 0, 4}, 12), 0, "not of 32-bit pixels"},
        {"corrupt zlib", MovieWriter::wrap(5, 3, 100000, {zlibKey}), 0, "frame 0 is corrupt"},
        {"a pixel too many", MovieWriter::wrap(5, 3, 100000, {keyFrame(2, 2, std::vector<uint32_t>(16, 7))}), 0,
         "holds more data than its size allows"},
        {"a pixel short", MovieWriter::wrap(5, 3, 100000, {keyFrame(2, 2, std::vector<uint32_t>(14, 7))}), 0,
         "holds 56 bytes of pixels, not 60"},
        {"table cut short", keyThenShortTable, 1, "frame 1 is cut short in its block table"},
        {"XOR data missing", keyThenMissingXor, 1, "frame 1 holds 12 bytes where its blocks ask for 28"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieReader reader;
        bool opened = false;
        std::vector<Picture> read;
        const std::vector<std::string> lines = loggedBy([&] {
            opened = reader.open(c.bytes, "movie.avi");
            read = decodeAll(reader);
        });
        EXPECT_EQ(opened, c.framesRead >= 0);
        EXPECT_EQ(int32_t(read.size()), std::max(c.framesRead, 0));
        EXPECT_TRUE(reader.hasFailed());
        EXPECT_FALSE(reader.nextFrame());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("MovieReader: movie.avi: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
    MovieReader missing;
    EXPECT_FALSE(missing.open("/no/such/movie.avi"));
}
