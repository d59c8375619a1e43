/*
 * Fills, displays and stores one history record. An init() overload sets the ids, then derives the
 * round and the layer; the remaining details are filled in afterwards through the setters or the
 * fields. For display, toString() picks a point of view, a sentence builder chooses a string id
 * and looks up the names, and render() makes the text, falling back to the order's name when there
 * is no sentence. write() and read() carry the fields as a fixed sequence without tags, so the two
 * have to change together.
 */
#include "vrk/ge/HistoryObject.h"

#include <iostream>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/Virus.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

using id::StringID;
using OC = OrderConstants;

namespace {
// The constant exists for the side effect of its initialiser, which registers the record type and
// its factory during static initialisation.
const bool kHistoryObjectRegistered = io::QLZSerial::registerRecord(
    io::QLZSerialTypes::HISTORYOBJECT, HistoryObject::CLASS_NAME, [] { return std::make_shared<HistoryObject>(); }, 192);

std::string deptName(int32_t type) { return Dept::getName(type); }

// The lookup raises when the id names no executive, so callers either let the exception pass or
// ask the registry first, as fieldDump() does.
std::string execName(int32_t execId) { return WorldText::require<Executive>(execId, "executive").getName(); }

const char* boolText(bool b) { return b ? "true" : "false"; }

// The nine department-building orders, whose id is the type of department they build.
bool isBuildOrder(int32_t id) { return id >= OC::BUILD_PRODUCT && id <= OC::BUILD_COMP_CORE; }

// The firewall sentences of both points of view stand in the same order after their plain
// sentence: decoy, virus shield, damage shield, both shields.
enum FirewallVariant : int32_t { PLAIN_FIREWALL, FALSE_FIREWALL, VIRUS_FIREWALL, DAMAGE_FIREWALL, VD_FIREWALL };
// firewallVariant() returns an offset that the sentence builders add to the plain firewall id. If
// string ids are reordered or inserted between these, the build stops here; otherwise a record
// would show the wrong sentence.
static_assert(StringID::HIST_EXEC_FALSE_FIREWALL == StringID::HIST_EXEC_FIREWALL + FALSE_FIREWALL &&
              StringID::HIST_EXEC_VIRUS_FIREWALL == StringID::HIST_EXEC_FIREWALL + VIRUS_FIREWALL &&
              StringID::HIST_EXEC_DAMAGE_FIREWALL == StringID::HIST_EXEC_FIREWALL + DAMAGE_FIREWALL &&
              StringID::HIST_EXEC_VD_FIREWALL == StringID::HIST_EXEC_FIREWALL + VD_FIREWALL);
static_assert(StringID::HIST_COMP_FALSE_FIREWALL == StringID::HIST_COMP_FIREWALL + FALSE_FIREWALL &&
              StringID::HIST_COMP_VIRUS_FIREWALL == StringID::HIST_COMP_FIREWALL + VIRUS_FIREWALL &&
              StringID::HIST_COMP_DAMAGE_FIREWALL == StringID::HIST_COMP_FIREWALL + DAMAGE_FIREWALL &&
              StringID::HIST_COMP_VD_FIREWALL == StringID::HIST_COMP_FIREWALL + VD_FIREWALL);

// The virus kinds SIMPLE, COMPLEX and REPLICATING; a SIMPLE_VIRUS record with any other
// value names no virus sentence and is told by the order name.
bool isVirusKind(int32_t v) { return v >= Virus::SIMPLE && v <= Virus::REPLICATING; }
}  // namespace

HistoryObject::HistoryObject() = default;
HistoryObject::~HistoryObject() = default;

// weak_from_this() yields the pointer stored in the order, so the record has to be owned by a
// shared pointer already. The field overload called at the end leaves mOrder alone, so the link
// set here survives it.
bool HistoryObject::init(const std::shared_ptr<Order>& order) {
    // Thrown before a field is touched, so a failed call leaves the record as it was.
    if (!order) throw platform::NullPointerException("HistoryObject.init() without an order");
    mOrder = order;
    // A record that no shared pointer holds cannot be linked from the order; it still
    // records the order.
    order->mHistoryObject = std::static_pointer_cast<HistoryObject>(weak_from_this().lock());
    return init(order->mOrderNum, order->mExecId, order->mTargetCompId, true, true, 0);
}

// The arguments are narrowed to the field widths: an order id has to fit in -128 to 127, the
// executive and company ids in 16 signed bits. The status is not touched: a fresh record is ACTIVE
// by its default, a reused one keeps what it had.
bool HistoryObject::init(int32_t orderId, int32_t srcExecId, int32_t destCompId, bool visibleToExec,
                         bool visibleToCompany, int32_t success) {
    mOrderID = static_cast<int8_t>(orderId);
    mSrcExecID = static_cast<int16_t>(srcExecId);
    mVisibleToExec = visibleToExec;
    mVisibleToCompany = visibleToCompany;
    mSuccess = static_cast<int16_t>(success);
    // Reads mOrderID, so it has to follow the assignment above.
    calcRoundAndLayer();
    setDestCompID(destCompId);
    // -1 marks a field as not given: fieldDump() leaves such fields out, and getPercentIncrease()
    // gives no text for a value of -1.
    mSrcPlayer = -1;
    mSrcCompanyID = -1;
    mSrcDeptType = -1;
    mDestPlayer = -1;
    mDestExecID = -1;
    mDestDeptType = -1;
    mValue = -1;
    mCost = -1;
    mDestTileX = -1;
    mDestTileY = -1;
    // With a duration of 1, isContinued() answers true once: the first call counts down to 0, the
    // second to -1 and returns false.
    mDuration = 1;
    mBoolean1 = mBoolean2 = mBoolean3 = false;
    return true;
}

// Unlike the longer overload, this one leaves the source fields, value, cost, flags, success and
// visibility as they are. On a fresh record they hold their defaults, which hide it from both
// points of view.
bool HistoryObject::init(int32_t orderId, int32_t layer, int32_t destCompId) {
    mOrderID = static_cast<int8_t>(orderId);
    mLayer = static_cast<int8_t>(layer);
    mStatus = ACTIVE;
    mDuration = 1;
    setDestCompID(destCompId);
    // Runs after mLayer is set, so an order id with a layer of its own replaces the layer passed
    // in. The argument lasts only for ids that calcRoundAndLayer() does not place.
    calcRoundAndLayer();
    return true;
}

// executiveSentence() shows the copied name and not the current one, so a company renamed later
// still appears under the name it had when the id was set.
void HistoryObject::setDestCompID(int32_t id) {
    mDestCompID = static_cast<int16_t>(id);
    // Only a company lends its name and skin; any other object under the id counts as none.
    if (Company* company = WorldText::find<Company>(id)) {
        mDestCompName = company->getName();
        mDestCompSkin = static_cast<int8_t>(company->getSkin());
    }
}

// The round is the world's round at the time of the call, so a record has to be initialised in the
// round it belongs to. The layer follows from the order id: each of the four layers has one
// contiguous range of ids, plus single ids listed beside it.
void HistoryObject::calcRoundAndLayer() {
    mRound = static_cast<int16_t>(WorldText::currentRound());
    const int32_t id = mOrderID;
    if ((id >= OC::CORPORATE_FIRST && id <= OC::CORPORATE_LAST) || id == OC::CORP_FOUNDED)
        mLayer = OC::CORPORATE_LAYER;
    else if ((id >= OC::LEGAL_FIRST && id <= OC::LEGAL_LAST) || id == OC::JUSTICE_DEPT || id == OC::LAWYER_BLOAT ||
             id == OC::WIN_LAWSUIT || id == OC::LOSE_LAWSUIT)
        mLayer = OC::LEGAL_LAYER;
    else if ((id >= OC::SECURITY_FIRST && id <= OC::SECURITY_LAST) || id == OC::MAFIA_STEAL_CASH ||
             id == OC::BLACKMAILED)
        mLayer = OC::SECURITY_LAYER;
    else if ((id >= OC::COMPUTER_FIRST && id <= OC::COMPUTER_LAST) || id == OC::BORED_HACKER ||
             id == OC::HACKER_DESTROY_PROD)
        mLayer = OC::COMPUTER_LAYER;
    // SELL_COMPANY and ids outside the catalogue keep the layer they have.
}

// Asking changes the record, so this cannot serve as a plain test. Starting from a duration of 2,
// successive calls answer true, true, false.
bool HistoryObject::isContinued() {
    mDuration = static_cast<int8_t>(mDuration - 1);
    return mDuration >= 0;
}

// Returns an offset from 0 to 4 for the plain firewall's string id. A decoy outranks the shields:
// with mBoolean1 and mBoolean2 set the result is 1, not 2.
int32_t HistoryObject::firewallVariant() const {
    // The first flag that is set decides.
    if (mBoolean1) return FALSE_FIREWALL;
    // Both shields have to be tested before either one alone; otherwise the virus test below would
    // catch the pair and return 2 in place of 4.
    if (mBoolean2 && mBoolean3) return VD_FIREWALL;
    if (mBoolean2) return VIRUS_FIREWALL;
    if (mBoolean3) return DAMAGE_FIREWALL;
    return PLAIN_FIREWALL;
}

// Decides by the order id and the acting player alone; the two visibility flags play no part here
// and have getters of their own.
bool HistoryObject::showHistory() const {
    switch (mOrderID) {
        case OC::DUE_DILIGENCE:
        case OC::RESEARCH_LAWSUIT:
        case OC::RESEARCH_DEFENSE:
        case OC::CASE:
        case OC::THEFT:
        case OC::INFILTRATE_GRD:
        case OC::INFILTRATE_COMP:
        case OC::INVESTIGATE:
        case OC::SCOPE:
            // A record whose mSrcPlayer was not filled in after init() still holds -1 here and
            // matches no player index of 0 or more.
            return mSrcPlayer == WorldText::myPlayerIndex();
        case OC::WIN_LAWSUIT:
        case OC::LOSE_LAWSUIT:
            return false;
        default:
            return true;
    }
}

// 0 means no change and -1 means an unset value, so both give an empty text.
std::string HistoryObject::getPercentIncrease() const {
    if (mValue == 0 || mValue == -1) return "";
    // std::to_string() writes the minus sign itself, so only the plus has to be added.
    return std::string(" (") + (mValue > 0 ? "+" : "") + std::to_string(mValue) + "%)";
}

// ---- Texts ------------------------------------------------------------------------------

HistoryObject::Sentence HistoryObject::executiveSentence() const {
    // Pairs the order with a string id and the arguments in the sequence that entry takes them.
    // Names are looked up only in the case that is taken, so an executive who cannot be found
    // spoils only the sentences that name him.
    const int32_t id = mOrderID;
    // Uses the name copied into the record, so the company need not exist any more. An absent name
    // reads as the word null.
    auto company = [&] { return mDestCompName.value_or("null"); };
    auto ticker = [&] { return WorldText::corpTicker(mDestPlayer); };
    // mValue has a different meaning from order to order, so only the cases where it is a
    // percentage may append this suffix.
    auto percent = [&] { return getPercentIncrease(); };
    if (isBuildOrder(id)) return {StringID::HIST_EXEC_BUILD_DEPT, {deptName(id)}, ""};
    switch (id) {
        case OC::DOWNSIZE_DEPT: return {StringID::HIST_EXEC_DOWNSIZE_DEPT, {deptName(mSrcDeptType)}, ""};
        case OC::TRANSFER_DEPT: return {StringID::HIST_EXEC_TRANSFER_DEPT, {deptName(mSrcDeptType)}, ""};
        case OC::REPOSITION_COMP: return {StringID::HIST_EXEC_REPOSITION_COMP, {company()}, ""};
        case OC::RELEASE_SOURCE: return {StringID::HIST_EXEC_RELEASE_SOURCE, {company()}, ""};
        case OC::BUILD_QA_LAB: return {StringID::HIST_EXEC_BUILD_QA_LAB, {company()}, ""};
        case OC::MOVE_EXEC: return {StringID::HIST_EXEC_MOVE_EXEC, {execName(mDestExecID)}, ""};
        case OC::EXEC_TRAINING: return {StringID::HIST_EXEC_TRAINING, {execName(mDestExecID)}, ""};
        case OC::RESTRUCTURE_CORP: return {StringID::HIST_EXEC_RESTRUCTURE_CORP, {company()}, ""};
        // mValue carries an executive's id here, and that executive is named first.
        case OC::SWAP_EXECS: return {StringID::HIST_EXEC_SWAP_EXECS, {execName(mValue), execName(mDestExecID)}, ""};
        case OC::HIRE_OUTSIDE_FIRM: return {StringID::HIST_EXEC_HIRE_OUTSIDE_FIRM, {ticker()}, ""};
        case OC::HIRE_PROSPECT: return {StringID::HIST_EXEC_HIRE_PROSPECT, {execName(mDestExecID), company()}, ""};
        case OC::STEAL_EXEC: return {StringID::HIST_EXEC_STEAL, {ticker(), execName(mDestExecID)}, ""};
        case OC::FIRE_EXEC: return {StringID::HIST_EXEC_FIRE, {execName(mDestExecID)}, ""};
        case OC::DUE_DILIGENCE: return {StringID::HIST_EXEC_DUE_DILIGENCE, {company()}, ""};
        case OC::POISON_PILL: return {StringID::HIST_EXEC_POISON_PILL, {company()}, ""};
        case OC::ACQUIRE_COMPANY: return {StringID::HIST_EXEC_ACQUIRE_COMPANY, {ticker()}, ""};
        case OC::RESEARCH_LAWSUIT: return {StringID::HIST_EXEC_RESEARCH_LAWSUIT, {company()}, ""};
        case OC::SUE: return {StringID::HIST_EXEC_SUE, {company()}, ""};
        case OC::LEGAL_DEFENSE: return {StringID::HIST_EXEC_LEGAL_DEFENSE, {WorldText::corpName(mDestPlayer)}, ""};
        case OC::LEGAL_SCRUTINY: return {StringID::HIST_EXEC_LEGAL_SCRUTINY, {company()}, ""};
        case OC::CLEAR_SCRUTINY: return {StringID::HIST_EXEC_CLEAR_SCRUTINY, {company()}, ""};
        case OC::RESEARCH_DEFENSE: return {StringID::HIST_EXEC_RESEARCH_DEFENSE, {ticker()}, ""};
        case OC::PATENT_RULING: return {StringID::HIST_EXEC_PATENT_RULING, {company()}, ""};
        case OC::SECURITY_FORCE:
        case OC::BODYGUARDS:
        case OC::LOCKDOWN:
        case OC::PURGE:
        case OC::FIREBOMB:
        case OC::CASE:
        case OC::INFILTRATE_GRD:
        // The string id is the order id plus 148, so the table entries have to keep the same
        // sequence and the same gaps as these order ids. A mValue of 12 appends " (+12%)".
        case OC::INFILTRATE_COMP: return {id + 148, {company()}, percent()};
        case OC::SABOTAGE:
        // Same offset as the group above, but the sentence takes the department ahead of the
        // company's name.
        case OC::THEFT: return {id + 148, {deptName(mDestDeptType), company()}, percent()};
        case OC::BLACKMAIL:
        case OC::BRIBE_EXEC:
        case OC::ASSASSINATE:
        case OC::KIDNAP_EXEC:
        case OC::FRAME_EXEC:
        case OC::INVESTIGATE: return {id + 148, {execName(mDestExecID)}, percent()};
        // With only the virus shield set, firewallVariant() gives 2 and the id becomes
        // HIST_EXEC_VIRUS_FIREWALL.
        case OC::FIREWALL: return {StringID::HIST_EXEC_FIREWALL + firewallVariant(), {company()}, ""};
        case OC::CHANGE_PASSWORDS:
        case OC::SECURE_PASSWORDS:
        case OC::VIRUS_SCAN:
        // The offset of this group is 150, not 148, so a case cannot be moved between the groups
        // without changing its string id.
        case OC::SCOPE: return {id + 150, {company()}, ""};
        case OC::DATA_RUN: return {StringID::HIST_EXEC_DATA_RUN, {deptName(mDestDeptType), company()}, ""};
        case OC::DATA_BOMB: return {StringID::HIST_EXEC_DATA_BOMB, {deptName(mDestDeptType), company()}, ""};
        case OC::SIMPLE_VIRUS:
            // The kind serves as an offset, so it is checked first; an unset value of -1 would
            // otherwise select the entry before HIST_EXEC_VIRUS_SIMPLE.
            if (!isVirusKind(mValue)) return {};
            return {StringID::HIST_EXEC_VIRUS_SIMPLE + mValue, {company()}, ""};
        case OC::LOCKOUT: return {StringID::HIST_EXEC_LOCKOUT, {company()}, ""};
        case OC::DESTROY_FIREWALL: return {StringID::HIST_EXEC_DESTROY_FIREWALL, {company()}, ""};
        // An empty sentence has the id -1, which render() turns into the order's name.
        default: return {};
    }
}

HistoryObject::Sentence HistoryObject::companySentence() const {
    // The company is the subject of these sentences, so most of them need no arguments. Fewer
    // orders are covered than in executiveSentence(); one without a case here, such as SUE, is
    // told by its name.
    const int32_t id = mOrderID;
    if (isBuildOrder(id)) return {StringID::HIST_COMP_BUILD_DEPT, {deptName(id)}, ""};
    switch (id) {
        case OC::DOWNSIZE_DEPT: return {StringID::HIST_COMP_DOWNSIZE_DEPT, {deptName(mSrcDeptType)}, ""};
        case OC::TRANSFER_DEPT: return {StringID::HIST_COMP_TRANSFER_DEPT, {deptName(mSrcDeptType)}, ""};
        case OC::REPOSITION_COMP: return {StringID::HIST_COMP_REPOSITION_COMP, {}, ""};
        case OC::RELEASE_SOURCE: return {StringID::HIST_COMP_RELEASE_SOURCE, {}, ""};
        case OC::BUILD_QA_LAB: return {StringID::HIST_COMP_BUILD_QA_LAB, {}, ""};
        case OC::HIRE_OUTSIDE_FIRM: return {StringID::HIST_COMP_HIRE_OUTSIDE_FIRM, {}, ""};
        case OC::HIRE_PROSPECT: return {StringID::HIST_COMP_HIRE_PROSPECT, {execName(mDestExecID)}, ""};
        case OC::PATENT_RULING: return {StringID::HIST_COMP_PATENT_RULING, {}, ""};
        case OC::PURGE: return {StringID::HIST_COMP_PURGE, {}, ""};
        case OC::INFILTRATE_GRD: return {StringID::HIST_COMP_INFILTRATE_GRD, {}, ""};
        case OC::FIREWALL: return {StringID::HIST_COMP_FIREWALL + firewallVariant(), {}, ""};
        case OC::SIMPLE_VIRUS:
            if (!isVirusKind(mValue)) return {};
            return {StringID::HIST_COMP_VIRUS_SIMPLE + mValue, {}, ""};
        case OC::LOCKOUT: return {StringID::HIST_COMP_LOCKOUT, {}, ""};
        // The founding has a sentence from this point of view only; executiveSentence() has no
        // case for it.
        case OC::CORP_FOUNDED: return {StringID::HIST_CORP_FOUNDED, {}, ""};
        default: return {};
    }
}

std::string HistoryObject::render(const Sentence& s) const {
    // The order's name stands alone: arguments and suffix are used only with a table entry.
    if (s.id < 0) return Order::getOrderName(mOrderID);
    return WorldText::defaultEntry(s.id, s.args) + s.suffix;
}

// Turns a failed lookup into text, so that one record with a lost executive does not break a whole
// listing. The fallbacks differ: the executive's modes log the error and return the order's name,
// the company mode logs it and returns the error text, and the dump returns a fixed text without
// logging.
std::string HistoryObject::toString(int32_t mode) const {
    // Built ahead of the try blocks because the handlers need it. For the company mode and an
    // order id of 12 it reads "error:3:12".
    const std::string where = "error:" + std::to_string(mode) + ":" + std::to_string(mOrderID);
    switch (mode) {
        case STRING_EXEC_RESUME:
        case STRING_EXEC_SUMMARY:
            try {
                return render(executiveSentence());
            } catch (const std::exception& e) {
                util::Debug::out(CNAME, where + ":" + platform::describe(e), 0);
                std::cerr << util::Debug::getStackTrace(e) << "\n";
                return Order::getOrderName(mOrderID);
            }
        case STRING_COMPANY:
            try {
                return render(companySentence());
            } catch (const std::exception& e) {
                util::Debug::out(CNAME, where + ":" + platform::describe(e), 0);
                std::cerr << util::Debug::getStackTrace(e) << "\n";
                return where;
            }
        case STRING_DEFAULT:
            try {
                // An executive id held by another kind of object makes execName() raise, and the
                // fixed text then replaces the whole dump.
                return fieldDump();
            } catch (const std::exception&) {
                return "<Exception in toString>";
            }
        default:
            return "<Exception in toString>";
    }
}

// Skips fields that hold -1 together with their labels. The success value, the three booleans and
// the copied company name and skin are not part of the dump.
std::string HistoryObject::fieldDump() const {
    std::string s = "\nHistory:";
    auto number = [&](const char* label, int32_t v) {
        if (v != -1) s += label + std::to_string(v);
    };
    // An executive id must name an executive; a company id that names anything else reads
    // as no company.
    auto exec = [&](const char* label, int32_t id) {
        if (id == -1) return;
        s += label + std::to_string(id);
        // The registry is asked first because execName() raises for an unknown id; this way the
        // dump notes the missing executive and goes on.
        GameObjMgr* registry = Mgr::getGameObjMgr();
        if (registry && registry->getObject(id))
            s += ", name: " + execName(id);
        else
            s += ", exec is null";
    };
    auto company = [&](const char* label, int32_t id) {
        if (id == -1) return;
        s += label + std::to_string(id);
        if (Company* c = WorldText::find<Company>(id))
            s += ", name: " + c->getName();
        else
            s += ", company is null";
    };
    number(" mRound: ", mRound);
    number(", mLayer: ", mLayer);
    if (mOrderID != -1) s += ", mOrderID: " + std::to_string(mOrderID) + ", name: " + Order::getOrderName(mOrderID);
    number(", mSrcPlayer: ", mSrcPlayer);
    exec(", mSrcExecID: ", mSrcExecID);
    company(", mSrcCompanyID: ", mSrcCompanyID);
    if (mSrcDeptType != -1) s += ", mSrcDeptType: " + deptName(mSrcDeptType);
    number(", mDestPlayer: ", mDestPlayer);
    exec(", mDestExecID: ", mDestExecID);
    company(", mDestCompID: ", mDestCompID);
    if (mDestDeptType != -1) s += ", mDestDeptType: " + deptName(mDestDeptType);
    number(", mValue: ", mValue);
    number(", mCost: ", mCost);
    number(", mStatus: ", mStatus);
    number(", mDuration: ", mDuration);
    // mDestTileX alone decides whether the tile is shown.
    if (mDestTileX != -1) s += ", mDestTile: " + std::to_string(mDestTileX) + ", " + std::to_string(mDestTileY);
    s += std::string(", mVisibleToExec: ") + boolText(mVisibleToExec);
    s += std::string(", mVisibleToCompany: ") + boolText(mVisibleToCompany);
    return s;
}

// ---- Record -----------------------------------------------------------------------------

void HistoryObject::write(io::VRKDataOutputStream& out) {
    // Position and width are the whole format, so moving, adding or resizing a field here needs
    // the same change in read(), and records saved earlier would then be misread. Note the widths
    // of the players: one byte for the source, two for the target.
    out.writeShort(mRound);
    out.writeByte(mLayer);
    out.writeByte(mOrderID);
    out.writeByte(mSrcPlayer);
    out.writeShort(mSrcExecID);
    out.writeShort(mSrcCompanyID);
    out.writeByte(mSrcDeptType);
    out.writeShort(mDestPlayer);
    out.writeShort(mDestExecID);
    out.writeShort(mDestCompID);
    out.writeByte(mDestDeptType);
    out.writeInt(mValue);
    out.writeInt(mCost);
    out.writeByte(mDuration);
    out.writeBoolean(mBoolean1);
    out.writeBoolean(mBoolean2);
    out.writeBoolean(mBoolean3);
    out.writeByte(mDestTileX);
    out.writeByte(mDestTileY);
    out.writeBoolean(mVisibleToExec);
    out.writeBoolean(mVisibleToCompany);
    out.writeShort(mSuccess);
    out.writeByte(mStatus);
    out.writeUTF(mDestCompName);
    out.writeByte(mDestCompSkin);
}

void HistoryObject::read(io::VRKDataInputStream& in) {
    // Takes the fields in the sequence and widths of write(). The stream is not tested in between,
    // so the caller has to ask hasFailed() afterwards, as HistoryRecords::read() does.
    mRound = in.readShort();
    mLayer = in.readByte();
    mOrderID = in.readByte();
    mSrcPlayer = in.readByte();
    mSrcExecID = in.readShort();
    mSrcCompanyID = in.readShort();
    mSrcDeptType = in.readByte();
    mDestPlayer = in.readShort();
    mDestExecID = in.readShort();
    mDestCompID = in.readShort();
    mDestDeptType = in.readByte();
    mValue = in.readInt();
    mCost = in.readInt();
    mDuration = in.readByte();
    mBoolean1 = in.readBoolean();
    mBoolean2 = in.readBoolean();
    mBoolean3 = in.readBoolean();
    mDestTileX = in.readByte();
    mDestTileY = in.readByte();
    mVisibleToExec = in.readBoolean();
    mVisibleToCompany = in.readBoolean();
    mSuccess = in.readShort();
    mStatus = in.readByte();
    mDestCompName = in.readUTF();
    mDestCompSkin = in.readByte();
    // The bytes hold no order, and a link left from before would tie the new contents to an
    // unrelated one.
    mOrder.reset();
}

}  // namespace vrk::ge
