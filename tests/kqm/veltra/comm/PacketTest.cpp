#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/comm/Packet.h"
#include "platform/DatagramSocket.h"
#include "platform/Exceptions.h"
#include "support/Bytes.h"
#include "support/FakeTime.h"

using kqm::veltra::comm::Packet;
using test::bytesOf;
using test::hexOf;

namespace {

std::vector<uint8_t> prefix(std::span<const uint8_t> bytes, size_t n) { return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)}; }

// Fake time at a clock value whose eight bytes are easy to spot.
struct AtKnownTime {
    std::shared_ptr<test::FakeTimeSource> time = std::make_shared<test::FakeTimeSource>(0x0102030405060708);
    test::ScopedTimeSource installed{time};
};

// A private packet from "12" whose message ends at offset 40 (15 bytes after the header).
std::unique_ptr<Packet> privateAt40() {
    auto packet = std::make_unique<Packet>("12", 1, 0, 100);
    for (int i = 0; i < 15; ++i) packet->outputStream()->writeByte(0xA0 + i);
    packet->setDistribution(Packet::DIST_PRIVATE);
    return packet;
}

}  // namespace

TEST(Packet, HeaderLayoutAndBufferSize) {
    AtKnownTime at;
    Packet packet("12", 1, 0, 16);
    EXPECT_EQ(packet.bytes().size(), 44u);
    EXPECT_EQ(hexOf(prefix(packet.bytes(), 25)), "50 00 00 00 00 01 02 03 04 05 06 07 08 00 00 00 01 00 00 00 00 00 02 31 32");
    EXPECT_EQ(packet.length(), 25);
    EXPECT_EQ(packet.nextByteIndex(), 25);
    EXPECT_EQ(packet.getDistributionMode(), Packet::DIST_PROXIMITY);
    EXPECT_EQ(packet.inputStream(), nullptr);
    // The fill is zero.
    for (size_t i = 25; i < 44; ++i) EXPECT_EQ(packet.bytes()[i], 0) << i;
}

// The buffer holds 3 bytes per 16-bit unit of the name + capacity + 22; the header takes 23
// + the name's bytes, so with an empty name one byte of the capacity is lost, and a header
// that does not fit at all fails the construction.
TEST(Packet, SizeRuleAndHeadersThatDoNotFit) {
    struct Case {
        const char* name;
        int32_t capacity;
        int32_t size;  // -1: the construction fails
        int32_t room;  // message bytes that fit
    };
    const Case cases[] = {
        {"12", 16, 44, 19}, {"", 16, 38, 15}, {"", 1, 23, 0}, {"a", 0, 25, 1}, {"", 0, -1, 0},
        {"\u20AC", 0, -1, 0},  // one character of three bytes
        {"\u20AC", 1, 26, 0}, {"12", -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(c.capacity));
        if (c.size < 0) {
            EXPECT_THROW(Packet(c.name, 1, 2, c.capacity), platform::IllegalArgumentException);
            continue;
        }
        Packet packet(c.name, 1, 2, c.capacity);
        EXPECT_EQ(packet.bytes().size(), static_cast<size_t>(c.size));
        EXPECT_EQ(packet.outputStream()->available(), c.room);
    }
    EXPECT_EQ(Packet("12", 1, 2).bytes().size(), 1028u);
}

TEST(Packet, PrivateListFollowsTheMessageAndItsOffsetIsStored) {
    std::unique_ptr<Packet> packet = privateAt40();
    const int32_t peers[] = {7, 3};
    ASSERT_TRUE(packet->setDistributionList(peers));
    EXPECT_EQ(hexOf(prefix(packet->bytes().subspan(40), 9)), "02 00 00 00 07 00 00 00 03");
    EXPECT_EQ(hexOf(prefix(packet->bytes().subspan(1), 4)), "00 00 00 28");
    EXPECT_EQ(packet->getDistributionList(40), (std::vector<int32_t>{7, 3}));

    // Read back as received.
    Packet received(std::vector<uint8_t>(packet->bytes().begin(), packet->bytes().end()), platform::InetAddress::loopback());
    const Packet::Header header = received.readHeader();
    EXPECT_EQ(header.distribution, Packet::DIST_PRIVATE);
    EXPECT_EQ(header.listOffset, 40);
    EXPECT_EQ(header.majorType, 1);
    EXPECT_EQ(header.minorType, 0);
    EXPECT_EQ(header.senderName, "12");
    EXPECT_EQ(received.nextByteIndex(), 25);
    EXPECT_EQ(received.getDistributionList(header.listOffset), (std::vector<int32_t>{7, 3}));
    EXPECT_EQ(received.sourceAddress(), platform::InetAddress::loopback());
    EXPECT_EQ(received.sourcePort(), -1);
}

TEST(Packet, ListsOnlyForPrivatePacketsAndOnlyWhenTheyFit) {
    const int32_t two[] = {7, 3};
    Packet proximity("12", 1, 0, 16);
    const std::vector<uint8_t> before(proximity.bytes().begin(), proximity.bytes().end());
    EXPECT_FALSE(proximity.setDistributionList(two));
    EXPECT_FALSE(proximity.getDistributionList(25));
    EXPECT_EQ(std::vector<uint8_t>(proximity.bytes().begin(), proximity.bytes().end()), before);

    // 19 bytes of room: a list of 4 peers (17 bytes) fits, one of 5 (21) does not, nor one of
    // 128 anywhere; a refused list writes nothing and stores no offset.
    for (const size_t count : {size_t{5}, size_t{128}}) {
        Packet packet("12", 1, 0, count == 5 ? 16 : 1000);
        packet.setDistribution(Packet::DIST_PRIVATE);
        const std::vector<uint8_t> unchanged(packet.bytes().begin(), packet.bytes().end());
        const std::vector<int32_t> peers(count, 9);
        EXPECT_THROW(packet.setDistributionList(peers), platform::Exception);
        EXPECT_EQ(std::vector<uint8_t>(packet.bytes().begin(), packet.bytes().end()), unchanged);
        EXPECT_EQ(packet.nextByteIndex(), 25);
    }
    Packet fits("12", 1, 0, 16);
    fits.setDistribution(Packet::DIST_PRIVATE);
    EXPECT_TRUE(fits.setDistributionList(std::vector<int32_t>(4, 9)));
    EXPECT_EQ(fits.outputStream()->available(), 2);
}

// The offset and the count come from the sender: a list is read only when it lies after the
// header and wholly inside what arrived.
TEST(Packet, DistributionListsOutOfRangeAreNotRead) {
    // Header of sender "12" (25 bytes), then bytes 25-33 given per case.
    const std::string header = "49 00 00 00 19 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 02 31 32";
    struct Case {
        const char* rest;
        int32_t offset;
        std::optional<std::vector<int32_t>> list;
    };
    const Case cases[] = {
        {"01 00 00 00 07", 25, std::vector<int32_t>{7}},
        {"00", 25, std::vector<int32_t>{}},
        {"01 00 00 00 07", 24, std::nullopt},            // inside the header
        {"01 00 00 00 07", 30, std::nullopt},            // past what arrived
        {"01 00 00 00 07", -1, std::nullopt},
        {"02 00 00 00 07 00 00 00", 25, std::nullopt},   // a peer cut short
        {"80 00 00 00 07", 25, std::nullopt},            // negative count
        {"7F 00 00 00 07", 25, std::nullopt},            // 127 peers announced, one present
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rest) + " at " + std::to_string(c.offset));
        Packet packet(bytesOf(header + " " + c.rest), platform::InetAddress::loopback());
        EXPECT_EQ(packet.getDistributionList(c.offset), c.list);
    }
    // A header whose name runs past what arrived: no list anywhere.
    Packet cutName(bytesOf("49 00 00 00 17 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 09 31 32 00"),
                   platform::InetAddress::loopback());
    EXPECT_FALSE(cutName.getDistributionList(25));
    EXPECT_THROW(cutName.readHeader(), platform::EOFException);
}

TEST(Packet, ResetOutgoingWritesAFreshHeaderIntoTheSameBuffer) {
    AtKnownTime at;
    Packet packet("12", 1, 0, 16);
    for (int i = 0; i < 10; ++i) packet.outputStream()->writeByte(0xEE);
    at.time->advance(0x100);
    packet.resetOutgoing("ab", 2, 5);
    EXPECT_EQ(packet.bytes().size(), 44u);
    EXPECT_EQ(hexOf(prefix(packet.bytes(), 25)), "50 00 00 00 00 01 02 03 04 05 06 08 08 00 00 00 02 00 00 00 05 00 02 61 62");
    for (size_t i = 25; i < 44; ++i) EXPECT_EQ(packet.bytes()[i], 0) << i;
    // A name too long for the buffer leaves the packet as it was.
    const std::vector<uint8_t> before(packet.bytes().begin(), packet.bytes().end());
    EXPECT_THROW(packet.resetOutgoing(std::string(30, 'n'), 1, 0), platform::IllegalArgumentException);
    EXPECT_EQ(std::vector<uint8_t>(packet.bytes().begin(), packet.bytes().end()), before);
    EXPECT_EQ(packet.nextByteIndex(), 25);

    Packet incoming;
    EXPECT_THROW(incoming.resetOutgoing("12", 1, 0), platform::IllegalStateException);
    EXPECT_EQ(incoming.outputStream(), nullptr);
}

// Done when: a packet sent over loopback parses back to its header, message and list. A
// shorter datagram into the same packet is read to its own end only, and a longer one than
// the buffer is cut.
TEST(Packet, TravelsOverLoopbackAndEachDatagramIsReadToItsOwnLength) {
    platform::DatagramSocket from(0, platform::InetAddress::loopback());
    platform::DatagramSocket to(0, platform::InetAddress::loopback());
    to.setReceiveTimeout(10000);

    Packet sent("sender", 2, 7, 64);
    sent.outputStream()->writeUTF("hello");
    sent.outputStream()->writeFloat(1.5f);
    sent.setDistribution(Packet::DIST_PRIVATE);
    const int32_t peers[] = {4, 11, 2};
    ASSERT_TRUE(sent.setDistributionList(peers));
    sent.send(from, platform::InetAddress::loopback(), to.getLocalPort());

    Packet received;
    received.reset();
    received.receive(to);
    EXPECT_EQ(received.length(), static_cast<int32_t>(sent.bytes().size()));
    EXPECT_EQ(received.sourcePort(), from.getLocalPort());
    EXPECT_EQ(received.sourceAddress(), platform::InetAddress::loopback());
    const Packet::Header header = received.readHeader();
    EXPECT_EQ(header.distribution, Packet::DIST_PRIVATE);
    EXPECT_EQ(header.majorType, 2);
    EXPECT_EQ(header.minorType, 7);
    EXPECT_EQ(header.senderName, "sender");
    EXPECT_EQ(received.inputStream()->readUTF(), "hello");
    EXPECT_EQ(received.inputStream()->readFloat(), 1.5f);
    EXPECT_EQ(received.getDistributionList(header.listOffset), (std::vector<int32_t>{4, 11, 2}));

    // A short datagram: its header is cut, and nothing of the earlier one is read.
    const std::vector<uint8_t> shortOne = bytesOf("49 00 00 00 26 00 00 00 00");
    from.send(shortOne, platform::InetAddress::loopback(), to.getLocalPort());
    received.reset();
    received.receive(to);
    EXPECT_EQ(received.length(), 9);
    EXPECT_EQ(received.bytes().size(), 9u);
    EXPECT_THROW(received.readHeader(), platform::EOFException);
    EXPECT_FALSE(received.getDistributionList(header.listOffset));

    const std::vector<uint8_t> longOne(1100, 0x50);
    from.send(longOne, platform::InetAddress::loopback(), to.getLocalPort());
    received.receive(to);
    EXPECT_EQ(received.length(), Packet::DEFAULT_BUFFER_LENGTH);
}

// An incoming packet's shared pieces are made once and made again only when its bytes change
// (its distribution byte, a receive), the pieces given before staying as they were; an
// outgoing packet's are a copy of its bytes at each call.
TEST(Packet, SharedPiecesAreMadeAgainOnlyWhenThePacketsBytesChange) {
    Packet outgoing("sender", 2, 7, 8);
    outgoing.outputStream()->writeInt(5);
    const auto written = outgoing.sharedPieces();
    outgoing.outputStream()->writeInt(6);
    const auto rewritten = outgoing.sharedPieces();
    EXPECT_NE(written, rewritten);
    EXPECT_NE(test::joined(written), test::joined(rewritten));
    EXPECT_EQ(test::joined(rewritten), std::vector<uint8_t>(outgoing.bytes().begin(), outgoing.bytes().end()));

    Packet incoming(test::joined(rewritten), platform::InetAddress::loopback());
    const auto first = incoming.sharedPieces();
    incoming.readHeader();
    EXPECT_EQ(incoming.sharedPieces(), first);
    EXPECT_EQ(test::joined(first), test::joined(rewritten));
    incoming.setDistribution(Packet::DIST_BROADCAST);
    const auto marked = incoming.sharedPieces();
    EXPECT_NE(marked, first);
    EXPECT_EQ(test::joined(marked).at(0), static_cast<uint8_t>(Packet::DIST_BROADCAST));
    EXPECT_EQ(test::joined(first).at(0), static_cast<uint8_t>(Packet::DIST_PROXIMITY));

    platform::DatagramSocket from(0, platform::InetAddress::loopback());
    platform::DatagramSocket to(0, platform::InetAddress::loopback());
    to.setReceiveTimeout(10000);
    Packet received;
    const auto empty = received.sharedPieces();
    from.send(test::joined(first), platform::InetAddress::loopback(), to.getLocalPort());
    received.receive(to);
    EXPECT_NE(received.sharedPieces(), empty);
    EXPECT_EQ(test::joined(received.sharedPieces()), test::joined(first));
}
