/*
 * Checks that SerialMgr's compress and expand undo each other and agree with raw deflate bytes
 * made elsewhere. noise gives repeatable payloads, and rawDeflate calls zlib directly to build
 * streams that test the size limit of expand. Failure shows as an empty optional, and LogCapture
 * counts the lines it logs. The last test shares one mgr between two threads.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "support/SerialFixture.h"

using iotest::LogCapture;
using iotest::SerialTest;
using test::bytesOf;
using test::hexOf;

namespace {

using Compression = SerialTest;

// Deterministic bytes that deflate cannot shrink much.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> out(n);
    for (auto& b : out) {
        // Unsigned arithmetic wraps, so a seed gives the same bytes on each call. Bits 16 to 23
        // are taken because the low bits of such a generator repeat quickly: seed 1 becomes
        // 0x41C67EA6 and yields C6.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return out;
}

// A raw deflate stream made without the serializer (it refuses payloads this large).
std::vector<uint8_t> rawDeflate(const std::vector<uint8_t>& data) {
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or checksum around the data.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings above, so it is asked for after the init. It leaves room
    // for the single Z_FINISH call to complete.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

TEST_F(Compression, ExpandUndoesCompressForEmptySmallAndLargePayloads) {
    // The largest payloads under a cap that a caller names.
    constexpr size_t cap = 1000000;
    std::vector<std::vector<uint8_t>> payloads = {
        {}, bytesOf("00 15 00 00 00 05"), noise(32000, 3), noise(100000, 1), std::vector<uint8_t>(cap, 'x')};
    for (const auto& p : payloads) {
        auto packed = mgr.compress(p, cap);
        ASSERT_TRUE(packed) << p.size();
        auto back = mgr.expand(*packed, cap);
        ASSERT_TRUE(back) << p.size();
        EXPECT_EQ(*back, p) << p.size();
    }
    // More than one 32000-byte buffer each way is carried whole, not cut.
    EXPECT_GT(mgr.compress(noise(100000, 1), cap)->size(), 32000u);
    // At the default cap, noise of 32000 bytes deflates to a little more and still expands.
    const auto packed = mgr.compress(noise(32000, 3));
    ASSERT_TRUE(packed);
    EXPECT_GT(packed->size(), 32000u);
    EXPECT_EQ(mgr.expand(*packed), noise(32000, 3));
}

TEST_F(Compression, KnownRawDeflateStreams) {
    EXPECT_EQ(hexOf(*mgr.compress(bytesOf("61 62 63"))), "4B 4C 4A 06 00");
    EXPECT_EQ(hexOf(*mgr.expand(bytesOf("4B 4C 4A 06 00"))), "61 62 63");
    // 01 marks a final stored block, 03 00 is its length and FC FF the complement of that length.
    EXPECT_EQ(hexOf(*mgr.expand(bytesOf("01 03 00 FC FF 61 62 63"))), "61 62 63");  // a stored block
    // A final block holding just the end code gives a present but empty vector, not an empty
    // optional.
    EXPECT_EQ(mgr.expand(bytesOf("03 00"))->size(), 0u);
}

TEST_F(Compression, BadInputGivesNothing) {
    constexpr size_t cap = vrk::ge::io::SerialMgr::MAX_PAYLOAD_SIZE;
    const auto large = *mgr.compress(noise(30000, 7));
    // Empty stored blocks expand to nothing at all, however many there are.
    std::vector<uint8_t> emptyStoredBlocks;
    // Each block is 5 bytes, so the input grows to about twice the cap while the output stays at
    // zero. A limit on output alone would not stop it.
    for (size_t i = 0; i < 2 * cap / 5; ++i) emptyStoredBlocks.insert(emptyStoredBlocks.end(), {0x00, 0x00, 0x00, 0xFF, 0xFF});
    emptyStoredBlocks.insert(emptyStoredBlocks.end(), {0x03, 0x00});
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"garbage", bytesOf("FF FF FF FF")},
        {"nothing at all", {}},
        {"cut short", std::vector<uint8_t>(large.begin(), large.end() - 1)},
        {"cut in half", std::vector<uint8_t>(large.begin(), large.begin() + static_cast<std::ptrdiff_t>(large.size() / 2))},
        {"bytes after the end", bytesOf("4B 4C 4A 06 00 00")},
        {"expands beyond the cap", rawDeflate(std::vector<uint8_t>(cap + 1, 0))},
        {"expands to megabytes", rawDeflate(std::vector<uint8_t>(16 << 20, 0))},
        {"longer than any deflate form of the cap", emptyStoredBlocks},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(mgr.expand(c.data)) << c.what;
        EXPECT_EQ(log.count("expand() Exception: "), 1) << c.what;
    }
    EXPECT_TRUE(mgr.expand(rawDeflate(std::vector<uint8_t>(cap, 0))));
    // The cap counts bytes before packing: these zeros would deflate to very little and are still
    // refused.
    EXPECT_FALSE(mgr.compress(std::vector<uint8_t>(cap + 1, 0)));
    // A caller's own cap.
    EXPECT_TRUE(mgr.expand(rawDeflate(std::vector<uint8_t>(cap + 1, 0)), cap + 1));
    EXPECT_FALSE(mgr.expand(rawDeflate(std::vector<uint8_t>(101, 0)), 100));
}

TEST_F(Compression, NoDataInNoDataOutWithoutALogLine) {
    LogCapture log;
    // An absent optional is not an empty vector: expand logs a failure for the latter, as the
    // "nothing at all" case above shows.
    EXPECT_FALSE(mgr.compress(std::optional<std::vector<uint8_t>>()));
    EXPECT_FALSE(mgr.expand(std::optional<std::vector<uint8_t>>()));
    EXPECT_EQ(log.count("Exception"), 0);
}

using CompressionThreaded = SerialTest;

TEST_F(CompressionThreaded, ConcurrentCallersEachGetTheirOwnPayload) {
    auto work = [this](uint32_t seed, bool* ok) {
        for (int i = 0; i < 200; ++i) {
            // The seed ranges of the two threads overlap but the lengths differ: seed 99 goes with
            // 598 bytes in the first and 500 in the second.
            const auto payload = noise(500 + static_cast<size_t>(i), seed + static_cast<uint32_t>(i));
            auto packed = mgr.compress(payload);
            auto back = packed ? mgr.expand(*packed) : std::nullopt;
            if (!back || *back != payload) *ok = false;
        }
    };
    // Each thread writes its own flag, and both are read after the joins, so the flags need no
    // lock.
    bool ok1 = true, ok2 = true;
    std::thread t1(work, 1u, &ok1);
    std::thread t2(work, 99u, &ok2);
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}
