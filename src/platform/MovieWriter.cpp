/*
 * Encodes pictures into a complete movie file in memory. addFrame turns each picture into a key
 * frame or into the XOR difference from mPrevious, compresses it and stores the finished chunk in
 * mFrames; finish hands these chunks to wrap, which lays the AVI headers, the movie list and the
 * index around them. Pictures are added in playing order, since each difference and the deflater's
 * history build on the frame before, and finish ends the movie. Misuse and zlib failures are
 * thrown as exceptions.
 */
#include "platform/MovieWriter.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "platform/Exceptions.h"
#include "platform/MovieFormat.h"
#include "platform/Riff.h"

namespace platform {

using namespace movie;

// A constructor that throws leaves no object, so deflateEnd runs only for a stream that
// deflateInit set up.
struct MovieWriter::Deflater {
    z_stream stream{};
    Deflater() {
        if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) throw IllegalStateException("no deflater");
    }
    ~Deflater() { deflateEnd(&stream); }
};

namespace {

// Drops the alpha byte, for plain pixels and XOR differences alike; the reader supplies full alpha
// itself.
void putPixel(std::vector<uint8_t>& out, uint32_t argb) { riff::putLe32(out, argb & 0x00FFFFFFu); }

}  // namespace

MovieWriter::MovieWriter(int32_t width, int32_t height, int64_t frameMicros)
    : mWidth(width), mHeight(height), mFrameMicros(frameMicros) {
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE)
        throw IllegalArgumentException("a movie of " + std::to_string(width) + "x" + std::to_string(height));
    if (frameMicros < MIN_FRAME_MICROS || frameMicros > MAX_FRAME_MICROS)
        throw IllegalArgumentException("a movie frame of " + std::to_string(frameMicros) + " microseconds");
    mDeflater = std::make_unique<Deflater>();
}

MovieWriter::~MovieWriter() = default;

// Appends data to the running stream and returns the bytes this added. The reset at a key frame
// starts a new zlib stream, matching the reader's inflateReset, so decoding can begin there
// without earlier frames.
std::vector<uint8_t> MovieWriter::compress(const std::vector<uint8_t>& data, bool key) {
    z_stream& z = mDeflater->stream;
    if (key && deflateReset(&z) != Z_OK) throw IllegalStateException("the deflater did not reset");
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    size_t produced = 0;
    // The sync flush forces out everything given so far, so that the chunk can be inflated in full
    // before the next one is read. A completely filled buffer may mean more output is waiting,
    // hence another round with a larger one.
    do {
        if (produced == out.size()) out.resize(out.size() * 2);
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(out.size() - produced);
        if (deflate(&z, Z_SYNC_FLUSH) == Z_STREAM_ERROR) throw IllegalStateException("deflate failed");
        produced = out.size() - z.avail_out;
    } while (z.avail_out == 0);
    out.resize(produced);
    return out;
}

void MovieWriter::addFrame(const Picture& frame) {
    if (mFinished || getFrameCount() >= MAX_FRAMES) throw IllegalStateException("the movie takes no more frames");
    if (frame.getWidth() != mWidth || frame.getHeight() != mHeight)
        throw IllegalArgumentException("a frame of " + std::to_string(frame.getWidth()) + "x" +
                                       std::to_string(frame.getHeight()) + " in a movie of " + std::to_string(mWidth) +
                                       "x" + std::to_string(mHeight));
    // Frame 0 is a key frame, so mPrevious is filled before the first difference is taken.
    const bool key = getFrameCount() % KEY_INTERVAL == 0;
    std::vector<uint8_t> data;
    std::vector<uint8_t> chunk;
    if (key) {
        data.reserve(size_t(mWidth) * size_t(mHeight) * 4);
        for (int32_t y = 0; y < mHeight; ++y)
            for (int32_t x = 0; x < mWidth; ++x) putPixel(data, frame.row(y)[x]);
        // BLOCK_SIDE has to fit into a byte: the braces reject a narrowing constant at compile
        // time.
        chunk = {KEY_FRAME, VERSION_HIGH, VERSION_LOW, COMPRESSION_ZLIB, FORMAT_32_BITS, BLOCK_SIDE, BLOCK_SIDE};
    } else {
        const int32_t across = (mWidth + BLOCK_SIDE - 1) / BLOCK_SIDE, down = (mHeight + BLOCK_SIDE - 1) / BLOCK_SIDE;
        // The zeros serve as entries for unchanged blocks (no motion, no data) and as padding. XOR
        // data is appended behind the table, in the order in which the reader takes it.
        data.assign((size_t(across) * size_t(down) * 2 + 3) & ~size_t(3), 0);
        size_t block = 0;
        for (int32_t by = 0; by < mHeight; by += BLOCK_SIDE) {
            for (int32_t bx = 0; bx < mWidth; bx += BLOCK_SIDE, block += 2) {
                const int32_t w = std::min(BLOCK_SIDE, mWidth - bx), h = std::min(BLOCK_SIDE, mHeight - by);
                bool changed = false;
                // The search stops at the first differing pixel. Alpha is masked out, so a block
                // that differs in alpha alone counts as unchanged.
                for (int32_t y = by; y < by + h && !changed; ++y)
                    for (int32_t x = bx; x < bx + w && !changed; ++x)
                        changed = ((frame.row(y)[x] ^ mPrevious[size_t(y) * size_t(mWidth) + size_t(x)]) & 0x00FFFFFFu) != 0;
                if (!changed) continue;
                // Bit 0 announces XOR data and the motion bits stay 0: this encoder writes no
                // motion.
                data[block] = 1;
                for (int32_t y = by; y < by + h; ++y)
                    for (int32_t x = bx; x < bx + w; ++x)
                        putPixel(data, frame.row(y)[x] ^ mPrevious[size_t(y) * size_t(mWidth) + size_t(x)]);
            }
        }
        chunk = {0};
    }
    const std::vector<uint8_t> packed = compress(data, key);
    chunk.insert(chunk.end(), packed.begin(), packed.end());
    mFrames.push_back(std::move(chunk));
    // Kept after key frames too, as the next frame may be a difference from this one.
    mPrevious.assign(frame.pixels().begin(), frame.pixels().end());
}

std::vector<uint8_t> MovieWriter::finish() {
    if (mFinished || mFrames.empty()) throw IllegalStateException("a movie is finished once, with a frame or more");
    mFinished = true;
    std::vector<uint8_t> file = wrap(mWidth, mHeight, mFrameMicros, mFrames);
    mFrames.clear();
    return file;
}

// Works from its arguments alone, on chunks that are already encoded. Chunks are nested by pairs
// of beginChunk and endChunk, the inner one closed before the outer. The headers go before the
// movie list, which the reader skips if it has not seen them.
std::vector<uint8_t> MovieWriter::wrap(int32_t width, int32_t height, int64_t frameMicros,
                                       const std::vector<std::vector<uint8_t>>& frames) {
    size_t largest = 0;
    for (const auto& f : frames) largest = std::max(largest, f.size());
    const auto count = static_cast<uint32_t>(frames.size());
    const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    // The rate is a million frames per frameMicros seconds.
    const auto scale = static_cast<uint32_t>(frameMicros);
    std::vector<uint8_t> out;
    const size_t file = riff::beginChunk(out, "RIFF");
    riff::putId(out, "AVI ");
    const size_t headers = riff::beginChunk(out, "LIST");
    riff::putId(out, "hdrl");
    const size_t main = riff::beginChunk(out, "avih");
    // Fourteen values make the 56 bytes that the reader demands; the first is the frame time, and
    // w and h land at offsets 32 and 36, where it looks for them.
    for (uint32_t v : {scale, 0u, 0u, HAS_INDEX, count, 0u, 1u, static_cast<uint32_t>(largest), w, h, 0u, 0u, 0u, 0u})
        riff::putLe32(out, v);
    riff::endChunk(out, main);
    const size_t streamList = riff::beginChunk(out, "LIST");
    riff::putId(out, "strl");
    const size_t stream = riff::beginChunk(out, "strh");
    riff::putId(out, "vids");
    riff::putId(out, "ZMBV");
    // Scale and rate give the frame rate as a fraction: with 40000 microseconds a frame it is
    // 1000000 / 40000 = 25 frames a second.
    for (uint32_t v : {0u, 0u, 0u, scale, 1000000u, 0u, count, static_cast<uint32_t>(largest), 0xFFFFFFFFu, 0u})
        riff::putLe32(out, v);
    for (uint32_t v : {0u, 0u, w, h}) riff::putLe16(out, v);
    riff::endChunk(out, stream);
    const size_t format = riff::beginChunk(out, "strf");
    for (uint32_t v : {40u, w, h}) riff::putLe32(out, v);
    riff::putLe16(out, 1);
    riff::putLe16(out, 32);
    // Follows three 32-bit and two 16-bit values, so it lies at offset 16, where the reader checks
    // it. The five values after it complete the 40 bytes.
    riff::putId(out, "ZMBV");
    for (uint32_t v : {w * h * 4, 0u, 0u, 0u, 0u}) riff::putLe32(out, v);
    riff::endChunk(out, format);
    riff::endChunk(out, streamList);
    riff::endChunk(out, headers);
    const size_t movi = riff::beginChunk(out, "LIST");
    riff::putId(out, "movi");
    // Collected while the frames are written, when their offsets are known, and appended once the
    // movie list is closed.
    std::vector<uint8_t> index;
    for (const auto& frame : frames) {
        const size_t at = riff::beginChunk(out, VIDEO_CHUNK);
        out.insert(out.end(), frame.begin(), frame.end());
        riff::endChunk(out, at);
        riff::putId(index, VIDEO_CHUNK);
        riff::putLe32(index, !frame.empty() && (frame[0] & KEY_FRAME) ? INDEX_KEY_FRAME : 0u);
        // Offsets count from the "movi" form.
        riff::putLe32(index, static_cast<uint32_t>(at - (movi + 8)));
        riff::putLe32(index, static_cast<uint32_t>(frame.size()));
    }
    riff::endChunk(out, movi);
    const size_t idx = riff::beginChunk(out, "idx1");
    out.insert(out.end(), index.begin(), index.end());
    riff::endChunk(out, idx);
    riff::endChunk(out, file);
    return out;
}

}  // namespace platform
