/*
 * Checks the engine's serial manager: the exact bytes of each value kind, reading them back, and
 * how it treats bad input and values that cannot be written. Values pass through enc and dec or
 * through explicit streams, where the failed flag and the bytes left over can be examined as well.
 * A small plug-in adds codes from 1000 up, to test the hand-over of codes outside the engine's own
 * range. A failed read gives a null value and marks its stream, while a refused write leaves its
 * stream untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/SerialFixture.h"
#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/VRKPoint.h"

using namespace vrk::ge::io;
using iotest::LogCapture;
using iotest::SerialTest;
using platform::Value;
using test::bytesOf;
using test::hexOf;
using vrk::ge::util::HashVector;
using vrk::ge::util::VRKPoint;

namespace {

// Builds a primitive or string array whose kind follows from T, which in turn decides the type
// code it is written under.
template <class T>
std::shared_ptr<platform::Array<T>> arrayOf(std::initializer_list<T> items) {
    auto a = std::make_shared<platform::Array<T>>(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (const T& item : items) (*a)[i++] = item;
    return a;
}

// An object that no code names.
class Unregistered : public platform::Object {
public:
    PLATFORM_CLASS_NAME("test.Unregistered")
};

// A record that catches and logs its own failures, as some game records do.
class Forgiving : public platform::Object, public VRKSerial {
public:
    PLATFORM_CLASS_NAME("test.Forgiving")
    int32_t a = 0, b = 0;
    // With only a and part of b in the stream, this returns normally with a set and b still 0. The
    // caller has to look at the stream's failed flag to notice.
    void read(VRKDataInputStream& in) override {
        try {
            a = in.readInt();
            b = in.readInt();
        } catch (const platform::Exception&) {
        }
    }
    void write(VRKDataOutputStream& out) override {
        out.writeInt(a);
        out.writeInt(b);
    }
    int32_t getSerialType() const override { return 1000; }
};

// A plug-in for code 1000 (Forgiving) and 1001 (a text encoded through the serializer's own
// byte-array encoder from inside a write, as a record might).
class TestPlugIn : public VRKSerialMgr {
public:
    explicit TestPlugIn(SerialMgr& mgr) : mMgr(mgr) {}
    bool init() override { return true; }
    // There is nothing to record, because getType() compares the class name directly.
    void registerType(const platform::Object&, int32_t) override {}
    void registerType(const std::string&, int32_t) override {}
    bool validType(int32_t code) const override { return code >= 1000 && code <= 1999; }
    // Code 1001 is not given for any type, so a test has to ask for it explicitly.
    int32_t getType(const Value& v) const override { return v.typeName() == Forgiving::CLASS_NAME ? 1000 : 0; }
    // The code has already been taken from the stream and comes in as an argument, so reading
    // begins at the body.
    Value readFromStream(VRKDataInputStream& in, int32_t code) override {
        if (code != 1000) return Value();
        auto f = std::make_shared<Forgiving>();
        f->read(in);
        return Value(f);
    }
    void writeToStream(VRKDataOutputStream& out, const Value& v, int32_t code) override {
        // On the way out the plug-in writes the code itself, unlike on the way in, where the
        // caller has consumed it.
        out.writeShort(code);
        if (code == 1000) v.as<Forgiving>()->write(out);
        if (code == 1001) {
            // This call starts while an outer encoding is under way and has already put its code
            // in the buffer. The text "in" becomes 00 29 00 02 69 6E, so the length written next
            // is 6.
            auto inner = mMgr.writeToByteArray(Value("in"));
            out.writeShort(static_cast<int32_t>(inner->size()));
            out.write(inner->data(), 0, static_cast<int>(inner->size()));
        }
    }

private:
    // A plain reference back to the manager, which keeps the plug-in alive once it is added; the
    // manager must outlive it.
    SerialMgr& mMgr;
};

}  // namespace

TEST_F(SerialTest, EngineValueKindsHaveGoldenBytesAndRewriteIdentically) {
    auto map = HashVector::create();
    map->addWithKey("k", int32_t{7});
    // Array counts and string lengths take 16 bits. A null string is marked by the length FF FF,
    // so "a" and null become 00 01 61 FF FF. Map keys and values each carry their own code: the
    // key "k" is 00 29 00 01 6B and its value 7 is 00 15 00 00 00 07.
    struct Case {
        const char* what;
        Value value;
        const char* hex;
    } cases[] = {
        {"boolean", Value::boolean(true), "00 01 01"},
        {"char", Value::character(u'A'), "00 06 00 41"},
        {"byte", Value::byte(-1), "00 0B FF"},
        {"short", Value::shortValue(0x1234), "00 10 12 34"},
        {"int", Value::integer(5), "00 15 00 00 00 05"},
        {"long", Value::longValue(-2), "00 1A FF FF FF FF FF FF FF FE"},
        {"float", Value::floatValue(1.0f), "00 1F 3F 80 00 00"},
        {"double", Value::doubleValue(1.0), "00 24 3F F0 00 00 00 00 00 00"},
        {"string", Value("abc"), "00 29 00 03 61 62 63"},
        {"no value", Value(), "00 00"},
        {"boolean array", Value(arrayOf<bool>({true, false})), "00 02 00 02 01 00"},
        {"char array", Value(arrayOf<char16_t>({u'A'})), "00 07 00 01 00 41"},
        {"byte array", Value(arrayOf<int8_t>({1, -1})), "00 0C 00 02 01 FF"},
        {"short array", Value(arrayOf<int16_t>({-2})), "00 11 00 01 FF FE"},
        {"int array", Value(arrayOf<int32_t>({1, -1})), "00 16 00 02 00 00 00 01 FF FF FF FF"},
        {"long array", Value(arrayOf<int64_t>({1})), "00 1B 00 01 00 00 00 00 00 00 00 01"},
        {"float array", Value(arrayOf<float>({-0.0f})), "00 20 00 01 80 00 00 00"},
        {"double array", Value(arrayOf<double>({2.0})), "00 25 00 01 40 00 00 00 00 00 00 00"},
        {"string array", Value(arrayOf<std::optional<std::string>>({"a", std::nullopt})), "00 2A 00 02 00 01 61 FF FF"},
        {"point", Value(VRKPoint::create(1, -2)), "00 5D 00 00 00 01 FF FF FF FE"},
        {"map", Value(map), "00 3D 00 01 00 29 00 01 6B 00 15 00 00 00 07"},
    };
    // Each row is tested in both directions, so a mistake that reader and writer share still shows
    // against the fixed bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(enc(c.value), c.hex) << c.what;
        EXPECT_EQ(enc(dec(c.hex)), c.hex) << c.what;
    }
    EXPECT_EQ(dec("00 15 00 00 00 05"), Value::integer(5));
    EXPECT_EQ(dec("00 10 00 05"), Value::shortValue(5));  // kinds stay apart
    EXPECT_EQ(dec("00 29 FF FF"), Value());                // a null string is no value
}

TEST_F(SerialTest, CodesWithoutABodyConsumeOnlyTheCode) {
    // The list mixes engine codes, 1000 with no plug-in added, and -1, which goes out as FF FF.
    // None of them counts as a failure.
    for (int32_t code : {4, 91, 92, 161, 999, 1000, -1}) {
        UnsyncByteArrayOutputStream buffer;
        VRKDataOutputStream out(buffer);
        out.writeShort(code);
        // An integer follows directly. If even one byte too many were taken with the code before
        // it, the second read would start in the wrong place and not give 7.
        out.writeShort(VRKSerialTypes::INT);
        out.writeInt(7);
        auto bytes = buffer.toByteArray();
        UnsyncByteArrayInputStream source(bytes);
        VRKDataInputStream in(source);
        EXPECT_TRUE(mgr.readFromStream(in).isNull()) << code;
        EXPECT_FALSE(in.hasFailed()) << code;
        EXPECT_EQ(mgr.readFromStream(in), Value::integer(7)) << code;
    }
}

TEST_F(SerialTest, ValidTypeIsTheEngineRange) {
    EXPECT_TRUE(mgr.validType(0));
    EXPECT_TRUE(mgr.validType(999));
    EXPECT_FALSE(mgr.validType(-1));
    EXPECT_FALSE(mgr.validType(1000));
}

TEST_F(SerialTest, RegistryKeepsTheFirstCodeOfAName) {
    mgr.registerType("test.Unregistered", 93);
    // The second registration of the same name is ignored, so the lookup below still gives 93. A
    // null value and a type that was not registered both give 0.
    mgr.registerType("test.Unregistered", 61);
    EXPECT_EQ(mgr.getType(Value(std::make_shared<Unregistered>())), 93);
    EXPECT_EQ(mgr.getType(Value()), 0);
    EXPECT_EQ(mgr.getType(Value(std::make_shared<Forgiving>())), 0);
}

TEST_F(SerialTest, RecordCodeWithoutARegisteredClassIsADecodeError) {
    // Which record classes are registered depends on what is linked into the program, so the test
    // looks for a code that is free. Zero means that none was found.
    int32_t code = 0;
    for (int32_t c : {66, 100, 110, 120})
        if (!SerialMgr::findRecordType(c)) code = c;
    if (code == 0) GTEST_SKIP() << "every lobby and player record is registered";
    UnsyncByteArrayOutputStream buffer;
    VRKDataOutputStream out(buffer);
    out.writeShort(code);
    // Four more bytes follow the code, so the failure cannot be blamed on reaching the end of the
    // data.
    out.writeInt(1);
    auto bytes = buffer.toByteArray();
    UnsyncByteArrayInputStream source(bytes);
    VRKDataInputStream in(source);
    EXPECT_TRUE(mgr.readFromStream(in).isNull());
    // This differs from a code that has no body, which reads as null without marking the stream.
    EXPECT_TRUE(in.hasFailed());
}

TEST_F(SerialTest, ValuesThatCannotBeWrittenAreRefusedWithNothingWritten) {
    auto withUnregistered = std::make_shared<platform::Vector>();
    // The good element comes first on purpose. A writer that checked elements as it went would
    // have put the integer on the stream before meeting the one it must refuse.
    withUnregistered->add(Value::integer(1));
    withUnregistered->add(Value(std::make_shared<Unregistered>()));
    struct Case {
        const char* what;
        Value value;
        int32_t code;
    } cases[] = {
        {"object of a type without a code", Value(std::make_shared<Unregistered>()), VRKSerialTypes::UNKNOWN},
        {"int under the string code", Value::integer(5), VRKSerialTypes::STRING},
        {"string under the int code", Value("x"), VRKSerialTypes::INT},
        {"point under the map code", Value(VRKPoint::create(1, 2)), VRKSerialTypes::HASHVECTOR},
        {"int array under the long array code", Value(arrayOf<int32_t>({1})), VRKSerialTypes::LONG_ARRAY},
        {"game code with no plug-in", Value(std::make_shared<Forgiving>()), 1000},
        {"vector with an element without a code", Value(withUnregistered), VRKSerialTypes::VECTOR},
    };
    // The same refusal shows up in two ways: the byte-array call gives no result, while the stream
    // call throws.
    for (const auto& c : cases) {
        EXPECT_EQ(enc(c.value, c.code), "none") << c.what;
        UnsyncByteArrayOutputStream buffer;
        VRKDataOutputStream out(buffer);
        EXPECT_THROW(mgr.writeToStream(out, c.value, c.code), platform::IllegalArgumentException) << c.what;
        EXPECT_EQ(buffer.size(), 0) << c.what;
        EXPECT_FALSE(out.hasFailed()) << c.what;  // nothing of it reached the stream
    }
}

TEST_F(SerialTest, NullValueIsWrittenAsTheBareCodeWithTheErrorLine) {
    LogCapture log;
    // A null value still produces bytes, the code 0 with no body, and both messages are logged
    // once for it.
    EXPECT_EQ(enc(Value()), "00 00");
    EXPECT_EQ(log.count("*** ERROR in writeToByteArray(): can't encode a null object"), 1);
    EXPECT_EQ(log.count("writeToStream() UNKNOWN / NO-OP"), 1);
}

namespace {
// A vector holding a map that holds a point and an int array, and a stack with a gap.
Value nestedValue() {
    // The map mixes an integer key with a text key, since keys are values with codes of their own.
    // The null pushed on the stack below must keep its place between its neighbours.
    auto map = HashVector::create();
    map->addWithKey(Value::integer(3), Value(VRKPoint::create(4, 5)));
    map->addWithKey("ints", Value(arrayOf<int32_t>({9, 8, 7})));
    auto stack = std::make_shared<platform::Stack>();
    stack->push(Value("bottom"));
    stack->push(Value());
    stack->push(Value::doubleValue(0.25));
    auto inner = std::make_shared<platform::Vector>();
    inner->add(Value(map));
    inner->add(Value(stack));
    auto outer = std::make_shared<platform::Vector>();
    outer->add(Value(inner));
    outer->add(Value::longValue(-9));
    return Value(outer);
}
}  // namespace

TEST_F(SerialTest, NestedValuesRoundTrip) {
    const std::string hex = enc(nestedValue());
    ASSERT_NE(hex, "none");
    Value back = dec(hex);
    auto outer = back.as<platform::Vector>();
    ASSERT_EQ(outer->size(), 2);
    auto inner = outer->get(0).as<platform::Vector>();
    auto map = inner->get(0).as<HashVector>();
    // The lookup uses a newly made key, so it works by equality and not by identity.
    EXPECT_EQ(map->getWithKey(Value::integer(3)).as<VRKPoint>()->y, 5);
    EXPECT_EQ((*map->getWithKey("ints").as<platform::IntArray>())[2], 7);
    auto stack = inner->get(1).as<platform::Stack>();
    ASSERT_EQ(stack->size(), 3);
    // The gap is still at index 1 after the trip, with the stack's size unchanged at 3.
    EXPECT_TRUE(stack->get(1).isNull());
    EXPECT_EQ(outer->get(1), Value::longValue(-9));
    EXPECT_EQ(enc(back), hex);
}

TEST_F(SerialTest, EveryTruncationFailsCleanly) {
    const auto bytes = *mgr.writeToByteArray(nestedValue());
    // Runs from the empty stream to one byte short of the whole. Counts and lengths come ahead of
    // what they cover, so no shorter prefix is a complete value, and each cut must end in a
    // failure.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        UnsyncByteArrayInputStream source(cut);
        VRKDataInputStream in(source);
        EXPECT_TRUE(mgr.readFromStream(in).isNull()) << n;
        EXPECT_TRUE(in.hasFailed()) << n;
    }
}

TEST_F(SerialTest, CountsAreCheckedAgainstTheBytesLeft) {
    // A count has to be refused when the remaining bytes cannot hold that many elements. Nine
    // points need 72 bytes where 8 are left. Rows without columns need no bytes at all, so that
    // check cannot stop them: two arrays of 32767 rows cost 12 bytes and are caught only by a
    // limit on the stream as a whole.
    struct Case {
        const char* what;
        const char* hex;
    } cases[] = {
        {"int array of 32767 with nothing after", "00 16 7F FF"},
        {"negative array count", "00 16 FF FF 00 00 00 01"},
        {"vector of 32767", "00 2E 7F FF 00 15 00 00 00 01"},
        {"table of 1000", "00 33 03 E8"},
        {"two-dimensional 32767 x 32767", "00 03 7F FF 7F FF 01"},
        {"negative two-dimensional rows", "00 0D FF FF 00 01"},
        {"more rows without columns than one stream may hold", "00 2E 00 02 00 0D 7F FF 00 00 00 0D 7F FF 00 00"},
        {"point array of 9", "00 5E 00 09 00 00 00 01 00 00 00 02"},
    };
    for (const auto& c : cases) EXPECT_TRUE(dec(c.hex).isNull()) << c.what;
}

TEST_F(SerialTest, NestingIsCapped) {
    // Gives the bytes of depth vectors, each holding one element, with an integer in the
    // innermost.
    auto nested = [](int depth) {
        std::string hex;
        for (int i = 0; i < depth; ++i) hex += "00 2E 00 01 ";
        return hex + "00 15 00 00 00 01";
    };
    // The integer counts as a level too: one vector fewer than the limit plus the integer just
    // fits, and one more vector is refused.
    EXPECT_FALSE(dec(nested(SerialMgr::MAX_NESTING_DEPTH - 1)).isNull());
    EXPECT_TRUE(dec(nested(SerialMgr::MAX_NESTING_DEPTH)).isNull());
    EXPECT_TRUE(dec(nested(10000)).isNull());

    auto deep = std::make_shared<platform::Vector>();
    // Each pass wraps the previous vector in a new one, so the result is 101 vectors deep and the
    // writer must refuse it.
    for (int i = 0; i < 100; ++i) {
        auto v = std::make_shared<platform::Vector>();
        v->add(Value(deep));
        deep = v;
    }
    EXPECT_EQ(enc(Value(deep)), "none");
    auto cycle = std::make_shared<platform::Vector>();
    cycle->add(Value(cycle));  // refused, not followed forever
    EXPECT_EQ(enc(Value(cycle)), "none");
    // The vector holds a shared pointer to itself, so without this it would never be freed.
    cycle->clear();
}

TEST_F(SerialTest, RunningManagersAreReadOnlyInsideATrustedLoad) {
    for (int32_t code : {130, 140, 150, 160}) {
        // Managers whose class is not registered in this program are left out.
        if (!SerialMgr::findRecordType(code)) continue;
        // The codes are below 256, so the high byte is 0 and the low byte holds the whole code.
        const std::string hex = hexOf({static_cast<uint8_t>(0), static_cast<uint8_t>(code)}) + " 00 00 00 00";
        {
            LogCapture log;
            EXPECT_TRUE(dec(hex).isNull()) << code;
            EXPECT_EQ(log.count("refused outside a trusted load"), 1) << code;
        }
        // The guard ends with this pass of the loop, so the next code starts outside a trusted
        // load again. The check after the loop confirms that none is left active.
        SerialMgr::TrustedLoad trusted;
        LogCapture log;
        dec(hex);  // goes on to the running manager (none exists here)
        EXPECT_EQ(log.count("refused outside a trusted load"), 0) << code;
    }
    EXPECT_FALSE(SerialMgr::TrustedLoad::isActive());
}

TEST_F(SerialTest, PlugInHandlesTheGameCodesAndItsFailuresAreSeen) {
    mgr.addSerialMgr(std::make_shared<TestPlugIn>(mgr));
    auto record = std::make_shared<Forgiving>();
    record->a = 1;
    record->b = 2;
    // No code is passed here: it comes from the plug-in's getType(), which knows the class by
    // name.
    const std::string hex = enc(Value(record));
    EXPECT_EQ(hex, "03 E8 00 00 00 01 00 00 00 02");
    EXPECT_EQ(dec(hex).as<Forgiving>()->b, 2);
    // The record swallows the end of data; the half-read record is still not returned.
    EXPECT_TRUE(dec("03 E8 00 00 00 01 00 00").isNull());
    // Inside a vector the failure ends the whole read.
    EXPECT_TRUE(dec("00 2E 00 02 00 15 00 00 00 01 03 E8 00 00 00 01").isNull());
}

TEST_F(SerialTest, EncodingFromInsideAnEncodingUsesABufferOfItsOwn) {
    mgr.addSerialMgr(std::make_shared<TestPlugIn>(mgr));
    // The outer encoding must keep its own 03 E9 and gain the length 00 06 and the inner bytes. If
    // both shared one buffer, the inner call would disturb what was already written.
    EXPECT_EQ(enc(Value::integer(0), 1001), "03 E9 00 06 00 29 00 02 69 6E");
    // A plain value afterwards shows that nothing of the nested encoding is left behind in the
    // shared encoder.
    EXPECT_EQ(enc(Value::integer(5)), "00 15 00 00 00 05");
}

TEST_F(SerialTest, ARecordNotHeldBySharedPointerCanBeWritten) {
    // The point lives on the stack with no shared pointer to it, so this form of the call must
    // work from the reference alone.
    VRKPoint point(3, 4);
    auto bytes = mgr.writeToByteArray(point);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(hexOf(*bytes), "00 5D 00 00 00 03 00 00 00 04");
}

TEST_F(SerialTest, ArrayReaderFailureIsLoggedOnceAndYieldsNothing) {
    auto bytes = bytesOf("00 00 00 01 00 00 00 02");
    UnsyncByteArrayInputStream source(bytes);
    VRKDataInputStream in(source);
    LogCapture log;
    // The count is an argument here and is not read from the stream. Three integers need 12 bytes
    // and only 8 are there.
    EXPECT_EQ(mgr.readIntArray(in, 3), nullptr);
    EXPECT_TRUE(in.hasFailed());
    EXPECT_EQ(log.count("SerialMgr:Exception in readIntArray() EOFException"), 1);
    // The broader search also gives 1, so no other reader has logged the same failure a second
    // time.
    EXPECT_EQ(log.count("Exception in"), 1);
}

TEST_F(SerialTest, EveryFailedEncodingOnTheSharedEncoderIsLogged) {
    // The string payload is too long for its length field: the event fails part-way.
    auto event = vrk::ge::event::GameEvent::create(1, std::string(40000, 'x'));
    LogCapture log;
    // Two failures in a row must leave two log lines, so the first may not leave a state behind
    // that hides the second.
    EXPECT_FALSE(mgr.writeToByteArray(*event));
    EXPECT_FALSE(mgr.writeToByteArray(*event));
    EXPECT_EQ(log.count("Exception in writeToStream(VRKDataInputStream, obj,  type) UTFDataFormatException"), 2);
    // The encoder is still usable, and none of the bytes written for the failed events appear in
    // front of the next value.
    EXPECT_EQ(enc(Value::integer(5)), "00 15 00 00 00 05");
}
