/*
 * Turns values into a byte stream and back under numeric type codes, and packs byte payloads with
 * deflate. A read takes the two-byte code in Codec::readTyped, and dispatch then picks the reader
 * for the body: a built-in one, a registered record or the plug-in. A write runs validate over the
 * value first and emit afterwards, so what validate refuses has put no byte of that value on the
 * stream. Nesting depth, failure marks and the decode budget live on the stream, so nested calls
 * share them. Before values are encoded to byte arrays or payloads compressed, init() must have
 * run.
 */
#include "vrk/ge/io/SerialMgr.h"

#include <zlib.h>

#include <algorithm>
#include <iostream>
#include <map>

#include "platform/ClassRegistry.h"
#include "platform/Strings.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/io/LoadStage.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge::io {

using platform::ObjectArray;
using platform::ObjectPtr;
using platform::Value;
using Kind = platform::Value::Kind;

namespace {

// The engine's record codes (each with its array code + 1) and the codes that refill a
// running manager.
constexpr int32_t kRecordCodes[] = {61, 66, 71, 76, 81, 86, 93, 100, 110, 120};
// These codes have no array form: registerRunningObject stores 0 as their array code, so
// findRecordType matches them only by the code itself.
constexpr int32_t kRunningCodes[] = {130, 140, 150, 160};

bool isRecordCode(int32_t code) { return std::find(std::begin(kRecordCodes), std::end(kRecordCodes), code) != std::end(kRecordCodes); }
// Tests the number only: 62 passes because 61 is a record code. Whether the record registered
// there travels in arrays is decided by findRecordType.
bool isRecordArrayCode(int32_t code) { return isRecordCode(code - 1); }
bool isRunningCode(int32_t code) { return std::find(std::begin(kRunningCodes), std::end(kRunningCodes), code) != std::end(kRunningCodes); }

// Filled by static initialisers before main; only read afterwards.
std::map<int32_t, SerialMgr::RecordType>& recordTable() {
    // A local static is built on first use, so a registration made by a static initialiser in
    // another source file finds the table ready whatever order those initialisers run in.
    static std::map<int32_t, SerialMgr::RecordType> table;
    return table;
}

// Counted per thread, so a load permitted on one thread does not permit running managers to be
// refilled by a read on another.
thread_local int tTrustedLoads = 0;
thread_local int tPeerReads = 0;

// Being noreturn, it lets callers use a pointer straight after a null check that refuses.
[[noreturn]] void refuse(const std::string& why) { throw platform::IllegalArgumentException(why); }

// The smallest encoded size of one element, for checking a count against the bytes left.
template <class T>
constexpr int32_t elementSize() {
    // These are widths on the stream, not in memory. A count of 100 ints therefore needs 400 bytes
    // and a count of 100 strings at least 200.
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int8_t>) return 1;
    else if constexpr (std::is_same_v<T, char16_t> || std::is_same_v<T, int16_t>) return 2;
    else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, float>) return 4;
    else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, double>) return 8;
    else return 2;  // a string: at least its length field
}

template <class T>
T readElement(VRKDataInputStream& in) {
    // The last branch serves optional strings, since readUTF can yield no string as well as an
    // empty one. The type is picked at compile time, so an element type outside the list fails to
    // compile unless a string result converts to it.
    if constexpr (std::is_same_v<T, bool>) return in.readBoolean();
    else if constexpr (std::is_same_v<T, char16_t>) return in.readChar();
    else if constexpr (std::is_same_v<T, int8_t>) return in.readByte();
    else if constexpr (std::is_same_v<T, int16_t>) return in.readShort();
    else if constexpr (std::is_same_v<T, int32_t>) return in.readInt();
    else if constexpr (std::is_same_v<T, int64_t>) return in.readLong();
    else if constexpr (std::is_same_v<T, float>) return in.readFloat();
    else if constexpr (std::is_same_v<T, double>) return in.readDouble();
    else return in.readUTF();
}

template <class T>
void writeElement(VRKDataOutputStream& out, const T& v) {
    // Must mirror readElement branch for branch: a type written with one width and read with
    // another would shift everything after it.
    if constexpr (std::is_same_v<T, bool>) out.writeBoolean(v);
    else if constexpr (std::is_same_v<T, char16_t>) out.writeChar(v);
    else if constexpr (std::is_same_v<T, int8_t>) out.writeByte(v);
    else if constexpr (std::is_same_v<T, int16_t>) out.writeShort(v);
    else if constexpr (std::is_same_v<T, int32_t>) out.writeInt(v);
    else if constexpr (std::is_same_v<T, int64_t>) out.writeLong(v);
    else if constexpr (std::is_same_v<T, float>) out.writeFloat(v);
    else if constexpr (std::is_same_v<T, double>) out.writeDouble(v);
    else out.writeUTF(v);
}

void checkString(const std::string& s) {
    // The limit applies to encoded bytes, not characters. A string of 11000 characters that take
    // three bytes each needs 33000 bytes and is refused, although its character count would fit.
    const size_t n = platform::str::modifiedUtf8Length(s);
    if (n > static_cast<size_t>(VRKDataOutputStream::MAX_UTF_LENGTH))
        refuse("a string of " + std::to_string(n) + " encoded bytes exceeds the 32767 that its length field holds");
}

void checkCountLimit(size_t n, const char* what) {
    // Counts are written with writeShort and read back as signed numbers, so a larger count would
    // come back negative or cut.
    if (n > static_cast<size_t>(SerialMgr::MAX_COUNT))
        refuse(std::string(what) + " of " + std::to_string(n) + " elements exceeds the 32767 that the count holds");
}

// What decoded values take in memory, charged against the stream's decode budget before
// they are made (VRKDataInputStream::chargeDecoded). Estimates on the generous side.
constexpr int64_t kHeapOverhead = 32;  // a shared object's control block and allocator header
// The size of the object itself plus the fixed overhead; memory that the object allocates for its
// elements is charged separately by the callers.
template <class T>
constexpr int64_t objectCost() {
    return static_cast<int64_t>(sizeof(T)) + kHeapOverhead;
}
constexpr int64_t kValueSlot = sizeof(Value);
constexpr int64_t kObjectSlot = sizeof(ObjectPtr);
// A hash table's entry: the pair in its entry list and its node in the index.
constexpr int64_t kTableEntry = 3 * kValueSlot + 4 * static_cast<int64_t>(sizeof(void*));
// A HashVector's entry: key and value in their sequences and a node holding both.
constexpr int64_t kHashVectorEntry = 4 * kValueSlot + 4 * static_cast<int64_t>(sizeof(void*));

// An array of n elements; a boolean array's deque takes a block and a map even when empty.
template <class T>
constexpr int64_t arrayCost(int64_t n) {
    // For ten booleans this charges the object plus 512 + 64, for 2000 booleans the object plus
    // 2000 + 64. Ten ints cost the object plus 40. The count is 64-bit so that the product cannot
    // overflow for counts taken from a stream.
    if constexpr (std::is_same_v<T, bool>) return objectCost<platform::Array<T>>() + std::max<int64_t>(n, 512) + 64;
    else return objectCost<platform::Array<T>>() + n * static_cast<int64_t>(sizeof(T));
}

}  // namespace

// ---- The reading and writing machinery ----------------------------------------------------

class SerialMgr::Codec {
public:
    // A codec holds nothing but the reference to its manager, so the public methods make a fresh
    // one for each call. Everything that must outlast a call is kept on the stream.
    explicit Codec(SerialMgr& mgr) : m(mgr) {}

    // Counts one level of nesting on a stream for as long as it lives.
    template <class Stream>
    struct Nesting {
        Stream& s;
        explicit Nesting(Stream& stream) : s(stream) {
            // The test comes before the increment. When it throws, the destructor does not run for
            // the half-built object, and the depth is still what it was.
            if (s.mDepth >= MAX_NESTING_DEPTH)
                throw platform::IOException("values nested deeper than " + std::to_string(MAX_NESTING_DEPTH));
            ++s.mDepth;
        }
        ~Nesting() { --s.mDepth; }
    };
    // Makes this serializer the one that records on the stream use, for as long as it lives.
    template <class Stream>
    struct Driving {
        // Records call back into the serializer while they read or write, and SerialMgr::of picks
        // the one set here. The previous one is put back on exit, also after an exception, so a
        // nested use by another serializer does not leave its mark.
        Stream& s;
        SerialMgr* previous;
        Driving(Stream& stream, SerialMgr* mgr) : s(stream), previous(stream.mSerialMgr) { s.mSerialMgr = mgr; }
        ~Driving() { s.mSerialMgr = previous; }
    };

    // ---- Reading: every failure raises; the operation where it happened logs it --------

    // How many elements to reserve before they arrive: all when the bytes left are known
    // to hold them, else a modest start.
    static size_t reserveFor(VRKDataInputStream& in, int32_t n) {
        // A negative remaining() means the stream cannot tell how much is left. A claimed count of
        // 30000 then reserves 256 places and the container grows as elements really arrive.
        return in.remaining() >= 0 ? static_cast<size_t>(n) : std::min<size_t>(static_cast<size_t>(n), 256);
    }

    Value readTyped(VRKDataInputStream& in) {
        // Read as a signed short and widened. Only this read is covered by the try block, because
        // readBody does its own marking and logging for the body.
        int32_t code;
        try {
            code = in.readShort();
        } catch (const std::exception& e) {
            failed(in, "Exception in readFromStream(VRKDataInputStream) ", e);
            throw;
        }
        return readBody(in, code);
    }

    Value readBody(VRKDataInputStream& in, int32_t code) {
        try {
            // Both guards stand inside the try block, so nesting that is too deep marks and logs
            // the stream like any other failed read. The exception goes on to the enclosing value,
            // which cannot be completed either.
            Nesting<VRKDataInputStream> nesting(in);
            Driving<VRKDataInputStream> driving(in, &m);
            return dispatch(in, code);
        } catch (const std::exception& e) {
            failed(in, "Exception in readFromStream(VRKDataInputStream, type) ", e);
            throw;
        }
    }

    Value dispatch(VRKDataInputStream& in, int32_t code) {
        if (!m.validType(code)) {
            // Without a plug-in a foreign code yields none, and no bytes of a body are consumed.
            if (!m.mPlugIn) return Value();
            Value v = m.mPlugIn->readFromStream(in, code);
            // A plug-in may report trouble only by marking the stream. Turning the mark into an
            // exception keeps a half-read value from being placed in an enclosing collection.
            if (in.hasFailed()) throw platform::IOException("the value of " + codeText(code) + " was not read whole");
            return v;
        }
        // For one-dimensional arrays the count is read here and passed on. The public methods such
        // as readIntArray can therefore share the same readers with a count that their caller
        // already has.
        switch (code) {
            case UNKNOWN: return Value();
            case BOOLEAN: return Value::boolean(in.readBoolean());
            case CHARACTER: return Value::character(in.readChar());
            case BYTE: return Value::byte(in.readByte());
            case SHORT: return Value::shortValue(in.readShort());
            case INT: return Value::integer(in.readInt());
            case LONG: return Value::longValue(in.readLong());
            case FLOAT: return Value::floatValue(in.readFloat());
            case DOUBLE: return Value::doubleValue(in.readDouble());
            case STRING: {
                // A string that reads as none becomes a null value, which a vector leaves out and
                // a stack keeps.
                auto s = in.readUTF();
                return s ? Value(std::move(*s)) : Value();
            }
            case BOOLEAN_ARRAY: return Value(readArray<bool>(in, in.readShort(), "Exception in readBooleanArray() "));
            case CHAR_ARRAY: return Value(readArray<char16_t>(in, in.readShort(), "Exception in readCharArray() "));
            case BYTE_ARRAY: return Value(readArray<int8_t>(in, in.readShort(), "Exception in readByteArray() "));
            case SHORT_ARRAY: return Value(readArray<int16_t>(in, in.readShort(), "Exception in readShortArray() "));
            case INT_ARRAY: return Value(readArray<int32_t>(in, in.readShort(), "Exception in readIntArray() "));
            case LONG_ARRAY: return Value(readArray<int64_t>(in, in.readShort(), "Exception in readLongArray() "));
            case FLOAT_ARRAY: return Value(readArray<float>(in, in.readShort(), "Exception in readFloatArray() "));
            case DOUBLE_ARRAY: return Value(readArray<double>(in, in.readShort(), "Exception in readDoubleArray() "));
            case STRING_ARRAY:
                return Value(readArray<std::optional<std::string>>(in, in.readShort(), "Exception in readStringArray() "));
            case BOOLEAN_ARRAY2: return Value(readArray2<bool>(in, "Exception in readBooleanArray2() "));
            case BYTE_ARRAY2: return Value(readArray2<int8_t>(in, "Exception in readByteArray2() "));
            case VECTOR: return Value(readVector(in));
            case STACK: return Value(readStack(in));
            case HASHTABLE: return Value(readHashtable(in));
            case VECTOR_ARRAY: return Value(readCollectionArray(in, VECTOR, in.readShort()));
            case HASHTABLE_ARRAY: return Value(readCollectionArray(in, HASHTABLE, in.readShort()));
            case STACK_ARRAY: return Value(readCollectionArray(in, STACK, in.readShort()));
            // What is left are the engine's record codes, the codes of running managers and codes
            // that stand alone without a body.
            default: return readRecordCode(in, code);
        }
    }

    template <class T>
    std::shared_ptr<platform::Array<T>> readArray(VRKDataInputStream& in, int32_t n, const char* prefix) {
        try {
            // The order matters: the count is held against the bytes left, then the memory is
            // charged, and only then is the array allocated. A large count with little data behind
            // it is thus stopped before it costs memory.
            in.checkCount(n, n * elementSize<T>(), "array elements");
            in.chargeDecoded(arrayCost<T>(n), "an array");
            auto array = std::make_shared<platform::Array<T>>(n);
            // Bytes need no conversion, so they are fetched in one bulk read into the array's own
            // storage; other types go element by element.
            if constexpr (std::is_same_v<T, int8_t>)
                in.readEach(reinterpret_cast<uint8_t*>(array->data().data()), n);
            else
                for (int32_t i = 0; i < n; ++i) (*array)[i] = readElement<T>(in);
            return array;
        } catch (const std::exception& e) {
            // Marks the stream and logs under this array's name. The rethrow passes through
            // enclosing readers, whose own calls to failed() then add no second message.
            failed(in, prefix, e);
            throw;
        }
    }

    // Rows and columns, then the elements column by column. The elements are gathered as
    // they arrive, so memory follows the bytes actually read.
    template <class T>
    std::shared_ptr<ObjectArray> readArray2(VRKDataInputStream& in, const char* prefix) {
        try {
            // Signed shorts again, so each dimension is at most 32767.
            const int32_t rows = in.readShort();
            const int32_t columns = in.readShort();
            if (rows < 0 || columns < 0)
                throw platform::IOException("negative dimensions " + std::to_string(rows) + " x " + std::to_string(columns));
            // Widened before multiplying, because the sizes computed from it below multiply again.
            // The largest grid, 32767 by 32767, has 1073676289 elements.
            const int64_t n = static_cast<int64_t>(rows) * columns;
            in.checkCount(n, n * elementSize<T>(), "array elements");
            // The elements gathered, the array of rows and the rows (one shared when empty).
            in.chargeDecoded(n * static_cast<int64_t>(sizeof(T)) + objectCost<ObjectArray>() + rows * kObjectSlot +
                                 (columns == 0 ? arrayCost<T>(0) : rows * arrayCost<T>(columns)),
                             "a two-dimensional array");
            // Rows without columns take no bytes, so no count check bounds them: one stream
            // may hold MAX_COUNT of them in all, and those of one array share one empty row
            // (an array of length 0 cannot change).
            std::shared_ptr<platform::Array<T>> emptyRow;
            // The shared row is made only for a grid such as 5 x 0. A grid of 0 rows needs none,
            // whatever its column count.
            if (columns == 0 && rows > 0) {
                // Written as a subtraction so that no sum has to be formed. If 30000 such rows
                // were already read from this stream, an array of 2767 still fits and one of 2768
                // is refused.
                if (rows > MAX_COUNT - in.mEmptyRows)
                    throw platform::IOException("more than " + std::to_string(MAX_COUNT) +
                                                " rows without columns on one stream");
                in.mEmptyRows += rows;
                emptyRow = std::make_shared<platform::Array<T>>(0);
            }
            std::vector<T> flat;
            if constexpr (std::is_same_v<T, int8_t>) {
                if (in.remaining() >= 0) {  // the count was checked against the bytes left
                    flat.resize(static_cast<size_t>(n));
                    in.readEach(reinterpret_cast<uint8_t*>(flat.data()), static_cast<int32_t>(n));
                }
            }
            // Still empty for booleans, for bytes whose stream cannot tell what is left, and for
            // grids without elements, where the loop runs zero times. Elements are then appended
            // one by one, with at most 4096 places reserved in advance if the length is unknown.
            if (flat.empty()) {
                flat.reserve(static_cast<size_t>(in.remaining() >= 0 ? n : std::min<int64_t>(n, 4096)));
                for (int64_t k = 0; k < n; ++k) flat.push_back(readElement<T>(in));
            }
            // The element type given here is that of a row; checkArray2 compares it when the same
            // array is written again, so the two must build the name alike.
            auto result = std::make_shared<ObjectArray>(std::string("[") + platform::ArrayDescriptor<T>::value, rows);
            for (int32_t i = 0; i < rows; ++i) {
                if (emptyRow) {
                    (*result)[i] = emptyRow;
                    continue;
                }
                auto row = std::make_shared<platform::Array<T>>(columns);
                // Undoes the column order. With 3 rows and 2 columns, the element at row 2, column
                // 1 is the last of the six: 1 * 3 + 2 = 5.
                for (int32_t j = 0; j < columns; ++j) (*row)[j] = flat[static_cast<size_t>(j) * rows + i];
                (*result)[i] = row;
            }
            return result;
        } catch (const std::exception& e) {
            failed(in, prefix, e);
            throw;
        }
    }

    // A value that reads as none is left out.
    std::shared_ptr<platform::Vector> readVector(VRKDataInputStream& in) {
        // The method has no catch of its own, so a failure here is marked and logged by whichever
        // caller catches it.
        const int32_t n = in.readShort();
        // Each element starts with its two-byte code, so n elements need at least 2n bytes. A
        // count of 500 with 600 bytes left cannot be honest.
        in.checkCount(n, 2 * int64_t{n}, "vector elements");
        in.chargeDecoded(objectCost<platform::Vector>() + n * kValueSlot, "a vector");
        auto vector = std::make_shared<platform::Vector>();
        vector->items().reserve(reserveFor(in, n));
        for (int32_t i = 0; i < n; ++i) {
            // The value is read whether or not it is kept, so the stream stays in step. The vector
            // can end up shorter than n: the elements A, none, B give a vector of two.
            Value v = readTyped(in);
            if (!v.isNull()) vector->add(std::move(v));
        }
        return vector;
    }

    // Every value is kept, none included; the first read is the bottom.
    std::shared_ptr<platform::Stack> readStack(VRKDataInputStream& in) {
        try {
            const int32_t n = in.readShort();
            in.checkCount(n, 2 * int64_t{n}, "stack elements");
            in.chargeDecoded(objectCost<platform::Stack>() + n * kValueSlot, "a stack");
            auto stack = std::make_shared<platform::Stack>();
            stack->items().reserve(reserveFor(in, n));
            // Keeping the nulls preserves each value's distance from the top, which is what
            // callers of a stack address by.
            for (int32_t i = 0; i < n; ++i) stack->push(readTyped(in));
            return stack;
        } catch (const std::exception& e) {
            failed(in, "Exception in readStack() ", e);
            throw;
        }
    }

    // A pair with a missing key or value is left out.
    std::shared_ptr<platform::Hashtable> readHashtable(VRKDataInputStream& in) {
        try {
            const int32_t n = in.readShort();
            // A pair takes at least two codes of two bytes each, hence four bytes for each entry.
            in.checkCount(n, 4 * int64_t{n}, "hash-table pairs");
            in.chargeDecoded(objectCost<platform::Hashtable>(), "a hash table");
            auto table = std::make_shared<platform::Hashtable>();
            for (int32_t i = 0; i < n; ++i) {
                // Charged as each pair arrives rather than for all n at once, so the budget
                // follows the entries actually reached.
                in.chargeDecoded(kTableEntry, "a hash-table entry");
                // Key and value are read in separate statements to fix their order, and both are
                // read before either is judged. A pair that is dropped has then still been
                // consumed whole.
                Value key = readTyped(in);
                Value value = readTyped(in);
                if (!key.isNull() && !value.isNull()) table->put(std::move(key), std::move(value));
            }
            return table;
        } catch (const std::exception& e) {
            failed(in, "Exception in readHashtable() ", e);
            throw;
        }
    }

    std::shared_ptr<ObjectArray> readCollectionArray(VRKDataInputStream& in, int32_t elementCode, int32_t n) {
        // Vectors have no prefix of their own: failed() then marks the stream without logging and
        // leaves the message to a catch further out.
        const char* prefix = elementCode == HASHTABLE ? "Exception in readHashtableArray() "
                             : elementCode == STACK   ? "Exception in readStackArray() "
                                                      : nullptr;
        const char* elementType = elementCode == HASHTABLE ? platform::Hashtable::CLASS_NAME
                                  : elementCode == STACK   ? platform::Stack::CLASS_NAME
                                                           : platform::Vector::CLASS_NAME;
        try {
            // The elements are bodies without type codes, and each body starts with a two-byte
            // count, so 2n bytes is the least they can take.
            in.checkCount(n, 2 * int64_t{n}, "collections");
            in.chargeDecoded(objectCost<ObjectArray>() + n * kObjectSlot, "an array of collections");
            auto array = std::make_shared<ObjectArray>(elementType, n);
            for (int32_t i = 0; i < n; ++i) {
                // The body readers are called directly and not through readTyped, so these
                // elements do not add a nesting level. checkCollectionArray counts the same way on
                // the writing side.
                if (elementCode == HASHTABLE) (*array)[i] = readHashtable(in);
                else if (elementCode == STACK) (*array)[i] = readStack(in);
                else (*array)[i] = readVector(in);
            }
            return array;
        } catch (const std::exception& e) {
            failed(in, prefix, e);
            throw;
        }
    }

    Value readRecordCode(VRKDataInputStream& in, int32_t code) {
        // Finds the entry for a record's code as well as for its array code; which of the two it
        // was is told apart below.
        const RecordType* type = findRecordType(code);
        if (!type) {
            // These codes are followed by a body whose length cannot be known without its class,
            // so the read has to stop. Answering none would leave the body to be taken for the
            // next value.
            if (isRecordCode(code) || isRecordArrayCode(code) || isRunningCode(code))
                throw platform::IOException("no reader is registered for " + codeText(code));
            return Value();  // an engine code without a body
        }
        // A record registered without an array form has 0 here, which no code that reaches this
        // point equals, since 0 is UNKNOWN's case or fails the lookup.
        if (code == type->arrayCode) return Value(readRecordArray(in, *type, in.readShort()));
        if (type->runningObject && !TrustedLoad::isActive())
            throw platform::IOException(codeText(code) + " would replace the running " + shortName(type->typeName) +
                                        "; refused outside a trusted load");
        // A staged load reads a running manager into a stand-in, installed when it commits.
        in.chargeDecoded(type->decodeBytes, "a record");
        // Without a stage, a running object is read directly into the instance that its getter
        // returns below. Ordinary records never consult the stage.
        if (LoadStage* stage = type->runningObject ? LoadStage::current() : nullptr)
            return Value(stage->readRunning(in, code, [&](platform::Object& into) { readRecordInto(in, into, *type); }));
        // For a record this is its factory, for a running manager the getter of the live instance.
        // Either may return null, and then there is nothing to read into.
        ObjectPtr object = type->obtain();
        if (!object) throw platform::IOException("no " + shortName(type->typeName) + " to read " + codeText(code) + " into");
        readRecordInto(in, *object, *type);
        return Value(object);
    }

    std::shared_ptr<ObjectArray> readRecordArray(VRKDataInputStream& in, const RecordType& type, int32_t n) {
        try {
            // One byte for each record is the least demanded here, as the table holds no minimum
            // encoded size for them.
            in.checkCount(n, n, "records");
            in.chargeDecoded(objectCost<ObjectArray>() + n * kObjectSlot, "an array of records");
            auto array = std::make_shared<ObjectArray>(type.typeName, n);
            for (int32_t i = 0; i < n; ++i) {
                // Charged before the element is made and once for each, so a long array of large
                // records stops at the first one that exceeds the budget.
                in.chargeDecoded(type.decodeBytes, "a record");
                ObjectPtr element = type.obtain();
                if (!element) throw platform::IOException("no " + shortName(type.typeName) + " to read into");
                (*array)[i] = element;
                // Elements are bodies only: the array's code already names the class, so no code
                // precedes each one.
                readRecordInto(in, *element, type);
            }
            return array;
        } catch (const std::exception& e) {
            // Built only on failure. A type named vrk.ge.util.Queue would give "Exception in
            // readQueueArray() ".
            const std::string prefix = "Exception in read" + shortName(type.typeName) + "Array() ";
            failed(in, prefix.c_str(), e);
            throw;
        }
    }

    static void readRecordInto(VRKDataInputStream& in, platform::Object& object, const RecordType& type) {
        // The table stores plain objects, so the cast is checked here before the first byte of the
        // body is taken.
        auto* serial = dynamic_cast<VRKSerial*>(&object);
        if (!serial) throw platform::ClassCastException(object.className() + " is not serializable");
        serial->read(in);
        // A record's read may go through public methods that return null on failure instead of
        // raising. The mark they leave on the stream is picked up here, so a partly filled record
        // is not handed on as good.
        if (in.hasFailed()) throw platform::IOException(shortName(type.typeName) + " was not read whole");
    }

    // ---- Writing: check the whole value first, then write it ---------------------------

    // Raises IllegalArgumentException when value cannot be written whole under code; depth
    // is the nesting level of the value itself.
    void validate(const Value& value, int32_t code, int32_t depth) {
        // The caller passes the depth that emit will reach for this value, so a value refused here
        // would also have been stopped by Nesting, but only after bytes were written.
        if (depth > MAX_NESTING_DEPTH) refuse("values nested deeper than " + std::to_string(MAX_NESTING_DEPTH));
        // Null is accepted under any code because it is written as UNKNOWN, whatever code was
        // asked for.
        if (value.isNull()) return;
        if (!m.validType(code)) {
            if (m.mPlugIn) return;  // the plug-in checks its own records
            refuse("no plug-in is installed for " + codeText(code));
        }
        switch (code) {
            // Only a value that is not null gets this far, and writing it as UNKNOWN would
            // silently drop its content.
            case UNKNOWN: refuse("a value of type <" + value.typeName() + "> has no type code");
            // The kind must match exactly, with no widening: a short value under the INT code is
            // refused even though its number would fit.
            case BOOLEAN: return requireKind(value, Kind::Boolean, code);
            case CHARACTER: return requireKind(value, Kind::Char, code);
            case BYTE: return requireKind(value, Kind::Byte, code);
            case SHORT: return requireKind(value, Kind::Short, code);
            case INT: return requireKind(value, Kind::Int, code);
            case LONG: return requireKind(value, Kind::Long, code);
            case FLOAT: return requireKind(value, Kind::Float, code);
            case DOUBLE: return requireKind(value, Kind::Double, code);
            case STRING:
                requireKind(value, Kind::String, code);
                return checkString(value.asString());
            case BOOLEAN_ARRAY: checkArray<bool>(value, code); return;
            case CHAR_ARRAY: checkArray<char16_t>(value, code); return;
            case BYTE_ARRAY: checkArray<int8_t>(value, code); return;
            case SHORT_ARRAY: checkArray<int16_t>(value, code); return;
            case INT_ARRAY: checkArray<int32_t>(value, code); return;
            case LONG_ARRAY: checkArray<int64_t>(value, code); return;
            case FLOAT_ARRAY: checkArray<float>(value, code); return;
            case DOUBLE_ARRAY: checkArray<double>(value, code); return;
            case STRING_ARRAY: {
                auto array = checkArray<std::optional<std::string>>(value, code);
                // Missing strings are allowed and passed to writeUTF as they are; only those
                // present have a length to check.
                for (const auto& s : array->data())
                    if (s) checkString(*s);
                return;
            }
            case BOOLEAN_ARRAY2: checkArray2<bool>(requireObject<ObjectArray>(value, code)); return;
            case BYTE_ARRAY2: checkArray2<int8_t>(requireObject<ObjectArray>(value, code)); return;
            // One check covers both, as a stack is accepted wherever a vector is asked for and
            // both have the same body on the stream.
            case VECTOR:
            case STACK: return checkVector(*requireObject<platform::Vector>(value, code), depth);
            case HASHTABLE: return checkTable(*requireObject<platform::Hashtable>(value, code), depth);
            // The exact code is passed along, since it decides whether the elements must be hash
            // tables or vectors.
            case VECTOR_ARRAY:
            case STACK_ARRAY:
            case HASHTABLE_ARRAY: return checkCollectionArray(*requireObject<ObjectArray>(value, code), code, depth);
            default: return checkRecord(value, code, depth);
        }
    }

    static void requireKind(const Value& value, Kind kind, int32_t code) {
        // The message names both the value's type and the code, as either can be the wrong one of
        // the two.
        if (value.kind() != kind) refuse("a value of type <" + value.typeName() + "> does not match " + codeText(code));
    }

    template <class T>
    static std::shared_ptr<T> requireObject(const Value& value, int32_t code) {
        // Gives null both for a value that is no object and for an object of another class, so one
        // test covers the two.
        auto object = value.tryAs<T>();
        if (!object) refuse("a value of type <" + value.typeName() + "> does not match " + codeText(code));
        return object;
    }

    template <class T>
    static std::shared_ptr<platform::Array<T>> checkArray(const Value& value, int32_t code) {
        // Returns the typed array so that a caller with more to check, as for strings, need not
        // cast it a second time.
        auto array = requireObject<platform::Array<T>>(value, code);
        checkCountLimit(static_cast<size_t>(array->length()), "an array");
        return array;
    }

    // Rectangular: every row present and as long as the first.
    template <class T>
    static void checkArray2(const std::shared_ptr<ObjectArray>& array) {
        // Compares the declared row type first, so that even an array without rows is refused
        // under the wrong code.
        if (array->elementType() != std::string("[") + platform::ArrayDescriptor<T>::value)
            refuse("a two-dimensional array of <" + array->className() + "> does not match its code");
        checkCountLimit(static_cast<size_t>(array->length()), "a two-dimensional array's rows");
        // -1 means that no row has been seen yet. A real width cannot serve as the marker, because
        // 0 is a valid one.
        int32_t columns = -1;
        for (int32_t i = 0; i < array->length(); ++i) {
            // Gives null for an absent row and for a row of another element type, and both are
            // refused.
            auto row = std::dynamic_pointer_cast<platform::Array<T>>((*array)[i]);
            if (!row) refuse("row " + std::to_string(i) + " of a two-dimensional array is missing");
            if (columns < 0) columns = row->length();
            // The stream carries a single column count and the elements by column, so rows of 3
            // and 2 elements could not be told apart on reading.
            if (row->length() != columns)
                refuse("a ragged two-dimensional array: row " + std::to_string(i) + " has " + std::to_string(row->length()) +
                       " elements, row 0 has " + std::to_string(columns));
        }
        // Without rows the marker is still -1, which would turn into a huge unsigned number and be
        // refused; an empty array is valid and skips the test.
        if (columns > 0) checkCountLimit(static_cast<size_t>(columns), "a two-dimensional array's columns");
    }

    // An element without a code cannot be written: its data would be lost.
    void checkElement(const Value& element, int32_t depth) {
        // Nulls may stand in a collection. They go out as the UNKNOWN code, which keeps the
        // written count right.
        if (element.isNull()) return;
        const int32_t code = m.getType(element);
        // The code is looked up the same way as in emitTyped, so the check applies to exactly the
        // form that will be written.
        if (code == UNKNOWN) refuse("an element of type <" + element.typeName() + "> has no type code");
        validate(element, code, depth);
    }

    void checkVector(const platform::Vector& vector, int32_t depth) {
        checkCountLimit(vector.items().size(), "a vector");
        // One level deeper than the vector, as emitTyped opens a new nesting level for each
        // element.
        for (const Value& element : vector.items()) checkElement(element, depth + 1);
    }

    void checkTable(const platform::Hashtable& table, int32_t depth) {
        checkCountLimit(table.entries().size(), "a hash table");
        for (const auto& [key, value] : table.entries()) {
            // Keys pass the same check as values, because on the stream a key is a full typed
            // value too.
            checkElement(key, depth + 1);
            checkElement(value, depth + 1);
        }
    }

    void checkHashVector(const util::HashVector& map, int32_t depth) {
        checkCountLimit(map.getKeyVector().size(), "a HashVector");
        // Keys and values lie in two sequences matched by position: entry i is the key at i with
        // the value at i.
        for (size_t i = 0; i < map.getKeyVector().size(); ++i) {
            checkElement(map.getKeyVector()[i], depth + 1);
            checkElement(map.getValueVector()[i], depth + 1);
        }
    }

    void checkCollectionArray(const ObjectArray& array, int32_t code, int32_t depth) {
        checkCountLimit(static_cast<size_t>(array.length()), "an array");
        for (int32_t i = 0; i < array.length(); ++i) {
            const ObjectPtr& element = array[i];
            // Inside this array an element is a bare body without a code, so there is no way to
            // write a missing one.
            if (!element) refuse("element " + std::to_string(i) + " of an array of collections is missing");
            if (code == HASHTABLE_ARRAY) {
                auto table = std::dynamic_pointer_cast<platform::Hashtable>(element);
                if (!table) refuse("an element of type <" + element->className() + "> in an array of hash tables");
                // The depth is passed unchanged, because the array's elements are emitted directly
                // and open no level of their own.
                checkTable(*table, depth);
            } else {
                auto vector = std::dynamic_pointer_cast<platform::Vector>(element);
                if (!vector) refuse("an element of type <" + element->className() + "> in an array of vectors");
                checkVector(*vector, depth);
            }
        }
    }

    void checkRecord(const Value& value, int32_t code, int32_t depth) {
        const RecordType* type = findRecordType(code);
        if (!type) {
            // Refusing here matches the reader, which raises for the same codes. Written without a
            // body, they could not be read back.
            if (isRecordCode(code) || isRecordArrayCode(code) || isRunningCode(code))
                refuse("no class is registered for " + codeText(code));
            return;  // an engine code without a body: the code alone is written
        }
        if (code == type->arrayCode) {
            auto array = requireObject<ObjectArray>(value, code);
            // The declared element type must be the registered class itself, as the reader makes
            // its array and each element from that name.
            if (array->elementType() != type->typeName)
                refuse("an array of <" + array->elementType() + "> does not match " + codeText(code));
            checkCountLimit(static_cast<size_t>(array->length()), "an array");
            for (int32_t i = 0; i < array->length(); ++i) {
                const ObjectPtr& element = (*array)[i];
                if (!element) refuse("element " + std::to_string(i) + " of an array of " + shortName(type->typeName) + " is missing");
                checkRecordObject(*element, *type, code, depth);
            }
            return;
        }
        // The kind is tested before asObject is called, so a number or string under a record's
        // code ends in the refusal below.
        const ObjectPtr object = value.kind() == Kind::Object ? value.asObject() : nullptr;
        if (!object) refuse("a value of type <" + value.typeName() + "> does not match " + codeText(code));
        checkRecordObject(*object, *type, code, depth);
    }

    // The reader makes an object of the registered class, so the writer must hold one.
    void checkRecordObject(const platform::Object& object, const RecordType& type, int32_t code, int32_t depth) {
        // A running manager is exempt from the name test, since it is read into an instance that
        // already exists. For a record, a derived class is refused as well: it would come back as
        // the registered one.
        if (!dynamic_cast<const VRKSerial*>(&object) || (!type.runningObject && object.className() != type.typeName))
            refuse("a value of type <" + object.className() + "> does not match " + codeText(code));
        // A HashVector's entries are checked in advance because they can be reached from here.
        // Other records have only their class checked at this point.
        if (auto* map = dynamic_cast<const util::HashVector*>(&object)) checkHashVector(*map, depth);
    }

    // The value was checked by validate.
    void emit(VRKDataOutputStream& out, const Value& value, int32_t code) {
        // Opened before anything is written. The stream's depth now equals the depth that validate
        // was given for this value.
        Nesting<VRKDataOutputStream> nesting(out);
        Driving<VRKDataOutputStream> driving(out, &m);
        if (!m.validType(code)) {
            // The plug-in is called before the code goes out, so writing the two-byte code that
            // readTyped expects in front of the body falls to the plug-in.
            m.mPlugIn->writeToStream(out, value, code);
            if (out.hasFailed()) throw platform::IOException("the value of " + codeText(code) + " was not written whole");
            return;
        }
        out.writeShort(code);
        // The casts and accessors below rely on validate having matched the value to the code. A
        // case added here needs its partner there and in dispatch.
        switch (code) {
            case UNKNOWN: VRK_DEBUG(CNAME, 0, "writeToStream() UNKNOWN / NO-OP"); return;
            case BOOLEAN: return out.writeBoolean(value.asBoolean());
            case CHARACTER: return out.writeChar(value.asChar());
            case BYTE: return out.writeByte(value.asByte());
            case SHORT: return out.writeShort(value.asShort());
            case INT: return out.writeInt(value.asInt());
            case LONG: return out.writeLong(value.asLong());
            case FLOAT: return out.writeFloat(value.asFloat());
            case DOUBLE: return out.writeDouble(value.asDouble());
            case STRING: return out.writeUTF(value.asString());
            case BOOLEAN_ARRAY: return emitArray<bool>(out, value);
            case CHAR_ARRAY: return emitArray<char16_t>(out, value);
            case BYTE_ARRAY: return emitArray<int8_t>(out, value);
            case SHORT_ARRAY: return emitArray<int16_t>(out, value);
            case INT_ARRAY: return emitArray<int32_t>(out, value);
            case LONG_ARRAY: return emitArray<int64_t>(out, value);
            case FLOAT_ARRAY: return emitArray<float>(out, value);
            case DOUBLE_ARRAY: return emitArray<double>(out, value);
            case STRING_ARRAY: return emitArray<std::optional<std::string>>(out, value);
            case BOOLEAN_ARRAY2: return emitArray2<bool>(out, *value.as<ObjectArray>());
            case BYTE_ARRAY2: return emitArray2<int8_t>(out, *value.as<ObjectArray>());
            case VECTOR:
            case STACK: return emitVector(out, *value.as<platform::Vector>());
            case HASHTABLE: return emitTable(out, *value.as<platform::Hashtable>());
            case VECTOR_ARRAY:
            case STACK_ARRAY:
            case HASHTABLE_ARRAY: {
                const auto& array = *value.as<ObjectArray>();
                out.writeShort(array.length());
                for (const ObjectPtr& element : array.data()) {
                    // A static cast is enough, as checkCollectionArray has already confirmed the
                    // class of each element and that none is missing.
                    if (code == HASHTABLE_ARRAY) emitTable(out, static_cast<const platform::Hashtable&>(*element));
                    else emitVector(out, static_cast<const platform::Vector&>(*element));
                }
                return;
            }
            default: {
                const RecordType* type = findRecordType(code);
                // The two bytes written above are the entire value; readRecordCode answers such a
                // code with none.
                if (!type) return;  // the code alone
                if (code == type->arrayCode) {
                    const auto& array = *value.as<ObjectArray>();
                    out.writeShort(array.length());
                    // As with collections, the elements follow the count as bare bodies, matching
                    // readRecordArray.
                    for (const ObjectPtr& element : array.data()) writeRecord(out, *element, *type);
                    return;
                }
                writeRecord(out, *value.asObject(), *type);
                return;
            }
        }
    }

    // A null becomes the UNKNOWN code alone, two bytes without a body, which reads back as none.
    void emitTyped(VRKDataOutputStream& out, const Value& value) { emit(out, value, value.isNull() ? UNKNOWN : m.getType(value)); }

    template <class T>
    static void emitArray(VRKDataOutputStream& out, const Value& value) {
        const auto& array = *value.as<platform::Array<T>>();
        // The count was limited to 32767 by checkArray, so it fits the short.
        out.writeShort(array.length());
        for (const auto& element : array.data()) writeElement<T>(out, element);
    }

    template <class T>
    static void emitArray2(VRKDataOutputStream& out, const ObjectArray& array) {
        const int32_t rows = array.length();
        // Without rows there is no first row to ask, and 0 x 0 is written. Otherwise row 0 speaks
        // for all, as checkArray2 has compared their lengths.
        const int32_t columns = rows == 0 ? 0 : static_cast<const platform::Array<T>&>(*array[0]).length();
        out.writeShort(rows);
        out.writeShort(columns);
        // The inner loop runs over the rows, as readArray2 expects. The rows {1, 2} and {3, 4} go
        // out as 2, 2, then 1, 3, 2, 4.
        for (int32_t j = 0; j < columns; ++j)
            for (int32_t i = 0; i < rows; ++i) writeElement<T>(out, static_cast<const platform::Array<T>&>(*array[i])[j]);
    }

    void emitVector(VRKDataOutputStream& out, const platform::Vector& vector) {
        out.writeShort(vector.size());
        for (const Value& element : vector.items()) {
            // The null still takes its place on the stream, since the count includes it. Read back
            // as a vector it is left out, as a stack it is kept.
            if (element.isNull()) {
                out.writeShort(UNKNOWN);
                VRK_DEBUG(CNAME, 0, "writeVector(): WARNING, non-serializable type in Vector");
            } else {
                emitTyped(out, element);
            }
        }
    }

    void emitTable(VRKDataOutputStream& out, const platform::Hashtable& table) {
        // The number of pairs, not of values: a table of three entries writes 3 and then six typed
        // values.
        out.writeShort(table.size());
        for (const auto& [key, value] : table.entries()) {
            emitTyped(out, key);
            emitTyped(out, value);
        }
    }

    void emitHashVector(VRKDataOutputStream& out, const util::HashVector& map) {
        // The body has the same form as a hash table's, but the entries follow the map's own
        // order, which readHashVector restores by adding them in turn.
        out.writeShort(map.size());
        for (size_t i = 0; i < map.getKeyVector().size(); ++i) {
            emitTyped(out, map.getKeyVector()[i]);
            emitTyped(out, map.getValueVector()[i]);
        }
    }

    static void writeRecord(VRKDataOutputStream& out, platform::Object& object, const RecordType& type) {
        // The cast to a reference cannot fail for a record that passed checkRecordObject. The
        // write may have marked the stream without raising, which the next line turns into an
        // exception.
        dynamic_cast<VRKSerial&>(object).write(out);
        if (out.hasFailed()) throw platform::IOException(shortName(type.typeName) + " was not written whole");
    }

    // A refusal leaves a stream intact when nothing of an enclosing value is on it yet;
    // inside a record's body the record is incomplete, so the stream fails.
    static void refused(VRKDataOutputStream& out, const char* prefix, const std::exception& e) {
        VRK_DEBUG(CNAME, 0, std::string(prefix) + platform::describe(e));
        // At depth 0 the stream is still usable and stays unmarked. Deeper down, part of the
        // enclosing value is already out. The logged flag is set as well, because the message
        // above has been given and the outer catches would repeat it.
        if (out.mDepth > 0) {
            out.mFailed = true;
            out.mFailureLogged = true;
        }
    }

private:
    SerialMgr& m;
};

// ---- Failure bookkeeping ------------------------------------------------------------------

void SerialMgr::failed(VRKDataInputStream& in, const char* prefix, const std::exception& e) {
    // The mark is set on each call, the message only on the first one that has a prefix. An
    // exception that climbs through several readers is thus logged once, by the innermost that can
    // name itself.
    in.mFailed = true;
    if (in.mFailureLogged || !prefix) return;
    in.mFailureLogged = true;
    VRK_DEBUG(CNAME, 0, std::string(prefix) + platform::describe(e));
}

// The same rule as for input: mark always, log once for each stream until the flag is cleared.
void SerialMgr::failed(VRKDataOutputStream& out, const char* prefix, const std::exception& e) {
    out.mFailed = true;
    if (out.mFailureLogged || !prefix) return;
    out.mFailureLogged = true;
    VRK_DEBUG(CNAME, 0, std::string(prefix) + platform::describe(e));
}

// ---- The record table -----------------------------------------------------------------------

bool SerialMgr::registerRecord(int32_t code, int32_t arrayCode, const std::string& typeName, RecordFactory factory,
                               int64_t decodeBytes) {
    // An array code of 0 means that the record does not travel in arrays; any other must be the
    // code plus one, such as 62 for 61. Failure is printed and returned rather than raised,
    // because an exception from a static initialiser would end the program.
    if (!isRecordCode(code) || (arrayCode != 0 && arrayCode != code + 1) || !factory || typeName.empty() ||
        decodeBytes <= 0) {
        std::cerr << "SerialMgr.registerRecord(): " << typeName << " cannot take " << codeText(code) << "\n";
        return false;
    }
    // emplace leaves an existing entry alone, so the first registration of a code wins and the
    // later one returns false.
    auto [it, added] =
        recordTable().emplace(code, RecordType{code, arrayCode, typeName, std::move(factory), false, decodeBytes});
    if (!added) std::cerr << "SerialMgr.registerRecord(): " << codeText(code) << " already belongs to " << it->second.typeName << "\n";
    return added;
}

// Takes a getter for an instance that already exists, where registerRecord takes a factory for new
// ones; the flag set to true below tells readers the difference.
bool SerialMgr::registerRunningObject(int32_t code, const std::string& typeName, RecordFactory getter,
                                      int64_t decodeBytes) {
    if (!isRunningCode(code) || !getter || typeName.empty() || decodeBytes <= 0) {
        std::cerr << "SerialMgr.registerRunningObject(): " << typeName << " cannot take " << codeText(code) << "\n";
        return false;
    }
    auto [it, added] = recordTable().emplace(code, RecordType{code, 0, typeName, std::move(getter), true, decodeBytes});
    if (!added)
        std::cerr << "SerialMgr.registerRunningObject(): " << codeText(code) << " already belongs to " << it->second.typeName << "\n";
    return added;
}

const SerialMgr::RecordType* SerialMgr::findRecordType(int32_t code) {
    // The pointer returned stays valid while the table grows, as a std::map does not move its
    // entries.
    const auto& table = recordTable();
    auto it = table.find(code);
    if (it != table.end()) return &it->second;
    // For 62 the entry under 61 is looked up and accepted only if it was registered with 62 as its
    // array code. A record without an array form therefore gives null here.
    if (isRecordArrayCode(code)) {
        it = table.find(code - 1);
        if (it != table.end() && it->second.arrayCode == code) return &it->second;
    }
    return nullptr;
}

std::string SerialMgr::codeText(int32_t code) { return "type code " + std::to_string(code); }

std::string SerialMgr::shortName(const std::string& typeName) {
    // Keeps what follows the last dot: "vrk.ge.util.Queue" becomes "Queue", and a name without a
    // dot is returned whole.
    const size_t dot = typeName.rfind('.');
    return dot == std::string::npos ? typeName : typeName.substr(dot + 1);
}

// A count and not a flag, so that when one trusted load runs inside another, the end of the inner
// one does not end the outer one. The guard must be destroyed on the thread that made it.
SerialMgr::TrustedLoad::TrustedLoad() { ++tTrustedLoads; }
SerialMgr::TrustedLoad::~TrustedLoad() { --tTrustedLoads; }
bool SerialMgr::TrustedLoad::isActive() { return tTrustedLoads > 0; }

// Works like TrustedLoad but with a counter of its own, so the two states can overlap on a thread
// without affecting each other.
SerialMgr::PeerRead::PeerRead() { ++tPeerReads; }
SerialMgr::PeerRead::~PeerRead() { --tPeerReads; }
bool SerialMgr::PeerRead::isActive() { return tPeerReads > 0; }

SerialMgr& SerialMgr::of(VRKDataInputStream& in) {
    // While a value is being read, this is the serializer that Driving put on the stream. A stream
    // used on its own falls back to the manager held by Mgr, and without that the call raises.
    if (in.mSerialMgr) return *in.mSerialMgr;
    if (SerialMgr* mgr = Mgr::getSerialMgr()) return *mgr;
    throw platform::IllegalStateException("no serializer");
}

SerialMgr& SerialMgr::of(VRKDataOutputStream& out) {
    if (out.mSerialMgr) return *out.mSerialMgr;
    if (SerialMgr* mgr = Mgr::getSerialMgr()) return *mgr;
    throw platform::IllegalStateException("no serializer");
}

// ---- Set-up -----------------------------------------------------------------------------------

struct SerialMgr::Compression {
    z_stream mDeflater{};
    z_stream mInflater{};
    // zlib's end calls are made only for a state whose initialisation succeeded. Set-up can stop
    // between the two engines, and then only the deflater is ended.
    bool mDeflaterReady = false;
    bool mInflaterReady = false;
    // One output buffer serves both directions, so compress and expand must not overlap even
    // though their engines are separate; mBufferMutex sees to that.
    std::vector<uint8_t> mCompressionBuf;

    ~Compression() {
        if (mDeflaterReady) deflateEnd(&mDeflater);
        if (mInflaterReady) inflateEnd(&mInflater);
    }
};

// Defined here and not in the class, because the owning pointer to Compression needs the complete
// type to destroy it.
SerialMgr::SerialMgr() = default;
SerialMgr::~SerialMgr() = default;

bool SerialMgr::init() {
    std::cout << "SerialMgr.init() IN" << std::endl;
    mByteArrayOutputStream = std::make_unique<UnsyncByteArrayOutputStream>(BUFFER_SIZE);
    mOutputStream = std::make_unique<VRKDataOutputStream>(*mByteArrayOutputStream);
    // Must exist before the first registerType call below, which raises without it.
    mTypes = std::make_unique<TypeCodeTable>();

    // Scalar names stand beside array names in the "[" notation: "[Z" is an array of booleans and
    // "[[Z" an array of such arrays. getType finds a value's code through this table.
    const std::pair<const char*, int32_t> builtIn[] = {
        {"boolean", BOOLEAN}, {"[Z", BOOLEAN_ARRAY}, {"[[Z", BOOLEAN_ARRAY2}, {"char", CHARACTER}, {"[C", CHAR_ARRAY},
        {"byte", BYTE}, {"[B", BYTE_ARRAY}, {"[[B", BYTE_ARRAY2}, {"short", SHORT}, {"[S", SHORT_ARRAY},
        {"int", INT}, {"[I", INT_ARRAY}, {"long", LONG}, {"[J", LONG_ARRAY}, {"float", FLOAT},
        {"[F", FLOAT_ARRAY}, {"double", DOUBLE}, {"[D", DOUBLE_ARRAY}, {"string", STRING}, {"[Lstring;", STRING_ARRAY},
        {"vector", VECTOR}, {"[Lvector;", VECTOR_ARRAY}, {"hashtable", HASHTABLE}, {"[Lhashtable;", HASHTABLE_ARRAY},
        {"stack", STACK}, {"[Lstack;", STACK_ARRAY}};
    for (const auto& [name, code] : builtIn) registerType(name, code);

    // The records, in the order of their registration; a record whose class is not part
    // of this program has no name to register.
    const int32_t recordOrder[] = {HASHVECTOR, HASHVECTOR_ARRAY, QUEUE, QUEUE_ARRAY, CLIENTDESCRIPTOR, CLIENTDESCRIPTOR_ARRAY,
                                   SYSTEMEVENT, SYSTEMEVENT_ARRAY, GAMEEVENT, GAMEEVENT_ARRAY, CHATEVENT, CHATEVENT_ARRAY,
                                   UIEVENT, UIEVENT_ARRAY, VRKPOINT, VRKPOINT_ARRAY, GAMEDESCRIPTOR, GAMEDESCRIPTOR_ARRAY,
                                   GAMEOBJMGR, PLAYERMGR, PLAYER, PLAYER_ARRAY, AIPLAYER, AIPLAYER_ARRAY, PHASEMGR, GAMEPHASES};
    // Queue gets its names directly, whether or not a class was registered for it. For each other
    // code the name comes from the record table, and a code without an entry is passed over.
    for (int32_t code : recordOrder) {
        if (code == QUEUE) registerType("vrk.ge.util.Queue", code);
        else if (code == QUEUE_ARRAY) registerType("[Lvrk.ge.util.Queue;", code);
        else if (const RecordType* type = findRecordType(code))
            registerType(code == type->arrayCode ? platform::arrayTypeName(type->typeName) : type->typeName, code);
    }

    // Raises if zlib cannot be set up, and init() then ends without returning true.
    initCompression();
    std::cout << "SerialMgr.init() OUT" << std::endl;
    return true;
}

// Only the class name is taken from the object; the object itself is not kept.
void SerialMgr::registerType(const platform::Object& value, int32_t code) { registerType(value.className(), code); }

void SerialMgr::registerType(const std::string& name, int32_t code) {
    if (!mTypes) throw platform::IllegalStateException("SerialMgr.registerType() before init()");
    mTypes->add(name, code);
}

// There is one place for a plug-in: a second call replaces the first, and a null pointer removes
// it.
void SerialMgr::addSerialMgr(std::shared_ptr<VRKSerialMgr> plugIn) { mPlugIn = std::move(plugIn); }

// Divides the codes between the engine and the plug-in. It tests the range alone, so a number
// inside it that nobody uses passes too.
bool SerialMgr::validType(int32_t code) const { return code >= 0 && code <= LAST_VRKSERIAL_TYPE; }

int32_t SerialMgr::getType(const Value& value) const {
    if (value.isNull() || !mTypes) return UNKNOWN;
    try {
        // The engine's own table is asked first, so a name registered there keeps its code even if
        // the plug-in knows the value as well.
        if (const auto code = mTypes->codeOf(value)) return *code;
        if (mPlugIn) return mPlugIn->getType(value);
    } catch (const std::exception&) {
        // No code is the answer to anything that goes wrong here.
    }
    return UNKNOWN;
}

bool SerialMgr::verifyClassnames() const {
    // Returns true when at least one registered name cannot be resolved. Before init() there are
    // no names to test, and the answer is false.
    if (!mTypes) return false;
    const std::string builtInNames = " boolean char byte short int long float double string vector hashtable stack ";
    // The lambda receives itself as a parameter because it cannot name itself. Each round strips
    // one "[": "[[Z" becomes "[Z" and then the single letter "Z", while "[Lvector;" becomes
    // "vector".
    auto resolves = [&](std::string name, auto& self) -> bool {
        if (!name.empty() && name[0] == '[') {
            name = name.substr(1);
            if (name.size() == 1) return std::string("ZCBSIJFD").find(name) != std::string::npos;
            if (name[0] == 'L' && name.back() == ';') name = name.substr(1, name.size() - 2);
            return self(name, self);
        }
        // The spaces on both sides make it a whole-word search: "int" is found, while "in" is not.
        if (builtInNames.find(" " + name + " ") != std::string::npos) return true;
        if (platform::ClassRegistry::instance().contains(name)) return true;
        for (const auto& [code, type] : recordTable())
            if (type.typeName == name) return true;
        return false;
    };
    bool problem = false;
    const auto& names = mTypes->names();
    // Goes from the last registered name back to the first and prints a line for each, without
    // stopping at a problem.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const std::string& name = *it;
        if (resolves(name, resolves)) {
            std::cout << "No problem with: " << name << "\n";
        } else {
            std::cout << "Problem with: " << name << "\n";
            problem = true;
        }
    }
    return problem;
}

// ---- Byte arrays ------------------------------------------------------------------------------

std::optional<std::vector<uint8_t>> SerialMgr::writeToByteArray(const Value& value, int32_t code) {
    // Recursive, because a record's write can ask for another encoding on the same thread while
    // the outer call still holds the lock.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Catches what writeToStream raises, so the code below always gets back to clearing mEncoding.
    auto encode = [&](UnsyncByteArrayOutputStream& buffer, VRKDataOutputStream& out) -> std::optional<std::vector<uint8_t>> {
        try {
            writeToStream(out, value, code);
            return buffer.toByteArray();
        } catch (const std::exception& e) {
            VRK_DEBUG(CNAME, 0, "Exception in writeToByteArray(obj, type) " + platform::describe(e));
            return std::nullopt;
        }
    };
    if (!mOutputStream) {
        VRK_DEBUG(CNAME, 0, "Exception in writeToByteArray(obj, type) IllegalStateException: SerialMgr not initialised");
        return std::nullopt;
    }
    if (mEncoding) {  // a record's write asked for an encoding of its own: the shared one is busy
        // A local buffer and stream keep the inner encoding apart. Resetting the shared ones would
        // destroy the bytes of the outer value written so far.
        UnsyncByteArrayOutputStream buffer;
        VRKDataOutputStream out(buffer);
        return encode(buffer, out);
    }
    mEncoding = true;
    // The buffer and stream are reused from call to call, so both go back to their starting state
    // first, including whatever an earlier failed encoding left behind.
    mByteArrayOutputStream->reset();
    mOutputStream->restart();
    auto result = encode(*mByteArrayOutputStream, *mOutputStream);
    mEncoding = false;
    return result;
}

std::optional<std::vector<uint8_t>> SerialMgr::writeToByteArray(const Value& value) {
    // The call goes on after the message: a null is encoded as the UNKNOWN code alone and reads
    // back as none.
    if (value.isNull()) VRK_DEBUG(CNAME, 0, "*** ERROR in writeToByteArray(): can't encode a null object");
    return writeToByteArray(value, getType(value));
}

namespace {
// A value that refers to the record: shared with its owner when it has one, else a plain
// reference that lives as long as the call.
Value valueOf(VRKSerial& record) {
    auto* object = dynamic_cast<platform::Object*>(&record);
    if (!object) throw platform::IllegalArgumentException("a serializable record must be an object");
    // Empty if no shared pointer owns the record, for example when it is a local variable.
    ObjectPtr shared = object->weak_from_this().lock();
    // Shares an empty owner but points to the record, so destroying it frees nothing. Such a value
    // must not outlive the record.
    if (!shared) shared = ObjectPtr(ObjectPtr(), object);
    return Value(shared);
}
}  // namespace

std::optional<std::vector<uint8_t>> SerialMgr::writeToByteArray(VRKSerial& value) {
    // The try block is needed for valueOf, which raises outside the catch of the method called
    // here.
    try {
        return writeToByteArray(valueOf(value), value.getSerialType());
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "Exception in writeToByteArray(obj, type) " + platform::describe(e));
        return std::nullopt;
    }
}

Value SerialMgr::readFromByteArray(const std::vector<uint8_t>& bytes) { return readFromByteArray(bytes.data(), bytes.size()); }

Value SerialMgr::readFromByteArray(const uint8_t* bytes, size_t length) {
    try {
        // The stream takes its length as a 32-bit signed number, so the size is checked before the
        // cast could change it.
        if (length > static_cast<size_t>(INT32_MAX)) throw platform::IOException("more than 2 GiB of bytes");
        UnsyncByteArrayInputStream source(bytes, static_cast<int32_t>(length));
        VRKDataInputStream in(source);
        // Reads one value with its code. A failed read and an encoded null both come out as a null
        // value, so the result alone does not tell them apart.
        return readFromStream(in);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "Exception in readFromByteArray(obj, type) " + platform::describe(e));
        return Value();
    }
}

// ---- Streams ----------------------------------------------------------------------------------

void SerialMgr::writeToStream(VRKDataOutputStream& out, const Value& value, int32_t code) {
    // Narrowed to the 16 bits that the stream carries before anything is checked, so validate,
    // emit and a later reader all work with the same code. A null takes UNKNOWN whatever was
    // passed in.
    const int32_t cut = value.isNull() ? UNKNOWN : static_cast<int16_t>(code);
    Codec codec(*this);
    try {
        // The depth is one more than the stream's present one, as emit will open a level for this
        // value.
        codec.validate(value, cut, out.mDepth + 1);
    } catch (const std::exception& e) {
        // Nothing of this value is on the stream yet, so refused() decides by the depth whether
        // the stream can go on being used.
        Codec::refused(out, "writeToStream() refused: ", e);
        throw;
    }
    try {
        codec.emit(out, value, cut);
    } catch (const std::exception& e) {
        // Here bytes may already be out, so the stream is marked as failed at any depth.
        failed(out, "Exception in writeToStream(VRKDataInputStream, obj,  type) ", e);
        throw;
    }
}

void SerialMgr::writeToStream(VRKDataOutputStream& out, const Value& value) { writeToStream(out, value, getType(value)); }

void SerialMgr::writeToStream(VRKDataOutputStream& out, VRKSerial& value) {
    // The record states its own code, so the type table is not consulted.
    writeToStream(out, valueOf(value), value.getSerialType());
}

Value SerialMgr::readFromStream(VRKDataInputStream& in) {
    try {
        // Unlike the codec, this raises nothing. A record that calls it from its own read gets
        // null after a failure, and readRecordInto finds the mark on the stream afterwards.
        return Codec(*this).readTyped(in);
    } catch (const std::exception& e) {
        failed(in, "Exception in readFromStream(VRKDataInputStream) ", e);
        return Value();
    }
}

// For a caller that already has the code; only the body is taken from the stream.
Value SerialMgr::readFromStream(VRKDataInputStream& in, int32_t code) {
    try {
        return Codec(*this).readBody(in, code);
    } catch (const std::exception& e) {
        failed(in, "Exception in readFromStream(VRKDataInputStream, type) ", e);
        return Value();
    }
}

// ---- Bodies of arrays and collections -----------------------------------------------------

namespace {
// Runs a reader of the codec; a failure has been logged and marked by then, and yields null.
template <class F>
auto orNull(VRKDataInputStream& in, F&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const std::exception&) {
        // Makes sure of the mark on any path, so that a caller holding null can rely on
        // hasFailed() to learn why.
        in.markFailed();
        return nullptr;
    }
}
}  // namespace

// From here on, the count is given by the caller, who has already taken it from the stream or
// knows it otherwise. Like the array codes, these bodies go through Codec::readArray, with the
// same checks and budget.
std::shared_ptr<platform::BooleanArray> SerialMgr::readBooleanArray(VRKDataInputStream& in, int32_t count) {
    return orNull(in, [&] { return Codec(*this).readArray<bool>(in, count, "Exception in readBooleanArray() "); });
}
std::shared_ptr<platform::CharArray> SerialMgr::readCharArray(VRKDataInputStream& in, int32_t count) {
    return orNull(in, [&] { return Codec(*this).readArray<char16_t>(in, count, "Exception in readCharArray() "); });
}
std::shared_ptr<platform::ByteArray> SerialMgr::readByteArray(VRKDataInputStream& in, int32_t count) {
    return orNull(in, [&] { return Codec(*this).readArray<int8_t>(in, count, "Exception in readByteArray() "); });
}
std::shared_ptr<platform::ShortArray> SerialMgr::readShortArray(VRKDataInputStream& in, int32_t count) {
    return orNull(in, [&] { return Codec(*this).readArray<int16_t>(in, count, "Exception in readShortArray() "); });
}
std::shared_ptr<platform::IntArray> SerialMgr::readIntArray(VRKDataInputStream& in, int32_t count) {
    return orNull(in, [&] { return Codec(*this).readArray<int32_t>(in, count, "Exception in readIntArray() "); });
}
std::shared_ptr<platform::LongArray> SerialMgr::readLongArray(VRKDataInputStream& in, int32_t count) {
    return orNull(in, [&] { return Codec(*this).readArray<int64_t>(in, count, "Exception in readLongArray() "); });
}
std::shared_ptr<platform::FloatArray> SerialMgr::readFloatArray(VRKDataInputStream& in, int32_t count) {
    return orNull(in, [&] { return Codec(*this).readArray<float>(in, count, "Exception in readFloatArray() "); });
}
std::shared_ptr<platform::DoubleArray> SerialMgr::readDoubleArray(VRKDataInputStream& in, int32_t count) {
    return orNull(in, [&] { return Codec(*this).readArray<double>(in, count, "Exception in readDoubleArray() "); });
}
std::shared_ptr<platform::StringArray> SerialMgr::readStringArray(VRKDataInputStream& in, int32_t count) {
    return orNull(in, [&] {
        return Codec(*this).readArray<std::optional<std::string>>(in, count, "Exception in readStringArray() ");
    });
}
// Takes no count, because both dimensions are part of the body and are read by the codec.
std::shared_ptr<ObjectArray> SerialMgr::readBooleanArray2(VRKDataInputStream& in) {
    return orNull(in, [&] { return Codec(*this).readArray2<bool>(in, "Exception in readBooleanArray2() "); });
}
std::shared_ptr<ObjectArray> SerialMgr::readByteArray2(VRKDataInputStream& in) {
    return orNull(in, [&] { return Codec(*this).readArray2<int8_t>(in, "Exception in readByteArray2() "); });
}
// Reads the vector's count itself, but no type code; it is the counterpart of writeVector.
std::shared_ptr<platform::Vector> SerialMgr::readVector(VRKDataInputStream& in) {
    return orNull(in, [&] { return Codec(*this).readVector(in); });
}
std::shared_ptr<ObjectArray> SerialMgr::readVectorArray(VRKDataInputStream& in, int32_t count) {
    return orNull(in, [&] { return Codec(*this).readCollectionArray(in, VECTOR, count); });
}
std::shared_ptr<platform::Hashtable> SerialMgr::readHashtable(VRKDataInputStream& in) {
    return orNull(in, [&] { return Codec(*this).readHashtable(in); });
}
std::shared_ptr<ObjectArray> SerialMgr::readHashtableArray(VRKDataInputStream& in, int32_t count) {
    return orNull(in, [&] { return Codec(*this).readCollectionArray(in, HASHTABLE, count); });
}
std::shared_ptr<platform::Stack> SerialMgr::readStack(VRKDataInputStream& in) {
    return orNull(in, [&] { return Codec(*this).readStack(in); });
}
std::shared_ptr<ObjectArray> SerialMgr::readStackArray(VRKDataInputStream& in, int32_t count) {
    return orNull(in, [&] { return Codec(*this).readCollectionArray(in, STACK, count); });
}
std::shared_ptr<ObjectArray> SerialMgr::readRecordArray(VRKDataInputStream& in, int32_t arrayCode, int32_t count) {
    return orNull(in, [&]() -> std::shared_ptr<ObjectArray> {
        const RecordType* type = findRecordType(arrayCode);
        // The entry can also be found by the record's own code, so the array code is compared:
        // passing 61 where 62 is meant is rejected.
        if (!type || type->arrayCode != arrayCode) {
            // Logged here because no codec reader has started yet; the exception then takes
            // orNull's path to a null result.
            const platform::IOException e("no reader is registered for " + codeText(arrayCode));
            failed(in, "Exception in readFromStream(VRKDataInputStream, type) ", e);
            throw e;
        }
        return Codec(*this).readRecordArray(in, *type, count);
    });
}

namespace {
// Runs a writer of the codec over a body: refusals are logged and raised (the stream fails
// only inside an enclosing record), stream failures are logged, mark the stream and are
// raised.
template <class Check, class Emit>
void writeBody(VRKDataOutputStream& out, const char* prefix, Check&& check, Emit&& emit,
               void (*refused)(VRKDataOutputStream&, const char*, const std::exception&),
               void (*failedOut)(VRKDataOutputStream&, const char*, const std::exception&)) {
    // Check and write have separate catches because their outcomes differ: after a failed check
    // the stream may still be usable, after a failed write it is not.
    try {
        check();
    } catch (const std::exception& e) {
        refused(out, prefix, e);
        throw;
    }
    try {
        emit();
    } catch (const std::exception& e) {
        failedOut(out, prefix, e);
        throw;
    }
}
}  // namespace

void SerialMgr::writeVector(VRKDataOutputStream& out, const platform::Vector& vector) {
    Codec codec(*this);
    // Writes the body without a type code, so it suits a record that knows which field comes next;
    // readVector takes it back.
    writeBody(out, "writeVector() ", [&] { codec.checkVector(vector, out.mDepth + 1); }, [&] { codec.emitVector(out, vector); },
              &Codec::refused, &SerialMgr::failed);
}

void SerialMgr::writeHashtable(VRKDataOutputStream& out, const platform::Hashtable& table) {
    Codec codec(*this);
    writeBody(out, "writeHashtable() ", [&] { codec.checkTable(table, out.mDepth + 1); }, [&] { codec.emitTable(out, table); },
              &Codec::refused, &SerialMgr::failed);
}

void SerialMgr::writeByteArray2(VRKDataOutputStream& out, const ObjectArray& array) {
    // The check wants a shared pointer, so one without ownership is wrapped around the reference.
    // The const is cast away for the signature only, as checkArray2 just reads.
    auto shared = ObjectPtr(ObjectPtr(), const_cast<ObjectArray*>(&array));
    writeBody(out, "Exception in writeByteArray2() ",
              [&] { Codec::checkArray2<int8_t>(std::static_pointer_cast<ObjectArray>(shared)); },
              [&] { Codec::emitArray2<int8_t>(out, array); }, &Codec::refused, &SerialMgr::failed);
}

void SerialMgr::writeBooleanArray2(VRKDataOutputStream& out, const ObjectArray& array) {
    auto shared = ObjectPtr(ObjectPtr(), const_cast<ObjectArray*>(&array));
    writeBody(out, "Exception in writeBooleanArray2() ",
              [&] { Codec::checkArray2<bool>(std::static_pointer_cast<ObjectArray>(shared)); },
              [&] { Codec::emitArray2<bool>(out, array); }, &Codec::refused, &SerialMgr::failed);
}

void SerialMgr::writeHashVector(VRKDataOutputStream& out, const util::HashVector& map) {
    Codec codec(*this);
    // Called from a record's write, where the stream's depth is already that of the map.
    // checkHashVector adds one for the entries, which is the level emit gives them.
    writeBody(out, "Exception in writeToStream(VRKDataInputStream, obj,  type) ", [&] { codec.checkHashVector(map, out.mDepth); },
              [&] { codec.emitHashVector(out, map); }, &Codec::refused, &SerialMgr::failed);
}

void SerialMgr::readHashVector(VRKDataInputStream& in, util::HashVector& map) {
    Codec codec(*this);
    // Emptied before the first read, so old entries are gone even if the count cannot be read.
    // After a later failure the map holds the pairs added so far, and the exception goes to the
    // caller.
    map.clear();
    const int32_t n = in.readShort();
    if (n < 1) return;  // a count below 1 holds no entries
    // Two codes of two bytes are the least a pair can take.
    in.checkCount(n, 4 * int64_t{n}, "HashVector entries");
    for (int32_t i = 0; i < n; ++i) {
        in.chargeDecoded(kHashVectorEntry, "a HashVector entry");
        Value key = codec.readTyped(in);
        Value value = codec.readTyped(in);
        // A pair with a missing half is consumed and dropped, so the map can hold fewer than n
        // entries.
        if (!key.isNull() && !value.isNull()) map.addWithKey(key, value);
    }
}

// ---- Payload compression ------------------------------------------------------------------

void SerialMgr::initCompression() {
    std::lock_guard<std::mutex> lock(mBufferMutex);
    // Built in a local and stored only once both engines are ready. If either set-up raises, the
    // destructor ends what was begun and mCompression keeps its former value.
    auto compression = std::make_unique<Compression>();
    compression->mCompressionBuf.resize(BUFFER_SIZE);
    // The negative window size selects raw deflate, without zlib's header and checksum. The
    // inflater below must be given the same, or neither side could read the other's data.
    if (deflateInit2(&compression->mDeflater, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw platform::IllegalStateException("no deflater");
    compression->mDeflaterReady = true;
    if (inflateInit2(&compression->mInflater, -MAX_WBITS) != Z_OK) throw platform::IllegalStateException("no inflater");
    compression->mInflaterReady = true;
    mCompression = std::move(compression);
}

std::optional<std::vector<uint8_t>> SerialMgr::compress(const std::optional<std::vector<uint8_t>>& data, size_t maxSize) {
    // An absent payload stays absent, so the result of a failed writeToByteArray can be passed
    // straight in.
    if (!data) return std::nullopt;
    return compress(*data, maxSize);
}

std::optional<std::vector<uint8_t>> SerialMgr::expand(const std::optional<std::vector<uint8_t>>& data, size_t maxSize) {
    if (!data) return std::nullopt;
    return expand(*data, maxSize);
}

// Both run the whole input through the engine in buffer-sized steps, so a result longer
// than one buffer is complete, never cut.
std::optional<std::vector<uint8_t>> SerialMgr::compress(const std::vector<uint8_t>& data, size_t maxSize) {
    // Held for the entire run, because the engine's state and the output buffer belong to this
    // call until the result is copied out.
    std::lock_guard<std::mutex> lock(mBufferMutex);
    try {
        if (!mCompression) throw platform::IllegalStateException("compression not initialised");
        // Checked on the sending side too, so that a payload which expand would refuse under the
        // same limit is not produced at all.
        if (data.size() > maxSize)
            throw platform::IOException("a payload of " + std::to_string(data.size()) + " bytes exceeds the " +
                                        std::to_string(maxSize) + " that a receiver expands");
        z_stream& z = mCompression->mDeflater;
        std::vector<uint8_t>& buf = mCompression->mCompressionBuf;
        // Drops what the last payload left but keeps the settings and memory, which is cheaper
        // than a new initialisation.
        if (deflateReset(&z) != Z_OK) throw platform::IOException("deflater reset failed");
        // zlib's field is not const, but the input is only read.
        z.next_in = const_cast<Bytef*>(data.data());
        z.avail_in = static_cast<uInt>(data.size());
        std::vector<uint8_t> result;
        int status;
        // All input is available from the start, so Z_FINISH is passed each time and the call is
        // repeated until the end is reported. With a buffer of 1000 bytes, 2500 bytes of output
        // come in rounds of 1000, 1000 and 500.
        do {
            z.next_out = buf.data();
            z.avail_out = static_cast<uInt>(buf.size());
            status = deflate(&z, Z_FINISH);
            if (status == Z_STREAM_ERROR) throw platform::IOException("deflate failed");
            // What zlib did not use is left in avail_out, so the difference is the number of bytes
            // produced in this round.
            result.insert(result.end(), buf.data(), buf.data() + (buf.size() - z.avail_out));
        } while (status != Z_STREAM_END);
        return result;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "compress() Exception: " + platform::describe(e));
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> SerialMgr::expand(const std::vector<uint8_t>& data, size_t maxSize) {
    std::lock_guard<std::mutex> lock(mBufferMutex);
    try {
        if (!mCompression) throw platform::IllegalStateException("compression not initialised");
        // Turns the limit on the expanded size into one on the input, so oversized data is turned
        // away before any inflating.
        const size_t maxCompressed = compressBound(static_cast<uLong>(maxSize));
        if (data.size() > maxCompressed)
            throw platform::IOException("a compressed payload of " + std::to_string(data.size()) + " bytes exceeds the " +
                                        std::to_string(maxCompressed) + " that " + std::to_string(maxSize) +
                                        " bytes compress to at worst");
        z_stream& z = mCompression->mInflater;
        std::vector<uint8_t>& buf = mCompression->mCompressionBuf;
        if (inflateReset(&z) != Z_OK) throw platform::IOException("inflater reset failed");
        z.next_in = const_cast<Bytef*>(data.data());
        z.avail_in = static_cast<uInt>(data.size());
        std::vector<uint8_t> result;
        for (;;) {
            z.next_out = buf.data();
            z.avail_out = static_cast<uInt>(buf.size());
            const int status = inflate(&z, Z_NO_FLUSH);
            const size_t produced = buf.size() - z.avail_out;
            // Tested before the append, so the result does not grow past maxSize. At most one
            // buffer of output is produced beyond the limit, and it is thrown away with the
            // exception.
            if (result.size() + produced > maxSize)
                throw platform::IOException("the payload expands past " + std::to_string(maxSize) + " bytes");
            result.insert(result.end(), buf.data(), buf.data() + produced);
            // The bytes of this last round are already appended, so ending here loses nothing.
            if (status == Z_STREAM_END) break;
            if (status == Z_OK) continue;
            // With fresh output space and no input left, no progress means that the data broke off
            // early. Empty input ends here as well, since even an empty payload compresses to a
            // few bytes.
            if (status == Z_BUF_ERROR && z.avail_in == 0) throw platform::EOFException("deflate stream ends too soon");
            // zlib sets msg only for some errors; for the rest the status number is given.
            throw platform::IOException(std::string("malformed deflate stream: ") + (z.msg ? z.msg : "error " + std::to_string(status)));
        }
        // The stream must end exactly where the data does, so bytes appended after it make the
        // payload invalid and the result is nullopt.
        if (z.avail_in != 0) throw platform::IOException(std::to_string(z.avail_in) + " bytes after the end of the deflate stream");
        return result;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "expand() Exception: " + platform::describe(e));
        return std::nullopt;
    }
}

}  // namespace vrk::ge::io
