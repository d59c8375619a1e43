/*
 * Jails five executives with sentences above, at and below zero, then checks that one checkJail()
 * pass takes one off the positive sentences and releases, in jail order, those now at zero or
 * below.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/QLZState.h"

using vrk::ge::Headline;

namespace {

class JailTest : public worldtest::CorporationGameFixture {};

TEST_F(JailTest, SentencesEndAtZeroOrBelowInJailOrder) {
    struct Inmate {
        int32_t sentence;
        int32_t coOpted;
    } inmates[] = {{2, 1}, {1, 3}, {0, -1}, {-4, -1}, {1, 2}};
    std::vector<std::shared_ptr<vrk::ge::Executive>> execs;
    for (const Inmate& i : inmates) {
        auto e = makeExec(2);
        e->setInactiveFor(i.sentence);
        e->setCoOptedTo(i.coOpted);
        state->jailExec(e.get());
        execs.push_back(e);
    }
    // Drops the headlines queued so far, so that the next take() returns those of checkJail()
    // alone.
    headlines->take();
    state->checkJail();
    std::vector<int32_t> released;
    for (const auto& h : headlines->take()) {
        ASSERT_EQ(h->mEventId, Headline::RELEASED_PRISON);
        released.push_back(h->mExecId);
        // The source is the seat that had co-opted the executive, 3 or 2 here and -1 for nobody.
        // The headline keeps it although the release itself resets the executive's co-option.
        EXPECT_EQ(h->mSrcCorpIdx, h->mExecId == execs[1]->getID() ? 3 : h->mExecId == execs[4]->getID() ? 2 : -1);
    }
    // The two sentences of 1 end together, in jail order, with the two that were already over.
    EXPECT_EQ(released, (std::vector<int32_t>{execs[1]->getID(), execs[2]->getID(), execs[3]->getID(), execs[4]->getID()}));
    EXPECT_EQ(state->getExecFromPool(execs[1]->getID()), execs[1].get());
    EXPECT_EQ(execs[1]->getCoOptedTo(), -1);
    EXPECT_EQ(state->getExecFromPool(execs[0]->getID()), nullptr);
    // The sentence of 2 has gone down to 1, so a second pass is needed to free this one.
    EXPECT_EQ(execs[0]->getInactiveFor(), 1);
    state->checkJail();
    EXPECT_EQ(state->getExecFromPool(execs[0]->getID()), execs[0].get());
}

}  // namespace
