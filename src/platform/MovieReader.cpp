/*
 * Turns the bytes of a movie file into pictures in two stages. Opening walks the RIFF chunks and
 * keeps the position and size of each video chunk in mFrames; nextFrame then takes the chunk at
 * mNext, unpacks it into mData and rebuilds mFrame from it. Frames are decoded in file order with
 * none left out, because the inflater's history and the pixels of mFrame both carry over from one
 * frame to the next. A refusal sets mFailed, which stops decoding until another open succeeds.
 */
#include "platform/MovieReader.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/Log.h"
#include "platform/MovieFormat.h"
#include "platform/Riff.h"
#include "platform/Streams.h"

namespace platform {

using namespace movie;

// One inflater serves the reader for its whole life; key frames reset it. The zeroed z_stream
// makes zlib use its own allocator, and ready keeps the destructor from ending a stream that
// inflateInit did not set up.
struct MovieReader::Inflater {
    z_stream stream{};
    bool ready = false;
    Inflater() { ready = inflateInit(&stream) == Z_OK; }
    ~Inflater() {
        if (ready) inflateEnd(&stream);
    }
};

namespace {

// What a frame's inflated data starts at before it grows, for frames that change little.
constexpr size_t FIRST_DATA_BYTES = 64 * 1024;
// How deep frame lists may lie in the movie list.
constexpr int32_t MAX_LIST_DEPTH = 4;

// Compares without regard to case, so a handler written as "zmbv" is accepted too. The caller must
// have checked that four bytes lie at at; the callers here test the chunk's size first.
bool sameFourCC(std::span<const uint8_t> bytes, size_t at, std::string_view id) {
    for (size_t i = 0; i < 4; ++i)
        if (std::toupper(bytes[at + i]) != std::toupper(static_cast<unsigned char>(id[i]))) return false;
    return true;
}

}  // namespace

MovieReader::MovieReader() = default;

// Defined here, where Inflater is a complete type: the unique_ptr could not delete it from the
// header, which only declares it.
MovieReader::~MovieReader() = default;

// The answer is false on every path, so that a caller can log, mark the reader failed and leave
// with a single return.
bool MovieReader::refuse(const std::string& reason) {
    logLine(CNAME, mSource + ": " + reason);
    mFailed = true;
    return false;
}

bool MovieReader::open(const std::string& path) {
    std::vector<uint8_t> bytes;
    try {
        bytes = readFile(path, MAX_FILE_BYTES);
    } catch (const IOException& e) {
        // The overload that normally records the name is not reached on this path, and refuse puts
        // mSource into its line.
        mSource = path;
        return refuse(std::string("could not be read: ") + e.what());
    }
    return open(std::move(bytes), path);
}

bool MovieReader::open(std::vector<uint8_t> bytes, const std::string& source) {
    mSource = source;
    mBytes = std::move(bytes);
    mFrames.clear();
    mWidth = mHeight = 0;
    mFrameMicros = 0;
    mNext = 0;
    mFailed = false;
    // Until the new movie's own key frame arrives, a delta frame must not use the block size,
    // compression or inflater history of the movie before.
    mHaveKey = false;
    // An empty mFrame makes decodeKey allocate it at the new movie's size, which may differ from
    // the last one's.
    mFrame.clear();
    mBefore.clear();
    if (!mInflater) mInflater = std::make_unique<Inflater>();
    if (!mInflater->ready) return refuse("no inflater");
    if (!readLayout()) {
        mFailed = true;
        // The positions in mFrames point into mBytes, so the two are dropped together;
        // getFrameCount is 0 after a refused layout.
        mBytes.clear();
        mFrames.clear();
        return false;
    }
    return true;
}

// Walks the chunks with nested callbacks that share the flags and why. A callback stops the walk
// by returning false, with its reason in why; the flags make the order count, as a format needs
// its stream header and the movie list needs both headers before it. The values gathered are
// checked against the limits after the walk.
bool MovieReader::readLayout() {
    const std::span<const uint8_t> b(mBytes);
    if (mBytes.size() > MAX_FILE_BYTES) return refuse("is larger than " + std::to_string(MAX_FILE_BYTES) + " bytes");
    if (b.size() < 12 || !riff::idAt(b, 0, "RIFF") || !riff::idAt(b, 8, "AVI "))
        return refuse("is not an AVI file");
    // The stated length counts from byte 8, so a file of 1000 bytes may state at most 992. The
    // check for 12 bytes above keeps the subtraction from wrapping, and bytes after the stated end
    // are ignored.
    if (riff::le32(b, 4) > b.size() - 8) return refuse("is cut short");
    const size_t end = 8 + riff::le32(b, 4);
    bool haveMain = false, haveStream = false, haveFormat = false, haveMovie = false;
    int64_t formatWidth = 0, formatHeight = 0;
    std::string why;
    // The frames of the movie list, walking into "rec " lists (a few deep).
    int32_t depth = 0;
    // A std::function rather than auto, because the callback passes itself to the walk of an inner
    // list. Walks of a list start at body + 4, past the four bytes of its form.
    std::function<bool(const riff::Chunk&)> movieChunk = [&](const riff::Chunk& c) {
        if (c.form == "rec ") {
            // depth is 0 directly in the movie list, so four nested lists are walked and a fifth
            // is refused. This bounds the recursion that a file can cause.
            if (depth == MAX_LIST_DEPTH) {
                why = "nests its frame lists deeper than " + std::to_string(MAX_LIST_DEPTH);
                return false;
            }
            ++depth;
            const bool walked = riff::walk(b, c.body + 4, c.body + c.size, movieChunk, why);
            --depth;
            return walked && why.empty();
        }
        if (c.id != VIDEO_CHUNK) return true;
        if (mFrames.size() >= static_cast<size_t>(MAX_FRAMES)) {
            why = "holds more than " + std::to_string(MAX_FRAMES) + " frames";
            return false;
        }
        // Only the place is kept, not the bytes. A chunk of size 0 counts as a frame here and is
        // refused when nextFrame reaches it.
        mFrames.push_back(FrameChunk{c.body, c.size});
        return true;
    };
    // The first stream's list: its header and format.
    const auto streamChunk = [&](const riff::Chunk& c) {
        if (c.id == "strh") {
            if (c.size < 8 || !riff::idAt(b, c.body, "vids") || !sameFourCC(b, c.body + 4, "ZMBV")) {
                why = "has a first stream that is not ZMBV video";
                return false;
            }
            haveStream = true;
        } else if (c.id == "strf") {
            if (!haveStream || c.size < 40 || !sameFourCC(b, c.body + 16, "ZMBV")) {
                why = "has no ZMBV format for its video";
                return false;
            }
            // Read as signed, so a negative height, which marks a top-down bitmap, does not match
            // the main header's height and the file is refused.
            formatWidth = static_cast<int32_t>(riff::le32(b, c.body + 4));
            formatHeight = static_cast<int32_t>(riff::le32(b, c.body + 8));
            haveFormat = true;
        }
        return true;
    };
    const auto headerChunk = [&](const riff::Chunk& c) {
        if (c.id == "avih") {
            if (c.size < 56) {
                why = "has a main header of " + std::to_string(c.size) + " bytes";
                return false;
            }
            mFrameMicros = riff::le32(b, c.body);
            // Capped one above the limit before the cast: 3000000000 would turn negative as an
            // int32_t, but becomes 2049 and still fails the range check below.
            mWidth = static_cast<int32_t>(std::min<uint32_t>(riff::le32(b, c.body + 32), MAX_SIDE + 1));
            mHeight = static_cast<int32_t>(std::min<uint32_t>(riff::le32(b, c.body + 36), MAX_SIDE + 1));
            haveMain = true;
            return true;
        }
        // Once a stream header has been accepted, further stream lists are skipped, so the first
        // stream alone decides the format.
        if (c.form == "strl" && !haveStream) return riff::walk(b, c.body + 4, c.body + c.size, streamChunk, why) && why.empty();
        return true;
    };
    const bool walked = riff::walk(b, 12, end, [&](const riff::Chunk& c) {
        if (c.form == "hdrl") return riff::walk(b, c.body + 4, c.body + c.size, headerChunk, why) && why.empty();
        // A movie list that comes before the headers is passed over, and the file then ends up
        // refused for having no frames.
        if (c.form == "movi" && haveMain && haveFormat) {
            haveMovie = true;
            return riff::walk(b, c.body + 4, c.body + c.size, movieChunk, why) && why.empty();
        }
        return true;
    }, why);
    // A walk can fail without a reason from the callbacks or from riff::walk; the general wording
    // covers that case.
    if (!walked || !why.empty()) return refuse(why.empty() ? "is malformed" : why);
    if (!haveMain) return refuse("has no main header");
    if (!haveFormat) return refuse("has no ZMBV video stream");
    if (!haveMovie) return refuse("has no frames");
    if (mWidth < 1 || mHeight < 1 || mWidth > MAX_SIDE || mHeight > MAX_SIDE)
        return refuse("declares frames of " + std::to_string(mWidth) + "x" + std::to_string(mHeight) + " (1.." +
                      std::to_string(MAX_SIDE) + " a side allowed)");
    if (formatWidth != mWidth || formatHeight != mHeight)
        return refuse("declares frames of " + std::to_string(formatWidth) + "x" + std::to_string(formatHeight) +
                      " in its stream and of " + std::to_string(mWidth) + "x" + std::to_string(mHeight) + " in its header");
    if (mFrameMicros < MIN_FRAME_MICROS || mFrameMicros > MAX_FRAME_MICROS)
        return refuse("shows a frame for " + std::to_string(mFrameMicros) + " microseconds (" +
                      std::to_string(MIN_FRAME_MICROS) + ".." + std::to_string(MAX_FRAME_MICROS) + " allowed)");
    if (mFrames.empty()) return refuse("has no frames");
    return true;
}

bool MovieReader::nextFrame() {
    if (mFailed || mNext >= getFrameCount()) return false;
    const FrameChunk chunk = mFrames[static_cast<size_t>(mNext)];
    const std::span<const uint8_t> data(mBytes.data() + chunk.at, chunk.size);
    const std::string frame = "frame " + std::to_string(mNext);
    if (data.empty()) return refuse(frame + " is empty");
    const uint8_t flags = data[0];
    if (flags & ~(KEY_FRAME | DELTA_PALETTE)) return refuse(frame + " has unknown flags " + std::to_string(flags));
    if (flags & DELTA_PALETTE) return refuse(frame + " changes a palette, which 32-bit frames do not have");
    const bool key = flags & KEY_FRAME;
    if (key) {
        if (data.size() < KEY_HEADER_BYTES) return refuse(frame + " is a key frame cut short");
        if (data[1] != VERSION_HIGH || data[2] != VERSION_LOW)
            return refuse(frame + " is of version " + std::to_string(data[1]) + "." + std::to_string(data[2]));
        if (data[3] != COMPRESSION_NONE && data[3] != COMPRESSION_ZLIB)
            return refuse(frame + " has an unknown compression " + std::to_string(data[3]));
        if (data[4] != FORMAT_32_BITS) return refuse(frame + " is not of 32-bit pixels");
        if (data[5] == 0 || data[6] == 0) return refuse(frame + " has empty blocks");
        // Kept in members because the delta frames that follow carry no header of their own and
        // are read with these values until the next key frame.
        mCompression = data[3];
        mBlockWidth = data[5];
        mBlockHeight = data[6];
        mHaveKey = true;
    } else if (!mHaveKey) {
        return refuse(frame + " comes before any key frame");
    }
    const size_t pixels = size_t(mWidth) * size_t(mHeight) * 4;
    const size_t blocks = size_t((mWidth + mBlockWidth - 1) / mBlockWidth) * size_t((mHeight + mBlockHeight - 1) / mBlockHeight);
    // The most data this frame can need. At 800x600 with 16x16 blocks there are 50 * 38 = 1900
    // blocks, so a delta frame may hold a table of 3800 bytes plus 1920000 bytes of XOR data, and
    // a key frame the 1920000 alone.
    const size_t limit = key ? pixels : ((blocks * 2 + 3) & ~size_t(3)) + pixels;
    if (!unpack(data.subspan(key ? KEY_HEADER_BYTES : 1), key, limit)) return false;
    if (!(key ? decodeKey() : decodeDelta())) return false;
    // Advanced only after a full decode, so the messages of unpack and the decoders name the frame
    // being worked on.
    ++mNext;
    return true;
}

bool MovieReader::unpack(std::span<const uint8_t> data, bool key, size_t limit) {
    const std::string frame = "frame " + std::to_string(mNext);
    if (mCompression == COMPRESSION_NONE) {
        if (data.size() > limit) return refuse(frame + " holds more data than its size allows");
        mData.assign(data.begin(), data.end());
        return true;
    }
    z_stream& z = mInflater->stream;
    // Reset at key frames only: a delta frame's data may refer back to bytes inflated for earlier
    // frames, which a reset would discard.
    if (key && inflateReset(&z) != Z_OK) return refuse("the inflater did not reset");
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    // One byte beyond the limit tells a frame that holds too much.
    mData.resize(std::min(limit + 1, FIRST_DATA_BYTES));
    size_t produced = 0;
    // Each round inflates into the free rest of mData and doubles the buffer if it was filled.
    // Room left over means that the input is used up or the stream has ended.
    for (;;) {
        z.next_out = mData.data() + produced;
        z.avail_out = static_cast<uInt>(mData.size() - produced);
        const int status = inflate(&z, Z_SYNC_FLUSH);
        produced = mData.size() - z.avail_out;
        // Z_BUF_ERROR only says that no progress was possible. It occurs when the data exactly
        // filled the buffer, say 65536 bytes, and the next round finds nothing more to write.
        if (status != Z_OK && status != Z_BUF_ERROR && status != Z_STREAM_END)
            return refuse(frame + " is corrupt: " + (z.msg ? z.msg : "inflate failed"));
        if (produced > limit) return refuse(frame + " holds more data than its size allows");
        if (status == Z_STREAM_END || z.avail_out > 0) break;
        // Always grows: a full buffer that passed the check above holds at most limit bytes, and
        // the cap is limit + 1.
        mData.resize(std::min(limit + 1, mData.size() * 2));
    }
    if (z.avail_in != 0) return refuse(frame + " has bytes after its data");
    mData.resize(produced);
    return true;
}

bool MovieReader::decodeKey() {
    const size_t pixels = size_t(mWidth) * size_t(mHeight);
    if (mData.size() != pixels * 4)
        return refuse("frame " + std::to_string(mNext) + " holds " + std::to_string(mData.size()) + " bytes of pixels, not " +
                      std::to_string(pixels * 4));
    // Allocated at the first key frame and reused by later ones, as the size is fixed for the
    // whole movie.
    if (mFrame.isEmpty() && !mFrame.reset(mWidth, mHeight)) return refuse("has frames too large");
    const std::span<const uint8_t> d(mData);
    for (int32_t y = 0; y < mHeight; ++y) {
        uint32_t* row = mFrame.row(y);
        const size_t at = size_t(y) * size_t(mWidth) * 4;
        // The stored top byte is replaced by full alpha: 0x00123456 becomes 0xFF123456.
        for (int32_t x = 0; x < mWidth; ++x) row[x] = riff::le32(d, at + size_t(x) * 4) | 0xFF000000u;
    }
    mFrame.markChanged();
    return true;
}

// Updates mFrame in place, so a block with neither motion nor data keeps its pixels without any
// work. A first pass over the table adds up the size it asks for; the second applies motion, then
// XOR data, block by block.
bool MovieReader::decodeDelta() {
    const int32_t across = (mWidth + mBlockWidth - 1) / mBlockWidth, down = (mHeight + mBlockHeight - 1) / mBlockHeight;
    // Rounded up to a multiple of four: 9 blocks take 18 bytes of entries and the XOR data starts
    // at byte 20.
    const size_t table = (size_t(across) * size_t(down) * 2 + 3) & ~size_t(3);
    const std::span<const uint8_t> d(mData);
    const std::string frame = "frame " + std::to_string(mNext);
    if (d.size() < table) return refuse(frame + " is cut short in its block table");
    // What the table asks for, checked before any pixel changes.
    size_t needed = table;
    bool moves = false;
    for (int32_t by = 0, block = 0; by < down; ++by) {
        for (int32_t bx = 0; bx < across; ++bx, block += 2) {
            const int32_t w = std::min(mBlockWidth, mWidth - bx * mBlockWidth);
            const int32_t h = std::min(mBlockHeight, mHeight - by * mBlockHeight);
            if (d[size_t(block)] & 1) needed += size_t(w) * size_t(h) * 4;
            moves = moves || (d[size_t(block)] >> 1) != 0 || (d[size_t(block) + 1] >> 1) != 0;
        }
    }
    // An exact match guarantees that the reads at at below stay within the data and use all of it.
    if (needed != d.size())
        return refuse(frame + " holds " + std::to_string(d.size()) + " bytes where its blocks ask for " + std::to_string(needed));
    // Motion needs an untouched copy, since a block may take its pixels from a place that an
    // earlier block of this pass has already overwritten. Without motion the copy is saved.
    if (moves) mBefore = mFrame;
    size_t at = table;
    for (int32_t by = 0, block = 0; by < down; ++by) {
        for (int32_t bx = 0; bx < across; ++bx, block += 2) {
            const int32_t x0 = bx * mBlockWidth, y0 = by * mBlockHeight;
            const int32_t w = std::min(mBlockWidth, mWidth - x0), h = std::min(mBlockHeight, mHeight - y0);
            // The sign has to be restored before the shift: 0xFF is -1, giving a motion of -1 with
            // the data bit set, while 7 gives 3 with data. The range is -64 to 63.
            const int32_t dx = static_cast<int8_t>(d[size_t(block)]) >> 1;
            const int32_t dy = static_cast<int8_t>(d[size_t(block) + 1]) >> 1;
            if (dx != 0 || dy != 0) {
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        const int32_t sx = x0 + x + dx, sy = y0 + y + dy;
                        const bool inside = sx >= 0 && sx < mWidth && sy >= 0 && sy < mHeight;
                        mFrame.row(y0 + y)[x0 + x] = inside ? mBefore.row(sy)[sx] : 0xFF000000u;
                    }
            }
            if (!(d[size_t(block)] & 1)) continue;
            for (int32_t y = 0; y < h; ++y) {
                uint32_t* row = mFrame.row(y0 + y) + x0;
                // at runs on across blocks, as their data lies in table order without gaps. The
                // mask leaves the alpha byte at 0xFF.
                for (int32_t x = 0; x < w; ++x, at += 4) row[x] ^= riff::le32(d, at) & 0x00FFFFFFu;
            }
        }
    }
    mFrame.markChanged();
    return true;
}

}  // namespace platform
