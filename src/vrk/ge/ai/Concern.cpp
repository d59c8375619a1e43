/*
 * Holds the state changes of a concern and its 12-byte record; read takes the fields in the order
 * in which write puts them.
 */
#include "vrk/ge/ai/Concern.h"

#include <algorithm>

#include "vrk/ge/RecordReader.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge::ai {

namespace {
const bool kConcernRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::CONCERN, Concern::CLASS_NAME,
                                                              [] { return std::make_shared<Concern>(); }, 128);
}  // namespace

void Concern::init() {
    mPriority = DEFAULT_PRIORITY;
    mValue = NEUTRAL;
    mDelta = 0;
}

void Concern::setNewValue(int32_t v) {
    const int32_t clamped = std::clamp(v, MIN_VALUE, MAX_VALUE);
    // The change is taken from the clamped value and before mValue is overwritten: from 8, a call
    // with 15 stores 10 and a change of 2.
    mDelta = clamped - mValue;
    mValue = clamped;
}

void Concern::read(io::VRKDataInputStream& in) {
    const int32_t priority = RecordReader::readInt(in, "Concern.mPriority", MIN_PRIORITY, MAX_PRIORITY);
    const int32_t value = RecordReader::readInt(in, "Concern.mValue", MIN_VALUE, MAX_VALUE);
    const int32_t delta = in.readInt();
    // Assigned only after all three reads, so an exception on the way leaves the old fields.
    mPriority = priority;
    mValue = value;
    mDelta = delta;
}

void Concern::write(io::VRKDataOutputStream& out) {
    out.writeInt(mPriority);
    out.writeInt(mValue);
    out.writeInt(mDelta);
}

}  // namespace vrk::ge::ai
