/*
 * Decodes big-endian values from the caller's bytes by moving one cursor, pos_, towards len_,
 * which is the end index of the region and not its length. The typed reads go through take, which
 * checks the room and advances before a byte is looked at, while the block reads, skip and
 * readLine settle for what is left. Values must be read in the order they were written, since
 * nothing in the bytes marks their type.
 */
#include "kqm/veltra/util/ByteArrayDataInputStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "kqm/veltra/util/StreamRegion.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace kqm::veltra::util {

ByteArrayDataInputStream::ByteArrayDataInputStream(std::span<const uint8_t> buf)
    : ByteArrayDataInputStream(buf, 0, region::checkedArraySize(buf.size())) {}

ByteArrayDataInputStream::ByteArrayDataInputStream(std::span<const uint8_t> buf, int32_t offset, int32_t length)
    : array_(buf), start_(offset), len_(region::regionEnd(buf.size(), offset, length)), pos_(offset) {}

// Compares n with the room left instead of adding it to pos_, so no sum can overflow. With 3 bytes
// left, take(4) moves to the end and throws; take(0) succeeds even at the end.
const uint8_t* ByteArrayDataInputStream::take(int32_t n) {
    if (n > len_ - pos_) {
        pos_ = len_;
        throw platform::EOFException();
    }
    const uint8_t* at = array_.data() + pos_;
    pos_ += n;
    return at;
}

// Gathers in an unsigned type and leaves the sign to the callers' casts: bytes FF FE give 255,
// then 65534, which readShort returns as -2.
template <class T>
T ByteArrayDataInputStream::getBigEndian() {
    const uint8_t* at = take(static_cast<int32_t>(sizeof(T)));
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v = static_cast<T>((v << 8) | at[i]);
    return v;
}

int ByteArrayDataInputStream::read() { return pos_ < len_ ? array_[static_cast<size_t>(pos_++)] : -1; }

int32_t ByteArrayDataInputStream::read(std::span<uint8_t> b) { return read(b, 0, region::checkedArraySize(b.size())); }

int32_t ByteArrayDataInputStream::read(std::span<uint8_t> b, int32_t off, int32_t len) {
    region::checkRange(b.size(), off, len);
    const int32_t count = std::min(len, len_ - pos_);
    if (count <= 0) return -1;
    std::memcpy(b.data() + off, array_.data() + pos_, static_cast<size_t>(count));
    pos_ += count;
    return count;
}

int ByteArrayDataInputStream::read(uint8_t* buf, int off, int len) {
    // Negatives must be refused first, since the casts below would turn them into huge sizes.
    if (off < 0 || len < 0) throw platform::IndexOutOfBoundsException("read(" + std::to_string(off) + ", " + std::to_string(len) + ")");
    return read(std::span<uint8_t>(buf, static_cast<size_t>(off) + static_cast<size_t>(len)), off, len);
}

int64_t ByteArrayDataInputStream::skip(int64_t n) {
    if (n <= 0) return 0;
    // The minimum is taken in 64 bits, so a huge n is cut to the room left before it is narrowed.
    const int32_t count = static_cast<int32_t>(std::min<int64_t>(n, len_ - pos_));
    pos_ += count;
    return count;
}

void ByteArrayDataInputStream::readFully(std::span<uint8_t> b) { readFully(b, 0, region::checkedArraySize(b.size())); }

void ByteArrayDataInputStream::readFully(std::span<uint8_t> b, int32_t off, int32_t len) {
    region::checkRange(b.size(), off, len);
    if (len == 0) return;
    if (read(b, off, len) < len) {
        pos_ = len_;
        throw platform::EOFException();
    }
}

bool ByteArrayDataInputStream::readBoolean() { return *take(1) != 0; }
int8_t ByteArrayDataInputStream::readByte() { return static_cast<int8_t>(*take(1)); }
int32_t ByteArrayDataInputStream::readUnsignedByte() { return *take(1); }
int16_t ByteArrayDataInputStream::readShort() { return static_cast<int16_t>(getBigEndian<uint16_t>()); }
int32_t ByteArrayDataInputStream::readUnsignedShort() { return getBigEndian<uint16_t>(); }
char16_t ByteArrayDataInputStream::readChar() { return static_cast<char16_t>(getBigEndian<uint16_t>()); }
int32_t ByteArrayDataInputStream::readInt() { return static_cast<int32_t>(getBigEndian<uint32_t>()); }
int64_t ByteArrayDataInputStream::readLong() { return static_cast<int64_t>(getBigEndian<uint64_t>()); }
float ByteArrayDataInputStream::readFloat() { return std::bit_cast<float>(getBigEndian<uint32_t>()); }
double ByteArrayDataInputStream::readDouble() { return std::bit_cast<double>(getBigEndian<uint64_t>()); }

std::vector<uint8_t> ByteArrayDataInputStream::readByteArray() {
    const int16_t n = readShort();
    if (n < 0) throw platform::IOException("negative byte array length " + std::to_string(n));
    // Taken before the vector is made, so a length beyond the region allocates nothing.
    const uint8_t* at = take(n);
    return std::vector<uint8_t>(at, at + n);
}

std::optional<std::string> ByteArrayDataInputStream::readLine() {
    if (pos_ >= len_) return std::nullopt;
    std::u16string line;
    while (pos_ < len_) {
        const uint8_t b = array_[static_cast<size_t>(pos_++)];
        if (b == '\n') break;
        if (b == '\r') {
            // Looks one byte ahead so that CR LF ends one line, not two: "a\r\nb" gives "a", then
            // "b".
            if (pos_ < len_ && array_[static_cast<size_t>(pos_)] == '\n') ++pos_;
            break;
        }
        line += static_cast<char16_t>(b);
    }
    return platform::str::fromUtf16(line);
}

std::string ByteArrayDataInputStream::readUTF() {
    const int32_t n = readUnsignedShort();
    // The count is in bytes, so "é" has count 2. The cursor passes the string before decoding, so
    // malformed text still leaves it at the next value.
    const uint8_t* at = take(n);
    return platform::str::fromUtf16(platform::str::decodeModifiedUtf8(at, static_cast<size_t>(n)));
}

}  // namespace kqm::veltra::util
