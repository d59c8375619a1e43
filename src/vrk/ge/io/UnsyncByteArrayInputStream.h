#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Streams.h"

namespace vrk::ge::io {

// A reader over a byte array that takes no lock and can be re-aimed at another array
// without allocating. It does not own the bytes: they must outlive the stream (a
// temporary vector is refused at compile time). The end of data is -1, never a failure.
class UnsyncByteArrayInputStream : public platform::InputStream {
public:
    // No bytes yet: init must be called before reading.
    UnsyncByteArrayInputStream() = default;
    explicit UnsyncByteArrayInputStream(const std::vector<uint8_t>& bytes) { init(bytes); }
    explicit UnsyncByteArrayInputStream(std::vector<uint8_t>&&) = delete;
    UnsyncByteArrayInputStream(const uint8_t* bytes, int32_t length) { init(bytes, length); }
    // Reads from offset to the smaller of offset + length and the array's end.
    UnsyncByteArrayInputStream(const std::vector<uint8_t>& bytes, int32_t offset, int32_t length);
    UnsyncByteArrayInputStream(std::vector<uint8_t>&&, int32_t, int32_t) = delete;

    // Re-aims the stream at bytes, from their start.
    void init(const std::vector<uint8_t>& bytes) { init(bytes.data(), static_cast<int32_t>(bytes.size())); }
    void init(std::vector<uint8_t>&&) = delete;
    void init(const uint8_t* bytes, int32_t length);

    int read() override;
    // -1 at the end; otherwise the smaller of len and the bytes left (0 when len <= 0).
    int read(uint8_t* b, int off, int len) override;
    // Moves at most to the end; a negative n skips nothing.
    int64_t skip(int64_t n) override;
    int available() override { return count - pos; }
    // What read(b, 0, n) does without the call through the stream, for readers that take a
    // few bytes at a time: copies the next bytes, at most n, and moves past them; the number
    // copied, 0 at the end.
    int32_t take(uint8_t* b, int32_t n) {
        const int32_t k = std::min(n, count - pos);
        if (k <= 0) return 0;
        std::memcpy(b, buf + pos, static_cast<size_t>(k));
        pos += k;
        return k;
    }
    void mark(int /*readLimit*/) override { mMark = pos; }
    void reset() override { pos = mMark; }
    bool markSupported() const override { return true; }

private:
    const uint8_t* buf = nullptr;
    int32_t pos = 0;
    int32_t mMark = 0;
    int32_t count = 0;
};

}  // namespace vrk::ge::io
