#pragma once

#include <cstdint>
#include <string>

#include "platform/Object.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

// A company's firewall: its strength in computer points, and whether it shields the
// company against viruses and puts a failed attacker's department out of action. A value
// record owned by its company.
//
// Record (type code 1260): the strength as int32, the two shields as bools. A stream
// failure ends the read or write at that field, is logged under "Firewall" at level 1 and
// marks the stream failed.
class Firewall : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Firewall")
    static constexpr const char* CNAME = "Firewall";
    static constexpr int DEBUG_LEVEL = 1;
    static constexpr bool DB = true;

    Firewall();

    std::string toString() const override;
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    int32_t mStrength = 0;
    bool mVirusShield = false;
    bool mDamageShield = false;
};

}  // namespace vrk::ge
