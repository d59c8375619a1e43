#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "vrk/ge/GameObjectImpl.h"
#include "vrk/ge/Player.h"

namespace vrk::ge {

// The players of the session: one Player per seat (0 to 5), which seat is this machine's,
// and how many seats are in use. The registry makes one instance (Mgr::getPlayerMgr); it is
// a game object that keeps its place in the registry through a reset.
//
// Record (type code 140; a saved game or the host's state is read into the running
// object): the id; the link block (a table with "PLAYERS" -> the six seats' player ids)
// or, without links, the six players as an array of Player records; the number of players,
// this machine's seat and the active flag. Reading starts with reset(); a seat count
// outside 0..6, a local seat outside -1..5 or a seat list of another length than six fails
// the record. A failure marks the stream failed and is not logged.
class PlayerMgr : public GameObjectImpl {
public:
    PLATFORM_CLASS_NAME("vrk.ge.PlayerMgr")
    static constexpr const char* CNAME = "PlayerMgr";
    static constexpr bool DB = false;
    static constexpr int DEBUG_LEVEL = 1;
    static constexpr int32_t NO_PLAYER = -1;
    static constexpr int32_t MAX_PLAYERS = 6;
    static constexpr int32_t MIN_PLAYERS = 1;

    PlayerMgr();
    // Registers the manager, then: six empty seats, no players, no local player (seat -1),
    // not active.
    void init() override;

    // True when 0 <= seat < the number of players and the seat's player has not left. A
    // seat without a player is logged ("isStillInGame(n) Exception: ...") and gives false.
    bool isStillInGame(int32_t seat) const;
    // isStillInGame of this machine's seat.
    bool amAlive() const;

    int32_t getNumPlayers() const { return mNumPlayers; }
    void setNumPlayers(int32_t n) { mNumPlayers = n; }
    Player* getMyPlayer() const { return mMyPlayer; }
    // This machine's seat: 0 before init, -1 from init until a seat is taken. Any thread.
    int32_t getMyPlayerIndex() const { return mMyPlayerIndex.load(); }
    bool isMyPlayerActive() const { return mIsMyPlayerActive; }
    // The seat's player when 0 <= seat < the number of players (and the seat exists), else
    // null.
    Player* getPlayer(int32_t seat) const;
    // Whether the seat is played by the computer; false outside the seats in use and for a
    // seat without a player.
    bool isAI(int32_t seat) const;

    // Empties the seats (the last first); no players, no local player, not active.
    void reset();

    bool survivesReset() const override { return true; }
    void saveObjectLinks() override;
    void restoreObjectLinks() override;
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

private:
    // The player of a seat index, null for an index outside the six seats.
    Player* seat(int32_t index) const;

    std::array<std::shared_ptr<Player>, MAX_PLAYERS> mPlayers;
    int32_t mNumPlayers = 0;
    Player* mMyPlayer = nullptr;
    std::atomic<int32_t> mMyPlayerIndex{0};
    bool mIsMyPlayerActive = false;
};

}  // namespace vrk::ge
