#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

// The summary of a hosted game that a joining player sees before joining: the game's
// settings, how many players it takes and has, and the host's address. The host builds a
// fresh one for every answer (SessionMgr::getGameDescriptor). Type code GAMEDESCRIPTOR,
// arrays GAMEDESCRIPTOR_ARRAY; mPingTime does not travel.
//
// Body, big-endian: scenario (1 byte), length (2), difficulty (1), computer players' setting
// (1), a flag byte and, when 1, the name (string of the data streams), the turn timer (2),
// the seats the scenario allows (1), the players connected or waiting (1), the human
// players (1), the creator's index (1), a flag byte and, when 1, a 16-bit count and that
// many names, the last first, then a flag byte and, when 1, the host's address. The numbers
// travel in their low bits and read back sign-extended (a scenario of 200 comes back -56).
//
// A read that fails prints "Exception in read at <progress> <failure>" on the console and
// marks the stream failed, so that the serializer gives no record for it.
class GameDescriptor : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.GameDescriptor")
    static constexpr const char* CNAME = "GameDescriptor";

    int32_t mScenario = 0;
    int32_t mLength = 0;
    int32_t mDifficulty = 0;
    int32_t mAISetting = 0;
    std::optional<std::string> mName;
    int32_t mTimerSeconds = 0;
    int32_t mMaxPlayers = 0;
    int32_t mCurrentPlayers = 0;
    int32_t mHumanPlayers = 0;
    int32_t mCreatorIndex = 0;
    // The players' names; an element may be missing (the streams' null marker).
    std::optional<std::vector<std::optional<std::string>>> mPlayerNames;
    std::optional<std::string> mHostIPAddress;
    int64_t mPingTime = 0;

    GameDescriptor() = default;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    // "\nGameDescriptor: " and a line "\n\t <field>: <value>" for each field.
    std::string toString() const override;
};

}  // namespace vrk::ge
