/*
 * Registers the deal term as a serial record when the program starts, and gives it its field copy,
 * its wording and its byte form. write and read must name the eight fields in the same order and
 * widths, since nothing in the record marks where a field begins.
 */
#include "vrk/ge/Proposal.h"

#include "vrk/ge/WorldText.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge {

namespace {
const bool kProposalRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::PROPOSAL, Proposal::CLASS_NAME,
                                                               [] { return std::make_shared<Proposal>(); }, 96);

// The ticker of a seat's corporation; the placeholder for no seat or an empty one.
std::string seatTicker(int32_t seat) {
    // The default seat -1 stops here, so the corporation look-up only sees 0 to 5.
    if (seat < 0 || seat > 5) return WorldText::PLACEHOLDER;
    return WorldText::corpTickerOrPlaceholder(seat);
}
}  // namespace

void Proposal::copy(const Proposal& other) {
    mSrcPlayerIdx = other.mSrcPlayerIdx;
    mAgreesTo = other.mAgreesTo;
    mAction = other.mAction;
    mValue = other.mValue;
    mDestPlayerIdx = other.mDestPlayerIdx;
    mRounds = other.mRounds;
    mAccept = other.mAccept;
    mFulfilled = other.mFulfilled;
}

std::string Proposal::toString() const {
    std::string s = " " + seatTicker(mSrcPlayerIdx);
    // A negative action, value or number of rounds counts as not set and drops its part of the
    // sentence.
    if (mAction >= 0) {
        s += " agrees";
        if (!mAgreesTo) s += " not";
        s += " to action: ";
        // The action number is the offset from the first text id: TRANSFER_CASH (4) takes the
        // entry four after DEAL_LEGAL_ATTACK, so the texts must stay in the order of the action
        // constants.
        s += mAction < NUM_ACTIONS ? WorldText::defaultEntry(id::StringID::DEAL_LEGAL_ATTACK + mAction)
                                   : std::string(WorldText::PLACEHOLDER);
        s += " ";
    }
    s += seatTicker(mDestPlayerIdx);
    if (mValue >= 0) s += " with value: " + std::to_string(mValue) + " ";
    if (mRounds >= 0) s += " within " + std::to_string(mRounds) + " rounds";
    return s + ".";
}

// Five single bytes and three shorts make up the 11 bytes.
void Proposal::write(io::VRKDataOutputStream& out) {
    out.writeByte(mSrcPlayerIdx);
    out.writeBoolean(mAgreesTo);
    out.writeShort(mAction);
    out.writeShort(mValue);
    out.writeByte(mDestPlayerIdx);
    out.writeShort(mRounds);
    out.writeBoolean(mAccept);
    out.writeBoolean(mFulfilled);
}

void Proposal::read(io::VRKDataInputStream& in) {
    mSrcPlayerIdx = in.readByte();
    mAgreesTo = in.readBoolean();
    mAction = in.readShort();
    mValue = in.readShort();
    mDestPlayerIdx = in.readByte();
    mRounds = in.readShort();
    mAccept = in.readBoolean();
    mFulfilled = in.readBoolean();
}

}  // namespace vrk::ge
