#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Collections.h"
#include "platform/Value.h"
#include "vrk/ge/io/TypeCodeTable.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/io/VRKSerial.h"
#include "vrk/ge/io/VRKSerialMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"

namespace vrk::ge::util {
class HashVector;
}

namespace vrk::ge::io {

class UnsyncByteArrayOutputStream;

// Turns values into bytes and back: every value travels as a signed 16-bit type code
// followed by the body that the code announces (big-endian, see VRKDataOutputStream).
// Codes 0-999 are handled here; any other code goes to the one installed plug-in.
//
// Values are platform::Value: the primitive kinds, strings, platform arrays
// (BooleanArray .. StringArray, ObjectArray of rows for two-dimensional arrays, of
// collections or of records), Vector, Stack, Hashtable, and records (platform::Object
// subclasses that implement VRKSerial). A type's code is found by its exact type name
// (Value::typeName) in the registry mTypes.
//
// Records with engine codes register themselves in one class-wide table (see
// registerRecord), so this class does not know their classes: the table gives, per code,
// the type name and how to obtain the object to read into. The arrays of those records
// are handled from the same table.
//
// Bounds. Every count is checked against the bytes left, nesting is capped, and what a
// read makes is charged against the stream's decode budget before it is made (each
// element of a collection, null or empty ones too, and each object), so that memory grows
// no faster than the bytes read (VRKDataInputStream::chargeDecoded).
//
// Failures. Reading: a failed read is logged once (the message of the operation where it
// happened), marks the stream failed and yields no value; enclosing values fail with it,
// so a partly read value is never returned. Writing: a value that cannot be written whole
// (a ragged two-dimensional array, more than 32767 elements, an element of a collection
// with no code, an empty slot in an array of records, a value that does not match its
// code) is refused before any of its bytes is written; writeToStream then raises
// (IllegalArgumentException) and writeToByteArray yields no value. Stream failures are
// logged, mark the stream failed and are raised again.
class SerialMgr : public VRKSerialMgr, public VRKSerialTypes {
public:
    static constexpr const char* CNAME = "SerialMgr";
    static constexpr int32_t BUFFER_SIZE = 32000;
    static constexpr bool NO_COMPRESSION = false;
    static constexpr bool DB = false;
    // Largest element count of an array, vector, stack or table (and of the rows and the
    // columns of a two-dimensional array): the count field is a signed 16-bit number.
    static constexpr int32_t MAX_COUNT = 32767;
    // Deepest nesting of typed values inside one another, reading or writing.
    static constexpr int32_t MAX_NESTING_DEPTH = 64;
    // The largest payload that compress and expand take by default, in either form. A
    // caller that must carry more names its own cap (an event kind's, see PooledEvent).
    static constexpr size_t MAX_PAYLOAD_SIZE = BUFFER_SIZE;

    // ---- The table of engine records -------------------------------------------------
    using RecordFactory = std::function<platform::ObjectPtr()>;
    struct RecordType {
        int32_t code = 0;       // the record's code (61, 66, ... 160)
        int32_t arrayCode = 0;  // the code of an array of these records, or 0 for none
        std::string typeName;   // the exact class name ("vrk.ge.util.HashVector")
        RecordFactory obtain;   // the object to read into
        bool runningObject = false;
        int64_t decodeBytes = 0;  // charged for each record read (see registerRecord)
    };

    // Registers a record kind whose reader fills a new object from factory (a fresh or a
    // pooled object). Call it from a static initialiser in the class's .cpp, named after the
    // class (the sources of a folder may be compiled as one unit):
    //   static const bool kVRKPointRegistered = SerialMgr::registerRecord(
    //       VRKSerialTypes::VRKPOINT, VRKSerialTypes::VRKPOINT_ARRAY, VRKPoint::CLASS_NAME,
    //       [] { return platform::ObjectPtr(VRKPoint::create()); }, 96);
    // decodeBytes is charged against the decode budget of the stream (VRKDataInputStream::
    // chargeDecoded) before each record of the kind is made: at least what one record read
    // from its smallest form takes in memory beyond the values nested in it, which charge
    // for themselves. A test reads every kind and holds it to its charge.
    // The first registration of a code wins; a second is reported on the error output.
    // Returns true.
    static bool registerRecord(int32_t code, int32_t arrayCode, const std::string& typeName, RecordFactory factory,
                               int64_t decodeBytes);
    // Registers a running manager (codes 130-160) that a reader refills in place: getter
    // gives the object to read into (a null result fails the read). Such codes are
    // decoded only while a TrustedLoad is held on the reading thread. Inside a LoadStage
    // they are read into the stage's stand-ins, not into the running managers; decodeBytes
    // covers a stand-in.
    static bool registerRunningObject(int32_t code, const std::string& typeName, RecordFactory getter,
                                      int64_t decodeBytes);
    // The entry for a record code or an array code, or null.
    static const RecordType* findRecordType(int32_t code);
    // How messages name a code ("type code 1160") and a record ("vrk.ge.util.HashVector" ->
    // "HashVector").
    static std::string codeText(int32_t code);
    static std::string shortName(const std::string& typeName);

    // While one of these lives on a thread, that thread may decode the codes that refill
    // running managers (loading a saved game, a client taking the host's state). Anywhere
    // else those codes are a decode error.
    class TrustedLoad {
    public:
        TrustedLoad();
        ~TrustedLoad();
        TrustedLoad(const TrustedLoad&) = delete;
        TrustedLoad& operator=(const TrustedLoad&) = delete;
        static bool isActive();
    };

    // While one of these lives on a thread, that thread decodes what a peer sent (the
    // session's creator too): the game objects read do not register themselves (Dept,
    // DiplomacyObject), so an event changes the registry only through the handler that
    // accepts it, on the clock thread.
    class PeerRead {
    public:
        PeerRead();
        ~PeerRead();
        PeerRead(const PeerRead&) = delete;
        PeerRead& operator=(const PeerRead&) = delete;
        static bool isActive();
    };

    // The serializer that a record uses for its nested values: the one that is reading or
    // writing the stream, else the registry's (Mgr::getSerialMgr). IllegalStateException
    // when there is none.
    static SerialMgr& of(VRKDataInputStream& in);
    static SerialMgr& of(VRKDataOutputStream& out);

    // ---- Set-up -------------------------------------------------------------------------
    SerialMgr();
    ~SerialMgr() override;
    SerialMgr(const SerialMgr&) = delete;
    SerialMgr& operator=(const SerialMgr&) = delete;

    // Builds the encoder, the type registry and the compression; returns true.
    bool init() override;
    void registerType(const platform::Object& value, int32_t code) override;
    void registerType(const std::string& name, int32_t code) override;
    // Installs the plug-in for the codes outside 0-999 (replacing any earlier one).
    void addSerialMgr(std::shared_ptr<VRKSerialMgr> plugIn);
    std::shared_ptr<VRKSerialMgr> getSerialMgr() const { return mPlugIn; }
    // True exactly for 0 <= code <= 999.
    bool validType(int32_t code) const override;
    // The code of the value's exact type: the registry's, else the plug-in's, else 0.
    int32_t getType(const platform::Value& value) const override;
    // Diagnostic: prints for every registered name, last first, whether it names a type
    // of this program; true when one does not.
    bool verifyClassnames() const;

    // ---- Byte arrays ----------------------------------------------------------------
    // The code and body of the value, or no value on failure. Under the serializer's lock.
    std::optional<std::vector<uint8_t>> writeToByteArray(const platform::Value& value, int32_t code);
    std::optional<std::vector<uint8_t>> writeToByteArray(const platform::Value& value);
    std::optional<std::vector<uint8_t>> writeToByteArray(VRKSerial& value);
    // The first value of the bytes, or no value when it cannot be read whole.
    platform::Value readFromByteArray(const std::vector<uint8_t>& bytes);
    platform::Value readFromByteArray(const uint8_t* bytes, size_t length);

    // ---- Streams ----------------------------------------------------------------------
    void writeToStream(VRKDataOutputStream& out, const platform::Value& value, int32_t code) override;
    void writeToStream(VRKDataOutputStream& out, const platform::Value& value);
    void writeToStream(VRKDataOutputStream& out, VRKSerial& value);
    // Reads a code and its value. No value for the code 0 and for a failed read; tell them
    // apart with in.hasFailed().
    platform::Value readFromStream(VRKDataInputStream& in);
    platform::Value readFromStream(VRKDataInputStream& in, int32_t code) override;

    // ---- Bodies of arrays and collections (after their code) ----------------------------
    // Each yields null when the read failed (logged, stream marked failed).
    std::shared_ptr<platform::BooleanArray> readBooleanArray(VRKDataInputStream& in, int32_t count);
    std::shared_ptr<platform::CharArray> readCharArray(VRKDataInputStream& in, int32_t count);
    std::shared_ptr<platform::ByteArray> readByteArray(VRKDataInputStream& in, int32_t count);
    std::shared_ptr<platform::ShortArray> readShortArray(VRKDataInputStream& in, int32_t count);
    std::shared_ptr<platform::IntArray> readIntArray(VRKDataInputStream& in, int32_t count);
    std::shared_ptr<platform::LongArray> readLongArray(VRKDataInputStream& in, int32_t count);
    std::shared_ptr<platform::FloatArray> readFloatArray(VRKDataInputStream& in, int32_t count);
    std::shared_ptr<platform::DoubleArray> readDoubleArray(VRKDataInputStream& in, int32_t count);
    std::shared_ptr<platform::StringArray> readStringArray(VRKDataInputStream& in, int32_t count);
    // Two-dimensional arrays: an ObjectArray of rows ("[[Z", "[[B").
    std::shared_ptr<platform::ObjectArray> readBooleanArray2(VRKDataInputStream& in);
    std::shared_ptr<platform::ObjectArray> readByteArray2(VRKDataInputStream& in);
    std::shared_ptr<platform::Vector> readVector(VRKDataInputStream& in);
    std::shared_ptr<platform::ObjectArray> readVectorArray(VRKDataInputStream& in, int32_t count);
    std::shared_ptr<platform::Hashtable> readHashtable(VRKDataInputStream& in);
    std::shared_ptr<platform::ObjectArray> readHashtableArray(VRKDataInputStream& in, int32_t count);
    std::shared_ptr<platform::Stack> readStack(VRKDataInputStream& in);
    std::shared_ptr<platform::ObjectArray> readStackArray(VRKDataInputStream& in, int32_t count);
    // An array of the records of arrayCode (62, 67, ... 121), elements obtained from the
    // record table.
    std::shared_ptr<platform::ObjectArray> readRecordArray(VRKDataInputStream& in, int32_t arrayCode, int32_t count);
    std::shared_ptr<platform::ObjectArray> readHashVectorArray(VRKDataInputStream& in, int32_t count) { return readRecordArray(in, HASHVECTOR_ARRAY, count); }
    std::shared_ptr<platform::ObjectArray> readClientDescriptorArray(VRKDataInputStream& in, int32_t count) { return readRecordArray(in, CLIENTDESCRIPTOR_ARRAY, count); }
    std::shared_ptr<platform::ObjectArray> readSystemEventArray(VRKDataInputStream& in, int32_t count) { return readRecordArray(in, SYSTEMEVENT_ARRAY, count); }
    std::shared_ptr<platform::ObjectArray> readGameEventArray(VRKDataInputStream& in, int32_t count) { return readRecordArray(in, GAMEEVENT_ARRAY, count); }
    std::shared_ptr<platform::ObjectArray> readChatEventArray(VRKDataInputStream& in, int32_t count) { return readRecordArray(in, CHATEVENT_ARRAY, count); }
    std::shared_ptr<platform::ObjectArray> readUIEventArray(VRKDataInputStream& in, int32_t count) { return readRecordArray(in, UIEVENT_ARRAY, count); }
    std::shared_ptr<platform::ObjectArray> readVRKPointArray(VRKDataInputStream& in, int32_t count) { return readRecordArray(in, VRKPOINT_ARRAY, count); }
    std::shared_ptr<platform::ObjectArray> readGameDescriptorArray(VRKDataInputStream& in, int32_t count) { return readRecordArray(in, GAMEDESCRIPTOR_ARRAY, count); }
    std::shared_ptr<platform::ObjectArray> readPlayerArray(VRKDataInputStream& in, int32_t count) { return readRecordArray(in, PLAYER_ARRAY, count); }
    std::shared_ptr<platform::ObjectArray> readAIPlayerArray(VRKDataInputStream& in, int32_t count) { return readRecordArray(in, AIPLAYER_ARRAY, count); }

    // Bodies without their code; refused (IllegalArgumentException, nothing written) when
    // they cannot be written whole.
    void writeVector(VRKDataOutputStream& out, const platform::Vector& vector);
    void writeHashtable(VRKDataOutputStream& out, const platform::Hashtable& table);
    void writeByteArray2(VRKDataOutputStream& out, const platform::ObjectArray& array);
    void writeBooleanArray2(VRKDataOutputStream& out, const platform::ObjectArray& array);
    // The body of a HashVector (count, then typed key and value per entry); refused like
    // a table. HashVector::write and read use these.
    void writeHashVector(VRKDataOutputStream& out, const util::HashVector& map);
    void readHashVector(VRKDataInputStream& in, util::HashVector& map);

    // ---- Payload compression (raw deflate, level 9) ---------------------------------------
    // A payload's expanded form holds at most maxSize bytes, and its compressed form at most
    // what deflate may make of that many (zlib's compressBound): one that would take more is
    // refused, never cut.
    void initCompression();
    // The raw deflate form of data; no value for no data, data longer than maxSize, or a
    // failure.
    std::optional<std::vector<uint8_t>> compress(const std::vector<uint8_t>& data, size_t maxSize = MAX_PAYLOAD_SIZE);
    std::optional<std::vector<uint8_t>> compress(const std::optional<std::vector<uint8_t>>& data,
                                                 size_t maxSize = MAX_PAYLOAD_SIZE);
    // The bytes that the raw deflate stream data encodes; no value for no data, a stream
    // that is malformed or does not end, or one that is longer than its bound or expands to
    // more than maxSize bytes (found as soon as the output passes maxSize).
    std::optional<std::vector<uint8_t>> expand(const std::vector<uint8_t>& data, size_t maxSize = MAX_PAYLOAD_SIZE);
    std::optional<std::vector<uint8_t>> expand(const std::optional<std::vector<uint8_t>>& data,
                                               size_t maxSize = MAX_PAYLOAD_SIZE);

private:
    struct Compression;
    class Codec;  // the reading and writing machinery (SerialMgr.cpp)
    friend class Codec;
    // Logs a failure of the stream once (the first, innermost message wins) and marks the
    // stream failed.
    static void failed(VRKDataInputStream& in, const char* prefix, const std::exception& e);
    static void failed(VRKDataOutputStream& out, const char* prefix, const std::exception& e);

    std::unique_ptr<UnsyncByteArrayOutputStream> mByteArrayOutputStream;
    std::unique_ptr<VRKDataOutputStream> mOutputStream;
    std::unique_ptr<TypeCodeTable> mTypes;
    std::shared_ptr<VRKSerialMgr> mPlugIn;
    std::recursive_mutex mLock;   // the encoder above
    bool mEncoding = false;       // the encoder is in use (a nested encoding uses its own)
    std::mutex mBufferMutex;      // the compression below
    std::unique_ptr<Compression> mCompression;
};

}  // namespace vrk::ge::io
