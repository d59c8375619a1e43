// Reads arbitrary bytes as the session framework reads a received message: the first byte
// picks the region of the rest that the input stream covers, the bytes of the region are
// both the script of typed reads (each read's kind taken from the stream itself) and their
// data. Every read either yields its value or fails with a platform exception; the stream
// never leaves its region, and a string or byte array that reads whole writes back into an
// output stream and reads back alike.
//
// The framework's packet and message readers join this target as further branches.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "kqm/veltra/util/ByteArrayDataOutputStream.h"
#include "platform/Exceptions.h"

using kqm::veltra::util::ByteArrayDataInputStream;
using kqm::veltra::util::ByteArrayDataOutputStream;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Writes a value back and reads it again.
template <class Write, class Read>
void roundTrip(Write&& write, Read&& read) {
    std::vector<uint8_t> buffer(70000);
    ByteArrayDataOutputStream out(buffer);
    write(out);
    ByteArrayDataInputStream back(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(out.size())));
    read(back);
    check(back.available() == 0);
}

void readOne(ByteArrayDataInputStream& in, int kind) {
    switch (kind % 12) {
        case 0: in.readBoolean(); break;
        case 1: in.readByte(); break;
        case 2: in.readUnsignedShort(); break;
        case 3: in.readInt(); break;
        case 4: in.readLong(); break;
        case 5: in.readDouble(); break;
        case 6: {
            const std::string text = in.readUTF();
            roundTrip([&](ByteArrayDataOutputStream& out) { out.writeUTF(text); },
                      [&](ByteArrayDataInputStream& back) { check(back.readUTF() == text); });
            break;
        }
        case 7: {
            const std::vector<uint8_t> bytes = in.readByteArray();
            roundTrip([&](ByteArrayDataOutputStream& out) { out.writeByteArray(bytes); },
                      [&](ByteArrayDataInputStream& back) { check(back.readByteArray() == bytes); });
            break;
        }
        case 8: in.skip(in.readByte()); break;
        case 9: {
            uint8_t into[16];
            const int32_t n = in.read(std::span(into), 0, in.readUnsignedByte() % 17);
            check(n == -1 || (n >= 1 && n <= 16));
            break;
        }
        case 10: {
            uint8_t into[8];
            in.readFully(std::span(into), 0, in.readUnsignedByte() % 9);
            break;
        }
        default: in.readLine(); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 100000) return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const int32_t offset = static_cast<int32_t>(data[0] % 8 < bytes.size() ? data[0] % 8 : 0);
    const int32_t end = static_cast<int32_t>(bytes.size());
    ByteArrayDataInputStream in(bytes, offset, data[0] & 0x80 ? std::max(0, end - offset - 1) : end);
    const int32_t regionEnd = offset + in.available();
    check(regionEnd <= end);
    while (in.available() > 0) {
        const int32_t before = in.position();
        try {
            readOne(in, in.readUnsignedByte());
        } catch (const platform::Exception&) {
        }
        check(in.position() >= offset && in.position() <= regionEnd && in.position() > before);
    }
    return 0;
}
