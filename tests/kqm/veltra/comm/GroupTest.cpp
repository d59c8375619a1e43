#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/GroupBroadcast.h"
#include "kqm/veltra/comm/GroupPrivate.h"
#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/comm/WorldObjectDescriptorImpl.h"
#include "platform/Exceptions.h"
#include "support/Bytes.h"
#include "support/UdpPeer.h"

using kqm::veltra::comm::Constants;
using kqm::veltra::comm::GroupBroadcast;
using kqm::veltra::comm::GroupIndividual;
using kqm::veltra::comm::GroupPrivate;
using kqm::veltra::comm::GroupProximity;
using kqm::veltra::comm::Packet;
using kqm::veltra::comm::WorldObjectDescriptorImpl;
using test::UdpPeer;

namespace {

const std::string SERVER(Constants::SERVER_UNIVERSAL_NAME);

// A packet from "me" whose message is the four bytes AA BB CC DD: it ends at offset 29.
std::unique_ptr<Packet> message() {
    auto packet = std::make_unique<Packet>("me", 2, 0, 40);
    packet->outputStream()->writeInt(static_cast<int32_t>(0xAABBCCDD));
    return packet;
}

int32_t intAt(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<int32_t>(uint32_t{bytes.at(at)} << 24 | uint32_t{bytes.at(at + 1)} << 16 | uint32_t{bytes.at(at + 2)} << 8 |
                                uint32_t{bytes.at(at + 3)});
}

std::vector<std::string> namesOf(const kqm::veltra::comm::GroupMultipoint& group) {
    std::vector<std::string> names;
    for (const auto& m : group.members()) names.push_back(m.first);
    return names;
}

// A client: peers A (1), B (2) and C (3), the server, and the socket the client sends from.
struct Client {
    UdpPeer a, b, c, server;
    platform::DatagramSocket out{0, platform::InetAddress::loopback()};
    GroupProximity proximity;
    GroupPrivate abc;
    Client() {
        abc.newMember(a.member("A", 1));
        abc.newMember(b.member("B", 2));
        abc.newMember(c.member("C", 3));
        proximity.newMember(b.member("B", 2));
        proximity.newMember(server.member(SERVER, 0));
    }
};

}  // namespace

// The members A, B, C in that order; B is near: B gets the packet at once without a list, the
// server once with the list of C then A, whose offset the header holds.
TEST(Group, PrivateSprayOfAClientSendsNearMembersDirectlyAndTheRestThroughTheServer) {
    Client client;
    ASSERT_EQ(namesOf(client.abc), (std::vector<std::string>{"A", "B", "C"}));
    const std::unique_ptr<Packet> packet = message();
    client.abc.newUnreliableData(&client.proximity, *packet, client.out);

    const std::vector<uint8_t> direct = client.b.next();
    EXPECT_EQ(direct.size(), packet->bytes().size());
    EXPECT_EQ(direct[0], Packet::DIST_PRIVATE);
    EXPECT_EQ(intAt(direct, 1), 0);
    EXPECT_EQ(direct[29], 0);  // no list after the message

    const std::vector<uint8_t> relayed = client.server.next();
    EXPECT_EQ(relayed[0], Packet::DIST_PRIVATE);
    EXPECT_EQ(intAt(relayed, 1), 29);
    EXPECT_EQ(test::hexOf(std::vector<uint8_t>(relayed.begin() + 25, relayed.begin() + 38)),
              "AA BB CC DD 02 00 00 00 03 00 00 00 01");
    EXPECT_TRUE(client.a.quiet());
    EXPECT_TRUE(client.c.quiet());
    EXPECT_TRUE(client.server.quiet());
}

TEST(Group, PrivateSprayWhollyNearSendsNothingToTheServer) {
    Client client;
    GroupPrivate nearOnly;
    nearOnly.newMember(client.b.member("B", 2));
    const std::unique_ptr<Packet> packet = message();
    nearOnly.newUnreliableData(&client.proximity, *packet, client.out);
    EXPECT_EQ(client.b.next()[0], Packet::DIST_PRIVATE);
    EXPECT_TRUE(client.server.quiet());
    EXPECT_EQ(packet->nextByteIndex(), 29);  // no list appended
}

// When the part for the server cannot go, nothing goes: without the server in the proximity
// group the spray says so; a list the packet cannot hold fails to the caller.
TEST(Group, PrivateSprayThatCannotReachTheServerSendsNothing) {
    Client client;
    GroupProximity withoutServer;
    withoutServer.newMember(client.b.member("B", 2));
    const std::unique_ptr<Packet> packet = message();
    testing::internal::CaptureStdout();
    client.abc.newUnreliableData(&withoutServer, *packet, client.out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GroupPrivate.sprayToAll:  no server in the proximity group; nothing sent\n");

    Packet full("me", 2, 0, 4);  // 7 bytes of room; the list of C and A takes 9
    EXPECT_THROW(client.abc.newUnreliableData(&client.proximity, full, client.out), platform::EOFException);
    EXPECT_TRUE(client.b.quiet());
    EXPECT_TRUE(client.server.quiet());
}

TEST(Group, PrivateSprayOfTheServerGoesToEveryMember) {
    Client client;
    const std::unique_ptr<Packet> packet = message();
    client.abc.newUnreliableData(nullptr, *packet, client.out);
    for (UdpPeer* peer : {&client.a, &client.b, &client.c}) {
        const std::vector<uint8_t> got = peer->next();
        EXPECT_EQ(got[0], Packet::DIST_PRIVATE);
        EXPECT_EQ(intAt(got, 1), 0);
    }
}

// A client's broadcast goes to its proximity group only, marked 66; an individual send keeps
// the byte it has.
TEST(Group, BroadcastOfAClientGoesToItsProximityGroupAndAnEndpointKeepsTheDistribution) {
    Client client;
    GroupBroadcast everyone;
    everyone.newMember(client.a.member("A", 1));
    everyone.newMember(client.c.member("C", 3));
    const std::unique_ptr<Packet> packet = message();
    everyone.newUnreliableData(&client.proximity, *packet, client.out);
    EXPECT_EQ(client.b.next()[0], Packet::DIST_BROADCAST);
    EXPECT_EQ(client.server.next()[0], Packet::DIST_BROADCAST);
    EXPECT_TRUE(client.a.quiet());
    EXPECT_TRUE(client.c.quiet());

    const std::unique_ptr<Packet> fresh = message();
    client.a.member("A", 1)->newUnreliableData(*fresh, client.out);
    EXPECT_EQ(client.a.next()[0], Packet::DIST_PROXIMITY);
}

TEST(Group, BroadcastMemberUnderAPresentNameKeepsTheDescriptorAndThePlace) {
    UdpPeer peer;
    GroupBroadcast everyone;
    auto first = peer.member("A", 1);
    const auto descriptor = std::make_shared<WorldObjectDescriptorImpl>("A", "first", "XXX", "");
    first->worldObjectDescriptor(descriptor);
    everyone.newMember(first);
    everyone.newMember(peer.member("B", 2));
    everyone.newMember(peer.member("C", 3));

    auto second = peer.member("A", 9);
    everyone.newMember(second);
    EXPECT_EQ(namesOf(everyone), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(everyone.getMember("A"), second);
    EXPECT_EQ(second->worldObjectDescriptor(), descriptor);
    EXPECT_EQ(everyone.getWorldObjectDescriptor("A"), descriptor);
    EXPECT_EQ(everyone.getWorldObjectDescriptor("Z"), nullptr);

    // A descriptor of a new name makes a member that cannot be reached.
    const auto announced = std::make_shared<WorldObjectDescriptorImpl>("D", "", "XXX", "");
    everyone.addWorldObjectDescriptor(announced);
    const std::shared_ptr<GroupIndividual> made = everyone.getMember("D");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->peerNumber(), -1);
    EXPECT_EQ(made->remoteHostPort(), -1);
    EXPECT_FALSE(made->remoteHostAddress());
    EXPECT_EQ(made->worldObjectDescriptor(), announced);
    // A present name only gets the descriptor.
    const auto again = std::make_shared<WorldObjectDescriptorImpl>("A", "again", "XXX", "");
    everyone.addWorldObjectDescriptor(again);
    EXPECT_EQ(everyone.getMember("A"), second);
    EXPECT_EQ(second->worldObjectDescriptor(), again);
}

namespace {
struct SentBits : kqm::veltra::listeners::UDPPeerPacketListener {
    std::vector<int32_t> bits;
    void udpPeerPacketReceived(int32_t) override {}
    void udpPeerPacketSent(int32_t sizeInBits, const platform::InetAddress&) override { bits.push_back(sizeInBits); }
};
}  // namespace

// The second member cannot be reached: its failure is printed, the third still gets the
// packet, and only the datagrams that left are told (the bits written, not the buffer's).
TEST(Group, FailedDatagramToOneMemberDoesNotStopTheSpray) {
    UdpPeer a, c;
    auto notifier = std::make_shared<kqm::veltra::notifiers::UDPPeerPacketNotifier>();
    SentBits sent;
    notifier->addListener(&sent);
    GroupProximity near;
    near.newMember(a.member("A", 1, notifier));
    near.newMember(std::make_shared<GroupIndividual>(std::nullopt, -1, -1, "B", nullptr, notifier));
    near.newMember(c.member("C", 3, notifier));
    platform::DatagramSocket out(0, platform::InetAddress::loopback());
    const std::unique_ptr<Packet> packet = message();

    testing::internal::CaptureStdout();
    near.newUnreliableData(nullptr, *packet, out);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("GroupEndpoint.newUnreliableData() (packet send): ", 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2);  // the line and the failure
    EXPECT_EQ(a.next()[0], Packet::DIST_PROXIMITY);
    EXPECT_EQ(c.next()[0], Packet::DIST_PROXIMITY);
    EXPECT_EQ(sent.bits, (std::vector<int32_t>{29 * 8, 29 * 8}));
}
