#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Streams.h"

namespace vrk::ge::io {

// A growable byte buffer that takes no lock. The serializer encodes every value into one
// of these and reuses it through reset. The buffer doubles when it must grow (or grows to
// exactly the size needed when that is more) and never shrinks.
class UnsyncByteArrayOutputStream : public platform::OutputStream {
public:
    static constexpr int32_t DEFAULT_SIZE = 32;

    UnsyncByteArrayOutputStream() : UnsyncByteArrayOutputStream(DEFAULT_SIZE) {}
    // A buffer of exactly size bytes (IllegalArgumentException when negative).
    explicit UnsyncByteArrayOutputStream(int32_t size);
    // Adopts bytes as the buffer and writes from its start.
    explicit UnsyncByteArrayOutputStream(std::vector<uint8_t> bytes);

    void write(int b) override;
    // Appends len bytes of buf from off; IndexOutOfBoundsException for a negative off or len.
    void write(const uint8_t* buf, int off, int len) override;
    using platform::OutputStream::write;
    // What write(b, 0, n) does without the call through the stream, for writers that put a
    // few bytes at a time (VRKDataOutputStream): appends n >= 0 bytes of b.
    void append(const uint8_t* b, int32_t n) {
        const int64_t needed = static_cast<int64_t>(count) + n;
        if (needed > static_cast<int64_t>(buf.size())) ensure(needed);
        std::memcpy(buf.data() + count, b, static_cast<size_t>(n));
        count += n;
    }

    // The capacity the stream was created with; it does not follow growth.
    int32_t capacity() const { return mCapacity; }
    // The current length of the buffer.
    int32_t bufferLength() const { return static_cast<int32_t>(buf.size()); }
    // Writes the bytes held to out in one bulk write.
    void writeTo(platform::OutputStream& out) const;
    void reset() { count = 0; }
    std::vector<uint8_t> toByteArray() const { return std::vector<uint8_t>(buf.begin(), buf.begin() + count); }
    int32_t size() const { return count; }
    // The bytes held, without copying (valid until the next write or reset).
    const uint8_t* data() const { return buf.data(); }

    // The bytes held as text: in the default encoding (UTF-8); in the named encoding
    // ("UTF-8", "ISO-8859-1", "US-ASCII"; IOException for any other); or each byte b as the
    // 16-bit character hibyte * 256 + b.
    std::string toString() const;
    std::string toString(const std::string& encoding) const;
    std::string toString(int hibyte) const;

private:
    void ensure(int64_t needed);

    std::vector<uint8_t> buf;
    int32_t count = 0;
    int32_t mCapacity = 0;
};

}  // namespace vrk::ge::io
