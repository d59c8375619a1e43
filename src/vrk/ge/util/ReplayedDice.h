#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "vrk/ge/util/Dice.h"

namespace vrk::ge::util {

class HashVector;

// Dice for a step that every machine runs but only the host may draw for. Each roll has a
// key, the prefix followed by the roll's number from 0. A roll whose key the results hold
// gives the recorded value (a client replaying the host's results); any other roll draws
// from the source dice and records the value under its key (the host). A recorded value
// that the roll could not have given (not an int, or outside count .. count * sides) is
// drawn again from the source and replaces the record, logged.
class ReplayedDice : public Dice {
public:
    static constexpr const char* CNAME = "ReplayedDice";

    // How many rolls of this process took a recorded value and how many were drawn here (on
    // the host every roll; on a client a roll the host's results lacked). Any thread.
    struct Counts {
        int64_t replayed = 0;
        int64_t drawn = 0;
    };
    static Counts counts();

    ReplayedDice(Dice& source, HashVector& results, std::string prefix);

    int32_t roll(int32_t count, int32_t sides) override;

private:
    Dice& mSource;
    HashVector& mResults;
    const std::string mPrefix;
    int32_t mRolls = 0;
};

}  // namespace vrk::ge::util
