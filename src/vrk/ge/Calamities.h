#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

namespace util {
class HashVector;
}
class Company;
class Corporation;
class Lawsuit;
class QLZState;

// The three outside forces of a game and their state: the Mafia (drawn by hush money; it
// charges the richest company of the corporation that pays the most and makes blackmail
// bite), the Justice Department (drawn by lawsuits and bloated legal departments; it sues
// the corporation with the largest market presence) and the pirates (drawn by hacking;
// they destroy product departments of the corporation that hacks the most). The game
// state owns one and runs processCalamities in the hazards phase of every round.
//
// Lockstep: every die of a call is drawn through QLZRules::getRandom under "calam" + the
// number of the roll within the call (0, 1, ...), in the order the rolls are made; the
// weighted choices of a target are kept in the results under "mafTarget", "jdTarget" and
// "pirTarget", and a target found there is taken instead of drawn. So a client replaying
// the phase with the host's results reaches the host's outcome without a draw of its own.
//
// Record (type code 1190): the three flags, the hacking points spent, the cores destroyed
// and the clean rounds; the Justice Department's case points (an int array of six) and its
// suits (a vector of lawsuits) as typed values; the counter-suit points. A record whose
// case points are not six ints or whose suits are not lawsuits is refused.
class Calamities : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Calamities")
    static constexpr const char* CNAME = "Calamaties";
    static constexpr int DEBUG_LEVEL = 1;
    static constexpr bool DB = true;

    static constexpr int32_t NUM_SEATS = 6;
    // Hush money per active player above which the Mafia may come.
    static constexpr int32_t MAFIA_HUSH_PER_PLAYER = 2000;
    static constexpr int32_t MAFIA_BASE_CHANCE = 25;
    static constexpr int32_t MAFIA_CHANCE_PER_CONNECTED = 10;
    // Rounds without hush money after which the Mafia leaves.
    static constexpr int32_t MAFIA_CLEAN_ROUNDS = 4;
    static constexpr int32_t JUSTICE_CHANCE = 50;
    // Counter-suit points in one round that drive the Justice Department out.
    static constexpr int32_t JUSTICE_END_PTS = 5000;
    // Case points per percent of market share, and the points at which a suit is filed.
    static constexpr int32_t JUSTICE_PTS_PER_PCT = 5;
    static constexpr int32_t JUSTICE_SUIT_PTS = 1000;
    // Hacking points per active player above which the pirates may come.
    static constexpr int32_t PIRACY_PTS_PER_PLAYER = 250;
    static constexpr int32_t PIRACY_CHANCE_PER_DEAD_CC = 5;
    static constexpr int32_t PIRACY_CHANCE_PER_BORED = 10;

    // All forces off, counters 0, no lists (init makes them).
    Calamities();
    ~Calamities() override;

    // An empty suit list and six case points of 0.
    virtual void init();
    // The round's step: Mafia, then Justice Department, then pirates, each under its own
    // guard (a failure is logged with the section's progress marker and the next section
    // runs).
    virtual void processCalamities(int32_t activePlayers, util::HashVector& results);
    // Counter-suit points won against the Justice Department this round.
    virtual void addCounterSuitPts(int32_t pts) { mJDCountersuitPts += pts; }
    // Drops that suit (the same object) from the Justice Department's suits.
    virtual void removeLawsuit(const Lawsuit* suit);
    // Whether some suit of the Justice Department targets a company of the seat.
    virtual bool isSuing(int32_t seat) const;
    // Drops, last first, every suit whose target company belongs to the seat.
    virtual void removeSuitsAgainst(int32_t seat);
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;
    // All forces off, counters 0, case points 0, no suits.
    virtual void reset();

    std::string toString() const override;

    bool mMafia = false;
    bool mJusticeDept = false;
    bool mPiracy = false;
    int32_t mCPsSpent = 0;
    int32_t mCCsDestroyed = 0;
    int32_t mTurnsClean = 0;
    std::array<int32_t, NUM_SEATS> mJDLegalPts{};
    std::vector<std::shared_ptr<Lawsuit>> mJDActiveSuits;
    int32_t mJDCountersuitPts = 0;

private:
    // The rolls of one call: "calam" + k, k counting from 0.
    class Rolls;

    void mafiaSection(int32_t activePlayers, util::HashVector& results, Rolls& rolls);
    void justiceSection(int32_t activePlayers, util::HashVector& results, Rolls& rolls);
    void piracySection(int32_t activePlayers, util::HashVector& results, Rolls& rolls);
    // A seat chosen by weight: a recorded roll (QLZRules::getRandom under key) of 1 to the
    // sum of the weights picks the seat whose share holds it. -1, with nothing drawn, when
    // every weight is 0; IllegalArgumentException for a recorded roll outside the sum.
    static int32_t chooseSeat(util::HashVector& results, const std::string& key,
                              const std::array<int32_t, NUM_SEATS>& weights);
    // The first company of the corporation with the largest positive measure.
    template <class Measure>
    static Company* bestCompany(const Corporation& corp, Measure&& measure);
    static void headline(int32_t kind, int32_t srcCorp, int32_t destCorp, int32_t intParam1);
    static int32_t ownerOfTarget(const Lawsuit& suit);
};

}  // namespace vrk::ge
