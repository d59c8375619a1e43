/*
 * Writes a virus record as one byte and two 32-bit integers and reads it back in the same order,
 * after registering a factory under its type code for the serializer.
 */
#include "vrk/ge/Virus.h"

#include <memory>

#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge {

namespace {
const bool kVirusRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::VIRUS, Virus::CLASS_NAME,
                                                            [] { return std::make_shared<Virus>(); }, 96);
}  // namespace

Virus::Virus() = default;

void Virus::read(io::VRKDataInputStream& in) {
    // A kind from -128 to 127 survives the single byte; a larger one would come back changed.
    mType = in.readByte();
    mStrength = in.readInt();
    mBaseStrength = in.readInt();
}

void Virus::write(io::VRKDataOutputStream& out) {
    out.writeByte(mType);
    out.writeInt(mStrength);
    out.writeInt(mBaseStrength);
}

int32_t Virus::getSerialType() const { return io::QLZSerialTypes::VIRUS; }

}  // namespace vrk::ge
