#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vrk/ge/GameState.h"

namespace vrk::ge {

class DiplomacyObject;
class Executive;
class Headline;
class Proposal;

// The game's own game state, the configuration's default class: the one game in progress
// of the session, reused for every game. The scenario's settings are filled by the game's
// set-up.
class QLZState : public GameState {
public:
    PLATFORM_CLASS_NAME("vrk.ge.QLZState")
    static constexpr const char* CNAME = "QLZState";
    static constexpr bool DB = true;

    static constexpr int32_t MAX_PLAYERS = 6;
    static constexpr int32_t TILES_IN_MARKET = 207;
    // Colour names by skin, for debug texts.
    static constexpr std::array<const char*, 8> COLORS = {"Red", "Blue", "Green", "Yellow", "Orange", "Purple", "Brown", "Gray"};
    // Scenarios.
    static constexpr int32_t CAMPAIGN = 0, TAKEDOWN = 1, SWEEP_UP = 2, EMPIRE = 3, STRIKE_RICH = 4, DUEL = 5,
                             ARMAGEDDON = 6;
    // Market behaviours.
    static constexpr int32_t STABLE = 0, SHRINKING = 1, SLOW_GROWTH = 2;
    // Win types.
    static constexpr int32_t NONE = -1, LARGEST = 0, MOST_CASH = 1, TARGET_LVLS = 2, LAST_MAN = 3, DOMINATION = 4,
                             EVIL_CEO = 5, MKT_SHARE = 6;
    // Difficulty levels, and a corporation's base debt limit by level.
    static constexpr int32_t EASY = 0, MEDIUM = 1, HARD = 2;
    static constexpr std::array<int32_t, 3> DEBT_LEVELS = {10000, 5000, 2500};
    // The player indices of the calamity pseudo-corporations in legal, news and history
    // tables.
    static constexpr int32_t JUSTICE_DEPT = 8, MAFIA = 9, HACKER_NATION = 10;
    // The turn limit of a game without a round limit.
    static constexpr int32_t INFINITE = 90000;
    // Entries of the skin table: the six seats and, last, the startups.
    static constexpr int32_t NUM_SKINS = 7;

    // Logs "Creating an instance of QLZState".
    QLZState();

    // The scenario's market behaviour: STABLE, SHRINKING or SLOW_GROWTH.
    int32_t getMarketBehavior() const { return mMarketBehavior; }
    bool isSinglePlayer() const { return mSinglePlayer; }
    // True once the game proper has started.
    bool isGameInProgress() const { return mGameInProgress; }
    void setGameInProgress(bool inProgress) { mGameInProgress = inProgress; }
    // The number of players still in the game.
    int32_t getActivePlayerCount() const { return mActivePlyrCount; }
    // For 0..6 the skin (colour id) of that seat (6: the startups); for 7 and more the index
    // itself; IndexOutOfBoundsException for a negative index.
    int32_t getSkin(int32_t index) const;

    // Appends the executive to the pool of executives for hire.
    void addExecToPool(Executive* exec);
    // How many executives of the pool the player can see.
    int32_t getNumVisibleExecs(int32_t player) const;

    // Publishes a news headline of the round: a HEADLINE game event with the headline as
    // payload, output and internal, handed to the event manager (the screens). A failure is
    // logged ("sendHeadline() Exception: ...").
    void sendHeadline(const std::shared_ptr<Headline>& headline);

    // A deal is legal unless it involves a seat that is no longer in the game; no deal is
    // legal. A failure is logged and answers false.
    static bool isContractLegal(const DiplomacyObject* deal);
    // Either term of the deal names the player as its source or destination.
    static bool dealInvolvesPlayer(const DiplomacyObject* deal, int32_t player);
    static bool proposalInvolvesPlayer(const Proposal* proposal, int32_t player);

private:
    bool mSinglePlayer = false;
    bool mGameInProgress = false;
    int32_t mMarketBehavior = STABLE;
    int32_t mActivePlyrCount = 0;
    std::array<int32_t, NUM_SKINS> mSkins{};
    std::vector<std::shared_ptr<Executive>> mExecutivePool;
};

}  // namespace vrk::ge
