#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::movie {

// The movie files of the native library (the intro movie): AVI files of one video stream
// whose frames are ZMBV frames of 32-bit pixels, the block-based lossless format of screen
// recordings. What the project's tools write and the player reads:
//
// The file is RIFF "AVI " holding LIST "hdrl" (the main header "avih", then LIST "strl" with
// the stream header "strh" of type "vids" and handler "ZMBV", and the stream format "strf",
// a 40-byte bitmap header of the frame size, 32 bits, compression "ZMBV"), then LIST "movi"
// with one chunk "00dc" per frame in order (a LIST "rec " inside it is walked into), then
// the index "idx1" (written, not read). The frame period is the main header's
// microseconds per frame. Other chunks (JUNK, other streams) are passed over.
//
// A frame starts with a flag byte (KEY_FRAME: a key frame). A key frame goes on with six
// bytes: the version (0, 1), the compression (NONE, or ZLIB), the pixel format (32 bits
// only) and the block width and height (each 1 or more). Then the frame's data, compressed
// with zlib when the last key frame said so: one zlib stream runs from each key frame
// through the frames that follow it, each frame's part ending on a flush. The data of a
// key frame is every pixel, rows top first, each a little-endian 32-bit 0x00RRGGBB. The
// data of any other frame is a table of two bytes per block (blocks row by row over the
// frame, those at the right and bottom edges cut to the frame), padded with zeros to a
// multiple of four bytes, then the XOR data of the blocks that have it. A block's first
// byte is its horizontal motion times two, plus 1 when XOR data follows for it; its
// second byte is its vertical motion times two (both signed). The block is the block of
// the frame before at its place moved by the motion (pixels moved in from outside the
// frame are black), its pixels then XORed with its data, row by row, when it has any.
// The first frame is a key frame; a frame's data is exactly what its table asks for.
constexpr const char* VIDEO_CHUNK = "00dc";
constexpr uint8_t KEY_FRAME = 1;
// The flag of a change of palette, which frames of 32-bit pixels never carry.
constexpr uint8_t DELTA_PALETTE = 2;
constexpr uint8_t VERSION_HIGH = 0;
constexpr uint8_t VERSION_LOW = 1;
constexpr uint8_t COMPRESSION_NONE = 0;
constexpr uint8_t COMPRESSION_ZLIB = 1;
constexpr uint8_t FORMAT_32_BITS = 8;
constexpr size_t KEY_HEADER_BYTES = 7;
// The main header's flag of a file with an index, and the index's flag of a key frame.
constexpr uint32_t HAS_INDEX = 0x10;
constexpr uint32_t INDEX_KEY_FRAME = 0x10;

// What a movie may be: its side in pixels, its number of frames, the time a frame shows
// (200 frames a second to one every five seconds), and its file.
constexpr int32_t MAX_SIDE = 2048;
constexpr int32_t MAX_FRAMES = 36000;
constexpr int64_t MIN_FRAME_MICROS = 5000;
constexpr int64_t MAX_FRAME_MICROS = 5000000;
constexpr size_t MAX_FILE_BYTES = size_t(64) * 1024 * 1024;

}  // namespace platform::movie
