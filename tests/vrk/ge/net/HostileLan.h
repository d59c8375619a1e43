#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PeerMachines.h"
#include "support/CommandLinkFixtures.h"
#include "support/Golden.h"
#include "support/NetPeer.h"
#include "support/TempFolder.h"

namespace nettest {

// A game's machines, each a process of its own on loopback, against what a stalled host or a
// hostile machine on the LAN does to them; the rogue is this test's process. The host (the
// first machine started) serves on the test's port. The fixture of the suite HostileLan,
// whose cases lie in more than one file.
class HostileLan : public testing::Test {
protected:
    static constexpr const char* HOST = "127.0.0.1";
    // Where the test's process sends from as a rogue.
    static constexpr const char* ROGUE = "127.0.0.9";

    struct Game {
        int32_t players = 3;  // the host starts once that many are in
        int32_t rounds = 10;
        int32_t heartbeatSeconds = 0;
        int32_t heartbeatTimeoutSeconds = 0;
        int32_t debugLevel = 1;
        int64_t gameTickMillis = test::NetPeerConfig{}.gameTickMillis;
        // How long the host lets an admitted join wait for its player ("connect_time" on the
        // host only: the players go on trying to join for the game's own time); 0 keeps the
        // game's own.
        int32_t joinSeconds = 0;
    };

    // Starts the machines, the first player only once the host listens.
    void start(const std::vector<std::string>& addresses, const Game& game) {
        for (const std::string& address : addresses) {
            if (configs.size() == 1) ASSERT_TRUE(awaitListening(configs[0])) << tailOf(log(0));
            test::NetPeerConfig c;
            c.host = configs.empty();
            c.address = address;
            c.port = port;
            c.players = game.players;
            c.rounds = game.rounds;
            c.seed = 11;
            c.heartbeatSeconds = game.heartbeatSeconds;
            c.heartbeatTimeoutSeconds = game.heartbeatTimeoutSeconds;
            c.debugLevel = game.debugLevel;
            c.gameTickMillis = game.gameTickMillis;
            if (c.host) c.connectSeconds = game.joinSeconds;
            c.digestFile = folder.file("digests_" + address);
            c.templatesFile = test::testsPath("../assets/placement/templates.txt");
            configs.push_back(c);
            machines.push_back(std::make_unique<PeerProcess>(c, log(configs.size() - 1)));
            ASSERT_TRUE(machines.back()->started());
        }
    }
    std::string log(size_t i) const { return folder.file("log_" + configs[i].address); }
    std::string digests(size_t i) const { return configs[i].digestFile; }
    std::string events(size_t i) const { return configs[i].digestFile + ".events"; }
    std::string name(const std::string& address) const { return address + ":" + std::to_string(port); }
    std::string name(size_t i) const { return name(configs[i].address); }
    // The players that the machine's network layer took in, by universal name.
    std::set<std::string> seated(size_t i) const {
        std::set<std::string> names;
        for (const std::string& line : linesOf(events(i)))
            if (line.rfind("connect ", 0) == 0) names.insert(line.substr(8));
        return names;
    }
    bool seats(size_t i, const std::string& universalName) const { return seated(i).count(universalName) != 0; }
    void expectCleanExit(size_t i) {
        EXPECT_EQ(machines[i]->wait(std::chrono::seconds(120)), 0) << configs[i].address << ":\n" << tailOf(log(i));
    }

    test::TempFolder folder{"hostile_lan"};
    const int32_t port = test::freeTcpPort();
    std::vector<test::NetPeerConfig> configs;
    std::vector<std::unique_ptr<PeerProcess>> machines;
};

}  // namespace nettest
