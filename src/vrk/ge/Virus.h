#pragma once

#include <cstdint>

#include "platform/Object.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

// A virus planted in a department: its kind (a higher number is the stronger kind when
// viruses merge) and its strength (0 .. 100; 100 means the department holds no more virus).
// A value record owned by its department.
//
// Record (type code 1080): the kind as int8 (read back sign-extended), the strength and the
// planted strength as int32. Stream failures go to the caller.
class Virus : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Virus")
    static constexpr int32_t SIMPLE = 0;
    static constexpr int32_t COMPLEX = 1;
    static constexpr int32_t REPLICATING = 2;

    Virus();

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    int32_t mType = SIMPLE;
    int32_t mStrength = 0;
    int32_t mBaseStrength = 0;
};

}  // namespace vrk::ge
