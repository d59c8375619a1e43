/*
 * Keeps who may see a trait: storing the number resets the visibility for all players, and a leak
 * then opens it to everyone, so setTraitNum must come before a single player's entry is set.
 */
#include "vrk/ge/Trait.h"

#include <memory>

#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge {

namespace {
const bool kTraitRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::TRAIT, Trait::CLASS_NAME,
                                                            [] { return std::make_shared<Trait>(); }, 192);
}  // namespace

Trait::Trait() = default;

Trait::Trait(int32_t traitNum) { setTraitNum(traitNum); }

void Trait::init() {
    mTraitNum = NO_TRAIT;
    mVisibleTo.fill(false);
    mLeaked = false;
}

// After setLeaked this is false for number 16, although the static isFlaw(16) stays true.
bool Trait::isFlaw() const { return isFlaw(mTraitNum) && !mLeaked; }

bool Trait::isVisibleTo(int32_t player) const { return PlayerFlags::isSeat(player) && mVisibleTo.get(player); }

void Trait::setVisibleTo(int32_t player, bool visible) {
    if (PlayerFlags::isSeat(player)) mVisibleTo.set(player, visible);
}

void Trait::setTraitNum(int32_t traitNum) {
    // The leaked flag is not reset here; init() clears it.
    mTraitNum = traitNum;
    mVisibleTo.fill(!isFlaw(traitNum));
}

void Trait::setLeaked() {
    mLeaked = true;
    mVisibleTo.fill(true);
}

void Trait::read(io::VRKDataInputStream& in) {
    // The three reads must keep the order of write(); number -1 goes out as one byte and comes
    // back as -1.
    mTraitNum = in.readByte();
    mLeaked = in.readBoolean();
    mVisibleTo.read(in);
}

void Trait::write(io::VRKDataOutputStream& out) {
    out.writeByte(mTraitNum);
    out.writeBoolean(mLeaked);
    mVisibleTo.write(out);
}

int32_t Trait::getSerialType() const { return io::QLZSerialTypes::TRAIT; }

}  // namespace vrk::ge
