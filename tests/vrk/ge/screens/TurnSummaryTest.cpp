// The turn summary: its two views, paging, results mode, SUBMIT handed to the game screen,
// and drawing that leaves the history records as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "GameScreenFixture.h"
#include "InputSpy.h"
#include "support/DialogRails.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/ExecutiveSummary.h"
#include "vrk/ge/util/StrMgr.h"

using namespace screenstest;
using vrk::ge::HistoryObject;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;
using vrk::ge::id::ImageID;
using vrk::ge::screens::ExecutiveSummary;

namespace {

class TurnSummary : public GameScreen {
protected:
    void SetUp() override {
        GameScreen::SetUp();
        summary = std::dynamic_pointer_cast<ExecutiveSummary>(h.widget("EXEC SUMMARY"));
        ASSERT_NE(summary, nullptr);
    }
    // n executives of the local corporation, the first at the headquarters.
    void staff(int32_t n) {
        for (int32_t i = 0; i < n; ++i) hire(0, 2, i == 0);
    }
    void startRound(int32_t round) {
        openRound(round);
        // From the second round the headlines open over the board: put away unread.
        VContainer::sendVisible(*child("HEADLINES"), nullptr, false);
    }
    // A record of the executive's order in the round, as the order editor or the resolution
    // keeps it.
    std::shared_ptr<HistoryObject> record(Executive* e, int32_t round, int32_t success = 0, int32_t cost = 100) {
        auto r = std::make_shared<HistoryObject>();
        r->init(0, e->getID(), e->getCompany()->getID(), true, true, success);
        r->mRound = static_cast<int16_t>(round);
        r->mCost = cost;
        return r;
    }
    // The running game moves the phase on between passes: the summary opens in this one.
    void open(int32_t phase = QLZPhases::ORDER_SUBMISSION) {
        Mgr::getPhaseMgr()->setPhase(phase);
        ASSERT_TRUE(h.click("SUMMARY"));
        h.frame();
        ASSERT_TRUE(shownSummary());
    }
    bool shownSummary() { return summary->getAttribute(VComponent::VISIBLE); }
    bool on(const std::string& name, int32_t attribute = VComponent::ENABLED) {
        return h.widget("EXEC SUMMARY:" + name)->getAttribute(attribute);
    }
    // A click on the summary's button; no time passes (the clock would start the next phase).
    void press(const std::string& name) {
        ASSERT_TRUE(h.click("EXEC SUMMARY:" + name));
        h.frame();
    }

    std::shared_ptr<ExecutiveSummary> summary;
};

}  // namespace

// Round 1: no last turn; every executive is listed with the orders entered so far, one
// without orders with none. Orders entered show, and SUBMIT hands the round's order set to
// the rules through the game screen, then stays off until the game screen enables it again.
TEST_F(TurnSummary, ThisRoundsOrdersAndTheirSubmission) {
    InputSpy spy;
    Mgr::getEventMgr()->addInputGameEventProcessor(&spy);
    staff(2);
    show();
    startRound(1);
    auto order = vrk::ge::OrderMaker::baseOrder(0, execs[0]->getID(), companies[0]->getID());
    game->addOrder(order);
    auto* corp = state().getCorp(0);
    corp->addToExecSummary(record(execs[0].get(), 1));
    open();
    EXPECT_FALSE(on("LAST TURN"));
    EXPECT_FALSE(on("NEXT"));
    EXPECT_TRUE(on("SUBMIT"));
    EXPECT_FALSE(on("WIN SCREEN", VComponent::VISIBLE));
    ASSERT_EQ(summary->getThisTurnExecs().size(), 2u);
    EXPECT_EQ(summary->getThisTurnExecs()[0], execs[0].get());

    press("SUBMIT");
    EXPECT_FALSE(shownSummary());
    h.run(100);
    Mgr::getPhaseMgr()->setPhase(QLZPhases::ORDER_SUBMISSION);
    Mgr::getEventMgr()->removeInputGameEventProcessor(&spy);
    EXPECT_EQ(std::count(spy.ids.begin(), spy.ids.end(), QLZRules::SUBMIT_ORDERS), 1);
    EXPECT_EQ(game->getOrderSet()->getNumOrders(), 1);
    open();
    EXPECT_FALSE(on("SUBMIT")) << "stays off after SUBMIT";
    EXPECT_FALSE(summary->isSubmitMode());
    press("CLOSE");
    game->enableSubmit(true);
    open();
    EXPECT_TRUE(on("SUBMIT"));
}

// Paging: more than four executives offer NEXT; five page 1-4, 5, 1-4; eight 1-4, 5-8,
// 1-4, never an empty page. NEXT is judged again for the other view's count.
TEST_F(TurnSummary, PagesOfFour) {
    struct Case {
        int32_t execs;
        std::vector<int32_t> starts;
    };
    for (const Case& c : {Case{5, {4, 0}}, Case{8, {4, 0}}}) {
        SCOPED_TRACE(c.execs);
        staff(c.execs - static_cast<int32_t>(execs.size()));
        if (!game->isInitialized()) show();
        startRound(2);
        open();
        EXPECT_TRUE(on("NEXT"));
        for (int32_t start : c.starts) {
            press("NEXT");
            EXPECT_EQ(summary->getStartCount(), start);
        }
        press("LAST TURN");
        EXPECT_TRUE(summary->isLastTurn());
        EXPECT_FALSE(on("NEXT")) << "nobody acted last round";
        press("LAST TURN");
        EXPECT_TRUE(on("NEXT"));
        press("CLOSE");
    }
}

// Results mode opens on last round's view without SUBMIT or the win-screen button; the next
// showing without it is this round's view again. Last round lists the executives that acted
// with one outcome icon per record.
TEST_F(TurnSummary, ResultsMode) {
    staff(2);
    show();
    startRound(2);
    auto* corp = state().getCorp(0);
    auto acted = record(execs[1].get(), 1, 3);
    corp->getHistory()->addHistory(acted);
    execs[1]->addHistory(acted);
    summary->setResultsMode(true);
    open(vrk::ge::PhaseMgr::GAME_OVER);
    EXPECT_TRUE(summary->isLastTurn());
    EXPECT_FALSE(on("SUBMIT"));
    EXPECT_FALSE(on("WIN SCREEN", VComponent::VISIBLE));
    ASSERT_EQ(summary->getLastTurnExecs().size(), 1u);
    EXPECT_EQ(summary->getLastTurnExecs()[0], execs[1].get());
    press("CLOSE");
    open(vrk::ge::PhaseMgr::GAME_OVER);
    EXPECT_FALSE(summary->isLastTurn());
    EXPECT_FALSE(summary->isResultsMode());
    EXPECT_TRUE(on("WIN SCREEN", VComponent::VISIBLE)) << "the game is over";
    EXPECT_TRUE(test::insideTheRails(*summary)) << "the final results' button clear of the top rail";
}

// Outcome icons by success, and the cost column: -1 shows as 0 and drawing leaves the
// record's cost as it was; points orders carry their unit.
TEST_F(TurnSummary, IconsAndCosts) {
    struct Icon {
        int32_t success;
        bool coOpted;
        int32_t image;
    };
    for (const Icon& c : {Icon{3, false, ImageID::RESULTS_BIG_SUCCESS}, Icon{0, false, ImageID::RESULTS_SUCCESS},
                          Icon{2, false, ImageID::RESULTS_SUCCESS}, Icon{4, false, ImageID::RESULTS_SUCCESS},
                          Icon{-1, false, ImageID::RESULTS_FAIL}, Icon{-3, false, ImageID::RESULTS_FAIL},
                          Icon{-5, false, ImageID::RESULTS_FAIL}, Icon{-4, false, ImageID::RESULTS_BIG_FAIL},
                          Icon{3, true, ImageID::RESULTS_REFUSAL}}) {
        EXPECT_EQ(ExecutiveSummary::resultIcon(c.success, c.coOpted), c.image) << c.success;
    }
    const auto money = [](int32_t v) { return VCGame::mDF.format(v); };
    EXPECT_EQ(ExecutiveSummary::costText(-1, 0), money(0));
    EXPECT_EQ(ExecutiveSummary::costText(1500, 0), money(1500));
    EXPECT_EQ(ExecutiveSummary::costText(300, 57), money(300) + " CP");
    EXPECT_EQ(ExecutiveSummary::costText(20, 33), money(20) + " LP");

    staff(1);
    show();
    startRound(1);
    auto unknown = record(execs[0].get(), 1, 0, -1);
    state().getCorp(0)->addToExecSummary(unknown);
    open();
    h.frame();
    EXPECT_EQ(unknown->mCost, -1) << "looking at the summary changes no record";
}

// The summary over the board: two executives, one with two orders.
TEST_F(TurnSummary, Picture) {
    staff(2);
    for (auto& e : execs) e->createName();
    show();
    startRound(1);
    auto* corp = state().getCorp(0);
    corp->addToExecSummary(record(execs[0].get(), 1, 0, 1500));
    corp->addToExecSummary(record(execs[0].get(), 1, 0, -1));
    open();
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/turn_summary.png"));
    EXPECT_TRUE(test::insideTheRails(*summary));
}

// An executive's name of the widest letters ends the title line short of the block's right
// edge (x 665), shortened so that the level and experience after it stay.
TEST_F(TurnSummary, AWidestNameStaysInItsTitle) {
    staff(2);
    for (auto& e : execs) e->createName();
    show();
    startRound(1);
    open();
    const platform::Picture plain = h.frame();
    {
        auto lock = h.root()->lockTree();
        giveWidestName(*execs[0], vrk::ge::id::FontID::ARIAL_BOLD_14);
        summary->addUpdateRegion();
    }
    h.snapshot("widest_name");
    EXPECT_TRUE(test::changesOnlyInside(plain, h.frame(), {{275, 130, 665 - 275, 30}}));
}
