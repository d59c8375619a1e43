#pragma once

#include <cstdint>
#include <string>

#include "platform/Object.h"
#include "vrk/ge/PlayerFlags.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

// The trace of one crime: who committed it against whom, where, which crime, its weight as
// proof (every 10 points are one percent), whether it succeeded, in which round, and which
// players know of it. The crime orders create it and file it with a department; the fields
// are read and written directly. A value record owned by the department's evidence list.
//
// Record (type code 1060): perpetrator and victim as int8, location as int32, crime as int8,
// hush money as int32, success as bool, round as int32, the visibility as a boolean array
// of six. Stream failures go to the caller.
class Evidence : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Evidence")
    static constexpr int32_t UNKNOWN = -1;

    Evidence();

    std::string toString() const override;
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    // The player's entry; IndexOutOfBoundsException outside 0..5.
    bool isVisibleTo(int32_t player) const { return mVisibleTo.get(player); }
    // The player learns of the evidence (it is never hidden again); IndexOutOfBoundsException
    // outside 0..5.
    void setVisibleTo(int32_t player) { mVisibleTo.set(player, true); }

    int8_t mPerpetrator = UNKNOWN;
    int8_t mVictim = UNKNOWN;
    // Id of the company where the crime took place.
    int32_t mLocation = UNKNOWN;
    // Order id of the crime.
    int8_t mCrime = UNKNOWN;
    int32_t mHushMoney = 0;
    bool mSuccess = false;
    int32_t mTurnNum = UNKNOWN;
    PlayerFlags mVisibleTo;
};

}  // namespace vrk::ge
