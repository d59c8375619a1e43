/*
 * Checks the bytes a HashVector is written as and how such bytes are read back. The fixture's enc
 * turns a value into hex and dec turns hex into a value, so maps go out, come back and are
 * compared as text. Hand-written bytes cover input that enc does not produce here: bad counts,
 * missing keys, repeated keys and a cut record.
 */
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "support/SerialFixture.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/util/HashVector.h"

using iotest::SerialTest;
using platform::Value;
using vrk::ge::util::HashVector;

namespace {

using HashVectorSerial = SerialTest;

class NoCode : public platform::Object {
public:
    PLATFORM_CLASS_NAME("test.NoCode")
};

}  // namespace

TEST_F(HashVectorSerial, WritesEntriesInPositionOrder) {
    auto map = HashVector::create();
    map->addWithKey("a", int32_t{0});
    map->addWithKey("b", int32_t{5});
    map->addWithKey("c", int32_t{0});
    map->removeWithKey("c");
    // After 00 3D comes the pair count 00 02, then key and value in turn: 00 29, length 00 01 and
    // 61 for "a", then 00 15 and a four-byte int.
    EXPECT_EQ(enc(Value(map)),
              "00 3D 00 02 00 29 00 01 61 00 15 00 00 00 00 00 29 00 01 62 00 15 00 00 00 05");

    auto ordered = HashVector::create();
    for (const char* k : {"z", "a", "m"}) ordered->addWithKey(k, std::string(k));
    ordered->addWithKey(Value::integer(1), Value::shortValue(5));
    const std::string hex = enc(Value(ordered));
    auto back = dec(hex).as<HashVector>();
    EXPECT_EQ(back->getKeyVector(), ordered->getKeyVector());
    EXPECT_EQ(back->getShortWithKey(Value::integer(1)), 5);
    // The kind is part of the bytes: a short comes back as a short and is not widened on request.
    EXPECT_THROW(back->getIntWithKey(Value::integer(1)), platform::ClassCastException);
    EXPECT_EQ(enc(Value(back)), hex);
}

TEST_F(HashVectorSerial, AnEntryWithoutATypeCodeIsRefused) {
    auto map = HashVector::create();
    map->addWithKey("ok", int32_t{1});
    map->addWithKey("lost", Value(std::make_shared<NoCode>()));
    // The sound pair ahead of it is not kept: one bad value fails the whole map.
    EXPECT_EQ(enc(Value(map)), "none");
}

TEST_F(HashVectorSerial, ReadingSkipsEmptyPairsKeepsFirstKeysAndReplacesContents) {
    struct Case {
        const char* what;
        const char* hex;
        int32_t size;
    } cases[] = {
        {"negative count", "FF FF", 0},
        {"pair with a missing key", "00 02 00 00 00 15 00 00 00 01 00 29 00 01 61 00 15 00 00 00 02", 1},
        {"key met twice", "00 02 00 29 00 01 6B 00 15 00 00 00 01 00 29 00 01 6B 00 15 00 00 00 02", 1},
    };
    for (const auto& c : cases) {
        auto map = HashVector::create();
        map->addWithKey("old", int32_t{9});
        auto bytes = test::bytesOf(c.hex);
        vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
        vrk::ge::io::VRKDataInputStream in(source);
        // Reading starts at the count, so these bytes lack the leading 00 3D. A null key (00 00)
        // still has its value consumed, or the pair after it would be misread.
        mgr.readHashVector(in, *map);
        EXPECT_EQ(map->size(), c.size) << c.what;
        EXPECT_FALSE(map->containsKey("old")) << c.what;
    }
    auto twice = dec("00 3D 00 02 00 29 00 01 6B 00 15 00 00 00 01 00 29 00 01 6B 00 15 00 00 00 02").as<HashVector>();
    EXPECT_EQ(twice->getIntWithKey("k"), 1);
}

TEST_F(HashVectorSerial, ACutMapIsNotReturned) {
    // The bytes end after the first of two announced pairs, and the result is null, not a map of
    // one.
    EXPECT_TRUE(dec("00 3D 00 02 00 29 00 01 61 00 15 00 00 00 00").isNull());
}
