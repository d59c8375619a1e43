#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge {
class GlobalHistoryItem;
class QLZState;
}  // namespace vrk::ge
namespace vrk::ge::gui {
class ImageMgr;
class VButton;
class VRKImage;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

// "GRAPH", the history graph: one line per player of one of six round statistics (income,
// cash, expenses, market share, departments, stock price) over every round played, in a
// 400 x 300 plot whose corner is at (170, 185) of the screen. The title buttons "GT..."
// (value: the series) choose the statistic; the player buttons "SP 0" .. "SP 5" (value: the
// seat) show or hide that player's line and carry his ticker and last round's value; CLOSE
// hides the graph and hands a VISIBLE_ON to the screen that opened it (its came-from
// receiver). The series shown and the players shown stay from one showing to the next;
// everything else is read again at each showing, and the graph does not follow new rounds
// while it is shown.
//
// The statistics are read with care: a round without a record, an array missing or shorter
// than the seats drawn gives 0 for what it lacks; no round at all draws the axes alone. The
// money axes take the first step of INCREMENTS that spans the range in ten ticks, and past
// the table's last step go on by tens (1,000,000, 10,000,000 ...), so a step is always
// found; the plot's products are computed in 64 bits.
//
// Threads: as every screen: events and drawing under the display buffer's graphics lock.
class Graph : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.Graph")
    static constexpr const char* CNAME = "Graph";
    static constexpr bool DB = false;
    static constexpr int32_t X_START = 70;
    static constexpr int32_t Y_START = 104;
    // The series.
    static constexpr int32_t CASH_FLOW = 0;
    static constexpr int32_t CASH_RESERVES = 1;
    static constexpr int32_t EXPENSES = 2;
    static constexpr int32_t MARKET_SHARE = 3;
    static constexpr int32_t NUM_DEPTS = 4;
    static constexpr int32_t STOCK_PRICES = 5;
    static constexpr int32_t SERIES = 6;
    // The plot area in pixels and its top-left corner on the screen.
    static constexpr int32_t WIDTH = 400;
    static constexpr int32_t HEIGHT = 300;
    static constexpr int32_t PLOT_X = 170;
    static constexpr int32_t PLOT_Y = 185;
    // Player buttons and lines: one per seat.
    static constexpr int32_t SEATS = 6;
    // The candidate steps of the money axes.
    static constexpr std::array<int32_t, 16> INCREMENTS = {50,   100,   500,   1000,  1500,  2000,  2500,  3000,
                                                           4000, 5000,  10000, 15000, 20000, 30000, 50000, 100000};

    // A vertical scale: the index of the top tick, pixels and value between ticks, and the
    // value of the axis's foot.
    struct YScale {
        int32_t tickEnd = 0;
        int32_t drawIncr = 0;
        int32_t increment = 0;
        int64_t base = 0;
    };
    // The vertical scale of a series with that largest value and least cash reserve (at
    // most 0).
    static YScale yScale(int32_t series, int32_t maxValue, int32_t minCash);

    using gui::VContainer::init;
    // The container's init; series 0, every player shown.
    bool init() override;
    // COMPONENT_SELECT while shown: CLOSE, "GT..." (a series), "SP..." (a player). False
    // unless the container consumed the event.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The shade, the frame, the plates and the plot.
    void drawPostViewable(gui::VRK2D& g) override;
    // The title, the statistics, the horizontal scale, the frame pictures and the buttons.
    void doVisibleSetup() override;

    int32_t getGraphView() const { return mGraphView; }
    bool isShown(int32_t seat) const;
    int32_t getNumPlayers() const { return mNumPlayers; }

private:
    // The largest value of each series and the least cash reserve over every round and
    // drawn player; the last round's values.
    void computeValues();
    void setXScale();
    // The six player buttons: the drawn players' shown with their ticker and colour, down
    // while their line is shown; the others hidden.
    void initButtons();
    // Each drawn player's button: ticker, a blank and last round's value of the series.
    void setButtonText();
    void drawGraph(gui::VRK2D& g, int32_t x, int32_t y);
    void drawFrame(gui::VRK2D& g);
    // The value of the series for the seat in the round's record; 0 for what is missing.
    static int32_t valueOf(const GlobalHistoryItem* item, int32_t series, int32_t seat);
    const GlobalHistoryItem* round(int32_t r) const;
    // A label of the series' axis or button: money for the money series and the stock
    // price, a plain number for the market share and the departments.
    static std::string label(int32_t series, int64_t value);

    QLZState* mQLZState = nullptr;
    std::vector<std::shared_ptr<GlobalHistoryItem>> mHistoryInfo;
    int32_t mGraphView = 0;
    int32_t mSize = 0;
    int32_t mXTickEnd = 0;
    int32_t mYTickEnd = 0;
    int32_t mXDrawIncr = 0;
    int32_t mYDrawIncr = 0;
    int32_t mXIncrement = 1;
    int32_t mYIncrement = 1;
    int32_t mNumPlayers = 0;
    std::array<int32_t, SERIES> mMaxValues{};
    std::array<std::array<int32_t, SEATS>, SERIES> mLastValues{};
    int32_t mMinCashValue = 0;
    std::array<bool, SEATS> mShowPlayer{};
    bool mInitButtons = false;
    std::array<std::shared_ptr<gui::VButton>, SEATS> mButtons;
    gui::ImageMgr* mImageMgr = nullptr;
    gui::VRKImage* mUR = nullptr;
    gui::VRKImage* mLR = nullptr;
    gui::VRKImage* mRB = nullptr;
    gui::VRKImage* mBB = nullptr;
    gui::VRKImage* mUB = nullptr;
    gui::VRKImage* mLB = nullptr;
    gui::VRKImage* mLL = nullptr;
    gui::VRKImage* mUL = nullptr;
};

}  // namespace vrk::ge::screens
