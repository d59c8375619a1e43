/*
 * Checks the stream form of a history record made of six int arrays. Bytes are produced by a
 * record's own write or by hand, then read into a fresh item: once whole, once with arrays of
 * other lengths, once cut short. The first test walks the members as a list, so no field can be
 * left out of the comparison unnoticed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RegistryFixture.h"
#include "vrk/ge/GlobalHistoryItem.h"

using vrk::ge::GlobalHistoryItem;
using worldtest::Bytes;

namespace {

class GlobalHistoryItemTest : public worldtest::RegistryFixture {
protected:
    // Holds pointers to the members themselves, so the list is valid only as long as the item
    // lives. In the loops *field is the shared_ptr and **field the array.
    static std::vector<std::shared_ptr<platform::IntArray>*> fieldsOf(GlobalHistoryItem& item) {
        return {&item.mCashFlow, &item.mCashReserves, &item.mExpenses,
                &item.mMarketShare, &item.mNumDepts, &item.mStockPrices};
    }
};

TEST_F(GlobalHistoryItemTest, RecordKeepsSixArraysOfSix) {
    GlobalHistoryItem item(4);
    int32_t v = 1;
    for (auto* field : fieldsOf(item)) {
        ASSERT_EQ((*field)->length(), 6);
        // Yields 1, -2, 3, -4 and so on to -36, so a swapped field or a lost sign shows.
        for (int32_t i = 0; i < 6; ++i) (**field)[i] = v++ * (i % 2 ? -1 : 1);
    }
    bool failed = true;
    const Bytes bytes = bytesOf([&](auto& out) { item.write(out); }, &failed);
    ASSERT_FALSE(failed);
    // Six int-array values of six ints: 6 x (2 + 2 + 24) bytes.
    EXPECT_EQ(bytes.size(), 168u);

    GlobalHistoryItem copy;
    ASSERT_TRUE(readFrom(bytes, [&](auto& in) { copy.read(in); }));
    const auto a = fieldsOf(item);
    const auto b = fieldsOf(copy);
    for (size_t f = 0; f < a.size(); ++f) EXPECT_EQ((*a[f])->data(), (*b[f])->data()) << f;
}

TEST_F(GlobalHistoryItemTest, ArraysOfAnotherLengthAreMadeSixLong) {
    // Eight entries in the first array, four in the others.
    const Bytes bytes = bytesOf([](auto& out) {
        for (int32_t f = 0; f < 6; ++f) {
            const int32_t n = f == 0 ? 8 : 4;
            out.writeShort(22);
            out.writeShort(static_cast<int16_t>(n));
            // The value tells its origin: 502 is entry 2 of the sixth array.
            for (int32_t i = 0; i < n; ++i) out.writeInt(100 * f + i);
        }
    });
    GlobalHistoryItem item;
    iotest::LogCapture log;
    ASSERT_TRUE(readFrom(bytes, [&](auto& in) { item.read(in); }));
    EXPECT_EQ(item.mCashFlow->data(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(item.mStockPrices->data(), (std::vector<int32_t>{500, 501, 502, 503, 0, 0}));
    // One message per array, for the shortened one as well as the five padded ones.
    EXPECT_EQ(log.count("entries; 6 kept"), 6);
}

TEST_F(GlobalHistoryItemTest, ARecordCutShortFailsTheStream) {
    GlobalHistoryItem item(6);
    Bytes bytes = bytesOf([&](auto& out) { item.write(out); });
    // Leaves 165 of 168 bytes, so the stream ends inside the last int of the sixth array.
    bytes.resize(bytes.size() - 3);
    GlobalHistoryItem copy;
    iotest::LogCapture quiet;
    EXPECT_FALSE(readFrom(bytes, [&](auto& in) { copy.read(in); }));
    EXPECT_NE(copy.mNumDepts, nullptr);  // the arrays read before the failure stay
    EXPECT_EQ(copy.mStockPrices, nullptr);
}

}  // namespace
