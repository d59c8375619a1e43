/*
 * Checks resolve::finish, the step that turns checked preconditions into an effect and a history
 * record. The tests call it directly with an effect and a Record, so the resolver for the order's
 * own kind is not involved. The first test goes through combinations of executing, failing and
 * recording; the second lets the effect itself change the outcome.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CorporationFixture.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/resolve/Orderer.h"

using vrk::ge::Company;
using vrk::ge::Executive;
using vrk::ge::HistoryObject;
using vrk::ge::Order;
using vrk::ge::Preconditions;
using vrk::ge::resolve::Record;
using CC = vrk::ge::CompanyConstants;

namespace {

// The frame that every resolver ends in, on a headquarters of seat 0 run by its chief and a
// second company of the seat.
class ResolverFrameTest : public worldtest::CorporationGameFixture {
protected:
    void SetUp() override {
        CorporationGameFixture::SetUp();
        auto* corp = seat(0, "ALF");
        hq = join(*corp, {CC::ADMIN, CC::PRODUCT});
        other = join(*corp, {CC::ADMIN}, hq);
        chief = makeExec(1);
        hq->addExecutive(chief.get());
        order = std::make_shared<Order>(Order::SECURITY_FORCE);
        order->mExecId = chief->getID();
        order->mTargetCompId = hq->getID();
    }
    void TearDown() override {
        chief.reset();
        CorporationGameFixture::TearDown();
    }

    Company* hq = nullptr;
    Company* other = nullptr;
    std::shared_ptr<Executive> chief;
    std::shared_ptr<Order> order;
};

// When the effect runs and when, where and how the record is made.
TEST_F(ResolverFrameTest, TheEffectRunsOnlyWhenCarriedOutAndTheRecordIsMadeAsItsRecordSays) {
    const struct {
        const char* name;
        Record::When when;
        bool execute;
        bool holds;
        bool effect;
        bool recorded;
    } cases[] = {
        {"carried out", Record::When::EXECUTING, true, true, true, true},
        {"failed", Record::When::EXECUTING, true, false, false, true},
        {"tested", Record::When::EXECUTING, false, true, false, false},
        {"tested, recorded in tests", Record::When::ALWAYS, false, true, false, true},
        {"failed in a test, recorded in tests", Record::When::ALWAYS, false, false, false, true},
        {"never recorded", Record::When::NEVER, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t resumeBefore = chief->getHistory()->getSize();
        const int32_t companyBefore = hq->getHistory()->getSize();
        Preconditions conds;
        conds.check("Holds", c.holds);
        bool ran = false;
        int32_t filled = 0;
        // The null company in the list must be passed over. The effect needs both execution and
        // conditions that hold, whereas the record depends on its When and on execution, so a
        // failed order is recorded as well.
        const auto record = vrk::ge::resolve::finish(
            order, *chief, conds, c.execute, [&] { ran = true; }, Record(250, {hq, nullptr}, c.when),
            [&](HistoryObject& h) {
                // Filled before any history shows the record.
                filled = hq->getHistory()->getSize() - companyBefore + 1;
                h.mValue = 7;
            });
        EXPECT_EQ(ran, c.effect);
        EXPECT_EQ(record != nullptr, c.recorded);
        EXPECT_EQ(chief->getHistory()->getSize() - resumeBefore, c.recorded ? 1 : 0);
        EXPECT_EQ(hq->getHistory()->getSize() - companyBefore, c.recorded ? 1 : 0);
        // Without a record the checks below would have nothing to read.
        if (!record) continue;
        // The fill step stored the growth of the company's history plus one. So 1 means that it
        // ran before the record was added; 2 would mean after, and 0 that it never ran.
        EXPECT_EQ(filled, 1);
        EXPECT_EQ(record->mValue, 7);
        EXPECT_EQ(record->mCost, 250);
        EXPECT_EQ(record->mSuccess, c.holds ? 0 : -1);
        EXPECT_EQ(hq->getHistory()->getVector()->back(), record);
    }
}

// An outcome known only after the effect (a roll, a company made) decides the record.
TEST_F(ResolverFrameTest, TheEffectMayDecideTheOutcomeAndTheCompaniesTheRecordReaches) {
    Preconditions conds;
    Record rec(-1, {hq});
    const int32_t hqBefore = hq->getHistory()->getSize();
    const auto record = vrk::ge::resolve::finish(
        order, *chief, conds, true,
        [&] {
            rec.tookEffect = false;
            rec.affected = {other};
        },
        rec);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mSuccess, -1);
    EXPECT_EQ(hq->getHistory()->getSize(), hqBefore);
    EXPECT_EQ(other->getHistory()->getVector()->back(), record);
}

}  // namespace
