/*
 * Chooses and builds the animations a building shows, either for a history record or for a
 * standing state. create() checks the company id and lets buildRow pick a row by order, status,
 * success and target; make then builds the sequence and addMember fills it. Several rows ask
 * getCriminalDefault first and use their own pictures only when it gives none. The standing-effect
 * factories call make directly with no record. Atomic counters shared by all sequences spread out
 * effects that start together.
 */
#include "vrk/ge/gui/QLZAnimSequence.h"

#include <atomic>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/IntAnimImpl.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/ViewableAnimImpl.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

namespace {

using id::ImageID;
using Ptr = QLZAnimSequence::Ptr;
using Record = QLZAnimSequence::Record;
using O = OrderConstants;
constexpr int32_t LOOPING = Anim::LOOPING;

// The class-wide staggering counters; they live for the whole run and only advance.
std::atomic<int32_t> firewallDelay{0};
// Steps through 0 to 4; getVirus multiplies the value by REFRESH_TIME.
std::atomic<int32_t> virusDelay{0};
// Each step adds 20 modulo 70, giving the delays 0, 20, 40, 60, 10, 30, 50 and then 0 again: seven
// different values before one repeats.
std::atomic<int32_t> firebombDelay{0};
// Starts at 0, a value nextLoops never returns, and stays within 1 to 5 from the first step on.
std::atomic<int32_t> loops{0};

// Moves the counter to next(value) and gives the value it had.
template <class Next>
int32_t advance(std::atomic<int32_t>& counter, Next next) {
    int32_t old = counter.load();
    // When another thread changed the counter first, the failed exchange reloads old and next is
    // computed again from the fresh value, so no step is lost. Since next may run several times
    // for one call, it must have no side effects.
    while (!counter.compare_exchange_weak(old, next(old))) {
    }
    return old;
}

// Stays within 1 to 5, so a loop count taken from it is never 0. From the initial 0 it runs 2, 4,
// 1, 3, 5 and then 2 again, which keeps neighbouring values apart.
int32_t nextLoops(int32_t v) { return (v + 1) % 5 + 1; }

// One member: the image and its loop count, then whatever the row changes.
struct Member {
    // Many rows fill image, loops and stencil by position, so these three must stay first and in
    // this order. Rows with named fields must also name them in the order of declaration.
    int32_t image;
    int32_t loops = 1;
    bool stencil = false;
    int32_t frameRate = ViewableAnimImpl::DEFAULT_FRAMERATE;
    bool autohide = true;
    int32_t delay = 0;
    int32_t taper = 1;
    std::optional<int32_t> offsetY = std::nullopt;  // else the member's height above the base point
};

void addMember(QLZAnimSequence& seq, const Member& m) {
    ImageMgr* images = Mgr::getImageMgr();
    VRKImage* image = images ? images->getImage(m.image) : nullptr;
    auto anim = std::make_shared<ViewableAnimImpl>();
    // A missing registry, a missing image or a failed init drops just this member; the sequence
    // keeps its others and may end up empty.
    if (!image || !anim->init(image, m.loops, m.frameRate)) {
        VRK_DEBUG(QLZAnimSequence::CNAME, 0, "no image " + std::to_string(m.image) + ": member left out");
        return;
    }
    // Half the width to the left and the full height up: a 40 by 60 picture gets the offset (-20,
    // -60). An offsetY replaces only the vertical part. The size is read after init has given the
    // animation its image.
    anim->setOffset(-(anim->getWidth() / 2), m.offsetY ? *m.offsetY : -anim->getHeight());
    anim->setUsesStencil(m.stencil);
    anim->setAutohide(m.autohide);
    anim->setDelay(m.delay);
    seq.addAnim(anim, m.taper);
}

// A sequence for the record on one layer with the members in order. When `built` is
// given it holds the sequence before the members are added (what a failure leaves).
Ptr make(const Record& h, int32_t layer, std::initializer_list<Member> members, Ptr* built = nullptr) {
    auto seq = std::make_shared<QLZAnimSequence>();
    // One more than the number of members, so that even an empty row asks for a capacity of 1.
    seq->init(h, static_cast<int32_t>(members.size()) + 1, 1);
    // Must follow init, which clears the layers.
    seq->addLayer(layer);
    // Shares the sequence before any member is added, so an exception in addMember leaves the
    // caller the members added so far.
    if (built) *built = seq;
    for (const Member& m : members) addMember(*seq, m);
    return seq;
}

// The id when it names a registered company, else -1.
int32_t registeredCompany(int32_t companyId) {
    // The usual id of a building without a company, so it passes without a log line.
    if (companyId == -1) return -1;
    // A lookup that throws counts like an id that is not registered: both are logged and become
    // -1.
    try {
        const GameObjMgr* registry = Mgr::getGameObjMgr();
        if (registry && registry->getObjectAs<Company>(companyId)) return companyId;
    } catch (const std::exception&) {
    }
    VRK_DEBUG(QLZAnimSequence::CNAME, 0, "create(): id " + std::to_string(companyId) + " names no company");
    return -1;
}

bool isMine(int32_t companyId) {
    // A building without a company counts as one's own, so it gets no staggered fire.
    if (companyId == -1) return true;
    // Relies on the id having passed registeredCompany, which found both the registry and the
    // company.
    return Mgr::getGameObjMgr()->getObjectAs<Company>(companyId)->isMyCompany();
}

// The sequence of the record's row as seen from company c (-1: none).
Ptr buildRow(const Record& h, int32_t c, Ptr& built) {
    // The sign of mSuccess is looked at only once the record is no longer pending, so pending and
    // failed are never both true.
    const bool pending = h->mStatus == HistoryObject::PENDING;
    const bool failed = !pending && h->mSuccess < 0;  // "success only" rows show nothing
    // Also true for a building without a company when the record's mDestCompID is -1.
    const bool onTarget = c == h->mDestCompID;
    // Passes built along, so that create() can still return the sequence if adding a member
    // throws.
    auto row = [&](int32_t layer, std::initializer_list<Member> members) { return make(h, layer, members, &built); };
    constexpr int32_t CORP = O::CORPORATE_LAYER, LEGAL = O::LEGAL_LAYER, SEC = O::SECURITY_LAYER,
                      COMP = O::COMPUTER_LAYER;

    switch (h->mOrderID) {
        case O::BUILD_PRODUCT:
        case O::BUILD_MARKETING:
        case O::BUILD_RnD:
        case O::BUILD_ADMIN:
        case O::BUILD_HR:
        case O::BUILD_ACQ:
        case O::BUILD_LEGAL:
        case O::BUILD_SECURITY:
        case O::BUILD_COMP_CORE:
        case O::BUILD_NEW_COMPANY:
        case O::TRANSFER_DEPT:
        case O::ACQUIRE_COMPANY:
        case O::CORP_FOUNDED: {
            if (failed) return nullptr;
            if (pending)
                return row(CORP, {{ImageID::ANIM_CORP_BUILD_DEPT_BEGIN}, {ImageID::ANIM_CORP_BUILD_DEPT_LOOP, LOOPING}});
            // Buildings finishing together do not move in step.
            const int32_t k = nextLoops(advance(loops, nextLoops));
            // advance returns the old counter value, so nextLoops is applied once more to get the
            // new one. The first building loops 2 times before the end picture, the next 4, then
            // 1, 3 and 5.
            return row(CORP, {{ImageID::ANIM_CORP_BUILD_DEPT_LOOP, k}, {ImageID::ANIM_CORP_BUILD_DEPT_END}});
        }
        case O::DOWNSIZE_DEPT:
            return pending || failed ? nullptr : row(CORP, {{ImageID::ANIM_CORP_DOWNSIZE}});
        case O::FIRE_EXEC:
            return pending || failed ? nullptr : row(CORP, {{ImageID::ANIM_CORP_FIRE_EXEC}});
        case O::SUE:
            if (!onTarget) return nullptr;
            // Once decided, the target gets an empty sequence rather than none, whether the suit
            // succeeded or not, so the record and its code still have a sequence on the legal
            // layer.
            return pending ? row(LEGAL, {{ImageID::ANIM_LEGAL_LAWSUIT_WAIT, LOOPING}}) : row(LEGAL, {});
        case O::LEGAL_SCRUTINY:
            return onTarget && pending ? row(LEGAL, {{ImageID::ANIM_LEGAL_SCRUTINY_WAIT, LOOPING}}) : nullptr;
        case O::WIN_LAWSUIT:
            if (!onTarget || pending || failed) return nullptr;
            return row(LEGAL, {{ImageID::ANIM_LEGAL_LAWSUIT_WIN, 1, true}});
        case O::LOSE_LAWSUIT:
            if (!onTarget || pending || failed) return nullptr;
            return row(LEGAL, {{ImageID::ANIM_LEGAL_LAWSUIT_LOSE_BEGIN, 1, true},
                               {ImageID::ANIM_LEGAL_LAWSUIT_LOSE_LOOP, LOOPING, true}});
        case O::LOCKDOWN:
            // There is no target test: a pending lockdown shows on whichever building create() is
            // asked about.
            return pending ? row(SEC, {{.image = ImageID::ANIM_SEC_LOCKDOWN_WAIT, .loops = LOOPING, .frameRate = 2}})
                           : nullptr;
        case O::PURGE: {
            if (Ptr p = QLZAnimSequence::getCriminalDefault(h, c)) return p;
            if (!onTarget) return nullptr;
            // Reached only if Order::isOffensive does not cover PURGE; otherwise
            // getCriminalDefault has already answered for the pending target.
            if (pending) return QLZAnimSequence::doCriminalThing(h, c);
            if (failed) return nullptr;
            return row(SEC, {{.image = ImageID::ANIM_SEC_PURGE, .stencil = true, .autohide = false},
                             {ImageID::ANIM_CORP_BUILD_DEPT_BEGIN},
                             {ImageID::ANIM_CORP_BUILD_DEPT_END}});
        }
        case O::SABOTAGE: {
            if (Ptr p = QLZAnimSequence::getCriminalDefault(h, c)) return p;
            if (pending) return row(SEC, {{ImageID::ANIM_SEC_CRIMINAL, LOOPING, true}});
            return failed ? nullptr : row(SEC, {{ImageID::ANIM_SEC_EXPLOSION}});
        }
        case O::FIREBOMB: {
            if (Ptr p = QLZAnimSequence::getCriminalDefault(h, c)) return p;
            if (pending || failed) return nullptr;
            Ptr seq = row(SEC, {{.image = ImageID::ANIM_SEC_FIRE, .loops = LOOPING, .autohide = false, .delay = 6, .taper = -1},
                                {ImageID::ANIM_SEC_EXPLOSION}});
            // Burning buildings of other players flare up one after another.
            if (!isMine(c))
                seq->setDelay(advance(firebombDelay, [](int32_t v) { return (v + QLZAnimSequence::REFRESH_RATE) % 70; }));
            // Replaces the duration copied from the record: the next isContinued takes 0 to -1 and
            // answers false.
            seq->endDuration();  // cleared at the building's next clearing
            return seq;
        }
        case O::CASE:
            // Only the pending sign is wanted here; a failed CASE shows nothing, unlike the orders
            // below.
            return pending ? QLZAnimSequence::getCriminalDefault(h, c) : nullptr;
        case O::SECURITY_FORCE:
        case O::BODYGUARDS:
        case O::THEFT:
        case O::BLACKMAIL:
        case O::INFILTRATE_GRD:
        case O::BRIBE_EXEC:
        case O::KIDNAP_EXEC:
        case O::FRAME_EXEC:
        case O::INVESTIGATE:
        case O::LEAK_EVIDENCE:
            // These orders have no picture of their own: the crime rules cover pending and failed
            // records, and a success shows nothing.
            return QLZAnimSequence::getCriminalDefault(h, c);
        case O::INFILTRATE_COMP: {
            if (Ptr p = QLZAnimSequence::getCriminalDefault(h, c)) return p;
            if (pending || failed || !h->showHistory()) return nullptr;
            // The fixed offset puts the top edge 45 above the base point whatever the picture's
            // height, instead of resting the bottom edge on it.
            return row(SEC, {{.image = ImageID::ANIM_SEC_INFILTRATE, .loops = LOOPING, .offsetY = -45}});
        }
        case O::ASSASSINATE: {
            if (Ptr p = QLZAnimSequence::getCriminalDefault(h, c)) return p;
            if (pending || failed) return nullptr;
            return row(SEC, {{.image = ImageID::ANIM_SEC_ACCIDENT, .loops = LOOPING, .offsetY = -55}});
        }
        case O::FIREWALL:
        case O::NETWORK_FIREWALL:
            // As with SUE, a finished order leaves an empty sequence, here on any building and
            // whatever the outcome.
            return pending ? row(COMP, {{ImageID::ANIM_COMP_COMPUTER, LOOPING, true}}) : row(COMP, {});
        case O::CHANGE_PASSWORDS:
            if (!onTarget) return nullptr;
            if (pending) return row(COMP, {{ImageID::ANIM_COMP_COMPUTER, LOOPING, true}});
            return failed ? nullptr : row(COMP, {{ImageID::ANIM_COMP_COMPUTER, 1, true}});
        case O::SECURE_PASSWORDS:
            if (!onTarget || !pending) return nullptr;
            return row(COMP, {{.image = ImageID::ANIM_COMP_SECURE_PASS_WAIT, .loops = LOOPING, .frameRate = 5}});
        case O::VIRUS_SCAN: {
            if (!onTarget) return nullptr;
            // Both members share the count: endless while pending, two rounds after a success.
            const int32_t n = pending ? LOOPING : 2;
            if (failed) return nullptr;
            return row(COMP, {{.image = ImageID::ANIM_COMP_VIRUS, .loops = n, .stencil = true, .taper = -1},
                              {ImageID::ANIM_COMP_ATTACK, n, true}});
        }
        case O::DATA_RUN:
            return onTarget && pending ? row(COMP, {{ImageID::ANIM_COMP_COMPUTER, LOOPING, true}}) : nullptr;
        case O::DATA_BOMB:
            if (!onTarget) return nullptr;
            if (pending) return row(COMP, {{ImageID::ANIM_COMP_ATTACK, 1, true}});
            return failed ? nullptr : row(COMP, {{ImageID::ANIM_COMP_DATA_BOMB}});
        case O::SIMPLE_VIRUS:
            return onTarget && pending ? row(COMP, {{ImageID::ANIM_COMP_ATTACK, 1, true}}) : nullptr;
        case O::LOCKOUT:
            if (!onTarget) return nullptr;
            if (pending) return row(COMP, {{ImageID::ANIM_COMP_LOCKOUT_WAIT, LOOPING}});
            // Unlike most finished orders here, a successful lockout keeps looping.
            return failed ? nullptr : row(COMP, {{ImageID::ANIM_COMP_LOCKOUT, LOOPING}});
        case O::DESTROY_FIREWALL:
            if (!onTarget) return nullptr;
            if (pending) return row(COMP, {{ImageID::ANIM_COMP_ATTACK, 1, true}});
            return failed ? nullptr : row(COMP, {{ImageID::ANIM_COMP_FIREWALL}, {ImageID::ANIM_COMP_DESTROY_FIREWALL}});
        // Orders without a row show nothing, and create() then returns none.
        default:
            return nullptr;
    }
}

}  // namespace

QLZAnimSequence::QLZAnimSequence() = default;

QLZAnimSequence::~QLZAnimSequence() = default;

bool QLZAnimSequence::init(Record h) { return init(std::move(h), DEFAULT_ANIMCAPACITY, DEFAULT_LOOPS); }

bool QLZAnimSequence::init(Record h, int32_t capacity) { return init(std::move(h), capacity, DEFAULT_LOOPS); }

bool QLZAnimSequence::init(Record h, int32_t capacity, int32_t loopCount) {
    // When the base refuses, the record, layers and duration stay as they were.
    if (!AnimSequence::init(capacity, loopCount)) return false;
    mLayer = 0;
    // Must be read before the record is moved away on the next line; without a record the duration
    // is 0.
    mDuration = h ? h->mDuration : 0;
    mHistoryObject = std::move(h);
    return true;
}

void QLZAnimSequence::addLayer(int32_t layer) {
    // Layers add up as bits: adding 0 and then 2 gives 1 | 4 = 5, and adding one twice changes
    // nothing.
    if (layer >= 0 && layer < LAYER_COUNT) mLayer |= LAYER_MASK[layer];
}

bool QLZAnimSequence::visibleOnLayer(int32_t layer) const {
    // The range test comes first because it guards the index into LAYER_MASK.
    return layer >= 0 && layer < LAYER_COUNT && (mLayer & LAYER_MASK[layer]) != 0;
}

bool QLZAnimSequence::isContinued() {
    if (!mHistoryObject) return false;
    // A duration of 2 answers true, true and then false, as the copy goes 1, 0, -1. The test
    // before the decrement keeps it at -1 however often it is asked.
    if (mDuration >= 0) --mDuration;  // stops at -1: the answer no longer changes
    return mDuration >= 0;
}

Ptr QLZAnimSequence::create(AnimListener*, Record h, int32_t companyId) {
    if (!h) return nullptr;
    const int32_t c = registeredCompany(companyId);
    Ptr built;
    Ptr seq;
    try {
        seq = buildRow(h, c, built);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "create(): " + platform::describe(e));
        // Holds whatever members were added before the exception. It is still null if the failure
        // came before a row was made, or inside getCriminalDefault or doCriminalThing, which do
        // not fill it.
        seq = built;
    }
    // Partial and empty sequences get the code as well.
    if (seq) seq->setCode(h->mOrderID);
    return seq;
}

Ptr QLZAnimSequence::getCriminalDefault(const Record& h, int32_t companyId) {
    if (!Order::isOffensive(h->mOrderID)) return nullptr;
    if (h->mStatus == HistoryObject::PENDING)
        return companyId == h->mDestCompID ? doCriminalThing(h, companyId) : nullptr;
    // A success has no crime sign, and the null lets the caller go on to its own row.
    if (h->mSuccess >= 0) return nullptr;
    if (companyId == h->mDestCompID) {
        // On the target, -1 shows the criminal and anything lower the caught one. With -2, the
        // target shows the caught criminal and the actor's building the scandal below; with -1 the
        // actor shows nothing. If actor and target are the same company, the target's picture
        // wins.
        const int32_t image = h->mSuccess == -1 ? ImageID::ANIM_SEC_CRIMINAL : ImageID::ANIM_SEC_CRIMINAL_CAUGHT;
        return make(h, O::SECURITY_LAYER, {{image, LOOPING, true}});
    }
    if (h->mSuccess <= -2 && companyId == h->mSrcCompanyID)
        return make(h, O::CORPORATE_LAYER, {{ImageID::ANIM_CORP_SCANDAL, LOOPING, true}});
    return nullptr;
}

Ptr QLZAnimSequence::doCriminalThing(const Record& h, int32_t) {
    return make(h, O::SECURITY_LAYER, {{ImageID::ANIM_SEC_CRIMINAL, LOOPING, true}});
}

Ptr QLZAnimSequence::getFirewall() {
    Ptr seq = make(nullptr, O::COMPUTER_LAYER,
                   {{ImageID::ANIM_COMP_BUILD_FIREWALL},
                    {.image = ImageID::ANIM_COMP_FIREWALL, .loops = LOOPING, .frameRate = FIREWALL_FRAMERATE}});
    // Successive firewalls start 0, 50, 100 and 150 ms late, then 0 again. All of these lie within
    // one frame of FIREWALL_FRAMETIME (200 ms), so their frames change at different moments.
    seq->setMSecDelay(advance(firewallDelay, [](int32_t v) { return (v + 1) % FIREWALL_MAXDELAY; }) * REFRESH_TIME);
    return seq;
}

Ptr QLZAnimSequence::getLawsuit() {
    return make(nullptr, O::LEGAL_LAYER, {{ImageID::ANIM_LEGAL_LAWSUIT_BEGIN}, {ImageID::ANIM_LEGAL_LAWSUIT_LOOP, LOOPING}});
}

Ptr QLZAnimSequence::getVirus() {
    Ptr seq = make(nullptr, O::COMPUTER_LAYER,
                   {{.image = ImageID::ANIM_COMP_VIRUS, .loops = LOOPING, .stencil = true, .frameRate = VIRUS_FRAMERATE}});
    // Same scheme with five steps: 0, 50, 100, 150 and 200 ms, all below VIRUS_FRAMETIME (250 ms).
    seq->setMSecDelay(advance(virusDelay, [](int32_t v) { return (v + 1) % VIRUS_MAXDELAY; }) * REFRESH_TIME);
    return seq;
}

Ptr QLZAnimSequence::getLockdown() {
    // Plays once with autohide off, where the other standing effects end in an endless loop.
    return make(nullptr, O::SECURITY_LAYER, {{.image = ImageID::ANIM_SEC_LOCKDOWN, .stencil = true, .autohide = false}});
}

Ptr QLZAnimSequence::getLockout() { return make(nullptr, O::COMPUTER_LAYER, {{ImageID::ANIM_COMP_LOCKOUT, LOOPING}}); }

Ptr QLZAnimSequence::getLegalScrutiny() {
    return make(nullptr, O::LEGAL_LAYER, {{ImageID::ANIM_LEGAL_SCRUTINY, LOOPING, true}});
}

Ptr QLZAnimSequence::getSecurePasswords() {
    return make(nullptr, O::COMPUTER_LAYER, {{.image = ImageID::ANIM_COMP_SECURE_PASS, .loops = LOOPING, .frameRate = 5}});
}

Ptr QLZAnimSequence::getLawyerBloat() {
    return make(nullptr, O::LEGAL_LAYER, {{ImageID::ANIM_LEGAL_BLOAT_BEGIN}, {ImageID::ANIM_LEGAL_BLOAT_LOOP, LOOPING}});
}

std::shared_ptr<IntAnimImpl> QLZAnimSequence::getDefaultAnim(AnimListener* listener) {
    auto anim = std::make_shared<IntAnimImpl>();
    // The value list has a single entry, 0, under the attribute ATTRIB_UPDATE.
    anim->init(ATTRIB_UPDATE, std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{0}));
    anim->setAnimListener(listener);
    return anim;
}

// Gives none for any record, so callers must accept null.
Ptr QLZAnimSequence::getDefaultSequence(const Record&, AnimListener*) { return nullptr; }

}  // namespace vrk::ge::gui
