#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/gui/AnimSequence.h"

namespace vrk::ge {
class HistoryObject;
}

namespace vrk::ge::gui {

class AnimListener;
class IntAnimImpl;

// The animation sequence that shows a history record over a company building: it keeps
// the record, the board layers it is visible on and a code (the record's id). create()
// builds the sequence for a record as seen from one building; the standing-effect
// factories build what a building shows for its own state (no record, code 0).
//
// Members are picture animations of registry images, centred on the base point with their
// bottom edge on it unless a row says otherwise; a member whose image the registry lacks
// is left out (logged).
//
// The record is only read, never written: the duration that decides how many clearings
// of the building a shown effect survives is a copy taken at init and counted down here,
// since the record's own fields are part of the saved game that every machine must agree
// on.
//
// Class-wide counters stagger effects that start together (construction loops, fire-bomb
// start delays, firewall and virus millisecond delays); they only ever advance and are
// atomic, since sequences are built on the game logic's thread and the frame thread.
class QLZAnimSequence : public AnimSequence, public OrderConstants {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.QLZAnimSequence")
    static constexpr const char* CNAME = "QLZAnimSequence";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t LAYER_MASK[] = {1, 2, 4, 8, 16, 32};
    static constexpr int32_t LAYER_COUNT = 6;
    static constexpr int32_t ATTRIB_UPDATE = 1;
    static constexpr int32_t REFRESH_TIME = 50;
    static constexpr int32_t REFRESH_RATE = 20;
    static constexpr int32_t FIREWALL_FRAMERATE = 5;
    static constexpr int32_t FIREWALL_MAXDELAY = 4;
    static constexpr int32_t VIRUS_FRAMERATE = 4;
    static constexpr int32_t VIRUS_MAXDELAY = 5;
    static constexpr int32_t FIREWALL_FRAMETIME = 200;
    static constexpr int32_t VIRUS_FRAMETIME = 250;

    using Record = std::shared_ptr<const HistoryObject>;
    using Ptr = std::shared_ptr<QLZAnimSequence>;

    QLZAnimSequence();
    ~QLZAnimSequence() override;

    using AnimSequence::init;
    virtual bool init(Record h);
    virtual bool init(Record h, int32_t capacity);
    // AnimSequence::init, then no layer, the record and a copy of its duration.
    virtual bool init(Record h, int32_t capacity, int32_t loops);
    const Record& getHistoryObject() const { return mHistoryObject; }
    using AnimSequence::equals;
    // True only for the very record shown (identity).
    virtual bool equals(const HistoryObject* h) const { return h && h == mHistoryObject.get(); }
    // Layers outside 0 .. 5 are ignored.
    virtual void addLayer(int32_t layer);
    virtual bool visibleOnLayer(int32_t layer) const;
    // Counts the sequence's copy of the record's duration down by one and tells whether it
    // is still 0 or more; false without a record. Every call consumes one unit.
    virtual bool isContinued();
    virtual void setDisplayDepth(int32_t depth) { mDisplayDepth = depth; }
    virtual int32_t getDisplayDepth() const { return mDisplayDepth; }
    virtual void setCode(int32_t code) { mCode = code; }
    virtual int32_t getCode() const { return mCode; }
    // The duration left of the copy; endDuration sets it to 0, so that the next
    // isContinued is false.
    int32_t getDuration() const { return mDuration; }
    void endDuration() { mDuration = 0; }

    // The sequence that shows h on the building of company `companyId` (-1, or an id that
    // names no registered company, for a building without one); none when the record shows
    // nothing there. The listener is not used.
    static Ptr create(AnimListener* listener, Record h, int32_t companyId);
    // The crime rules: for an offensive order, the crime sign while pending on the target's
    // building; after a failure a criminal on the target's building, a scandal on the
    // actor's when the criminal was caught. None otherwise.
    static Ptr getCriminalDefault(const Record& h, int32_t companyId);
    static Ptr doCriminalThing(const Record& h, int32_t companyId);

    static Ptr getFirewall();
    static Ptr getLawsuit();
    static Ptr getVirus();
    static Ptr getLockdown();
    static Ptr getLockout();
    static Ptr getLegalScrutiny();
    static Ptr getSecurePasswords();
    static Ptr getLawyerBloat();

    static std::shared_ptr<IntAnimImpl> getDefaultAnim(AnimListener* listener);
    static Ptr getDefaultSequence(const Record& h, AnimListener* listener);

private:
    int32_t mLayer = 0;
    int32_t mDisplayDepth = 0;
    int32_t mCode = 0;
    Record mHistoryObject;
    int32_t mDuration = 0;
};

}  // namespace vrk::ge::gui
