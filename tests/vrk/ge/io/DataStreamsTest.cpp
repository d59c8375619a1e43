/*
 * Pins the byte format and the stream rules of VRKDataOutputStream and VRKDataInputStream, mostly
 * over in-memory byte arrays. Golden bytes fix each encoding, and round trips, malformed input and
 * early ends of data show what the reader returns or throws. A Receiver passed to init collects
 * progress reports, which follow the running byte count. One test reads the same bytes through a
 * plain and an opaque source and expects equal results. The last tests cover the growth of the
 * output array and the window, mark and end rules of the input array.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Collections.h"
#include "support/Bytes.h"
#include "support/SerialFixture.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/ProcessEventInterface.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/VRKPoint.h"

using namespace vrk::ge::io;
using test::bytesOf;
using iotest::SerialTest;
using test::hexOf;

namespace {

// Gives the callback a new stream over an empty buffer, so the result holds just what that
// callback wrote. No flush or finish comes before the copy: the writes must already have reached
// the buffer.
std::vector<uint8_t> written(const std::function<void(VRKDataOutputStream&)>& write) {
    UnsyncByteArrayOutputStream buffer;
    VRKDataOutputStream out(buffer);
    write(out);
    return buffer.toByteArray();
}

// Records every progress report: the event it came in and the byte count it carried.
struct Receiver : vrk::ge::gui::ProcessEventInterface {
    std::vector<int32_t> payloads;
    // Kept for comparing addresses, to see whether one event object serves several reports. The
    // tests do not dereference them.
    std::vector<const vrk::ge::event::VRKEvent*> events;
    int32_t id = -1;
    bool fail = false;
    bool processEventFromParent(vrk::ge::event::VRKEvent&) override { return false; }
    bool processEventFromChild(vrk::ge::event::VRKEvent& e) override {
        payloads.push_back(e.getPayloadInt());
        events.push_back(&e);
        id = e.getID();
        // Thrown after the report is recorded, so a test can still check which reports reached a
        // failing receiver.
        if (fail) throw std::runtime_error("receiver failed");
        return true;
    }
};

const std::string kEuro = "\xE2\x82\xAC";          // U+20AC, three bytes in modified UTF-8
const std::string kSmiley = "\xF0\x9F\x98\x80";    // U+1F600, a surrogate pair
const std::string kReplacement = "\xEF\xBF\xBD";   // U+FFFD

// Bytes in memory behind a stream that does not show it: read as any other source is.
struct OpaqueSource : platform::InputStream {
    UnsyncByteArrayInputStream bytes;
    // The byte stream is a member and not a base class, so a type test on this source finds just a
    // platform::InputStream.
    explicit OpaqueSource(const std::vector<uint8_t>& b) : bytes(b) {}
    int read() override { return bytes.read(); }
    int read(uint8_t* buf, int off, int len) override { return bytes.read(buf, off, len); }
};

}  // namespace

// Numbers are big-endian. A string starts with a two-byte count of its encoded bytes, not its
// characters, and FF FF in that place means null, which keeps null apart from the empty string.
// NUL takes the two bytes C0 80. U+1F600 is split into D83D and DE00, and each half is encoded in
// three bytes, which makes a length of 6.
TEST(DataStreams, PrimitivesAndStringsHaveTheirGoldenBytes) {
    struct Case {
        const char* what;
        std::function<void(VRKDataOutputStream&)> write;
        const char* hex;
    } cases[] = {
        {"true", [](auto& o) { o.writeBoolean(true); }, "01"},
        {"false", [](auto& o) { o.writeBoolean(false); }, "00"},
        {"byte keeps the low 8 bits", [](auto& o) { o.writeByte(0x1234); }, "34"},
        {"short -2", [](auto& o) { o.writeShort(-2); }, "FF FE"},
        {"char", [](auto& o) { o.writeChar(0x20AC); }, "20 AC"},
        {"int min", [](auto& o) { o.writeInt(INT_MIN); }, "80 00 00 00"},
        {"long 1", [](auto& o) { o.writeLong(1); }, "00 00 00 00 00 00 00 01"},
        {"long -2", [](auto& o) { o.writeLong(-2); }, "FF FF FF FF FF FF FF FE"},
        {"float 1", [](auto& o) { o.writeFloat(1.0f); }, "3F 80 00 00"},
        {"double 1", [](auto& o) { o.writeDouble(1.0); }, "3F F0 00 00 00 00 00 00"},
        {"writeBytes", [](auto& o) { o.writeBytes("AB"); }, "41 42"},
        {"writeChars", [](auto& o) { o.writeChars("A" + kEuro); }, "00 41 20 AC"},
        {"null string", [](auto& o) { o.writeUTF(std::nullopt); }, "FF FF"},
        {"empty string", [](auto& o) { o.writeUTF(""); }, "00 00"},
        {"A", [](auto& o) { o.writeUTF("A"); }, "00 01 41"},
        {"NUL", [](auto& o) { o.writeUTF(std::string("\0", 1)); }, "00 02 C0 80"},
        {"euro", [](auto& o) { o.writeUTF(kEuro); }, "00 03 E2 82 AC"},
        {"surrogates one by one", [](auto& o) { o.writeUTF(kSmiley); }, "00 06 ED A0 BD ED B8 80"},
    };
    for (const auto& c : cases) EXPECT_EQ(hexOf(written(c.write)), c.hex) << c.what;
}

TEST(DataStreams, ReadsGiveBackWhatWasWritten) {
    auto bytes = written([](VRKDataOutputStream& o) {
        o.writeBoolean(true);
        o.writeByte(-5);
        o.writeShort(-2);
        o.writeChar(0x20AC);
        o.writeInt(INT_MIN);
        o.writeLong(INT64_MIN);
        o.writeFloat(-0.5f);
        o.writeDouble(1e300);
        o.writeUTF(std::nullopt);
        o.writeUTF("");
        // The explicit length 3 keeps the NUL inside the string; built from the bare literal it
        // would end after "a". Encoded, the text takes 1 + 2 + 1 + 3 + 6 = 13 bytes plus 2 for the
        // length.
        o.writeUTF(std::string("a\0b", 3) + kEuro + kSmiley);
    });
    UnsyncByteArrayInputStream source(bytes);
    VRKDataInputStream in(source);
    // The bytes carry no type marks, so the reads must follow the writes in the same order and
    // with matching types.
    EXPECT_TRUE(in.readBoolean());
    EXPECT_EQ(in.readByte(), -5);
    EXPECT_EQ(in.readShort(), -2);
    EXPECT_EQ(in.readChar(), u'\u20AC');
    EXPECT_EQ(in.readInt(), INT_MIN);
    EXPECT_EQ(in.readLong(), INT64_MIN);
    EXPECT_EQ(in.readFloat(), -0.5f);
    EXPECT_EQ(in.readDouble(), 1e300);
    EXPECT_EQ(in.readUTF(), std::nullopt);
    EXPECT_EQ(in.readUTF(), std::optional<std::string>(""));
    EXPECT_EQ(in.readUTF(), std::string("a\0b", 3) + kEuro + kSmiley);
    // Meeting the end adds nothing to the count, which therefore still equals the number of bytes
    // written.
    EXPECT_EQ(in.read(), -1);
    EXPECT_EQ(in.getBytesRead(), static_cast<int32_t>(bytes.size()));
}

// A stream over a byte array is written straight into the array: a write of no buffer is
// refused all the same, and nothing is written.
TEST(DataStreams, AWriteFromNoBufferIsRefused) {
    UnsyncByteArrayOutputStream sink;
    VRKDataOutputStream out(sink);
    // With a length of zero there is nothing to copy, so a null buffer is accepted here; the same
    // call with length 4 throws.
    out.write(nullptr, 0, 0);
    EXPECT_THROW(out.write(nullptr, 0, 4), platform::NullPointerException);
    EXPECT_EQ(sink.size(), 0);
}

// The first row guards against sign extension of the low half of a long: FF FF FF FF there must
// add 4294967295, not -1. The second has -1 in the high half and 1 in the low, so -4294967296 + 1.
// Any nonzero byte tried here, such as 02, reads as true.
TEST(DataStreams, UnsignedAndWideReads) {
    struct Case {
        const char* hex;
        std::function<int64_t(VRKDataInputStream&)> read;
        int64_t expected;
    } cases[] = {
        {"00 00 00 00 FF FF FF FF", [](auto& in) { return in.readLong(); }, 4294967295LL},
        {"FF FF FF FF 00 00 00 01", [](auto& in) { return in.readLong(); }, -4294967295LL},
        {"02", [](auto& in) { return in.readBoolean() ? 1 : 0; }, 1},
        {"FF", [](auto& in) { return in.readUnsignedByte(); }, 255},
        {"FF", [](auto& in) { return in.readByte(); }, -1},
        {"FF FE", [](auto& in) { return in.readUnsignedShort(); }, 65534},
    };
    for (const auto& c : cases) {
        auto bytes = bytesOf(c.hex);
        UnsyncByteArrayInputStream source(bytes);
        VRKDataInputStream in(source);
        EXPECT_EQ(c.read(in), c.expected) << c.hex;
    }
}

TEST(DataStreams, LongestStringFitsAndOneMoreByteIsRefusedUntouched) {
    std::string longest;
    for (int i = 0; i < 10922; ++i) longest += kEuro;  // 32766 bytes
    longest += "a";                                     // 32767
    auto bytes = written([&](VRKDataOutputStream& o) { o.writeUTF(longest); });
    // 32767 encoded bytes plus the two-byte length. 7F FF is the largest length that stays
    // positive as a signed short; above it lie the null mark and the negative lengths that the
    // reader rejects.
    ASSERT_EQ(bytes.size(), 32769u);
    EXPECT_EQ(bytes[0], 0x7F);
    EXPECT_EQ(bytes[1], 0xFF);
    UnsyncByteArrayInputStream source(bytes);
    VRKDataInputStream in(source);
    EXPECT_EQ(in.readUTF(), longest);

    UnsyncByteArrayOutputStream buffer;
    VRKDataOutputStream out(buffer);
    // The length is checked before anything is written. The buffer and the count stay at zero and
    // the stream is not marked failed, so the next string starts at a clean position.
    EXPECT_THROW(out.writeUTF(longest + "b"), platform::UTFDataFormatException);
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_EQ(out.size(), 0);
    EXPECT_FALSE(out.hasFailed());
    out.writeUTF("ok");
    EXPECT_EQ(hexOf(buffer.toByteArray()), "00 02 6F 6B");
}

// The kinds separate three causes: bytes that break the encoding, a length that is negative but
// not the null mark, and data that ends too soon. In the row E2 82 AC the third byte is present,
// yet the length of 2 excludes it, so the sequence counts as malformed and not as complete.
TEST(DataStreams, MalformedStringsFailCleanlyAndTheStreamStaysFailed) {
    struct Case {
        const char* what;
        const char* hex;
        const char* kind;
    } cases[] = {
        {"lead byte 10xxxxxx", "00 01 80", "UTFDataFormatException"},
        {"lead byte 1111xxxx", "00 01 F0", "UTFDataFormatException"},
        {"bad continuation", "00 02 C3 41", "UTFDataFormatException"},
        {"sequence runs past the length", "00 02 E2 82 AC", "UTFDataFormatException"},
        {"negative length", "80 00", "IOException"},
        {"length beyond the data", "00 05 41 42", "EOFException"},
        {"length field cut", "00", "EOFException"},
    };
    for (const auto& c : cases) {
        auto bytes = bytesOf(c.hex);
        UnsyncByteArrayInputStream source(bytes);
        VRKDataInputStream in(source);
        try {
            in.readUTF();
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const platform::Exception& e) {
            // The catch takes the common base class, so the kind is compared by name to tell a
            // specific exception from a more general one.
            EXPECT_STREQ(e.kind(), c.kind) << c.what;
        }
        EXPECT_TRUE(in.hasFailed()) << c.what;
        EXPECT_THROW(in.readByte(), platform::IOException) << c.what;
    }
}

TEST(DataStreams, LoneSurrogateReadsAsReplacementCharacter) {
    // ED A0 BD encodes D83D, a high surrogate with no low one after it. It has no UTF-8 form of
    // its own, so it is replaced instead of failing the read, and the A behind it survives.
    auto bytes = bytesOf("00 04 ED A0 BD 41");
    UnsyncByteArrayInputStream source(bytes);
    VRKDataInputStream in(source);
    EXPECT_EQ(in.readUTF(), kReplacement + "A");
}

TEST(DataStreams, EndOfDataInsideAValueCountsNothing) {
    auto bytes = bytesOf("00 01");
    UnsyncByteArrayInputStream source(bytes);
    VRKDataInputStream in(source);
    EXPECT_THROW(in.readInt(), platform::EOFException);
    // The two bytes that were there do not count: the total grows by whole values, so a failed
    // readInt leaves it at 0.
    EXPECT_EQ(in.getBytesRead(), 0);
    EXPECT_TRUE(in.hasFailed());
}

TEST(DataStreams, ReadFullyAndSkipBytes) {
    auto bytes = bytesOf("01 02 03 04 05");
    UnsyncByteArrayInputStream source(bytes);
    VRKDataInputStream in(source);
    std::vector<uint8_t> two(2);
    in.readFully(two);
    EXPECT_EQ(hexOf(two), "01 02");
    EXPECT_EQ(in.skipBytes(10), 3);  // stops at the end instead of waiting
    EXPECT_EQ(in.getBytesRead(), 5);
    // Nothing is left after the skip. Where skipBytes returns a short count, readFully throws
    // unless it can fill the whole array.
    EXPECT_THROW(in.readFully(two), platform::EOFException);
}

TEST(DataStreams, ReadLineEndsAtLfCrOrCrLf) {
    struct Case {
        std::string input;
        std::vector<std::optional<std::string>> lines;
    } cases[] = {
        {"ab\r\ncd", {"ab", "cd", std::nullopt}},
        {"ab\rcd", {"ab", "cd", std::nullopt}},
        {"ab\r", {"ab", std::nullopt}},
        {"", {std::nullopt}},
        {"\n", {"", std::nullopt}},
        {"\xE9", {"\xC3\xA9", std::nullopt}},  // one byte is one character
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(c.input.begin(), c.input.end());
        UnsyncByteArrayInputStream source(bytes);
        VRKDataInputStream in(source);
        // All lines of a case come from one stream, so state kept after a CR matters: the LF of a
        // CR LF must not give an extra blank line, and the "c" after a lone CR must not be lost. A
        // blank line is an empty string, while the end of data is nullopt.
        for (const auto& line : c.lines) EXPECT_EQ(in.readLine(), line) << testing::PrintToString(c.input);
    }
}

TEST(DataStreams, WriteProgressReportsEachNewMultipleOnce) {
    Receiver receiver;
    UnsyncByteArrayOutputStream buffer;
    VRKDataOutputStream out(buffer);
    // With step 3 a report is due when the count passes a new multiple of 3. It carries the count
    // itself, not the multiple: 4 passes 3, while 13 passes 6, 9 and 12 in one write and reports
    // just once.
    out.init(&receiver, 3);
    out.writeInt(1);   // 4: one report
    out.writeByte(1);  // 5: nothing
    out.writeLong(1);  // 13: one report, however many multiples it crossed
    EXPECT_EQ(receiver.payloads, (std::vector<int32_t>{4, 13}));
    EXPECT_EQ(receiver.id, vrk::ge::event::UIEvent::NOTIFY_WRITE);
    ASSERT_EQ(receiver.events.size(), 2u);
    EXPECT_EQ(receiver.events[0], receiver.events[1]);  // the one event, reused
    out.writeUTF(std::nullopt);
    // The null string adds its two length bytes to 13, and finish returns the total.
    EXPECT_EQ(out.finish(), 15);
}

TEST(DataStreams, ProgressWithoutAStepReportsEveryByteAndSurvivesAFailingReceiver) {
    Receiver receiver;
    receiver.fail = true;
    UnsyncByteArrayOutputStream buffer;
    VRKDataOutputStream out(buffer);
    // A step of 0 is accepted and behaves here like a step of 1. The exceptions thrown by the
    // receiver do not reach the writer: all three bytes arrive and the stream stays usable.
    out.init(&receiver, 0);
    out.writeByte(1);
    out.write(2);
    out.writeBoolean(true);
    EXPECT_EQ(receiver.payloads, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(hexOf(buffer.toByteArray()), "01 02 01");
    EXPECT_FALSE(out.hasFailed());
}

TEST(DataStreams, ReadProgressCountsStringsByteByByte) {
    auto bytes = bytesOf("00 02 41 42 00 00 00 07");
    UnsyncByteArrayInputStream source(bytes);
    VRKDataInputStream in(source);
    Receiver receiver;
    in.init(&receiver, 1);
    EXPECT_EQ(in.readUTF(), "AB");
    EXPECT_EQ(in.readInt(), 7);
    // The length field is one read of two bytes, so the first report says 2. The two characters
    // follow one at a time as 3 and 4, and the int moves the count straight to 8.
    EXPECT_EQ(receiver.payloads, (std::vector<int32_t>{2, 3, 4, 8}));
    EXPECT_EQ(receiver.id, vrk::ge::event::UIEvent::NOTIFY_READ);
    EXPECT_EQ(in.finish(), 8);
}

// Values read straight from bytes in memory come out as from any other source: the same
// values, byte count and progress reports, strings and byte arrays counted byte by byte.
TEST_F(SerialTest, BytesInMemoryReadAsAnyOtherSource) {
    // "[B" is the Java class name of a byte array, so this is an array of byte rows. The rows hold
    // both ends of the signed byte range.
    auto rows = std::make_shared<platform::ObjectArray>("[B", 3);
    for (int32_t r = 0; r < 3; ++r)
        (*rows)[r] = std::make_shared<platform::ByteArray>(platform::ByteArray::Storage{int8_t(r), -1, 127, -128, 5});
    auto points = std::make_shared<platform::ObjectArray>(vrk::ge::util::VRKPoint::CLASS_NAME, 2);
    (*points)[0] = vrk::ge::util::VRKPoint::create(1, -2);
    (*points)[1] = vrk::ge::util::VRKPoint::create(300, 4);
    auto vector = std::make_shared<platform::Vector>();
    for (platform::Value v : {platform::Value("a plain string of some length"), platform::Value("x" + kEuro + "y"),
                              platform::Value(std::make_shared<platform::ByteArray>(
                                  platform::ByteArray::Storage{1, -1, 0, 64, -7, 9, 9, 9, 9, 9, 9, 9, 9})),
                              platform::Value(rows), platform::Value(points), platform::Value::integer(-5)})
        vector->add(std::move(v));
    const std::vector<uint8_t> bytes = *mgr.writeToByteArray(platform::Value(vector));

    // What reading gives: the value written again, the count and the reports.
    const auto outcome = [&](bool opaque, int32_t step) {
        UnsyncByteArrayInputStream plain(bytes);
        OpaqueSource hidden(bytes);
        // Both choices become a platform::InputStream reference, so the data stream is built the
        // same way and can tell the sources apart only at run time.
        VRKDataInputStream in(opaque ? static_cast<platform::InputStream&>(hidden) : plain);
        Receiver receiver;
        in.init(&receiver, step);
        const platform::Value value = mgr.readFromStream(in);
        // The value, the byte count and the reports go into one string, so a single comparison
        // covers all three. The value comes first, up to the first " |".
        std::string text = enc(value) + " | " + std::to_string(in.getBytesRead()) + " |";
        for (int32_t p : receiver.payloads) text += " " + std::to_string(p);
        return text;
    };
    // Step 1 shows how finely the count advances; the larger steps check which multiples are
    // noticed when a read takes several bytes.
    for (int32_t step : {1, 2, 3, 7, 1000}) {
        const std::string read = outcome(false, step);
        EXPECT_EQ(read, outcome(true, step)) << "step " << step;
        // Comparing with the original bytes as well catches the case where both sources give the
        // same wrong value.
        EXPECT_EQ(read.substr(0, read.find(" |")), hexOf(bytes)) << "step " << step;
    }
}

TEST(UnsyncByteArrayStreams, OutputGrowsByDoublingOrToWhatIsNeeded) {
    UnsyncByteArrayOutputStream empty(0);
    std::vector<int32_t> lengths;
    for (int i = 0; i < 5; ++i) {
        empty.write(i);
        lengths.push_back(empty.bufferLength());
    }
    // The array grows to the larger of twice its length and the size needed. From 0 doubling gives
    // nothing, so the first byte makes it 1; the fourth byte still fits in 4, and the fifth makes
    // it 8.
    EXPECT_EQ(lengths, (std::vector<int32_t>{1, 2, 4, 4, 8}));
    // capacity() keeps the size given at construction, while bufferLength() follows the array as
    // it grows.
    EXPECT_EQ(empty.capacity(), 0);

    UnsyncByteArrayOutputStream full(32000);
    std::vector<uint8_t> block(32000, 7);
    full.write(block.data(), 0, 32000);
    full.write(1);
    EXPECT_EQ(full.bufferLength(), 64000);

    UnsyncByteArrayOutputStream small(4);
    std::vector<uint8_t> twenty(20, 1);
    small.write(twenty.data(), 0, 20);
    // Twice 4 is 8, too small for 20 bytes, so the array takes exactly the size needed.
    EXPECT_EQ(small.bufferLength(), 20);
    small.reset();
    EXPECT_EQ(small.size(), 0);
    // reset drops the content but keeps the grown array for the next writes.
    EXPECT_EQ(small.bufferLength(), 20);
}

TEST(UnsyncByteArrayStreams, InputEndsWithMinusOneNeverAFailure) {
    auto bytes = bytesOf("01 02 03 04");
    // The window starts at offset 1 and spans 2 bytes, so the 04 that follows in the array must
    // stay out of reach.
    UnsyncByteArrayInputStream in(bytes, 1, 2);  // 02 03
    uint8_t buf[4] = {};
    EXPECT_EQ(in.available(), 2);
    EXPECT_EQ(in.read(buf, 0, 0), 0);
    EXPECT_EQ(in.read(), 0x02);
    // The mark is set after 02 was read, so reset returns to 03. Its argument of 0 does not limit
    // how far reading may go before the reset.
    in.mark(0);
    // A skip is cut to what is left and returns that number; a negative one, further down, moves
    // nothing and returns 0.
    EXPECT_EQ(in.skip(5), 1);
    EXPECT_EQ(in.read(), -1);
    EXPECT_EQ(in.read(buf, 0, 4), -1);
    in.reset();
    EXPECT_EQ(in.read(buf, 0, 4), 1);
    EXPECT_EQ(buf[0], 0x03);
    EXPECT_EQ(in.skip(-1), 0);
    // init drops the earlier window and starts again over the whole array, hence 4 bytes
    // available.
    in.init(bytes);
    EXPECT_EQ(in.available(), 4);
}
