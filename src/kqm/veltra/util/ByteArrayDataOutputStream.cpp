/*
 * Encodes values big-endian into the caller's array at a cursor, pos_, that stops at len_, the end
 * index of the region and not its length. Single values go out byte by byte through put, whereas
 * blocks and strings first reserve their whole room through claim, which is what makes them all or
 * nothing. The size and the output methods count from index 0 of the array, not from the region's
 * start.
 */
#include "kqm/veltra/util/ByteArrayDataOutputStream.h"

#include <bit>
#include <cstring>

#include "kqm/veltra/util/StreamRegion.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace kqm::veltra::util {

ByteArrayDataOutputStream::ByteArrayDataOutputStream(std::span<uint8_t> buf)
    : ByteArrayDataOutputStream(buf, 0, region::checkedArraySize(buf.size())) {}

ByteArrayDataOutputStream::ByteArrayDataOutputStream(std::span<uint8_t> buf, int32_t offset, int32_t length)
    : array_(buf), start_(offset), len_(region::regionEnd(buf.size(), offset, length)), pos_(offset) {}

void ByteArrayDataOutputStream::put(uint8_t b) {
    if (pos_ >= len_) throw platform::EOFException();
    array_[static_cast<size_t>(pos_++)] = b;
}

template <class T>
void ByteArrayDataOutputStream::putBigEndian(T v) {
    // Starts at the top byte: an int is shifted by 24, 16, 8 and 0, so 300 is stored as 00 00 01
    // 2C. With 2 bytes left, 00 00 is stored before put throws.
    for (int shift = 8 * (static_cast<int>(sizeof(T)) - 1); shift >= 0; shift -= 8) put(static_cast<uint8_t>(v >> shift));
}

// The cursor moves before the caller stores anything, so all n bytes must then be filled, or old
// contents of the array count as written.
uint8_t* ByteArrayDataOutputStream::claim(int32_t n) {
    if (n > len_ - pos_) {
        pos_ = len_;
        throw platform::EOFException();
    }
    uint8_t* at = array_.data() + pos_;
    pos_ += n;
    return at;
}

void ByteArrayDataOutputStream::write(int b) { put(static_cast<uint8_t>(b)); }

void ByteArrayDataOutputStream::write(std::span<const uint8_t> b) { write(b, 0, region::checkedArraySize(b.size())); }

void ByteArrayDataOutputStream::write(std::span<const uint8_t> b, int32_t off, int32_t len) {
    region::checkRange(b.size(), off, len);
    // Returns before memcpy, which accepts no null pointer even for 0 bytes, and an empty span may
    // hold one.
    if (len == 0) return;
    std::memcpy(claim(len), b.data() + off, static_cast<size_t>(len));
}

void ByteArrayDataOutputStream::write(const uint8_t* buf, int off, int len) {
    if (off < 0 || len < 0) throw platform::IndexOutOfBoundsException("write(" + std::to_string(off) + ", " + std::to_string(len) + ")");
    write(std::span<const uint8_t>(buf, static_cast<size_t>(off) + static_cast<size_t>(len)), off, len);
}

// For a region at offset 4 with 3 bytes written this sends 7 bytes, the 4 ahead of the region
// included.
void ByteArrayDataOutputStream::writeTo(platform::OutputStream& out) const { out.write(array_.data(), 0, pos_); }

std::string ByteArrayDataOutputStream::toString() const {
    return std::string(reinterpret_cast<const char*>(array_.data()), static_cast<size_t>(pos_));
}

std::string ByteArrayDataOutputStream::toString(int32_t hibyte) const {
    std::u16string units(static_cast<size_t>(pos_), u'\0');
    // With hibyte 1 the byte 41 becomes the unit 0141; the mask keeps higher bits of hibyte out.
    for (int32_t i = 0; i < pos_; ++i) units[static_cast<size_t>(i)] = static_cast<char16_t>(((hibyte & 0xFF) << 8) | array_[static_cast<size_t>(i)]);
    return platform::str::fromUtf16(units);
}

void ByteArrayDataOutputStream::writeBoolean(bool v) { put(v ? 1 : 0); }
void ByteArrayDataOutputStream::writeByte(int32_t v) { put(static_cast<uint8_t>(v)); }
void ByteArrayDataOutputStream::writeShort(int32_t v) { putBigEndian(static_cast<uint16_t>(v)); }
void ByteArrayDataOutputStream::writeChar(int32_t v) { putBigEndian(static_cast<uint16_t>(v)); }
void ByteArrayDataOutputStream::writeInt(int32_t v) { putBigEndian(static_cast<uint32_t>(v)); }
void ByteArrayDataOutputStream::writeLong(int64_t v) { putBigEndian(static_cast<uint64_t>(v)); }
void ByteArrayDataOutputStream::writeFloat(float v) { putBigEndian(std::bit_cast<uint32_t>(v)); }
void ByteArrayDataOutputStream::writeDouble(double v) { putBigEndian(std::bit_cast<uint64_t>(v)); }

void ByteArrayDataOutputStream::writeByteArray(std::span<const uint8_t> b) {
    if (b.size() > static_cast<size_t>(MAX_BYTE_ARRAY_LENGTH))
        throw platform::IOException("a byte array of " + std::to_string(b.size()) + " bytes exceeds the " +
                                    std::to_string(MAX_BYTE_ARRAY_LENGTH) + " that its length holds");
    // Length and content are claimed together, so no length is left behind without its bytes. For
    // 300 bytes this takes 302 and stores 01 2C first.
    uint8_t* at = claim(2 + static_cast<int32_t>(b.size()));
    at[0] = static_cast<uint8_t>(b.size() >> 8);
    at[1] = static_cast<uint8_t>(b.size());
    if (!b.empty()) std::memcpy(at + 2, b.data(), b.size());
}

void ByteArrayDataOutputStream::writeBytes(std::string_view utf8) {
    platform::str::forEachUtf16Unit(utf8, [this](char16_t u) { put(static_cast<uint8_t>(u)); });
}

void ByteArrayDataOutputStream::writeChars(std::string_view utf8) {
    platform::str::forEachUtf16Unit(utf8, [this](char16_t u) { putBigEndian(static_cast<uint16_t>(u)); });
}

void ByteArrayDataOutputStream::writeUTF(std::string_view utf8) {
    // Measured before anything is claimed, because the count comes ahead of the text and the
    // encoder is given no bound. "A€" needs 1 + 3 bytes, so 6 are claimed and the count is 00 04.
    const size_t n = platform::str::modifiedUtf8Length(utf8);
    if (n > static_cast<size_t>(MAX_UTF_LENGTH))
        throw platform::UTFDataFormatException("a string of " + std::to_string(n) + " encoded bytes exceeds the " +
                                               std::to_string(MAX_UTF_LENGTH) + " that its count holds");
    uint8_t* at = claim(2 + static_cast<int32_t>(n));
    at[0] = static_cast<uint8_t>(n >> 8);
    at[1] = static_cast<uint8_t>(n);
    platform::str::encodeModifiedUtf8(utf8, at + 2);
}

}  // namespace kqm::veltra::util
