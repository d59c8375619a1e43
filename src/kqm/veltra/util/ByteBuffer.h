#pragma once

#include <cstdint>
#include <vector>

namespace kqm::veltra::util {

// A byte array and the count of its meaningful bytes at the start: the reply of a servlet.
// The count never exceeds the array's length; it may be negative (setLength accepts it), so
// a reader takes max(0, getLength()) bytes.
class ByteBuffer {
public:
    // The whole array is meaningful.
    explicit ByteBuffer(std::vector<uint8_t> b);
    // The first n bytes; setLength's failure when n exceeds the array.
    ByteBuffer(std::vector<uint8_t> b, int32_t n);

    // IndexOutOfBoundsException "ByteBuffer:  <n>><length>" when n exceeds the array's length.
    void setLength(int32_t n);
    int32_t getLength() const { return bufferLength_; }
    // Replaces the array; a count beyond the new array is cut to its length.
    void setBytes(std::vector<uint8_t> b);
    const std::vector<uint8_t>& getBytes() const { return byteArray_; }
    std::vector<uint8_t>& getBytes() { return byteArray_; }

private:
    std::vector<uint8_t> byteArray_;
    int32_t bufferLength_ = 0;
};

}  // namespace kqm::veltra::util
