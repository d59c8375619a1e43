#pragma once

#include <cstdint>
#include <memory>

namespace vrk::ge {
class Corporation;
class DiplomacyObject;
class Proposal;
}  // namespace vrk::ge

namespace vrk::ge::ai {

class QLZAIPData;

// A computer seat's deal-making: how it values one term of a deal, how it answers an offer
// that reaches it, which promises it still has to keep, and the offers it starts itself.
// Static operations only; the only state they touch is the seat's planning data (opinion
// of and willingness towards each partner, the promise flags). Clock thread; the answers
// run inside the offered corporation's deal-table lock (Corporation::setProposalWith).
//
// A term is valued from -100 (NO_WAY: the seat will not have it) to 100 (LOVE_IT). Offers
// come from peers: an answer is given only to a well-formed deal between the offering
// player and the seat (see respondToOffer); anything else is logged and gets none. Every
// term the seat builds carries an amount of at least 0 (0 where the action moves nothing).
class AIDiplomacy {
public:
    static constexpr const char* CNAME = "AIDiplomacy";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    // Points of a term's value scale.
    static constexpr int32_t LOVE_IT = 100;
    static constexpr int32_t OK = 25;
    static constexpr int32_t FAVORABLE = 1;
    static constexpr int32_t NEUTRAL = 0;
    static constexpr int32_t NEGATIVE = -1;
    static constexpr int32_t NO_WAY = -100;
    // An offer whose total is at or below AUTO_REFUSE is refused, at or above AUTO_ACCEPT
    // accepted; in between the seat rolls.
    static constexpr int32_t AUTO_REFUSE = -10;
    static constexpr int32_t AUTO_ACCEPT = 10;
    // In the option lists of the term builders option NOT_TO + k is a promise not to do
    // deal action k; options 0..7 promises to do it.
    static constexpr int32_t NOT_TO = 9;
    static constexpr int32_t NUM_OPTIONS = 16;
    // No particular action wanted of a new offer's partner.
    static constexpr int32_t NOTHING = -1;
    // The largest amount or length a term's 16-bit fields take, and the most cash the seat
    // asks of a partner.
    static constexpr int32_t MAX_FIELD = 32767;
    static constexpr int32_t MAX_ASKED_CASH = 32700;
    // Headquarters this far apart or farther are not neighbours.
    static constexpr int32_t NEAR_HQ = 23;

    AIDiplomacy() = delete;

    // ---- Predicates (companies in list order, department slots from 0; first hit) -------
    // A computer core that is neither locked out (its lockout password is not the
    // corporation's current one) nor infected.
    static bool hasCCsToUse(const Corporation& corp);
    // A computer core locked out with the corporation's current password.
    static bool hasLockedCCs(const Corporation& corp);
    // A legal department with no duty: not researching a suit or a defence, not
    // scrutinising.
    static bool hasLegalsToUse(const Corporation& corp);
    // One of corp's pending suits aims at a company owned by the player.
    static bool isSuing(const Corporation& corp, int32_t player);

    // ---- Valuation and answers --------------------------------------------------------------
    // The seat's valuation of one term, -100..100; -100 for none, a term involving a player
    // out of the game, an actor promising himself, an action outside 0..7, and a transfer
    // of 0 or less. Changes nothing.
    static int32_t evaluateProposal(int32_t seat, const Proposal* term);
    // True when the seat must not accept the pair: it would give more of the same thing
    // than it gets, or either term repeats a standing contract.
    static bool highLevelStupidityCheck(int32_t seat, const Proposal& own, const Proposal& partner);
    // The seat's answer to the deal that the offering player (the proven mover of the
    // DIPLOMACY step) left with it: a new registered deal holding copies of the terms, at
    // the stage CONTRACT, COUNTER, NOT_NOW or NEVER, and of the offer's length. Moves the
    // seat's opinion of the partner and may withdraw its willingness. The offer itself is
    // left as every machine holds it. None (null, nothing changed) when the seat or the
    // partner has left the game, and, logged, for a deal that is not one term of the
    // offering player and one of the seat between players 0..5 with actions 0..7, amounts
    // -1..32767 and a length of 1..32767 rounds that both terms run at least. Failures of
    // the seat's data or the world are raised.
    static std::shared_ptr<DiplomacyObject> respondToOffer(int32_t seat, DiplomacyObject& offer, int32_t offering);
    // One step of the term's amount or length: heavier asks more of the term's actor,
    // lighter less. A step that the actor cannot afford, that would pass MAX_FIELD or go
    // below one step is not taken; an action outside 0..7 is left alone.
    static void modifyProp(Proposal& term, bool heavier);

    // ---- Promises ---------------------------------------------------------------------------
    // Rebuilds the promise flags of the seat's opponent records from its standing
    // contracts: flag [action] of the term's target, for every unfulfilled term the seat
    // promised.
    static void setDiplomacyFlags(int32_t seat);
    // The same for the seat's data at hand (the end of the seat's assessment).
    static void setDiplomacyFlags(int32_t seat, QLZAIPData& data);

    // ---- Terms and new offers ---------------------------------------------------------------
    // A new term of the seat towards the partner, drawn from a 16-option list weighed by
    // what the seat can give, v the valuation it should make up for and rounds its length;
    // options touching the seat's standing promises are left out. A failure while weighing,
    // drawing or filling is logged ("Exception in buildGive(), sec. X: ") and the term comes
    // back as built so far. Action -1 when nothing can be given.
    static std::shared_ptr<Proposal> buildGive(int32_t seat, int32_t partner, int32_t v, int32_t rounds,
                                               int32_t partnerAction);
    // A new term asked of the partner (its actor), likewise; options repeating a standing
    // contract are left out. Cash asked is at most MAX_ASKED_CASH. Failures are raised.
    static std::shared_ptr<Proposal> buildReceive(int32_t seat, int32_t partner, int32_t v, int32_t rounds);
    // The third player that attack terms of a deal with the partner aim at: the seat's
    // biggest threat when that is another player still in the game, else the player whose
    // headquarters is nearest the partner's; -1 for none.
    static int32_t pickVictim(int32_t seat, int32_t partner);
    // The player still in the game, other than the centre and the excluded one, whose
    // headquarters lies nearest the centre's (under NEAR_HQ, rounded; lowest on a tie);
    // -1 when none does, or when the centre has no headquarters.
    static int32_t nearestHQ(int32_t centre, int32_t excluded);
    // The partner for a new offer asking the action (or NOTHING): the best of opinion,
    // trust and a draw; -1 when none qualifies.
    static int32_t pickOfferTarget(int32_t seat, int32_t wanted);
    // A new registered offer of the seat (its own term FROM, the asked term TO); null when
    // there is no partner or the game has less than a round left. A failure is logged
    // ("Exception caught in buildNewOffer(), section X: ") and the offer comes back as built
    // so far.
    static std::shared_ptr<DiplomacyObject> buildNewOffer(int32_t seat, int32_t wanted);
    // The seat's new offer of the round, if it makes one: built and sent as DIPLOMACY. Never
    // with two players or fewer, in a duel, or for a seat out of the game; an offer without
    // both terms is not sent.
    static void overtures(int32_t seat);
    // Sends the seat's step of a deal (DIPLOMACY: the deal and the seat, input and internal,
    // from this machine's player) to the event manager. IllegalStateException without one.
    static void sendDeal(const std::shared_ptr<DiplomacyObject>& deal, int32_t seat);
};

}  // namespace vrk::ge::ai
