/*
 * Encodes numbers and strings as big-endian bytes and passes them to an underlying stream or
 * straight into a byte array. The writers build a value in a local buffer, hand it to put in one
 * piece and then count it with addBytes, so a value whose write failed is not counted. An error in
 * put or flush sets mFailed, after which checkUsable refuses further output until restart clears
 * it. Closing works on a failed stream too.
 */
#include "vrk/ge/io/VRKDataOutputStream.h"

#include <array>
#include <bit>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"

namespace vrk::ge::io {

VRKDataOutputStream::VRKDataOutputStream(platform::OutputStream& out) : mOut(&out) {
    // Stays null for other kinds of stream; put then goes through the virtual write of mOut.
    mByteSink = dynamic_cast<UnsyncByteArrayOutputStream*>(mOut);
}

VRKDataOutputStream::VRKDataOutputStream(std::unique_ptr<platform::OutputStream> out) : mOwned(std::move(out)) {
    if (!mOwned) throw platform::NullPointerException("VRKDataOutputStream over no stream");
    mOut = mOwned.get();
    mByteSink = dynamic_cast<UnsyncByteArrayOutputStream*>(mOut);
}

VRKDataOutputStream::~VRKDataOutputStream() = default;

void VRKDataOutputStream::checkUsable() const {
    if (mFailed) throw platform::IOException("stream failed earlier; what it holds is incomplete");
}

void VRKDataOutputStream::put(const uint8_t* b, int n) {
    checkUsable();
    try {
        if (mByteSink) mByteSink->append(b, n);
        else mOut->write(b, 0, n);
    } catch (...) {
        mFailed = true;
        throw;
    }
}

// mOut and mByteSink are kept, and what the underlying stream already holds is not touched here.
void VRKDataOutputStream::restart() {
    mProgress.restart();
    mFailed = false;
    mFailureLogged = false;
    mDepth = 0;
    mSerialMgr = nullptr;
}

void VRKDataOutputStream::init(gui::ProcessEventInterface* receiver, int32_t increment) {
    mProgress.init(receiver, increment, StreamProgress::Direction::Write);
}

int32_t VRKDataOutputStream::finish() {
    close();
    mProgress.release();
    return mProgress.count();
}

void VRKDataOutputStream::write(int b) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Only the low 8 bits are kept: 0x1FF is written as FF.
    const uint8_t byte = static_cast<uint8_t>(b);
    put(&byte, 1);
    addBytes(1);
}

void VRKDataOutputStream::write(const uint8_t* buf, int off, int len) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (off < 0 || len < 0) throw platform::IndexOutOfBoundsException("write(" + std::to_string(off) + ", " + std::to_string(len) + ")");
    // Leaves before the null check and before put, so a null buf is accepted when len is 0.
    if (len == 0) return;
    if (!buf) throw platform::NullPointerException("write of no bytes");
    put(buf + off, len);
    addBytes(len);
}

void VRKDataOutputStream::flush() {
    checkUsable();
    try {
        mOut->flush();
    } catch (...) {
        mFailed = true;
        throw;
    }
}

void VRKDataOutputStream::close() {
    try {
        // A failed stream is closed without a flush, so close raises no error for the earlier
        // failure.
        if (!mFailed) mOut->flush();
    } catch (...) {
        mFailed = true;
        // The underlying stream is closed even when the flush fails, and the caller then gets the
        // flush error.
        mOut->close();
        throw;
    }
    mOut->close();
}

void VRKDataOutputStream::writeBoolean(bool v) {
    const uint8_t b = v ? 1 : 0;
    put(&b, 1);
    addBytes(1);
}

void VRKDataOutputStream::writeByte(int32_t v) {
    const uint8_t b = static_cast<uint8_t>(v);
    put(&b, 1);
    addBytes(1);
}

void VRKDataOutputStream::writeShort(int32_t v) {
    // Bits above the low 16 are dropped: 70000 is 0x11170 and goes out as 11 70, while -1 goes out
    // as FF FF.
    const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    put(b, 2);
    addBytes(2);
}

void VRKDataOutputStream::writeChar(int32_t v) { writeShort(v); }

void VRKDataOutputStream::writeInt(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const uint8_t b[4] = {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
                          static_cast<uint8_t>(u)};
    put(b, 4);
    addBytes(4);
}

void VRKDataOutputStream::writeLong(int64_t v) {
    const uint64_t u = static_cast<uint64_t>(v);
    uint8_t b[8];
    // The shift runs 56, 48, down to 0, so the highest byte lands in b[0].
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(u >> (56 - 8 * i));
    put(b, 8);
    addBytes(8);
}

void VRKDataOutputStream::writeFloat(float v) { writeInt(std::bit_cast<int32_t>(v)); }
void VRKDataOutputStream::writeDouble(double v) { writeLong(std::bit_cast<int64_t>(v)); }

void VRKDataOutputStream::writeBytes(std::string_view s) {
    // Converted first so that one byte is written per 16-bit unit, not per UTF-8 byte: U+00E9
    // takes two bytes in s but goes out as the single byte E9, and U+20AC as AC.
    const std::u16string units = platform::str::toUtf16(s);
    std::vector<uint8_t> b(units.size());
    for (size_t i = 0; i < units.size(); ++i) b[i] = static_cast<uint8_t>(units[i]);
    if (!b.empty()) put(b.data(), static_cast<int>(b.size()));
    addBytes(static_cast<int32_t>(b.size()));
}

// A character beyond U+FFFF is two units, a surrogate pair, and so takes four bytes.
void VRKDataOutputStream::writeChars(std::string_view s) {
    const std::u16string units = platform::str::toUtf16(s);
    std::vector<uint8_t> b(units.size() * 2);
    for (size_t i = 0; i < units.size(); ++i) {
        b[2 * i] = static_cast<uint8_t>(units[i] >> 8);
        b[2 * i + 1] = static_cast<uint8_t>(units[i]);
    }
    if (!b.empty()) put(b.data(), static_cast<int>(b.size()));
    addBytes(static_cast<int32_t>(b.size()));
}

void VRKDataOutputStream::writeUTF(const std::optional<std::string>& s) {
    if (!s || s->empty()) {
        // Both bytes are equal in either marker, 00 00 or FF FF, so one value fills the pair.
        const uint8_t marker = s ? 0x00 : 0xFF;
        const uint8_t b[2] = {marker, marker};
        put(b, 2);
        addBytes(2);
        return;
    }
    const size_t length = platform::str::modifiedUtf8Length(*s);
    // The reader takes the length as signed, so 32768 would come back negative. The check runs
    // before put, which leaves the stream usable after the exception.
    if (length > static_cast<size_t>(MAX_UTF_LENGTH))
        throw platform::UTFDataFormatException("encoded string too long: " + std::to_string(length) + " bytes");
    // Length field and bytes go out in one put; the short strings, nearly all of them, are
    // encoded on the stack rather than in a buffer made for each.
    std::array<uint8_t, 256> small;
    std::vector<uint8_t> large;
    const size_t size = length + 2;
    uint8_t* b = small.data();
    // The two length bytes count as well: an encoding of 254 bytes still fits the 256 on the
    // stack, and one of 255 goes to the vector.
    if (size > small.size()) {
        large.resize(size);
        b = large.data();
    }
    b[0] = static_cast<uint8_t>(length >> 8);
    b[1] = static_cast<uint8_t>(length);
    // The encoder is given no limit, so the buffer is large enough only as long as
    // modifiedUtf8Length counts exactly the bytes written here.
    platform::str::encodeModifiedUtf8(*s, b + 2);
    put(b, static_cast<int>(size));
    addBytes(static_cast<int32_t>(size));
}

}  // namespace vrk::ge::io
