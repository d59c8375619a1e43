/*
 * Appends the command link's fields to one growing byte vector, most significant byte first.
 * Fields of variable length are measured and refused before their count is appended, so a refusal
 * leaves no half-written field behind.
 */
#include "kqm/veltra/comm/CommandOutput.h"

#include <bit>
#include <climits>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace kqm::veltra::comm {

namespace {
template <class T>
void putBigEndian(std::vector<uint8_t>& out, T v) {
    const auto u = static_cast<std::make_unsigned_t<T>>(v);
    // The shift starts at the top byte: for an int32 it runs 24, 16, 8, 0, so 258 goes out as 0,
    // 0, 1, 2.
    for (int shift = 8 * (static_cast<int>(sizeof(T)) - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(u >> shift));
}
}  // namespace

void CommandOutput::writeInt(int32_t v) { putBigEndian(bytes_, v); }

void CommandOutput::writeLong(int64_t v) { putBigEndian(bytes_, v); }

void CommandOutput::writeFloat(float v) { putBigEndian(bytes_, std::bit_cast<uint32_t>(v)); }

void CommandOutput::writeUTF(std::string_view utf8) {
    const size_t n = platform::str::modifiedUtf8Length(utf8);
    // The count travels in 16 bits, so 65535 is the largest it can tell.
    if (n > 65535) throw platform::UTFDataFormatException("a string of " + std::to_string(n) + " bytes");
    putBigEndian(bytes_, static_cast<uint16_t>(n));
    const size_t at = bytes_.size();
    bytes_.resize(at + n);
    platform::str::encodeModifiedUtf8(utf8, bytes_.data() + at);
}

void CommandOutput::writeBlock(std::span<const uint8_t> block) {
    writeBlockCount(block.size());
    write(block);
}

void CommandOutput::writeBlockCount(size_t count) {
    if (count > static_cast<size_t>(INT32_MAX))
        throw platform::IllegalArgumentException("a block of " + std::to_string(count) + " bytes");
    writeInt(static_cast<int32_t>(count));
}

// None is written as count -1 and an empty block as 0, so the reader can tell them apart.
void CommandOutput::writeBlock(const std::optional<std::vector<uint8_t>>& block) {
    if (block) writeBlock(*block);
    else writeInt(-1);
}

}  // namespace kqm::veltra::comm
