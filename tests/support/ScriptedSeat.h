#pragma once

#include <cstdint>
#include <set>

#include "support/PlacementThroughHost.h"

namespace test {

// A human player's seat played on its own machine by the computer player's brain, as its
// screens would: once in each input phase in which the seat is due, handing in through the
// machine's own rules, and answering every deal offered to it. The corporation is named
// after the computer seats and the human seats before it have announced theirs, so that the
// taken tickers are known. The seat
// stays a human's for the rules: the computer's flag is lent only during a turn.
//
// Works on the world that the registry serves; single-threaded.
class ScriptedSeat {
public:
    ScriptedSeat(int32_t seat, int32_t seats) : mSeat(seat), mSeats(seats) {}

    // One turn of the seat (nothing before the game has made it).
    void turn();

private:
    bool othersNamed() const;
    void answerDeals();
    // On a client the placements go through the host, one company for each word of the
    // host (the computer player's own placement takes each at once): the seat's cells
    // nearest first to the centre that the computer player aims at. True once the seat has
    // handed in the end of its placement.
    bool placeThroughHost();

    const int32_t mSeat;
    const int32_t mSeats;
    int32_t mPhase = -1;
    bool mActed = false;
    std::set<const void*> mAnswered;  // the deals it answered
    PlacementThroughHost mPlacement;
};

}  // namespace test
