/*
 * Checks the byte-array data streams and ByteBuffer, mostly by comparing stored bytes with hex
 * text and then reading them back. Many tests write through an output stream over a caller's
 * vector and open an input stream on the same vector or a copy, so writer and reader must agree on
 * big-endian order and 16-bit length prefixes. The rest pin what a failed call leaves behind:
 * which bytes were stored and where the stream then stands. That differs between single values,
 * blocks and overlong data.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "kqm/veltra/util/ByteArrayDataOutputStream.h"
#include "kqm/veltra/util/ByteBuffer.h"
#include "platform/Exceptions.h"
#include "support/AllocationMeter.h"
#include "support/Bytes.h"

using kqm::veltra::util::ByteArrayDataInputStream;
using kqm::veltra::util::ByteArrayDataOutputStream;
using kqm::veltra::util::ByteBuffer;
using test::bytesOf;
using test::hexOf;

namespace {

// The bytes that writing into a roomy array produces.
std::vector<uint8_t> written(const std::function<void(ByteArrayDataOutputStream&)>& write) {
    // The 0xEE filler makes a byte that was counted but never stored show up in the hex
    // comparison.
    std::vector<uint8_t> array(100, 0xEE);
    ByteArrayDataOutputStream out(array);
    write(out);
    // size() is the position in the array, which equals the number of bytes written only because
    // this stream starts at index 0.
    array.resize(static_cast<size_t>(out.size()));
    return array;
}

struct StringCase {
    std::string text;
    const char* wire;
};

std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

}  // namespace

TEST(ByteArrayDataStream, StringsEncodeAsModifiedUtf8AndReadBack) {
    // The two-byte prefix counts encoded bytes, not characters. U+1F600 splits into D83D and DE00,
    // which become ED A0 BD and ED B8 80, hence a prefix of 6. A zero character takes the two
    // bytes C0 80, so no 00 appears in the encoded text.
    const StringCase cases[] = {
        {"A", "00 01 41"},
        {"\u00E9", "00 02 C3 A9"},
        {"\u20AC", "00 03 E2 82 AC"},
        {std::string(1, '\0'), "00 02 C0 80"},
        {"", "00 00"},
        // Outside the 16-bit range: the two halves of the surrogate pair, three bytes each.
        {"\U0001F600", "00 06 ED A0 BD ED B8 80"},
    };
    for (const StringCase& c : cases) {
        const std::string& text = c.text;
        SCOPED_TRACE(c.wire);
        const std::vector<uint8_t> bytes = written([&](ByteArrayDataOutputStream& out) { out.writeUTF(text); });
        EXPECT_EQ(hexOf(bytes), c.wire);
        ByteArrayDataInputStream in(bytes);
        // For the last case the reader has to join the two surrogates again, because the expected
        // text holds the character as ordinary four-byte UTF-8.
        EXPECT_EQ(in.readUTF(), text);
        EXPECT_EQ(in.available(), 0);
    }
}

TEST(ByteArrayDataStream, NumbersAreBigEndianAndReadBack) {
    const std::vector<uint8_t> bytes = written([](ByteArrayDataOutputStream& out) {
        out.writeInt(1);
        out.writeLong(-2);
        out.writeFloat(1.0f);
        // 70000 is 0x11170, so 11 70 is stored.
        out.writeShort(70000);  // only the low 16 bits
        out.writeBoolean(true);
        out.writeByte(0x1FF);
        out.writeDouble(-0.5);
        out.writeChar(0xE9);
        static const uint8_t three[] = {7, 8, 9};
        out.writeByteArray(three);
        // writeBytes stores one byte per character and writeChars two, both without a length
        // prefix, unlike writeByteArray, which puts 00 03 before its three bytes.
        out.writeBytes("Hi\u00E9");
        out.writeChars("\u20AC");
    });
    EXPECT_EQ(hexOf(bytes),
              "00 00 00 01 FF FF FF FF FF FF FF FE 3F 80 00 00 11 70 01 FF BF E0 00 00 00 00 00 00 00 E9 "
              "00 03 07 08 09 48 69 E9 20 AC");
    ByteArrayDataInputStream in(bytes);
    EXPECT_EQ(in.readInt(), 1);
    EXPECT_EQ(in.readLong(), -2);
    EXPECT_EQ(in.readFloat(), 1.0f);
    EXPECT_EQ(in.readShort(), 0x1170);
    EXPECT_TRUE(in.readBoolean());
    EXPECT_EQ(in.readByte(), -1);
    EXPECT_EQ(in.readDouble(), -0.5);
    EXPECT_EQ(in.readChar(), u'\u00E9');
    EXPECT_EQ(in.readByteArray(), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(in.readUnsignedByte(), 0x48);
    // This read straddles two characters of the writeBytes text, 69 and E9: the stream keeps no
    // record of value boundaries.
    EXPECT_EQ(in.readUnsignedShort(), 0x69E9);
    EXPECT_EQ(in.readUnsignedShort(), 0x20AC);
    EXPECT_EQ(in.read(), -1);
}

TEST(ByteArrayDataStream, MalformedStringsFail) {
    // The cases are stray continuation bytes (80, BF), bytes that cannot start a character here
    // (F0, FF), characters cut by the declared length, and second bytes that are not
    // continuations. In "00 01 C3 A9" the missing byte does follow in the array, but the reader
    // must not go past the declared length of 1.
    for (const char* wire : {"00 01 80", "00 01 BF", "00 01 F0", "00 01 FF", "00 01 C3 A9", "00 02 E2 82",
                             "00 02 C3 41", "00 03 E2 41 AC"}) {
        SCOPED_TRACE(wire);
        const std::vector<uint8_t> bytes = bytesOf(wire);
        ByteArrayDataInputStream in(bytes);
        EXPECT_THROW(in.readUTF(), platform::UTFDataFormatException);
    }
}

TEST(ByteArrayDataStream, SingleValueWriteKeepsWhatFittedAndFailsAtTheEnd) {
    std::vector<uint8_t> array(6, 0);
    ByteArrayDataOutputStream out(array);
    out.writeInt(0x01020304);
    // Two bytes of room are left, so 05 and 06 are stored before the exception, and the stream
    // ends up full.
    EXPECT_THROW(out.writeInt(0x05060708), platform::EOFException);
    EXPECT_EQ(hexOf(array), "01 02 03 04 05 06");
    EXPECT_EQ(out.size(), 6);
    EXPECT_THROW(out.writeByte(1), platform::EOFException);
}

TEST(ByteArrayDataStream, ValueCutByTheEndFailsWhole) {
    const std::vector<uint8_t> bytes = bytesOf("00 00 01");
    ByteArrayDataInputStream in(bytes);
    EXPECT_THROW(in.readInt(), platform::EOFException);
    // The failed readInt uses up the three bytes that were there. From then on readByte throws,
    // while read reports the end with -1.
    EXPECT_EQ(in.available(), 0);
    EXPECT_THROW(in.readByte(), platform::EOFException);
    EXPECT_EQ(in.read(), -1);
}

// Both streams over bytes 2 to 4 of an 8-byte array: nothing outside them is read or written.
TEST(ByteArrayDataStream, SubRangeStreamsStayInsideTheirRegion) {
    std::vector<uint8_t> array(8, 0xAA);
    ByteArrayDataOutputStream out(array, 2, 3);
    EXPECT_EQ(out.available(), 3);
    EXPECT_THROW(out.writeInt(0x01020304), platform::EOFException);
    EXPECT_EQ(hexOf(array), "AA AA 01 02 03 AA AA AA");
    out.reset();
    // The position counts from the start of the array, so a reset stream reports its offset 2, not
    // 0.
    EXPECT_EQ(out.size(), 2);
    out.writeShort(0x0B0C);
    EXPECT_EQ(hexOf(array), "AA AA 0B 0C 03 AA AA AA");

    ByteArrayDataInputStream in(array, 2, 3);
    EXPECT_THROW(in.readInt(), platform::EOFException);
    // reset returns to index 2, the region's start, even after a failed read has run to the end.
    in.reset();
    EXPECT_EQ(in.readShort(), 0x0B0C);
    uint8_t into[4] = {};
    EXPECT_EQ(in.read(std::span(into), 0, 4), 1);
    EXPECT_EQ(in.read(std::span(into)), -1);

    ByteArrayDataInputStream cut(array, 6, 100);  // cut at the array's end
    EXPECT_EQ(cut.available(), 2);
    // An offset beyond the array is refused even for length 0, whereas a length that is too long
    // is merely shortened.
    EXPECT_THROW(ByteArrayDataInputStream(array, 9, 0), platform::IndexOutOfBoundsException);
    EXPECT_THROW(ByteArrayDataOutputStream(array, -1, 2), platform::IndexOutOfBoundsException);
}

TEST(ByteArrayDataStream, BlockWritesStoreAllOrNothing) {
    std::vector<uint8_t> array(4, 0);
    ByteArrayDataOutputStream out(array);
    const uint8_t three[] = {1, 2, 3};
    out.write(three);
    EXPECT_THROW(out.write(three), platform::EOFException);  // one byte of room
    EXPECT_EQ(hexOf(array), "01 02 03 00");
    EXPECT_THROW(out.writeByte(9), platform::EOFException);  // the stream stays at its end

    std::vector<uint8_t> small(3, 0);
    ByteArrayDataOutputStream str(small);
    // "AB" needs four bytes with its prefix. The array has three, and not even the prefix is
    // stored.
    EXPECT_THROW(str.writeUTF("AB"), platform::EOFException);
    EXPECT_EQ(hexOf(small), "00 00 00");

    ByteArrayDataOutputStream checked(array);
    // Offset 2 plus count 2 passes the end of the three-byte source, so the arguments fail
    // although the array has room.
    EXPECT_THROW(checked.write(std::span(three), 2, 2), platform::IndexOutOfBoundsException);
    EXPECT_THROW(checked.write(std::span(three), -1, 1), platform::IndexOutOfBoundsException);
}

TEST(ByteArrayDataStream, EmptyByteArrayRoundTrips) {
    std::vector<uint8_t> array(2, 0xEE);
    ByteArrayDataOutputStream out(array);
    out.writeByteArray({});
    EXPECT_EQ(hexOf(array), "00 00");
    ByteArrayDataInputStream in(array);
    EXPECT_TRUE(in.readByteArray().empty());
    uint8_t none[1];
    in.readFully(std::span<uint8_t>(none, 0));
    EXPECT_EQ(in.read(std::span(none), 0, 0), -1);  // a block read of 0 bytes gives -1
}

TEST(ByteArrayDataStream, ShortByteArrayAndShortBlocksFail) {
    const std::vector<uint8_t> bytes = bytesOf("00 05 01 02 03");
    ByteArrayDataInputStream in(bytes);
    EXPECT_THROW(in.readByteArray(), platform::EOFException);
    EXPECT_EQ(in.available(), 0);

    // The length prefix is signed: FF FF reads as -1 and is refused.
    const std::vector<uint8_t> negative = bytesOf("FF FF 01");
    ByteArrayDataInputStream neg(negative);
    EXPECT_THROW(neg.readByteArray(), platform::IOException);

    ByteArrayDataInputStream full(bytes);
    uint8_t into[8] = {};
    EXPECT_THROW(full.readFully(into), platform::EOFException);
    EXPECT_EQ(into[4], 3);  // what was there is copied
}

TEST(ByteArrayDataStream, SkipNeverMovesBackward) {
    const std::vector<uint8_t> bytes = bytesOf("01 02 03 04");
    ByteArrayDataInputStream in(bytes);
    EXPECT_EQ(in.skip(1), 1);
    EXPECT_EQ(in.skip(-3), 0);
    EXPECT_EQ(in.skipBytes(-1), 0);
    EXPECT_EQ(in.readByte(), 2);
    // Only two bytes remain, and skip returns the number it really passed over.
    EXPECT_EQ(in.skip(10), 2);
    EXPECT_EQ(in.available(), 0);
}

TEST(ByteArrayDataStream, OverlongTextsAndArraysWriteNothing) {
    // The array is far larger than anything written here, so the failures below come from the
    // length limits and not from lack of room.
    std::vector<uint8_t> array(70000 * 3, 0);
    ByteArrayDataOutputStream out(array);
    out.writeByte(1);
    EXPECT_THROW(out.writeUTF(std::string(65536, 'x')), platform::UTFDataFormatException);
    // 21845 characters of three bytes make 65535, the largest length 16 bits can hold, and the "A"
    // brings it to 65536. The limit applies to encoded bytes, as there are only 21846 characters.
    EXPECT_THROW(out.writeUTF(repeated("\u20AC", 21845) + "A"), platform::UTFDataFormatException);
    EXPECT_THROW(out.writeByteArray(std::vector<uint8_t>(32768)), platform::IOException);
    // Refused lengths leave the position alone, unlike a block that does not fit, which moves the
    // stream to its end.
    EXPECT_EQ(out.size(), 1);
    out.writeUTF(std::string(65535, 'x'));
    out.writeByteArray(std::vector<uint8_t>(32767, 5));
    ByteArrayDataInputStream in(array);
    in.skip(1);
    EXPECT_EQ(in.readUTF().size(), 65535u);
    EXPECT_EQ(in.readByteArray().size(), 32767u);
}

TEST(ByteArrayDataStream, StorageIsSharedAndWritingAllocatesNothing) {
    std::vector<uint8_t> array(1000, 0);
    ByteArrayDataOutputStream out(array);
    // The meter starts after the vector has been allocated, so the peak covers only the stream
    // calls and the checks between them.
    const test::AllocationMeter meter;
    out.writeInt(7);
    out.writeLong(8);
    out.writeUTF("name\u20AC");
    out.writeBytes("ab");
    ByteArrayDataInputStream in(array);
    EXPECT_EQ(in.readInt(), 7);
    EXPECT_EQ(in.readLong(), 8);
    EXPECT_EQ(meter.peak(), 0);
    EXPECT_EQ(out.toByteArray().data(), array.data());
    // toByteArray gives the whole backing array, not just the part written so far.
    EXPECT_EQ(out.toByteArray().size(), 1000u);
}

TEST(ByteBuffer, LengthStaysWithinTheArray) {
    ByteBuffer buffer(std::vector<uint8_t>(4));
    EXPECT_EQ(buffer.getLength(), 4);
    try {
        buffer.setLength(5);
        FAIL();
    } catch (const platform::IndexOutOfBoundsException& e) {
        // The message gives the requested length, then the array's size.
        EXPECT_STREQ(e.what(), "ByteBuffer:  5>4");
    }
    buffer.setLength(-1);
    EXPECT_EQ(buffer.getLength(), -1);
    // Back to 4 first, so that the 2 below can only come from setBytes taking the new array's
    // size.
    buffer.setLength(4);
    buffer.setBytes(std::vector<uint8_t>(2));
    EXPECT_EQ(buffer.getLength(), 2);
    EXPECT_THROW(ByteBuffer(std::vector<uint8_t>(1), 2), platform::IndexOutOfBoundsException);
    EXPECT_EQ(ByteBuffer(std::vector<uint8_t>{0}, 1).getBytes(), std::vector<uint8_t>{0});
}
