#pragma once

#include <cstdint>

#include "platform/Object.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

// The base phase table: made by the registry when the class that the configuration names
// for the phase table cannot be made. The phases arrive with the round engine.
// A saved game or the host's state is read into the running object (type code 160).
class GamePhases : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.GamePhases")
    static constexpr const char* CNAME = "GamePhases";

    GamePhases();

    // The current phase id and the current player (-1 every incomplete player, -2 the
    // engine, else a seat), which the phase manager sets and reads.
    int32_t getCurrentPhase() const { return mCurrentPhase; }
    void setCurrentPhase(int32_t phase) { mCurrentPhase = phase; }
    int32_t getCurrentPlayer() const { return mCurrentPlayer; }
    void setCurrentPlayer(int32_t player) { mCurrentPlayer = player; }

    // The record's body is defined with its contents; until then reading and writing fail
    // with an IOException, so that nothing takes an empty record for a saved one.
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

private:
    int32_t mCurrentPlayer = -1;
    int32_t mCurrentPhase = 0;
};

}  // namespace vrk::ge
