/*
 * Holds the state of one department of a company: its type and upkeep, its legal work, the
 * evidence and virus it carries, and how all this is saved and loaded. Callers change the state
 * through small methods that keep related fields in step, such as the hush money total and the
 * evidence list. For saving, the company is turned into a link id while the other fields go
 * through write, and read takes them back in the same order. A department loaded on its own then
 * replaces the registered one with its id.
 */
#include "vrk/ge/Dept.h"

#include <algorithm>
#include <exception>

#include "platform/Collections.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/Virus.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge {

namespace {
// Evaluated for its side effect: initialising this constant registers the factory that creates an
// empty Dept when a record of this type is loaded.
const bool kDeptRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::DEPT, Dept::CLASS_NAME,
                                                           [] { return std::make_shared<Dept>(); }, 448);

const char* text(bool b) { return b ? "true" : "false"; }
}  // namespace

Dept::Dept() = default;
Dept::~Dept() = default;

// Brings the department to a blank state without a type, company or evidence. It starts as used,
// so it cannot act until something clears the flag; isUnusedSecurity, for one, rejects it. The
// object's id is not touched.
void Dept::init() {
    mType = CompanyConstants::NO_DEPT;
    mUpkeep = 0;
    mQuality = 0;
    mUsed = true;
    mUpkeepMult = 100;
    mInactiveFor = 0;
    mCompany = nullptr;
    mTargetId = -1;
    mResearchingSuit = false;
    mScrutinizing = false;
    mResearchingDefense = false;
    mHushMoney = 0;
    mLockdown = false;
    mEvidence.clear();
    mSecurePwds = false;
    mLockoutPwd = 0;
    mVirus.reset();
}

// Copies the state but not the id, so the two remain separate registry objects. The evidence list
// is a new list, but its records and the virus are shared with d through their pointers, not
// cloned.
void Dept::copy(const Dept& d) {
    if (&d == this) return;
    mType = d.mType;
    mUpkeep = d.mUpkeep;
    mQuality = d.mQuality;
    mUsed = d.mUsed;
    mUpkeepMult = d.mUpkeepMult;
    mTargetId = d.mTargetId;
    mResearchingSuit = d.mResearchingSuit;
    mScrutinizing = d.mScrutinizing;
    mResearchingDefense = d.mResearchingDefense;
    mHushMoney = d.mHushMoney;
    mLockdown = d.mLockdown;
    mInactiveFor = d.mInactiveFor;
    mSecurePwds = d.mSecurePwds;
    mLockoutPwd = d.mLockoutPwd;
    mVirus = d.mVirus;
    mCompany = d.mCompany;
    mEvidence = d.mEvidence;
}

// A department does one kind of legal work at a time: switching this on switches the other two
// off. Switching it off leaves the others as they are. The same holds for setScrutiny and
// setResearchDefense.
void Dept::setResearchSuit(bool b) {
    mResearchingSuit = b;
    if (b) {
        mScrutinizing = false;
        mResearchingDefense = false;
    }
}

void Dept::setScrutiny(bool b) {
    mScrutinizing = b;
    if (b) {
        mResearchingSuit = false;
        mResearchingDefense = false;
    }
}

void Dept::setResearchDefense(bool b) {
    mResearchingDefense = b;
    if (b) {
        mResearchingSuit = false;
        mScrutinizing = false;
    }
}

// Unlike the setters, this also forgets the target, so a department without legal work does not
// keep pointing at one.
void Dept::clearLegalFlags() {
    mResearchingSuit = false;
    mScrutinizing = false;
    mResearchingDefense = false;
    mTargetId = -1;
}

// Keeps the running total in step with the list, so new evidence should come in here and not be
// pushed directly. copy and read set both fields themselves; going through here would count the
// amounts twice.
void Dept::addEvidence(std::shared_ptr<Evidence> e) {
    if (!e) throw platform::NullPointerException("addEvidence(): no evidence");
    mHushMoney += e->mHushMoney;
    mEvidence.push_back(std::move(e));
}

// A department has at most one virus, so a second is merged into the first and not kept. The
// higher type brings its base strength along, while strengths add up to a limit of 100: type 1
// with 60 joined by type 2 with 70 gives type 2 with 100. A first virus is stored as it is.
void Dept::addVirus(std::shared_ptr<Virus> v) {
    if (!v) throw platform::NullPointerException("addVirus(): no virus");
    if (!mVirus) {
        mVirus = std::move(v);
        return;
    }
    if (v->mType > mVirus->mType) {
        mVirus->mType = v->mType;
        mVirus->mBaseStrength = v->mBaseStrength;
    }
    mVirus->mStrength = std::min(mVirus->mStrength + v->mStrength, 100);
}

// At strength 100 another virus could still raise the type, but no longer the strength, and the
// department counts as full.
bool Dept::hasRoomForVirus() const { return !mVirus || mVirus->mStrength < 100; }

// The name strings must have consecutive ids in the order of the department types, starting at
// DEPT_PRODUCT. An id without a string gives an empty name.
std::string Dept::getName(int32_t type) { return util::StrMgr::get(id::StringID::DEPT_PRODUCT + type).value_or(""); }

int32_t Dept::getSerialType() const { return io::QLZSerialTypes::DEPT; }

// The company is saved as an id and not as an object, since it is a separate object that many
// records may refer to. restoreObjectLinks must use the same "COMP" key.
void Dept::saveObjectLinks() {
    newObjectLinkTable();
    putLink("COMP", mCompany);
}

void Dept::restoreObjectLinks() {
    restoreLinks(CNAME, DB, [&] { mCompany = RecordReader::resolveLink<Company>(getLinkID("COMP"), mCompany, CNAME, "COMP"); });
}

// The order and width of the fields are the stored format. Any change here needs the same change
// in read, or each later field is read from the wrong place.
void Dept::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, 0, "Exception in write()", [&] {
        writeLinkBlock(out);
        out.writeInt(mType);
        out.writeInt(mUpkeep);
        out.writeInt(mQuality);
        out.writeBoolean(mUsed);
        out.writeInt(mUpkeepMult);
        out.writeInt(mInactiveFor);
        out.writeInt(mTargetId);
        out.writeBoolean(mResearchingSuit);
        out.writeBoolean(mScrutinizing);
        out.writeBoolean(mResearchingDefense);
        out.writeInt(mHushMoney);
        out.writeBoolean(mLockdown);
        out.writeBoolean(mSecurePwds);
        auto list = std::make_shared<platform::Vector>();
        // The list is written even when empty, so read can always expect one. The virus is
        // optional and has a flag in front of it instead.
        for (const auto& e : mEvidence) list->add(platform::Value(e));
        io::SerialMgr::of(out).writeToStream(out, platform::Value(list), io::VRKSerialTypes::VECTOR);
        out.writeBoolean(mVirus != nullptr);
        if (mVirus) io::SerialMgr::of(out).writeToStream(out, platform::Value(mVirus), io::QLZSerialTypes::VIRUS);
        out.writeInt(mLockoutPwd);
        out.writeInt(getID());
    });
}

void Dept::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, DB, 0, "Exception in read()", [&] {
        readLinkBlock(in);
        const int32_t type = in.readInt();
        // Checked before it is stored, so a damaged record cannot leave a type outside the known
        // range behind. NO_DEPT itself is accepted.
        if (type < CompanyConstants::NO_DEPT || type >= CompanyConstants::NUM_DEPT_TYPES)
            RecordReader::fail(in, "department type " + std::to_string(type));
        mType = type;
        mUpkeep = in.readInt();
        mQuality = in.readInt();
        mUsed = in.readBoolean();
        mUpkeepMult = in.readInt();
        mInactiveFor = in.readInt();
        mTargetId = in.readInt();
        mResearchingSuit = in.readBoolean();
        mScrutinizing = in.readBoolean();
        mResearchingDefense = in.readBoolean();
        // Taken as stored and not summed up from the evidence, because crimes also add hush money
        // that belongs to no record.
        mHushMoney = in.readInt();
        mLockdown = in.readBoolean();
        mSecurePwds = in.readBoolean();
        const auto list = RecordReader::readObject<platform::Vector>(in, "the evidence list", false);
        // Collected in a local list first: an item of the wrong type ends the read while mEvidence
        // still has its former content.
        std::vector<std::shared_ptr<Evidence>> evidence;
        for (const platform::Value& item : list->items()) {
            auto e = item.tryAs<Evidence>();
            if (!e) RecordReader::fail(in, "the evidence list holds <" + item.typeName() + ">");
            evidence.push_back(std::move(e));
        }
        mEvidence = std::move(evidence);
        if (in.readBoolean()) mVirus = RecordReader::readObject<Virus>(in, "the virus", false);
        mLockoutPwd = in.readInt();
        // The id must be set before the replacement below, which goes by it.
        setID(in.readInt());
        // A department received on its own takes the place of the one registered under its
        // id. Within the load of a whole world the registry takes in the loaded table only
        // once all of it was read, so the department waits for that; one that a peer sent
        // waits for the handler that accepts it.
        if (!io::SerialMgr::TrustedLoad::isActive() && !io::SerialMgr::PeerRead::isActive())
            if (GameObjMgr* registry = Mgr::getGameObjMgr()) registry->replaceObject(this);
    });
}

// Builds a dump for debugging. If something throws on the way, the text gathered so far is
// returned with a closing note, so a log call does not fail because of a damaged department.
std::string Dept::toString() const {
    std::string s;
    try {
        s += "\n*********************";
        s += "\n*** Dept  IN";
        s += "\n*********************";
        s += "\n mType                  = " + getName(mType) + " [" + std::to_string(mType) + "]";
        s += "\n mUsed                  = " + std::string(text(mUsed));
        s += "\n mUpkeep                = " + std::to_string(mUpkeep);
        s += "\n mScrutinizing          = " + std::string(text(mScrutinizing));
        s += "\n mUpkeepMult            = " + std::to_string(mUpkeepMult);
        s += "\n mInactiveFor           = " + std::to_string(mInactiveFor);
        s += "\n mCompany               = " + (mCompany ? mCompany->getName() : std::string("NULL"));
        s += "\n mTargetId              = " + std::to_string(mTargetId);
        s += "\n mResearchingSuit       = " + std::string(text(mResearchingSuit));
        s += "\n mResearchingDefense    = " + std::string(text(mResearchingDefense));
        s += "\n mHushMoney             = " + std::to_string(mHushMoney);
        s += "\n mLockdown              = " + std::string(text(mLockdown));
        s += "\n mEvidence              = ";
        if (mEvidence.empty()) {
            s += "NONE";
        } else {
            // Newest evidence first, since addEvidence appends at the end.
            for (auto it = mEvidence.rbegin(); it != mEvidence.rend(); ++it) s += (*it)->toString();
        }
        s += "\n mSecurePwds        = " + std::string(text(mSecurePwds));
        s += "\n mLockoutPwd        = " + std::to_string(mLockoutPwd);
        s += "\n mVirus             = ";
        if (mVirus) {
            s += "Virus type " + std::to_string(mVirus->mType) + ", strength " + std::to_string(mVirus->mStrength) +
                 ", base strength " + std::to_string(mVirus->mBaseStrength);
        } else {
            s += "NULL";
        }
        s += "\n*********************";
        s += "\n*** Dept  OUT";
        s += "\n*********************";
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "Exception in toString() " + platform::describe(e));
        s += " //--- Dept.toString() terminated by exception //\n";
    }
    return s;
}

}  // namespace vrk::ge
