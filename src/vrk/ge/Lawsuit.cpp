/*
 * Saves and restores a plain four-field record and registers a factory for it under its type code
 * during static initialisation, so that registration needs no explicit call. The factory yields a
 * default record, which read() then fills field by field.
 */
#include "vrk/ge/Lawsuit.h"

#include <memory>

#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"

namespace vrk::ge {

namespace {
const bool kLawsuitRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::LAWSUIT, Lawsuit::CLASS_NAME,
                                                              [] { return std::make_shared<Lawsuit>(); }, 96);
}  // namespace

Lawsuit::Lawsuit() = default;

// Takes the fields in exactly the order write() puts them: int, int, boolean, int.
void Lawsuit::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, DB, DEBUG_LEVEL, "read() Exception: ", [&] {
        mTargetCompany = in.readInt();
        mResearchPts = in.readInt();
        mInProgress = in.readBoolean();
        mTurnsInProgress = in.readInt();
    });
}

void Lawsuit::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, DEBUG_LEVEL, "write() Exception: ", [&] {
        out.writeInt(mTargetCompany);
        out.writeInt(mResearchPts);
        out.writeBoolean(mInProgress);
        out.writeInt(mTurnsInProgress);
    });
}

int32_t Lawsuit::getSerialType() const { return io::QLZSerialTypes::LAWSUIT; }

}  // namespace vrk::ge
