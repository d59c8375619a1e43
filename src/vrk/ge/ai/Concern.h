#pragma once

#include <cstdint>
#include <memory>

#include "platform/Object.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge::ai {

// One matter a computer seat weighs: how much it cares (priority, MIN_PRIORITY..
// MAX_PRIORITY), how well the matter stands (value, MIN_VALUE worst .. MAX_VALUE best) and
// the change of the value at its last update. The seat's set-up writes the priority
// directly; the assessment sets the value through setNewValue. A plain value held by its
// Recon.
//
// Record (type CONCERN), 12 bytes: priority, value, delta as 32-bit ints. Reading refuses
// (stream marked failed, concern unchanged) a priority or a value outside its range.
class Concern : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.ai.Concern")
    static constexpr const char* CNAME = "Concern";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    static constexpr int32_t MIN_PRIORITY = 0;
    static constexpr int32_t MAX_PRIORITY = 10;
    static constexpr int32_t DEFAULT_PRIORITY = 5;
    static constexpr int32_t PRIORITY_RANGE_SZ = 11;
    static constexpr int32_t MIN_VALUE = -10;
    static constexpr int32_t MAX_VALUE = 10;
    static constexpr int32_t NEUTRAL = 0;
    static constexpr int32_t VALUE_RANGE_SZ = 21;

    int32_t mPriority = 0;
    int32_t mValue = 0;
    // New value minus old value at the last setNewValue.
    int32_t mDelta = 0;

    // All three fields 0; init gives the defaults.
    Concern() = default;

    // DEFAULT_PRIORITY, NEUTRAL value, no change.
    void init();
    // Clamps v to MIN_VALUE..MAX_VALUE and stores it, with the change from the old value.
    void setNewValue(int32_t v);
    // Priority minus value: -10..20, the larger the more pressing.
    int32_t getAdjustedValue() const { return mPriority - mValue; }

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::CONCERN; }
};

}  // namespace vrk::ge::ai
