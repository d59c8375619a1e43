#pragma once

#include <array>
#include <cstdint>

namespace vrk::ge::ai {

// What the computer players' planning shares: the option codes of each goal (the choice a
// plan builder and the option ratings make between ways to reach that goal), the indices
// of the eight personality traits, the trait weights of four kinds of choice, and the
// bonus for keeping a promise. Constants only.
//
// Several option codes share their names with order ids of OrderConstants (FIREWALL,
// SABOTAGE, ...), with other values: a class that uses both qualifies them.
struct AIConstants {
    // INCREASE_RADIUS
    static constexpr int32_t NEW_PROD = 0;
    static constexpr int32_t XFER_DEPT = 1;
    static constexpr int32_t ADS = 2;
    // INCREASE_QUALITY
    static constexpr int32_t BUILD_MARKETING = 0;
    static constexpr int32_t BUILD_RnD = 1;
    static constexpr int32_t BUILD_QA_LAB = 2;
    static constexpr int32_t RELEASE_SOURCE = 3;
    // RECRUIT_EXEC
    static constexpr int32_t HIRE_EXEC = 0;
    static constexpr int32_t STEAL_EXEC = 1;
    // SECURE_TILES
    static constexpr int32_t PATENT_TILES = 0;
    static constexpr int32_t PATENT_RULING = 1;
    // DEFENSE_LEGAL
    static constexpr int32_t BUILD_LEGAL = 0;
    static constexpr int32_t HIRE_FIRM = 1;
    static constexpr int32_t LEGAL_DEFENSE = 2;
    static constexpr int32_t LEGAL_SCRUTINY = 3;
    static constexpr int32_t RESEARCH_DEF = 4;
    // DEFENSE_HACKING
    static constexpr int32_t BUILD_CC = 0;
    static constexpr int32_t FIREWALL = 1;
    static constexpr int32_t FALSE_WALL = 2;
    static constexpr int32_t SECURE_PWDS = 3;
    static constexpr int32_t CHANGE_PWDS = 4;
    static constexpr int32_t VIRUS_SWEEP = 5;
    static constexpr int32_t NETWORK_WALL = 6;
    static constexpr int32_t SWEEP_OTHER = 7;
    static constexpr int32_t UNLOCK_OTHER = 8;
    // DEFENSE_SECURITY
    static constexpr int32_t BUILD_SEC = 0;
    static constexpr int32_t SEC_FORCE = 1;
    static constexpr int32_t LOCKDOWN = 2;
    // NEUTRALIZE_EXEC
    static constexpr int32_t KIDNAP_EXEC = 0;
    static constexpr int32_t ASSASSINATE = 1;
    static constexpr int32_t FRAME_EXEC = 2;
    static constexpr int32_t CANCEL_ORDER = 3;
    static constexpr int32_t LEAK_FLAW = 4;
    static constexpr int32_t BLACKMAIL = 5;
    static constexpr int32_t BRIBE_EXEC = 6;
    // DEFENSE_TAKEOVER
    static constexpr int32_t BUY_BACK_STOCK = 0;
    static constexpr int32_t POISON_PILL = 1;
    static constexpr int32_t CORPORATE_PR = 2;
    // GATHER_INTEL
    static constexpr int32_t DUE_DILIGENCE = 0;
    static constexpr int32_t CASE_COMP = 1;
    static constexpr int32_t INVESTIGATE = 2;
    static constexpr int32_t SCOPE = 3;
    static constexpr int32_t DATA_RUN = 4;
    static constexpr int32_t INFILTRATE_COMP = 5;
    // EXPAND_CORP
    static constexpr int32_t ACQUIRE_COMP = 0;
    static constexpr int32_t BUILD_NEW_DEPT = 1;
    static constexpr int32_t BUILD_NEW_COMPANY = 2;
    // MODIFY_CORP
    static constexpr int32_t RESTRUCTURE = 0;
    // REDUCE_PAYOUTS; REDUCE_OVERHEAD's downsizing option is DOWNSIZE as well.
    static constexpr int32_t NOTHING = 0;
    static constexpr int32_t DOWNSIZE = 1;
    static constexpr int32_t PURGE = 2;
    // REDUCE_OVERHEAD
    static constexpr int32_t FIRE_EXEC = 0;
    // MOVE_EXECS
    static constexpr int32_t MOVE_EXEC = 0;
    static constexpr int32_t SWAP_EXECS = 1;
    // ADD_SPECIAL
    static constexpr int32_t ADD_LEGAL = 0;
    static constexpr int32_t ADD_COMPUTER = 1;
    static constexpr int32_t ADD_SECURITY = 2;
    // OFFENSE_HACKING
    static constexpr int32_t DATA_BOMB = 0;
    static constexpr int32_t SIMPLE_VIRUS = 1;
    static constexpr int32_t COMPLEX_VIRUS = 2;
    static constexpr int32_t REPLICATING_VIRUS = 3;
    static constexpr int32_t LOCKOUT = 4;
    static constexpr int32_t DESTROY_FIREWALL = 5;
    // OFFENSE_SECURITY
    static constexpr int32_t SABOTAGE = 0;
    static constexpr int32_t FIREBOMB = 1;
    static constexpr int32_t THEFT = 2;
    static constexpr int32_t LEAK_EVIDENCE = 3;
    // OFFENSE_LEGAL
    static constexpr int32_t RES_LAWSUIT = 0;
    static constexpr int32_t DISPUTE_PATENT = 1;

    // Personality traits, in the order the seat data holds them (each 0..10).
    static constexpr int32_t HONOR = 0;
    static constexpr int32_t VINDICTIVE = 1;
    static constexpr int32_t DEVIOUS = 2;
    static constexpr int32_t BRAVERY = 3;
    static constexpr int32_t DIPLOMACY = 4;
    static constexpr int32_t VIOLENCE = 5;
    static constexpr int32_t AGGRESSIVE = 6;
    static constexpr int32_t PATIENCE = 7;
    static constexpr int32_t NUM_PERS_TRAITS = 8;

    // Trait weights of a kind of choice, indexed by trait: the choice's personality score
    // is the sum of weight i times trait i.
    using PersWeights = std::array<int32_t, NUM_PERS_TRAITS>;
    static constexpr PersWeights kHireExec = {1, 0, 0, -1, 0, 0, -1, 0};
    static constexpr PersWeights kStealExec = {-1, 2, 1, 1, 0, 0, 2, 0};
    static constexpr PersWeights kViolentCrime = {0, 1, -1, 0, 0, 3, 0, -1};
    static constexpr PersWeights kNonViolentCrime = {0, -1, 1, 0, 0, -3, 0, 1};

    // Added to the rating of an option or a goal that keeps a promise made in a deal.
    static constexpr int32_t OBLIGATION_BOOST = 30;
};

}  // namespace vrk::ge::ai
