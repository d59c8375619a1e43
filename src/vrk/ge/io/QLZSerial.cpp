/*
 * Moves the game's records between typed values and a byte stream by looking up a numeric code in
 * one table shared by the whole program. Classes add their factories to the fixed rows of that
 * table, and reading or writing takes a row and works from it. A read charges the decode budget,
 * obtains an object, lets it read its own body and then its trailer if it has one; the running
 * game state then goes through a commit or a LoadStage. A write checks the complete value before
 * the code goes out. A mutex guards the shared table, while the name-to-code table belongs to each
 * serializer and exists only after init().
 */
#include "vrk/ge/io/QLZSerial.h"

#include <iostream>
#include <mutex>
#include <utility>

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "vrk/ge/io/LoadStage.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/io/VRKSerial.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::io {

using platform::ObjectArray;
using platform::ObjectPtr;
using platform::Value;
using Form = QLZSerial::ArrayForm;
using RecordType = QLZSerial::RecordType;

namespace {

// An arrayCode of 0 goes together with Form::NONE. Table::put relies on that zero to leave out the
// second slot, so a row with an array form needs a real array code.
struct Row {
    int32_t code;
    const char* typeName;
    int32_t arrayCode;
    Form form;
};

// The game's records: their codes, class names and array forms.
constexpr Row kRows[] = {
    {QLZSerialTypes::ORDER, "vrk.ge.Order", QLZSerialTypes::ORDER_ARRAY, Form::PLAIN},
    {QLZSerialTypes::ORDERSET, "vrk.ge.OrderSet", QLZSerialTypes::ORDERSET_ARRAY, Form::PLAIN},
    {QLZSerialTypes::DEPT, "vrk.ge.Dept", QLZSerialTypes::DEPT_ARRAY, Form::PLAIN},
    {QLZSerialTypes::EXECUTIVE, "vrk.ge.Executive", QLZSerialTypes::EXECUTIVE_ARRAY, Form::PLAIN},
    {QLZSerialTypes::COMPANY, "vrk.ge.Company", QLZSerialTypes::COMPANY_ARRAY, Form::PLAIN},
    {QLZSerialTypes::CORPORATION, "vrk.ge.Corporation", QLZSerialTypes::CORPORATION_ARRAY, Form::PLAIN},
    {QLZSerialTypes::EVIDENCE, "vrk.ge.Evidence", QLZSerialTypes::EVIDENCE_ARRAY, Form::PLAIN},
    {QLZSerialTypes::TRAIT, "vrk.ge.Trait", QLZSerialTypes::TRAIT_ARRAY, Form::PLAIN},
    {QLZSerialTypes::VIRUS, "vrk.ge.Virus", QLZSerialTypes::VIRUS_ARRAY, Form::PLAIN},
    {QLZSerialTypes::HISTORYOBJECT, "vrk.ge.HistoryObject", QLZSerialTypes::HISTORYOBJECT_ARRAY, Form::PLAIN},
    {QLZSerialTypes::HISTORYSET, "vrk.ge.HistorySet", QLZSerialTypes::HISTORYSET_ARRAY, Form::PLAIN},
    {QLZSerialTypes::HEADLINE, "vrk.ge.Headline", QLZSerialTypes::HEADLINE_ARRAY, Form::PLAIN},
    {QLZSerialTypes::DIPLOMACYOBJECT, "vrk.ge.DiplomacyObject", QLZSerialTypes::DIPLOMACYOBJECT_ARRAY, Form::MASKED},
    {QLZSerialTypes::PROPOSAL, "vrk.ge.Proposal", QLZSerialTypes::PROPOSAL_ARRAY, Form::MASKED},
    {QLZSerialTypes::COMP_BID, "vrk.ge.CompBid", QLZSerialTypes::COMP_BID_ARRAY, Form::PLAIN},
    {QLZSerialTypes::QLZSTATE, "vrk.ge.QLZState", 0, Form::NONE},
    {QLZSerialTypes::MARKET, "vrk.ge.Market", 0, Form::NONE},
    {QLZSerialTypes::TILE, "vrk.ge.Tile", 0, Form::NONE},
    {QLZSerialTypes::CALAMITIES, "vrk.ge.Calamities", 0, Form::NONE},
    {QLZSerialTypes::AISETUP, "vrk.ge.ai.AISetup", QLZSerialTypes::AISETUP_ARRAY, Form::PLAIN},
    {QLZSerialTypes::NODE, "vrk.ge.Node", QLZSerialTypes::NODE_ARRAY, Form::MASKED},
    {QLZSerialTypes::LAWSUIT, "vrk.ge.Lawsuit", QLZSerialTypes::LAWSUIT_ARRAY, Form::PLAIN},
    {QLZSerialTypes::PATH, "vrk.ge.Path", QLZSerialTypes::PATH_ARRAY, Form::MASKED},
    {QLZSerialTypes::CONNECTION, "vrk.ge.Connection", 0, Form::NONE},
    {QLZSerialTypes::FIRE_WALL, "vrk.ge.Firewall", 0, Form::NONE},
    {QLZSerialTypes::AIACTION, "vrk.ge.ai.AIAction", 0, Form::NONE},
    {QLZSerialTypes::AIGOAL, "vrk.ge.ai.AIGoal", QLZSerialTypes::AIGOAL_ARRAY, Form::PLAIN},
    {QLZSerialTypes::AIPLAN, "vrk.ge.ai.AIPlan", 0, Form::NONE},
    {QLZSerialTypes::CONCERN, "vrk.ge.ai.Concern", QLZSerialTypes::CONCERN_ARRAY, Form::PLAIN},
    {QLZSerialTypes::RECON, "vrk.ge.ai.Recon", 0, Form::NONE},
    {QLZSerialTypes::QLZAIPDATA, "vrk.ge.ai.QLZAIPData", 0, Form::NONE},
    {QLZSerialTypes::GLOBAL_HISTORY, "vrk.ge.GlobalHistoryItem", 0, Form::NONE},
};

// The order in which init registers the type names (a record's name, its array's name).
constexpr int32_t kNameOrder[] = {
    1000, 1001, 1010, 1011, 1020, 1021, 1030, 1031, 1040, 1041, 1050, 1051, 1060, 1061,
    1070, 1071, 1080, 1081, 1100, 1101, 1110, 1111, 1120, 1121, 1130, 1131, 1140, 1141,
    1150, 1151, 1210, 1211, 1220, 1221, 1240, 1241, 1230, 1231, 1160, 1170, 1180, 1190,
    1250, 1260, 1270, 1280, 1281, 1290, 1300, 1301, 1310, 1320, 1330};

// The table, indexed by code - 1000; a record's row sits under its code and its array
// code. Rows are replaced whole (never changed in place), so a reader keeps a consistent
// row for as long as it holds it.
struct Table {
    // Guards the slots of rows, not the rows they point to: those are const once stored and can be
    // read without the lock.
    std::mutex lock;
    // One slot for each code from 1000 to 1999, so code 1160 sits at index 160. A null slot means
    // that the code has no record.
    std::array<std::shared_ptr<const RecordType>, 1000> rows;

    // Needs no lock, because table() builds the single instance before handing out a reference to
    // it. obtain stays empty here, so a row is known from the start but cannot be read or written
    // until its class registers.
    Table() {
        for (const Row& r : kRows) {
            auto type = std::make_shared<RecordType>();
            type->code = r.code;
            type->arrayCode = r.arrayCode;
            type->arrayForm = r.form;
            type->typeName = r.typeName;
            type->trailer = r.code == QLZSerialTypes::MARKET;
            type->running = r.code == QLZSerialTypes::QLZSTATE;
            put(std::move(type));
        }
    }
    // Under the lock.
    void put(std::shared_ptr<const RecordType> type) {
        // Copied out first because type may be moved from below. Both slots end up sharing one
        // RecordType, so a registration made under the record code also serves the array code.
        const int32_t arrayCode = type->arrayCode;
        rows[static_cast<size_t>(type->code - QLZSerialTypes::QLZ_FIRST_SERIAL)] = type;
        // Without the test, an arrayCode of 0 would give 0 - 1000, which the cast turns into a
        // huge index far outside the array.
        if (arrayCode) rows[static_cast<size_t>(arrayCode - QLZSerialTypes::QLZ_FIRST_SERIAL)] = std::move(type);
    }
    // Hands out a shared pointer copied under the lock. A caller in the middle of a read keeps its
    // row alive and unchanged even if a registration or a StandIn replaces the slot meanwhile.
    std::shared_ptr<const RecordType> get(int32_t code) {
        if (code < QLZSerialTypes::QLZ_FIRST_SERIAL || code > QLZSerialTypes::QLZ_LAST_SERIAL) return nullptr;
        std::lock_guard<std::mutex> guard(lock);
        return rows[static_cast<size_t>(code - QLZSerialTypes::QLZ_FIRST_SERIAL)];
    }
};

// Registrations run from static initialisers in other source files, whose order is not fixed.
// Building the table on first use makes it ready for whichever of them comes first.
Table& table() {
    static Table t;
    return t;
}

[[noreturn]] void refuse(const std::string& why) { throw platform::IllegalArgumentException(why); }

// Shared by both kinds of registration. The lock is held from the lookup to the replacement, so of
// two threads registering the same code one wins and the other sees obtain already set.
bool registerRow(const char* who, int32_t code, const std::string& typeName, bool running,
                 QLZSerial::RecordFactory obtain, QLZSerial::RecordCommit commit, int64_t decodeBytes) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto row = (code >= QLZSerialTypes::QLZ_FIRST_SERIAL && code <= QLZSerialTypes::QLZ_LAST_SERIAL)
                         ? t.rows[static_cast<size_t>(code - QLZSerialTypes::QLZ_FIRST_SERIAL)]
                         : nullptr;
    // An array code also finds a row, but that row carries the record's own code, so row->code !=
    // code turns it away. The running flag must match too, which keeps the game state from being
    // registered without a commit.
    if (!row || row->code != code || row->typeName != typeName || row->running != running || !obtain ||
        (running && !commit) || decodeBytes <= 0) {
        std::cerr << "QLZSerial." << who << "(): " << typeName << " cannot take " << SerialMgr::codeText(code) << "\n";
        return false;
    }
    if (row->obtain) {
        std::cerr << "QLZSerial." << who << "(): " << SerialMgr::codeText(code) << " is already registered\n";
        return false;
    }
    // Works on a copy and swaps it in, since readers may still hold the old row. The fixed wire
    // facts carry over from that row.
    auto type = std::make_shared<RecordType>(*row);
    type->obtain = std::move(obtain);
    type->commit = std::move(commit);
    type->decodeBytes = decodeBytes;
    t.put(std::move(type));
    return true;
}

}  // namespace

// ---- The table ----------------------------------------------------------------------------

bool QLZSerial::registerRecord(int32_t code, const std::string& typeName, RecordFactory factory, int64_t decodeBytes) {
    // Passes running as false and an empty commit, so the game state's code is refused on this
    // path.
    return registerRow("registerRecord", code, typeName, false, std::move(factory), {}, decodeBytes);
}

bool QLZSerial::registerRunningRecord(int32_t code, const std::string& typeName, RecordFactory fresh,
                                      RecordCommit commit, int64_t decodeBytes) {
    return registerRow("registerRunningRecord", code, typeName, true, std::move(fresh), std::move(commit), decodeBytes);
}

std::shared_ptr<const RecordType> QLZSerial::findRecordType(int32_t code) { return table().get(code); }

// An array code yields the same figure as its record code: the charge for one record, not for an
// array.
int64_t QLZSerial::decodeBytesOf(int32_t code) {
    const auto type = findRecordType(code);
    if (!type || !type->obtain) throw platform::IllegalStateException("no class is registered for " + SerialMgr::codeText(code));
    return type->decodeBytes;
}

// Unlike a registration, this replaces a factory that is already set. decodeBytes is copied from
// the earlier row, so it stays 0 if no class had registered. When the constructor throws, the
// table has not been touched and no destructor runs.
QLZSerial::StandIn::StandIn(int32_t code, const std::string& typeName, RecordFactory obtain, RecordCommit commit) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    mPrevious = (code >= QLZ_FIRST_SERIAL && code <= QLZ_LAST_SERIAL)
                    ? t.rows[static_cast<size_t>(code - QLZ_FIRST_SERIAL)]
                    : nullptr;
    if (!mPrevious || mPrevious->code != code || mPrevious->typeName != typeName || !obtain ||
        (mPrevious->running && !commit))
        throw platform::IllegalArgumentException(typeName + " cannot stand in for " + SerialMgr::codeText(code));
    auto type = std::make_shared<RecordType>(*mPrevious);
    type->obtain = std::move(obtain);
    type->commit = std::move(commit);
    t.put(std::move(type));
}

QLZSerial::StandIn::~StandIn() {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.put(mPrevious);
}

// ---- Set-up --------------------------------------------------------------------------------

QLZSerial::QLZSerial() = default;
QLZSerial::~QLZSerial() = default;

// Starts from an empty name table each time, so a repeated call drops names added through
// registerType in between.
bool QLZSerial::init() {
    mTypes = std::make_unique<TypeCodeTable>();
    for (int32_t code : kNameOrder) {
        // The result is used without a null test, so a code added to kNameOrder also needs a row
        // in kRows.
        const auto type = findRecordType(code);
        // The row is the same for both codes, so the comparison decides which name is meant. For
        // 1160 the arrayCode is 0, which never equals the code, and the plain class name is
        // registered.
        registerType(code == type->arrayCode ? platform::arrayTypeName(type->typeName) : type->typeName, code);
    }
    return true;
}

void QLZSerial::registerType(const platform::Object& value, int32_t code) { registerType(value.className(), code); }

void QLZSerial::registerType(const std::string& name, int32_t code) {
    if (!mTypes) throw platform::IllegalStateException("QLZSerial.registerType() before init()");
    mTypes->add(name, code);
}

bool QLZSerial::validType(int32_t code) const { return code >= QLZ_FIRST_SERIAL && code <= QLZ_LAST_SERIAL; }

int32_t QLZSerial::getType(const Value& value) const {
    if (value.isNull()) {
        VRK_DEBUG(CNAME, 0, "ERROR: getType() given NULL object");
        VRK_DEBUG(CNAME, 0, "getType() returning type UNKNOWN");
        return UNKNOWN;
    }
    const std::string name = value.typeName();
    // The exception for a missing table is caught just below, so a call before init() returns
    // UNKNOWN instead of raising.
    try {
        if (!mTypes) throw platform::IllegalStateException("QLZSerial not initialised");
        if (const auto code = mTypes->find(name)) return *code;
        VRK_DEBUG(CNAME, 0, "ERROR: getType() could not find type: <" + name + ">");
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "Exception in getType(), classname:  " + name + ", msg: " + platform::describe(e));
    }
    VRK_DEBUG(CNAME, 0, "getType() returning type UNKNOWN");
    return UNKNOWN;
}

// For an array of 10 with its last two slots filled, start 8 gives 0x80 | 0x40 = 0xC0. The six
// positions past the end stay clear, so a short last group needs no special case.
int8_t QLZSerial::makeMaskByte(const ObjectArray& array, int32_t start) const {
    uint32_t mask = 0;
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t i = start + k;
        if (i >= 0 && i < array.length() && array[i]) mask |= 0x80u >> k;
    }
    // The cast keeps the bit pattern: 0xC0 comes back as -64. readArray takes the byte as unsigned
    // and sees 0xC0 again.
    return static_cast<int8_t>(mask);
}

// The result is true when there is a problem, not when all is well. Before init() there are no
// names to check and it is false.
bool QLZSerial::verifyClassnames() const {
    if (!mTypes) return false;
    bool problem = false;
    const auto& names = mTypes->names();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const std::string& name = *it;
        const int32_t code = *mTypes->find(name);
        const auto type = findRecordType(code);
        // An array name counts as known once its record's class has registered, because its code
        // leads to the shared row. Other names fall back on the class registry.
        const bool known = (type && type->obtain) || platform::ClassRegistry::instance().contains(name);
        std::cout << (known ? "No problem with: " : "Problem with: ") << name << "\n";
        problem = problem || !known;
    }
    return problem;
}

// ---- Reading ---------------------------------------------------------------------------------

Value QLZSerial::readFromStream(VRKDataInputStream& in, int32_t code) {
    // Returns an empty value without touching the stream, which stays where the caller left it.
    if (!validType(code)) return Value();
    const auto type = findRecordType(code);
    if (!type) return Value();  // a code without a record: nothing follows it
    try {
        if (!type->obtain)
            throw platform::IOException("no reader is registered for " + SerialMgr::codeText(code) + " (" + type->typeName + ")");
        // Records that travel in no array have arrayCode 0, which no valid code equals, so they
        // pass on to the single-record paths.
        if (code == type->arrayCode) return Value(readArray(in, *type));
        if (!type->running) return Value(readRecord(in, *type));
        // The whole game state: only from a saved game or the host, and only once it has
        // been read whole does it replace the running one.
        if (!SerialMgr::TrustedLoad::isActive())
            throw platform::IOException(SerialMgr::codeText(code) + " would replace the running " + SerialMgr::shortName(type->typeName) +
                                        "; refused outside a trusted load");
        // A staged load keeps the state read and installs it when the whole load commits.
        if (LoadStage* stage = LoadStage::current()) {
            // This path makes the object itself instead of calling readRecord, so it has to charge
            // the budget itself. The lambda refers to the local type and is good only during this
            // call, whereas commit is passed by value and can be kept until the stage installs the
            // record.
            in.chargeDecoded(type->decodeBytes, "a record");
            ObjectPtr fresh = type->obtain();
            return Value(stage->readRunning(
                in, code, fresh, [&](platform::Object& into) { readRecordInto(in, into, *type); }, type->commit));
        }
        // The argument is evaluated before commit is entered, so a read that throws leaves the
        // running state untouched.
        ObjectPtr running = type->commit(readRecord(in, *type));
        if (!running) throw platform::IOException("no running " + SerialMgr::shortName(type->typeName) + " took the state read");
        return Value(running);
    } catch (...) {
        // The mark outlives the exception: if an enclosing record catches it and carries on,
        // readRecordInto still finds hasFailed() set and raises.
        in.markFailed();
        throw;
    }
}

// Serves single records and array elements alike. The charge comes before the factory call, so the
// budget is consulted before memory is taken for the record.
ObjectPtr QLZSerial::readRecord(VRKDataInputStream& in, const RecordType& type) const {
    in.chargeDecoded(type.decodeBytes, "a record");
    ObjectPtr record = type.obtain();
    if (!record) throw platform::IOException("no " + SerialMgr::shortName(type.typeName) + " to read " + SerialMgr::codeText(type.code) + " into");
    readRecordInto(in, *record, type);
    return record;
}

void QLZSerial::readRecordInto(VRKDataInputStream& in, platform::Object& record, const RecordType& type) const {
    // A factory promises no more than a platform::Object, so the ability to read a body has to be
    // checked at run time.
    auto* serial = dynamic_cast<VRKSerial*>(&record);
    if (!serial)
        throw platform::IOException("no serializable " + SerialMgr::shortName(type.typeName) + " to read " + SerialMgr::codeText(type.code) +
                                    " into");
    serial->read(in);
    // A record that catches its own failures still leaves the stream marked.
    if (in.hasFailed()) throw platform::IOException(SerialMgr::shortName(type.typeName) + " was not read whole");
    // The trailer lies directly behind the body, so it can be read only after the body was
    // consumed whole; hence its place after the failure check.
    if (type.trailer) {
        auto* trailer = dynamic_cast<Trailer*>(&record);
        if (!trailer) throw platform::IOException(SerialMgr::shortName(type.typeName) + " has no trailer to read");
        trailer->readTrailer(in);
    }
}

std::shared_ptr<ObjectArray> QLZSerial::readArray(VRKDataInputStream& in, const RecordType& type) const {
    const int32_t n = in.readShort();
    // Each slot costs at least one byte: a body, or one bit of a mask byte.
    const bool masked = type.arrayForm == ArrayForm::MASKED;
    // Compares the count with the fewest bytes it could need before the array is allocated. For 20
    // slots that is 20 bytes in plain form, but (20 + 7) / 8 = 3 mask bytes in masked form, where
    // all slots may be empty.
    in.checkCount(n, masked ? (static_cast<int64_t>(n) + 7) / 8 : n, "array slots");
    // Pays for the slots alone; readRecord charges for each record as it is read.
    in.chargeDecoded(n * static_cast<int64_t>(sizeof(ObjectPtr)), "array slots");
    auto array = std::make_shared<ObjectArray>(type.typeName, n);
    int32_t mask = 0;
    int32_t bit = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (masked) {
            // bit is 0 at the start and again after eight shifts from 0x80, so a new mask byte is
            // fetched exactly at slots 0, 8, 16 and so on. With a mask of 0xC0 the first two slots
            // of the group have bodies, and the other six are passed over without reading
            // anything.
            if (bit == 0) {
                mask = in.readUnsignedByte();
                bit = 0x80;
            }
            const bool present = (mask & bit) != 0;
            bit >>= 1;
            if (!present) continue;
        }
        (*array)[i] = readRecord(in, type);
    }
    return array;
}

// ---- Writing ---------------------------------------------------------------------------------

void QLZSerial::writeToStream(VRKDataOutputStream& out, const Value& value, int32_t code) {
    if (!validType(code)) return;
    const auto type = findRecordType(code);
    // Must stay ahead of the first writeShort: a refusal here leaves the stream unmarked and
    // unchanged. The value must not change between this check and the writing below, which relies
    // on it.
    validate(value, code, type.get());
    try {
        out.writeShort(code);
        if (!type) return;  // a code without a record: the code alone
        if (code != type->arrayCode) return writeRecord(out, *value.asObject(), *type);
        const auto& array = *value.as<ObjectArray>();
        out.writeShort(array.length());
        const bool masked = type->arrayForm == ArrayForm::MASKED;
        for (int32_t i = 0; i < array.length(); ++i) {
            // The mask goes out ahead of its group's bodies, as readArray expects. An array of 10
            // gets one before slot 0 and another before slot 8; an empty array gets none.
            if (masked && i % 8 == 0) out.writeByte(makeMaskByte(array, i));
            // An empty slot can get this far only in a masked array, where its clear bit stands
            // for it; validate refuses one in a plain array.
            if (array[i]) writeRecord(out, *array[i], *type);
        }
    } catch (...) {
        out.markFailed();  // the value is on the stream only in part
        throw;
    }
}

void QLZSerial::validate(const Value& value, int32_t code, const RecordType* type) const {
    // Such a code travels alone, so the value is ignored and may even be null.
    if (!type) return;
    if (!type->obtain) refuse("no class is registered for " + SerialMgr::codeText(code) + " (" + type->typeName + ")");
    if (value.isNull()) refuse("no value to write under " + SerialMgr::codeText(code));
    const std::string name = SerialMgr::shortName(type->typeName);
    auto check = [&](const platform::Object& record) {
        // The name must match exactly, so an object of a derived class is refused: the reader
        // would build the class registered for the code. For the running state any VRKSerial
        // passes, whatever its class name.
        const bool matches = dynamic_cast<const VRKSerial*>(&record) && (type->running || record.className() == type->typeName);
        if (!matches) refuse("a value of type <" + record.className() + "> does not match " + SerialMgr::codeText(code));
        if (type->trailer && !dynamic_cast<const Trailer*>(&record)) refuse(name + " has no trailer to write");
    };
    if (code != type->arrayCode) {
        auto record = value.tryAs<platform::Object>();
        if (!record) refuse("a value of type <" + value.typeName() + "> does not match " + SerialMgr::codeText(code));
        return check(*record);
    }
    auto array = value.tryAs<ObjectArray>();
    // The declared element type must match as well, so even an empty array of another type is
    // refused.
    if (!array || array->elementType() != type->typeName)
        refuse("a value of type <" + value.typeName() + "> does not match " + SerialMgr::codeText(code));
    // The count is written as a signed 16-bit number, and 32768 would no longer fit.
    if (array->length() > MAX_COUNT)
        refuse("an array of " + std::to_string(array->length()) + " " + name + " exceeds the 32767 that the count holds");
    // Goes through all elements before the first is written, so a bad last element cannot leave
    // half an array on the stream.
    for (int32_t i = 0; i < array->length(); ++i) {
        const ObjectPtr& element = (*array)[i];
        if (element) check(*element);
        else if (type->arrayForm == ArrayForm::PLAIN)
            refuse("element " + std::to_string(i) + " of an array of " + name + " is empty; the array has no form for it");
    }
}

// Casting to a reference throws std::bad_cast on a mismatch, but validate has already tested both
// casts for this record.
void QLZSerial::writeRecord(VRKDataOutputStream& out, platform::Object& record, const RecordType& type) const {
    dynamic_cast<VRKSerial&>(record).write(out);
    // Catches a record that swallowed its own write error, and keeps a trailer from being put
    // behind an incomplete body.
    if (out.hasFailed()) throw platform::IOException(SerialMgr::shortName(type.typeName) + " was not written whole");
    if (type.trailer) dynamic_cast<Trailer&>(record).writeTrailer(out);
}

PLATFORM_REGISTER_CLASS(QLZSerial);

}  // namespace vrk::ge::io
