#pragma once

#include <cstdint>

namespace vrk::ge {

class Proposal;

// The round's look at the contracts between players, and the punishment of a broken
// promise. Static operations only; clock thread.
//
// A contract's two terms are checked once a round, from the round the contract is made,
// against what the promising corporation's executives did that round (their history
// records of the current round): a promise to act is kept by the first attempt, successful
// or not; a promise to refrain is broken by it. A term of n rounds is checked with n, n - 1,
// ... 0 rounds left and is settled at 0 at the latest (a term below 0 rounds is settled as
// at 0). A contract leaves the register once both terms are fulfilled or one is broken;
// an illegal one (a party left the game) is neither checked nor counted down.
class Contracts {
public:
    static constexpr const char* CNAME = "Contracts";
    static constexpr int DEBUG_LEVEL = 1;
    // The research points that a broken promise adds to the wronged player's suit against
    // the breaker's headquarters.
    static constexpr int32_t BROKEN_DEAL_PTS = 1000;
    // The tag under which brokenDeal logs its entry: the legal side's, whose duty it is.
    static constexpr const char* BROKEN_DEAL_TAG = "LegalOrders";

    Contracts() = delete;

    // The corporate-operations phase's contract pass, after the lawsuits: walks the game
    // state's register in order, checks the first term, then (unless it was broken) the
    // second, and drops every contract that is done or broken. A failure is logged and ends
    // the pass.
    static void processContracts();
    // One term's check of this round (see above); true when the promise was broken, which
    // has been punished (brokenDeal against other, the wronged player).
    static bool checkProp(Proposal& p, int32_t wronged);
    // A broken promise: a BREAK_DEAL headline (the wronged player against the breaker) and,
    // unless the promise was about criminal attacks, BROKEN_DEAL_PTS research points toward
    // the wronged player's suit against the breaker's headquarters (added to a suit already
    // held against it, else a new suit, not filed). A breaker without headquarters makes
    // the headline only; a wronged player that is no seat gets no suit. A failure is logged.
    static void brokenDeal(const Proposal& p, int32_t wronged);

private:
    // Whether one of this round's history records of the promising corporation shows the
    // promised action towards the term's destination.
    static bool actionTaken(const Proposal& p);
};

}  // namespace vrk::ge
