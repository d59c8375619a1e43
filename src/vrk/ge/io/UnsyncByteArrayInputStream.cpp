/*
 * Serves bytes from a borrowed array through a position that moves towards a fixed end index;
 * reads and skips are clamped to the distance between the two.
 */
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"

namespace vrk::ge::io {

UnsyncByteArrayInputStream::UnsyncByteArrayInputStream(const std::vector<uint8_t>& bytes, int32_t offset, int32_t length) {
    if (offset < 0 || length < 0)
        throw platform::IndexOutOfBoundsException("offset " + std::to_string(offset) + ", length " + std::to_string(length));
    const int64_t size = static_cast<int64_t>(bytes.size());
    buf = bytes.data();
    // An end index, not a length: 10 bytes with offset 4 and length 20 give min(24, 10) = 10. The
    // sum is taken in 64 bits so that it cannot overflow.
    count = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(offset) + length, size));
    // An offset past the array lands on the end, so the first read gives -1.
    pos = static_cast<int32_t>(std::min<int64_t>(offset, count));
    mMark = 0;
}

void UnsyncByteArrayInputStream::init(const uint8_t* bytes, int32_t length) {
    if (length < 0) throw platform::IndexOutOfBoundsException("length " + std::to_string(length));
    if (bytes == nullptr && length > 0) throw platform::NullPointerException("no bytes");
    buf = bytes;
    pos = 0;
    count = length;
}

int UnsyncByteArrayInputStream::read() { return pos < count ? buf[pos++] : -1; }

int UnsyncByteArrayInputStream::read(uint8_t* b, int off, int len) {
    if (pos >= count) return -1;
    const int n = std::min(len, count - pos);
    if (n <= 0) return 0;
    if (off < 0) throw platform::IndexOutOfBoundsException("offset " + std::to_string(off));
    std::memcpy(b + off, buf + pos, static_cast<size_t>(n));
    pos += n;
    return n;
}

int64_t UnsyncByteArrayInputStream::skip(int64_t n) {
    if (n <= 0) return 0;
    // At most the bytes left, so the narrowing below loses nothing even for a huge n.
    const int64_t k = std::min<int64_t>(n, count - pos);
    pos += static_cast<int32_t>(k);
    return k;
}

}  // namespace vrk::ge::io
