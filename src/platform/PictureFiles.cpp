/*
 * Turns the bytes of picture files into 32-bit pixels with alpha in the top byte, and pictures
 * back into bytes. decodePicture picks the decoder by the format it is given; the decoders here
 * check the declared size first, fill a local picture and move it into the caller's only once it
 * is complete. Saving encodes in memory first, with an empty result standing for a refusal, and
 * then replaces the file. Decoding through SDL2_image runs under one process-wide lock.
 */
#include "platform/PictureFiles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>
#include <mutex>

#include "platform/Exceptions.h"
#include "platform/GifDecoder.h"
#include "platform/Log.h"
#include "platform/PictureFileSource.h"
#include "platform/Streams.h"

namespace platform {

namespace {

constexpr const char* CNAME = "PictureFiles";
constexpr size_t TARGA_HEADER_BYTES = 18;
constexpr size_t R16_HEADER_BYTES = 4;
// The header holds signed 16-bit sides, so a larger one would read back as negative.
constexpr int32_t R16_MAX_SIDE = 32767;

// The result is always false, so a decoder can log and give up in one return statement.
bool refuse(const std::string& source, const std::string& reason) {
    logLine(CNAME, source + ": " + reason);
    return false;
}

// These readers do not check the length: the caller must first make sure that the bytes up to at +
// 1 (at + 3 for le32) are there.
uint32_t le16(std::span<const uint8_t> b, size_t at) { return b[at] | (uint32_t(b[at + 1]) << 8); }
// The final cast brings the sign back: four bytes of 0xff read as -1. The BMP check needs this to
// recognise negative heights.
int32_t le32(std::span<const uint8_t> b, size_t at) {
    return static_cast<int32_t>(le16(b, at) | (le16(b, at + 2) << 16));
}
uint32_t be16(std::span<const uint8_t> b, size_t at) { return (uint32_t(b[at]) << 8) | b[at + 1]; }

std::string sizeText(int64_t w, int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

bool checkSize(int64_t w, int64_t h, const std::string& source) {
    if (Picture::isAllowedSize(w, h)) return true;
    return refuse(source, "declares a picture of " + sizeText(w, h) +
                              " pixels (allowed: at least 1 x 1, at most " + std::to_string(Picture::MAX_PIXELS) +
                              " pixels)");
}

// Adding 127 rounds to the nearest step: 128 gives (3968 + 127) / 255 = 16. from5 repeats the top
// three bits at the bottom, so 31 becomes 255 and 16 becomes 132, which to5 turns into 16 again.
uint32_t to5(uint32_t c) { return (c * 31 + 127) / 255; }
uint32_t from5(uint32_t v) { return (v << 3) | (v >> 2); }

// ---- Headers of the formats SDL2_image decodes ---------------------------------------------
// Only the declared sizes are needed: the decoders allocate by them.

bool isJpegFrameMarker(uint8_t m) { return m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc; }

// Steps from segment to segment by their lengths until a frame header gives the size. Each break
// leads to the refusal at the end, and so does a segment length that points past the last byte,
// because the loop condition then fails.
bool checkJpegHeader(std::span<const uint8_t> b, const std::string& source) {
    if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8) return refuse(source, "is not a JPEG file");
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xff) break;
        const uint8_t marker = b[at + 1];
        if (marker == 0xff) {  // fill byte
            // Moves on by one byte only, since the second 0xff may itself be the one that
            // introduces the marker.
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) break;  // end or scan before any frame
        // The length counts its own two bytes but not the two of the marker, so a length of 16
        // moves on by 18. Below 2 it could not even cover itself.
        const size_t length = be16(b, at + 2);
        if (length < 2) break;
        if (isJpegFrameMarker(marker)) {
            // Marker (2), length (2), sample precision (1), height (2) and width (2) make the 9
            // bytes needed here. The height comes first in the file, so the width is read from the
            // later offset.
            if (length < 7 || b.size() - at < 9) break;
            return checkSize(be16(b, at + 7), be16(b, at + 5), source);
        }
        at += 2 + length;
    }
    return refuse(source, "holds no frame header before its image data");
}

bool checkBmpHeader(std::span<const uint8_t> b, const std::string& source) {
    // 26 bytes reach to the end of the 4-byte height at offset 22, the last field read below.
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return refuse(source, "is not a BMP file");
    const int32_t infoSize = le32(b, 14);
    if (infoSize == 12) return checkSize(le16(b, 18), le16(b, 20), source);
    // The size is read as signed, so a value with its top bit set is negative and is refused here
    // too.
    if (infoSize < 16) return refuse(source, "has an unknown BMP header of " + std::to_string(infoSize) + " bytes");
    // A negative height stores the rows top first.
    const int64_t h = le32(b, 22);
    // The height is held in 64 bits so that even -2147483648 can be negated without overflow.
    return checkSize(le32(b, 18), h < 0 ? -h : h, source);
}

// SDL2_image sets up its codecs on first use; that set-up is not made for several threads.
std::mutex& sdlImageLock() {
    // A static local is constructed once, on first use, even when several threads arrive together.
    static std::mutex lock;
    return lock;
}

// Converts the surface to the pixel layout of Picture and copies it. The size is checked again
// because the copy goes by what the decoder produced, not by what the header declared. The caller
// still owns decoded; the converted surface is freed here, whether or not the copy succeeds.
bool copySurface(SDL_Surface* decoded, Picture& out, const std::string& source) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return refuse(source, std::string("could not be converted: ") + SDL_GetError());
    Picture picture;
    bool ok = checkSize(argb->w, argb->h, source) && picture.resetForOverwrite(argb->w, argb->h);
    if (ok && SDL_LockSurface(argb) == 0) {
        // Copied row by row because a surface's pitch may be larger than its width times 4.
        for (int32_t y = 0; y < argb->h; ++y) {
            const auto* row = static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch;
            std::memcpy(picture.row(y), row, static_cast<size_t>(argb->w) * 4);
        }
        SDL_UnlockSurface(argb);
        picture.markChanged();
        out = std::move(picture);
    } else if (ok) {
        ok = refuse(source, std::string("could not be read: ") + SDL_GetError());
    }
    SDL_FreeSurface(argb);
    return ok;
}

}  // namespace

// ---- Targa -------------------------------------------------------------------------------

bool decodeTarga(std::span<const uint8_t> b, Picture& out, const std::string& source) {
    if (b.size() < TARGA_HEADER_BYTES) return refuse(source, "is shorter than a Targa header");
    if (b[1] != 0) return refuse(source, "has a colour map (only true-colour Targa pictures are read)");
    if (b[2] != 2) return refuse(source, "is a Targa picture of type " + std::to_string(b[2]) + ", not 2 (uncompressed true colour)");
    if (b[16] != 32) return refuse(source, "has " + std::to_string(b[16]) + " bits per pixel, not 32");
    const uint8_t descriptor = b[17];
    // 0xd0 covers bit 4 (right to left) and bits 6 and 7 (interleaving). Bit 5, the row order, is
    // handled below, and the low four bits are not looked at.
    if (descriptor & 0xd0) return refuse(source, "stores its rows right to left or interleaved");
    const int64_t w = le16(b, 12), h = le16(b, 14);
    if (!checkSize(w, h, source)) return false;
    const size_t start = TARGA_HEADER_BYTES + b[0];  // after the ID field
    const int64_t need = w * h * 4;
    // Signed, because the ID length can put start past the end: 20 bytes with an ID length of 10
    // leave -8. Surplus bytes after the pixels are accepted, unlike in decodeR16.
    if (static_cast<int64_t>(b.size()) - static_cast<int64_t>(start) < need)
        return refuse(source, "is short: " + sizeText(w, h) + " pixels need " + std::to_string(need) +
                                  " bytes after the header, " + std::to_string(int64_t(b.size()) - int64_t(start)) +
                                  " are there");
    Picture picture;
    picture.resetForOverwrite(static_cast<int32_t>(w), static_cast<int32_t>(h));
    const bool topFirst = descriptor & 0x20;
    const uint8_t* p = b.data() + start;
    for (int64_t r = 0; r < h; ++r) {
        // Without bit 5 the file starts with the bottom row: in a picture 3 rows high, r = 0 fills
        // row 2.
        uint32_t* row = picture.row(static_cast<int32_t>(topFirst ? r : h - 1 - r));
        for (int64_t x = 0; x < w; ++x, p += 4)
            row[x] = (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    picture.markChanged();
    out = std::move(picture);
    return true;
}

std::vector<uint8_t> encodeTarga(const Picture& picture) {
    if (picture.isEmpty() || picture.getWidth() > 0xffff || picture.getHeight() > 0xffff) {
        refuse("Targa writer", "cannot write a picture of " + sizeText(picture.getWidth(), picture.getHeight()));
        return {};
    }
    const int32_t w = picture.getWidth(), h = picture.getHeight();
    // The zero fill also supplies the header fields not set below: no ID, no colour map and an
    // origin of 0, 0.
    std::vector<uint8_t> bytes(TARGA_HEADER_BYTES + static_cast<size_t>(w) * h * 4, 0);
    bytes[2] = 2;
    bytes[12] = static_cast<uint8_t>(w);
    bytes[13] = static_cast<uint8_t>(w >> 8);
    bytes[14] = static_cast<uint8_t>(h);
    bytes[15] = static_cast<uint8_t>(h >> 8);
    bytes[16] = 32;
    bytes[17] = 8;
    uint8_t* p = bytes.data() + TARGA_HEADER_BYTES;
    // The descriptor leaves bit 5 clear, so the last row has to be written first.
    for (int32_t r = h - 1; r >= 0; --r) {
        const uint32_t* row = picture.row(r);
        for (int32_t x = 0; x < w; ++x, p += 4) {
            p[0] = static_cast<uint8_t>(row[x]);
            p[1] = static_cast<uint8_t>(row[x] >> 8);
            p[2] = static_cast<uint8_t>(row[x] >> 16);
            p[3] = static_cast<uint8_t>(row[x] >> 24);
        }
    }
    return bytes;
}

// ---- R16 ---------------------------------------------------------------------------------

bool decodeR16(std::span<const uint8_t> b, Picture& out, const std::string& source) {
    if (b.size() < R16_HEADER_BYTES) return refuse(source, "is shorter than an R16 header");
    // A stored side of 0x8000 or more becomes negative through the cast and so falls below the
    // least allowed side of 1.
    const int64_t w = static_cast<int16_t>(be16(b, 0)), h = static_cast<int16_t>(be16(b, 2));
    if (!checkSize(w, h, source)) return false;
    const int64_t need = w * h * 2, have = static_cast<int64_t>(b.size() - R16_HEADER_BYTES);
    // The length must match exactly: 2 x 3 pixels need 12 bytes, and both 11 and 13 are refused.
    if (have != need)
        return refuse(source, sizeText(w, h) + " pixels need " + std::to_string(need) + " bytes after the header, " +
                                  std::to_string(have) + " are there");
    Picture picture;
    picture.resetForOverwrite(static_cast<int32_t>(w), static_cast<int32_t>(h));
    const uint8_t* p = b.data() + R16_HEADER_BYTES;
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = picture.row(y);
        for (int32_t x = 0; x < w; ++x, p += 2) {
            // For example 0xfc00 has the alpha bit and a red of 31, and becomes 0xffff0000.
            const uint32_t v = (uint32_t(p[0]) << 8) | p[1];
            row[x] = ((v & 0x8000) ? 0xff000000u : 0) | (from5((v >> 10) & 31) << 16) | (from5((v >> 5) & 31) << 8) |
                     from5(v & 31);
        }
    }
    picture.markChanged();
    out = std::move(picture);
    return true;
}

std::vector<uint8_t> encodeR16(const Picture& picture) {
    const int32_t w = picture.getWidth(), h = picture.getHeight();
    if (picture.isEmpty() || w > R16_MAX_SIDE || h > R16_MAX_SIDE) {
        refuse("R16 writer", "cannot write a picture of " + sizeText(w, h));
        return {};
    }
    std::vector<uint8_t> bytes(R16_HEADER_BYTES + static_cast<size_t>(w) * h * 2);
    bytes[0] = static_cast<uint8_t>(w >> 8);
    bytes[1] = static_cast<uint8_t>(w);
    bytes[2] = static_cast<uint8_t>(h >> 8);
    bytes[3] = static_cast<uint8_t>(h);
    uint8_t* p = bytes.data() + R16_HEADER_BYTES;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* row = picture.row(y);
        for (int32_t x = 0; x < w; ++x, p += 2) {
            const uint32_t c = row[x];
            // 0x80ff0000 gives 0x8000 for its alpha of 128 and 31 << 10 for red, together 0xfc00.
            // It reads back with alpha 255, so partial alpha does not survive.
            const uint32_t v = ((c >> 24) >= 128 ? 0x8000 : 0) | (to5((c >> 16) & 0xff) << 10) |
                               (to5((c >> 8) & 0xff) << 5) | to5(c & 0xff);
            p[0] = static_cast<uint8_t>(v >> 8);
            p[1] = static_cast<uint8_t>(v);
        }
    }
    return bytes;
}

// ---- SDL2_image --------------------------------------------------------------------------

bool decodeWithSdlImage(PictureFormat format, std::span<const uint8_t> bytes, Picture& out,
                        const std::string& source) {
    bool headerOk = false;
    switch (format) {
        case PictureFormat::JPEG: headerOk = checkJpegHeader(bytes, source); break;
        case PictureFormat::BMP: headerOk = checkBmpHeader(bytes, source); break;
        default: return refuse(source, "is not of a format SDL2_image decodes here");
    }
    if (!headerOk) return false;
    // SDL_RWFromConstMem takes the size as an int, so a larger one would not fit the cast.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return refuse(source, "is too large");
    // Held until the function returns, so the conversion in copySurface runs under the lock too.
    std::lock_guard<std::mutex> guard(sdlImageLock());
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return refuse(source, std::string("could not be opened: ") + SDL_GetError());
    SDL_Surface* decoded = format == PictureFormat::JPEG ? IMG_LoadJPG_RW(rw) : IMG_LoadBMP_RW(rw);
    // The loaders leave the stream open, so it is closed here whether or not decoding worked. The
    // decoded surface has its own pixels and no longer needs it.
    SDL_RWclose(rw);
    if (!decoded) return refuse(source, std::string("could not be decoded: ") + IMG_GetError());
    const bool ok = copySurface(decoded, out, source);
    SDL_FreeSurface(decoded);
    return ok;
}

// ---- Files -------------------------------------------------------------------------------

bool decodePicture(PictureFormat format, std::span<const uint8_t> bytes, Picture& out, const std::string& source) {
    switch (format) {
        case PictureFormat::TARGA: return decodeTarga(bytes, out, source);
        case PictureFormat::R16: return decodeR16(bytes, out, source);
        case PictureFormat::GIF: return decodeGif(bytes, out, source);
        case PictureFormat::JPEG:
        case PictureFormat::BMP: return decodeWithSdlImage(format, bytes, out, source);
    }
    // Reached when a number cast to the enum matches none of its values. The switch has no
    // default, which lets a compiler warn about a format added without a case.
    return refuse(source, "has an unknown picture format " + std::to_string(static_cast<int32_t>(format)));
}

bool loadPictureFile(const std::string& path, PictureFormat format, Picture& out) {
    return PictureFileSource::current()->load(path, format, out);
}

namespace {

// The write callback of the stream encodePng sets up; data1 points to its vector. SDL2 expects the
// number of items written, not of bytes, hence count.
size_t appendToVector(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size * count);
    return count;
}

// Frees only the stream object; the vector belongs to encodePng.
int closeWriter(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

std::vector<uint8_t> encodePng(const Picture& picture) {
    std::vector<uint8_t> bytes;
    if (picture.isEmpty()) {
        logLine(CNAME, "encodePng: an empty picture");
        return bytes;
    }
    // The surface borrows the picture's pixels without copying them, so the picture must outlive
    // it. The cast is there because SDL takes a non-const pointer.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(picture.pixels().data()), picture.getWidth(), picture.getHeight(), 32,
        picture.getWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_RWops* rw = SDL_AllocRW();
    if (surface && rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->write = appendToVector;
        rw->close = closeWriter;
        rw->hidden.unknown.data1 = &bytes;
        // The 1 hands the stream to the encoder, which closes it through closeWriter. Setting rw
        // to null afterwards keeps it from being freed a second time below.
        if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
            logLine(CNAME, std::string("encodePng: ") + IMG_GetError());
            // Drops what was written before the failure, since callers take a non-empty result for
            // a whole file.
            bytes.clear();
        }
        rw = nullptr;  // closed by the encoder
    } else {
        logLine(CNAME, std::string("encodePng: ") + SDL_GetError());
    }
    // Still set only when the surface could not be created. SDL_FreeSurface accepts null for the
    // opposite case.
    if (rw) SDL_FreeRW(rw);
    SDL_FreeSurface(surface);
    return bytes;
}

namespace {

// Writes encoded bytes (none: the encoder refused) through a temporary file.
bool saveEncoded(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The encoder has logged its own reason; this line adds the path.
    if (bytes.empty()) return refuse(path, "was not written");
    try {
        writeFileReplacing(path, bytes.data(), bytes.size());
    } catch (const IOException& e) {
        return refuse(path, std::string("could not be written: ") + e.what());
    }
    return true;
}

}  // namespace

bool savePngFile(const std::string& path, const Picture& picture) { return saveEncoded(path, encodePng(picture)); }

bool savePictureFile(const std::string& path, PictureFormat format, const Picture& picture) {
    if (format == PictureFormat::TARGA) return saveEncoded(path, encodeTarga(picture));
    if (format == PictureFormat::R16) return saveEncoded(path, encodeR16(picture));
    return refuse(path, "only Targa and R16 pictures are written");
}

}  // namespace platform
