#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/AllocationMeter.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/StrMgr.h"

using vrk::ge::io::UnsyncByteArrayInputStream;
using vrk::ge::io::UnsyncByteArrayOutputStream;
using vrk::ge::io::VRKDataInputStream;
using vrk::ge::io::VRKDataOutputStream;
using vrk::ge::util::StrMgr;
using vrk::ge::util::StrTbl;
using Text = std::optional<std::string>;

namespace {

// The registry is process-wide: this must run before any test registers a default table.
TEST(StrMgrTest, BeforeAnyTableTheDefaultIsEmpty) {
    EXPECT_EQ(StrMgr::get(5), Text("NULL string >>> StrTbl: String index: 5"));
    EXPECT_EQ(StrMgr::get(5, 2), std::nullopt);
    EXPECT_EQ(StrMgr::get(5, Text("a")), std::nullopt);
    EXPECT_EQ(StrMgr::getTable("String"), nullptr);
}

std::shared_ptr<StrTbl> table(const std::string& name, std::vector<std::string> texts) {
    auto t = std::make_shared<StrTbl>(name);
    for (auto& s : texts) t->add(s);
    return t;
}

TEST(StrMgrTest, RegistryReplacesByNameAndTakesTheDefault) {
    auto first = table("Shell", {"old"});
    auto second = table("Shell", {"new"});
    StrMgr::addTable("Shell", first);
    StrMgr::addTable("Shell", second);
    EXPECT_EQ(StrMgr::getTable("Shell"), second);
    EXPECT_EQ(StrMgr::getTable("shell"), nullptr);

    StrMgr::addTable("STRING", table("STRING", {"dept", "%0 owns %1"}));
    StrMgr::getTable("STRING")->add(std::string("company"), StrTbl::PLURAL_IES);
    EXPECT_EQ(StrMgr::get(0), Text("dept"));
    EXPECT_EQ(StrMgr::get(1, Text("A"), Text("B")), Text("A owns B"));
    EXPECT_EQ(StrMgr::get(1, Text("A")), Text("A owns null"));
    EXPECT_EQ(StrMgr::get(2, 4), Text("companies"));
    EXPECT_EQ(StrMgr::get(9), Text("NULL string >>> StrTbl: STRING index: 9"));

    StrMgr::clear();
    EXPECT_EQ(StrMgr::getTable("Shell"), nullptr);
    EXPECT_EQ(StrMgr::get(0), Text("NULL string >>> StrTbl: String index: 0"));
}

std::vector<uint8_t> block(const std::vector<std::shared_ptr<StrTbl>>& tables) {
    UnsyncByteArrayOutputStream bytes;
    VRKDataOutputStream out(bytes);
    out.writeInt(static_cast<int32_t>(tables.size()));
    for (const auto& t : tables) t->writeResource(out);
    return bytes.toByteArray();
}

bool readBlock(const std::vector<uint8_t>& bytes) {
    UnsyncByteArrayInputStream source(bytes);
    VRKDataInputStream in(source);
    return StrMgr::readResource(in);
}

TEST(StrMgrTest, BlockWrittenAndReadBack) {
    StrMgr::addTable("RoundTripA", table("RoundTripA", {"a0", "a1"}));
    StrMgr::addTable("RoundTripB", table("RoundTripB", {}));
    UnsyncByteArrayOutputStream bytes;
    VRKDataOutputStream out(bytes);
    ASSERT_TRUE(StrMgr::writeResource(out));
    const auto written = bytes.toByteArray();
    ASSERT_GE(written.size(), 4u);

    // The block as written, with its tables renamed, reads back as new registered tables.
    auto a = table("RoundTripA", {"a0", "a1"});
    auto b = table("RoundTripB", {});
    const auto pair = block({a, b});
    ASSERT_TRUE(readBlock(pair));
    EXPECT_NE(StrMgr::getTable("RoundTripA"), a);
    EXPECT_EQ(StrMgr::getTable("RoundTripA")->get(1), Text("a1"));
    EXPECT_EQ(StrMgr::getTable("RoundTripB")->get(0), Text("NULL string >>> StrTbl: RoundTripB index: 0"));

    // Reading the whole written block gives every registered table its contents again.
    ASSERT_TRUE(readBlock(written));
    EXPECT_EQ(StrMgr::getTable("RoundTripA")->get(0), Text("a0"));
    EXPECT_EQ(StrMgr::getTable("RoundTripA")->toString(),
              "SUMMARY StrTbl: RoundTripA\n[\n\t flags = 0\n\t text = a0, \n\t flags = 0\n\t text = a1]");
}

TEST(StrMgrTest, BrokenBlockIsRefusedWhole) {
    const auto good = block({table("BlockOK", {"x"}), table("BlockNext", {"y"})});
    // Truncated anywhere: an error, and none of the block's tables is registered.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_FALSE(readBlock(part)) << cut;
        EXPECT_EQ(StrMgr::getTable("BlockOK"), nullptr) << cut;
    }
    // A table whose text is malformed stops the block: the sound table after it is not
    // read as the next record, and nothing is registered.
    auto broken = block({table("BlockBad", {"ab"}), table("BlockAfter", {"z"})});
    broken[4 + 2 + 8 + 4 + 2] = 0xFF;  // first byte of "ab"
    EXPECT_FALSE(readBlock(broken));
    EXPECT_EQ(StrMgr::getTable("BlockBad"), nullptr);
    EXPECT_EQ(StrMgr::getTable("BlockAfter"), nullptr);
    // Counts that cannot be right.
    EXPECT_FALSE(readBlock({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(readBlock({0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
    EXPECT_TRUE(readBlock({0x00, 0x00, 0x00, 0x00}));

    ASSERT_TRUE(readBlock(good));
    EXPECT_EQ(StrMgr::getTable("BlockNext")->get(0), Text("y"));
}

// A block of one table of n entries, each the same text (no alternate text, flags 0).
std::vector<uint8_t> repeatedBlock(const std::string& name, int32_t n, const std::string& text) {
    auto bytesOf = [](auto write) {
        UnsyncByteArrayOutputStream bytes;
        VRKDataOutputStream out(bytes);
        write(out);
        return bytes.toByteArray();
    };
    std::vector<uint8_t> block = bytesOf([&](VRKDataOutputStream& out) {
        out.writeInt(1);
        out.writeUTF(name);
        out.writeInt(n);
    });
    const std::vector<uint8_t> entry = bytesOf([&](VRKDataOutputStream& out) {
        out.writeUTF(text);
        out.writeUTF(std::nullopt);
        out.writeInt(0);
    });
    size_t at = block.size();
    block.resize(at + static_cast<size_t>(n) * entry.size());
    for (int32_t i = 0; i < n; ++i, at += entry.size()) std::memcpy(block.data() + at, entry.data(), entry.size());
    return block;
}

// What tables take in memory stays within the decode budget of their bytes: 8 MiB of the
// smallest entries (once 213 MB in memory) are refused long before they take it, and a large
// table of texts reads whole.
TEST(StrMgrTest, TablesStayWithinTheDecodeBudgetOfTheirBytes) {
    constexpr int64_t MiB = int64_t{1} << 20;
    const std::vector<uint8_t> flood = repeatedBlock("Flood", StrTbl::MAX_ENTRIES, "");
    ASSERT_GE(flood.size(), size_t{8 << 20});
    {
        const test::AllocationMeter meter;
        EXPECT_FALSE(readBlock(flood));
        EXPECT_LT(meter.peak(), 16 * MiB);
    }
    EXPECT_EQ(StrMgr::getTable("Flood"), nullptr);

    const std::vector<uint8_t> texts = repeatedBlock("Texts", 50000, "a text of some twenty-eight");
    const test::AllocationMeter meter;
    EXPECT_TRUE(readBlock(texts));
    EXPECT_LE(meter.peak(), VRKDataInputStream::DECODE_BASE_BYTES +
                                VRKDataInputStream::DECODE_BYTES_PER_BYTE * static_cast<int64_t>(texts.size()));
    EXPECT_EQ(StrMgr::getTable("Texts")->get(49999), Text("a text of some twenty-eight"));
}

}  // namespace
