#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Collections.h"
#include "platform/Object.h"
#include "platform/Value.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/TypeCodeTable.h"
#include "vrk/ge/io/VRKSerialMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"

namespace vrk::ge::io {

class VRKDataInputStream;
class VRKDataOutputStream;

// The serializer's plug-in for the game's type codes 1000-1999 (installed with
// SerialMgr::addSerialMgr). A record travels as its code, then its own body; arrays of
// the records that may travel in arrays carry a 16-bit count and then either every body
// (plain arrays, no empty slot allowed) or, per group of eight slots, a mask byte (0x80
// for the group's first slot down to 0x01 for its eighth; a set bit: the body follows)
// and the bodies of the present slots (masked arrays). The market is followed by a 32-bit
// game-object id, written and read by its Trailer hook. Codes without a record (1090,
// 1091, 1200 and any code the game does not use) travel as the code alone.
//
// Which code holds which record, in which array form, is fixed here. The class that
// implements a record registers how to obtain the object to read into, from its .cpp:
//   static const bool kProposalRegistered = QLZSerial::registerRecord(
//       QLZSerialTypes::PROPOSAL, Proposal::CLASS_NAME, [] { return std::make_shared<Proposal>(); }, 96);
// with what one record takes in memory, charged as SerialMgr::registerRecord says.
// The game state (1160) registers with registerRunningRecord: it is read into a fresh
// object, which replaces the running state's contents only once it was read whole, and
// only inside a SerialMgr::TrustedLoad; inside a LoadStage (a saved game), only once the
// whole load was read, when the stage commits.
//
// Failures follow SerialMgr: a read that fails raises (SerialMgr logs it once and marks
// the stream), so a record or array that was not read whole is never handed back; a value
// that cannot be written whole (a record of the wrong class, an empty slot in a plain
// array, more than 32767 elements, a code whose record class is not part of the program)
// is refused with IllegalArgumentException before any byte of it is written.
class QLZSerial : public platform::Object, public VRKSerialMgr, public VRKSerialTypes, public QLZSerialTypes {
public:
    PLATFORM_CLASS_NAME("vrk.ge.io.QLZSerial")
    static constexpr const char* CNAME = "QLZSerial";
    static constexpr bool DB = false;
    static constexpr int32_t MAX_COUNT = 32767;

    enum class ArrayForm { NONE, PLAIN, MASKED };

    // A new (or pooled) record to read into.
    using RecordFactory = std::function<platform::ObjectPtr()>;
    // Installs a running record that was read whole into a fresh object, and returns the
    // value that the reader hands back (the running object).
    using RecordCommit = std::function<platform::ObjectPtr(const platform::ObjectPtr& fresh)>;

    // The hook of a record whose typed form carries a field after its body (the market's
    // game-object id).
    class Trailer {
    public:
        virtual ~Trailer() = default;
        virtual void writeTrailer(VRKDataOutputStream& out) = 0;
        virtual void readTrailer(VRKDataInputStream& in) = 0;
    };

    // One row of the table: the fixed wire facts of a code and, once its class has
    // registered, how to obtain the object to read into.
    struct RecordType {
        int32_t code = 0;
        int32_t arrayCode = 0;  // 0: the record travels in no array
        ArrayForm arrayForm = ArrayForm::NONE;
        std::string typeName;   // the record's exact class name ("vrk.ge.Proposal")
        bool trailer = false;   // the record's Trailer follows its body
        bool running = false;   // the running game state: read fresh, then committed
        RecordFactory obtain;   // empty until the class registers
        RecordCommit commit;    // running records only
        int64_t decodeBytes = 0;  // charged for each record read (SerialMgr::registerRecord)
    };

    // Registers the class of a record code; typeName must be the code's class name. The
    // first registration of a code wins; a second, or a code or name that does not fit, is
    // reported on the error output and returns false.
    static bool registerRecord(int32_t code, const std::string& typeName, RecordFactory factory, int64_t decodeBytes);
    // The same for the running game state: fresh makes the object to read into, commit
    // installs it.
    static bool registerRunningRecord(int32_t code, const std::string& typeName, RecordFactory fresh,
                                      RecordCommit commit, int64_t decodeBytes);
    // The row of a record code or of its array code; null for a code without a record.
    static std::shared_ptr<const RecordType> findRecordType(int32_t code);
    // What a record of the code is charged against the decode budget, for a reader that
    // makes such records itself; IllegalStateException when the code's class has not
    // registered.
    static int64_t decodeBytesOf(int32_t code);

    // Puts a stand-in class in place of a code's registered one while it lives and
    // restores the earlier registration afterwards (tests and tools).
    class StandIn {
    public:
        StandIn(int32_t code, const std::string& typeName, RecordFactory obtain, RecordCommit commit = {});
        ~StandIn();
        StandIn(const StandIn&) = delete;
        StandIn& operator=(const StandIn&) = delete;

    private:
        std::shared_ptr<const RecordType> mPrevious;
    };

    QLZSerial();
    ~QLZSerial() override;

    // Creates the type-name table and registers the game's 53 type names.
    bool init() override;
    void registerType(const platform::Object& value, int32_t code) override;
    // A name already registered keeps its first code.
    void registerType(const std::string& name, int32_t code) override;
    // True exactly for 1000 <= code <= 1999.
    bool validType(int32_t code) const override;
    // The code registered for the value's exact type name, else 0 (logged).
    int32_t getType(const platform::Value& value) const override;
    // The value of a code that the caller has read; no value for a code without a record.
    // Raises when the value cannot be read whole (see the class comment).
    platform::Value readFromStream(VRKDataInputStream& in, int32_t code) override;
    // Writes the code and the value; nothing for a code outside 1000-1999.
    void writeToStream(VRKDataOutputStream& out, const platform::Value& value, int32_t code) override;
    // The mask byte of the group of eight slots that starts at start.
    int8_t makeMaskByte(const platform::ObjectArray& array, int32_t start) const;
    // Diagnostic: prints for every registered name, last first, whether a class of this
    // program answers to it; true when one does not.
    bool verifyClassnames() const;

private:
    // Raises IllegalArgumentException when value cannot be written whole under type.
    void validate(const platform::Value& value, int32_t code, const RecordType* type) const;
    platform::ObjectPtr readRecord(VRKDataInputStream& in, const RecordType& type) const;
    void readRecordInto(VRKDataInputStream& in, platform::Object& record, const RecordType& type) const;
    std::shared_ptr<platform::ObjectArray> readArray(VRKDataInputStream& in, const RecordType& type) const;
    void writeRecord(VRKDataOutputStream& out, platform::Object& record, const RecordType& type) const;

    std::unique_ptr<TypeCodeTable> mTypes;
};

}  // namespace vrk::ge::io
