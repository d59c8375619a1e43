#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/Streams.h"

namespace kqm::veltra::util {

// Writes the framework's encodings into a byte array that the caller supplies and keeps
// alive: the array is the stream's storage, shared with the caller, never grown, copied or
// replaced, so a buffer can be written, sent and written again. Nothing is allocated.
//
// Encodings, all big-endian and without gaps: boolean 1 byte (1 or 0); byte 1; short and
// char 2 (the low 16 bits); int and float 4 (a float as its IEEE bit pattern); long and
// double 8; string (writeUTF) an unsigned 16-bit byte count, then modified UTF-8 (each 16-bit
// unit by itself: 01-7F one byte, 0000 and 0080-07FF two, 0800-FFFF three, so U+0000 is
// C0 80 and each half of a surrogate pair takes three bytes); byte array (writeByteArray) a
// signed 16-bit length, then the bytes.
//
// The stream writes only inside its region [offset, offset + length) of the array. A value
// that runs past the region's end fails with EOFException: a single value (boolean to
// double, writeBytes, writeChars) keeps the bytes of it that fitted, a block or a string
// stores nothing; either way the position is left at the end, so every later write fails
// too and a cut message is never taken for a whole one. Indexes into a caller's array are
// checked (IndexOutOfBoundsException). One thread at a time; no lock.
class ByteArrayDataOutputStream : public platform::OutputStream {
public:
    // The longest string encoding and byte array that their length fields hold.
    static constexpr int32_t MAX_UTF_LENGTH = 65535;
    static constexpr int32_t MAX_BYTE_ARRAY_LENGTH = 32767;

    // Over the whole array.
    explicit ByteArrayDataOutputStream(std::span<uint8_t> buf);
    // Over buf[offset, min(offset + length, size)); writing starts at offset.
    // IndexOutOfBoundsException for a negative offset or length or an offset past the end.
    ByteArrayDataOutputStream(std::span<uint8_t> buf, int32_t offset, int32_t length);

    // One byte, the low 8 bits.
    void write(int b) override;
    // Block writes: all of b[off, off + len) or, when it does not fit, nothing
    // (EOFException). Writing 0 bytes succeeds and changes nothing.
    void write(std::span<const uint8_t> b);
    void write(std::span<const uint8_t> b, int32_t off, int32_t len);
    void flush() override {}

    // Room left: the region's end minus the position.
    int32_t available() const { return len_ - pos_; }
    // Back to the start of the region.
    void reset() { pos_ = start_; }
    // The position, counted from the start of the array (for a stream over the whole array:
    // the bytes written).
    int32_t size() const { return pos_; }
    // Writes the array's bytes from index 0 up to the position to out.
    void writeTo(platform::OutputStream& out) const;
    // The storage itself, all of it, not a copy.
    std::span<uint8_t> toByteArray() const { return array_; }
    // The bytes from index 0 up to the position, as they are; the same with each byte b as
    // the character (hibyte & FF) * 256 + b, in UTF-8.
    std::string toString() const;
    std::string toString(int32_t hibyte) const;

    void writeBoolean(bool v);
    void writeByte(int32_t v);
    void writeShort(int32_t v);
    void writeChar(int32_t v);
    void writeInt(int32_t v);
    void writeLong(int64_t v);
    void writeFloat(float v);
    void writeDouble(double v);
    // IOException for more than 32767 bytes (the length is a signed 16-bit value); nothing
    // is written then.
    void writeByteArray(std::span<const uint8_t> b);
    // Each 16-bit unit of the text as its low byte, or as 16 bits; no length.
    void writeBytes(std::string_view utf8);
    void writeChars(std::string_view utf8);
    // UTFDataFormatException when the encoding exceeds 65535 bytes; nothing is written then.
    void writeUTF(std::string_view utf8);

private:
    // The platform stream's form, for writers that hold this stream as a platform stream:
    // the caller vouches that buf holds off + len bytes. Private, so that a caller of this
    // class with an array in hand takes the checked forms above.
    void write(const uint8_t* buf, int off, int len) override;

    // One byte of a single value; EOFException at the region's end.
    void put(uint8_t b);
    template <class T>
    void putBigEndian(T v);
    // Takes n bytes of the region for a block, or leaves the position at the end and
    // throws EOFException.
    uint8_t* claim(int32_t n);

    std::span<uint8_t> array_;
    int32_t start_ = 0;
    int32_t len_ = 0;
    int32_t pos_ = 0;
};

}  // namespace kqm::veltra::util
