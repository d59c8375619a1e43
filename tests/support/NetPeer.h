#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace test {

// One machine of a networked game, played in this process on the game's own network layer
// over loopback: the world of the registry, its clock passes run by the caller's thread at
// the wall clock's time every few milliseconds (with a game tick as short, unless the
// configuration says otherwise), the computer seats played by the host's driver (the host's own seat
// 0 stands for its watching player, as in PairedComputerGame), and this machine's human seat,
// if it has one beside the host's, played by a ScriptedSeat.
//
// The host serves on config.port and starts the game once config.players players (its own
// included) are in; a client joins it with CONNECT_START. From the second round on, each
// machine appends its world's digest (worldDigest) to config.digestFile, one line of hex per
// round, when it begins a round's order submission, and the digest's parts (worldParts) to
// config.digestFile + ".parts", a line "<round> <label>: <hex>" for each. A machine stops
// after config.rounds digests or when its game ends; the host then waits until its players
// have left.
//
// Beside the digests, config.digestFile + ".events" gets a line "udp" with the UDP ports of
// the machine once it is connected, a line "connect <universal name>" for each player its
// network layer takes in, a line "disconnect <reason> <universal name>" for each departure
// its network layer posts, "dropped <universal name>|<name>" for each player its
// rules drop from the game (PLAYER_DISCONNECT), "chat <line>" for each chat line that reaches
// it as its chat panel would show it (a player sends "hello from <address>" when the first
// round begins), "main" when a client lost its host and left, as the root screen makes it
// return to the main screen, and "rolls <replayed> <drawn>" with the process's ReplayedDice
// counts when it has played its rounds.
struct NetPeerConfig {
    bool host = false;
    std::string address;  // this machine's loopback address
    int32_t port = 0;     // the host's command port; every machine's "local_port"
    int32_t players = 3;
    int32_t rounds = 10;
    int64_t seed = 1;
    int32_t aiSetting = 0;
    std::string digestFile;
    std::string templatesFile;  // the computer players' placement templates
    int64_t timeLimitMillis = 240000;
    // The machine's game tick (ClockMgr::setGameTick). The passes come every few
    // milliseconds, and at the game's own tick of 100 ms a round takes ten seconds of waiting
    // however little the machines have to do; 0 plays at the game's own pace (for a test
    // that needs the game to last, as one that floods the host while it plays).
    int64_t gameTickMillis = 5;
    // The game client's heartbeat settings ("heartbeat_secs", "heartbeat_timeout_secs"); 0
    // keeps the game's own.
    int32_t heartbeatSeconds = 0;
    int32_t heartbeatTimeoutSeconds = 0;
    // The machine's "connect_time": on the host how long an admitted join may wait for its
    // player, on a client how long it goes on trying to join (and Client::JOIN_MARGIN_SECONDS
    // more); 0 keeps the game's own.
    int32_t connectSeconds = 0;
    // The log's "debug_level" (0 logs everything; TARVEL_PEER_DEBUG in the environment makes
    // it 0 for every machine).
    int32_t debugLevel = 1;

    // The configuration as one line of text, and back; none for a line that does not read.
    std::string toText() const;
    static std::optional<NetPeerConfig> fromText(const std::string& text);
};

// Plays the machine's game; 0 when it played its rounds (or to the game's end), 1 when the
// time limit came first, 2 when the world could not be made.
int runNetPeer(const NetPeerConfig& config);

}  // namespace test
