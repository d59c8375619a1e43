/*
 * Keeps a company's departments, money, points, visibility and viruses, and works out its part of
 * a round. Built departments fill slots 0 to mNumDepts - 1 of a fixed table; buildDept appends at
 * the end and removeDept closes a gap with the last one. Building, replacing and removing
 * departments recompute the upkeep through calcUpkeep, and setCashFlow then fixes it in
 * mTurnUpkeep, the amount corpOperations charges. turnReset works in a set order: viruses,
 * availability of the slots, defence, productivity, upkeep, cash flow, kidnapping. In a record,
 * links to other objects travel either as ids or as nested records, and writeBody and readBody
 * share one field order.
 */
#include "vrk/ge/Company.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <unordered_set>
#include <utility>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistoryRecords.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerFlags.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Virus.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge {

using platform::Value;

namespace {
// Runs during static initialisation; the factory makes a bare Company, which readBody then fills.
const bool kCompanyRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::COMPANY, Company::CLASS_NAME,
                                                              [] { return std::make_shared<Company>(); }, 256);

void log(int level, const std::string& message) { VRK_DEBUG(Company::CNAME, level, message); }

// The phase of the corporation set-up, during which a company may stand without
// departments.
constexpr int32_t CORP_SETUP_PHASE = QLZPhases::CORP_SETUP;

// Publishes a headline through the game state; without one (a world outside a game) the
// news goes nowhere and that is logged.
void publish(const std::shared_ptr<Headline>& headline) {
    if (QLZState* state = QLZState::current()) {
        state->sendHeadline(headline);
    } else {
        log(1, "headline " + std::to_string(headline->mEventId) + " not published: no game state");
    }
}

// Without a player manager seat 0 stands in, so isMyCompany() then holds for companies of owner 0.
int32_t localPlayer() {
    const PlayerMgr* players = Mgr::getPlayerMgr();
    return players ? players->getMyPlayerIndex() : 0;
}

bool isDeptType(int32_t type) { return type >= 0 && type < CompanyConstants::NUM_DEPT_TYPES; }

// The entry of a per-type table; IndexOutOfBoundsException for a type that is none.
int32_t byType(const CompanyConstants::DeptTable& table, int32_t type) {
    if (!isDeptType(type)) throw platform::IndexOutOfBoundsException("department type " + std::to_string(type));
    return table[static_cast<size_t>(type)];
}

// Calls pre on every node of the subtree (node first, then its children in slot order) and
// post on every node after its children; each node is visited once, also in a damaged tree
// whose links come back to a node, and a tree deeper than a corporation's walks accept is
// refused (IllegalStateException).
template <class Pre, class Post>
void walkSubtree(Node* n, std::unordered_set<const Node*>& seen, Pre&& pre, Post&& post, int32_t depth = 0) {
    // The start node has depth 0. What pre has done to nodes visited before the exception stays
    // done.
    if (depth > Corporation::MAX_TREE_DEPTH)
        throw platform::IllegalStateException("network tree deeper than " + std::to_string(Corporation::MAX_TREE_DEPTH));
    // The node is marked before its children are visited, so a link leading back to it ends here
    // and the recursion terminates.
    if (!seen.insert(n).second) return;
    pre(*n);
    for (Node* child : n->next)
        if (child) walkSubtree(child, seen, pre, post, depth + 1);
    // Runs once the recursion has returned, so post sees a node whose descendants have already
    // been through pre.
    post(*n);
}

// The walk for queries: no post step and its own set of seen nodes. The const_cast only fits the
// shared walker's signature, so callbacks passed here must not change the nodes.
template <class Pre>
void walkSubtree(const Node* n, Pre&& pre) {
    if (!n) throw platform::NullPointerException("the company is in no network");
    std::unordered_set<const Node*> seen;
    walkSubtree(const_cast<Node*>(n), seen, [&](Node& node) { pre(node); }, [](Node&) {});
}

// Narrow record fields: a value that does not fit is written as the nearest value that
// does, and the saturation is logged, so it never wraps into a different value.
int32_t saturate(int32_t value, int32_t low, int32_t high, const char* field, int bits) {
    // Example: 130 ideas in an 8-bit field are written as 127, where plain narrowing would come
    // back as -126.
    if (value >= low && value <= high) return value;
    const int32_t written = std::clamp(value, low, high);
    log(1, std::string("write(): ") + field + " = " + std::to_string(value) + " does not fit in " + std::to_string(bits) +
               " bits; written as " + std::to_string(written));
    return written;
}

void writeInt8(io::VRKDataOutputStream& out, int32_t value, const char* field) {
    out.writeByte(saturate(value, std::numeric_limits<int8_t>::min(), std::numeric_limits<int8_t>::max(), field, 8));
}

void writeInt16(io::VRKDataOutputStream& out, int32_t value, const char* field) {
    out.writeShort(saturate(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), field, 16));
}

// Only readBody asks for this, to choose the width of the quality fields. Without a session the
// wide format is assumed, which is the one writeBody produces.
int32_t recordVersion() {
    SessionMgr* session = Mgr::getSessionMgr();
    return session ? session->getParameterInt("version") : Company::INT_QUALITY_VERSION;
}
}  // namespace

// ---- Construction, registration, links ------------------------------------------------------

Company::Company() : mDepts(emptyDepts()), mHistorySet(std::make_shared<HistorySet>()) {}

Company::~Company() = default;

// Fills every slot with a Dept, so the rest of the class can dereference slots without a null
// check. Unlike init(), it does not enter the departments in the registry.
Company::DeptArray Company::emptyDepts() {
    DeptArray depts;
    for (auto& d : depts) {
        d = std::make_shared<Dept>();
        d->init();
        d->mCompany = this;
    }
    return depts;
}

// The constructor alone leaves the departments unregistered; init() registers them and sets the
// starting values.
std::shared_ptr<Company> Company::generateCompany() {
    auto company = std::make_shared<Company>();
    company->init();
    return company;
}

std::string Company::toString() const { return CNAME; }

// An entry is removed only when the registry holds this very object under the id. A second object
// with the same id, put there by reregister(), therefore keeps its entry when this one leaves.
void Company::unregister() {
    GameObjMgr* registry = Mgr::getGameObjMgr();
    if (!registry) return;
    for (const auto& d : mDepts)
        if (d && registry->getObject(d->getID()) == d.get()) registry->removeObject(d->getID());
    if (registry->getObject(getID()) == this) registry->removeObject(getID());
}

// Puts this company and its departments under their ids in place of whatever stands there. A
// missing registry is an error here, whereas unregister() has nothing to do then.
void Company::reregister() {
    GameObjMgr* registry = Mgr::getGameObjMgr();
    if (!registry) throw platform::IllegalStateException("no game-object registry");
    registry->replaceObject(this);
    for (const auto& d : mDepts)
        if (d) registry->replaceObject(d.get());
}

// Returns the company to its starting state with new, registered departments. A failure is logged
// and not passed on; the fields that were not reached by then keep their former values.
void Company::init() {
    try {
        GameObjectImpl::init();
        GameObjMgr* registry = Mgr::getGameObjMgr();
        for (auto& slotDept : mDepts) {
            auto d = std::make_shared<Dept>();
            registry->addObject(d.get());
            d->init();
            d->mCompany = this;
            slotDept = std::move(d);
        }
        mHistorySet = std::make_shared<HistorySet>();
        mHistorySet->init();
        mMyNode = nullptr;
        mMyCorp = nullptr;
        mVisibleTo.fill(false);
        mInfilComp.fill(false);
        mInfilGuards.fill(false);
        mEventFlags.fill(false);
        mExec = nullptr;
        mReceivedExec.reset();
        mUpkeep = 0;
        mTurnUpkeep = 0;
        mProductQuality = 0;
        mLegalPts = 0;
        mHackingPts = 0;
        mNumDepts = 0;
        mHQ = false;
        // -1 equals no seat number, so the loop in resetVisibility() finds no owner to show the
        // company to.
        mOwner = -1;
        mName.clear();
        mCash = 0;
        mNumIdeas = 0;
        mIdeasForSale = 0;
        mAdCampaign = false;
        mLegalScrutiny = false;
        mLockdown = false;
        mSecurePwds = false;
        mSecForces = 0;
        mBodyguards = 0;
        mExecDefense = 0;
        mCashFlow = 0;
        mFirewall.reset();
        mSourceReleased = false;
        mQALabs = 0;
        mProductivityMod = 0;
        mIsBeingSued = false;
        mSlotNum = -1;
    } catch (const std::exception& e) {
        log(1, "Exception in Company():" + platform::describe(e));
    }
}

int32_t Company::getSerialType() const { return io::QLZSerialTypes::COMPANY; }

// Stores the ids of the linked objects under four names, which must stay the same as those
// restoreObjectLinks() asks for. A company with a link table is written with ids in place of
// nested departments and executive.
void Company::saveObjectLinks() {
    newObjectLinkTable();
    putLinks("DEPTS", mDepts);
    putLink("EXEC", mExec);
    putLink("NODE", mMyNode);
    putLink("CORP", mMyCorp);
}

void Company::restoreObjectLinks() {
    // A damaged link table is bad input: its failures are always logged.
    restoreLinks(CNAME, true, [&] {
        const std::vector<int32_t> ids = getLinkIDs("DEPTS", MAX_DEPTS);
        // Works on a copy, so that a duplicate found below leaves the present slots untouched.
        DeptArray depts = mDepts;
        for (int32_t i = MAX_DEPTS - 1; i >= 0; --i) {
            const int32_t id = ids[static_cast<size_t>(i)];
            Dept* d = id == NO_ID ? nullptr : lookUp<Dept>(id);
            if (!d) {
                log(0, "restoreObjectLinks(): department id " + std::to_string(id) + " of slot " + std::to_string(i) +
                           " names no department; the slot keeps its department");
                continue;
            }
            // The lookup gives a plain pointer; the slot needs a share in the ownership, taken
            // from the department itself.
            depts[static_cast<size_t>(i)] = std::static_pointer_cast<Dept>(d->shared_from_this());
        }
        // Slots must hold distinct objects, because resetting or filling one slot would otherwise
        // change another as well. The check also catches a slot that kept its department while a
        // different slot's id names that same one.
        for (size_t i = 0; i < depts.size(); ++i)
            for (size_t j = i + 1; j < depts.size(); ++j)
                if (depts[i] == depts[j])
                    throw platform::IllegalArgumentException("department " + std::to_string(depts[i]->getID()) +
                                                             " stands in two slots");
        mDepts = std::move(depts);
        mExec = RecordReader::resolveLink<Executive>(getLinkID("EXEC"), mExec, CNAME, "EXEC");
        mMyNode = RecordReader::resolveLink<Node>(getLinkID("NODE"), mMyNode, CNAME, "NODE");
        mMyCorp = RecordReader::resolveLink<Corporation>(getLinkID("CORP"), mMyCorp, CNAME, "CORP");
    });
}

// ---- Record ------------------------------------------------------------------------------------

void Company::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, true, DEBUG_LEVEL, "Exception in write()", [&] { writeBody(out); });
}

void Company::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, true, DEBUG_LEVEL, "Exception in read() ", [&] { readBody(in); });
}

// The fields carry no names or tags, so their order and widths must match readBody exactly; a
// change here needs the same change there.
void Company::writeBody(io::VRKDataOutputStream& out) {
    io::SerialMgr& serial = io::SerialMgr::of(out);
    // Decides between ids and nested records. The reader makes the same choice from the result of
    // readLinkBlock.
    const bool linked = hasObjectLinks();
    writeLinkBlock(out);
    if (!linked) {
        auto depts = std::make_shared<platform::ObjectArray>(Dept::CLASS_NAME, MAX_DEPTS);
        for (int32_t i = 0; i < MAX_DEPTS; ++i) (*depts)[i] = mDepts[static_cast<size_t>(i)];
        serial.writeToStream(out, Value(depts), io::QLZSerialTypes::DEPT_ARRAY);
        // The flag tells the reader whether an executive record follows; the firewall further down
        // is handled in the same way.
        out.writeBoolean(mExec != nullptr);
        if (mExec) serial.writeToStream(out, Value(mExec->shared_from_this()), io::QLZSerialTypes::EXECUTIVE);
    }
    out.writeUTF(mName);
    writeInt8(out, mNumDepts, "mNumDepts");
    writeInt16(out, mUpkeep, "mUpkeep");
    writeInt16(out, mTurnUpkeep, "mTurnUpkeep");
    out.writeInt(mProductQuality);
    out.writeInt(mEffectiveQuality);
    writeInt16(out, mProductTiles, "mProductTiles");
    writeInt16(out, mLegalPts, "mLegalPts");
    writeInt16(out, mHackingPts, "mHackingPts");
    out.writeBoolean(mHQ);
    writeInt8(out, mOwner, "mOwner");
    writeInt8(out, mY, "mY");
    writeInt8(out, mX, "mX");
    out.writeInt(mCash);
    writeInt8(out, mNumIdeas, "mNumIdeas");
    writeInt8(out, mIdeasForSale, "mIdeasForSale");
    writeInt8(out, mType, "mType");
    serial.writeToStream(out, Value(mHistorySet), io::QLZSerialTypes::HISTORYSET);
    out.writeBoolean(mAdCampaign);
    out.writeBoolean(mLegalScrutiny);
    out.writeBoolean(mLockdown);
    out.writeBoolean(mSecurePwds);
    writeInt8(out, mDefensePct, "mDefensePct");
    mVisibleTo.write(out);
    mInfilComp.write(out);
    mInfilGuards.write(out);
    writeInt8(out, mSecForces, "mSecForces");
    writeInt8(out, mBodyguards, "mBodyguards");
    writeInt8(out, mExecDefense, "mExecDefense");
    writeInt16(out, mCashFlow, "mCashFlow");
    out.writeBoolean(mFirewall != nullptr);
    if (mFirewall) serial.writeToStream(out, Value(mFirewall), io::QLZSerialTypes::FIRE_WALL);
    auto flags = std::make_shared<platform::BooleanArray>(NUM_EVENT_FLAGS);
    for (int32_t i = 0; i < NUM_EVENT_FLAGS; ++i) (*flags)[i] = mEventFlags[static_cast<size_t>(i)];
    serial.writeToStream(out, Value(flags), io::VRKSerialTypes::BOOLEAN_ARRAY);
    out.writeBoolean(mSourceReleased);
    writeInt8(out, mQALabs, "mQALabs");
    out.writeInt(mProductivityMod);
    out.writeBoolean(mIsBeingSued);
    out.writeInt(mSlotNum);
    out.writeInt(getID());
    // Second copy of the history, after the one written as a HistorySet object; readBody keeps
    // this one.
    HistoryRecords::write(out, *mHistorySet);
}

// Reads in exactly the order of writeBody. Most fields are stored as they arrive, while the nested
// departments are gathered in a local array and stored only when every slot is filled.
void Company::readBody(io::VRKDataInputStream& in) {
    // With a link block the departments, executive, node and corporation are left as they are;
    // restoreObjectLinks() sets them from the ids.
    if (!readLinkBlock(in)) {
        const auto array = RecordReader::readArray<platform::ObjectArray>(in, "the department array", MAX_DEPTS);
        DeptArray depts;
        for (int32_t i = 0; i < MAX_DEPTS; ++i) {
            depts[static_cast<size_t>(i)] = std::dynamic_pointer_cast<Dept>((*array)[i]);
            if (!depts[static_cast<size_t>(i)])
                RecordReader::fail(in, "slot " + std::to_string(i) + " of the department array holds no department");
        }
        std::shared_ptr<Executive> exec;
        if (in.readBoolean()) exec = RecordReader::readObject<Executive>(in, "the executive", false);
        mDepts = std::move(depts);
        // Nested departments come without a link to their owner, so it is set here.
        for (auto& d : mDepts) d->mCompany = this;
        mExec = exec.get();
        // mExec is a plain pointer that owns nothing. Holding the received executive here keeps
        // that pointer valid.
        mReceivedExec = std::move(exec);
        // The nested form carries neither node nor corporation, and links from before the read
        // would not belong to the company just received.
        mMyNode = nullptr;
        mMyCorp = nullptr;
    }
    mName = in.readUTF().value_or("");
    const int32_t numDepts = in.readByte();
    // Checked before it is stored, because mNumDepts bounds the loops over the slots, and slot()
    // throws for an index past the table.
    if (numDepts < 0 || numDepts > MAX_DEPTS)
        RecordReader::fail(in, "the company holds " + std::to_string(numDepts) + " departments");
    mNumDepts = numDepts;
    mUpkeep = in.readShort();
    mTurnUpkeep = in.readShort();
    if (recordVersion() < INT_QUALITY_VERSION) {
        // Older records: int16 qualities, whose negative values stood for values above
        // 32767.
        const auto quality = [&] {
            int32_t q = in.readShort();
            return q < 0 ? q + 32767 : q;
        };
        mProductQuality = quality();
        mEffectiveQuality = quality();
    } else {
        mProductQuality = in.readInt();
        mEffectiveQuality = in.readInt();
    }
    mProductTiles = in.readShort();
    mLegalPts = in.readShort();
    mHackingPts = in.readShort();
    mHQ = in.readBoolean();
    mOwner = in.readByte();
    mY = in.readByte();
    mX = in.readByte();
    mCash = in.readInt();
    mNumIdeas = in.readByte();
    mIdeasForSale = in.readByte();
    mType = in.readByte();
    // The history travels again as bare records below; those are the ones kept.
    RecordReader::readObject<HistorySet>(in, "the history set", true);
    mAdCampaign = in.readBoolean();
    mLegalScrutiny = in.readBoolean();
    mLockdown = in.readBoolean();
    mSecurePwds = in.readBoolean();
    mDefensePct = in.readByte();
    mVisibleTo.read(in);
    mInfilComp.read(in);
    mInfilGuards.read(in);
    mSecForces = in.readByte();
    mBodyguards = in.readByte();
    mExecDefense = in.readByte();
    mCashFlow = in.readShort();
    if (in.readBoolean()) mFirewall = RecordReader::readObject<Firewall>(in, "the firewall", false);
    const auto flags = RecordReader::readArray<platform::BooleanArray>(in, "the event flags", NUM_EVENT_FLAGS);
    for (int32_t i = 0; i < NUM_EVENT_FLAGS; ++i) mEventFlags[static_cast<size_t>(i)] = (*flags)[i];
    mSourceReleased = in.readBoolean();
    mQALabs = in.readByte();
    mProductivityMod = in.readInt();
    mIsBeingSued = in.readBoolean();
    mSlotNum = in.readInt();
    setID(in.readInt());
    mHistorySet = HistoryRecords::read(in, "the history");
}

// ---- Department queries ------------------------------------------------------------------------

Dept& Company::slot(int32_t i) const {
    // The bound is the table size, not the number of built departments, so empty slots can be
    // reached too. The method is const yet gives out a changeable Dept, since the table holds
    // pointers.
    if (i < 0 || i >= MAX_DEPTS) throw platform::IndexOutOfBoundsException("department slot " + std::to_string(i));
    return *mDepts[static_cast<size_t>(i)];
}

// Empties the department in place: the Dept object stays in its slot, so pointers to it remain
// valid. The link to the company is set again after init().
void Company::resetSlot(int32_t i) {
    Dept& d = slot(i);
    d.init();
    d.mCompany = this;
}

// Looks through the whole table, whereas getNumDepts() without a type gives the number of built
// departments.
int32_t Company::getNumDepts(int32_t type) const {
    return static_cast<int32_t>(std::count_if(mDepts.begin(), mDepts.end(), [&](const auto& d) { return d->mType == type; }));
}

std::array<int32_t, Company::MAX_DEPTS> Company::getDepts() const {
    std::array<int32_t, MAX_DEPTS> types{};
    for (size_t i = 0; i < types.size(); ++i) types[i] = mDepts[i]->mType;
    return types;
}

// Asks only for the used mark. countFree below also leaves out departments that are inactive, so
// the two can differ for a department put out of action during the round.
int32_t Company::getUnusedDepts(int32_t type) const {
    return static_cast<int32_t>(
        std::count_if(mDepts.begin(), mDepts.end(), [&](const auto& d) { return d->mType == type && !d->mUsed; }));
}

namespace {
// A free department is of the type, not used and not inactive. An injunction set during the round
// therefore lowers the count at once, without waiting for turnReset().
int32_t countFree(const std::array<std::shared_ptr<Dept>, CompanyConstants::MAX_DEPTS>& depts, int32_t type) {
    return static_cast<int32_t>(std::count_if(depts.begin(), depts.end(), [&](const auto& d) {
        return d->mType == type && !d->mUsed && d->mInactiveFor <= 0;
    }));
}
}  // namespace

int32_t Company::getNumProducts() const { return countFree(mDepts, PRODUCT); }

// Two free product departments give a radius of 2, or 4 during an ad campaign. With none the
// result is -1, never 0, so a caller can tell no radius from a small one.
int32_t Company::getProductRadius() const {
    int32_t radius = getNumProducts();
    if (mAdCampaign) radius *= 2;
    return radius == 0 ? -1 : radius;
}

int32_t Company::getUnusedMarketing() const { return countFree(mDepts, MARKETING); }

int32_t Company::getUnusedRnD() const { return countFree(mDepts, RES_AND_DEV); }

int32_t Company::getDeptUpkeep(int32_t i) const { return slot(i).mUpkeep; }

// A slot that is not built, or an index outside the table, gives NO_DEPT instead of an exception;
// getDeptAt() answers null for the same cases.
int32_t Company::getDeptTypeAt(int32_t i) const { return i >= 0 && i < mNumDepts ? slot(i).mType : NO_DEPT; }

Dept* Company::getDeptAt(int32_t i) const { return i >= 0 && i < mNumDepts ? &slot(i) : nullptr; }

bool Company::hasAdmin() const { return getNumDepts(ADMIN) > 0; }

// A company has at most one administration department, however much room is left.
bool Company::canAddDept(int32_t type) const { return canExpand() && !(type == ADMIN && hasAdmin()); }

// The alternative price applies as soon as one department of the type is built. A type outside the
// tables fails in byType.
int32_t Company::costOfNewDept(int32_t type) const {
    for (int32_t i = 0; i < mNumDepts; ++i)
        if (slot(i).mType == type) return byType(ALT_PRICE, type);
    return byType(PRICE, type);
}

// An index past the table counts as used, so a caller may run over the end; a negative one still
// throws in slot().
bool Company::isDeptUsed(int32_t i) const { return i >= MAX_DEPTS || slot(i).mUsed; }

// Answers from the flags set by turnReset(), not from mInactiveFor. A department hit during the
// round thus counts as active here until the next reset, unless setEventFlag() changes its flag.
bool Company::isDeptInactive(int32_t i) const {
    if (i >= MAX_DEPTS) return true;
    if (i < 0) throw platform::IndexOutOfBoundsException("department slot " + std::to_string(i));
    return mEventFlags[static_cast<size_t>(i)];
}

int32_t Company::indexOf(int32_t deptId) const {
    for (int32_t i = 0; i < MAX_DEPTS; ++i)
        if (slot(i).getID() == deptId) return i;
    return -1;
}

// On equal upkeep the lowest slot wins; -1 means that nothing is built.
int32_t Company::getHighestUpkeepIdx() const {
    int32_t best = -1;
    for (int32_t i = 0; i < mNumDepts; ++i)
        if (best < 0 || slot(i).mUpkeep > slot(best).mUpkeep) best = i;
    return best;
}

void Company::setEventFlag(int32_t i, bool b) {
    if (i < 0 || i >= NUM_EVENT_FLAGS) throw platform::IndexOutOfBoundsException("event flag " + std::to_string(i));
    mEventFlags[static_cast<size_t>(i)] = b;
}

void Company::setDeptUsed(int32_t i, bool b) { slot(i).mUsed = b; }

// Marks only the first unused department of the type, so one call spends one department. Nothing
// happens when none is left.
void Company::setDeptTypeUsed(int32_t type) {
    for (auto& d : mDepts) {
        if (d->mType == type && !d->mUsed) {
            d->mUsed = true;
            return;
        }
    }
}

// Frees the built departments, also those that turnReset() had marked because they are inactive;
// countFree still leaves those out through mInactiveFor.
void Company::resetDepts() {
    for (int32_t i = 0; i < mNumDepts; ++i) slot(i).mUsed = false;
}

// With 4, the next four calls of turnReset() count down 4, 3, 2, 1 and keep the department out,
// and the fifth frees it if nothing else has struck it.
void Company::setInjunction() {
    for (auto& d : mDepts)
        if (d->mType == PRODUCT) d->mInactiveFor = 4;
}

// An idea for sale counts in both numbers, so removeIdea() must be called with the same flag for
// the two to stay in step.
void Company::addIdea(bool forSale) {
    mNumIdeas += 1;
    if (forSale) mIdeasForSale += 1;
}

void Company::removeIdea(bool forSale) {
    mNumIdeas -= 1;
    if (forSale) mIdeasForSale -= 1;
}

// ---- Legal flags ---------------------------------------------------------------------------------

bool Company::isResearchingSuit(int32_t i) const { return slot(i).mResearchingSuit; }

// Ignored for a department that is not LEGAL. The target is stored also when the research is
// switched off. The three legal actions share the one mTargetId, so a new action replaces the
// target of the previous one.
void Company::setResearching(int32_t i, int32_t target, bool b) {
    Dept& d = slot(i);
    if (d.mType != LEGAL) return;
    d.setResearchSuit(b);
    d.mTargetId = target;
}

void Company::setScrutinizing(int32_t i, int32_t target, bool b) {
    Dept& d = slot(i);
    if (d.mType != LEGAL) return;
    d.setScrutiny(b);
    d.mTargetId = target;
}

void Company::setDefending(int32_t i, int32_t target, bool b) {
    Dept& d = slot(i);
    if (d.mType != LEGAL) return;
    d.setResearchDefense(b);
    d.mTargetId = target;
}

void Company::clearLegalFlags(int32_t i) {
    Dept& d = slot(i);
    if (d.mType != LEGAL) return;
    d.clearLegalFlags();
}

void Company::setSourceReleased(bool b) {
    mSourceReleased = b;
    // The flag cannot be raised without a free product department. getNumProducts() leaves out
    // used and inactive ones, so their state at the time of the call matters.
    if (getNumProducts() == 0) mSourceReleased = false;
}

// ---- Visibility ------------------------------------------------------------------------------------

bool Company::isVisibleTo(int32_t p) const {
    // Infiltrated computers reveal the company as well, and resetVisibility() does not take that
    // away. The seat check comes first, so a number that is no seat gives false.
    return PlayerFlags::isSeat(p) && (mVisibleTo.get(p) || mInfilComp.get(p));
}

void Company::setVisibleTo(int32_t p) {
    if (PlayerFlags::isSeat(p)) mVisibleTo.set(p, true);
}

bool Company::isInfilComp(int32_t p) const { return PlayerFlags::isSeat(p) && mInfilComp.get(p); }

void Company::setInfilComp(int32_t p) {
    if (PlayerFlags::isSeat(p)) mInfilComp.set(p, true);
}

bool Company::isInfilGuards(int32_t p) const { return PlayerFlags::isSeat(p) && mInfilGuards.get(p); }

void Company::setInfilGuards(int32_t p) {
    if (PlayerFlags::isSeat(p)) mInfilGuards.set(p, true);
}

void Company::resetVisibility() {
    // Every seat is written, so what setVisibleTo() or setVisibleToAll() granted earlier is lost,
    // also when buildDept() calls this. The two infiltration sets stay. A start-up is shown to
    // everyone.
    for (int32_t p = 0; p < PlayerFlags::SIZE; ++p) mVisibleTo.set(p, p == mOwner || mOwner == Corporation::STARTUP);
    const SessionMgr* session = Mgr::getSessionMgr();
    // The see_all parameter opens the company to the local seat only, on top of the rule above.
    if (session && session->getParameterBoolean("see_all")) setVisibleTo(localPlayer());
}

void Company::setVisibleToAll() { mVisibleTo.fill(true); }

bool Company::isMyCompany() const { return mOwner == localPlayer(); }

// ---- Headquarters and appearance ---------------------------------------------------------------

void Company::setHQ(bool b) {
    mHQ = b;
    // A company that stops being the headquarters keeps its name and slot number until setName()
    // changes them.
    if (!b) return;
    if (!mMyCorp) throw platform::NullPointerException("setHQ(): the company has no corporation");
    mName = mMyCorp->getTicker() + " HQ";
    mSlotNum = 0;
}

void Company::setName(const std::string& name, int32_t slotNum) {
    mName = name;
    mSlotNum = slotNum;
}

int32_t Company::getSkin() const { return QLZState::get().getSkin(mOwner); }

// ---- Network walks ---------------------------------------------------------------------------------

std::array<int32_t, Company::NUM_DEPT_TYPES> Company::getNetworkDepts(const Node* n) {
    std::array<int32_t, NUM_DEPT_TYPES> counts{};
    // One pass over each company's departments: this runs for every company of a network
    // many times in each computer player's turn.
    walkSubtree(n, [&](Node& node) {
        // Skips only the count for a node without a company; the walk still goes on to its
        // children.
        if (!node.comp) return;
        for (const auto& d : node.comp->mDepts)
            if (!d->mUsed && d->mType >= 0 && d->mType < NUM_DEPT_TYPES) ++counts[static_cast<size_t>(d->mType)];
    });
    return counts;
}

// The result is the highest value in the subtree, not the sum: with start 0 and companies holding
// 40, 120 and 80 points it is 120.
int32_t Company::getNetworkCPs(const Node* n, int32_t start) {
    int32_t most = start;
    walkSubtree(n, [&](Node& node) {
        if (node.comp) most = std::max(most, node.comp->getHackingPts());
    });
    return most;
}

int32_t Company::getNumNetworkDepts(const Node* n) {
    int32_t total = 0;
    walkSubtree(n, [&](Node& node) {
        if (node.comp) total += node.comp->getNumDepts();
    });
    return total;
}

// Checks for null itself, because it calls the general walker directly and not the query form that
// does so.
void Company::setNetworkOwner(Node* n, int32_t owner) {
    if (!n) throw platform::NullPointerException("the company is in no network");
    std::unordered_set<const Node*> seen;
    walkSubtree(
        n, seen,
        [&](Node& node) {
            if (node.comp) node.comp->setOwner(owner);
        },
        [](Node& node) { node.redrawConnections(); });
}

// Outside a network this throws, as do getNetworkCPs() and setNetworkOwner(); getNumNetworkDepts()
// falls back on the company's own count.
std::array<int32_t, Company::NUM_DEPT_TYPES> Company::getNetworkDepts() const { return getNetworkDepts(mMyNode); }

int32_t Company::getNetworkCPs() const { return getNetworkCPs(mMyNode, 0); }

int32_t Company::getNumNetworkDepts() const { return mMyNode ? getNumNetworkDepts(mMyNode) : mNumDepts; }

void Company::setNetworkOwner(int32_t owner) { setNetworkOwner(mMyNode, owner); }

// Start-ups and companies outside a network count as having no children. A failure in the node's
// walk is logged and also gives 0, so callers cannot tell the two apart.
int32_t Company::getTotalChildren() const {
    try {
        return !mMyNode || mOwner == Corporation::STARTUP ? 0 : mMyNode->getTotalChildren();
    } catch (const std::exception& e) {
        log(1, "Exception in getTotalChildren():" + platform::describe(e));
        return 0;
    }
}

int32_t Company::getNumChildren() const {
    try {
        return !mMyNode || mOwner == Corporation::STARTUP ? 0 : mMyNode->getNumChildren();
    } catch (const std::exception& e) {
        log(1, "Exception in getNumChildren():" + platform::describe(e));
        return 0;
    }
}

// This company comes first in the list; without a node it is the only entry.
std::vector<Company*> Company::getBranch() {
    std::vector<Company*> branch{this};
    if (mMyNode) mMyNode->getChildComps(branch);
    return branch;
}

// ---- Executive --------------------------------------------------------------------------------------

bool Company::canPlaceExec() const { return !mExec && hasAdmin(); }

Executive* Company::getNearestExecutive() const {
    // Outside a network the answer is null, even for a company with an executive of its own.
    if (!mMyNode) return nullptr;
    if (mExec) return mExec;
    // The search goes upwards only, from parent to parent, and never into children or siblings.
    // The set ends it if damaged parent links form a ring.
    std::unordered_set<const Node*> seen{mMyNode};
    for (const Node* n = mMyNode->parent; n && seen.insert(n).second; n = n->parent)
        if (n->comp && n->comp->getExecutive()) return n->comp->getExecutive();
    return nullptr;
}

// Only the links are set here. The salary enters mUpkeep at the next calcUpkeep(), and an
// executive already in place is not detached, which is why canPlaceExec() asks for an empty post.
void Company::addExecutive(Executive* e) {
    if (!e) throw platform::NullPointerException("addExecutive(): no executive");
    mExec = e;
    e->setCompany(this);
    e->setCorp(mMyCorp);
    e->resetNumOrders();
}

// Cuts the link on both sides. The executive's link to the corporation stays, and the salary
// leaves mUpkeep only at the next calcUpkeep().
void Company::removeExecutive() {
    if (!mExec) return;
    mExec->setCompany(nullptr);
    mExec = nullptr;
}

// ---- Building, replacing and removing departments -------------------------------------------------

void Company::calcType(int32_t type) {
    // Sorts the departments into three families by ranges of type numbers, so the constants of a
    // family must stay adjacent and in this order.
    int32_t product = 0, admin = 0, special = 0;
    for (const auto& d : mDepts) {
        if (d->mType >= PRODUCT && d->mType <= RES_AND_DEV) ++product;
        else if (d->mType >= ADMIN && d->mType <= ACQUISITIONS) ++admin;
        else if (d->mType >= LEGAL && d->mType <= COMPUTER_CORE) ++special;
    }
    // A family must outnumber both others to set the type. On a tie the given type decides: one
    // product and one new administration department make an ADMIN_TYPE company. If that type
    // belongs to no family either, mType stays.
    if (special > product && special > admin) mType = SPECIAL_TYPE;
    else if (product > special && product > admin) mType = PRODUCT_TYPE;
    else if (admin > special && admin > product) mType = ADMIN_TYPE;
    else if (type >= PRODUCT && type <= RES_AND_DEV) mType = PRODUCT_TYPE;
    else if (type >= ADMIN && type <= ACQUISITIONS) mType = ADMIN_TYPE;
    else if (type >= LEGAL && type <= COMPUTER_CORE) mType = SPECIAL_TYPE;
}

// The shared frame of both addDept() forms: fill prepares the first free slot, and the department
// counts as built only when mNumDepts goes up afterwards. False means that the company is
// unchanged.
template <class Fill>
bool Company::buildDept(int32_t type, Fill&& fill) {
    if (!canAddDept(type)) return false;
    const int32_t at = mNumDepts;
    // Saved because fill may change these three before it fails; upkeep and visibility are touched
    // only after it has succeeded.
    const int32_t oldType = mType, oldQuality = mProductQuality, oldEffective = mEffectiveQuality;
    // fill receives this pointer by reference and moves it on, so the log names the step that was
    // under way when an exception came.
    const char* step = "start";
    try {
        fill(slot(at), step);
        step = "finish";
        mNumDepts += 1;
    } catch (const std::exception& e) {
        log(1, "Exception in addDept():" + platform::describe(e) + " - " + step);
        // Nothing was built: the slot and the company are as they were.
        resetSlot(at);
        mType = oldType;
        mProductQuality = oldQuality;
        mEffectiveQuality = oldEffective;
        return false;
    }
    // A second block, because the department now stands: a failure here is logged, but the build
    // is not undone and the result is still true.
    try {
        calcUpkeep();
        resetVisibility();
    } catch (const std::exception& e) {
        log(1, "Exception in addDept():" + platform::describe(e) + " - " + step);
    }
    return true;
}

bool Company::addDept(int32_t type) {
    if (!isDeptType(type)) {
        log(1, "addDept(): " + std::to_string(type) + " is no department type");
        return false;
    }
    return buildDept(type, [&](Dept& d, const char*& step) {
        // Set before calcType(), so the new department is counted in its own family.
        d.mType = type;
        d.mUsed = false;
        step = "calcType";
        calcType(type);
        step = "quality";
        if (type == PRODUCT) {
            adjustQuality(BASE_QUALITY);
            d.mQuality = BASE_QUALITY;
            // For a product department mTargetId is a mark of newness, not a company. The first
            // decrementQuality() only clears it, and boostProductQuality() passes over the
            // department until then.
            d.mTargetId = 1;
        }
    });
}

bool Company::addDept(const Dept& d) {
    if (!isDeptType(d.mType)) {
        log(1, "addDept(): a department of type " + std::to_string(d.mType) + " cannot be taken over");
        return false;
    }
    // The company type is not recomputed for a department taken over.
    return buildDept(d.mType, [&](Dept& mine, const char*&) {
        mine.copy(d);
        // Set after the copy, so the department belongs to this company whatever the source
        // carried. Its quality comes along: a product department of quality 70 raises the
        // company's quality by 70, not by BASE_QUALITY.
        mine.mCompany = this;
        if (mine.mType == PRODUCT) adjustQuality(mine.mQuality);
    });
}

bool Company::replaceDept(int32_t type, int32_t at) {
    // An index outside the table throws here; an empty slot inside it is logged and refused below.
    Dept& d = slot(at);
    if (!isDeptType(type) || at >= mNumDepts) {
        log(1, "replaceDept(): no department of type " + std::to_string(type) + " in place of slot " + std::to_string(at));
        return false;
    }
    if (type == ADMIN && hasAdmin()) return false;
    // The old product's share leaves the totals before the type changes, since afterwards nothing
    // tells that the slot held a product.
    if (d.mType == PRODUCT) adjustQuality(-d.mQuality);
    d.mType = type;
    d.mUsed = false;
    calcType(type);
    if (type == PRODUCT) {
        adjustQuality(BASE_QUALITY);
        d.mQuality = BASE_QUALITY;
    } else {
        d.mQuality = 0;
    }
    calcUpkeep();
    return true;
}

// Empties a slot and keeps the built departments without gaps. Removing the last department also
// takes the company out of its corporation or the market, except during the corporation set-up.
void Company::removeDept(int32_t at, bool resetVis) {
    if (at < 0 || at >= MAX_DEPTS) {
        log(1, "removeDept(): slot " + std::to_string(at) + " is outside the department table; ignored");
        return;
    }
    Dept& d = slot(at);
    if (d.mType != NO_DEPT) {
        const bool built = at < mNumDepts;
        // Lowered first, so that mNumDepts is now the index of the last built slot, which the swap
        // below relies on.
        if (built) mNumDepts -= 1;
        if (d.mType == PRODUCT) adjustQuality(-d.mQuality);
        resetSlot(at);
        // Example: with four departments and slot 1 removed, the count is 3, and slots 1 and 3
        // change places, so the former last one now stands in slot 1. Indexes held by a caller may
        // therefore name a different department afterwards. Pointers are swapped, not contents.
        if (built && at != mNumDepts && mNumDepts != 0)
            std::swap(mDepts[static_cast<size_t>(at)], mDepts[static_cast<size_t>(mNumDepts)]);
        if (resetVis) resetVisibility();
    }
    calcUpkeep();
    if (mNumDepts != 0) return;
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    // Ends here during the set-up, so a company can be emptied and filled again without vanishing
    // from the game.
    if (phases && phases->getCurrentPhase() == CORP_SETUP_PHASE) return;
    if (mMyCorp) {
        mMyCorp->removeCompany(getID());
    } else if (QLZState* state = QLZState::current()) {
        // Without a corporation the company stands in the market, which is told by map position
        // and not by id.
        if (Market* market = state->getMarket()) market->removeCompany(mX, mY);
    }
}

// ---- Quality ------------------------------------------------------------------------------------------

void Company::adjustQuality(int32_t d) {
    // Both values stop at 0, and what was cut off is not remembered: 5 with -10 gives 0, and a
    // later +10 gives 10.
    mProductQuality = std::max(mProductQuality + d, 0);
    mEffectiveQuality = std::max(mEffectiveQuality + d, 0);
}

// Changes only the effective value, and so lasts until decrementQuality() sets it back to the
// product quality.
void Company::adjustEffectiveQuality(int32_t d) { mEffectiveQuality = std::max(mEffectiveQuality + d, 0); }

// Raises the departments that are past their newness, and the total by as much: an amount of 5
// with three product departments, one of them new, adds 10.
void Company::boostProductQuality(int32_t amount) {
    int32_t boosted = 0;
    for (auto& d : mDepts) {
        if (d->mType == PRODUCT && d->mTargetId == 0) {
            d->mQuality += amount;
            ++boosted;
        }
    }
    adjustQuality(amount * boosted);
}

void Company::decrementQuality() {
    // Nothing is removed in this pass, because a removal swaps slots while they are being walked;
    // the second loop below does that.
    for (auto& d : mDepts) {
        if (d->mType != PRODUCT) continue;
        if (d->mTargetId == 0) {
            adjustQuality(-10);
            d->mQuality -= 10;
        } else {
            // A new product department is spared this once and loses 10 from the next call on.
            d->mTargetId = 0;
        }
        if (d->mQuality <= 0) d->mQuality = 0;
    }
    // Drops what adjustEffectiveQuality() had added or taken since the last call.
    mEffectiveQuality = mProductQuality;
    // A removal moves another department into the slot, so the slot is examined again; each
    // removal empties one product department, so this ends.
    for (int32_t i = 0; i < MAX_DEPTS;) {
        const Dept& d = slot(i);
        if (d.mType == PRODUCT && d.mQuality == 0) {
            removeDept(i);
        } else {
            ++i;
        }
    }
}

// ---- History --------------------------------------------------------------------------------------------

void Company::addHistory(const std::shared_ptr<HistoryObject>& h) {
    // The record is stored with the company and its corporation before the observers hear of it,
    // so an observer that looks them up finds it there.
    if (!h) throw platform::NullPointerException("addHistory(): no record");
    h->setStatus(HistoryObject::ACTIVE);
    mHistorySet->addHistory(h);
    if (mMyCorp) mMyCorp->addHistory(h);
    updateObservers(Value(h));
}

// Tells the observers of a record still to come without storing it. notifyRemoveHistory() likewise
// only marks and announces; neither changes the history set.
void Company::notifyAddHistory(const std::shared_ptr<HistoryObject>& h) {
    if (!h) throw platform::NullPointerException("notifyAddHistory(): no record");
    h->setStatus(HistoryObject::PENDING);
    updateObservers(Value(h));
}

void Company::notifyRemoveHistory(const std::shared_ptr<HistoryObject>& h) {
    if (!h) throw platform::NullPointerException("notifyRemoveHistory(): no record");
    h->setStatus(HistoryObject::CANCELLED);
    updateObservers(Value(h));
}

// The changed mark is up only for the duration of the notification, so it does not linger into a
// later one.
void Company::updateObservers(const Value& o) {
    setChanged();
    notifyObservers(o);
    clearChanged();
}

// ---- Defence and purchases ----------------------------------------------------------------------------

void Company::resetDefensePct() { mDefensePct = 25 * mSecForces; }

// Two security forces and one unused security department give 50 + 30 = 80. The result is not
// capped at 100.
int32_t Company::getDefensePct() const { return mDefensePct + 30 * getUnusedDepts(SECURITY); }

// Adds the same 25 per force that resetDefensePct() uses, so a force counts at once and keeps its
// value after the reset.
void Company::addSecForce() {
    mSecForces += 1;
    mDefensePct += 25;
}

void Company::addBodyguards() {
    mBodyguards += 1;
    mExecDefense += 50;
}

void Company::quadrupleUpkeep(int32_t at) {
    if (at < 0 || at >= mNumDepts) return;
    // The multiplier is a percentage: 100 becomes 400. It stays with the department, so later
    // recomputations use it too.
    slot(at).mUpkeepMult *= 4;
    calcUpkeep();
}

// ---- Upkeep, cash and points ----------------------------------------------------------------------------

void Company::calcUpkeep() {
    // Recomputes everything, because the discount depends on how many departments share a type:
    // building or removing one changes the upkeep of its peers.
    int32_t total = 0;
    for (int32_t i = 0; i < mNumDepts; ++i) {
        Dept& d = slot(i);
        const int32_t t = d.mType;
        int32_t others = 0;
        for (int32_t j = 0; j < mNumDepts; ++j)
            if (j != i && slot(j).mType == t) ++others;
        // Example: at a table upkeep of 20 and a discount of 2, three departments of one type have
        // a base of 16. A productivity modifier of 25 makes it 20, and a multiplier of 110 makes
        // it 22. Each division cuts off the fraction.
        int32_t base = byType(UPKEEP, t) - byType(DISCOUNT, t) * others;
        base = base * (100 + mProductivityMod) / 100;
        d.mUpkeep = base * d.mUpkeepMult / 100;
        total += d.mUpkeep;
        // Hush money goes into the total but not into the department's own mUpkeep, so
        // getProjectedBlackmail() adds it separately.
        if (d.mHushMoney > 0) total += d.mHushMoney;
    }
    if (mExec) total += mExec->getSalary();
    mUpkeep = total;
}

int32_t Company::getTotalHushMoney() const {
    int32_t total = 0;
    for (const auto& d : mDepts)
        if (d->mType != NO_DEPT) total += d->mHushMoney;
    return total;
}

// Uses the department upkeep left by the last calcUpkeep().
int32_t Company::getLegalBudget() const {
    int32_t total = 0;
    for (const auto& d : mDepts)
        if (d->mType == LEGAL) total += d->mUpkeep;
    return total;
}

void Company::processBlackmail() {
    for (auto& d : mDepts) {
        if (d->mType != SECURITY) continue;
        // Grows by a tenth in whole numbers: 100, 110, 121, 133. Hush money grows likewise, with
        // the fraction cut off, so amounts below 10 stay as they are.
        d->mUpkeepMult += d->mUpkeepMult / 10;
        d->mHushMoney = d->mHushMoney * 110 / 100;
    }
    calcUpkeep();
    // Must follow calcUpkeep(), because it takes mUpkeep as the amount to charge.
    setCashFlow();
}

void Company::processBloat() {
    for (auto& d : mDepts)
        if (d->mType == LEGAL) d->mUpkeepMult += d->mUpkeepMult / 10;
    calcUpkeep();
    setCashFlow();
}

int32_t Company::getProjectedBlackmail() const {
    if (!mMyCorp) return 0;
    const QLZState* state = QLZState::current();
    // Nothing is projected unless the corporation is being blackmailed or the game state reports
    // the mafia.
    if (!mMyCorp->isBlackmail() && !(state && state->isMafia())) return 0;
    int32_t total = 0;
    for (int32_t i = 0; i < mNumDepts; ++i) {
        const Dept& d = slot(i);
        // A tenth of upkeep and hush money, rounded down per department: 22 and 50 give 7.
        if (d.mType == SECURITY) total += (d.mUpkeep + d.mHushMoney) / 10;
    }
    return total;
}

// The result lies between 0 and 75. It raises the upkeep and lowers the product income by the same
// number of percentage points, so it has to be set before both are computed.
void Company::setProductivityMod() {
    mProductivityMod = 0;
    if (isLockdown()) mProductivityMod += 25;
    if (isUnderScrutiny()) mProductivityMod += 25;
    if (isSecurePwds()) mProductivityMod += 25;
}

// Percentage points added to 100 in the formulas below; a company outside a network gets none.
int32_t Company::traitBonus(int32_t trait) const { return mMyNode ? Executive::traitInNetwork(trait, mMyNode) : 0; }

// A session parameter, where present, takes precedence over the built-in rate.
int32_t Company::legalPtsDept() {
    SessionMgr* session = Mgr::getSessionMgr();
    return session && session->hasParameter(LEGAL_PTS_PARAM) ? session->getParameterInt(LEGAL_PTS_PARAM) : LEGAL_PTS_DEPT;
}

int32_t Company::generateLegalPts() const { return legalPtsDept() * (100 + traitBonus(Executive::LAWYER)) / 100; }

int32_t Company::generateHackingPts() const { return HACK_PTS_DEPT * (100 + traitBonus(Executive::WHIZ_KID)) / 100; }

void Company::accruePts() {
    // Both rates are worked out once, since the trait search gives the same answer for the whole
    // loop. Points accrue per built department, whether or not it is used or inactive.
    const int32_t hacking = generateHackingPts();
    const int32_t legal = generateLegalPts();
    for (int32_t i = 0; i < mNumDepts; ++i) {
        const int32_t t = slot(i).mType;
        if (t == LEGAL) mLegalPts += legal;
        else if (t == COMPUTER_CORE) mHackingPts += hacking;
    }
}

int32_t Company::productIncome() const {
    // Bonus and modifier are added up before they are applied: +20 and 25 give 95 percent. The one
    // division comes last, so the fraction is lost only once.
    return CASH_PER_SQUARE * mProductTiles * (100 + traitBonus(Executive::SALESMAN) - mProductivityMod) / 100;
}

void Company::setCashFlow() {
    const int32_t income = mSourceReleased ? 0 : productIncome();
    mCashFlow = income - mUpkeep;
    // Fixes the charge for corpOperations(). Upkeep that changes later, for example by building,
    // is not charged until setCashFlow() runs again.
    mTurnUpkeep = mUpkeep;
}

namespace {
// The company that a department's action aims at; null when the id names none.
Company* targetCompany(int32_t id) {
    // An id that belongs to another kind of game object also gives null, through the cast.
    const GameObjMgr* registry = Mgr::getGameObjMgr();
    return registry ? dynamic_cast<Company*>(registry->getObject(id)) : nullptr;
}
}  // namespace

// Carries out the standing actions of the departments in slot order and returns income less the
// upkeep fixed by setCashFlow(). It records the result in mCashFlow but leaves mCash alone.
int32_t Company::corpOperations() {
    int32_t flow = -mTurnUpkeep;
    for (int32_t i = 0; i < mNumDepts; ++i) {
        Dept& d = slot(i);
        switch (d.mType) {
            case LEGAL: {
                const int32_t pts = generateLegalPts();
                // Points are spent in slot order. With 25 points and a rate of 10, the first two
                // researching departments act and the third finds only 5 and does nothing.
                // Start-ups take no legal action.
                if (mOwner == Corporation::STARTUP || mLegalPts < pts) break;
                // An inactive department has no effect on its target, yet its points are spent all
                // the same.
                const bool acting = !isDeptInactive(i);
                if (d.mResearchingSuit) {
                    if (acting && mMyCorp) mMyCorp->addPtsToSuit(d.mTargetId, pts);
                    mLegalPts -= pts;
                } else if (d.mResearchingDefense) {
                    // Defence research earns three points for each point spent.
                    if (acting && mMyCorp) mMyCorp->addPtsToDefense(d.mTargetId, 3 * pts);
                    mLegalPts -= pts;
                } else if (d.mScrutinizing) {
                    if (acting)
                        if (Company* target = targetCompany(d.mTargetId)) target->setLegalScrutiny(true);
                    // Scrutiny costs the plain department rate, without the trait bonus contained
                    // in pts.
                    mLegalPts -= legalPtsDept();
                }
                break;
            }
            case SECURITY:
                if (d.mLockdown && !isDeptInactive(i))
                    if (Company* target = targetCompany(d.mTargetId)) target->setLockdown(true);
                break;
            case COMPUTER_CORE:
                if (d.mSecurePwds && mHackingPts >= 100) {
                    if (!isDeptInactive(i))
                        if (Company* target = targetCompany(d.mTargetId)) target->setSecurePwds(true);
                    // The points are spent through the game state, also when the department is
                    // inactive; without a game state none are spent.
                    if (QLZState* state = QLZState::current()) state->spendCPs(100);
                }
                break;
            default:
                break;
        }
    }
    // Once the source is released the products earn nothing, and the corporation is credited with
    // no income.
    if (!mSourceReleased) {
        const int32_t income = productIncome();
        flow += income;
        if (mMyCorp) mMyCorp->addIncome(income);
    }
    mCashFlow = flow;
    return flow;
}

// setProductivityMod() turns these flags into a percentage, so clearing them before it has run
// would cancel their effect.
void Company::flagReset() {
    mLegalScrutiny = false;
    mLockdown = false;
    mSecurePwds = false;
}

// ---- Round reset and kidnapping -------------------------------------------------------------------------

void Company::turnReset(util::HashVector& results) {
    // Comes first, because a virus can put a department out of action and the loop below must
    // already see that.
    handleViruses(results);
    for (int32_t i = 0; i < MAX_DEPTS; ++i) {
        Dept& d = slot(i);
        bool& out = mEventFlags[static_cast<size_t>(i)];
        if (d.mType == NO_DEPT) {
            // Empty slots are marked used and out, so a check by index finds them unavailable.
            out = true;
            d.mUsed = true;
        } else if (d.mInactiveFor > 0) {
            // Counted down in the same step that keeps the department out: a value of 1 still
            // costs this round and the department is free at the next reset.
            d.mInactiveFor -= 1;
            d.mUsed = true;
            out = true;
        } else if (d.mType == COMPUTER_CORE && mMyCorp && d.mLockoutPwd == mMyCorp->getPassword()) {
            // The core stays locked while the password stored in it equals the corporation's;
            // after a change of password the next reset frees it.
            d.mUsed = true;
            d.mInactiveFor = 0;
            out = true;
        } else {
            d.mUsed = false;
            out = false;
        }
    }
    resetDefensePct();
    // This order is needed: calcUpkeep() reads the modifier, and setCashFlow() reads both the
    // modifier and the upkeep.
    setProductivityMod();
    calcUpkeep();
    setCashFlow();
    // Last, because it may remove the executive; the salary is then still part of this round's
    // upkeep.
    if (mExec && mExec->isKidnapped()) resolveKidnapping(results);
}

void Company::resolveKidnapping(util::HashVector& results) {
    Executive* exec = mExec;
    if (!exec || !exec->isKidnapped()) return;
    log(1, exec->getName() + " is kidnapped");
    // While the executive is kidnapped this counter runs upwards and gives the rounds held.
    const int32_t held = exec->getInactiveFor() + 1;
    exec->setInactiveFor(held);
    log(1, "--> Inactive for = " + std::to_string(held));
    // No release is drawn while the count is still 1 or less.
    if (held <= 1) return;
    const std::string id = std::to_string(getID());
    // The captivity ends on a draw up to 10 * held + 15: 35 percent at a count of 2, 45 at 3, and
    // with certainty from 9 on. The company id in the key keeps companies from sharing a draw.
    if (QLZRules::getRandom(results, "kidnap1" + id, 100) > 10 * held + 15) return;

    auto headline = std::make_shared<Headline>(Headline::KIDNAP_OVER);
    headline->mExecId = exec->getID();
    headline->mSrcCorpIdx = mOwner;
    // The headline's general fields are reused here: mStockPct carries the rounds held and
    // mScandalType the outcome.
    headline->mStockPct = held;
    exec->setInactiveFor(0);
    exec->setKidnapped(false);
    exec->setCoOptedTo(-1);
    // Taken before the executive may be detached, since the successor is chosen with this level.
    const int32_t level = exec->getLevel();
    const int32_t r2 = QLZRules::getRandom(results, "kidnap2" + id, 100);
    // Draws 1 to 50 give outcome 0, 51 to 85 outcome 1, the rest outcome 2. Only with outcome 1
    // does the executive stay with the company.
    headline->mScandalType = r2 <= 50 ? 0 : r2 <= 85 ? 1 : 2;
    if (headline->mScandalType != 1) {
        removeExecutive();
        // A headquarters must not stay without a head, so the corporation is asked for a new one.
        if (mHQ && mMyCorp) mMyCorp->replaceCEO(results, level);
    }
    publish(headline);
}

// ---- Viruses and firewall ---------------------------------------------------------------------------------

void Company::clearViruses() {
    for (auto& d : mDepts) {
        d->clearViruses();
        // Ends inactivity of whatever origin, an injunction included. The used marks and event
        // flags follow only at the next turnReset().
        d->mInactiveFor = 0;
    }
}

void Company::addVirus(std::shared_ptr<Virus> v, int32_t at) { slot(at).addVirus(std::move(v)); }

bool Company::isFullOfVirus() const {
    // Tests the whole table, unbuilt slots included, so a company with an empty slot that carries
    // no virus is never full.
    return std::all_of(mDepts.begin(), mDepts.end(), [](const auto& d) { return d->mVirus && d->mVirus->mStrength >= 100; });
}

bool Company::hasVirus() const {
    return std::any_of(mDepts.begin(), mDepts.end(), [](const auto& d) { return d->mVirus != nullptr; });
}

bool Company::virusProtected() const { return mFirewall && mFirewall->mVirusShield; }

bool Company::isLockout() const {
    if (!mMyCorp) return false;
    // The same comparison as in turnReset(), made against the present password, so the answer can
    // change before the slots do.
    for (int32_t i = 0; i < mNumDepts; ++i) {
        const Dept& d = slot(i);
        if (d.mType == COMPUTER_CORE && d.mLockoutPwd == mMyCorp->getPassword()) return true;
    }
    return false;
}

// For a company named ABC HQ with id 17, the damage draw of slot 3 has the key ABC HQ#17:Vir3.
std::string Company::virusDrawKey(const char* draw) const {
    // Names may repeat: the id keeps one company's draws apart from another's, whose
    // candidates may be fewer. All overflows of one company in a round share its draws.
    return mName + "#" + std::to_string(getID()) + draw;
}

void Company::handleViruses(util::HashVector& results) {
    try {
        // Marks the slots that received offspring in this pass. Without it a virus placed in a
        // later slot would grow in the round it was born.
        std::array<bool, MAX_DEPTS> bred{};
        for (int32_t i = 0; i < MAX_DEPTS; ++i) {
            Dept& d = slot(i);
            if (d.mType == NO_DEPT || !d.mVirus) continue;
            const std::shared_ptr<Virus> v = d.mVirus;
            const int32_t damage = QLZRules::getRandom(results, virusDrawKey(":Vir") + std::to_string(i), 100);
            // The strength is the chance in percent: at 40, draws 1 to 40 do damage. The value is
            // 2 because turnReset() takes one off straight away, and a longer outage, such as an
            // injunction, is not shortened.
            if (damage <= v->mStrength && d.mInactiveFor <= 1) d.mInactiveFor = 2;
            if (v->mType != Virus::REPLICATING || bred[static_cast<size_t>(i)]) continue;
            v->mStrength += v->mBaseStrength;
            if (v->mStrength <= 100) continue;
            auto offspring = std::make_shared<Virus>();
            offspring->mType = Virus::REPLICATING;
            // The surplus over 100 becomes the offspring, read before the parent is cut back:
            // strength 90 with base 30 reaches 120, leaving 100 and an offspring of 20.
            offspring->mStrength = v->mStrength - 100;
            offspring->mBaseStrength = v->mBaseStrength;
            v->mStrength = 100;
            if (!isFullOfVirus()) {
                // Into the first built department without a virus; lost when there is none.
                for (int32_t j = 0; j < mNumDepts; ++j) {
                    if (!slot(j).mVirus) {
                        slot(j).addVirus(offspring);
                        bred[static_cast<size_t>(j)] = true;
                        break;
                    }
                }
                continue;
            }
            // Reached only when every slot holds a virus of full strength, so the offspring must
            // look for another company.
            spreadVirus(results, offspring);
        }
    } catch (const std::exception& e) {
        // A failure ends the virus step only; turnReset() goes on with the slots and the upkeep.
        log(1, "Exception in handleViruses():" + platform::describe(e));
    }
}

namespace {
// A recorded draw of 1..n used as an index: a value from another machine's table that lies
// outside the range fails the operation instead of reaching outside the candidates.
int32_t drawIndex(util::HashVector& results, const std::string& key, int32_t n) {
    const int32_t k = QLZRules::getRandom(results, key, n);
    if (k < 1 || k > n)
        throw platform::IndexOutOfBoundsException("draw " + key + " = " + std::to_string(k) + " outside 1.." +
                                                  std::to_string(n));
    // Draws count from 1, indexes from 0.
    return k - 1;
}
}  // namespace

// Tries the direct neighbours in the network first, and the companies of the whole game only when
// there are none. The offspring is lost if no suitable target comes out.
void Company::spreadVirus(util::HashVector& results, const std::shared_ptr<Virus>& offspring) {
    Company* target = nullptr;
    int32_t party = mOwner;
    bool chosen = false;
    if (mMyNode) {
        std::vector<const Node*> candidates;
        // The draw is an index into this list, so the order, parent first and then children by
        // slot, is part of the result and must be the same wherever the draw is replayed.
        if (mMyNode->parent) candidates.push_back(mMyNode->parent);
        for (const Node* child : mMyNode->next)
            if (child) candidates.push_back(child);
        if (!candidates.empty()) {
            const int32_t k = drawIndex(results, virusDrawKey(":VirSpread"), static_cast<int32_t>(candidates.size()));
            target = candidates[static_cast<size_t>(k)]->comp;
            // Set even if the chosen node has no company; the offspring is then lost, and no
            // second search is made.
            chosen = true;
        }
    }
    if (!chosen) {
        QLZState& state = QLZState::get();
        // The numbers 0 to 6: those below STARTUP name a corporation, STARTUP itself the active
        // start-ups. A party without companies leaves the target empty.
        const int32_t p = QLZRules::getRandom(results, virusDrawKey(":VirNet"), 7) - 1;
        if (p >= 0 && p < Corporation::STARTUP) {
            Corporation* corp = state.getCorp(p);
            const int32_t n = corp ? corp->getNumCompanies() : 0;
            if (n > 0) {
                target = corp->getCompany(drawIndex(results, virusDrawKey(":VirNetComp"), n));
                party = corp->getIndex();
            }
        } else if (p == Corporation::STARTUP) {
            const int32_t n = state.getNumActiveStartups();
            if (n > 0) {
                target = state.getStartup(drawIndex(results, virusDrawKey(":VirNetComp"), n));
                party = Corporation::STARTUP;
            }
        }
    }
    // One virus of any strength, or a firewall with a virus shield, keeps the offspring out. The
    // check also covers a draw that leads back to this company, which is full of viruses.
    if (!target || target->hasVirus() || target->virusProtected()) return;
    auto headline = std::make_shared<Headline>(Headline::VIRUS_SPREADS);
    headline->mSrcCorpIdx = party;
    headline->mDestCorpIdx = party;
    headline->mIntParam1 = target->getID();
    publish(headline);
    if (Dept* first = target->getDeptAt(0)) first->addVirus(offspring);
}

}  // namespace vrk::ge
