#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "support/ScriptedSeat.h"
#include "support/WorldDigest.h"
#include "support/WorldPair.h"

namespace vrk::ge::ai {
class AISetup;
}

namespace test {

// A networked game of six seats that the computer plays, on the host's world and a client's
// world side by side (WorldPair, joined by its loopback wire): the host's driver plays the
// computer seats 2 to 5 and the host's own seat 0, which stands for the host's player who
// watches (the rules count it as a human: with no human left a game ends at its first win
// check); the client's machine plays its own seat 1 with the computer player's brain, handing
// in through its own rules once in each input phase in which the seat is due, as its screens
// would, and answering every deal offered to it. The built-in scenario, set up by the host
// without an instant win and with a few rounds more than are played.
//
// Each world's digest (worldDigest) is taken when the world begins the order submission of a
// round, from the second round on: what the rounds before left.
//
// The "Corp" string table of the corporations' names is the caller's. The worlds log as the
// registry's debug log does. Single-threaded; the registry serves the pair's worlds while the
// game lives.
class PairedComputerGame {
public:
    static constexpr int32_t HOST_SEAT = 0;
    static constexpr int32_t CLIENT_SEAT = 1;
    static constexpr int32_t SEATS = 6;

    using Templates = std::vector<std::shared_ptr<vrk::ge::ai::AISetup>>;

    // Both worlds, the host's dice seeded with seed (the client's otherwise: its computer
    // player draws on them, its replay of the host's phases takes the host's draws), the
    // computer players' set-up style aiSetting ("ai_setting") and placement templates
    // (installed once the worlds have started, in place of any that their start-up read).
    PairedComputerGame(int64_t seed, int32_t aiSetting, int32_t rounds, const Templates& templates);
    ~PairedComputerGame();
    PairedComputerGame(const PairedComputerGame&) = delete;
    PairedComputerGame& operator=(const PairedComputerGame&) = delete;

    // Plays until each machine has the digests of the rounds asked for or its game is over;
    // false when a step limit comes first.
    bool play();

    const std::vector<Bytes>& digests(WorldPair::Side side) const { return view(side).digests; }
    // The first round after which the machines' digests part (1 for the first), or 0 while
    // they agree; a machine that digested fewer rounds parts after its last.
    int32_t partedAfter() const;
    WorldPair& pair() { return *mPair; }

private:
    // One machine's view of the run.
    struct View {
        int32_t round = 0;
        std::vector<Bytes> digests;
    };

    View& view(WorldPair::Side side) { return mViews[side == WorldPair::HOST ? 0 : 1]; }
    const View& view(WorldPair::Side side) const { return mViews[side == WorldPair::HOST ? 0 : 1]; }
    // The served world's digest when it has begun a new round's order submission.
    void noteRound(View& v);
    bool done(const View& v) const;
    // The host's driver serves its next seat, the watching seat lent the computer's flag.
    void hostTurn();
    // The client's brain serves the client's seat.
    void clientTurn();

    std::unique_ptr<WorldPair> mPair;
    View mViews[2];
    ScriptedSeat mClientSeat{CLIENT_SEAT, SEATS};
    int32_t mRounds;
    int64_t mNow = 0;
};

}  // namespace test
