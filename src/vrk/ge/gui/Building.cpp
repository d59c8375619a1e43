/*
 * Shows one company's building on the board and runs the sequences that play over it. setCompany()
 * binds the company and starts observing it, and doUpdate() derives picture, place and standing
 * effects from it. History records sent by the company become pending or active sequences;
 * animUpdate() steps them on the display buffer's ticks and marks the changed area, and
 * drawViewable() paints picture and sequences. The three sequence stores each have a mutex and an
 * atomic count, and evaluateAnimStatus() turns frame listening on or off from those counts. init()
 * drops any company, so binding comes after it.
 */
#include "vrk/ge/gui/Building.h"

#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/VRKRect.h"

namespace vrk::ge::gui {

namespace {

constexpr int32_t STARTUP = 6;
constexpr int32_t LAYER_LEGAL = GameScreenLink::LAYER_LEGAL;
constexpr int32_t LAYER_COMP = GameScreenLink::LAYER_COMP;
constexpr int32_t LAYER_BETWEEN = GameScreenLink::LAYER_BETWEEN;
constexpr int32_t DEPT_ADMIN = 3;
constexpr int32_t DEPT_LEGAL = 6;
constexpr int32_t DEPT_COMPUTER_CORE = 8;
constexpr int32_t FONT_NUMBERS = id::FontID::ARIAL_10;
// The fewest bytes a saved history record takes.
constexpr int64_t HISTORY_RECORD_BYTES = 39;

// Writes the same text to the debug log and to standard error. The description is joined on
// directly, so the caller's text has to end with its own separator.
void logFailure(const char* what, const std::exception& e) {
    VRK_DEBUG(Building::CNAME, 0, std::string(what) + platform::describe(e));
    std::cerr << Building::CNAME << ": " << what << platform::describe(e) << '\n';
}

// The sequence's bound rectangle joins `changed`.
// Adds a pooled rectangle to the union and gives it back.
void join(std::shared_ptr<util::VRKRect> r, util::VRKRect& changed) {
    // A null rectangle stands for nothing to add, and an empty one is recycled without touching
    // the union.
    if (!r) return;
    if (!r->isEmpty()) changed.add(*r);
    util::VRKRect::recycle(std::move(r));
}
// What the sequence changed in its last tick.
void joinBound(AnimSequence& s, util::VRKRect& changed) { join(s.getBoundRect(), changed); }
// Everything a sequence that leaves may have left on the screen: what its last tick changed
// is not enough, since a tick that stepped no cel leaves it empty.
void joinDrawn(const AnimSequence& s, util::VRKRect& changed) { join(s.getDrawnRect(), changed); }

// Starting value for a union of changed rectangles. It is cleared explicitly, so markChanged()
// finds it empty when nothing was joined.
util::VRKRect emptyUnion() {
    util::VRKRect r;
    r.clear();
    return r;
}

// A number in a box in the font (the surface's font from now on), centred across (x, w), its
// baseline 48 pixels above the bottom edge y + h. The font is passed in: the native surfaces
// do not answer getFont with the font they were given.
void drawNumberBox(VRK2D& g, VRKFont* font, int32_t value, int32_t x, int32_t y, int32_t w, int32_t h,
                   const platform::Color& text, const platform::Color& box) {
    if (!font) return;
    g.setFont(font);
    const std::string label = std::to_string(value);
    const int32_t tw = font->stringWidth(label);
    // With x = 100, w = 60 and a label 14 pixels wide, the text starts at 100 + 23 = 123. The box
    // then starts at 122 and is 16 wide, one pixel more than the text on either side.
    const int32_t lx = x + (w - tw) / 2;
    const int32_t ly = y + h - 48;
    g.setColor(box);
    g.fillRect(lx - 1, ly - 9, tw + 2, 11);
    g.setColor(text);
    g.drawString(label, lx, ly);
}

}  // namespace

// Holds one saved record as plain values, apart from any building. A bad record can thus be turned
// down before a building has changed.
struct BuildingRecord {
    int16_t localX = 0, localY = 0, w = 0, h = 0;
    int32_t attributes = 0;
    std::optional<std::string> id;
    int16_t state = 0;
    int32_t imageId = -1;
    int32_t companyId = -1;
    int8_t moved = Building::MOVED_NONE;
    std::array<int32_t, Building::DEPT_SLOTS> newDepts{};
    std::array<int8_t, Building::DEPT_SLOTS> deptState{};
    std::array<bool, Building::DEPT_SLOTS> downsize{};
    bool isMyHQ = false;
    int8_t flagsIndex = 0;
    std::array<std::array<bool, 4>, 2> flags{};
    std::vector<std::shared_ptr<HistoryObject>> pending, active;
    bool suing = false;
};

Building::Building() = default;

// The company observation, the clock and the frame listener all refer to this object, so they have
// to end before it does.
Building::~Building() { detach(); }

// ---- Life and binding --------------------------------------------------------------------

bool Building::init() {
    // When the base refuses, none of this class's fields has been reset yet.
    if (!VComponent::init()) return false;
    mCurrentSound.store(nullptr);
    // Notifications and ticks are stopped first, before the fields they work on are reset.
    detach();
    mCompany.store(nullptr);
    mNewDepts.fill(-1);
    mDeptState.fill(DS_AVAILABLE);
    mDownsize.fill(false);
    {
        // Each store is emptied together with its count under its own mutex, because
        // evaluateAnimStatus() judges by the counts alone.
        std::lock_guard<std::mutex> guard(mSpecificMutex);
        mSpecificAnims.fill(nullptr);
        mSpecificCount.store(0);
    }
    {
        std::lock_guard<std::mutex> guard(mPendingMutex);
        mPendingSequence.clear();
        mPendingSequence.reserve(4);
        mPendingCount.store(0);
    }
    {
        std::lock_guard<std::mutex> guard(mActiveMutex);
        mActiveSequence.clear();
        mActiveSequence.reserve(4);
        mActiveCount.store(0);
    }
    mStencilRect = util::VRKRect::create();
    mHasAnimations.store(false);
    for (auto& bank : mEventFlags)
        for (auto& f : bank) f.store(false);
    mEventFlagsIndex.store(0);
    mHackingPts = 0;
    mMovedBuilding = MOVED_NONE;
    mState = 0;
    mCurrentTarget.store(false);
    return true;
}

// May be called repeatedly: exchange(false) lets just the call that finds the flag set take the
// listener off. The mutex is the one evaluateAnimStatus() uses, so flag and registration change
// together.
void Building::detach() {
    mObservation.reset();
    unregisterClock();
    std::lock_guard<std::mutex> guard(mListenerMutex);
    if (mIsAnimListener.exchange(false)) listenToFrames(false);
}

// Ends the old binding completely before the new one starts. The tree lock is taken again inside
// doUpdate() and updateDrawingVars(), so it has to be re-entrant.
void Building::setCompany(Company* company, int32_t moved) {
    auto lock = lockTree();
    mObservation.reset();
    unregisterClock();
    // Stored before the pointer, while getCompany() loads the pointer first. A thread that sees
    // the new company therefore also sees a world number at least as new.
    mCompanyWorld.store(GameObjMgr::getWorldNumber());
    mCompany.store(company);
    mMovedBuilding = moved;
    if (!company) return;
    mIsMyHQ = company->isHQ() && company->getOwner() == BoardTile::localPlayer();
    // The destination of a move stops here: it does not observe the company, registers no clock
    // and is not refreshed by doUpdate().
    if (moved == MOVED_DESTINATION) return;
    mObservation = platform::observe<platform::Value>(*company, this);
    // This clock drives animate(), which sends the pulse from the local player's headquarters.
    if (mIsMyHQ) registerClock(HQ_PULSE_DELAY);
    doUpdate();
}

// The stored pointer counts only in the world it was bound in. Once the world number has moved on,
// the answer is null without the pointer being followed, so callers have to test the result on
// each use.
Company* Building::getCompany() const {
    Company* company = mCompany.load();
    return company && mCompanyWorld.load() == GameObjMgr::getWorldNumber() ? company : nullptr;
}

std::shared_ptr<VContainer> Building::layer() const { return getParent(); }

// A building without a parent counts as being on layer 0.
int32_t Building::currentLayer() const {
    auto parent = layer();
    return parent ? parent->getValue() : 0;
}

int32_t Building::getOwner() const {
    Company* c = getCompany();
    return c ? c->getOwner() : -1;
}

// Answers from the company as it stands now, not from mHackingPts, which holds the value
// clearDeptInfo() last took.
int32_t Building::getHackingPts() const {
    Company* c = getCompany();
    return c ? c->getHackingPts() : 0;
}

bool Building::isMine() const {
    Company* c = getCompany();
    return c && c->getOwner() == BoardTile::localPlayer();
}

// ---- Department plan ---------------------------------------------------------------------

bool Building::validSlot(int32_t slot, const char* what) const {
    // Guards the slot arrays. A slot outside 0 to DEPT_SLOTS - 1 is logged under the caller's
    // name, and the caller then changes nothing or gives a neutral answer.
    if (slot >= 0 && slot < DEPT_SLOTS) return true;
    VRK_DEBUG(CNAME, 0, std::string(what) + ": slot " + std::to_string(slot) + " refused");
    return false;
}

// Judges a further department against those that stand and those already planned this turn. A
// missing company, or one that cannot expand, is reported as TOO_MANY_DEPTS.
int32_t Building::canAddNewDept(int32_t type) const {
    Company* c = getCompany();
    if (!c || !c->canExpand()) return TOO_MANY_DEPTS;
    if (c->hasAdmin() && type == DEPT_ADMIN) return TWO_ADMINS_ERROR;
    // The extra one is the department being asked about. With 4 standing and 1 planned the count
    // is 4 + 1 + 1 = 6, which passes; a second planned one makes it 7, which is refused.
    int32_t count = c->getNumDepts() + 1;
    int32_t admins = 0;
    for (int32_t t : mNewDepts) {
        if (t != -1) ++count;
        if (t == DEPT_ADMIN) ++admins;
    }
    if (count >= 7) return TOO_MANY_DEPTS;
    // The test above covers an admin department that stands; this one covers an admin department
    // that is only planned.
    if (admins >= 1 && type == DEPT_ADMIN) return TWO_ADMINS_ERROR;
    return CAN_ADD_DEPT;
}

bool Building::addNewDept(int32_t type) {
    Company* c = getCompany();
    if (!c || !c->canAddDept(type)) return false;
    setNewDept(type);
    return true;
}

// Takes the first free slot, marked by -1. With no slot free the plan stays as it is.
void Building::setNewDept(int32_t type) {
    for (int32_t& t : mNewDepts)
        if (t == -1) {
            t = type;
            return;
        }
}

// Searches from the back, so of two equal plans the one in the higher slot goes: removing 5 from
// {5, 2, 5, -1} gives {5, 2, -1, -1}. A type of -1 is the mark of a free slot and removes nothing.
void Building::removeNewDept(int32_t type) {
    for (auto it = mNewDepts.rbegin(); it != mNewDepts.rend(); ++it)
        if (*it == type && type != -1) {
            *it = -1;
            return;
        }
}

void Building::setDeptState(int32_t slot, int32_t state) {
    if (validSlot(slot, "setDeptState()")) mDeptState[static_cast<size_t>(slot)] = static_cast<int8_t>(state);
}

// Unlike the shorter overload, this one treats computer cores as a group. With available cores in
// slots 1 and 4, marking slot 1 as DS_MIGHT_BE_USED marks slot 4 as well. Cores in another state
// keep it.
void Building::setDeptState(int32_t slot, int32_t state, int32_t) {
    if (!validSlot(slot, "setDeptState()")) return;
    Company* c = getCompany();
    if (state == DS_MIGHT_BE_USED && c) {
        const auto depts = c->getDepts();
        if (depts[static_cast<size_t>(slot)] == DEPT_COMPUTER_CORE)
            for (size_t i = 0; i < depts.size(); ++i)
                if (depts[i] == DEPT_COMPUTER_CORE && mDeptState[i] == DS_AVAILABLE) mDeptState[i] = DS_MIGHT_BE_USED;
    }
    // The named slot takes the new state whatever it held before, and also when no company is
    // bound.
    mDeptState[static_cast<size_t>(slot)] = static_cast<int8_t>(state);
}

// A refused slot reads as available.
int32_t Building::getDeptState(int32_t slot) const {
    return validSlot(slot, "getDeptState()") ? mDeptState[static_cast<size_t>(slot)] : DS_AVAILABLE;
}

void Building::setDownsizeDept(int32_t slot, bool on) {
    if (validSlot(slot, "setDownsizeDept()")) mDownsize[static_cast<size_t>(slot)] = on;
}

bool Building::isDeptBeingDownsized(int32_t slot) const {
    return validSlot(slot, "isDeptBeingDownsized()") && mDownsize[static_cast<size_t>(slot)];
}

// For another player's company only its inactive departments count as used. The plan kept here,
// with its slot states and downsizing, counts just for the local player's own company.
bool Building::isDeptUsed(int32_t slot) const {
    Company* c = getCompany();
    if (!c || !validSlot(slot, "isDeptUsed()")) return false;
    if (!isMine()) return c->isDeptInactive(slot);
    const auto i = static_cast<size_t>(slot);
    return c->isDeptUsed(slot) || c->isDeptInactive(slot) || mDownsize[i] || mDeptState[i] != DS_AVAILABLE;
}

// Green marks a tentative use. A department that is used in any other way is red, be it ordered,
// inactive or being downsized.
platform::Color Building::getDeptColor(int32_t slot) const {
    if (!isDeptUsed(slot)) return id::GameColor::get(id::GameColorID::SHELL_TEXT);
    if (getDeptState(slot) == DS_MIGHT_BE_USED) return id::GameColor::get(id::GameColorID::GREEN);
    return id::GameColor::get(id::GameColorID::RED);
}

// Settles the tentative marks: drop takes them back, otherwise they become firm. Take a slot that
// is available but downsized, one that might be used and one that is used. Dropping gives
// available, available, used and clears the downsizing of the first; confirming gives used for all
// three.
void Building::changeMightBeUsed(bool drop) {
    for (size_t i = 0; i < DEPT_SLOTS; ++i) {
        if (drop) {
            // A slot that is already firm keeps its state and its downsize mark, so dropping a
            // later choice cannot undo a confirmed one.
            if (mDeptState[i] != DS_USED) {
                mDeptState[i] = DS_AVAILABLE;
                mDownsize[i] = false;
            }
        } else if (mDeptState[i] != DS_AVAILABLE || mDownsize[i]) {
            mDeptState[i] = DS_USED;
        }
    }
}

// Returns the turn's plan to its starting values. Without a company mHackingPts keeps what it had.
void Building::clearDeptInfo() {
    mNewDepts.fill(-1);
    mDeptState.fill(DS_AVAILABLE);
    mDownsize.fill(false);
    mMovedBuilding = MOVED_NONE;
    mSuingThisTurn = false;
    if (Company* c = getCompany()) mHackingPts = c->getHackingPts();
}

// ---- Event flags -------------------------------------------------------------------------

void Building::clearEventFlags() {
    // The bank being left is cleared before the switch, so it is empty when the next call comes
    // back to it: from bank 0 the index goes to 1, then to 0 again. Flipping with ^ 1 relies on
    // the index being 0 or 1, which readSaved() checks for loaded records.
    const int32_t current = mEventFlagsIndex.load();
    for (auto& f : mEventFlags[static_cast<size_t>(current)]) f.store(false);
    mEventFlagsIndex.store(current ^ 1);
    mCurrentTarget.store(false);
}

std::array<bool, 4> Building::getEventFlags() const {
    std::array<bool, 4> flags{};
    // The index is read once, so the four flags come from the same bank even if clearEventFlags()
    // switches meanwhile.
    const auto& bank = mEventFlags[static_cast<size_t>(mEventFlagsIndex.load())];
    for (size_t i = 0; i < flags.size(); ++i) flags[i] = bank[i].load();
    return flags;
}

// ---- Company notifications and refresh ---------------------------------------------------

void Building::update(platform::Observable<platform::Value>&, const platform::Value& arg) {
    // A notification is either a history record or the text "remove"; anything else is ignored.
    if (auto h = arg.tryAs<HistoryObject>()) {
        update(Record(std::move(h)));
        return;
    }
    if (arg.is(platform::Value::Kind::String) && arg.asString() == "remove") {
        auto keep = self();  // the layer may hold the last share
        // Observation, clock and frame listening end before the layer lets go of the building.
        detach();
        if (auto parent = layer()) parent->remove(this);
    }
}

// Sorts a record by its status into the sequence queues. A status not named here changes no queue.
void Building::update(const Record& h) {
    if (!h) return;
    // Brings the base point up to date first, because the sequences created below are placed at
    // it.
    updateDrawingVars();
    switch (h->getStatus()) {
        case HistoryObject::PENDING:
            addPendingAnimation(h);
            break;
        case HistoryObject::ACTIVE: {
            const int32_t l = h->getLayer();
            // A layer outside 0 to 3 has no flag to set, but its sequence is still queued.
            if (l >= 0 && l < 4) mEventFlags[static_cast<size_t>(mEventFlagsIndex.load())][static_cast<size_t>(l)].store(h->showHistory());
            addActiveAnimation(h);
            break;
        }
        case HistoryObject::CANCELLED:
            removePendingAnimation(h.get());
            break;
        default:
            break;
    }
}

// Puts a sequence into a slot, or empties the slot when given null. The index has to be in range
// already; only getSpecificAnim() checks it.
void Building::setSpecificAnim(int32_t index, Sequence sequence) {
    Sequence old;  // released outside the lock
    {
        std::lock_guard<std::mutex> guard(mSpecificMutex);
        auto& slot = mSpecificAnims[static_cast<size_t>(index)];
        // Adds 1 when an empty slot is filled, takes 1 off when a filled one is emptied, and adds
        // 0 when one sequence replaces another.
        mSpecificCount.fetch_add((sequence ? 1 : 0) - (slot ? 1 : 0));
        old = std::exchange(slot, std::move(sequence));
    }
    evaluateAnimStatus();
}

Building::Sequence Building::getSpecificAnim(int32_t index) const {
    if (index < 0 || index >= SPECIFIC_ANIM_COUNT) return nullptr;
    std::lock_guard<std::mutex> guard(mSpecificMutex);
    return mSpecificAnims[static_cast<size_t>(index)];
}

// Derives the whole look of the building from the company: cel, picture, size, place and standing
// effects. A failure is logged and ends the refresh at that point, so what was set before it
// stays.
void Building::doUpdate() {
    try {
        auto lock = lockTree();
        Company* c = getCompany();
        if (!c) throw platform::NullPointerException("no company");
        const int32_t n = c->getNumDepts();
        mState = getBuildingCel(n);
        const bool noDepts = n <= 0;
        const util::VRKPoint p = BoardLink::getScreenCoordinates(c->getX(), c->getY());
        const int32_t skin = BoardTile::skinOf(c->getOwner(), CNAME);
        // The building pictures have consecutive ids in skin order. A negative skin gives no
        // picture, and drawViewable() then falls back to drawDefault().
        VRKImage* picture = skin < 0 ? nullptr : BoardTile::picture(id::ImageID::BLDG_RED_FIRE + skin);
        mViewable = picture;
        if (picture) {
            mW = picture->getWidth();
            mH = picture->getHeight();
        }
        // The size has to be set by now, since the building is raised by half its height: with p.y
        // = 200 and a height of 60 its top is at 170.
        setLocalLocation(p.x, p.y - mH / 2);
        calculateCoordinates(true);

        using Factory = Sequence (*)();
        Corporation* corp = c->getCorp();
        // The position of a row is its slot in mSpecificAnims, so the order has to agree with
        // ANIM_LAWSUIT, ANIM_VIRUS and ANIM_LOCKDOWN, by which drawAnimations() chooses the
        // stencil. The layer is the index of the event flag to raise.
        const struct {
            bool holds;
            Factory make;
            int32_t layer;
        } effects[SPECIFIC_ANIM_COUNT] = {
            {c->hasFirewall(), &QLZAnimSequence::getFirewall, 3},
            {c->isBeingSued(), &QLZAnimSequence::getLawsuit, 1},
            {c->hasVirus(), &QLZAnimSequence::getVirus, 3},
            {c->isLockdown(), &QLZAnimSequence::getLockdown, 2},
            {c->isLockout(), &QLZAnimSequence::getLockout, 3},
            {c->isUnderScrutiny(), &QLZAnimSequence::getLegalScrutiny, 1},
            {c->isSecurePwds(), &QLZAnimSequence::getSecurePasswords, 3},
            {corp && corp->isLawyerBloat() && c->getNumDepts(DEPT_LEGAL) > 0, &QLZAnimSequence::getLawyerBloat, 1},
        };
        for (int32_t i = 0; i < SPECIFIC_ANIM_COUNT; ++i) {
            const auto& e = effects[i];
            const bool filled = getSpecificAnim(i) != nullptr;
            // A company without departments shows no standing effect, and one that was running is
            // dropped.
            if (e.holds && !noDepts) {
                // A sequence already in place is kept, so a refresh does not start it over.
                if (!filled) {
                    if (Sequence s = e.make()) {
                        s->setBasePosition(mBaseX, mBaseY);
                        setSpecificAnim(i, std::move(s));
                    }
                }
                // Raised on each refresh while the effect holds, because clearEventFlags() may
                // have moved to an empty bank since. It is raised even when no sequence could be
                // made.
                mEventFlags[static_cast<size_t>(mEventFlagsIndex.load())][static_cast<size_t>(e.layer)].store(true);
            } else if (filled) {
                setSpecificAnim(i, nullptr);
            }
        }
        // Has to come after the loop: new sequences were placed at the base point as it stood, and
        // this call moves them along if the base has changed.
        updateDrawingVars();
        addUpdateRegion();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "doUpdate():  Exception: " + platform::describe(e));
    }
}

// ---- Mouse, sound, pulse -----------------------------------------------------------------

void Building::notifySelectedObject(bool selected, int32_t slot) {
    // The help text reads corporation, company and, if there is one, executive, with the CEO title
    // in front of the name at a headquarters. It stays empty on deselection or without a company,
    // and is passed on even then.
    if (slot == SO_MOUSE_TARGET) {
        auto* link = dynamic_cast<CompanyLayerLink*>(layer().get());
        if (link) link->setMouseBuilding(selected ? this : nullptr);
        std::string help;
        Company* c = getCompany();
        if (selected && c) {
            try {
                auto* state = QLZState::current();
                help = (state ? state->getCorpName(c->getOwner()) : std::string()) + ", " + c->getName();
                if (Executive* exec = c->getExecutive()) {
                    help += ", ";
                    if (c->isHQ()) help += util::StrMgr::get(id::StringID::CEO).value_or("") + " ";
                    help += exec->getName();
                }
            } catch (const std::exception& e) {
                // What was put together before the failure is still shown as help.
                VRK_DEBUG(CNAME, 0, "notifySelectedObject(): " + platform::describe(e));
            }
        }
        GameScreenLink::setHelp(help);
    } else if (slot == SO_SELECTED_CHILD) {
        if (selected && GameScreenLink::playBuildingTileSound()) {
            // Chosen anew at each selection, since the sound depends on the current cash flow.
            setCurrentSound();
            DisplayBuffer* db = mDisplayBuffer ? mDisplayBuffer : DisplayBuffer::getDisplayBuffer();
            VRKAudio* audio = db ? db->getAudio() : nullptr;
            Audible* sound = mCurrentSound.load();
            if (audio && sound && audio->setCurrentAudible(sound)) audio->playAudible(sound, 1);
        }
        // Follows the selection whether or not a sound was played.
        mCurrentTarget.store(selected);
    }
}

// Picks the sound by owner's skin and cash flow. On an early return the sound chosen before stays
// current.
void Building::setCurrentSound() {
    Company* c = getCompany();
    if (!c || isMovedDestination()) return;
    const int32_t skin = BoardTile::skinOf(c->getOwner(), CNAME);
    auto* sounds = Mgr::getSoundMgr();
    if (skin < 0 || !sounds) return;
    const int32_t cash = c->getCashFlow();
    // The index is not in order of cash flow: above 1000 gives 2, 0 to 1000 gives 0, -499 to -1
    // gives 3, and -500 or less gives 5.
    const int32_t k = cash > 1000 ? 2 : cash >= 0 ? 0 : cash >= -499 ? 3 : 5;
    mCurrentSound.store(sounds->getSound(id::IdIndex::skinSound(skin, k)));
}

// Called by the clock that setCompany() registers. Nothing is sent from a building that is not the
// local player's headquarters, on the layer in between, or during initial placement.
void Building::animate(int64_t) {
    try {
        Company* c = getCompany();
        if (!c || !mIsMyHQ || currentLayer() == LAYER_BETWEEN) return;
        auto* phases = Mgr::getPhaseMgr();
        if (phases && phases->getCurrentPhase() == QLZPhases::INITIAL_PLACEMENT) return;
        BoardLink* board = mBoard.load();
        if (!board) throw platform::NullPointerException("no board");
        const std::shared_ptr<BoardTile> tile = board->getTile(c->getX(), c->getY());
        if (!tile) throw platform::NullPointerException("no square under the company");
        // The pulse starts at the square the company stands on; the building itself draws nothing
        // for it.
        tile->incomingPulse(BoardTile::NONE);
    } catch (const std::exception& e) {
        logFailure("animate() Exception: ", e);
    }
}

// ---- Drawing -----------------------------------------------------------------------------

void Building::drawViewable(VRK2D& g) {
    // Without a picture neither the cel nor the sequences are drawn.
    if (!mViewable) {
        drawDefault(g);
        return;
    }
    // The destination of a move is drawn half transparent.
    if (isMovedDestination()) g.setOpacity(50);
    // A preview without a company shows its default cel.
    if (mState >= 0) mViewable->draw(g, mX, mY, mAttributes, mState);
    // Set back before the sequences are drawn, so that they do not come out faded with the
    // picture.
    g.setOpacity(100);
    if (mHasAnimations.load()) drawAnimations(g);
}

// Draws a plain block in the owner's colour. Without a company the local player's colour is used.
void Building::drawDefault(VRK2D& g) {
    Company* c = getCompany();
    const int32_t owner = c ? c->getOwner() : BoardTile::localPlayer();
    // Owners from 0 to HACKER have a dark colour of their own; any other value is used directly as
    // the colour id.
    const int32_t color = owner >= 0 && owner <= id::GameColorID::HACKER ? id::IdIndex::darkColor(owner) : owner;
    g.setColor(id::GameColor::get(color));
    g.fillDiamond(mX, mY, mW, 22);
    // The two walls meet at the front edge. With mX = 0, mY = 0 and mH = 40 the left wall is given
    // by (0, 29), (0, 12), (15, 40) and the right one by (15, 40), (15, 22), (30, 29).
    g.fillParallelogram(mX, mY - 11 + mH, mX, mY + 12, mX + 15, mY + mH);
    g.fillParallelogram(mX + 15, mY + mH, mX + 15, mY + 22, mX + 30, mY - 11 + mH);
    g.setColor(id::GameColor::get(id::GameColorID::BLACK));
    g.drawDiamond(mX, mY, 30, 22);
    g.drawParallelogram(mX, mY - 11 + mH, mX, mY + 12, mX + 15, mY + mH);
    g.drawParallelogram(mX + 15, mY + mH, mX + 15, mY + 22, mX + 30, mY - 11 + mH);
}

void Building::drawBuildingIcons(VRK2D& g) { drawBuildingIcons(g, getCompany(), this, currentLayer(), mX, mY, mW, mH); }

// Draws markers, event icons and numbers over a building. The company supplies owner and points;
// the building supplies only the move role and the event flags. If either is null nothing is
// drawn.
void Building::drawBuildingIcons(VRK2D& g, Company* c, Building* b, int32_t layer, int32_t x, int32_t y, int32_t w,
                                 int32_t h) {
    if (!c || !b) return;
    try {
        if (b->isMovedDestination()) g.setOpacity(50);
        const int32_t owner = c->getOwner();
        const int32_t me = BoardTile::localPlayer();
        const bool visible = c->isVisibleTo(me);
        if (owner != STARTUP) {
            const int32_t skin = BoardTile::skinOf(owner, CNAME);
            Executive* exec = c->getExecutive();
            VRKImage* markers = BoardTile::picture(id::ImageID::BLDG_MARKERS);
            // A missing marker picture counts as 0 by 0, so the positions of the other icons can
            // still be worked out from it.
            const int32_t mw = markers ? markers->getWidth() : 0;
            const int32_t mh = markers ? markers->getHeight() : 0;
            const int32_t ix = x + (w - mw) / 2;
            // Puts the middle of the marker half a TILE_Y above the building's bottom edge,
            // whatever the marker's height.
            const int32_t iy = y + h - (mh + TILE_Y) / 2;
            // Four cels belong to each skin, the headquarters first and the ordinary building
            // second: skin 2 without headquarters gives 1 + 4 * 2 = 9.
            if (exec && markers && skin >= 0) markers->draw(g, ix, iy, 0, (c->isHQ() ? 0 : 1) + 4 * skin);
            // Another player's building that the local player can see gets a case mark, with a
            // star when an executive is there.
            if (visible && owner != me) {
                if (VRKImage* mark = BoardTile::picture(exec ? id::ImageID::EVENT_CASE_STAR : id::ImageID::EVENT_CASE))
                    mark->draw(g, x + w / 2 - 6, iy + 7, 0, 0);
            }
            if (VRKImage* events = BoardTile::picture(id::ImageID::BLDG_EVENTS)) {
                const int32_t ew = events->getWidth();
                const auto flags = b->getEventFlags();
                // Counted beforehand so that the row can be centred. With w = 60, icons 8 wide and
                // two flags set, the row starts at x + 22 and the second icon is at x + 30.
                int32_t shown = 0;
                for (bool f : flags) shown += f ? 1 : 0;
                int32_t ex = x + (w - shown * ew) / 2;
                for (int32_t l = 0; l < 4; ++l) {
                    if (!flags[static_cast<size_t>(l)]) continue;
                    events->draw(g, ex, iy + mh - 3, 0, l);
                    ex += ew;
                }
            }
        }
        auto* fonts = Mgr::getFontMgr();
        VRKFont* font = fonts ? fonts->get(FONT_NUMBERS) : nullptr;
        const platform::Color white = id::GameColor::get(id::GameColorID::WHITE);
        const platform::Color black = id::GameColor::get(id::GameColorID::BLACK);
        // Legal points are shown only for the local player's own company, hacking points for any
        // company visible to that player.
        if (visible && (layer == LAYER_LEGAL || layer == LAYER_COMP)) {
            g.setFont(font);
            if (layer == LAYER_LEGAL && owner == me && c->getNumDepts(DEPT_LEGAL) > 0)
                drawNumberBox(g, font, c->getLegalPts(), x, y, w, h, white, black);
            if (layer == LAYER_COMP && c->getNumDepts(DEPT_COMPUTER_CORE) > 0)
                drawNumberBox(g, font, c->getHackingPts(), x, y, w, h, white, black);
        }
        // Depends on the local corporation having a suit against this company, not on the company
        // being visible. The swapped colours, black on white, tell research points from the
        // company's own points.
        if (layer == LAYER_LEGAL) {
            auto* state = QLZState::current();
            Corporation* mine = state ? state->getCorp(me) : nullptr;
            if (auto suit = mine ? mine->getSuitAgainst(c->getID()) : nullptr)
                drawNumberBox(g, font, suit->mResearchPts, x, y, w, h, black, white);
        }
    } catch (const std::exception& e) {
        logFailure("drawBuildingIcons() Exception: ", e);
    }
    // Outside the try block, so the opacity is restored after a failure as well.
    g.resetOpacity();
}

// ---- Animation queue ---------------------------------------------------------------------

void Building::listenToFrames(bool on) { BoardTile::listenToFrames(*this, on); }

// An empty rectangle returns before the lock is taken, so a tick without changes does not wait for
// the tree.
void Building::markChanged(const util::VRKRect& r) {
    if (r.isEmpty()) return;
    auto lock = lockTree();  // the frame pass and the clock's clearing both mark regions
    addUpdateRegion(r);
}

// Looks at the atomic counts and takes no store's mutex, which is why updateSequences() may call
// it while its queue is locked. Callers have to update the count first.
void Building::evaluateAnimStatus() {
    const bool has = mPendingCount.load() > 0 || mActiveCount.load() > 0 || mSpecificCount.load() > 0;
    mHasAnimations.store(has);
    // Test, registration and flag change form one step under this mutex, so two threads cannot
    // register or remove the listener twice.
    std::lock_guard<std::mutex> guard(mListenerMutex);
    if (has == mIsAnimListener.load()) return;
    listenToFrames(has);
    mIsAnimListener.store(has);
}

// Makes a sequence for a record and places it at the base point, or returns null if that fails.
// addActiveAnimation() calls it with the active queue locked, so it must not lock that queue.
Building::Sequence Building::createSequence(const Record& h) {
    try {
        Company* c = getCompany();
        Sequence s = QLZAnimSequence::create(this, h, c ? c->getID() : -1);
        if (s) {
            s->setBasePosition(mBaseX, mBaseY);
            // Set before the sequence is in a queue; the callers then let evaluateAnimStatus()
            // work the flag out from the counts.
            mHasAnimations.store(true);
        }
        return s;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "createSequence() Exception: " + platform::describe(e));
        return nullptr;
    }
}

namespace {

// True when an entry of the queue shows a record of this order id.
bool showsOrder(const std::vector<Building::Sequence>& queue, int32_t orderId) {
    // Goes from the newest entry back. The caller holds the queue's mutex.
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        try {
            if (*it && (*it)->getCode() == orderId) return true;
        } catch (const std::exception&) {
            // An entry that cannot answer is skipped.
        }
    }
    return false;
}

}  // namespace

// Queues the sequence of an order that is still pending, at most one for each order id already in
// the queue.
void Building::addPendingAnimation(const Record& h) {
    if (!h) return;
    {
        std::lock_guard<std::mutex> guard(mPendingMutex);
        if (showsOrder(mPendingSequence, h->mOrderID)) return;
    }
    // A building that has a company does not show the founding of another one, so the record goes
    // to the layer. A building without a company shows it itself.
    if (h->mOrderID == OrderConstants::BUILD_NEW_COMPANY && getCompany()) {
        if (auto* link = dynamic_cast<CompanyLayerLink*>(layer().get())) link->handleHistoryObject(h);
        return;
    }
    Sequence s = createSequence(h);
    if (!s) return;
    {
        std::lock_guard<std::mutex> guard(mPendingMutex);
        mPendingSequence.push_back(std::move(s));
        mPendingCount.store(static_cast<int32_t>(mPendingSequence.size()));
    }
    evaluateAnimStatus();
}

// Takes out one sequence, the newest that answers to the record. With a null record only the
// animation status is worked out again.
void Building::removePendingAnimation(const HistoryObject* h) {
    if (h) {
        util::VRKRect changed = emptyUnion();
        Sequence removed;
        {
            std::lock_guard<std::mutex> guard(mPendingMutex);
            for (auto it = mPendingSequence.rbegin(); it != mPendingSequence.rend(); ++it) {
                if (!(*it)->equals(h)) continue;
                // This second share keeps the sequence alive past the erase, until after the mutex
                // is released.
                removed = *it;
                if (removed->isRunning()) {
                    removed->stop();
                    // What was drawn has to be repainted only if the sequence shows on the current
                    // layer.
                    if (removed->visibleOnLayer(currentLayer())) joinDrawn(*removed, changed);
                }
                // A reverse iterator's base() is one element further on, hence the step. In A, B,
                // C with it at B, it.base() is C and std::next(it).base() is B.
                mPendingSequence.erase(std::next(it).base());
                mPendingCount.store(static_cast<int32_t>(mPendingSequence.size()));
                break;
            }
        }
        // Marked after the queue's mutex is released. markChanged() takes the tree lock, and
        // updateDrawingVars() locks the queues while holding it, so marking under the mutex would
        // take the two in the opposite order and could deadlock.
        markChanged(changed);
    }
    evaluateAnimStatus();
}

void Building::clearPendingAnimations() {
    util::VRKRect changed = emptyUnion();
    std::vector<Sequence> removed;  // released outside the lock
    {
        std::lock_guard<std::mutex> guard(mPendingMutex);
        const int32_t l = currentLayer();
        for (auto it = mPendingSequence.rbegin(); it != mPendingSequence.rend(); ++it) {
            // Sequences that are not running need no stop and no repaint, but they are dropped
            // with the rest by the swap.
            if (!(*it)->isRunning()) continue;
            (*it)->stop();
            if ((*it)->visibleOnLayer(l)) joinDrawn(**it, changed);
        }
        removed.swap(mPendingSequence);
        mPendingSequence.reserve(4);
        mPendingCount.store(0);
    }
    markChanged(changed);
    evaluateAnimStatus();
}

// Queues the sequence of an order that is now carried out. It also ends the pending ones, even if
// no sequence could be made.
void Building::addActiveAnimation(const Record& h) {
    if (!h) return;
    {
        std::lock_guard<std::mutex> guard(mActiveMutex);
        // A repeated record returns here, before the pending sequences are cleared. Check and
        // insertion share one lock, so the same order cannot get in twice.
        if (showsOrder(mActiveSequence, h->mOrderID)) return;
        if (Sequence s = createSequence(h)) {
            mActiveSequence.push_back(std::move(s));
            mActiveCount.store(static_cast<int32_t>(mActiveSequence.size()));
        }
    }
    clearPendingAnimations();
    evaluateAnimStatus();
}

// Drops the active sequences except those marked as continued, which stay in the queue and keep
// running.
void Building::clearActiveAnimations() {
    util::VRKRect changed = emptyUnion();
    std::vector<Sequence> removed;  // released outside the lock
    {
        std::lock_guard<std::mutex> guard(mActiveMutex);
        // Walks backwards, so an erase shifts only entries that were already visited.
        for (auto i = static_cast<int64_t>(mActiveSequence.size()) - 1; i >= 0; --i) {
            Sequence& s = mActiveSequence[static_cast<size_t>(i)];
            if (s->isContinued()) continue;
            if (s->isRunning()) {
                s->stop();
                joinDrawn(*s, changed);
            }
            removed.push_back(std::move(s));
            mActiveSequence.erase(mActiveSequence.begin() + i);
        }
        mActiveCount.store(static_cast<int32_t>(mActiveSequence.size()));
    }
    markChanged(changed);
    evaluateAnimStatus();
}

// Takes one sequence a tick further and returns true when it changed something on the screen. The
// first tick on a visible layer only starts it; cels are stepped from the next one on.
bool Building::updateSingleSequence(QLZAnimSequence& s, int32_t layer, int64_t now, util::VRKRect& changed) {
    if (s.visibleOnLayer(layer)) {
        if (!s.isTriggered()) {
            s.start();
            return false;
        }
        if (s.isRunning() && s.nextCel(now)) {
            joinBound(s, changed);
            return true;
        }
        return false;
    }
    // A running sequence on a hidden layer still moves on, but marks nothing. One that was not
    // triggered waits until its layer is shown.
    if (s.isRunning()) s.nextCel(now);
    return false;
}

// Steps a whole queue and removes what has ended. The caller holds the queue's mutex.
bool Building::updateSequences(std::vector<Sequence>& queue, int32_t layer, int64_t now, util::VRKRect& changed) {
    if (queue.empty()) return false;
    // The count is found by the queue's address, so the member itself has to be passed and not a
    // copy.
    auto& count = &queue == &mActiveSequence ? mActiveCount : mPendingCount;
    bool any = false;
    try {
        for (auto i = static_cast<int64_t>(queue.size()) - 1; i >= 0; --i) {
            QLZAnimSequence& s = *queue[static_cast<size_t>(i)];
            any |= updateSingleSequence(s, layer, now, changed);
            // A finished sequence without autohide stays in the queue. One that leaves adds its
            // whole drawn area, so its last cel is painted over.
            if (s.isFinished() && s.isAutohide()) {
                joinDrawn(s, changed);
                // This may destroy the sequence, so s must not be used from here on.
                queue.erase(queue.begin() + i);
                count.store(static_cast<int32_t>(queue.size()));
                any = true;
                evaluateAnimStatus();
            }
        }
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "updateSequences() Exception " + platform::describe(e));
    }
    return any;
}

// Serves two kinds of caller. The display buffer sends frame ticks; any other source, or a null
// one, can only ask for a refresh through ATTRIB_UPDATE.
void Building::animUpdate(platform::Object* source, const char*, int32_t attribute, int32_t, int64_t now) {
    DisplayBuffer* db = mDisplayBuffer ? mDisplayBuffer : DisplayBuffer::getDisplayBuffer();
    if (!source || source != db) {
        if (attribute == QLZAnimSequence::ATTRIB_UPDATE) doUpdate();
        return;
    }
    try {
        util::VRKRect changed = emptyUnion();
        const int32_t l = currentLayer();
        bool any = false;
        {
            // The stores are locked one after the other and never together, and the marking waits
            // until the last lock is gone.
            std::lock_guard<std::mutex> guard(mActiveMutex);
            any |= updateSequences(mActiveSequence, l, now, changed);
        }
        {
            std::lock_guard<std::mutex> guard(mPendingMutex);
            any |= updateSequences(mPendingSequence, l, now, changed);
        }
        {
            std::lock_guard<std::mutex> guard(mSpecificMutex);
            for (const Sequence& s : mSpecificAnims)
                if (s) any |= updateSingleSequence(*s, l, now, changed);
        }
        if (any) markChanged(changed);
    } catch (const std::exception& e) {
        std::cerr << CNAME << ": animUpdate(): " << platform::describe(e) << '\n';
    }
}

// Draws active, pending and standing sequences in this order, so the later ones lie on top.
void Building::drawAnimations(VRK2D& g) {
    const int32_t l = currentLayer();
    auto* picture = dynamic_cast<VRKImage*>(mViewable);
    const int32_t halfWidth = (mW + 1) / 2;
    const auto drawOne = [&](QLZAnimSequence& s, bool stencil) {
        if (!s.visibleOnLayer(l)) return;
        // The stencil is placed relative to the base point, the middle of the bottom edge. With a
        // picture of 60 by 80 the offset -30, -80 leads back to its top left corner.
        if (stencil) s.setStencil(picture, -halfWidth, -mH, mStencilRect);
        s.draw(g, mBaseX, mBaseY, 0, 0);
    };
    {
        std::lock_guard<std::mutex> guard(mActiveMutex);
        for (const Sequence& s : mActiveSequence) drawOne(*s, s->usesStencil());
    }
    {
        std::lock_guard<std::mutex> guard(mPendingMutex);
        for (const Sequence& s : mPendingSequence) drawOne(*s, s->usesStencil());
    }
    std::lock_guard<std::mutex> guard(mSpecificMutex);
    // For standing effects the slot decides about the stencil, not the sequence's usesStencil().
    for (int32_t i = 0; i < SPECIFIC_ANIM_COUNT; ++i)
        if (const Sequence& s = mSpecificAnims[static_cast<size_t>(i)])
            drawOne(*s, i == ANIM_LAWSUIT || i == ANIM_VIRUS || i == ANIM_LOCKDOWN);
}

// Works out the base point, the middle of the building's bottom edge, and the stencil for the
// current cel. Sequences are moved only when that point has changed.
void Building::updateDrawingVars() {
    auto lock = lockTree();
    const int32_t x = mX + mW / 2;
    const int32_t y = mY + mH;
    if (x != mBaseX || y != mBaseY) {
        mBaseX = x;
        mBaseY = y;
        moveSequences();
    }
    auto* picture = dynamic_cast<VRKImage*>(mViewable);
    // Not given back to the pool: a sequence may still hold the old one as its stencil.
    std::shared_ptr<util::VRKRect> cel;
    // If the cel has no rectangle or asking for it fails, an unused rectangle takes its place, so
    // mStencilRect is not left on an earlier cel.
    try {
        if (picture) cel = picture->getCelRect(mState);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "updateDrawingVars(): " + platform::describe(e));
    }
    mStencilRect = cel ? std::move(cel) : util::VRKRect::create();
}

// Places the queued and standing sequences at the base point, locking one store at a time.
// updateDrawingVars() calls it with the tree lock held.
void Building::moveSequences() {
    {
        std::lock_guard<std::mutex> guard(mActiveMutex);
        for (auto it = mActiveSequence.rbegin(); it != mActiveSequence.rend(); ++it)
            (*it)->setBasePosition(mBaseX, mBaseY);
    }
    {
        std::lock_guard<std::mutex> guard(mPendingMutex);
        for (auto it = mPendingSequence.rbegin(); it != mPendingSequence.rend(); ++it)
            (*it)->setBasePosition(mBaseX, mBaseY);
    }
    std::lock_guard<std::mutex> guard(mSpecificMutex);
    for (const Sequence& s : mSpecificAnims)
        if (s) s->setBasePosition(mBaseX, mBaseY);
}

// Asks about the current layer, whereas mHasAnimations is also true for sequences that show only
// on others.
bool Building::hasAnimation() const {
    const int32_t l = currentLayer();
    const auto anyVisible = [l](const std::vector<Sequence>& q) {
        for (const Sequence& s : q)
            if (s && s->visibleOnLayer(l)) return true;
        return false;
    };
    {
        std::lock_guard<std::mutex> guard(mActiveMutex);
        if (anyVisible(mActiveSequence)) return true;
    }
    {
        std::lock_guard<std::mutex> guard(mPendingMutex);
        if (anyVisible(mPendingSequence)) return true;
    }
    std::lock_guard<std::mutex> guard(mSpecificMutex);
    for (const Sequence& s : mSpecificAnims)
        if (s && s->visibleOnLayer(l)) return true;
    return false;
}

// Returns a copy of the shares, so the caller can go through it without the lock and the sequences
// stay alive meanwhile.
std::vector<Building::Sequence> Building::getPendingSequences() const {
    std::lock_guard<std::mutex> guard(mPendingMutex);
    return mPendingSequence;
}

std::vector<Building::Sequence> Building::getActiveSequences() const {
    std::lock_guard<std::mutex> guard(mActiveMutex);
    return mActiveSequence;
}

// ---- Debug text --------------------------------------------------------------------------

std::string Building::toString() const {
    std::string s = "\n[Building]\n";
    Company* c = getCompany();
    if (!c) return s + "    no Company\n";
    // The department names have consecutive string ids in type order from DEPT_PRODUCT on. A
    // missing string leaves the brackets empty.
    const auto name = [](int32_t type) { return util::StrMgr::get(id::StringID::DEPT_PRODUCT + type).value_or(""); };
    for (int32_t t : mNewDepts)
        if (t != -1) s += "    order to add dept [" + name(t) + "]\n";
    const auto depts = c->getDepts();
    for (int32_t i = 0; i < DEPT_SLOTS; ++i) {
        const int32_t t = depts[static_cast<size_t>(i)];
        if (t < 0) continue;
        s += "    dept [" + name(t) + "]" +
             (c->isDeptUsed(i) ? " is being used for an order" : " is available for an order") + "\n";
    }
    return s;
}

// ---- Saved record ------------------------------------------------------------------------

void Building::saveGameState(io::VRKDataOutputStream& out) {
    // Writes the fields in the order in which readSaved() takes them, so the two have to be
    // changed together. A failure is logged and leaves the record incomplete in the stream.
    try {
        std::vector<Record> pending, active;
        // Sequences are saved as their history records, and those without one are left out.
        // Standing effects are not written, since doUpdate() makes them again from the company.
        for (const Sequence& s : getPendingSequences())
            if (s->getHistoryObject()) pending.push_back(s->getHistoryObject());
        for (const Sequence& s : getActiveSequences())
            if (s->getHistoryObject()) active.push_back(s->getHistoryObject());
        auto* picture = dynamic_cast<VRKImage*>(mViewable);
        Company* c = getCompany();
        out.writeShort(mLocalX);
        out.writeShort(mLocalY);
        out.writeShort(mW);
        out.writeShort(mH);
        out.writeInt(mAttributes.load());
        out.writeUTF(mID);
        out.writeShort(mState);
        out.writeInt(picture ? picture->getImageID() : -1);
        out.writeInt(c ? c->getID() : -1);
        out.writeByte(mMovedBuilding);
        for (int32_t t : mNewDepts) out.writeInt(t);
        for (int8_t st : mDeptState) out.writeByte(st);
        for (bool d : mDownsize) out.writeBoolean(d);
        out.writeBoolean(mIsMyHQ);
        out.writeByte(mEventFlagsIndex.load());
        for (const auto& bank : mEventFlags)
            for (const auto& f : bank) out.writeBoolean(f.load());
        for (const auto* records : {&pending, &active}) {
            out.writeInt(static_cast<int32_t>(records->size()));
            // Written from a copy, so the record shared with the sequence stays as it is.
            for (const Record& h : *records) HistoryObject(*h).write(out);
        }
        // Stays at the end because readSaved() reads it only from SUING_VERSION on.
        out.writeBoolean(mSuingThisTurn);
    } catch (const std::exception& e) {
        logFailure("saveGameState() ", e);
    }
}

// Reads and checks the whole record before the building takes any of it. Either step failing marks
// the stream as failed.
bool Building::loadGameState(io::VRKDataInputStream& in) {
    const std::shared_ptr<const Saved> s = readSaved(in);
    if (s && takeSaved(*s)) return true;
    in.markFailed();
    return false;
}

int32_t Building::companyIdOf(const Saved& s) { return s.companyId; }

// Fills a record without touching a building. On failure the stream is marked, the reason logged
// and null returned.
std::shared_ptr<const Building::Saved> Building::readSaved(io::VRKDataInputStream& in) {
    auto saved = std::make_shared<Saved>();
    Saved& s = *saved;
    try {
        s.localX = in.readShort();
        s.localY = in.readShort();
        s.w = in.readShort();
        s.h = in.readShort();
        s.attributes = in.readInt();
        s.id = in.readUTF();
        s.state = in.readShort();
        s.imageId = in.readInt();
        s.companyId = in.readInt();
        s.moved = in.readByte();
        for (int32_t& t : s.newDepts) t = in.readInt();
        for (int8_t& st : s.deptState) st = in.readByte();
        for (bool& d : s.downsize) d = in.readBoolean();
        s.isMyHQ = in.readBoolean();
        s.flagsIndex = in.readByte();
        for (auto& bank : s.flags)
            for (bool& f : bank) f = in.readBoolean();
        for (auto* records : {&s.pending, &s.active}) {
            const int32_t n = in.readInt();
            // Checked before the loop makes any record. The size is worked out in 64 bits, as
            // 100,000,000 records would come to 3,900,000,000 bytes, more than int32_t can hold.
            in.checkCount(n, int64_t{n} * HISTORY_RECORD_BYTES, "history records");
            for (int32_t i = 0; i < n; ++i) {
                auto h = std::make_shared<HistoryObject>();
                h->read(in);
                // Ends the loop at the first record that could not be read instead of filling the
                // list from a failed stream.
                if (in.hasFailed()) throw platform::IOException("history record " + std::to_string(i));
                records->push_back(std::move(h));
            }
        }
        auto* session = Mgr::getSessionMgr();
        // Records before SUING_VERSION do not have this field, so it stays false. The same goes
        // when there is no session to ask.
        if (session && session->getParameterInt("version") >= SUING_VERSION) s.suing = in.readBoolean();
        // Tested before the range checks, so that a short record is reported as such and not as a
        // bad value.
        if (in.hasFailed()) throw platform::IOException("record cut short");

        if (s.moved < MOVED_NONE || s.moved > MOVED_SOURCE)
            throw platform::IOException("move role " + std::to_string(s.moved));
        // The value later indexes the two flag banks without another check, so it has to be 0 or
        // 1.
        if (s.flagsIndex != 0 && s.flagsIndex != 1)
            throw platform::IOException("event flag bank " + std::to_string(s.flagsIndex));
        for (int8_t st : s.deptState)
            if (st < DS_AVAILABLE || st > DS_USED) throw platform::IOException("slot state " + std::to_string(st));
        // Here -1 is a free slot, and DEPT_COMPUTER_CORE is the highest type accepted.
        for (int32_t t : s.newDepts)
            if (t < -1 || t > DEPT_COMPUTER_CORE) throw platform::IOException("department type " + std::to_string(t));
        if (s.companyId < -1) throw platform::IOException("company id " + std::to_string(s.companyId));
    } catch (const std::exception& e) {
        in.markFailed();
        logFailure("loadGameState() ", e);
        return nullptr;
    }
    return saved;
}

// Moves a checked record into the building. Company and picture are looked up first, so an id that
// names no company is refused while the building is still unchanged.
bool Building::takeSaved(const Saved& s) {
    Company* company = nullptr;
    VRKImage* picture = nullptr;
    try {
        if (s.companyId != -1) {
            auto* objects = Mgr::getGameObjMgr();
            company = objects ? objects->getObjectAs<Company>(s.companyId) : nullptr;
            if (!company) throw platform::IOException("id " + std::to_string(s.companyId) + " names no company");
        }
        picture = s.imageId < 0 ? nullptr : BoardTile::picture(s.imageId);
    } catch (const std::exception& e) {
        logFailure("loadGameState() ", e);
        return false;
    }

    {
        auto lock = lockTree();
        mLocalX = s.localX;
        mLocalY = s.localY;
        mW = s.w;
        mH = s.h;
        mAttributes.store(s.attributes);
        mID = s.id;
        mState = s.state;
        mViewable = picture;
        calculateCoordinates(true);
    }
    // With a company bound, doUpdate() derives picture, size and place anew. The saved ones set
    // above remain when there is no company or the building is the destination of a move.
    setCompany(company, s.moved);
    mNewDepts = s.newDepts;
    mDeptState = s.deptState;
    mDownsize = s.downsize;
    mIsMyHQ = s.isMyHQ;
    // The active records first, so that their arrival does not clear the pending ones read
    // with them.
    for (const auto& h : s.active) update(Record(h));
    for (const auto& h : s.pending) update(Record(h));
    // Restored after the records, because setCompany() and each active record may raise flags in
    // the current bank. The saved banks and index overwrite those.
    for (size_t b = 0; b < 2; ++b)
        for (size_t f = 0; f < 4; ++f) mEventFlags[b][f].store(s.flags[b][f]);
    mEventFlagsIndex.store(s.flagsIndex);
    mSuingThisTurn = s.suing;
    return true;
}

}  // namespace vrk::ge::gui
