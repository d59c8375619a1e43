#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Streams.h"
#include "vrk/ge/io/StreamProgress.h"

namespace vrk::ge::gui {
class ProcessEventInterface;
}

namespace vrk::ge::io {

class SerialMgr;
class UnsyncByteArrayOutputStream;

// Writes big-endian values and length-prefixed strings onto a byte stream (the layout of
// VRKDataInputStream), counting the bytes and, when armed with a receiver, reporting
// progress to it as a UI event (NOTIFY_WRITE, integer payload = bytes counted so far).
//
// A write that failed (an error of the underlying stream, or a value that the serializer
// refused part-way through an enclosing record) leaves the stream failed: every later
// write raises IOException, so an incomplete encoding is never taken for a good one.
class VRKDataOutputStream : public platform::OutputStream {
public:
    static constexpr const char* CNAME = "VRKDataOutputStream";
    // The longest encoded string that the 16-bit length field holds.
    static constexpr int32_t MAX_UTF_LENGTH = 32767;

    // Over a stream that the caller keeps alive.
    explicit VRKDataOutputStream(platform::OutputStream& out);
    // Over a stream that this one owns.
    explicit VRKDataOutputStream(std::unique_ptr<platform::OutputStream> out);
    ~VRKDataOutputStream() override;
    VRKDataOutputStream(const VRKDataOutputStream&) = delete;
    VRKDataOutputStream& operator=(const VRKDataOutputStream&) = delete;

    // One byte, counted 1; len bytes, counted len. Both hold the stream's lock.
    void write(int b) override;
    void write(const uint8_t* buf, int off, int len) override;
    using platform::OutputStream::write;
    void flush() override;
    // Flushes, then closes the underlying stream.
    void close() override;

    // Arms progress reports (a null receiver switches them off) with the given step (at
    // least 1) and restarts the count.
    void init(gui::ProcessEventInterface* receiver, int32_t increment);
    // Flushes and closes the underlying stream, releases the progress event and returns
    // the count.
    int32_t finish();

    void writeBoolean(bool v);
    void writeByte(int32_t v);
    void writeShort(int32_t v);
    void writeChar(int32_t v);
    void writeInt(int32_t v);
    void writeLong(int64_t v);
    void writeFloat(float v);
    void writeDouble(double v);
    // The low 8 bits of each 16-bit unit of s; no length field.
    void writeBytes(std::string_view s);
    // Each 16-bit unit of s, high byte first; no length field.
    void writeChars(std::string_view s);
    // The string form: FF FF for no string, else the 16-bit length and modified UTF-8.
    // UTFDataFormatException, with nothing written, when the encoding exceeds 32767 bytes.
    void writeUTF(const std::optional<std::string>& s);
    // The bytes counted since construction or the last init.
    int32_t size() const { return mProgress.count(); }

    // Failure state (see the class comment).
    bool hasFailed() const { return mFailed; }
    void markFailed() { mFailed = true; }

private:
    friend class SerialMgr;

    void addBytes(int32_t n) { mProgress.add(n); }
    void checkUsable() const;
    // Sends n bytes straight to the underlying stream (no lock), marking failure.
    void put(const uint8_t* b, int n);
    // Back to a fresh state over the same underlying stream (the serializer's reused
    // encoder): count 0, not failed (nor its failure logged), no receiver.
    void restart();

    std::unique_ptr<platform::OutputStream> mOwned;
    platform::OutputStream* mOut;
    // mOut when it is a byte array, which put fills without a call through the stream.
    UnsyncByteArrayOutputStream* mByteSink = nullptr;
    std::recursive_mutex mLock;

    StreamProgress mProgress;  // the byte count and progress reports

    bool mFailed = false;
    bool mFailureLogged = false;      // the serializer has logged this stream's failure
    SerialMgr* mSerialMgr = nullptr;  // the serializer decoding or encoding on this stream
    int32_t mDepth = 0;  // nesting of typed values being encoded (serializer)
};

}  // namespace vrk::ge::io
