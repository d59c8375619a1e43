#pragma once

#include <array>
#include <cstdint>

#include "platform/Object.h"
#include "vrk/ge/ai/Concern.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {
class Company;
class Corporation;
class Executive;
}  // namespace vrk::ge

namespace vrk::ge::ai {

class QLZAIPData;

// A computer seat's reading of its situation: its own NUM_CONCERNS concerns, and for each
// player slot the NUM_PLYR_CONCERNS concerns about that opponent. The seat data owns one;
// the assessment rescores it every round, the goal priorities read its adjusted values.
// The concerns are held by value: a new Recon holds concerns with all fields 0 until init.
//
// Record (type RECON): the own concerns as one typed array of Concern records, then the
// rows of the per-opponent table, each one typed array of Concern records, slot 0 first.
// Reading refuses an array that is not NUM_CONCERNS (resp. NUM_PLYR_CONCERNS) concerns
// long, and a row that is missing; the Recon keeps its concerns unless the whole record
// was read.
//
// The assessment (setConcernValues, once a round for a live computer seat) reads the world
// and writes only this Recon and the seat's data. A scorer whose formula would divide by
// zero (a corporation without companies, departments or upkeep, no rival or own tile in
// reach) scores 0 instead, and a missing object is passed over (a startup that no node of
// the seat's network can reach, a headquarters without executive), so the assessment always
// runs to its end. Other failures (no game state, a seat outside 0..5) raise; the planner
// catches them.
class Recon : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.ai.Recon")
    static constexpr const char* CNAME = "Recon";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    static constexpr int32_t NUM_CONCERNS = 21;
    static constexpr int32_t NUM_PLYR_CONCERNS = 6;
    static constexpr int32_t NUM_PLAYER_SLOTS = 6;

    // The own concerns, by index into mConcerns.
    static constexpr int32_t ENOUGH_INCOME = 0;
    static constexpr int32_t CAN_SUSTAIN_PRODS = 1;
    static constexpr int32_t GOOD_EXEC_RATIO = 2;
    static constexpr int32_t HIGH_QUALITY = 3;
    static constexpr int32_t NO_LAWYER_BLOAT = 4;
    static constexpr int32_t NO_BLACKMAIL = 5;
    static constexpr int32_t NO_BORED_HACKERS = 6;
    static constexpr int32_t HACK_DEFENSE = 7;
    static constexpr int32_t CRIME_DEFENSE = 8;
    static constexpr int32_t LEGAL_DEFENSE = 9;
    static constexpr int32_t HACK_OFFENSE = 10;
    static constexpr int32_t CRIME_OFFENSE = 11;
    static constexpr int32_t LEGAL_OFFENSE = 12;
    static constexpr int32_t PRODS_ON_ACTIVE = 13;
    static constexpr int32_t NO_PROD_OVERLAP = 14;
    static constexpr int32_t NO_GAPS_IN_MKT = 15;
    static constexpr int32_t NEARBY_STARTUP = 16;
    static constexpr int32_t OVERALL_FEELING = 17;
    static constexpr int32_t KNOWLEDGE_LEVEL = 18;
    static constexpr int32_t WIN_CONDITIONS = 19;
    static constexpr int32_t GOOD_EXEC_LOCS = 20;

    // The concerns about one opponent, by index into a row of mPlyrConcerns.
    static constexpr int32_t NEED_TO_WEAKEN = 0;
    static constexpr int32_t NEED_TO_HELP = 1;
    static constexpr int32_t NEED_DEFENSE_FROM = 2;
    static constexpr int32_t CHANCE_TO_NAIL = 3;
    static constexpr int32_t COOP_CHANCE = 4;
    static constexpr int32_t KNOWLEDGE_OF = 5;

    using PlayerConcerns = std::array<Concern, NUM_PLYR_CONCERNS>;

    std::array<Concern, NUM_CONCERNS> mConcerns;
    std::array<PlayerConcerns, NUM_PLAYER_SLOTS> mPlyrConcerns;

    Recon() = default;

    // Every concern, own and per opponent, to its defaults.
    void init();
    // The adjusted value of an own concern; IndexOutOfBoundsException outside the table.
    int32_t getAdjustedValue(int32_t concern) const;
    // The adjusted value of a concern about the opponent in player slot player; the same
    // failure outside the table.
    int32_t getAdjustedValue(int32_t player, int32_t concern) const;

    // The round's assessment of the seat whose corporation is corp: the own concerns
    // rescored, last round's hostile acts of rivals against the seat's companies counted
    // into the opponent records, every other slot's record refreshed and its concerns set
    // to NEUTRAL, then the seat's own strength and its biggest threat.
    void setConcernValues(Corporation& corp, QLZAIPData& data);

    // The scorers of the own concerns, by concern index; each result is clamped by
    // Concern::setNewValue.
    static int32_t enoughIncome(const Corporation& corp);
    static int32_t canSustainProds(const Corporation& corp);
    static int32_t goodExecRatio(const Corporation& corp);
    static int32_t highQuality(const Corporation& corp);
    static int32_t noLawyerBloat(const Corporation& corp);
    static int32_t noBlackmail(const Corporation& corp);
    static int32_t noBoredHackers(const Corporation& corp);
    static int32_t hackDefense(const Corporation& corp, const QLZAIPData& data);
    static int32_t crimeDefense(const Corporation& corp);
    static int32_t legalDefense(const Corporation& corp, const QLZAIPData& data);
    static int32_t hackOffense(const Corporation& corp, const QLZAIPData& data);
    static int32_t crimeOffense(const Corporation& corp, const QLZAIPData& data);
    static int32_t legalOffense(const Corporation& corp, const QLZAIPData& data);
    static int32_t prodsOnActive(const Corporation& corp);
    static int32_t noProdOverlap(const Corporation& corp);
    static int32_t noGapsInMkt(const Corporation& corp);
    static int32_t nearbyStartup(const Corporation& corp);
    static int32_t overallFeeling(const Corporation& corp);
    static int32_t knowledgeLevel(const Corporation& corp);
    // Writes every opponent record's mScore as scratch space.
    static int32_t winConditions(const Corporation& corp, QLZAIPData& data);
    static int32_t goodExecLocs(const Corporation& corp);

    // How well the executive's traits match the departments of the company's network:
    // for each of its specialist traits the network's departments of the matching type
    // minus 1.
    static int32_t getFitness(const Executive& exec, const Company& company);
    // Refreshes the record of player slot opp as seat me sees it: strength, evidence, the
    // legal, criminal and hacking strengths, the conflict rating; in a game of fewer than
    // three active players the seat no longer takes deals from opp.
    static void setOppData(QLZAIPData& data, int32_t opp, int32_t me);
    // Departments + companies + cash / 1000 + market share percent / 2.
    static int32_t strengthOf(const Corporation& corp);

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::RECON; }
};

}  // namespace vrk::ge::ai
