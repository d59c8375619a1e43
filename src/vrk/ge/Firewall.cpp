/*
 * Registers the firewall record when the program loads and moves its three fields to and from a
 * data stream. Both directions hand their field steps to SerialGuard as a lambda, so failures are
 * dealt with there and not here.
 */
#include "vrk/ge/Firewall.h"

#include <memory>

#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"

namespace vrk::ge {

namespace {
const bool kFirewallRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::FIRE_WALL, Firewall::CLASS_NAME,
                                                               [] { return std::make_shared<Firewall>(); }, 96);

const char* text(bool b) { return b ? "true" : "false"; }
}  // namespace

Firewall::Firewall() = default;

std::string Firewall::toString() const {
    return std::string("\nFirewall: \n") + "\n mStrength: " + std::to_string(mStrength) + "\n mVirusShield: " +
           text(mVirusShield) + "\n mDamageShield: " + text(mDamageShield) + "\n\n";
}

void Firewall::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, DB, DEBUG_LEVEL, "Exception in read() ", [&] {
        // The stream carries no field names, so this order must stay the same as in write().
        // Swapping the two booleans on one side would exchange the shields without raising an
        // error.
        mStrength = in.readInt();
        mVirusShield = in.readBoolean();
        mDamageShield = in.readBoolean();
    });
}

void Firewall::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, DEBUG_LEVEL, "Exception in write()", [&] {
        out.writeInt(mStrength);
        out.writeBoolean(mVirusShield);
        out.writeBoolean(mDamageShield);
    });
}

int32_t Firewall::getSerialType() const { return io::QLZSerialTypes::FIRE_WALL; }

}  // namespace vrk::ge
