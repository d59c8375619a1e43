/*
 * Checks how world object descriptors are filled from registration tables or plain strings, how
 * they travel as bytes, and what a client keeps beside them. Expected bytes and read-back values
 * come from one path: tableOf builds a table, a descriptor or the table writes itself through
 * written, and the trimmed bytes are compared as hex or fed to a ByteArrayDataInputStream. The
 * reading tests also check how many bytes are left over, so a reader that takes too few is caught
 * along with one that reads wrong values.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/client/ClientWorldObjectDescriptorImpl.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/comm/WorldObjectDescriptorImpl.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "kqm/veltra/util/ByteArrayDataOutputStream.h"
#include "platform/Exceptions.h"
#include "support/Bytes.h"

using kqm::veltra::client::ClientWorldObjectDescriptorImpl;
using kqm::veltra::comm::RegistrationTable;
using kqm::veltra::comm::WorldObjectDescriptorImpl;
using kqm::veltra::server::ServerWorldObjectDescriptor;
using kqm::veltra::util::ByteArrayDataInputStream;
using kqm::veltra::util::ByteArrayDataOutputStream;

namespace {

// Entries must not hold an empty key, because put throws on one.
RegistrationTable tableOf(const std::map<std::string, std::string>& entries) {
    RegistrationTable table;
    for (const auto& [key, value] : entries) table.put(key, value);
    return table;
}

// What writing into a roomy array produces.
template <class Write>
std::vector<uint8_t> written(Write&& write) {
    // The stream fills an array that already has its size, so the unused tail has to be cut off
    // afterwards. Left in place, its zeros would spoil the size and hex comparisons and leave
    // bytes for a reader to find.
    std::vector<uint8_t> buffer(4096);
    ByteArrayDataOutputStream out(buffer);
    write(out);
    buffer.resize(static_cast<size_t>(out.size()));
    return buffer;
}

}  // namespace

TEST(WorldObjectDescriptor, RegistrationTablesMakeDescriptors) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> table;
        const char* type;
        float x, y, z;
        bool positionValid;
    };
    // The position is valid only when all three coordinates are given: with x and y alone the
    // values 1.5 and -2 are kept, z reads 0 and the position still counts as invalid. The third
    // case also fixes the number format: "1e1" gives 10, blanks around "2" are dropped and the
    // suffix in "3.25f" is accepted.
    const Case cases[] = {
        {"names only", {{"UniversalName", "u1"}, {"FriendlyName", "Ann"}}, "XXX", 0, 0, 0, false},
        {"x and y, no z", {{"UniversalName", "u1"}, {"PositionX", "1.5"}, {"PositionY", "-2"}}, "XXX", 1.5f, -2, 0, false},
        {"all three", {{"PositionX", "1e1"}, {"PositionY", " 2 "}, {"PositionZ", "3.25f"}}, "XXX", 10, 2, 3.25f, true},
        {"empty type", {{"UniversalName", "u1"}, {"ObjectType", ""}}, "", 0, 0, 0, false},
        {"explicit user", {{"UniversalName", "u1"}, {"ObjectType", "XXX"}}, "XXX", 0, 0, 0, false},
        {"other object", {{"UniversalName", "u1"}, {"ObjectType", "crate"}, {"Extra", "kept"}}, "crate", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RegistrationTable table = tableOf(c.table);
        ServerWorldObjectDescriptor d(table, 4);
        // A name the table lacks reads as the empty string, not as a missing one.
        EXPECT_EQ(d.universalName(), table.get("UniversalName").value_or(""));
        EXPECT_EQ(d.friendlyName(), table.get("FriendlyName").value_or(""));
        EXPECT_EQ(d.objectType(), c.type);
        EXPECT_EQ(d.objectInfo(), "");
        EXPECT_EQ(d.x(), c.x);
        EXPECT_EQ(d.y(), c.y);
        EXPECT_EQ(d.z(), c.z);
        // Without orientation keys the axis is (1, 0, 0) with angle 0.
        EXPECT_EQ(d.rx(), 1.0f);
        EXPECT_EQ(d.ry(), 0.0f);
        EXPECT_EQ(d.rz(), 0.0f);
        EXPECT_EQ(d.theta(), 0.0f);
        EXPECT_EQ(d.sessionID(), 4);
        EXPECT_EQ(!d.positionInvalid(), c.positionValid);
        // A table without ObjectType makes a user, but one with an empty ObjectType does not. Only
        // users get spray lists, so callers have to expect null for other objects.
        const bool user = std::string(c.type) == "XXX";
        EXPECT_EQ(d.clientSprayUsers() != nullptr, user);
        EXPECT_EQ(d.serverSprayUsers() != nullptr, user);
        // Setting a position makes it valid whatever the table held.
        d.setPosition(1, 2, 3);
        EXPECT_FALSE(d.positionInvalid());
    }
    // A coordinate that is present but unreadable throws; it does not fall back to 0 as an absent
    // one does.
    for (const char* bad : {"abc", "", "1,5", "0x10"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(WorldObjectDescriptorImpl(tableOf({{"PositionX", bad}})), platform::NumberFormatException);
    }
    const ClientWorldObjectDescriptorImpl orientation(
        tableOf({{"OrientationRX", "0"}, {"OrientationRY", "1"}, {"OrientationRZ", "-1"}, {"OrientationTheta", "3.5"}}));
    EXPECT_EQ(orientation.rx(), 0.0f);
    EXPECT_EQ(orientation.ry(), 1.0f);
    EXPECT_EQ(orientation.rz(), -1.0f);
    EXPECT_EQ(orientation.theta(), 3.5f);
}

TEST(WorldObjectDescriptor, MissingStringsAndTheirSetters) {
    // The default constructor leaves the strings missing, unlike the constructor from strings
    // below, which turns a missing universal name or type into an empty one.
    const WorldObjectDescriptorImpl none;
    EXPECT_FALSE(none.universalName());
    EXPECT_FALSE(none.objectInfo());
    WorldObjectDescriptorImpl fromStrings(std::nullopt, "f", std::nullopt, std::nullopt);
    EXPECT_EQ(fromStrings.universalName(), "");
    EXPECT_EQ(fromStrings.objectType(), "");  // not a user
    // The setter and the constructor differ here: a missing type becomes "XXX" through the setter,
    // which makes the object a user, but stays empty through the constructor.
    fromStrings.setObjectType(std::nullopt);
    EXPECT_EQ(fromStrings.objectType(), "XXX");
    fromStrings.setUniversalName(std::nullopt);
    EXPECT_EQ(fromStrings.universalName(), "");
    // Object info keeps its absence through the setter, while the universal name above becomes
    // empty.
    fromStrings.setObjectInfo(std::nullopt);
    EXPECT_FALSE(fromStrings.objectInfo());
}

// The new-world-object announcement read back on a client: equal strings and bit-equal
// floats; absent object info goes out as the empty string.
TEST(WorldObjectDescriptor, AnnouncementRoundTripsBitForBit) {
    ServerWorldObjectDescriptor sent(tableOf({{"UniversalName", "127.0.0.1:2346"}, {"FriendlyName", "\u00C5sa"},
                                              {"ObjectType", "crate"}, {"ObjectInfo", "info"}}),
                                     1);
    // A quiet NaN with extra payload bits, so that a conversion which only preserves "some NaN" is
    // noticed.
    const float nan = std::bit_cast<float>(0x7FC00123u);
    sent.setPosition(-0.0f, std::numeric_limits<float>::denorm_min(), FLT_MAX);
    sent.setOrientation(0.1f, nan, -std::numeric_limits<float>::infinity(), 6.2831855f);
    const std::vector<uint8_t> bytes = written([&](ByteArrayDataOutputStream& out) { sent.write(out); });
    ByteArrayDataInputStream in(bytes);
    const std::shared_ptr<ClientWorldObjectDescriptorImpl> got = ClientWorldObjectDescriptorImpl::read(in);
    // The reader must use up exactly what write produced, or whatever follows in a stream would be
    // misread.
    EXPECT_EQ(in.available(), 0);
    EXPECT_EQ(got->universalName(), sent.universalName());
    EXPECT_EQ(got->friendlyName(), sent.friendlyName());
    EXPECT_EQ(got->objectType(), sent.objectType());
    EXPECT_EQ(got->objectInfo(), sent.objectInfo());
    const float sentFloats[] = {sent.x(), sent.y(), sent.z(), sent.rx(), sent.ry(), sent.rz(), sent.theta()};
    const float gotFloats[] = {got->x(), got->y(), got->z(), got->rx(), got->ry(), got->rz(), got->theta()};
    // Bits are compared because float equality would fail for the NaN, which never equals itself,
    // and would miss a lost sign on -0.0f, which equals 0.0f.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(std::bit_cast<uint32_t>(gotFloats[i]), std::bit_cast<uint32_t>(sentFloats[i])) << i;

    WorldObjectDescriptorImpl noInfo("u", "f", "t", std::nullopt);
    noInfo.setObjectInfo(std::nullopt);
    const std::vector<uint8_t> noInfoBytes = written([&](ByteArrayDataOutputStream& out) { noInfo.write(out); });
    // Each one-letter string takes a two-byte length and one byte, so three of them fill 9 bytes;
    // the absent info adds the length 00 00, which makes 11. The floats after that are left out.
    EXPECT_EQ(test::hexOf(std::vector<uint8_t>(noInfoBytes.begin(), noInfoBytes.begin() + 11)),
              "00 01 75 00 01 66 00 01 74 00 00");
    ByteArrayDataInputStream noInfoIn(noInfoBytes);
    EXPECT_EQ(ClientWorldObjectDescriptorImpl::read(noInfoIn)->objectInfo(), "");

    // One byte short cuts into the last float, so the strings still read well and the failure
    // comes at the very end.
    ByteArrayDataInputStream cut(std::span<const uint8_t>(bytes).first(bytes.size() - 1));
    EXPECT_THROW(ClientWorldObjectDescriptorImpl::read(cut), platform::EOFException);
}

TEST(WorldObjectDescriptor, RegistrationTableOnTheWire) {
    const RegistrationTable table = tableOf({{"UniversalName", "u"}, {"FriendlyName", ""}});
    // Every string is a two-byte length and its bytes: 00 0C announces the 12 letters of
    // FriendlyName, and the 00 00 after them is its empty value. The final 00 00 stands where a
    // next key would be.
    const std::vector<uint8_t> bytes = written([&](ByteArrayDataOutputStream& out) { table.write(out); });
    // Keys in byte order, the empty value carried, the empty key last.
    EXPECT_EQ(test::hexOf(bytes), test::hexOf(test::bytesOf("00 0C 46 72 69 65 6E 64 6C 79 4E 61 6D 65 00 00 "
                                                            "00 0D 55 6E 69 76 65 72 73 61 6C 4E 61 6D 65 00 01 75 00 00")));
    ByteArrayDataInputStream in(bytes);
    EXPECT_EQ(RegistrationTable::read(in).entries(), table.entries());

    // An empty key would be read as the end of the table and hide the pairs after it, so put
    // refuses it.
    EXPECT_THROW(RegistrationTable().put("", "v"), platform::IllegalArgumentException);
    // The empty key ends the table: what follows is not read.
    const std::vector<uint8_t> early = test::bytesOf("00 01 41 00 01 62 00 00 00 01 43 00 01 64");
    ByteArrayDataInputStream earlyIn(early);
    EXPECT_EQ(RegistrationTable::read(earlyIn).size(), 1);
    // Of the 14 bytes, the pair A and b takes 6 and the end marker 2, which leaves the 6 bytes of
    // the pair C and d.
    EXPECT_EQ(earlyIn.available(), 6);
    // A table without its end marker, or with more pairs than a reader takes, fails.
    ByteArrayDataInputStream unended(std::span<const uint8_t>(early).first(6));
    // These six bytes are one whole pair, so the read runs out when it looks for the next key.
    EXPECT_THROW(RegistrationTable::read(unended), platform::EOFException);
    const std::vector<uint8_t> many = written([](ByteArrayDataOutputStream& out) {
        // The bound is inclusive, which makes one pair more than allowed. The keys differ, so none
        // replaces another, and the end marker is still written, so the failure comes from the
        // count and not from running out of bytes.
        for (int i = 0; i <= RegistrationTable::MAX_ENTRIES; ++i) {
            out.writeUTF("k" + std::to_string(i));
            out.writeUTF("v");
        }
        out.writeUTF("");
    });
    ByteArrayDataInputStream manyIn(many);
    EXPECT_THROW(RegistrationTable::read(manyIn), platform::IOException);
}

TEST(WorldObjectDescriptor, ClientBookkeepingStaysOnTheClient) {
    ClientWorldObjectDescriptorImpl d("u", "f", "XXX", "");
    EXPECT_FALSE(d.get("k").has_value());
    // put hands back the value it replaces, and an empty one for a new key.
    EXPECT_FALSE(d.put("k", 1).has_value());
    EXPECT_EQ(std::any_cast<int>(d.put("k", 2)), 1);
    EXPECT_EQ(std::any_cast<int>(d.get("k")), 2);

    d.acquire("a");
    d.acquire("b");
    d.acquire("a");
    d.relinquish("never");
    EXPECT_EQ(d.acquiredList(), (std::vector<std::string>{"a", "b"}));
    // Acquisitions are not counted: "a" was acquired twice, yet one relinquish removes it.
    d.relinquish("a");
    EXPECT_FALSE(d.acquired("a"));
    EXPECT_TRUE(d.acquired("b"));

    EXPECT_FALSE(d.getOwner());
    d.setOwner("owner");
    EXPECT_EQ(d.getOwner(), "owner");
    // None of it is written.
    const std::vector<uint8_t> bytes = written([&](ByteArrayDataOutputStream& out) { d.write(out); });
    // The strings "u", "f", "XXX" and "" take 3, 3, 5 and 2 bytes with their lengths, and seven
    // four-byte floats take 28: 41 in all, with no room for the properties, acquisitions or owner.
    EXPECT_EQ(bytes.size(), 3u + 3u + 5u + 2u + 28u);
}
