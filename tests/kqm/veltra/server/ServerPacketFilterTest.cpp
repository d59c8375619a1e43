#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/server/ServerPacketFilter.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "support/CommandLinkFixtures.h"
#include "support/UdpPeer.h"

using kqm::veltra::comm::Packet;
using kqm::veltra::server::ServerPacketFilter;
using kqm::veltra::server::ServerSessionImpl;
using kqm::veltra::server::ServerWorldObjectDescriptor;
using kqm::veltra::server::SessionRecord;

namespace {

const platform::InetAddress LOOPBACK = platform::InetAddress::loopback();
constexpr int64_t RECEIPT = 777;

// A joined client with one user, whose client is a UDP peer of the test.
struct Client {
    test::UdpPeer peer;
    std::shared_ptr<SessionRecord> record;
    std::shared_ptr<ServerWorldObjectDescriptor> user;
    std::string name;
};

struct ServerPacketFilterTest : testing::Test {
    void SetUp() override { server = std::make_unique<ServerSessionImpl>(test::freeTcpPort()); }
    void TearDown() override {
        test::printedBy([&] {
            clients.clear();
            server.reset();
        });
    }

    // Joins n clients, each with one user; every user sees every other (the default test). Each
    // client's spray capacity is the number of viewers its own client reaches directly.
    void join(int n, int32_t sprayCapacity) {
        for (int made = 0; made < n; ++made) {
            auto client = std::make_unique<Client>();
            client->record = std::make_shared<SessionRecord>(nullptr, LOOPBACK, client->peer.port(), sprayCapacity, 0, -1.0f);
            server->newClientSession(client->record);
            client->name = "127.0.0.1:" + std::to_string(2000 + clients.size());
            kqm::veltra::comm::RegistrationTable table;
            table.put("UniversalName", client->name);
            for (const char* key : {"PositionX", "PositionY", "PositionZ"}) table.put(key, "0");
            client->user = std::make_shared<ServerWorldObjectDescriptor>(table, client->record->sessionID);
            test::printedBy([&] {
                server->newWorldObject(client->user);
                server->announceNewWorldObject(client->user);
            });
            clients.push_back(std::move(client));
        }
    }

    // The packet as it arrives from the socket: with that socket's port as its source.
    std::unique_ptr<Packet> arrived(Packet& outgoing, platform::DatagramSocket& from) {
        platform::DatagramSocket inbox(0, LOOPBACK);
        outgoing.send(from, LOOPBACK, inbox.getLocalPort());
        auto in = std::make_unique<Packet>();
        in->receive(inbox);
        return in;
    }

    // Runs the filter on the packet; what it printed goes to `printed`.
    bool filter(Packet& in) {
        const Packet::Header header = in.readHeader();
        bool taken = false;
        printed = test::printedBy([&] {
            taken = ServerPacketFilter(*server).newNetworkData(header.senderName, in, header.distribution, header.listOffset,
                                                               header.majorType, header.senderClock, RECEIPT);
        });
        return taken;
    }

    // A packet on channel 2 from the client's user, sent from the client's socket.
    bool fromClient(Client& client, int8_t distribution, const std::vector<int32_t>& list = {}) {
        Packet out(client.name, 2, 0);
        out.setDistribution(distribution);
        if (!list.empty()) EXPECT_TRUE(out.setDistributionList(list));
        return filter(*arrived(out, client.peer.socket));
    }

    // The indexes of the clients that received a datagram.
    std::set<int> reached() {
        std::set<int> got;
        for (size_t i = 0; i < clients.size(); ++i)
            if (!clients[i]->peer.quiet()) got.insert(static_cast<int>(i));
        return got;
    }

    std::unique_ptr<ServerSessionImpl> server;
    std::vector<std::unique_ptr<Client>> clients;
    std::string printed;
};

}  // namespace

// A system packet names its session id: a name that is no number or names a free id is dropped
// without a word; the right id from the right port refreshes the record; from another port it
// is a forgery.
TEST_F(ServerPacketFilterTest, SystemPacketsNameTheirSession) {
    join(1, 8);
    SessionRecord& record = *clients[0]->record;
    record.staleWarningCount.store(3);
    for (const char* sender : {"x1", "3", "", "99999999999"}) {
        Packet out(sender, 1, 0);
        EXPECT_FALSE(filter(*arrived(out, clients[0]->peer.socket))) << sender;
        EXPECT_EQ(printed, "") << sender;
    }
    test::UdpPeer forger;
    Packet forged("0", 1, 0);
    EXPECT_FALSE(filter(*arrived(forged, forger.socket)));
    EXPECT_EQ(printed, "Discarding packet from bogus user 0\n");
    EXPECT_EQ(record.staleWarningCount.load(), 3);

    Packet out("0", 1, 0);
    EXPECT_TRUE(filter(*arrived(out, clients[0]->peer.socket)));
    EXPECT_EQ(record.lastSeenTimestamp.load(), RECEIPT);
    EXPECT_EQ(record.staleWarningCount.load(), 0);
    EXPECT_EQ(reached(), std::set<int>{});  // never relayed
}

// A right name from another port, from another address over the command link, or a name nobody
// registered: dropped with the line, nothing relayed, the record untouched. Over the command
// link from the record's address the packet is taken.
TEST_F(ServerPacketFilterTest, ForgedSendersChangeNothing) {
    join(2, 0);
    const int64_t seen = clients[0]->record->lastSeenTimestamp.load();
    test::UdpPeer forger;
    Packet out(clients[0]->name, 2, 0);
    out.setDistribution(Packet::DIST_BROADCAST);
    EXPECT_FALSE(filter(*arrived(out, forger.socket)));
    EXPECT_EQ(printed, "Discarding packet from bogus user " + clients[0]->name + "\n");

    const std::vector<uint8_t> bytes(out.bytes().begin(), out.bytes().end());
    Packet otherAddress(bytes, *platform::InetAddress::parse("127.0.0.2"));
    EXPECT_FALSE(filter(otherAddress));
    EXPECT_EQ(printed, "Discarding packet from bogus user " + clients[0]->name + "\n");

    Packet nobody("127.0.0.1:9", 2, 0);
    EXPECT_FALSE(filter(*arrived(nobody, clients[0]->peer.socket)));
    EXPECT_EQ(printed, "Discarding packet from bogus user 127.0.0.1:9\n");
    EXPECT_EQ(clients[0]->record->lastSeenTimestamp.load(), seen);
    EXPECT_EQ(reached(), std::set<int>{});

    Packet overLink(bytes, LOOPBACK);
    EXPECT_TRUE(filter(overLink));
    EXPECT_EQ(clients[0]->record->lastSeenTimestamp.load(), RECEIPT);
    EXPECT_EQ(reached(), (std::set<int>{0, 1}));
}

// A broadcast skips the users the sender's client reaches itself, and nobody else: the sender's
// own client gets it too.
TEST_F(ServerPacketFilterTest, BroadcastSkipsOnlyTheClientSprayList) {
    struct Case {
        int32_t capacity;
        std::set<int> reached;
    };
    for (const Case& c : {Case{0, {0, 1, 2}}, Case{8, {0}}}) {
        SCOPED_TRACE(c.capacity);
        TearDown();
        SetUp();
        join(3, c.capacity);
        EXPECT_TRUE(fromClient(*clients[0], Packet::DIST_BROADCAST));
        EXPECT_EQ(printed, "");
        EXPECT_EQ(reached(), c.reached);
    }
}

// Proximity goes to the server spray list only: a user nobody sees is processed and relayed to
// nobody.
TEST_F(ServerPacketFilterTest, ProximityGoesToTheServerSprayList) {
    join(1, 0);
    EXPECT_TRUE(fromClient(*clients[0], Packet::DIST_PROXIMITY));
    EXPECT_EQ(reached(), std::set<int>{});
    join(2, 0);  // the first user's viewers all go to its server spray list
    EXPECT_TRUE(fromClient(*clients[0], Packet::DIST_PROXIMITY));
    EXPECT_EQ(reached(), (std::set<int>{1, 2}));
}

// A private list naming a free or outside peer number: that send fails with its line, the
// others are still sent.
TEST_F(ServerPacketFilterTest, PrivateListServesEveryPeerThatIsThere) {
    join(3, 8);
    const int32_t peerOfSecond = std::dynamic_pointer_cast<kqm::veltra::comm::GroupIndividual>(clients[1]->user->group())->peerNumber();
    const int32_t peerOfThird = std::dynamic_pointer_cast<kqm::veltra::comm::GroupIndividual>(clients[2]->user->group())->peerNumber();
    EXPECT_TRUE(fromClient(*clients[0], Packet::DIST_PRIVATE, {peerOfSecond, 200, -5, peerOfThird}));
    EXPECT_EQ(reached(), (std::set<int>{1, 2}));
    size_t lines = 0;
    for (size_t at = 0;
         (at = printed.find("Exception ServerPacketFilter.newNetworkData (send to distribution list):", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 2u) << printed;
}

// Distribution modes the server does not relay.
TEST_F(ServerPacketFilterTest, UnrelayedModesAreDropped) {
    join(2, 0);
    EXPECT_FALSE(fromClient(*clients[0], Packet::DIST_PUBLIC));
    EXPECT_EQ(printed, "Public group support not yet implemented\n");
    EXPECT_FALSE(fromClient(*clients[0], 'Z'));
    EXPECT_EQ(printed, "Discarding corrupted packet from " + clients[0]->name + "\n");
    EXPECT_EQ(reached(), std::set<int>{});
}
