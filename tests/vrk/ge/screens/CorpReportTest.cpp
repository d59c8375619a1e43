// The corporation report over the bottom bar and the lawsuit dialog it opens: what they
// read of the selection and the game, their buttons, and how they look.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "OrderEntryFixture.h"
#include "support/DialogRails.h"
#include "support/NameFit.h"
#include "support/QLZStateProbe.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GlobalHistoryItem.h"
#include "vrk/ge/ai/AIMgr.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/VDialog.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/InternalContainer.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/CorpReport.h"
#include "vrk/ge/screens/Graph.h"
#include "vrk/ge/screens/LawsuitComponent.h"
#include "vrk/ge/screens/LawsuitDialog.h"

using namespace screenstest;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;
using vrk::ge::id::StringID;
using vrk::ge::screens::CorpReport;
using vrk::ge::screens::LawsuitComponent;
using vrk::ge::screens::LawsuitDialog;

namespace {

class CorpReportTest : public OrderEntry {
protected:
    void SetUp() override {
        OrderEntry::SetUp();
        setUpCorporation(2);
        corp->setName("Redline Systems");
        rival = company(1, 15, 12);
        state().getCorp(1)->setName("Bluewater Data");
        startup = company(2, 5, 6, false);
        state().setSkin(CorpReport::STARTUP, CorpReport::STARTUP);
        startup->setOwner(CorpReport::STARTUP);
        startup->setCorp(nullptr);
        QLZStateProbe::activePlayers(state()) = 4;
        // The round stands still: no phase ends under the report (the round boundary closes
        // it), and the computer seats plan nothing.
        Mgr::getClockMgr()->unregister(Mgr::getGameMgr());
        if (auto* ai = state().getAIMgr()) Mgr::getClockMgr()->unregister(ai);
    }
    // A company of the seat's corporation with its executive, on the square, seen by the
    // local player.
    Company* company(int32_t seat, int32_t x, int32_t y, bool hq = true) {
        hire(seat, 1, hq);
        Company* c = companies.back();
        c->setVisibleTo(0);
        // Tall enough for a click at its centre to land on the block.
        for (int32_t i = 0; i < 4; ++i) c->addDept(Company::PRODUCT);
        placeAt(c, x, y);
        layer()->addCompany(c);
        return c;
    }
    CorpReport& report() { return dynamic_cast<CorpReport&>(*game->boundChild("CORP REPORT")); }
    LawsuitDialog& suits() { return dynamic_cast<LawsuitDialog&>(*h.widget("LAWSUIT DIALOG")); }
    bool reportShown() { return report().getAttribute(VComponent::VISIBLE); }
    bool shownIn(VContainer& c, const std::string& id) {
        auto w = inTree(c, id);
        return w && w->getAttribute(VComponent::VISIBLE);
    }
    void clickIn(VContainer& c, const std::string& id) {
        auto w = inTree(c, id);
        ASSERT_NE(w, nullptr) << id;
        h.click(w->getX() + w->getWidth() / 2, w->getY() + w->getHeight() / 2);
        h.run(100);
    }
    // The player selects the building and presses the bottom bar's report button.
    void openReportOn(int32_t building) {
        clickBuilding(building);
        h.run(100);
        clickInBar("CORP REPORT");
        h.run(100);
    }
    // A round's records of the first seats: every column of seat s holds base + s.
    static std::shared_ptr<vrk::ge::GlobalHistoryItem> round(int32_t base, int32_t seats = 6) {
        return record({base, base, base, base, base, base}, 1, seats);
    }
    // A round's records: column c of seat s holds first[c] + s * step.
    static std::shared_ptr<vrk::ge::GlobalHistoryItem> record(const std::array<int32_t, 6>& first, int32_t step,
                                                              int32_t seats = 6) {
        auto item = std::make_shared<vrk::ge::GlobalHistoryItem>(6);
        size_t c = 0;
        for (auto* column : {&item->mCashFlow, &item->mCashReserves, &item->mExpenses, &item->mMarketShare,
                             &item->mNumDepts, &item->mStockPrices}) {
            *column = std::make_shared<platform::IntArray>(seats);
            for (int32_t s = 0; s < seats; ++s) (**column)[s] = first[c] + s * step;
            ++c;
        }
        return item;
    }
    // A suit of the local corporation against the company.
    std::shared_ptr<vrk::ge::Lawsuit> sue(const Company* target, bool inProgress, int32_t turns, int32_t points) {
        auto s = std::make_shared<vrk::ge::Lawsuit>();
        s->mTargetCompany = target->getID();
        s->mInProgress = inProgress;
        s->mTurnsInProgress = turns;
        s->mResearchPts = points;
        corp->addLawsuit(s);
        return s;
    }
    std::shared_ptr<vrk::ge::gui::VScrollableContainer> suitList() {
        return std::dynamic_pointer_cast<vrk::ge::gui::VScrollableContainer>(inTree(suits(), "LAWSUIT DIALOG:LIST"));
    }
    std::vector<LawsuitComponent*> rows() {
        std::vector<LawsuitComponent*> out;
        for (const auto& r : suitList()->getInternalContainer()->getComponents())
            out.push_back(dynamic_cast<LawsuitComponent*>(r.get()));
        return out;
    }

    Company* rival = nullptr;
    Company* startup = nullptr;
};

// The bar's button opens the report on the selection's corporation and mutes the board; a
// building clicked while it is open shows that building's corporation (a startup's changes
// nothing); CANCEL closes it, the mode normal and the board's sounds back.
TEST_F(CorpReportTest, FollowsTheSelectionUntilCancelled) {
    openReportOn(0);
    ASSERT_TRUE(reportShown());
    EXPECT_EQ(game->getSelectMode(), VCGame::SELECT_CORP_REPORT);
    EXPECT_EQ(report().getCorp(), corp);
    EXPECT_EQ(report().getSkin(), state().getSkin(0));
    EXPECT_TRUE(shownIn(report(), "LAWSUITS"));
    EXPECT_FALSE(VCGame::mPlayBuildingTileSound);

    clickBuilding(3);
    h.run(100);
    EXPECT_EQ(game->getSelectedCompany(), rival);
    EXPECT_TRUE(reportShown());
    EXPECT_EQ(report().getCorp(), state().getCorp(1));
    EXPECT_EQ(report().getSkin(), state().getSkin(1));
    EXPECT_FALSE(shownIn(report(), "LAWSUITS")) << "only the local corporation's suits are offered";

    clickBuilding(4);
    h.run(100);
    EXPECT_EQ(report().getCorp(), state().getCorp(1));

    clickIn(report(), "CANCEL");
    EXPECT_FALSE(reportShown());
    EXPECT_EQ(game->getSelectMode(), VCGame::SELECT_NORMAL);
    EXPECT_TRUE(VCGame::mPlayBuildingTileSound);
    EXPECT_TRUE(game->getAttribute(VComponent::VISIBLE));
    EXPECT_FALSE(ordersScreen()->getAttribute(VComponent::VISIBLE)) << "the bar's CANCEL was not pressed";
}

// Hidden with the game screen (the options, say), the report leaves the mode normal: back
// on the board, a building click only selects.
TEST_F(CorpReportTest, HiddenWithTheGameScreenItLeavesTheModeNormal) {
    openReportOn(0);
    hide();
    EXPECT_FALSE(reportShown());
    EXPECT_EQ(game->getSelectMode(), VCGame::SELECT_NORMAL);
    show();
    clickBuilding(3);
    h.run(100);
    EXPECT_EQ(game->getSelectedCompany(), rival);
    EXPECT_FALSE(reportShown());
}

// A startup has no corporation: its executive's report button opens nothing.
TEST_F(CorpReportTest, AStartupIsNotReported) {
    clickBuilding(4);
    h.run(100);
    auto bar = std::dynamic_pointer_cast<VContainer>(child("BOTTOM"));
    ASSERT_TRUE(inTree(*bar, "CORP REPORT")->getAttribute(VComponent::VISIBLE));
    clickInBar("CORP REPORT");
    h.run(100);
    EXPECT_FALSE(reportShown());
    EXPECT_EQ(game->getSelectMode(), VCGame::SELECT_NORMAL);
}

// GRAPH closes the report with the mode normal and asks the game screen for the graph: the
// board goes and the graph shows for the game screen; the graph's CLOSE gives the board back.
TEST_F(CorpReportTest, GraphOpensForTheGameScreenAndClosesBackToTheBoard) {
    openReportOn(0);
    clickIn(report(), "GRAPH");
    EXPECT_FALSE(reportShown());
    EXPECT_EQ(game->getSelectMode(), VCGame::SELECT_NORMAL);
    auto board = game->boundChild("BOARD");
    EXPECT_FALSE(board->getAttribute(VComponent::VISIBLE));
    // The game screen's own child: a tree search would find the report's button first.
    auto graph = std::dynamic_pointer_cast<vrk::ge::screens::Graph>(game->getComponent("GRAPH"));
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(graph->getCameFrom().get(), dynamic_cast<vrk::ge::gui::ProcessEventInterface*>(game.get()));

    clickIn(*graph, "CLOSE");
    h.run(300);
    EXPECT_FALSE(graph->getAttribute(VComponent::VISIBLE));
    EXPECT_TRUE(board->getAttribute(VComponent::VISIBLE));
    EXPECT_FALSE(reportShown());
}

// The victory line by the game's end condition: the three conditions without a text of
// their own (and none) read as the market share's. Each text fits the settings box, which
// the figures' labels follow at its right.
TEST_F(CorpReportTest, VictoryText) {
    constexpr int32_t VICTORY_X = 17;
    constexpr int32_t SETTINGS_BOX_RIGHT = 200;
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {QLZState::LARGEST, StringID::WIN_LARGEST},       {QLZState::MOST_CASH, StringID::WIN_MOST_CASH},
        {QLZState::LAST_MAN, StringID::WIN_LAST_REMAINING}, {QLZState::DOMINATION, StringID::WIN_MARKET_DOMINANCE},
        {QLZState::TARGET_LVLS, StringID::WIN_MARKET_SHARE}, {QLZState::EVIL_CEO, StringID::WIN_MARKET_SHARE},
        {QLZState::MKT_SHARE, StringID::WIN_MARKET_SHARE},  {QLZState::NONE, StringID::WIN_MARKET_SHARE}};
    for (const auto& [condition, text] : cases) {
        QLZStateProbe::gameOverWin(state()) = condition;
        openReportOn(0);
        EXPECT_EQ(report().getVictory(), text) << condition;
        const std::string line = vrk::ge::gui::MFD::text(text);
        EXPECT_LE(VICTORY_X + vrk::ge::gui::MFD::widthOf(vrk::ge::gui::MFD::font(CorpReport::mLabelFont), line),
                  SETTINGS_BOX_RIGHT)
            << line;
        clickIn(report(), "CANCEL");
    }
}

// The figures table: last round's and this round's figures and the ranks among the active
// players, each text centred in its 70-pixel column; in the first round both rows read the
// first record; a seat beyond last round's records reads zeros there.
TEST_F(CorpReportTest, FiguresTable) {
    auto& history = QLZStateProbe::history(state());
    const auto table = [&](int32_t seat) {
        test::RecordingVRK2D g;
        CorpReport::drawCorpInfo(g, 220, 520, state(), state().getCorp(seat));
        std::vector<std::string> lines;
        for (const std::string& call : g.calls())
            if (call.starts_with("drawString(")) lines.push_back(call);
        return lines;
    };
    const auto row = [](const std::vector<std::string>& lines, int32_t y) {
        std::string out;
        for (const std::string& l : lines) {
            const size_t comma = l.find(',');
            if (l.ends_with("," + std::to_string(y) + ")") && l.find(',', comma + 1) != std::string::npos)
                out += l.substr(11, comma - 11) + " ";
        }
        return out;
    };
    history = {round(100), round(200)};
    Mgr::getPhaseMgr()->setRound(1);
    auto lines = table(2);
    EXPECT_EQ(row(lines, 540), "Last round $102 $102 $102 102% 102 $102 ");
    EXPECT_EQ(row(lines, 560), "This round $102 $102 $102 102% 102 $102 ");
    EXPECT_EQ(row(lines, 580), "Ranking 4/4 4/4 4/4 4/4 4/4 4/4 ");

    // Seat 3 was not in last round's records.
    history = {round(100, 3), round(200)};
    Mgr::getPhaseMgr()->setRound(2);
    lines = table(3);
    EXPECT_EQ(row(lines, 540), "Last round $0 $0 $0 0% 0 $0 ");
    EXPECT_EQ(row(lines, 560), "This round $203 $203 $203 203% 203 $203 ");
    EXPECT_EQ(row(lines, 580), "Ranking 3/4 3/4 3/4 3/4 3/4 3/4 ");

    // A text wider than its column is still centred on it, past both edges; seat 4 ranks
    // second.
    history = {round(100), round(1234567000)};
    lines = table(4);
    const std::string cash = "$1,234,567,004";
    const int32_t width = vrk::ge::gui::MFD::widthOf(vrk::ge::gui::MFD::font(CorpReport::mLabelFont), cash);
    ASSERT_GT(width, CorpReport::COLUMN_WIDTH);
    const std::string centred = "drawString(" + cash + "," + std::to_string(220 + 95 + 70 + (70 - width) / 2) + ",560)";
    EXPECT_NE(std::find(lines.begin(), lines.end(), centred), lines.end()) << centred;
    EXPECT_EQ(row(lines, 580), "Ranking 2/4 2/4 2/4 2/4 2/4 2/4 ");
}

// LAWSUITS opens the dialog in the local skin on the local corporation's suits in trial:
// not one filed this round, not one in preparation, not one whose sued company has left
// the game; rows "LC0", "LC1" ... 15 high, without gaps. CLOSE closes it.
TEST_F(CorpReportTest, LawsuitsListTheSuitsInTrial) {
    Company* gone = company(1, 5, 10);
    Company* other = company(3, 6, 12);
    sue(rival, true, 2, 1250);
    sue(gone, true, 1, 700);
    sue(startup, true, 0, 900);
    sue(other, true, 1, 300);
    sue(companies[2], false, 0, 400);
    Mgr::getGameObjMgr()->removeObject(gone->getID());

    openReportOn(0);
    clickIn(report(), "LAWSUITS");
    ASSERT_TRUE(suits().getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(suits().getValue(), state().getSkin(0));
    EXPECT_EQ(suits().getCorp(), corp);
    const auto list = rows();
    ASSERT_EQ(list.size(), 2u);
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->getID(), std::optional<std::string>("LC" + std::to_string(i)));
        EXPECT_EQ(list[i]->getValue(), static_cast<int32_t>(i));
        EXPECT_EQ(list[i]->getHeight(), 15);
    }
    EXPECT_EQ(list[0]->getCompany(), rival);
    EXPECT_EQ(list[1]->getCompany(), other);
    EXPECT_FALSE(suitList()->getSlider1()->getAttribute(VComponent::VISIBLE));

    clickIn(suits(), "LAWSUIT DIALOG:CLOSE");
    EXPECT_FALSE(suits().getAttribute(VComponent::VISIBLE));
    EXPECT_TRUE(reportShown());
}

// No suit in trial: an empty list without a scroll bar. More suits than the list shows:
// every one a row, numbered in the table's order, and the scroll bar shows.
TEST_F(CorpReportTest, ManySuitsScroll) {
    openReportOn(0);
    clickIn(report(), "LAWSUITS");
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(suitList()->getSlider1()->getAttribute(VComponent::VISIBLE));
    clickIn(suits(), "LAWSUIT DIALOG:CLOSE");
    clickIn(report(), "CANCEL");

    std::vector<std::shared_ptr<Company>> held;
    std::vector<Company*> targets;
    for (int32_t i = 0; i < 20; ++i) {
        held.push_back(Company::generateCompany());
        targets.push_back(held.back().get());
        targets.back()->setOwner(2);
        sue(targets.back(), true, 1, 100 * i);
    }
    openReportOn(0);
    clickIn(report(), "LAWSUITS");
    const auto list = rows();
    ASSERT_EQ(list.size(), targets.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->getID(), std::optional<std::string>("LC" + std::to_string(i)));
        EXPECT_EQ(list[i]->getCompany(), targets[i]);
    }
    EXPECT_TRUE(suitList()->getSlider1()->getAttribute(VComponent::VISIBLE));
}

// The report and its lawsuit dialog as the player sees them.
TEST_F(CorpReportTest, Pictures) {
    QLZStateProbe::gameOverWin(state()) = QLZState::MOST_CASH;
    QLZStateProbe::history(state()) = {record({1200, 48000, 3100, 21, 9, 140}, 1),
                                       record({-350, 47650, 3550, 24, 11, 152}, -2)};
    h.run(100);
    Mgr::getPhaseMgr()->setRound(2);
    corp->setCultureId(3);
    sue(rival, true, 1, 1250);
    sue(startup, true, 3, 450);
    openReportOn(0);
    h.moveTo(5, 5);
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/corp_report.png"));
    clickIn(report(), "LAWSUITS");
    h.moveTo(5, 5);
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/lawsuit_dialog.png"));
    EXPECT_TRUE(test::insideTheRails(dynamic_cast<vrk::ge::gui::VDialog&>(*h.widget("LAWSUIT DIALOG"))));
}

// A corporation name of the widest letters stays in the title row between the report's
// title and the culture's.
TEST_F(CorpReportTest, AWidestNameStaysBeforeTheCulture) {
    corp->setCultureId(3);
    openReportOn(0);
    h.moveTo(5, 5);
    h.run(100);
    const platform::Picture plain = h.frame();
    {
        auto lock = h.root()->lockTree();
        corp->setName(test::widestName(vrk::ge::gui::MFD::font(vrk::ge::id::FontID::DISORDER_20), 32));
        report().addUpdateRegion();
    }
    h.snapshot("widest_name");
    EXPECT_TRUE(test::changesOnlyInside(plain, h.frame(),
                                        {{CorpReport::REPORT_X, 460, CorpReport::CULTURE_X - CorpReport::REPORT_X, 45}}));
}

}  // namespace
