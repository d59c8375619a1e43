#pragma once

#include <optional>

#include "vrk/ge/GamePhases.h"

namespace vrk::ge {

class QLZState;

// The game's own phase table, the configuration's default class: the phase graph of a whole
// game (set-up, the input phases in which the players act, the engine phases that the host
// runs, the company auctions one after another, the update that closes a round), the set-up
// of each phase and the host's announcements that carry the input phases to the clients.
//
// A live seat is a seat in play (below the player manager's number of players, with a
// player) whose player is not a zombie. Input phases wait for the live seats; the others
// count as done. The host (single player, or the creator of a networked game) goes from
// each input phase into the engine phases; a client goes into TURN_PROCESSING and waits for
// the host's results and phase starts.
//
// Counting is per phase (mPerPhase true): a phase is over when the flags of every seat in
// play are set. Clock thread only.
class QLZPhases : public GamePhases {
public:
    PLATFORM_CLASS_NAME("vrk.ge.QLZPhases")
    static constexpr const char* CNAME = "QLZPhases";
    static constexpr int DEBUG_LEVEL = 1;

    // The game's phases; "input" phases wait for the players, "engine" phases run on the
    // creator and replay on the clients.
    static constexpr int32_t ORDER_SUBMISSION = 1000;    // input
    static constexpr int32_t ORDER_MODIFICATION = 1001;  // engine
    static constexpr int32_t ORDER_PROCESSING = 1002;    // engine
    static constexpr int32_t BID_IDEA = 1003;            // input
    static constexpr int32_t EVENT_GEN = 1004;           // engine
    static constexpr int32_t CORP_OPS = 1005;            // engine
    static constexpr int32_t STARTUP_OPS = 1006;         // engine
    static constexpr int32_t HAZARDS = 1007;             // engine
    static constexpr int32_t STOCK = 1008;               // engine
    static constexpr int32_t GRAPHICS = 1009;            // engine
    static constexpr int32_t END = 1010;                 // engine
    static constexpr int32_t UPDATE = 1011;
    static constexpr int32_t TURN_PROCESSING = 1012;     // a client waiting for the creator
    static constexpr int32_t CORP_SETUP = 1013;          // input
    static constexpr int32_t INITIAL_PLACEMENT = 1014;   // input
    static constexpr int32_t STARTUP_PLACEMENT = 1015;   // engine
    static constexpr int32_t SELECT_CEO = 1016;          // input
    static constexpr int32_t BID_COMPANY = 1017;         // input
    static constexpr int32_t IDEA_RESULTS = 1018;        // input
    static constexpr int32_t NUM_PHASES = 19;
    static constexpr int32_t LAST_PHASE_IN_ROUND = UPDATE;

    QLZPhases();

    bool isPhase(int32_t phase) const override {
        return isEnginePhase(phase) || (phase >= GAME_BASE && phase < GAME_BASE + NUM_PHASES);
    }

    // The successor of the current phase. Leaving INITIAL_PLACEMENT puts the game in
    // progress and tells this machine's screens (END_PHASE); leaving STARTUP_PLACEMENT in a
    // networked game tells the other machines (END_PLACEMENT_PHASE). After the orders come
    // the idea auction (ideas for sale before the turn limit), the company auctions (one
    // phase each, the host announcing the end of each), then EVENT_GEN, HAZARDS, CORP_OPS,
    // STARTUP_OPS, STOCK, GRAPHICS, END, UPDATE. A failure to send is dropped.
    int32_t getNextPhase() override;
    // Sets the current phase up: the turn timer stopped, who must act, the state's set-up
    // steps of the phase, and on the host the start of an input phase sent to the clients.
    void phaseInit() override;
    // Per phase: the flags of the seats below the player manager's number of players are all
    // set (seats beyond the table are not looked at); otherwise the check mark.
    bool isPhaseOver() override;
    // As the base table, except that without per-phase counting the seat's flag is set in
    // UPDATE, the round's last phase.
    void endPlayerPhase(int32_t player) override;
    // The seat is to act again in the current phase: its flag is cleared.
    virtual void setPlayerActive(int32_t player);

    // The host's START_PHASE of the current phase to every other machine. A failure is
    // logged.
    void broadcastStartPhase();
    // The host's END_PHASE of the current phase (the one being left) to every other machine,
    // then to this machine's screens. A failure is logged.
    void broadcastEndPhase();

private:
    // Whether the seat is in play and its player not a zombie.
    static bool isLiveSeat(int32_t seat);
    // The completion table for a set-up to mark, or null (logged) before a game has one.
    platform::BooleanArray* flagsToSet();
    // Current player and index both set to the value.
    void setCurrent(int32_t player);
    // The flag of each live seat cleared; every other seat's flag set to others, or left
    // alone when others is empty.
    void clearLiveSeats(std::optional<bool> others);
    // The host's BID_COMPANY or IDEA_RESULTS leads to the next auction or to EVENT_GEN,
    // after announcing the end of this one; a client waits.
    int32_t afterAuction();
    static bool isCreator();
};

}  // namespace vrk::ge
