#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Streams.h"
#include "vrk/ge/io/StreamProgress.h"

namespace vrk::ge::gui {
class ProcessEventInterface;
}

namespace vrk::ge::io {

class UnsyncByteArrayInputStream;
class SerialMgr;

// Reads big-endian values and length-prefixed strings from a byte stream, counting the
// bytes that pass and, when armed with a receiver, reporting progress to it as a UI event
// (NOTIFY_READ, integer payload = bytes counted so far) at each new whole multiple of the
// increment.
//
// Layout: boolean 1 byte (non-zero is true), byte 1, short and char 2, int and float 4,
// long and double 8, all most significant byte first. A string is a signed 16-bit length
// (-1: no string, 0: empty) followed by that many bytes of modified UTF-8 of 16-bit units;
// in memory strings are UTF-8 (a lone surrogate becomes U+FFFD).
//
// A failed read (end of data inside a value, a malformed string, an error of the
// underlying stream, or a decode error that the serializer marked) leaves the stream
// failed: every later read raises IOException, because the position can no longer be
// trusted. hasFailed tells a caller that a value it got back was not read whole.
class VRKDataInputStream : public platform::InputStream {
public:
    static constexpr const char* CNAME = "VRKDataInputStream";

    // Over a stream that the caller keeps alive.
    explicit VRKDataInputStream(platform::InputStream& in);
    // Over a stream that this one owns.
    explicit VRKDataInputStream(std::unique_ptr<platform::InputStream> in);
    ~VRKDataInputStream() override;
    VRKDataInputStream(const VRKDataInputStream&) = delete;
    VRKDataInputStream& operator=(const VRKDataInputStream&) = delete;

    // Forwarded to the underlying stream; not counted.
    int read() override;
    int64_t skip(int64_t n) override;
    int available() override;
    void close() override;
    void mark(int readLimit) override;
    void reset() override;
    bool markSupported() const override;

    // Up to bytes.size() bytes in one call of the underlying stream; not counted.
    int read(std::vector<uint8_t>& bytes);
    // Counts len first, whatever then arrives; the underlying stream's result (-1 at end).
    int read(uint8_t* buf, int off, int len) override;

    // Arms progress reports (a null receiver switches them off) with the given step (at
    // least 1) and restarts the count.
    void init(gui::ProcessEventInterface* receiver, int32_t increment);
    // Closes the underlying stream, releases the progress event and returns the count.
    int32_t finish();
    // The bytes counted since construction or the last init.
    int32_t getBytesRead() const { return mProgress.count(); }

    // Reads exactly len bytes (EOFException at the end of data), then counts them.
    void readFully(std::vector<uint8_t>& bytes);
    void readFully(uint8_t* buf, int off, int len);
    // Skips n bytes; stops at the end of data. Counts and returns the bytes skipped.
    int32_t skipBytes(int32_t n);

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
    // One line of bytes (one byte is one character 0..255), ended by LF, CR or CR LF;
    // no value at the end of data. Not counted.
    std::optional<std::string> readLine();
    // A string in the stream's string form: no value for the null marker.
    // UTFDataFormatException for malformed bytes, IOException for a negative length.
    std::optional<std::string> readUTF();
    // The same through another data source, whose own counting applies.
    static std::optional<std::string> readUTF(VRKDataInputStream& source);

    // Failure state (see the class comment).
    bool hasFailed() const { return mFailed; }
    void markFailed() { mFailed = true; }
    // The exact number of bytes left when the source is a byte array; -1 when unknown.
    int64_t remaining();
    // Checks a count read from the stream before anything is made for it: IOException for a
    // negative count, EOFException when the bytes left (where known) are fewer than
    // leastBytes, the fewest that count items take. Either leaves the stream failed.
    void checkCount(int64_t count, int64_t leastBytes, const char* what);

    // The decode budget. What the values decoded from this stream take in memory may grow
    // with the bytes read, at most DECODE_BYTES_PER_BYTE for each byte counted so far, on
    // top of DECODE_BASE_BYTES. A reader charges what it is about to make (each element of
    // a collection, null or empty ones too, and each object) before making it; a charge
    // beyond the budget is an IOException that leaves the stream failed. Charges are never
    // given back, so a small input cannot build a large value however it is nested. Each
    // charge is also taken from the decode account open on the thread (DecodeAccount), if
    // any; one that the account refuses fails the same way.
    static constexpr int64_t DECODE_BASE_BYTES = int64_t{4} << 20;
    static constexpr int64_t DECODE_BYTES_PER_BYTE = 16;
    void chargeDecoded(int64_t bytes, const char* what);
    // What was charged so far.
    int64_t getDecodedBytes() const { return mDecoded; }

private:
    friend class SerialMgr;

    void addBytes(int32_t n) {
        mProgress.add(n);
        mConsumed += n;
    }
    // Reads n bytes counted as n reads of one byte each (the same progress reports);
    // EOFException when any is missing.
    void readEach(uint8_t* b, int32_t n);
    void checkUsable() const;
    // Reads n bytes (n <= 8) into b; EOFException when any is missing.
    void readRaw(uint8_t* b, int n);
    void fail();

    std::unique_ptr<platform::InputStream> mOwned;
    std::unique_ptr<platform::PushbackInputStream> mPushback;
    platform::InputStream* mIn;
    UnsyncByteArrayInputStream* mByteSource = nullptr;

    StreamProgress mProgress;  // the byte count and progress reports
    std::vector<char16_t> lineBuffer;

    bool mFailed = false;
    bool mFailureLogged = false;      // the serializer has logged this stream's failure
    SerialMgr* mSerialMgr = nullptr;  // the serializer decoding or encoding on this stream
    int32_t mDepth = 0;  // nesting of typed values being decoded (serializer)
    int32_t mEmptyRows = 0;  // rows of two-dimensional arrays without columns decoded (serializer)
    int64_t mConsumed = 0;   // bytes counted, for the decode budget (not restarted by init)
    int64_t mDecoded = 0;    // bytes charged against the decode budget
};

}  // namespace vrk::ge::io
