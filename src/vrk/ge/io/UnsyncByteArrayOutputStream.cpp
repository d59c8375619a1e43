/*
 * Collects written bytes in a vector whose size is the room available, while count tells how many
 * leading bytes are real output. Writes make room through ensure when they need it, store, then
 * advance count; the text and copying methods look only at the first count bytes.
 */
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace vrk::ge::io {

UnsyncByteArrayOutputStream::UnsyncByteArrayOutputStream(int32_t size) {
    if (size < 0) throw platform::IllegalArgumentException("negative initial size " + std::to_string(size));
    // Resized rather than reserved, because writes index straight into the vector.
    buf.resize(static_cast<size_t>(size));
    mCapacity = size;
}

// count stays 0, so the adopted contents are room to overwrite, not output.
UnsyncByteArrayOutputStream::UnsyncByteArrayOutputStream(std::vector<uint8_t> bytes) : buf(std::move(bytes)) {
    if (buf.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw platform::IllegalArgumentException("buffer too large");
    mCapacity = static_cast<int32_t>(buf.size());
}

void UnsyncByteArrayOutputStream::ensure(int64_t needed) {
    if (needed <= static_cast<int64_t>(buf.size())) return;
    if (needed > std::numeric_limits<int32_t>::max()) throw platform::IOException("byte buffer would exceed 2 GiB");
    // With 32 bytes, a need of 33 grows to 64 and a need of 100 to 100; an empty buffer grows to
    // just the need.
    int64_t grown = std::max<int64_t>(2 * static_cast<int64_t>(buf.size()), needed);
    // Doubling may pass the 32-bit limit, but needed was checked above, so the capped size still
    // covers it.
    grown = std::min<int64_t>(grown, std::numeric_limits<int32_t>::max());
    buf.resize(static_cast<size_t>(grown));
}

void UnsyncByteArrayOutputStream::write(int b) {
    ensure(static_cast<int64_t>(count) + 1);
    buf[static_cast<size_t>(count++)] = static_cast<uint8_t>(b);
}

void UnsyncByteArrayOutputStream::write(const uint8_t* bytes, int off, int len) {
    if (off < 0 || len < 0) throw platform::IndexOutOfBoundsException("write(" + std::to_string(off) + ", " + std::to_string(len) + ")");
    // Comes before the null test, so a null pointer with length 0 is accepted.
    if (len == 0) return;
    if (bytes == nullptr) throw platform::NullPointerException("write of no bytes");
    append(bytes + off, len);
}

void UnsyncByteArrayOutputStream::writeTo(platform::OutputStream& out) const { out.write(buf.data(), 0, count); }

std::string UnsyncByteArrayOutputStream::toString() const { return std::string(buf.begin(), buf.begin() + count); }

std::string UnsyncByteArrayOutputStream::toString(const std::string& encoding) const {
    if (platform::str::equalsIgnoreCaseAscii(encoding, "UTF-8") || platform::str::equalsIgnoreCaseAscii(encoding, "UTF8"))
        return toString();
    // A high byte of 0 turns each byte into the character of the same number, which is what
    // ISO-8859-1 means.
    if (platform::str::equalsIgnoreCaseAscii(encoding, "ISO-8859-1") || platform::str::equalsIgnoreCaseAscii(encoding, "US-ASCII"))
        return toString(0);
    throw platform::IOException("unsupported encoding " + encoding);
}

std::string UnsyncByteArrayOutputStream::toString(int hibyte) const {
    std::u16string units;
    units.reserve(static_cast<size_t>(count));
    // Only the low 8 bits of hibyte count: hibyte 1 and byte 0x41 give 0x0141.
    for (int32_t i = 0; i < count; ++i)
        units.push_back(static_cast<char16_t>(((hibyte & 0xFF) << 8) | buf[static_cast<size_t>(i)]));
    return platform::str::fromUtf16(units);
}

}  // namespace vrk::ge::io
