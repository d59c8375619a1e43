#pragma once

#include <cstdint>
#include <string>

#include "platform/Object.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

// One term of a deal between two players: the source player promises to take, or not to
// take, one kind of action towards the destination player within a number of rounds. A
// plain value (no id, never registered); the deal that holds it owns it.
//
// Record (type PROPOSAL), 11 bytes: source, agrees-to, action, value, destination,
// rounds, accepted, fulfilled.
class Proposal : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Proposal")
    static constexpr const char* CNAME = "Proposal";
    static constexpr bool DB = true;
    static constexpr int32_t IF = 0;
    static constexpr int32_t THEN = 1;

    // Actions.
    static constexpr int32_t LEGAL_ATTACK = 0;
    static constexpr int32_t CRIMINAL_ATTACK = 1;
    static constexpr int32_t HACKER_ATTACK = 2;
    static constexpr int32_t ACQUIRE_BUILDING = 3;
    static constexpr int32_t TRANSFER_CASH = 4;
    static constexpr int32_t TRANSFER_IDEAS = 5;
    static constexpr int32_t TRANSFER_LEGAL_POINTS = 6;
    static constexpr int32_t VIRUS_SCAN = 7;
    static constexpr int32_t NUM_ACTIONS = 8;

    int8_t mSrcPlayerIdx = -1;
    // True: promises to take the action; false: promises not to.
    bool mAgreesTo = true;
    int16_t mAction = -1;
    // The amount of a transfer; -1 for none.
    int16_t mValue = -1;
    int8_t mDestPlayerIdx = -1;
    // Rounds within which the promise holds; counted down by the contract check.
    int16_t mRounds = 1;
    bool mAccept = false;
    bool mFulfilled = false;

    Proposal() = default;

    bool init() { return true; }
    // Copies all eight fields of other.
    void copy(const Proposal& other);

    // The term in words: " AAA agrees to action: <action> BBB with value: 5  within 2
    // rounds."; a ticker the game cannot name, and an unknown action, show as "???".
    std::string toString() const override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::PROPOSAL; }
};

}  // namespace vrk::ge
