#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/Picture.h"

namespace platform {

// Reads the first image of a GIF file (87a or 89a), as the picture of that image's size: its
// local or the global palette, interlaced rows put in order, and the transparent index of a
// graphic control extension before it given alpha 0 (its colour kept). Indices past the
// palette are opaque black. Every block length, the LZW codes and the pixel count are
// checked against the bytes present; image data that ends before the picture is complete,
// a code the table does not hold yet, and an image larger than Picture::MAX_PIXELS are
// refused with one logged line (tag "PictureFiles"), leaving out untouched.
bool decodeGif(std::span<const uint8_t> bytes, Picture& out, const std::string& source);

}  // namespace platform
