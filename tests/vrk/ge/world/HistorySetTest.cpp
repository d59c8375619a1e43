/*
 * Checks HistorySet, a list of shared history records that is filled at the end and searched from
 * there, so results come newest first. rec() builds bare records and setOf() adds them in the
 * order given, which makes that order part of the test data. The tests cover searches by round,
 * layer and executive, merging and clearing, and the stored form.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TextFixture.h"
#include "support/SerialFixture.h"
#include "support/Bytes.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Player.h"

using vrk::ge::HistoryObject;
using vrk::ge::HistorySet;
using vrk::ge::io::VRKDataInputStream;
using vrk::ge::io::VRKDataOutputStream;

namespace {

class HistorySetTest : public worldtest::TextFixture {
protected:
    static std::shared_ptr<HistoryObject> rec(int32_t round, int32_t layer = 0, int32_t execId = -1) {
        auto h = std::make_shared<HistoryObject>();
        h->mRound = static_cast<int16_t>(round);
        h->mLayer = static_cast<int8_t>(layer);
        h->mSrcExecID = static_cast<int16_t>(execId);
        return h;
    }
    static HistorySet setOf(const HistorySet::List& records) {
        HistorySet set;
        for (const auto& h : records) set.addHistory(h);
        return set;
    }
};

TEST_F(HistorySetTest, RoundQueriesGoNewestFirstAndStopAtAnEarlierRound) {
    // Two records each in rounds 1 and 3 reveal the order inside a round as well: d was added
    // before e, so round 3 gives e, d.
    auto a = rec(1, 0), b = rec(1, 2), c = rec(2, 2), d = rec(3, 1), e = rec(3, 2);
    const HistorySet set = setOf({a, b, c, d, e});
    EXPECT_EQ(set.getRound(3), (HistorySet::List{e, d}));
    EXPECT_EQ(set.getRound(2), (HistorySet::List{c}));
    EXPECT_EQ(set.getRound(1), (HistorySet::List{b, a}));
    // The newest record already belongs to round 3, which is earlier than 4, so the scan ends at
    // its first step.
    EXPECT_TRUE(set.getRound(4).empty());
    EXPECT_EQ(set.getLayer(2), (HistorySet::List{e, c, b}));
    EXPECT_EQ(set.getLayerAndRound(2, 3), (HistorySet::List{e}));
    EXPECT_EQ(set.getLayerAndRound(0, 1), (HistorySet::List{a}));

    // Out of round order the scan stops at the first earlier round it meets: the round-2
    // record behind the round-1 record is not reached, while getLayer sees every record.
    auto x = rec(2, 3), y = rec(1, 0), z = rec(2, 3);
    const HistorySet unordered = setOf({x, y, z});
    EXPECT_EQ(unordered.getRound(2), (HistorySet::List{z}));
    EXPECT_EQ(unordered.getLayerAndRound(3, 2), (HistorySet::List{z}));
    EXPECT_EQ(unordered.getLayer(3), (HistorySet::List{z, x}));

    HistorySet::List given{a};
    // This form appends to the caller's list without clearing it and returns that same list, so a
    // is still in front. Reusing a list for a second search needs a clear in between.
    HistorySet::List& result = set.getRound(3, given);
    EXPECT_EQ(&result, &given);
    EXPECT_EQ(given, (HistorySet::List{a, e, d}));
}

TEST_F(HistorySetTest, ExecutiveQueries) {
    auto ann = exec("Ann"), bob = exec("Bob"), gone = exec("Gone"), idle = exec("Idle"), rival = exec("Rival");
    auto mine = company("Mine", 1), theirs = company("Theirs", 4);
    ann->setCompany(mine.get());
    bob->setCompany(mine.get());
    gone->setCompany(mine.get());
    rival->setCompany(theirs.get());
    setLocalSeat(1);
    // Round 2 holds five executives, but idle has no company and rival's company belongs to seat
    // 4, not to the local seat 1. Ann has two records there and must be listed once.
    const HistorySet set = setOf({rec(1, 0, ann->getID()), rec(2, 0, bob->getID()), rec(2, 0, ann->getID()),
                                  rec(2, 0, gone->getID()), rec(2, 0, idle->getID()), rec(2, 0, rival->getID()),
                                  rec(2, 1, ann->getID())});
    // Gone is taken out only after the set is built, so the record still carries an id that no
    // longer leads to anyone. The search has to skip it.
    registry().removeObject(gone->getID());
    // Ann comes first because her layer 1 record was added last, after Bob's.
    EXPECT_EQ(set.getTheExecsInRound(2), (HistorySet::ExecList{ann.get(), bob.get()}));
    EXPECT_EQ(set.getExecAndRound(ann->getID(), 2).size(), 2u);
    EXPECT_EQ(set.getExecAndRound(ann->getID(), 1).size(), 1u);
}

TEST_F(HistorySetTest, MergingRemovingAndClearing) {
    auto a = rec(1), b = rec(1), c = rec(2);
    HistorySet other = setOf({a, b, c});
    HistorySet set;
    set.addHistory(rec(0));
    // The other set is walked newest first while its records are appended, so a, b, c arrive as c,
    // b, a behind the record already there. The other set keeps its three.
    set.addHistory(other);
    EXPECT_EQ(set.getSize(), 4);
    EXPECT_EQ((*set.getVector())[1], c);
    EXPECT_EQ((*set.getVector())[3], a);
    EXPECT_EQ(other.getSize(), 3);

    set.removeHistory(c);
    // Removing a record that is already gone, or null, changes nothing: the size drops from 4 to 3
    // once.
    set.removeHistory(c);
    set.removeHistory(nullptr);
    EXPECT_EQ(set.getSize(), 3);

    // Clearing gives the set a new list and leaves the old one alone, so whoever holds it still
    // sees three records.
    const auto before = set.getVector();
    set.clearHistory();
    EXPECT_EQ(set.getSize(), 0);
    EXPECT_EQ(before->size(), 3u);
    EXPECT_EQ(set.toString(),
              "\n*********************\n*** HistorySet IN\n*********************\n NONE"
              "\n*********************\n*** HistorySet OUT\n*********************");
}

TEST_F(HistorySetTest, RecordRoundTripAndForeignElements) {
    HistorySet set = setOf({rec(1, 2), rec(3, 1)});
    const auto bytes = bytesOf([&](VRKDataOutputStream& out) { serial().writeToStream(out, set); });
    // The count 00 02 stands before the records, and 04 4C is the same pair of bytes that opens a
    // HistoryObject written by itself.
    EXPECT_EQ(test::hexOf(worldtest::Bytes(bytes.begin(), bytes.begin() + 8)), "04 56 00 2E 00 02 04 4C");
    std::shared_ptr<HistorySet> back;
    ASSERT_TRUE(readFrom(bytes, [&](VRKDataInputStream& in) { back = serial().readFromStream(in).tryAs<HistorySet>(); }));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getSize(), 2);
    EXPECT_EQ(back->getRound(3).size(), 1u);
    EXPECT_EQ(bytesOf([&](VRKDataOutputStream& out) { serial().writeToStream(out, *back); }), bytes);

    // A list that holds an int among the records.
    iotest::LogCapture quiet;
    // One foreign element is enough to make the whole read fail; it is not skipped to save the
    // rest.
    EXPECT_FALSE(readFrom(test::bytesOf("04 56 00 2E 00 01 00 15 00 00 00 01"),
                          [&](VRKDataInputStream& in) { serial().readFromStream(in); }));
}

}  // namespace
