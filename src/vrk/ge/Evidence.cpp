/*
 * Turns the trace of a crime into its stream record, back again, and into a multi-line text that
 * leaves out who knows of it.
 */
#include "vrk/ge/Evidence.h"

#include <memory>

#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge {

namespace {
const bool kEvidenceRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::EVIDENCE, Evidence::CLASS_NAME,
                                                               [] { return std::make_shared<Evidence>(); }, 192);
}  // namespace

Evidence::Evidence() = default;

std::string Evidence::toString() const {
    return "Evidence:\n\n mPerpetrator: " + std::to_string(mPerpetrator) + "\n mVictim: " + std::to_string(mVictim) +
           "\n mLocation: " + std::to_string(mLocation) + "\n mCrime: " + std::to_string(mCrime) +
           "\n mHushMoney: " + std::to_string(mHushMoney) + "\n mSuccess: " + (mSuccess ? "true" : "false") +
           "\n mTurnNum: " + std::to_string(mTurnNum) + "\n";
}

// Nothing in the record separates or names the fields, so order and widths here must match write;
// changing one side alone shifts what follows.
void Evidence::read(io::VRKDataInputStream& in) {
    mPerpetrator = in.readByte();
    mVictim = in.readByte();
    mLocation = in.readInt();
    mCrime = in.readByte();
    mHushMoney = in.readInt();
    mSuccess = in.readBoolean();
    mTurnNum = in.readInt();
    mVisibleTo.read(in);
}

// Perpetrator, victim and crime are int8 fields, so one byte holds them whole and UNKNOWN returns
// as -1. The visibility flags go last and handle their own layout.
void Evidence::write(io::VRKDataOutputStream& out) {
    out.writeByte(mPerpetrator);
    out.writeByte(mVictim);
    out.writeInt(mLocation);
    out.writeByte(mCrime);
    out.writeInt(mHushMoney);
    out.writeBoolean(mSuccess);
    out.writeInt(mTurnNum);
    mVisibleTo.write(out);
}

int32_t Evidence::getSerialType() const { return io::QLZSerialTypes::EVIDENCE; }

}  // namespace vrk::ge
