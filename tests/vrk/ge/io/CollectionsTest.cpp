/*
 * Checks how vectors, hash tables, stacks and typed arrays are written to bytes and read back.
 * Nearly everything goes through the fixture: enc turns a value into spaced hex text, or "none" if
 * it cannot be written, and dec turns such text into a value, which is null on failure. A value is
 * written as a two-byte type code followed by its body. The tests cover exact bytes, element
 * order, missing elements, refusal before the first byte and failure in the middle of reading.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/SerialFixture.h"
#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/VRKPoint.h"

using namespace vrk::ge::io;
using iotest::LogCapture;
using iotest::SerialTest;
using platform::ObjectArray;
using platform::Value;
using test::hexOf;
using vrk::ge::util::HashVector;
using vrk::ge::util::VRKPoint;

namespace {

using Collections = SerialTest;

std::shared_ptr<platform::BooleanArray> boolRow(std::initializer_list<bool> items) {
    auto row = std::make_shared<platform::BooleanArray>(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (bool b : items) (*row)[i++] = b;
    return row;
}

// Builds the outer array with "[Z", the class name of a boolean row, as its element type. A null
// pointer in rows leaves that slot empty, which the refusal test uses.
std::shared_ptr<ObjectArray> boolRows(std::vector<std::shared_ptr<platform::BooleanArray>> rows) {
    auto array = std::make_shared<ObjectArray>("[Z", static_cast<int32_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) (*array)[static_cast<int32_t>(i)] = rows[i];
    return array;
}

// An object of a class that the serializer has no type code for, used to provoke a refusal.
class NoCode : public platform::Object {
public:
    PLATFORM_CLASS_NAME("test.NoCode")
};

}  // namespace

// Elements of a vector, table or stack carry their own type code, while typed arrays hold bare
// bodies: the vector array ends in just the count 0 of its empty vector. Two-dimensional arrays
// give the row count, the column count and then the cells column by column. Rows {1,0,1} and
// {0,0,1} therefore become 01 00, 00 00, 01 01.
TEST_F(Collections, BodiesHaveTheirGoldenBytes) {
    auto vector = std::make_shared<platform::Vector>();
    vector->add(Value::integer(1));
    vector->add(Value("a"));
    auto table = std::make_shared<platform::Hashtable>();
    table->put(Value("k"), Value::integer(7));
    auto stack = std::make_shared<platform::Stack>();
    stack->push(Value::boolean(false));
    auto vectors = std::make_shared<ObjectArray>("vector", 1);
    (*vectors)[0] = std::make_shared<platform::Vector>();
    auto tables = std::make_shared<ObjectArray>("hashtable", 1);
    (*tables)[0] = table;
    auto stacks = std::make_shared<ObjectArray>("stack", 1);
    (*stacks)[0] = stack;
    auto points = std::make_shared<ObjectArray>(VRKPoint::CLASS_NAME, 2);
    (*points)[0] = VRKPoint::create(1, 2);
    (*points)[1] = VRKPoint::create(-1, 0);
    auto maps = std::make_shared<ObjectArray>(HashVector::CLASS_NAME, 1);
    (*maps)[0] = HashVector::create();

    struct Case {
        const char* what;
        Value value;
        const char* hex;
    } cases[] = {
        {"vector", Value(vector), "00 2E 00 02 00 15 00 00 00 01 00 29 00 01 61"},
        {"hash table", Value(table), "00 33 00 01 00 29 00 01 6B 00 15 00 00 00 07"},
        {"stack", Value(stack), "00 38 00 01 00 01 00"},
        {"vector array", Value(vectors), "00 2F 00 01 00 00"},
        {"hash table array", Value(tables), "00 34 00 01 00 01 00 29 00 01 6B 00 15 00 00 00 07"},
        {"stack array", Value(stacks), "00 39 00 01 00 01 00 01 00"},
        {"point array", Value(points), "00 5E 00 02 00 00 00 01 00 00 00 02 FF FF FF FF 00 00 00 00"},
        {"map array", Value(maps), "00 3E 00 01 00 00"},
        {"two-dimensional booleans, column by column", Value(boolRows({boolRow({true, false, true}), boolRow({false, false, true})})),
         "00 03 00 02 00 03 01 00 00 00 01 01"},
        {"empty two-dimensional array", Value(boolRows({})), "00 03 00 00 00 00"},
        {"two-dimensional array of empty rows", Value(boolRows({boolRow({}), boolRow({})})), "00 03 00 02 00 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(enc(c.value), c.hex) << c.what;
        // Reading and writing again must give the same bytes, which covers the reader without
        // comparing objects.
        EXPECT_EQ(enc(dec(c.hex)), c.hex) << c.what;
    }
    // Rewriting alone could hide a reader and a writer that swap rows and columns in the same way,
    // so one row is looked at directly. Read row by row, the cells would give {0,1,1} for row 1.
    auto back = dec("00 03 00 02 00 03 01 00 00 00 01 01").as<ObjectArray>();
    ASSERT_EQ(back->length(), 2);
    auto row1 = std::static_pointer_cast<platform::BooleanArray>((*back)[1]);
    EXPECT_EQ(row1->data(), (std::deque<bool>{false, false, true}));
    EXPECT_EQ(dec("00 03 00 00 00 00").as<ObjectArray>()->length(), 0);
}

// A missing element is written as code 00 00 and still counted, so the bytes say 3. The vector
// drops it on reading and ends with 2 elements, while the stack keeps an empty place so that the
// positions of the others hold.
TEST_F(Collections, AMissingElementIsLeftOutOfAVectorAndKeptInAStack) {
    auto vector = std::make_shared<platform::Vector>();
    vector->add(Value::integer(1));
    vector->add(Value());
    vector->add(Value("a"));
    // Must exist before enc runs, or the warning would not be captured.
    LogCapture log;
    const std::string hex = enc(Value(vector));
    EXPECT_EQ(hex, "00 2E 00 03 00 15 00 00 00 01 00 00 00 29 00 01 61");
    EXPECT_EQ(log.count("writeVector(): WARNING, non-serializable type in Vector"), 1);
    EXPECT_EQ(dec(hex).as<platform::Vector>()->size(), 2);
    // The first five characters are the type code of the vector. Replacing them presents the same
    // body to the stack reader.
    auto stack = dec("00 38" + hex.substr(5)).as<platform::Stack>();
    ASSERT_EQ(stack->size(), 3);
    EXPECT_TRUE(stack->get(1).isNull());
}

TEST_F(Collections, TableKeepsInsertionOrderSoRewritingIsByteIdentical) {
    auto table = std::make_shared<platform::Hashtable>();
    for (const char* k : {"zeta", "alpha", "mid", "beta"}) table->put(Value(k), Value(std::string(k) + "!"));
    // The key keeps second place although its value changes from a string to an integer.
    table->put(Value("alpha"), Value::integer(2));  // replaced in place
    const std::string hex = enc(Value(table));
    Value back = dec(hex);
    // Comparing the keys in order catches a table that reads back complete but shuffled.
    EXPECT_EQ(back.as<platform::Hashtable>()->keys(), table->keys());
    EXPECT_EQ(enc(back), hex);
}

TEST_F(Collections, ACollectionThatCannotBeWrittenWholeIsRefusedBeforeAnyByte) {
    auto ragged = boolRows({boolRow({true, false}), boolRow({true})});
    auto rowMissing = boolRows({boolRow({true}), nullptr});
    auto tooMany = std::make_shared<platform::Vector>();
    // One more than 32767, the largest count that fits a signed 16-bit field. The items are filled
    // in directly to avoid 32768 calls of add.
    tooMany->items().assign(32768, Value::integer(0));
    auto bigArray = std::make_shared<platform::IntArray>(32768);
    auto noCode = std::make_shared<platform::Hashtable>();
    noCode->put(Value("k"), Value(std::make_shared<NoCode>()));
    auto gap = std::make_shared<ObjectArray>(VRKPoint::CLASS_NAME, 2);
    (*gap)[0] = VRKPoint::create(1, 1);
    // The array is declared for points but holds a map, so the declared type alone is not enough
    // to accept it.
    auto mixed = std::make_shared<ObjectArray>(VRKPoint::CLASS_NAME, 1);
    (*mixed)[0] = HashVector::create();
    auto nestedNoCode = std::make_shared<platform::Vector>();
    auto inner = std::make_shared<platform::Vector>();
    inner->add(Value(std::make_shared<NoCode>()));
    // The valid first element matters: a writer that checked as it went would already have put out
    // the code, the count and this integer before meeting the bad one.
    nestedNoCode->add(Value::integer(1));
    nestedNoCode->add(Value(inner));
    std::string tooLong(40000, 'x');
    auto strings = std::make_shared<platform::StringArray>(1);
    (*strings)[0] = tooLong;

    struct Case {
        const char* what;
        Value value;
    } cases[] = {
        {"ragged two-dimensional array", Value(ragged)},
        {"two-dimensional array with a missing row", Value(rowMissing)},
        {"32768 elements", Value(tooMany)},
        {"32768-element array", Value(bigArray)},
        {"table value without a code", Value(noCode)},
        {"point array with an empty slot", Value(gap)},
        {"map in a point array", Value(mixed)},
        {"element without a code two levels down", Value(nestedNoCode)},
        {"string too long for its length field", Value(tooLong)},
        {"string array with a string too long", Value(strings)},
    };
    for (const auto& c : cases) {
        // A new buffer for each case keeps the bytes of one from hiding a fault in the next.
        UnsyncByteArrayOutputStream buffer;
        VRKDataOutputStream out(buffer);
        out.writeInt(42);  // what the caller wrote before stays, and nothing follows it
        EXPECT_THROW(mgr.writeToStream(out, c.value), platform::IllegalArgumentException) << c.what;
        // The four bytes are the 42 written above, 0x2A.
        EXPECT_EQ(hexOf(buffer.toByteArray()), "00 00 00 2A") << c.what;
        EXPECT_EQ(enc(c.value), "none") << c.what;
    }
    // The largest length that is still accepted, so the limit is pinned from both sides.
    auto full = std::make_shared<platform::IntArray>(32767);
    EXPECT_NE(enc(Value(full)), "none");
}

// Calls the body writer directly, without the checks and the type code of writeToStream, so it has
// to refuse uneven rows by itself. It logs the exception and also passes it on.
TEST_F(Collections, TwoDimensionalBodyWritersRefuseARaggedArray) {
    UnsyncByteArrayOutputStream buffer;
    VRKDataOutputStream out(buffer);
    LogCapture log;
    EXPECT_THROW(mgr.writeBooleanArray2(out, *boolRows({boolRow({true}), boolRow({})})), platform::IllegalArgumentException);
    // The same buffer is used again below, so it has to be empty here for the final bytes to
    // belong to the good array alone.
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_EQ(log.count("Exception in writeBooleanArray2() IllegalArgumentException"), 1);
    mgr.writeBooleanArray2(out, *boolRows({boolRow({true}), boolRow({false})}));
    EXPECT_EQ(hexOf(buffer.toByteArray()), "00 02 00 01 01 00");
}

TEST_F(Collections, AnArrayOfPointsTakesItsPointsFromThePool) {
    auto spare1 = VRKPoint::create(0, 0);
    auto spare2 = VRKPoint::create(0, 0);
    // The addresses are taken before the pointers are moved away, since the moved-from pointers
    // are null. They are only compared later, to recognise the objects.
    const VRKPoint* a = spare1.get();
    const VRKPoint* b = spare2.get();
    VRKPoint::recycle(std::move(spare1));
    VRKPoint::recycle(std::move(spare2));
    auto points = dec("00 5E 00 02 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04").as<ObjectArray>();
    ASSERT_EQ(points->length(), 2);
    EXPECT_EQ((*points)[0].get(), b);  // last in, first out
    EXPECT_EQ((*points)[1].get(), a);
    // The spare points were created as 0, 0, so a y of 4 shows that a reused point takes the
    // values from the stream.
    EXPECT_EQ(std::static_pointer_cast<VRKPoint>((*points)[1])->y, 4);
}

// The result is null and not a collection of the elements read so far. In the second case the
// bytes are complete, and only the string is bad: 80 cannot begin a UTF-8 character.
TEST_F(Collections, AFailingElementFailsTheWholeCollection) {
    // Count 2, one element, then the end of data.
    EXPECT_TRUE(dec("00 2E 00 02 00 15 00 00 00 01").isNull());
    // A table whose second pair has a malformed string.
    EXPECT_TRUE(dec("00 33 00 02 00 15 00 00 00 01 00 15 00 00 00 02 00 29 00 01 80 00 15 00 00 00 03").isNull());
}
