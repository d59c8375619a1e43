#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Collections.h"
#include "vrk/ge/GameObjectImpl.h"
#include "vrk/ge/Player.h"

namespace vrk::ge {

namespace util {
class Group;
}

// The players of the session: one Player per seat (0 to 5), which seat is this machine's,
// which seats the computer plays and which are empty (zombies), and optional named groups
// of seats. The registry makes one instance (Mgr::getPlayerMgr); it is a game object that
// keeps its place in the registry through a reset.
//
// A seat whose computer player runs on this machine holds the computer player's record (a
// Player subclass with the serial type AIPLAYER, made by the maker that the computer
// players register with registerAIPlayerMaker); the computer flag without such a record
// marks a computer seat that another machine drives.
//
// Record (type code 140; a saved game or the host's state is read into the running
// object): the id; the link block (a table with "PLAYERS" -> the six seats' player ids,
// while a save is in progress) or, without links, the six seats: an array of Player records
// when every seat holds a plain player, else a table from seat index to the seat's record
// (a Player or a computer player's record, each with its own type code; an empty seat has
// no entry); then the number of players, this machine's seat and the active flag. A seat
// count outside 0..6, a local seat outside -1..5, an array of another length than six, a
// seat index outside 0..5 or a seat that is not a player fails the record. The record is read whole before anything changes; a failure marks the stream
// failed and leaves the manager as it was.
//
// Clock thread, except getMyPlayerIndex (any thread).
class PlayerMgr : public GameObjectImpl {
public:
    PLATFORM_CLASS_NAME("vrk.ge.PlayerMgr")
    static constexpr const char* CNAME = "PlayerMgr";
    static constexpr bool DB = false;
    static constexpr int DEBUG_LEVEL = 1;
    static constexpr int32_t NO_PLAYER = -1;
    static constexpr int32_t MAX_PLAYERS = 6;
    static constexpr int32_t MIN_PLAYERS = 1;

    // Builds the computer player's record for a seat from the seat's player (taking over its
    // place in the game-object registry); null when it cannot.
    using AIPlayerMaker = std::function<std::shared_ptr<Player>(Player& seat)>;
    // Installs the maker (the computer players do so from a static initialiser); the first
    // one wins. Returns whether it was installed.
    static bool registerAIPlayerMaker(AIPlayerMaker maker);

    PlayerMgr();
    ~PlayerMgr() override;

    // Registers the manager, then: six empty seats, no players, no local player (seat -1),
    // not active.
    void init() override;

    // Builds the seats of a new game from the session parameters "number_of_players"
    // (clamped to 1..6), "rest_are_ai" and "single_player": the human seats first (in single
    // player only seat 0, named "Player 0", with this machine's universal name; in a
    // networked game one per connected client), then computer seats when the rest are
    // computer players (driven here on the creator), then zombies up to seat 5 (named
    // "Player <seat>"). Seats from the counted number on are zombies; this machine's seat is
    // the last whose universal name is this machine's.
    void newGame();
    // Only in the phase GAME_SETUP: a fresh player in the seat (the old one leaves the
    // registry), a computer seat when not human; one more player. False otherwise, and for a
    // seat outside 0..5.
    bool addPlayer(bool human, const std::string& name, int32_t seat);

    // True when 0 <= seat < the number of players and the seat's player has not left. A
    // seat without a player is logged ("isStillInGame(n) Exception: ...") and gives false.
    bool isStillInGame(int32_t seat) const;
    // isStillInGame of this machine's seat.
    bool amAlive() const;

    // Sets the seat's computer flag; with control, this machine drives the seat: its player
    // is replaced by a computer player's record built from it (when a maker is installed;
    // without one the plain player stays, logged). A seat outside 0..5 or without a player
    // is ignored.
    void setAI(int32_t seat, bool control);
    // setAI for every seat whose player has that name, seats 0 to 5 in order.
    void setAI(const std::string& name, bool control);
    // Only on the creator: every computer seat that this machine does not yet drive.
    void takeControlOfAIs();
    // Whether this machine drives the seat as a computer player.
    bool IControlAI(int32_t seat) const;
    // Whether some seat holds a human still in the game.
    bool anyHumansLeft() const;
    // Revives the first zombie seat (a computer seat driven here with control); counts it
    // among the players when it lay beyond them. The seat, or -1 when there is no zombie.
    int32_t raiseDead(bool control);
    // The seat that raiseDead would revive, or -1; nothing changes.
    int32_t findDead() const;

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

    // ---- Groups of seats ----------------------------------------------------------------------
    // n new groups, group i named by the text at position i of names (IndexOutOfBounds-
    // Exception when names is shorter).
    void initGroups(int32_t n, const platform::Vector& names);
    bool isValidGroup(const std::string& name) const;
    // The first group of that name, or null.
    util::Group* getGroup(const std::string& name) const;
    // False when no group has that name; else the seat is added once / removed, and true.
    bool addPlayerToGroup(int32_t seat, const std::string& name);
    bool removePlayerFromGroup(int32_t seat, const std::string& name);
    // The name of the last group that holds the seat; none when no group does.
    std::optional<std::string> getPlayerGroup(int32_t seat) const;
    bool isPlayerInGroup(int32_t seat, const std::string& name) const;

    // Empties the seats (the last first); no players, no local player, not active. The
    // groups stay.
    void reset();

    bool survivesReset() const override { return true; }
    void saveObjectLinks() override;
    void restoreObjectLinks() override;
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

private:
    using Seats = std::array<std::shared_ptr<Player>, MAX_PLAYERS>;

    // The player of a seat index, null for an index outside the six seats.
    Player* seat(int32_t index) const;
    // A fresh, registered player in the seat (the old one leaves the registry first).
    Player& freshPlayer(int32_t seat);
    // Whether the player is a computer player's record.
    static bool isAIPlayer(const Player* player);
    // The seats of a record without links, in either form.
    static Seats readSeats(io::VRKDataInputStream& in);
    void writeSeats(io::VRKDataOutputStream& out) const;

    Seats mPlayers;
    int32_t mNumPlayers = 0;
    Player* mMyPlayer = nullptr;
    std::atomic<int32_t> mMyPlayerIndex{0};
    bool mIsMyPlayerActive = false;
    std::vector<std::shared_ptr<util::Group>> mGroupList;
};

}  // namespace vrk::ge
