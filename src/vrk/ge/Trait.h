#pragma once

#include <cstdint>

#include "platform/Object.h"
#include "vrk/ge/PlayerFlags.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

// One trait or flaw of an executive, with the players who know of it. A flaw is hidden
// from everyone until it leaks; from then on it is visible to all and no longer counts as
// a flaw. A value record owned by its executive's trait list.
//
// Record (type code 1070): the number as int8 (read back sign-extended), the leaked flag,
// the visibility as a boolean array of six. Stream failures go to the caller.
class Trait : public platform::Object, public io::VRKSerial, public TraitConstants {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Trait")
    static constexpr int32_t TIGHT = 4;

    // Number 0, visible to no one, not leaked.
    Trait();
    // The same, then setTraitNum(traitNum).
    explicit Trait(int32_t traitNum);

    // NO_TRAIT, visible to no one, not leaked.
    virtual void init();
    // A flaw that has not leaked.
    virtual bool isFlaw() const;
    // Whether the number is a flaw's (16 or more).
    static bool isFlaw(int32_t traitNum) { return traitNum >= NUM_TRAITS - NUM_FLAWS; }
    // The player's entry; false for an index outside 0..5.
    virtual bool isVisibleTo(int32_t player) const;
    // Sets the player's entry; an index outside 0..5 is ignored.
    virtual void setVisibleTo(int32_t player, bool visible);
    virtual int32_t getTraitNum() const { return mTraitNum; }
    // Stores the number: a trait becomes visible to every player, a flaw to none.
    virtual void setTraitNum(int32_t traitNum);
    // The flaw becomes public: leaked and visible to every player.
    virtual void setLeaked();
    bool isLeaked() const { return mLeaked; }

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

private:
    int32_t mTraitNum = 0;
    PlayerFlags mVisibleTo;
    bool mLeaked = false;
};

}  // namespace vrk::ge
