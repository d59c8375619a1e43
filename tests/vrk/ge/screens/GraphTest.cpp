// The history graph: opened from the game screen by a stand-in of the corporation report's
// GRAPH button, its scales, ticks and lines over the round statistics, the series and player
// buttons, CLOSE back to the game screen, and what it keeps between showings.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "support/QLZStateProbe.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/GlobalHistoryItem.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VStaticText.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/Graph.h"
#include "vrk/ge/util/StrMgr.h"

using namespace screenstest;
using vrk::ge::GlobalHistoryItem;
using vrk::ge::QLZStateProbe;
using vrk::ge::screens::Graph;

namespace {

// What the plot drew: the vertical ticks (their y, top first) and labels, the horizontal
// ticks (their x) and labels, and the plotted lines.
struct Plot {
    std::vector<int32_t> yTicks;
    std::vector<std::string> yLabels;
    std::vector<int32_t> xTicks;
    std::vector<std::string> xLabels;
    std::vector<std::array<int32_t, 4>> lines;
};

class HistoryGraph : public GameScreen {
protected:
    void SetUp() override {
        GameScreen::SetUp();
        // The game screen's own child: the corporation report holds a GRAPH button too.
        graph = std::dynamic_pointer_cast<Graph>(game->getComponent("GRAPH"));
        ASSERT_NE(graph, nullptr);
        seats = Mgr::getPlayerMgr()->getNumPlayers();
        show();
        // The stand-in of the corporation report's GRAPH button: a button of the bottom bar,
        // which hands its click to the game screen as the report does.
        opener = std::make_shared<vrk::ge::gui::VButton>();
        opener->init();
        opener->setID("GRAPH");
        opener->setSize(40, 20);
        std::dynamic_pointer_cast<VContainer>(child("BOTTOM"))->add(opener);
        opener->moveTo(300, 540);
    }
    // A round's record: the series' values by seat (the other series 0).
    void addRound(int32_t series, std::vector<int32_t> values) {
        auto item = std::make_shared<GlobalHistoryItem>(6);
        std::shared_ptr<platform::IntArray>* arrays[] = {&item->mCashFlow,    &item->mCashReserves,
                                                                  &item->mExpenses,    &item->mMarketShare,
                                                                  &item->mNumDepts,    &item->mStockPrices};
        for (size_t p = 0; p < values.size() && p < 6; ++p) (**arrays[series])[static_cast<int32_t>(p)] = values[p];
        QLZStateProbe::history(state()).push_back(item);
    }
    void open() {
        h.click(opener->getX() + 20, opener->getY() + 10);
        h.run(400);
        ASSERT_TRUE(graph->getAttribute(VComponent::VISIBLE));
    }
    // A click on a child of the graph (the game has other CLOSE buttons).
    void press(const std::string& id) {
        auto c = graph->getComponent(id);
        ASSERT_NE(c, nullptr) << id;
        h.click(c->getX() + c->getWidth() / 2, c->getY() + c->getHeight() / 2);
        h.frame();
    }
    void close() {
        press("CLOSE");
        h.run(400);
    }
    std::shared_ptr<vrk::ge::gui::VButton> button(const std::string& id) {
        return std::dynamic_pointer_cast<vrk::ge::gui::VButton>(graph->getComponent(id));
    }
    std::string title() {
        auto t = std::dynamic_pointer_cast<vrk::ge::gui::VStaticText>(graph->getComponent("GRAPH TITLE"));
        return t->getText().value_or("");
    }
    Plot plot() {
        test::RecordingVRK2D g;
        graph->drawPostViewable(g);
        Plot p;
        const std::regex line(R"(drawLine\((-?\d+),(-?\d+),(-?\d+),(-?\d+)\))");
        const std::regex text(R"(drawString\((.*),(-?\d+),(-?\d+)\))");
        enum { NONE, Y, X } last = NONE;
        std::smatch m;
        for (const std::string& call : g.calls()) {
            if (std::regex_match(call, m, line)) {
                const std::array<int32_t, 4> v{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
                last = NONE;
                if (v[0] == Graph::PLOT_X - 5 && v[2] == Graph::PLOT_X + 5 && v[1] == v[3]) {
                    p.yTicks.push_back(v[1]);
                    last = Y;
                } else if (v[0] == v[2] && v[1] == Graph::PLOT_Y + 295 && v[3] == Graph::PLOT_Y + 305) {
                    p.xTicks.push_back(v[0]);
                    last = X;
                } else if (v != std::array<int32_t, 4>{170, 185, 170, 485} && v != std::array<int32_t, 4>{170, 485, 570, 485}) {
                    p.lines.push_back(v);
                }
            } else if (std::regex_match(call, m, text)) {
                (last == Y ? p.yLabels : p.xLabels).push_back(m[1]);
            }
        }
        return p;
    }
    static std::string money(int64_t v) { return VCGame::mDF.format(v); }

    std::shared_ptr<Graph> graph;
    std::shared_ptr<vrk::ge::gui::VButton> opener;
    int32_t seats = 0;
};

}  // namespace

// The horizontal scale: no round draws the axes alone; one round one tick and no line; up
// to nine rounds a tick a round across the 400 pixels; from ten rounds ten ticks 44 pixels
// apart, a tick every so many rounds.
TEST_F(HistoryGraph, RoundsAlongTheAxis) {
    struct Case {
        int32_t rounds;
        std::vector<int32_t> xTicks;
        std::vector<std::string> labels;
        size_t linesPerSeat;
    };
    const std::vector<std::string> odd{"1", "3", "5", "7", "9", "11", "13", "15", "17", "19"};
    const std::vector<int32_t> tens{170, 214, 258, 302, 346, 390, 434, 478, 522, 566};
    for (const Case& c : {Case{0, {}, {}, 0}, Case{1, {170}, {"1"}, 0}, Case{3, {170, 370, 570}, {"1", "2", "3"}, 2},
                          Case{12, tens, odd, 11}, Case{15, tens, odd, 14}}) {
        SCOPED_TRACE(c.rounds);
        QLZStateProbe::history(state()).clear();
        for (int32_t r = 0; r < c.rounds; ++r) addRound(Graph::CASH_FLOW, {100 * r, 50, 0, 0, 0, 0});
        open();
        const Plot p = plot();
        EXPECT_EQ(p.xTicks, c.xTicks);
        EXPECT_EQ(p.xLabels, c.labels);
        EXPECT_EQ(p.lines.size(), c.linesPerSeat * static_cast<size_t>(seats));
        if (c.rounds == 0) EXPECT_TRUE(p.yTicks.empty()) << "the axes alone";
        if (c.rounds == 15 && !p.lines.empty()) {
            EXPECT_EQ(p.lines[0][0], 170);
            EXPECT_EQ(p.lines[0][2], 170 + 22) << "two rounds a tick: 22 pixels a round";
        }
        close();
    }
}

// The vertical scale of each kind of series: the money series take the first step that
// spans the range in ten ticks (and go on by tens past the table), the cash reserves start
// one step below their least value or below 0, the others count in tenths of their largest
// value, and a largest value below 10 gets a tick per unit.
TEST_F(HistoryGraph, ValuesUpTheAxis) {
    struct Case {
        int32_t series;
        std::vector<int32_t> values;
        std::vector<std::string> labels;  // bottom first
        int32_t spacing;
    };
    const auto steps = [](int64_t from, int64_t step, int32_t n, bool asMoney) {
        std::vector<std::string> v;
        for (int32_t i = 0; i < n; ++i) v.push_back(asMoney ? money(from + step * i) : std::to_string(from + step * i));
        return v;
    };
    for (const Case& c : {Case{Graph::STOCK_PRICES, {7, 3}, steps(0, 1, 8, true), 42},
                          Case{Graph::CASH_FLOW, {480, 0}, steps(0, 50, 11, true), 30},
                          Case{Graph::CASH_FLOW, {500, 0}, steps(0, 100, 11, true), 30},
                          Case{Graph::EXPENSES, {3000000, 0}, steps(0, 1000000, 11, true), 30},
                          Case{Graph::CASH_FLOW, {2147483647, 0}, steps(0, 1000000000, 11, true), 30},
                          Case{Graph::CASH_RESERVES, {480, 20}, steps(-50, 50, 11, true), 30},
                          Case{Graph::CASH_RESERVES, {900, -250}, steps(-500, 500, 11, true), 30},
                          Case{Graph::MARKET_SHARE, {45, 12}, steps(0, 5, 11, false), 30},
                          Case{Graph::NUM_DEPTS, {0, 0}, {"0"}, 30}}) {
        SCOPED_TRACE(testing::Message() << "series " << c.series << " max " << c.values[0]);
        QLZStateProbe::history(state()).clear();
        addRound(c.series, c.values);
        addRound(c.series, c.values);
        open();
        if (c.series != Graph::CASH_FLOW) press("GT" + std::to_string(c.series));
        const Plot p = plot();
        EXPECT_EQ(p.yLabels, c.labels);
        ASSERT_EQ(p.yTicks.size(), c.labels.size());
        if (p.yTicks.size() > 1) EXPECT_EQ(p.yTicks[0] - p.yTicks[1], c.spacing);
        EXPECT_EQ(p.yTicks.front(), Graph::PLOT_Y + (static_cast<int32_t>(c.labels.size()) - 1) * c.spacing);
        EXPECT_EQ(p.yTicks.back(), Graph::PLOT_Y) << "the top tick";
        press("GT0");
        close();
    }
}

// Lines: a point's height is its value's share of the scale; the reserves' zero level lies
// one step above the axis's foot. Statistics shorter than the seats drawn count 0 for the
// missing seats; a round without arrays counts 0 throughout.
TEST_F(HistoryGraph, LinesAndMissingStatistics) {
    addRound(Graph::CASH_RESERVES, {0, 450});
    addRound(Graph::CASH_RESERVES, {100, 450});
    QLZStateProbe::history(state())[1]->mCashReserves = std::make_shared<platform::IntArray>(1);
    (*QLZStateProbe::history(state())[1]->mCashReserves)[0] = 100;
    QLZStateProbe::history(state()).push_back(std::make_shared<GlobalHistoryItem>());
    open();
    press("GT1");
    const Plot p = plot();
    // Step 50 from -50: the zero level 30 pixels above the foot at 485.
    ASSERT_EQ(p.lines.size(), 2u * static_cast<size_t>(seats));
    EXPECT_EQ(p.lines[0], (std::array<int32_t, 4>{170, 455, 370, 395})) << "seat 0: 0 then 100";
    EXPECT_EQ(p.lines[1], (std::array<int32_t, 4>{170, 185, 370, 455})) << "seat 1: 450, then missing";
    EXPECT_EQ(p.lines[seats], (std::array<int32_t, 4>{370, 395, 570, 455})) << "a round without arrays";
    EXPECT_EQ(button("SP 1")->getMainText(), state().getCorpTicker(1) + " " + money(0));
}

// The series buttons change the title, the scale and the player buttons' values; the button
// of the series shown changes nothing. A player button hides and shows that player's line
// and stays as it was when the graph is closed and opened again, as does the series. CLOSE
// gives the board back.
TEST_F(HistoryGraph, SeriesAndPlayersStayBetweenShowings) {
    for (int32_t r = 0; r < 3; ++r) {
        auto item = std::make_shared<GlobalHistoryItem>(6);
        for (int32_t p = 0; p < 6; ++p) {
            (*item->mCashFlow)[p] = 1000 * (p + 1);
            (*item->mStockPrices)[p] = 10 + p + r;
        }
        QLZStateProbe::history(state()).push_back(item);
    }
    open();
    EXPECT_FALSE(game->boundChild("BOARD")->getAttribute(VComponent::VISIBLE));
    const auto text = [](int32_t id) { return vrk::ge::util::StrMgr::get(id).value_or(""); };
    EXPECT_EQ(title(), text(vrk::ge::id::StringID::CR_INCOME));
    EXPECT_EQ(button("SP 0")->getMainText(), state().getCorpTicker(0) + " " + money(1000));
    const size_t allLines = plot().lines.size();

    press("GT0");
    EXPECT_EQ(graph->getGraphView(), Graph::CASH_FLOW);
    EXPECT_EQ(plot().lines.size(), allLines);
    press("GT5");
    EXPECT_EQ(title(), text(vrk::ge::id::StringID::CR_STOCK));
    EXPECT_EQ(button("SP 1")->getMainText(), state().getCorpTicker(1) + " " + money(13));

    press("SP 1");
    EXPECT_FALSE(graph->isShown(1));
    EXPECT_EQ(button("SP 1")->getState(), 0);
    EXPECT_EQ(plot().lines.size(), allLines - 2);
    close();
    EXPECT_FALSE(graph->getAttribute(VComponent::VISIBLE));
    EXPECT_TRUE(game->boundChild("BOARD")->getAttribute(VComponent::VISIBLE));

    open();
    EXPECT_EQ(graph->getGraphView(), Graph::STOCK_PRICES);
    EXPECT_EQ(title(), text(vrk::ge::id::StringID::CR_STOCK));
    EXPECT_FALSE(graph->isShown(1));
    EXPECT_EQ(button("SP 1")->getState(), 0);
    press("SP 1");
    EXPECT_TRUE(graph->isShown(1));
    EXPECT_EQ(plot().lines.size(), allLines);
}

// In the sweep-up scenario the last seat has no button and no line.
TEST_F(HistoryGraph, SweepUpLeavesOutTheLastSeat) {
    Mgr::getSessionMgr()->putParameter("scenario", 2);
    addRound(Graph::CASH_FLOW, {100, 200, 300, 400, 500, 600});
    addRound(Graph::CASH_FLOW, {100, 200, 300, 400, 500, 600});
    open();
    EXPECT_EQ(graph->getNumPlayers(), seats - 1);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(button("SP " + std::to_string(i))->getAttribute(VComponent::VISIBLE), i < seats - 1) << i;
    EXPECT_EQ(plot().lines.size(), static_cast<size_t>(seats - 1));
}

// The cash reserves of four players over six rounds, one of them in debt and one hidden.
TEST_F(HistoryGraph, Picture) {
    const std::vector<std::vector<int32_t>> reserves{{5000, 4000, 3000, 2000},  {6500, 3500, 2500, 1500},
                                                     {8000, 2500, 3500, -500},  {9500, 4000, 5000, -1500},
                                                     {11000, 6000, 4500, -800}, {12500, 7500, 6000, 500}};
    for (const auto& r : reserves) addRound(Graph::CASH_RESERVES, r);
    open();
    press("GT1");
    press("SP 2");
    h.moveTo(10, 10);
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/history_graph.png"));
}
