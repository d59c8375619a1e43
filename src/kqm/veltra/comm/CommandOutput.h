#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kqm::veltra::comm {

// One command or reply of the command link, built whole in memory so that it goes out in a
// single write: the field encodings that CommandInput reads. A failed write leaves the
// command as it was before it.
class CommandOutput {
public:
    CommandOutput() = default;
    // A command: its code as an int32 first.
    explicit CommandOutput(int16_t code) { writeInt(code); }

    void writeInt(int32_t v);
    void writeLong(int64_t v);
    void writeFloat(float v);
    // UTFDataFormatException when the encoding exceeds 65535 bytes.
    void writeUTF(std::string_view utf8);
    // The count (-1 for none), then the bytes; IllegalArgumentException beyond the int32 range.
    void writeBlock(std::span<const uint8_t> block);
    void writeBlock(const std::vector<uint8_t>& block) { writeBlock(std::span<const uint8_t>(block)); }
    void writeBlock(const std::optional<std::vector<uint8_t>>& block);
    // A block's count alone, for a block whose bytes are written apart after the command's
    // (CommandConnection::write of a shared buffer); IllegalArgumentException as writeBlock.
    void writeBlockCount(size_t count);
    // The bytes alone.
    void write(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace kqm::veltra::comm
