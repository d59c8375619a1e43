#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <sstream>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PeerMachines.h"
#include "platform/DatagramSocket.h"
#include "platform/InetAddress.h"
#include "platform/TcpSocket.h"
#include "support/CommandLinkFixtures.h"
#include "support/Eventually.h"
#include "support/Golden.h"
#include "support/NetPeer.h"
#include "support/SoakDepth.h"
#include "support/TempFolder.h"
#include "support/TestProcess.h"
#include "vrk/ge/net/NetworkConstants.h"

namespace nettest {
namespace {

// The machine that the peer test runs in a process of its own (disabled: only run so).
TEST(PeerProcess, DISABLED_Machine) {
    const char* text = std::getenv(CONFIG_VARIABLE);
    ASSERT_NE(text, nullptr);
    const std::optional<test::NetPeerConfig> config = test::NetPeerConfig::fromText(text);
    ASSERT_TRUE(config.has_value()) << text;
    EXPECT_EQ(test::runNetPeer(*config), 0);
}

// A game of three machines, each a process of its own on the game's network layer: a host
// on 127.0.0.1 with the computer seats 3-5, and two players on 127.0.0.2 and 127.0.0.3. The
// test itself runs no thread: it starts the machines and reads what they write.
class PeerGameTest : public testing::Test {
protected:
    static constexpr int32_t ROUNDS = 10;
    const char* const kAddresses[3] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};

    void start(int32_t rounds = ROUNDS) {
        for (const char* address : kAddresses) {
            test::NetPeerConfig c;
            c.host = configs.empty();
            c.address = address;
            c.port = port;
            c.players = 3;
            c.rounds = rounds;
            c.seed = 7;
            c.digestFile = folder.file(std::string("digests_") + address);
            c.templatesFile = test::testsPath("../assets/placement/templates.txt");
            configs.push_back(c);
            machines.push_back(std::make_unique<PeerProcess>(c, log(configs.size() - 1)));
            ASSERT_TRUE(machines.back()->started());
            if (c.host) ASSERT_TRUE(awaitListening(c)) << tailOf(log(0));
        }
    }
    std::string log(size_t i) const { return folder.file(std::string("log_") + kAddresses[i]); }
    std::string digests(size_t i) const { return configs[i].digestFile; }
    std::string events(size_t i) const { return configs[i].digestFile + ".events"; }
    std::string name(size_t i) const { return std::string(kAddresses[i]) + ":" + std::to_string(port); }
    // The machine's exit status, its log's end on a failure.
    void expectCleanExit(size_t i) {
        EXPECT_EQ(machines[i]->wait(std::chrono::seconds(300)), 0) << kAddresses[i] << ":\n" << tailOf(log(i));
    }

    test::TempFolder folder{"net_peer"};
    const int32_t port = test::freeTcpPort();
    std::vector<test::NetPeerConfig> configs;
    std::vector<std::unique_ptr<PeerProcess>> machines;
};

// Ten rounds (four under the sanitizers), after each of which the three worlds are alike;
// the players' chat lines reach the other machines.
TEST_F(PeerGameTest, ThreeMachinesHoldTheSameWorldAfterEveryRound) {
    constexpr int32_t rounds = test::soakDepth(ROUNDS, 4);
    start(rounds);
    for (size_t i = 0; i < 3; ++i) expectCleanExit(i);
    const std::vector<std::string> host = linesOf(digests(0));
    EXPECT_EQ(host.size(), static_cast<size_t>(rounds));
    for (size_t i : {1, 2}) EXPECT_EQ(partedAfter(digests(0), digests(i)), "") << kAddresses[i];
    // No player drew a roll that the host's results lacked.
    int64_t replayed = 0;
    for (size_t i : {1, 2}) {
        const std::vector<int64_t> rolls = numbersAfter(events(i), "rolls");
        ASSERT_EQ(rolls.size(), 2u) << kAddresses[i];
        EXPECT_EQ(rolls[1], 0) << kAddresses[i] << " drew rolls of its own";
        replayed += rolls[0];
    }
    RecordProperty("replayed_rolls", std::to_string(replayed));
    // Each player's chat line reached the other machines' chat panels under the name of the
    // player its connection proved.
    for (size_t from : {1, 2}) {
        const std::string address = kAddresses[from];
        for (size_t at = 0; at < 3; ++at)
            if (at != from)
                EXPECT_TRUE(hasLine(events(at), "chat [Player " + address + "] hello from " + address))
                    << kAddresses[at] << ":\n" << tailOf(events(at));
    }
}

// While the game goes on a rogue on
// 127.0.0.9 sends an event request in a player's name, a command with a block count of
// 2^31-1, random bytes to the command port, and junk and the largest datagrams to every UDP
// port: each is refused, and play goes on alike. After the fourth round the player on
// 127.0.0.3 is killed: the others learn that it was lost and play on without it, their
// worlds alike to the end.
TEST_F(PeerGameTest, RoguesAreRefusedAndALostPlayerIsLeftBehind) {
    start();
    ASSERT_TRUE(awaitLines(digests(0), 2, std::chrono::seconds(120))) << tailOf(log(0));
    Rogue rogue;
    const platform::InetAddress loopback = platform::InetAddress::loopback();
    const std::string refused =
        "Refused an event request from 127.0.0.9: the sender " + name(1) + " is no registered object of this address";
    const std::string failed = "Exception ReliableCommServer.run (process client request)";
    {
        // The host reads the rogue's commands and refuses them while the game goes on: a
        // player is held, so that the game cannot end first. The event request is sent until
        // the host has read it; the others it cannot read whole.
        const HeldPlayer held(*machines[2]);
        // A game event for every machine, forwarded by the server in the player's name.
        using kqm::veltra::comm::Constants;
        Bytes forwarded;
        Rogue::putUTF(forwarded, "GameEvent");
        Rogue::putInt(forwarded, 4);
        Rogue::putInt(forwarded, 0xDEADBEEF);
        kqm::veltra::comm::CommandOutput request(Constants::CMD_EVENT_REQUEST);
        request.writeUTF(name(1));
        request.writeUTF(Constants::EVTRCVR_EVENT_FORWARDER_BROADCAST);
        request.writeBlock(forwarded);
        test::deliver(port, request, *platform::InetAddress::parse("127.0.0.9"));
        Bytes huge;
        Rogue::putInt(huge, 0);
        Rogue::putUTF(huge, name(1));
        Rogue::putUTF(huge, "GameEvent");
        Rogue::putInt(huge, 0x7FFFFFFF);
        const Bytes tail = rogue.random(1000);
        huge.insert(huge.end(), tail.begin(), tail.end());
        rogue.command(loopback, port, huge);
        rogue.command(loopback, port, rogue.random(4096));
        EXPECT_TRUE(awaitCount(log(0), refused, 1, std::chrono::seconds(120))) << tailOf(log(0));
        EXPECT_TRUE(awaitCount(log(0), failed, 1, std::chrono::seconds(120))) << tailOf(log(0));
    }
    int32_t datagrams = 0;
    for (size_t i = 0; i < 3; ++i) {
        const platform::InetAddress at = *platform::InetAddress::parse(kAddresses[i]);
        for (const int64_t udp : numbersAfter(events(i), "udp")) {
            rogue.datagram(at, static_cast<int32_t>(udp), rogue.random(100));
            // The largest datagram that IPv4 carries; 70,000 bytes do not fit in one.
            rogue.datagram(at, static_cast<int32_t>(udp), rogue.random(65507));
            datagrams += 2;
        }
    }
    EXPECT_GE(datagrams, 2 * 4) << "a machine noted no UDP port";

    ASSERT_TRUE(awaitLines(digests(0), 4, std::chrono::seconds(120))) << tailOf(log(0));
    machines[2]->kill();
    EXPECT_NE(machines[2]->wait(std::chrono::seconds(10)), 0);
    expectCleanExit(0);
    expectCleanExit(1);

    // Both play all the rounds, alike: the host drops the lost seat, and the other player
    // where the host did. The killed player agrees with them for as long as it played.
    EXPECT_EQ(lineCount(digests(0)), static_cast<size_t>(ROUNDS));
    EXPECT_EQ(partedAfter(digests(0), digests(1)), "");
    // (Its last line may have been cut short by the kill.)
    const size_t killed = lineCount(digests(2));
    EXPECT_GE(killed, 3u);
    EXPECT_EQ(partedAfter(digests(0), digests(2), killed > 0 ? killed - 1 : 0), "");
    for (size_t i : {0, 1}) {
        EXPECT_TRUE(hasLine(events(i), "disconnect 1 " + name(2))) << kAddresses[i];
        EXPECT_EQ(countOf(events(i), "dropped "), 1) << kAddresses[i];
        EXPECT_EQ(countOf(events(i), "|Player 127.0.0.3"), 1) << kAddresses[i];
    }

    EXPECT_EQ(countOf(log(0), refused), 1) << tailOf(log(0));
}

// The host killed in the second round: each player learns that its creator was lost within
// the time-out, leaves the game for the main screen and ends cleanly.
TEST_F(PeerGameTest, PlayersLeaveWhenTheHostIsKilled) {
    start();
    ASSERT_TRUE(awaitLines(digests(1), 1, std::chrono::seconds(120))) << tailOf(log(1));
    machines[0]->kill();
    const auto killedAt = std::chrono::steady_clock::now();
    EXPECT_NE(machines[0]->wait(std::chrono::seconds(10)), 0);
    for (size_t i : {1, 2}) {
        // "main" follows the departure's line.
        EXPECT_TRUE(test::eventually([&] { return hasLine(events(i), "main"); },
                                     std::chrono::seconds(vrk::ge::net::NetworkConstants::TIMEOUT_SECONDS)))
            << kAddresses[i] << ":\n" << tailOf(log(i));
        EXPECT_TRUE(hasLine(events(i), "disconnect 3 " + name(0))) << kAddresses[i];
        EXPECT_TRUE(hasLine(events(i), "main")) << kAddresses[i];
        expectCleanExit(i);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - killedAt, std::chrono::seconds(vrk::ge::net::NetworkConstants::TIMEOUT_SECONDS));
}

}  // namespace
}  // namespace nettest
