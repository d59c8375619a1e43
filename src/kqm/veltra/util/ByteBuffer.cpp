/*
 * Keeps a byte array together with a count of its meaningful bytes. The constructors store the
 * array first and only then set the count, because the count is checked against the array held at
 * that moment.
 */
#include "kqm/veltra/util/ByteBuffer.h"

#include <algorithm>
#include <string>

#include "kqm/veltra/util/StreamRegion.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::util {

ByteBuffer::ByteBuffer(std::vector<uint8_t> b) {
    setBytes(std::move(b));
    setLength(static_cast<int32_t>(byteArray_.size()));
}

ByteBuffer::ByteBuffer(std::vector<uint8_t> b, int32_t n) {
    setBytes(std::move(b));
    setLength(n);
}

void ByteBuffer::setLength(int32_t n) {
    // Compared as signed 64-bit values: against the unsigned size a negative n would turn huge and
    // be refused.
    if (n > static_cast<int64_t>(byteArray_.size()))
        throw platform::IndexOutOfBoundsException("ByteBuffer:  " + std::to_string(n) + ">" + std::to_string(byteArray_.size()));
    bufferLength_ = n;
}

void ByteBuffer::setBytes(std::vector<uint8_t> b) {
    region::checkedArraySize(b.size());
    byteArray_ = std::move(b);
    // A count of 10 with a new array of 4 bytes becomes 4; a count of 3 stays 3.
    bufferLength_ = std::min<int64_t>(bufferLength_, static_cast<int64_t>(byteArray_.size()));
}

}  // namespace kqm::veltra::util
