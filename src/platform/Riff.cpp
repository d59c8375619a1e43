/*
 * Reads and writes chunked little-endian data in memory. Writing appends to a vector: beginChunk
 * leaves a zero size, which endChunk fills in once the body is there, so an inner chunk must be
 * ended before the one around it. Reading goes through walk, which visits sibling chunks and
 * leaves it to the visitor to descend into a list.
 */
#include "platform/Riff.h"

#include <cstring>

namespace platform::riff {

uint32_t le16(std::span<const uint8_t> b, size_t at) { return b[at] | (uint32_t(b[at + 1]) << 8); }

uint32_t le32(std::span<const uint8_t> b, size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

bool idAt(std::span<const uint8_t> bytes, size_t at, std::string_view id) {
    // The first test keeps the subtraction in the second from wrapping.
    return at <= bytes.size() && bytes.size() - at >= id.size() && std::memcmp(bytes.data() + at, id.data(), id.size()) == 0;
}

void putLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}

void putId(std::vector<uint8_t>& out, std::string_view id) { out.insert(out.end(), id.begin(), id.end()); }

size_t beginChunk(std::vector<uint8_t>& out, std::string_view id) {
    const size_t start = out.size();
    putId(out, id);
    putLe32(out, 0);
    return start;
}

void endChunk(std::vector<uint8_t>& out, size_t start) {
    // The 8 bytes of id and size are not counted, nor is the pad: a 3-byte body gets size 3 and
    // takes 12 bytes in all.
    const auto size = static_cast<uint32_t>(out.size() - start - 8);
    for (int i = 0; i < 4; ++i) out[start + 4 + i] = static_cast<uint8_t>(size >> (8 * i));
    if (size & 1) out.push_back(0);
}

bool walk(std::span<const uint8_t> bytes, size_t from, size_t to, const std::function<bool(const Chunk&)>& visit,
          std::string& why) {
    if (to > bytes.size()) to = bytes.size();
    size_t at = from;
    while (at < to && to - at >= 8) {
        Chunk chunk;
        chunk.id = std::string_view(reinterpret_cast<const char*>(bytes.data() + at), 4);
        chunk.start = at;
        chunk.body = at + 8;
        chunk.size = le32(bytes, at + 4);
        // The loop condition guarantees body <= to, so this subtraction cannot wrap.
        if (chunk.size > to - chunk.body) {
            why = "a chunk of " + std::to_string(chunk.size) + " bytes at offset " + std::to_string(at) +
                  " that runs past the end of its list";
            return false;
        }
        if ((chunk.id == "RIFF" || chunk.id == "LIST") && chunk.size >= 4)
            chunk.form = std::string_view(reinterpret_cast<const char*>(bytes.data() + chunk.body), 4);
        if (!visit(chunk)) return true;
        // With a missing last pad byte this lands one past to, and the at < to test ends the loop
        // before to - at could wrap.
        at = chunk.body + chunk.size + (chunk.size & 1);
    }
    return true;
}

}  // namespace platform::riff
