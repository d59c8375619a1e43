/*
 * Covers an executive from generation through promotion and the orders open to it to its saved
 * record. Generation picks a main trait and a portrait with the help of a process-wide table of
 * portrait holders, then registers the result; removeExec undoes both. Promotion adds a level, a
 * raise and perhaps a trait, with chance coming from the dice or from a result table the caller
 * hands in. The order queries combine the departments of the company's network with what the
 * corporation has and can spend. Portrait claims are tied to type, portrait and id, so the order
 * in which these are set matters.
 */
#include "vrk/ge/Executive.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistoryRecords.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/id/CEOID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge {

using OC = OrderConstants;

namespace {

// Building with make_shared matters for more than the object itself: PhotoTable::claim ignores an
// executive that no shared_ptr owns, so one built otherwise would hold no portrait after read.
const bool kExecutiveRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::EXECUTIVE, Executive::CLASS_NAME,
                                                                [] { return std::make_shared<Executive>(); }, 768);

// The portrait table: who holds each portrait [type][portrait]. An entry is taken while it
// carries a mark of setPhotoTaken or while one of its holders still holds it: the holder
// is alive, still has that type and portrait, and is registered under its id (or has no id
// yet, while it is being generated). The registry is asked outside the table's lock, since
// registering an executive claims its portrait under the registry's lock.
class PhotoTable {
public:
    // The single table is built on first use, so a call made during static initialization also
    // finds it ready.
    static PhotoTable& get() {
        static PhotoTable table;
        return table;
    }

    static bool inTable(int32_t type, int32_t photo) {
        return type >= 0 && type < Executive::NUM_TYPES && photo >= 0 && photo < Executive::NUM_PHOTOS;
    }

    bool isTaken(int32_t type, int32_t photo) {
        // An entry outside the table counts as not taken. A search for a free portrait must
        // therefore stay in range itself or ask inTable first, as isTraitAvailable does.
        if (!inTable(type, photo)) return false;
        // The strong references gathered here keep the raw executive pointers valid after the lock
        // is released, while holds looks at them.
        std::vector<std::pair<std::shared_ptr<const platform::Object>, const Executive*>> alive;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            const Slot& slot = mSlots[type][photo];
            if (slot.marked) return true;
            for (const Holder& h : slot.holders)
                if (auto life = h.life.lock()) alive.emplace_back(std::move(life), h.exec);
        }
        return std::any_of(alive.begin(), alive.end(),
                           [&](const auto& holder) { return holds(*holder.second, type, photo); });
    }

    void mark(int32_t type, int32_t photo) {
        if (!inTable(type, photo)) return;
        std::lock_guard<std::mutex> lock(mMutex);
        mSlots[type][photo].marked = true;
    }

    // The executive holds its portrait from now on; a mark left for it gives way to it.
    void claim(const Executive& exec) {
        const int32_t type = exec.getType();
        const int32_t photo = exec.getPhotoIdx();
        if (!inTable(type, photo)) return;
        std::weak_ptr<const platform::Object> life = exec.weak_from_this();
        if (life.expired()) return;  // not shared: nothing can tell how long it lives
        std::lock_guard<std::mutex> lock(mMutex);
        Slot& slot = mSlots[type][photo];
        // The destructor does not report to the table, so dead holders are swept out here and in
        // release; otherwise they would pile up in the list.
        std::erase_if(slot.holders, [](const Holder& h) { return h.life.expired(); });
        slot.marked = false;
        const bool held = std::any_of(slot.holders.begin(), slot.holders.end(),
                                      [&](const Holder& h) { return h.exec == &exec; });
        // setID claims again whenever a real id is set, so a repeated claim must not add a second
        // entry for the same executive.
        if (!held) slot.holders.push_back(Holder{std::move(life), &exec});
    }

    // Frees the entry of the given type and portrait as far as exec held it.
    void release(const Executive& exec, int32_t type, int32_t photo) {
        if (!inTable(type, photo)) return;
        std::lock_guard<std::mutex> lock(mMutex);
        Slot& slot = mSlots[type][photo];
        // The mark goes even when exec was not among the holders. Other living holders stay
        // listed, and the entry remains taken as long as one of them passes holds.
        slot.marked = false;
        std::erase_if(slot.holders, [&](const Holder& h) { return h.exec == &exec || h.life.expired(); });
    }

    void clear() {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto& row : mSlots)
            for (Slot& slot : row) slot = Slot{};
    }

private:
    struct Holder {
        // Guards exec: the raw pointer may be followed only once life has been locked into a
        // strong reference. claim and release merely compare the address.
        std::weak_ptr<const platform::Object> life;
        const Executive* exec;
    };
    struct Slot {
        bool marked = false;
        // Several holders are possible: an executive read back from its record claims the same
        // portrait as the one it was written from.
        std::vector<Holder> holders;
    };

    // Type and portrait are compared again because they may have changed since the claim. With an
    // id, the registry must return this very object, so a detached copy bearing the same id does
    // not count as a holder. Without a registry the claim stands.
    static bool holds(const Executive& exec, int32_t type, int32_t photo) {
        if (exec.getType() != type || exec.getPhotoIdx() != photo) return false;
        const int32_t id = exec.getID();
        if (id == GameObjectImpl::NO_ID) return true;
        GameObjMgr* registry = Mgr::getGameObjMgr();
        return !registry || registry->getObject(id) == &exec;
    }

    std::mutex mMutex;
    std::array<std::array<Slot, Executive::NUM_PHOTOS>, Executive::NUM_TYPES> mSlots{};
};

// The "CEO" or "Traits" table's entry, "" when the table or the entry is missing.
std::string tableEntry(const char* table, int32_t index) {
    const auto strings = util::StrMgr::getTable(table);
    if (!strings) return "";
    return strings->get(index).value_or("");
}

int32_t currentRound() {
    PhaseMgr* phases = Mgr::getPhaseMgr();
    return phases ? phases->getCurrentRound() : 0;
}

int32_t numVisibleProspects(int32_t player) {
    QLZState* state = QLZState::current();
    return state ? state->getNumVisibleExecs(player) : 0;
}

void publish(const std::shared_ptr<Headline>& headline) {
    if (QLZState* state = QLZState::current()) state->sendHeadline(headline);
}

// Whether the players are choosing their CEOs now.
bool selectingCeos() {
    PhaseMgr* phases = Mgr::getPhaseMgr();
    return phases && phases->getCurrentPhase() == QLZPhases::SELECT_CEO;
}

}  // namespace

Executive::Executive() : mResume(std::make_shared<HistorySet>()) {}

Executive::~Executive() = default;

// Type, portrait, order count and id are left alone, so a portrait claimed earlier stays claimed.
void Executive::init() {
    mLastName.clear();
    mLevel = 0;
    mExperiencePts = 0;
    mSalary = 0;
    mTraitList.clear();
    mMyCompany = nullptr;
    mMyCorp = nullptr;
    mKidnapped = false;
    mCoOptedTo = NO_ONE;
    mVisibleTo.fill(false);
    mBlackmailed = false;
    mBribed = false;
    mInactiveFor = 0;
    mHireDate = 0;
    mResume = std::make_shared<HistorySet>();
}

// A real id makes the executive claim the portrait of its present type and index, so both must be
// set before the id; read keeps that order. NO_ID neither claims nor releases.
void Executive::setID(int32_t id) {
    GameObjectImpl::setID(id);
    if (id != NO_ID) claimPhoto();
}

int32_t Executive::getSerialType() const { return io::QLZSerialTypes::EXECUTIVE; }

// ---- Names, portrait and traits --------------------------------------------------------------

std::string Executive::traitListToString(int32_t player) const {
    std::string text;
    for (const auto& trait : mTraitList) {
        if (!trait->isVisibleTo(player)) continue;
        if (!text.empty()) text += ", ";
        text += tableEntry(TRAITS_TABLE, trait->getTraitNum());
    }
    // With no trait visible to the player the text is just the full stop.
    return text + ".";
}

void Executive::createName() { mLastName = tableEntry(CEO_TABLE, getImageIdx()); }

// Sets the portrait directly and not through setPhotoIdx. An earlier claim lapses by itself once
// the portrait differs, since holds compares it again.
void Executive::setEvil() {
    mLastName = tableEntry(CEO_TABLE, id::CEOID::NAME_EVIL);
    mPhotoIdx = id::ImageID::EXEC_EVIL;
}

// Flattens type and portrait into one index, type after type: type 2 with portrait 3 gives 2 *
// NUM_PHOTOS + 3. The evil portrait has no place in that grid and is counted from EXEC_START.
// createName looks up the name with the same index, which ties a name to a portrait.
int32_t Executive::getImageIdx() const {
    if (mPhotoIdx == id::ImageID::EXEC_EVIL) return id::ImageID::EXEC_EVIL - id::ImageID::EXEC_START;
    return mType * NUM_PHOTOS + mPhotoIdx;
}

int32_t Executive::getNumTraits() const {
    return static_cast<int32_t>(
        std::count_if(mTraitList.begin(), mTraitList.end(), [](const auto& t) { return !t->isFlaw(); }));
}

void Executive::setPhotoIdx(int32_t photoIdx) {
    // release works from the present mPhotoIdx, so it has to run before the new value is stored;
    // afterwards the old entry could no longer be found.
    releasePhoto();
    mPhotoIdx = photoIdx;
    claimPhoto();
}

bool Executive::hasTrait(int32_t trait) const {
    return std::any_of(mTraitList.begin(), mTraitList.end(), [&](const auto& t) { return t->getTraitNum() == trait; });
}

// The seat test comes first because PlayerFlags::get throws outside its range; here such a player
// simply sees nothing.
bool Executive::isVisibleTo(int32_t player) const { return PlayerFlags::isSeat(player) && mVisibleTo.get(player); }

void Executive::setVisibleTo(int32_t player) {
    if (PlayerFlags::isSeat(player)) mVisibleTo.set(player, true);
}

void Executive::setVisibleToAll() { mVisibleTo.fill(true); }

// Replaces the salary with a flat amount for the level, overwriting raises gained by promotion.
// Experience points are not touched.
void Executive::setLevel(int32_t level) {
    mLevel = level;
    mSalary = BASE_SALARY_PER_LEVEL * level;
}

void Executive::addTrait(int32_t trait) {
    if (!hasTrait(trait)) mTraitList.push_back(std::make_shared<Trait>(trait));
}

// Gives the plain amount without asking whether the executive has the trait: at level 3, LAWYER
// gives 15, FRUGAL 6 and BANKER a flat 2. traitInNetwork repeats the amounts of eight of these
// traits, with a minus for FRUGAL and ZORVANE, so the two switches must be changed together.
int32_t Executive::getTraitValue(int32_t trait) const {
    switch (trait) {
        case LAWYER:
        case SHADY:
        case WHIZ_KID: return 5 * mLevel;
        case BANKER: return 2;
        case FRUGAL: return 2 * mLevel;
        case CONNECTED: return 3 * mLevel;
        case INITIATIVE: return 10 * mLevel;
        case SALESMAN: return 2 * mLevel;
        case ZORVANE: return 3 * mLevel;
        case STALWART: return 3 * mLevel;
        default: return 0;
    }
}

void Executive::addHistory(const std::shared_ptr<HistoryObject>& h) { mResume->addHistory(h); }

int32_t Executive::adjustCost(int32_t cost) const {
    return hasTrait(FRUGAL) ? OrderCosts::frugalCost(cost, mLevel) : cost;
}

// ---- Experience and levels -----------------------------------------------------------------------

int32_t Executive::getXPNeeded() const { return XP_FACTOR.load() * (mLevel + 1); }

// Missing dice throw; generateExec and the trait step of generateStarterSet catch that and give an
// empty result.
int32_t Executive::roll(int32_t sides) {
    GameMgr* game = Mgr::getGameMgr();
    util::Dice* dice = game ? game->getDice() : nullptr;
    if (!dice) throw platform::IllegalStateException("the game has no dice");
    return dice->roll(1, sides);
}

// With a result table the draw goes through QLZRules::getRandom under the given key; without one
// the game's dice are rolled.
int32_t Executive::draw(util::HashVector* results, const std::string& key, int32_t sides) {
    return results ? QLZRules::getRandom(*results, key, sides) : roll(sides);
}

// Adds points and promotes when the threshold of the old level is reached. Suppose XP_FACTOR is
// 10, the level 1 and 15 points are held: 20 are needed, so a gain of 12 makes 27, the level
// becomes 2, the points drop to 0 and the 7 left over go in through a second call.
void Executive::addExperience(int32_t xp, util::HashVector* results) {
    const int32_t needed = getXPNeeded();
    int32_t gain = xp;
    // Adds a tenth, rounded up, in whole numbers: 25 points become 25 + 24 / 10 + 1 = 28, and 10
    // become 11.
    if (hasTrait(SMART)) gain = xp + (xp - 1) / 10 + 1;
    // The cap comes after the SMART bonus, so the bonus cannot lift a gain above it.
    gain = std::min(gain, MAX_XP_GAIN);
    mExperiencePts += gain;
    // At MAX_LEVEL points still add up, but no promotion follows.
    if (mExperiencePts < needed || mLevel >= MAX_LEVEL) return;

    ++mLevel;
    mSalary += SALARY_PER_LEVEL.load();
    const int32_t leftover = mExperiencePts - needed;
    mExperiencePts = 0;
    // The level has risen before this call and the test above stops at MAX_LEVEL, so the recursion
    // ends.
    addExperience(leftover, results);

    std::shared_ptr<Headline> headline;
    // An executive without a corporation is promoted just the same, but no headline is made.
    if (mMyCorp) {
        headline = std::make_shared<Headline>(Headline::EXEC_PROMOTED);
        headline->mExecId = getID();
        headline->mSrcCorpIdx = mMyCorp->getIndex();
        headline->mNumTurns = currentRound() - mHireDate;
        headline->mIntParam1 = mLevel;
    }

    const int32_t pct = hasTrait(TALENTED) ? TALENTED_TRAIT_PCT : NEW_TRAIT_PCT.load();
    // With pct at 25, draws of 1 to 25 bring a new trait and higher ones do not.
    if (draw(results, "trait", 100) <= pct) {
        const int32_t trait = drawNewTrait(results);
        if (trait != NO_TRAIT) {
            addTrait(trait);
            // A flaw is added like any other trait, but the headline then goes out as a plain
            // promotion without naming it.
            if (!Trait::isFlaw(trait) && headline) {
                headline->mCondition = true;
                headline->mStockPct = trait;
            }
        }
    }

    // Sent last, because the trait draw above may still fill in the headline's fields.
    if (headline) publish(headline);
}

int32_t Executive::drawNewTrait(util::HashVector* results) const {
    // Counts distinct rejected traits, so drawing the same one twice does not bring the end
    // nearer. The loop stops once all NUM_TRAITS have been rejected, or after MAX_TRAIT_DRAWS
    // draws.
    std::array<bool, NUM_TRAITS> rejected{};
    int32_t numRejected = 0;
    for (int32_t n = 0; n < MAX_TRAIT_DRAWS && numRejected < NUM_TRAITS; ++n) {
        // The attempt number is part of the key (tr0, tr1 and so on), which gives each attempt its
        // own entry in a result table. Subtracting 1 turns a draw of 1 to NUM_TRAITS into a trait
        // number from 0.
        const int32_t t = draw(results, "tr" + std::to_string(n), NUM_TRAITS) - 1;
        if (t < 0 || t >= NUM_TRAITS) continue;  // a recorded value out of range
        // GREEDY and LOYAL shut each other out; a trait already held is refused as well.
        const bool excluded = (t == GREEDY && hasTrait(LOYAL)) || (t == LOYAL && hasTrait(GREEDY)) || hasTrait(t);
        if (!excluded) return t;
        if (!rejected[t]) {
            rejected[t] = true;
            ++numRejected;
        }
    }
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "addExperience(): no new trait left for " + mLastName);
    return NO_TRAIT;
}

// Tops the points up to the threshold: with 20 needed and 15 held it adds 5. A SMART executive
// gains 6 from that and carries 1 over. The cap and the level limit of addExperience apply here
// too.
void Executive::addLevel() { addExperience(getXPNeeded() - mExperiencePts, nullptr); }

// ---- Orders of the round ----------------------------------------------------------------------------

void Executive::resetNumOrders() {
    // Headquarters gives two orders, another company one. Without a company, kidnapped or out of
    // action, the executive gets none.
    if (mMyCompany && !mKidnapped && mInactiveFor <= 0)
        mNumOrders = mMyCompany->isHQ() ? 2 : 1;
    else
        mNumOrders = 0;
    // Counted down after the test above, so a value of 2 costs two rounds: the calls that find 2
    // and 1 give no orders, the one that finds 0 does. The count runs on below zero, which the
    // test treats like zero. It stands still during a kidnapping.
    if (!mKidnapped) --mInactiveFor;
}

std::vector<bool> Executive::getOrderCategories() const {
    std::vector<bool> categories(OC::NUM_CATEGORIES, false);
    if (mKidnapped || !mMyCompany) return categories;
    try {
        const auto depts = mMyCompany->getNetworkDepts();
        categories[OC::CORPORATE] = true;
        for (int32_t c : {OC::MARKETING, OC::RnD, OC::HR, OC::ACQUISITIONS, OC::CRIMINAL, OC::HACKING})
            categories[c] = depts[c] > 0;
        // Two categories open without a department of their own: ADMIN at headquarters, and LEGAL
        // when the corporation has a suit ready.
        categories[OC::ADMIN] = depts[OC::ADMIN] > 0 || mMyCompany->isHQ();
        categories[OC::LEGAL] = depts[OC::LEGAL] > 0 || (mMyCorp && mMyCorp->hasReadySuit());
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "Exception in getOrderCategories(): " + platform::describe(e));
        // The exception may come after some entries were set, so the list is cleared and not
        // handed back half filled.
        std::fill(categories.begin(), categories.end(), false);
    }
    return categories;
}

// nullopt means that the category has no orders. A category that has some, but whose orders this
// executive cannot give, yields a full-length list of false.
std::optional<std::vector<bool>> Executive::getOrders(int32_t category) const {
    const int32_t count = OrderCosts::getNumOrders(category);
    if (count == 0) return std::nullopt;
    const std::vector<bool> none(static_cast<size_t>(count), false);
    if (mKidnapped || !mMyCompany || !mMyCorp) return none;
    try {
        const auto depts = mMyCompany->getNetworkDepts();
        const int32_t budget =
            category == OC::HACKING ? mMyCompany->getNetworkCPs() : mMyCorp->howMuchCanISpend();
        std::optional<std::vector<bool>> orders = OrderCosts::getOrders(category, depts, budget);
        if (!orders) return none;
        std::vector<bool>& o = *orders;
        const int32_t first = OrderCosts::getFirstOrder(category);
        // set and get take the global order number and shift it to the category's list: if the
        // first order is 12, order 14 is entry 2.
        auto set = [&](int32_t orderNum, bool value) { o[static_cast<size_t>(orderNum - first)] = value; };
        auto get = [&](int32_t orderNum) { return static_cast<bool>(o[static_cast<size_t>(orderNum - first)]); };
        // The values set below replace the answer of OrderCosts::getOrders for those orders; PURGE
        // alone combines it with a further condition.
        switch (category) {
            case OC::CORPORATE:
                set(OC::BUILD_PRODUCT, mMyCorp->getNumIdeas() > 0);
                break;
            case OC::ADMIN:
                set(OC::SWAP_EXECS, mMyCorp->getNumExecs() >= 2);
                set(OC::MOVE_EXEC, mMyCorp->hasEmptyAdmin());
                break;
            case OC::HR: {
                const bool prospectSeen = numVisibleProspects(mMyCompany->getOwner()) > 0;
                set(OC::HIRE_PROSPECT, prospectSeen && mMyCorp->hasEmptyAdmin());
                set(OC::STEAL_EXEC, mMyCorp->hasEmptyAdmin());
                set(OC::FIND_PROSPECT, numExecsAvailable() > 0);
                break;
            }
            case OC::LEGAL:
                set(OC::SUE, mMyCorp->hasReadySuit());
                set(OC::LEGAL_DEFENSE, mMyCorp->isBeingSued());
                break;
            case OC::CRIMINAL:
                set(OC::PURGE, get(OC::PURGE) && mMyCorp->getNumDepts(CompanyConstants::SECURITY) >= 2);
                break;
            default:
                break;
        }
        return orders;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "Exception in getOrders(): " + platform::describe(e));
        return none;
    }
}

std::vector<bool> Executive::getAllOrders() const {
    std::vector<bool> all;
    all.reserve(OC::NUM_ORDERS);
    for (int32_t c = 0; c < OC::NUM_CATEGORIES; ++c) {
        const std::optional<std::vector<bool>> orders = getOrders(c);
        // The dereference relies on getNumOrders being above zero for every category in the loop.
        // getOrders gives full-length lists even when nothing is possible, so later categories
        // keep their offsets.
        all.insert(all.end(), orders->begin(), orders->end());
    }
    return all;
}

// ---- Persistence ---------------------------------------------------------------------------------------

void Executive::saveObjectLinks() {
    newObjectLinkTable();
    // restoreObjectLinks looks the ids up under these same two names.
    putLink("COMPANY", mMyCompany);
    putLink("CORP", mMyCorp);
}

void Executive::restoreObjectLinks() {
    restoreLinks(CNAME, DB, [&] {
        mMyCompany = RecordReader::resolveLink<Company>(getLinkID("COMPANY"), mMyCompany, CNAME, "COMPANY");
        mMyCorp = RecordReader::resolveLink<Corporation>(getLinkID("CORP"), mMyCorp, CNAME, "CORP");
    });
}

void Executive::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, 0, "Exception in write() ", [&] {
        io::SerialMgr& serial = io::SerialMgr::of(out);
        writeLinkBlock(out);
        out.writeUTF(mLastName);
        out.writeInt(mLevel);
        out.writeInt(mExperiencePts);
        out.writeInt(mSalary);
        out.writeBoolean(mKidnapped);
        out.writeBoolean(mBlackmailed);
        out.writeBoolean(mBribed);
        out.writeInt(mCoOptedTo);
        // The traits travel as a general vector of values, so read has to check the type of its
        // elements itself.
        auto traits = std::make_shared<platform::Vector>();
        for (const auto& t : mTraitList) traits->add(platform::Value(t));
        serial.writeToStream(out, platform::Value(traits), io::VRKSerialTypes::VECTOR);
        mVisibleTo.write(out);
        out.writeInt(mInactiveFor);
        serial.writeToStream(out, platform::Value(mResume), io::QLZSerialTypes::HISTORYSET);
        out.writeInt(mHireDate);
        out.writeInt(mType);
        out.writeInt(mPhotoIdx);
        out.writeInt(mNumOrders);
        out.writeInt(getID());
        // The résumé goes out a second time, after the id. read takes in both and keeps this later
        // one, so neither can be dropped on one side alone.
        HistoryRecords::write(out, *mResume);
    });
}

void Executive::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, DB, 0, "Exception in read() ", [&] {
        // The record carries ids and not pointers. The old pointers go first, and
        // restoreObjectLinks fills them in from the link table.
        mMyCompany = nullptr;
        mMyCorp = nullptr;
        readLinkBlock(in);
        mLastName = in.readUTF().value_or("");
        mLevel = in.readInt();
        mExperiencePts = in.readInt();
        mSalary = in.readInt();
        mKidnapped = in.readBoolean();
        mBlackmailed = in.readBoolean();
        SessionMgr* session = Mgr::getSessionMgr();
        const int32_t version = session ? session->getParameterInt("version") : BRIBED_VERSION;
        // A record below this version has no bribed flag, and reading one would shift the fields
        // that follow. Without a session the flag is taken to be present, as write puts it out.
        if (version >= BRIBED_VERSION) mBribed = in.readBoolean();
        mCoOptedTo = in.readInt();
        const auto list = RecordReader::readObject<platform::Vector>(in, "the trait list", false);
        // Gathered in a local list, which replaces mTraitList once the elements have been checked.
        std::vector<std::shared_ptr<Trait>> traits;
        for (const platform::Value& item : list->items()) {
            auto t = item.tryAs<Trait>();
            if (!t) RecordReader::fail(in, "the trait list holds <" + item.typeName() + ">");
            traits.push_back(std::move(t));
        }
        mTraitList = std::move(traits);
        mVisibleTo.read(in);
        mInactiveFor = in.readInt();
        mResume = RecordReader::readObject<HistorySet>(in, "the résumé", false);
        mHireDate = in.readInt();
        mType = in.readInt();
        mPhotoIdx = in.readInt();
        mNumOrders = in.readInt();
        setID(in.readInt());
        mResume = HistoryRecords::read(in, "the résumé");
    });
}

// ---- Generation and portraits ------------------------------------------------------------------------------

void Executive::claimPhoto() { PhotoTable::get().claim(*this); }

void Executive::releasePhoto() { PhotoTable::get().release(*this, mType, mPhotoIdx); }

void Executive::initPhotos() { PhotoTable::get().clear(); }

void Executive::setPhotoTaken(int32_t type, int32_t photoIdx) { PhotoTable::get().mark(type, photoIdx); }

// A type can serve as main trait while at least one of its portraits is free. A type outside the
// table gives false.
bool Executive::isTraitAvailable(int32_t type) {
    for (int32_t p = 0; p < NUM_PHOTOS; ++p)
        if (PhotoTable::inTable(type, p) && !PhotoTable::get().isTaken(type, p)) return true;
    return false;
}

int32_t Executive::numExecsAvailable() {
    int32_t free = 0;
    for (int32_t t = 0; t < NUM_TYPES; ++t)
        for (int32_t p = 0; p < NUM_PHOTOS; ++p)
            if (!PhotoTable::get().isTaken(t, p)) ++free;
    return free;
}

// A parameter the session lacks leaves its factor at the present value.
void Executive::readFromSessionMgr() {
    SessionMgr* session = Mgr::getSessionMgr();
    if (!session) return;
    if (session->hasParameter(XP_PARAM)) XP_FACTOR = session->getParameterInt(XP_PARAM);
    if (session->hasParameter(TRAIT_PCT_PARAM)) NEW_TRAIT_PCT = session->getParameterInt(TRAIT_PCT_PARAM);
    if (session->hasParameter(SALARY_PARAM)) SALARY_PER_LEVEL = session->getParameterInt(SALARY_PARAM);
}

bool Executive::shareTraits(const Executive& a, const Executive& b) {
    return std::any_of(b.mTraitList.begin(), b.mTraitList.end(),
                       [&](const auto& t) { return a.hasTrait(t->getTraitNum()); });
}

void Executive::removeExec(Executive* exec) {
    if (!exec) return;
    if (GameObjMgr* registry = Mgr::getGameObjMgr()) {
        // Only this executive leaves: another object under its id stays registered.
        if (registry->getObject(exec->getID()) == exec) registry->removeObject(exec->getID());
    }
    // The portrait is freed even when the executive was not registered, so a half-generated one
    // can be passed here too.
    exec->releasePhoto();
}

// Writes this executive out and reads it back, which gives a separate copy fixed at this moment
// while the original goes on changing.
std::shared_ptr<Executive> Executive::asRecorded() {
    io::SerialMgr* serial = Mgr::getSerialMgr();
    if (!serial) throw platform::IllegalStateException("no serializer to record an executive");
    const auto bytes = serial->writeToByteArray(*this);
    std::shared_ptr<Executive> copy;
    if (bytes) {
        // What is read in this block counts as sent by a peer; records that register themselves on
        // reading, as DiplomacyObject does, skip that step while the guard lives.
        const io::SerialMgr::PeerRead asFromAPeer;
        copy = serial->readFromByteArray(*bytes).tryAs<Executive>();
    }
    if (copy) return copy;
    VRK_DEBUG(CNAME, 0, "asRecorded(): executive " + std::to_string(getID()) + " was not recorded whole; it travels as it ends");
    // The fallback is this executive itself, so later changes show through. shared_from_this needs
    // a shared_ptr that owns it.
    return std::static_pointer_cast<Executive>(shared_from_this());
}

std::shared_ptr<Executive> Executive::generateExec(bool prospect) {
    auto exec = std::make_shared<Executive>();
    exec->init();
    try {
        QLZState* state = QLZState::current();
        const bool singlePlayer = !state || state->isSinglePlayer();
        const bool choosingCeos = selectingCeos();
        // exchange lets just the first generation load the session's factors; later ones find the
        // flag already set.
        if (!kInitialized.exchange(true)) readFromSessionMgr();

        exec->mLevel = 1;
        exec->mExperiencePts = 0;
        exec->mSalary = SALARY_PER_LEVEL.load();

        // The main trait: any trait for a prospect, any but GREEDY otherwise, among the types
        // with a free portrait.
        const int32_t numTypes = prospect ? NUM_TYPES : NUM_TYPES - 1;
        // Finding the lowest free type beforehand settles two things: generation stops early when
        // nothing is free, and the random draws below have something to fall back on.
        int32_t firstFree = NO_TRAIT;
        for (int32_t t = 0; t < numTypes && firstFree == NO_TRAIT; ++t)
            if (isTraitAvailable(t)) firstFree = t;
        if (firstFree == NO_TRAIT) {
            VRK_DEBUG(CNAME, 0, "generateExec(): no free portrait left; no executive generated");
            return nullptr;
        }
        int32_t type = NO_TRAIT;
        for (int32_t n = 0; n < MAX_PORTRAIT_DRAWS && type == NO_TRAIT; ++n) {
            // A roll of 1 to numTypes becomes type 0 to numTypes - 1. Unless a prospect is wanted,
            // the last type, GREEDY, is out of reach.
            const int32_t t = roll(numTypes) - 1;
            if (isTraitAvailable(t)) type = t;
        }
        if (type == NO_TRAIT) type = firstFree;
        exec->addTrait(type);
        exec->mType = type;

        // The portrait: a free one of the type, except while the players of a networked game
        // choose their CEOs, when each machine gives its own seat's portrait.
        const int32_t seat = Mgr::getPlayerMgr() ? Mgr::getPlayerMgr()->getMyPlayerIndex() : 0;
        int32_t photo = -1;
        // A seat outside the table, such as -1, falls through to the ordinary search.
        if (!singlePlayer && choosingCeos && PhotoTable::inTable(type, seat)) {
            photo = seat;
        } else {
            for (int32_t n = 0; n < MAX_PORTRAIT_DRAWS && photo < 0; ++n) {
                const int32_t p = roll(NUM_PHOTOS) - 1;
                if (!PhotoTable::get().isTaken(type, p)) photo = p;
            }
            // Runs when the draws found nothing and takes the lowest free portrait.
            for (int32_t p = 0; p < NUM_PHOTOS && photo < 0; ++p)
                if (!PhotoTable::get().isTaken(type, p)) photo = p;
        }
        exec->mPhotoIdx = photo;
        // Claimed before there is an id; holds accepts an executive without one, so the portrait
        // counts as taken from here on.
        exec->claimPhoto();

        exec->mVisibleTo.fill(false);
        // The name depends on type and portrait, so it follows both.
        exec->createName();

        GameObjMgr* registry = Mgr::getGameObjMgr();
        if (!registry || registry->addObject(exec.get()) == GameObjMgr::ERROR_CODE) {
            VRK_DEBUG(CNAME, 0, "generateExec(): the executive could not be registered");
            exec->releasePhoto();
            return nullptr;
        }
        return exec;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "Exception in generateExec(): " + platform::describe(e));
        removeExec(exec.get());
        return nullptr;
    }
}

// Gives either the full set or an empty list: giveUp removes the candidates made so far, which
// frees their ids and portraits.
std::vector<std::shared_ptr<Executive>> Executive::generateStarterSet() {
    std::vector<std::shared_ptr<Executive>> candidates;
    auto giveUp = [&](const std::string& why) {
        VRK_DEBUG(CNAME, 0, "generateStarterSet(): " + why + "; no starter set");
        for (const auto& c : candidates) removeExec(c.get());
        return std::vector<std::shared_ptr<Executive>>{};
    };

    for (int32_t i = 0; i < NUM_CANDIDATES; ++i) {
        // A new candidate has only its main trait, so it needs a free type that no earlier
        // candidate has.
        bool possible = false;
        // Checked before drawing, since otherwise the attempts below would be spent on executives
        // that could not fit.
        for (int32_t t = 0; t < GREEDY && !possible; ++t) {
            const bool taken = std::any_of(candidates.begin(), candidates.end(),
                                           [&](const auto& c) { return c->hasTrait(t); });
            possible = !taken && isTraitAvailable(t);
        }
        if (!possible) return giveUp("too few free portraits");
        std::shared_ptr<Executive> candidate;
        for (int32_t attempt = 0; attempt < MAX_CANDIDATE_ATTEMPTS && !candidate; ++attempt) {
            std::shared_ptr<Executive> drawn = generateExec(false);
            if (!drawn) return giveUp("no executive generated");
            const bool shares = std::any_of(candidates.begin(), candidates.end(),
                                            [&](const auto& c) { return shareTraits(*c, *drawn); });
            if (shares) {
                // Removed at once, so the portrait is free again for the next attempt.
                removeExec(drawn.get());
            } else {
                candidate = std::move(drawn);
            }
        }
        if (!candidate) return giveUp("no candidate without a shared trait");
        candidates.push_back(std::move(candidate));
    }

    SessionMgr* session = Mgr::getSessionMgr();
    int32_t level = session ? session->getParameterInt("ceo_level") : 1;
    if (level < 1 || level > MAX_LEVEL) {
        VRK_DEBUG(CNAME, 0, "generateStarterSet(): ceo_level " + std::to_string(level) + " taken as " +
                                std::to_string(std::clamp(level, 1, MAX_LEVEL)));
        // Out-of-range levels are pulled to the nearer bound: 0 becomes 1.
        level = std::clamp(level, 1, MAX_LEVEL);
    }
    try {
        for (const auto& c : candidates) {
            c->setLevel(level);
            // The test for shared traits is over by now, so two candidates may end up with the
            // same second trait.
            if (level >= SECOND_TRAIT_LEVEL) {
                // A second trait of the main traits' range that the candidate lacks.
                int32_t firstMissing = NO_TRAIT;
                // Counting down leaves the lowest missing trait: a candidate with 0 and 2 ends
                // with 1. It serves when the draws below find nothing new.
                for (int32_t t = NUM_TYPES - 1; t >= 0; --t)
                    if (!c->hasTrait(t)) firstMissing = t;
                int32_t trait = NO_TRAIT;
                for (int32_t n = 0; n < MAX_TRAIT_DRAWS && firstMissing != NO_TRAIT && trait == NO_TRAIT; ++n) {
                    const int32_t t = roll(NUM_TYPES) - 1;
                    if (!c->hasTrait(t)) trait = t;
                }
                if (trait == NO_TRAIT) trait = firstMissing;
                if (trait != NO_TRAIT) c->addTrait(trait);
            }
            c->setExperience(0);
            c->setVisibleToAll();
        }
    } catch (const std::exception& e) {
        return giveUp("Exception " + platform::describe(e));
    }
    return candidates;
}

// Climbs from the node to the root through the parent links and adds up the amounts of the
// executives who have the trait: WHIZ_KID at level 2 here and level 3 in the parent gives 10 + 15
// = 25. FRUGAL and ZORVANE count downwards, so their sum is negative. A null node gives 0.
int32_t Executive::traitInNetwork(int32_t trait, const Node* node) {
    int32_t bonus = 0;
    std::vector<const Node*> visited;
    for (const Node* n = node; n; n = n->parent) {
        // A saved tree whose parent links loop is walked once round.
        if (std::find(visited.begin(), visited.end(), n) != visited.end()) break;
        visited.push_back(n);
        const Company* company = n->comp;
        const Executive* exec = company ? company->getExecutive() : nullptr;
        // A node without a company, an executive or the trait adds nothing, but the climb goes on
        // to its parent.
        if (!exec || !exec->hasTrait(trait)) continue;
        const int32_t level = exec->getLevel();
        switch (trait) {
            case LAWYER:
            case SHADY:
            case WHIZ_KID: bonus += 5 * level; break;
            case BANKER: bonus += 2; break;
            case FRUGAL: bonus -= 2 * level; break;
            case SALESMAN: bonus += 2 * level; break;
            case ZORVANE: bonus -= 3 * level; break;
            case STALWART: bonus += 3 * level; break;
            default: break;
        }
    }
    return bonus;
}

}  // namespace vrk::ge
