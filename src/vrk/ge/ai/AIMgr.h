#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "vrk/ge/ClockListener.h"
#include "vrk/ge/ResetListener.h"
#include "vrk/ge/Savable.h"
#include "vrk/ge/event/EventProcessor.h"

namespace vrk::ge::ai {

// Drives every computer seat from the clock: each tick serves at most one seat (0, 1, ..,
// n-1, then one idle tick), calling the brain's work of the current phase for a computer
// seat this machine drives: planning in ORDER_SUBMISSION, bids, the corporation set-up,
// placement and the chief-executive phase once each. Only the session's creator acts for
// computer seats. The game state makes the one driver, calls init and, from its own reset,
// reset; the rules call resetPlanning after the round's orders were processed, and a deal
// offered to a computer seat reaches newProposal (installed as the corporations' hook).
//
// The seat cursor and the bidding pause are statics: there is one driver per program.
// Clock thread (animate, resetPlanning, newProposal under the offered corporation's deal
// lock). A failure in a tick is logged and ends the tick; the cursor has moved on.
class AIMgr : public event::EventProcessor, public ClockListener, public Savable, public ResetListener {
public:
    static constexpr const char* CNAME = "AIMgr";
    static constexpr int32_t DEBUG_LEVEL = 1;
    static constexpr bool DB = false;
    static constexpr int32_t REFRESH_RATE = 100;
    // Served computer seats in BID_COMPANY before a computer player bids again.
    static constexpr int32_t BID_PAUSE = 15;
    // The rival corporation's building skin and position.
    static constexpr int32_t EVIL_SKIN = 7;
    static constexpr const char* EVIL_NAME = "EvilSoft";
    static constexpr const char* EVIL_TICKER = "EVL";

    AIMgr();
    // Leaves the clock.
    ~AIMgr() override;
    AIMgr(const AIMgr&) = delete;
    AIMgr& operator=(const AIMgr&) = delete;

    // Registers with the clock (REFRESH_RATE, ClockMgr::gameTick; permanent), keeps the game state for the
    // brain, starts serving at seat 0 and reads the placement templates. The clock is kept
    // only when the rest succeeded; a failure is logged.
    void init();

    bool processSystemEvent(const std::shared_ptr<event::SystemEvent>& e) override;
    bool processGameEvent(const std::shared_ptr<event::GameEvent>& e) override;
    bool processChatEvent(const std::shared_ptr<event::ChatEvent>& e) override;
    bool processUIEvent(const std::shared_ptr<event::UIEvent>& e) override;
    bool flushEvents() override;

    // Serves the next seat (the time is not used).
    void animate(int64_t currentTime) override;

    // The driver keeps nothing in a saved game.
    void saveGameState(io::VRKDataOutputStream& out) override;
    void loadGameState(io::VRKDataInputStream& in) override;

    // Cursor and bidding pause back to 0.
    void reset() override;

    // On the creator, every computer seat that has submitted starts planning again.
    // Failures reach the caller.
    static void resetPlanning();
    // On the creator, the computer seat answers a deal that the offering player registered
    // with its corporation. Failures are logged.
    static void newProposal(int32_t seat, int32_t offering);

    // The next seat a tick serves (tests and the debug dump).
    static int32_t getPlayerNum() { return mPlayerNum; }
    // Served computer seats in BID_COMPANY since the last computer bid.
    static int32_t getPhasePause() { return mPhasePause; }

private:
    // The one-shot work of the set-up phases and the bids for a live computer seat.
    void serveLive(int32_t seat, int32_t phase, int32_t n, bool firstStyle);
    // The seat's corporation named (the rival's as the rival) and set up in the chosen style.
    static void setUpCorporation(int32_t seat, int32_t n, bool firstStyle);
    // The rival breaks up once placed when its set-up gives it no chief executive.
    static void shatterRival(int32_t seat);

    // Stepped by the clock thread and set back by a reset from another thread.
    static std::atomic<int32_t> mPlayerNum;
    static std::atomic<int32_t> mPhasePause;
};

}  // namespace vrk::ge::ai
