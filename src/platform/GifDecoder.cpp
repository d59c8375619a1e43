/*
 * Decodes the first image of a GIF into a Picture. decodeGif walks the blocks after the screen
 * header, remembering the palette and the transparent index, until it meets an image descriptor.
 * It then joins the image's sub-blocks, has LzwDecoder turn them into one palette index per pixel,
 * and maps these to colours in the row order that rowOrder gives. The result is built in a local
 * picture and moved to out last.
 */
#include "platform/GifDecoder.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/Log.h"

namespace platform {

namespace {

// Codes have at most 12 bits, so they can name no more than 4096 entries.
constexpr int32_t MAX_CODES = 4096;

bool refuse(const std::string& source, const std::string& reason) {
    logLine("PictureFiles", source + ": " + reason);
    return false;
}

// Low byte first: 2C 01 is 300. The caller checks that both bytes are there.
uint32_t le16(std::span<const uint8_t> b, size_t at) { return b[at] | (uint32_t(b[at + 1]) << 8); }

// The LZW decoder of GIF image data: variable-width codes, least significant bit first,
// from minCodeSize + 1 up to 12 bits, with clear and end codes.
class LzwDecoder {
public:
    LzwDecoder(std::span<const uint8_t> data, int32_t minCodeSize)
        : mData(data), mClear(1 << minCodeSize), mMinCodeSize(minCodeSize) {
        // A root code stands for the single index of its own value. reset leaves these entries
        // alone, so they survive each clear code.
        for (int32_t i = 0; i < mClear; ++i) {
            mSuffix[i] = static_cast<uint8_t>(i);
            mFirst[i] = static_cast<uint8_t>(i);
        }
        reset();
    }

    // Fills pixels with indices; false when the data ends or breaks before all are there.
    bool decode(std::vector<uint8_t>& pixels) {
        size_t filled = 0;
        // -1 means that no code has come since the start or the last clear, so there is no string
        // to extend yet.
        int32_t previous = -1;
        while (filled < pixels.size()) {
            const int32_t code = nextCode();
            if (code < 0 || code == mClear + 1) return false;  // out of data, or ended early
            if (code == mClear) {
                reset();
                previous = -1;
                continue;
            }
            if (previous < 0) {
                if (code >= mClear) return false;  // the first code after a clear is a root
            } else if (code < mNext) {
                // The table grows one code behind the data: the new entry is the previous string
                // plus the first index of this one. With minCodeSize 2, codes 1 and 2 define code
                // 6 as 1 2.
                add(previous, mFirst[code]);
            } else if (code == mNext && mNext < MAX_CODES) {
                // Here the data uses the entry that is only now being defined. With minCodeSize 2,
                // codes 1 and 6 define 6 as 1 1, and the picture gets 1 1 1.
                add(previous, mFirst[previous]);  // the string of previous plus its first index
            } else if (code >= mNext) {
                return false;
            }
            // Must follow add, because code may be the entry just made.
            filled = emit(code, pixels, filled);
            previous = code;
        }
        return true;
    }

private:
    void reset() {
        // mClear is the clear code and mClear + 1 the end code. With minCodeSize 2 the roots are 0
        // to 3, clear is 4, end is 5, and the first new entry is 6, read with 3 bits. Old entries
        // need no wiping, since decode writes each one again before it accepts its code.
        mNext = mClear + 2;
        mCodeSize = mMinCodeSize + 1;
    }

    void add(int32_t prefix, uint8_t suffix) {
        if (mNext >= MAX_CODES) return;  // a full table stays as it is until a clear code
        mPrefix[mNext] = static_cast<uint16_t>(prefix);
        mSuffix[mNext] = suffix;
        mFirst[mNext] = mFirst[prefix];
        ++mNext;
        // Codes widen as soon as the next entry needs another bit: adding entry 7 makes mNext 8,
        // which is 1 << 3, so the following code has 4 bits. At 12 bits the width stays.
        if (mNext == (1 << mCodeSize) && mCodeSize < 12) ++mCodeSize;
    }

    int32_t nextCode() {
        // Refuses a code that would run past the data, so the loop below can index mData without a
        // check.
        if (mBit + mCodeSize > mData.size() * 8) return -1;
        int32_t code = 0;
        // With 3-bit codes the byte 0x8C yields 4 from bits 0 to 2, then 1 from bits 3 to 5.
        for (int32_t i = 0; i < mCodeSize; ++i, ++mBit)
            code |= ((mData[mBit >> 3] >> (mBit & 7)) & 1) << i;
        return code;
    }

    // Writes the string of code from pixels[at], cut at the end of the picture.
    size_t emit(int32_t code, std::vector<uint8_t>& pixels, size_t at) {
        int32_t length = 0;
        // The prefixes lead from the last index back to the root, so the string is gathered in
        // reverse and mStack turns it round. The limit on length keeps the writes within mStack.
        for (int32_t c = code; length < MAX_CODES; c = mPrefix[c]) {
            mStack[length++] = mSuffix[c];
            if (c < mClear) break;
        }
        while (length > 0 && at < pixels.size()) pixels[at++] = mStack[--length];
        return at;
    }

    // A view only: the bytes must outlive the decoder.
    std::span<const uint8_t> mData;
    // Counts bits, not bytes, from the start of mData.
    size_t mBit = 0;
    const int32_t mClear;
    const int32_t mMinCodeSize;
    int32_t mNext = 0;
    int32_t mCodeSize = 0;
    std::array<uint16_t, MAX_CODES> mPrefix{};
    std::array<uint8_t, MAX_CODES> mSuffix{};
    std::array<uint8_t, MAX_CODES> mFirst{};
    std::array<uint8_t, MAX_CODES> mStack{};
};

// Skips the data sub-blocks from at; the position after the terminator, or 0 when the bytes
// end first. Appends their bytes to data when one is given.
size_t subBlocks(std::span<const uint8_t> b, size_t at, std::vector<uint8_t>* data) {
    while (at < b.size()) {
        const size_t length = b[at++];
        if (length == 0) return at;
        // at is never past the end here, so the subtraction cannot wrap.
        if (b.size() - at < length) return 0;
        if (data) data->insert(data->end(), b.begin() + at, b.begin() + at + length);
        at += length;
    }
    // 0 can stand for failure because a success has read at least the terminator and so returns
    // more than 0.
    return 0;
}

// The rows of an interlaced image in the order they are stored.
std::vector<int32_t> rowOrder(int32_t height, bool interlaced) {
    std::vector<int32_t> rows;
    rows.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int32_t y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    // For a height of 10 the passes give rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
    const int32_t starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int32_t y = starts[pass]; y < height; y += steps[pass]) rows.push_back(y);
    return rows;
}

}  // namespace

bool decodeGif(std::span<const uint8_t> b, Picture& out, const std::string& source) {
    // The signature and screen descriptor take 13 bytes, so b[10] below exists.
    if (b.size() < 13 || (std::memcmp(b.data(), "GIF87a", 6) != 0 && std::memcmp(b.data(), "GIF89a", 6) != 0))
        return refuse(source, "is not a GIF file");
    size_t at = 13;
    std::span<const uint8_t> palette;
    if (b[10] & 0x80) {
        // The low three bits n mean 2^(n + 1) entries of three bytes: 7 gives 256 entries, 768
        // bytes.
        const size_t bytes = 3 * (size_t(2) << (b[10] & 7));
        if (b.size() - at < bytes) return refuse(source, "is shorter than its global palette");
        palette = b.subspan(at, bytes);
        at += bytes;
    }
    int32_t transparent = -1;
    while (at < b.size()) {
        const uint8_t kind = b[at++];
        if (kind == 0x21) {  // an extension: a label, then sub-blocks
            if (at >= b.size()) break;
            const uint8_t label = b[at++];
            // b[at] is the length of the sub-block, whose first byte holds the transparency flag
            // in bit 0 and whose fourth is the index. A later extension without the flag cancels
            // an earlier index. at stays put, so subBlocks skips this block as well.
            if (label == 0xf9 && b.size() - at >= 5 && b[at] >= 4) transparent = (b[at + 1] & 1) ? b[at + 4] : -1;
            at = subBlocks(b, at, nullptr);
            if (at == 0) break;
            continue;
        }
        // Any other block, the trailer included, ends the search.
        if (kind != 0x2c) break;
        if (b.size() - at < 10) break;
        const int64_t w = le16(b, at + 4), h = le16(b, at + 6);
        const uint8_t flags = b[at + 8];
        at += 9;
        // The size must pass before w * h decides how much is allocated.
        if (!Picture::isAllowedSize(w, h))
            return refuse(source, "declares an image of " + std::to_string(w) + " x " + std::to_string(h) +
                                      " pixels (allowed: at least 1 x 1, at most " +
                                      std::to_string(Picture::MAX_PIXELS) + " pixels)");
        if (flags & 0x80) {
            const size_t bytes = 3 * (size_t(2) << (flags & 7));
            if (b.size() - at < bytes) return refuse(source, "is shorter than its local palette");
            palette = b.subspan(at, bytes);
            at += bytes;
        }
        if (at >= b.size()) return refuse(source, "ends before its image data");
        const int32_t minCodeSize = b[at++];
        if (minCodeSize < 2 || minCodeSize > 8)
            return refuse(source, "has an LZW code size of " + std::to_string(minCodeSize) + " (2 to 8 allowed)");
        // Codes may run across the border of two sub-blocks, so these are joined before decoding.
        std::vector<uint8_t> data;
        if (subBlocks(b, at, &data) == 0) return refuse(source, "ends inside its image data");
        std::vector<uint8_t> indices(static_cast<size_t>(w * h));
        if (!LzwDecoder(data, minCodeSize).decode(indices))
            return refuse(source, "has image data that breaks off or holds a code not yet defined");

        std::array<uint32_t, 256> colours;
        // All 256 entries are filled, so whatever 8-bit index the data holds finds a colour.
        colours.fill(0xff000000u);
        for (size_t i = 0; i < palette.size() / 3; ++i)
            colours[i] = 0xff000000u | (uint32_t(palette[3 * i]) << 16) | (uint32_t(palette[3 * i + 1]) << 8) |
                         palette[3 * i + 2];
        // Must follow the palette loop, which sets full alpha.
        if (transparent >= 0) colours[static_cast<size_t>(transparent)] &= 0x00ffffffu;
        Picture picture;
        picture.reset(static_cast<int32_t>(w), static_cast<int32_t>(h));
        const std::vector<int32_t> rows = rowOrder(static_cast<int32_t>(h), flags & 0x40);
        const uint8_t* p = indices.data();
        // p runs through the indices as stored, while y says where each row belongs.
        for (int32_t y : rows) {
            uint32_t* row = picture.row(y);
            for (int64_t x = 0; x < w; ++x) row[x] = colours[*p++];
        }
        picture.markChanged();
        out = std::move(picture);
        return true;
    }
    return refuse(source, "holds no complete image");
}

}  // namespace platform
