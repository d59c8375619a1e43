#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Picture.h"

namespace platform {

// Picture files. Formats by the codes the images use for their extensions.
enum class PictureFormat : int32_t { TARGA = 0, GIF = 1, JPEG = 2, BMP = 3, R16 = 4 };

// The layer's own formats:
//
// Targa, as read and written: the uncompressed true-colour kind only (image type 2, no
// colour map, 32 bits per pixel). An 18-byte header (ID length, colour-map type, image
// type, 5 bytes describing the colour map, x and y origin, width and height as unsigned
// 16-bit values least significant byte first, pixel depth, image descriptor), the ID field
// of the length given, then the pixels as blue, green, red, alpha bytes. Rows go bottom row
// first unless bit 5 of the descriptor says top row first. The writer writes no ID, the
// descriptor 8 (8 alpha bits, bottom row first).
//
// R16: width and height as signed 16-bit values, most significant byte first, then every
// pixel as a big-endian 16-bit A1R5G5B5 value, top row first, left to right. Alpha 128 or
// more is written as 1 and read back as 255 (else 0); a 5-bit channel is
// (c * 31 + 127) / 255 of the 8-bit one and is read back as (v << 3) | (v >> 2), so a
// picture read from R16 writes back byte for byte.
//
// GIF is read by the layer's own decoder (GifDecoder.h): the one of SDL2_image is not safe
// on malformed files. JPEG and BMP decode through SDL2_image, each by its own decoder (the
// bytes never choose it). Their headers are checked first, so a declared size beyond
// MAX_PIXELS is refused before the decoder allocates anything.
//
// Decoders check every header value and the bytes present; on a refusal they log one line
// naming the source and the reason and return false with the picture untouched. Every
// picture read or written is at least 1 by 1 and at most Picture::MAX_PIXELS.

// The largest picture file read.
constexpr size_t MAX_PICTURE_FILE_BYTES = size_t(96) * 1024 * 1024;

bool decodePicture(PictureFormat format, std::span<const uint8_t> bytes, Picture& out, const std::string& source);
bool decodeTarga(std::span<const uint8_t> bytes, Picture& out, const std::string& source);
bool decodeR16(std::span<const uint8_t> bytes, Picture& out, const std::string& source);
// JPEG or BMP.
bool decodeWithSdlImage(PictureFormat format, std::span<const uint8_t> bytes, Picture& out, const std::string& source);

// Encoders of the layer's own formats; an empty result (logged) for an empty picture, and
// for R16 a picture wider or taller than 32767.
std::vector<uint8_t> encodeTarga(const Picture& picture);
std::vector<uint8_t> encodeR16(const Picture& picture);

// A PNG file of the picture (8-bit RGBA, through SDL2_image): for review sheets and golden
// pictures, never read by the game. The same picture gives the same bytes. Empty (logged)
// for an empty picture or when the encoder fails.
std::vector<uint8_t> encodePng(const Picture& picture);

// Reads the file at path (at most MAX_PICTURE_FILE_BYTES) and decodes it; false, logged,
// with the picture untouched on any failure. Through the installed PictureFileSource.
bool loadPictureFile(const std::string& path, PictureFormat format, Picture& out);
// Writes a Targa or R16 file: the bytes go to a temporary file that replaces path only
// once it is whole. False, logged, on any failure (the old file is kept).
bool savePictureFile(const std::string& path, PictureFormat format, const Picture& picture);
// Writes encodePng's bytes the same way.
bool savePngFile(const std::string& path, const Picture& picture);

}  // namespace platform
