#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Streams.h"

namespace kqm::veltra::util {

// Reads the encodings of ByteArrayDataOutputStream back from a byte array that the caller
// supplies and keeps alive; the array is shared, never copied. Only readUTF and
// readByteArray allocate (their results).
//
// The stream reads only inside its region [offset, offset + length) of the array, and its
// position never leaves it. A typed read (readBoolean to readDouble, readUTF, readByteArray)
// with too few bytes left fails whole with EOFException, yields no part of the value and
// leaves the position at the end; readUTF fails with UTFDataFormatException on malformed
// modified UTF-8 (a lead byte 80-BF or F0-FF, a continuation byte that is not 10xxxxxx, a
// sequence cut by the count). Indexes into a caller's array are checked
// (IndexOutOfBoundsException). One thread at a time; no lock.
class ByteArrayDataInputStream : public platform::InputStream {
public:
    // Over the whole array.
    explicit ByteArrayDataInputStream(std::span<const uint8_t> buf);
    // Over buf[offset, min(offset + length, size)); reading starts at offset.
    // IndexOutOfBoundsException for a negative offset or length or an offset past the end.
    ByteArrayDataInputStream(std::span<const uint8_t> buf, int32_t offset, int32_t length);

    // The next byte 0-255, or -1 at the region's end.
    int read() override;
    // Block reads into b[off, off + len): copies what is left of it, at most len bytes, and
    // returns the count; -1 when nothing was copied, a read of 0 bytes included.
    int32_t read(std::span<uint8_t> b);
    int32_t read(std::span<uint8_t> b, int32_t off, int32_t len);
    // Skips up to n bytes and returns how many; nothing for n of 0 or less.
    int64_t skip(int64_t n) override;
    int32_t skipBytes(int32_t n) { return static_cast<int32_t>(skip(n)); }
    // Bytes left in the region; never negative.
    int available() override { return len_ - pos_; }
    // Back to the start of the region.
    void reset() override { pos_ = start_; }
    // The position, counted from the start of the array.
    int32_t position() const { return pos_; }

    // Exactly len bytes into b[off, off + len); EOFException when fewer are left (those that
    // were there are copied). 0 bytes succeed.
    void readFully(std::span<uint8_t> b);
    void readFully(std::span<uint8_t> b, int32_t off, int32_t len);

    bool readBoolean();
    int8_t readByte();
    int32_t readUnsignedByte();
    int16_t readShort();
    int32_t readUnsignedShort();
    char16_t readChar();
    int32_t readInt();
    int64_t readLong();
    float readFloat();
    double readDouble();
    // A signed 16-bit length, then that many bytes. IOException for a negative length.
    std::vector<uint8_t> readByteArray();
    // The bytes up to a line feed, a carriage return or both, each byte the character
    // 0-255, in UTF-8; no value at the region's end.
    std::optional<std::string> readLine();
    // An unsigned 16-bit count, then that many bytes of modified UTF-8, returned as UTF-8 (a
    // lone surrogate becomes U+FFFD).
    std::string readUTF();

private:
    // The platform stream's form, for readers that hold this stream as a platform stream:
    // the caller vouches that buf holds off + len bytes. Private, so that a caller of this
    // class with an array in hand takes the checked forms above.
    int read(uint8_t* buf, int off, int len) override;

    // The next n bytes of a typed read, or the position at the end and EOFException.
    const uint8_t* take(int32_t n);
    template <class T>
    T getBigEndian();

    std::span<const uint8_t> array_;
    int32_t start_ = 0;
    int32_t len_ = 0;
    int32_t pos_ = 0;
};

}  // namespace kqm::veltra::util
