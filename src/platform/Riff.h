#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::riff {

// The RIFF layout shared by the WAVE sounds and the AVI movies: little-endian fields, and
// chunks of a four-character id, a 32-bit size and that many bytes, padded to an even
// length. A list chunk ("RIFF", "LIST") begins its body with a four-character form.

// The fields at a byte offset; the caller has checked that they lie within the bytes.
uint32_t le16(std::span<const uint8_t> bytes, size_t at);
uint32_t le32(std::span<const uint8_t> bytes, size_t at);
bool idAt(std::span<const uint8_t> bytes, size_t at, std::string_view id);

void putLe16(std::vector<uint8_t>& out, uint32_t value);
void putLe32(std::vector<uint8_t>& out, uint32_t value);
void putId(std::vector<uint8_t>& out, std::string_view id);
// A chunk being written: begin puts its id and a size to come and answers where the chunk
// starts; end puts the size of what was written since, and the pad byte.
size_t beginChunk(std::vector<uint8_t>& out, std::string_view id);
void endChunk(std::vector<uint8_t>& out, size_t start);

struct Chunk {
    std::string_view id;
    // Where the chunk starts, and where its body starts and how long it is.
    size_t start = 0;
    size_t body = 0;
    uint32_t size = 0;
    // The form of a list chunk (the body's first four bytes); empty for any other chunk
    // and for a list too short to have one.
    std::string_view form;
};

// Hands each chunk of bytes[from, to) to visit, in order, until visit answers false. False,
// with why set, when a chunk runs past to (the last pad byte may be missing); a tail too
// short for a chunk header is ignored.
bool walk(std::span<const uint8_t> bytes, size_t from, size_t to, const std::function<bool(const Chunk&)>& visit,
          std::string& why);

}  // namespace platform::riff
