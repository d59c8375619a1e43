/*
 * Decodes big-endian numbers, lines and length-prefixed strings from a byte source, and tracks how
 * far the source was consumed and whether it can still be used. The fixed-size readers collect
 * their bytes through readRaw and count them with addBytes afterwards, which feeds both the
 * progress count and the decode budget. A byte-array source is read directly through mByteSource,
 * other sources through mIn. Once mFailed is set, checkUsable turns later reads into an
 * IOException. Code that builds values from counts in the data calls checkCount and chargeDecoded
 * before it allocates.
 */
#include "vrk/ge/io/VRKDataInputStream.h"

#include <algorithm>
#include <bit>

#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "vrk/ge/io/DecodeAccount.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"

namespace vrk::ge::io {

VRKDataInputStream::VRKDataInputStream(platform::InputStream& in) : mIn(&in) {
    // Null for other kinds of stream. The cast is done once here so that remaining, readRaw and
    // readEach can choose their path with a plain pointer test.
    mByteSource = dynamic_cast<UnsyncByteArrayInputStream*>(&in);
}

VRKDataInputStream::VRKDataInputStream(std::unique_ptr<platform::InputStream> in) : mOwned(std::move(in)) {
    if (!mOwned) throw platform::NullPointerException("VRKDataInputStream over no stream");
    mIn = mOwned.get();
    mByteSource = dynamic_cast<UnsyncByteArrayInputStream*>(mIn);
}

VRKDataInputStream::~VRKDataInputStream() = default;

void VRKDataInputStream::checkUsable() const {
    if (mFailed) throw platform::IOException("stream failed earlier; its position is not trustworthy");
}

void VRKDataInputStream::fail() { mFailed = true; }

int64_t VRKDataInputStream::remaining() { return mByteSource ? mIn->available() : -1; }

// The comparison with the bytes left applies only when the source is a byte array; otherwise
// remaining gives -1 and just the sign is checked. For example, 3 longs need at least 24 bytes, so
// with 10 left the count is refused before memory is reserved for it.
void VRKDataInputStream::checkCount(int64_t count, int64_t leastBytes, const char* what) {
    if (count < 0) {
        fail();
        throw platform::IOException("negative count " + std::to_string(count) + " of " + what);
    }
    const int64_t left = remaining();
    if (left >= 0 && leastBytes > left) {
        fail();
        throw platform::EOFException(std::to_string(count) + " " + what + " take at least " + std::to_string(leastBytes) +
                                     " bytes; " + std::to_string(left) + " left");
    }
}

void VRKDataInputStream::chargeDecoded(int64_t bytes, const char* what) {
    if (bytes < 0) bytes = 0;
    // The allowance grows as bytes are counted: after 100 bytes it is 4194304 + 16 * 100 =
    // 4195904.
    const int64_t allowed = DECODE_BASE_BYTES + DECODE_BYTES_PER_BYTE * mConsumed;
    // Compared by subtraction because mDecoded + bytes could overflow for a huge charge.
    if (bytes > allowed - mDecoded) {
        fail();
        throw platform::IOException(std::string(what) + " would take " + std::to_string(bytes) + " bytes in memory, beyond " +
                                    std::to_string(allowed - mDecoded) + " left of the budget of " +
                                    std::to_string(mConsumed) + " bytes read");
    }
    // Taken only after the stream's own budget has agreed, so a charge refused above never reaches
    // the account. A refusal here leaves mDecoded as it was.
    DecodeAccount* account = DecodeAccount::current();
    if (account && !account->take(bytes)) {
        fail();
        throw platform::IOException(std::string(what) + " would take " + std::to_string(bytes) +
                                    " bytes in memory, beyond what the sender of the bytes may have waiting");
    }
    mDecoded += bytes;
}

// ---- Progress -------------------------------------------------------------------------

void VRKDataInputStream::init(gui::ProcessEventInterface* receiver, int32_t increment) {
    // Only the progress count restarts. mConsumed and mDecoded carry on, so arming the stream
    // again does not renew the decode budget.
    mProgress.init(receiver, increment, StreamProgress::Direction::Read);
}

int32_t VRKDataInputStream::finish() {
    mIn->close();
    mProgress.release();
    return mProgress.count();
}

// ---- Forwarded operations ---------------------------------------------------------------

int VRKDataInputStream::read() {
    // End of data comes back as -1 and leaves the stream usable; only an exception from the source
    // marks it failed.
    checkUsable();
    try {
        return mIn->read();
    } catch (...) {
        fail();
        throw;
    }
}

int64_t VRKDataInputStream::skip(int64_t n) {
    checkUsable();
    return mIn->skip(n);
}

int VRKDataInputStream::available() { return mIn->available(); }
void VRKDataInputStream::close() { mIn->close(); }
void VRKDataInputStream::mark(int readLimit) { mIn->mark(readLimit); }
// Only the source is asked to go back: the byte count, the decode budget and the failed mark stay
// as they are.
void VRKDataInputStream::reset() { mIn->reset(); }
bool VRKDataInputStream::markSupported() const { return mIn->markSupported(); }

int VRKDataInputStream::read(std::vector<uint8_t>& bytes) {
    checkUsable();
    try {
        return mIn->read(bytes.data(), 0, static_cast<int>(bytes.size()));
    } catch (...) {
        fail();
        throw;
    }
}

int VRKDataInputStream::read(uint8_t* buf, int off, int len) {
    checkUsable();
    if (off < 0 || len < 0) throw platform::IndexOutOfBoundsException("read(" + std::to_string(off) + ", " + std::to_string(len) + ")");
    addBytes(len);
    try {
        return mIn->read(buf, off, len);
    } catch (...) {
        fail();
        throw;
    }
}

// ---- Whole reads ------------------------------------------------------------------------

void VRKDataInputStream::readFully(std::vector<uint8_t>& bytes) { readFully(bytes.data(), 0, static_cast<int>(bytes.size())); }

// Loops because a source may deliver fewer bytes than asked: for len 10 it may give 4, and the
// next call then asks for 6 at off + 4. A call that breaks off counts nothing, since addBytes runs
// only after the last byte has arrived.
void VRKDataInputStream::readFully(uint8_t* buf, int off, int len) {
    checkUsable();
    if (off < 0 || len < 0) throw platform::IndexOutOfBoundsException("readFully(" + std::to_string(off) + ", " + std::to_string(len) + ")");
    try {
        int n = 0;
        while (n < len) {
            int r = mIn->read(buf, off + n, len - n);
            if (r == 0) {  // a source that delivers nothing: go byte by byte so as never to spin
                const int c = mIn->read();
                if (c >= 0) buf[off + n] = static_cast<uint8_t>(c);
                r = c < 0 ? -1 : 1;
            }
            if (r < 0) throw platform::EOFException("end of data after " + std::to_string(n) + " of " + std::to_string(len) + " bytes");
            n += r;
        }
    } catch (...) {
        // The EOFException raised in the loop passes through here too, so a short read marks the
        // stream failed just as a source error does.
        fail();
        throw;
    }
    addBytes(len);
}

// Unlike readFully, running out of data is no failure here: the loop stops and the shorter total
// is counted and returned. A zero or negative n skips nothing and returns 0.
int32_t VRKDataInputStream::skipBytes(int32_t n) {
    checkUsable();
    int32_t total = 0;
    try {
        while (total < n) {
            int64_t s = mIn->skip(n - total);
            if (s <= 0) {  // no progress: one byte decides between the end of data and a slow source
                if (mIn->read() < 0) break;
                s = 1;
            }
            total += static_cast<int32_t>(s);
        }
    } catch (...) {
        fail();
        throw;
    }
    addBytes(total);
    return total;
}

// Does not count; each caller adds its bytes after this returns, so a value cut short is not
// counted.
void VRKDataInputStream::readRaw(uint8_t* b, int n) {
    checkUsable();
    // True only while the byte array is read directly. Once readLine has put mPushback in front,
    // mIn differs, and taking from the array would miss a byte waiting in the pushback stream. It
    // is also false when mByteSource is null, since mIn never is.
    if (mIn == mByteSource) {
        if (mByteSource->take(b, n) == n) return;
        fail();
        throw platform::EOFException("end of data inside a " + std::to_string(n) + "-byte value");
    }
    try {
        for (int i = 0; i < n; ++i) {
            const int c = mIn->read();
            if (c < 0) throw platform::EOFException("end of data inside a " + std::to_string(n) + "-byte value");
            b[i] = static_cast<uint8_t>(c);
        }
    } catch (...) {
        fail();
        throw;
    }
}

void VRKDataInputStream::readEach(uint8_t* b, int32_t n) {
    if (mIn != mByteSource) {
        for (int32_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(readUnsignedByte());
        return;
    }
    checkUsable();
    const int32_t got = n > 0 ? mByteSource->take(b, n) : 0;
    // The bytes that did arrive are counted before the failure is raised, as single reads would
    // have done: with n = 5 and 3 bytes left, 3 are counted and then the EOFException follows.
    mProgress.addEach(got);
    mConsumed += got;
    if (got < n) {
        fail();
        throw platform::EOFException("end of data inside a 1-byte value");
    }
}

bool VRKDataInputStream::readBoolean() {
    uint8_t b;
    readRaw(&b, 1);
    addBytes(1);
    return b != 0;
}

int8_t VRKDataInputStream::readByte() {
    uint8_t b;
    readRaw(&b, 1);
    addBytes(1);
    return static_cast<int8_t>(b);
}

int32_t VRKDataInputStream::readUnsignedByte() {
    uint8_t b;
    readRaw(&b, 1);
    addBytes(1);
    return b;
}

// The narrowing restores the sign: bytes FF FF give 65535 from readUnsignedShort and -1 here.
int16_t VRKDataInputStream::readShort() { return static_cast<int16_t>(readUnsignedShort()); }

int32_t VRKDataInputStream::readUnsignedShort() {
    uint8_t b[2];
    readRaw(b, 2);
    addBytes(2);
    return (b[0] << 8) | b[1];
}

char16_t VRKDataInputStream::readChar() { return static_cast<char16_t>(readUnsignedShort()); }

int32_t VRKDataInputStream::readInt() {
    uint8_t b[4];
    readRaw(b, 4);
    addBytes(4);
    // Widened to unsigned before the shift, so that a first byte of 0x80 or more is not shifted
    // into the sign bit of an int.
    return static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]);
}

int64_t VRKDataInputStream::readLong() {
    uint8_t b[8];
    readRaw(b, 8);
    addBytes(8);
    uint64_t v = 0;
    for (uint8_t x : b) v = (v << 8) | x;
    return static_cast<int64_t>(v);
}

// Reinterprets the bits without converting the number: 3F 80 00 00 reads as 1.0.
float VRKDataInputStream::readFloat() { return std::bit_cast<float>(readInt()); }
double VRKDataInputStream::readDouble() { return std::bit_cast<double>(readLong()); }

std::optional<std::string> VRKDataInputStream::readLine() {
    checkUsable();
    // The buffer is kept between calls and grows by 128 units, so it ends up as long as the
    // longest line needed.
    if (lineBuffer.empty()) lineBuffer.resize(128);
    size_t n = 0;
    bool sawEnd = false;
    try {
        for (;;) {
            const int c = mIn->read();
            if (c < 0) {
                sawEnd = true;
                break;
            }
            if (c == '\n') break;
            if (c == '\r') {
                // A CR may be the first half of CR LF, which only the next byte can tell. An LF is
                // swallowed, and end of data simply ends the line.
                const int next = mIn->read();
                if (next >= 0 && next != '\n') {
                    if (!mPushback) {
                        // Made once, at the first CR followed by another byte, and it stays in
                        // front of the source from then on. For "A", CR, "B" the line is "A", and
                        // B goes back so that the next read returns it.
                        mPushback = std::make_unique<platform::PushbackInputStream>(*mIn);
                        mIn = mPushback.get();
                    }
                    mPushback->unread(next);
                }
                break;
            }
            if (n == lineBuffer.size()) lineBuffer.resize(n + 128);
            lineBuffer[n++] = static_cast<char16_t>(c);
        }
    } catch (...) {
        fail();
        throw;
    }
    // Tells the end of data from an empty line: a lone LF gives an empty string, and a last line
    // without a terminator is still returned.
    if (sawEnd && n == 0) return std::nullopt;
    return platform::str::fromUtf16(std::u16string_view(lineBuffer.data(), n));
}

// ---- Strings ----------------------------------------------------------------------------

std::optional<std::string> VRKDataInputStream::readUTF() { return readUTF(*this); }

// Works on in throughout, so its counting, checks and failed mark apply. Length bytes FF FF mean
// no string, 00 00 an empty one, and 00 05 five encoded bytes.
std::optional<std::string> VRKDataInputStream::readUTF(VRKDataInputStream& in) {
    const int32_t length = in.readShort();
    if (length == -1) return std::nullopt;
    if (length == 0) return std::string();
    try {
        // Raised inside the try so that the handler marks the stream failed. -1 was dealt with
        // above, so this catches -2 and below, such as FF FE.
        if (length < 0) throw platform::IOException("negative string length " + std::to_string(length));
        // Must come before the string is allocated, so that a length longer than the data left
        // reserves nothing.
        in.checkCount(length, length, "bytes of a string");
        // Counted byte by byte, so that progress reports count a long string as it passes.
        std::string bytes(static_cast<size_t>(length), '\0');
        in.readEach(reinterpret_cast<uint8_t*>(bytes.data()), length);
        // Bytes below 0x80 are the same characters in both forms.
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; }))
            return bytes;
        // Modified UTF-8 writes U+0000 as C0 80 and each surrogate as three bytes of its own, so
        // the bytes are not valid UTF-8 as they stand and go through 16-bit units first.
        const std::u16string units =
            platform::str::decodeModifiedUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        return platform::str::fromUtf16(units);
    } catch (...) {
        // Malformed text marks the stream failed even though all its bytes were already read.
        in.fail();
        throw;
    }
}

}  // namespace vrk::ge::io
