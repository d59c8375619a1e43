/*
 * Plots the recorded rounds as one coloured line per seat and handles the buttons that choose what
 * is plotted. Each showing runs doVisibleSetup(), which takes the history list and derives the
 * maxima, the last values, the horizontal scale and the button texts from it. Drawing reads those
 * members and computes just the vertical scale anew, so a click has only to change a member and
 * request a redraw. Record values are read through round() and valueOf(), which turn whatever is
 * absent into 0.
 */
#include "vrk/ge/screens/Graph.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

#include "platform/Collections.h"
#include "vrk/ge/GlobalHistoryItem.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Attributes.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(Graph);

using event::UIEvent;
using gui::Attributes;
using gui::MFD;
using id::FontID;
using id::GameColorID;
using id::ImageID;

namespace {

// The title of each series, which is also its column title in the corporation report.
constexpr std::array<int32_t, Graph::SERIES> SERIES_TITLES = {id::StringID::CR_INCOME,  id::StringID::CR_CASH,
                                                              id::StringID::CR_EXPENSES, id::StringID::CR_MARKET,
                                                              id::StringID::CR_DEPTS,   id::StringID::CR_STOCK};
// The scenario whose last seat draws no line.
constexpr int32_t SWEEP_UP = 2;
// Steps past INCREMENTS: ten times the last, and so on. The last one spans any range of
// 32-bit values in ten ticks.
constexpr std::array<int32_t, 4> LARGER_STEPS = {1000000, 10000000, 100000000, 1000000000};

// Narrows a 64-bit coordinate by clamping it to the limits of int32_t. A plain cast would wrap, so
// a point far above the plot could appear below it.
int32_t toPixel(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

// The series and the shown flags are set here and not in doVisibleSetup(), which is why a choice
// outlasts one showing.
bool Graph::init() {
    if (!VContainer::init()) return false;
    mImageMgr = Mgr::getImageMgr();
    mGraphView = CASH_FLOW;
    mMaxValues.fill(0);
    mShowPlayer.fill(true);
    mButtons.fill(nullptr);
    for (auto& series : mLastValues) series.fill(0);
    mInitButtons = false;
    return true;
}

bool Graph::isShown(int32_t seat) const {
    return seat >= 0 && seat < SEATS && mShowPlayer[static_cast<size_t>(seat)];
}

// ---- Showing -----------------------------------------------------------------------------------

void Graph::doVisibleSetup() {
    // The order matters: the player count and history must be in place before computeValues(), the
    // round count before setXScale(), and the last values before setButtonText(). An exception is
    // logged and ends the setup at that point, leaving the later members as they were.
    try {
        sendEventToChild("GRAPH TITLE", UIEvent::SET_TEXT, MFD::text(SERIES_TITLES[static_cast<size_t>(mGraphView)]));
        mQLZState = QLZState::current();
        const PlayerMgr* players = Mgr::getPlayerMgr();
        SessionMgr* session = Mgr::getSessionMgr();
        mNumPlayers = players ? players->getNumPlayers() : 0;
        // With no player manager the count is 0 and this takes it to -1; the clamp brings it back
        // to 0. Its upper bound keeps the loops over drawn players inside the seat-sized arrays.
        if (session && session->getParameterInt("scenario") == SWEEP_UP) --mNumPlayers;
        mNumPlayers = std::clamp(mNumPlayers, 0, SEATS);
        mHistoryInfo = mQLZState ? mQLZState->getHistoryInfo() : std::vector<std::shared_ptr<GlobalHistoryItem>>();
        mSize = static_cast<int32_t>(mHistoryInfo.size());
        computeValues();
        setXScale();
        mImageMgr = Mgr::getImageMgr();
        const auto image = [this](int32_t id) { return mImageMgr ? mImageMgr->getImage(id) : nullptr; };
        mUR = image(ImageID::DLG_GEN_UR);
        mLR = image(ImageID::DLG_GEN_LR);
        mRB = image(ImageID::DLG_GEN_RB);
        mBB = image(ImageID::DLG_GEN_BB);
        mUB = image(ImageID::DLG_GEN_UB);
        mLB = image(ImageID::DLG_GEN_LB);
        mLL = image(ImageID::DLG_GEN_LL);
        mUL = image(ImageID::DLG_GEN_UL);
        initButtons();
        setButtonText();
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("doVisibleSetup() ") + ex.what(), 0);
    }
}

const GlobalHistoryItem* Graph::round(int32_t r) const {
    return r >= 0 && r < mSize ? mHistoryInfo[static_cast<size_t>(r)].get() : nullptr;
}

int32_t Graph::valueOf(const GlobalHistoryItem* item, int32_t series, int32_t seat) {
    if (!item) return 0;
    // Indexed by the series number, so the order must follow the constants CASH_FLOW to
    // STOCK_PRICES. The table holds addresses, so a lookup copies no shared pointer.
    const std::shared_ptr<platform::IntArray>* arrays[SERIES] = {&item->mCashFlow,   &item->mCashReserves,
                                                                 &item->mExpenses,   &item->mMarketShare,
                                                                 &item->mNumDepts,   &item->mStockPrices};
    const platform::IntArray* values = series >= 0 && series < SERIES ? arrays[series]->get() : nullptr;
    return values && seat >= 0 && seat < values->length() ? (*values)[seat] : 0;
}

// All extremes start at 0, so a maximum is never negative and the cash minimum never positive;
// yScale() relies on that. Cash of -300 and 1200 gives -300 and 1200, while -300 alone leaves the
// maximum at 0.
void Graph::computeValues() {
    mMaxValues.fill(0);
    mMinCashValue = 0;
    for (int32_t r = mSize - 1; r >= 0; --r) {
        for (int32_t p = 0; p < mNumPlayers; ++p) {
            for (int32_t s = 0; s < SERIES; ++s) {
                mMaxValues[static_cast<size_t>(s)] = std::max(mMaxValues[static_cast<size_t>(s)], valueOf(round(r), s, p));
            }
            mMinCashValue = std::min(mMinCashValue, valueOf(round(r), CASH_RESERVES, p));
        }
    }
    // Seats that are not drawn get no value below, so figures of an earlier showing are cleared
    // here. With no rounds the index is -1, round() gives null and the values become 0.
    for (auto& series : mLastValues) series.fill(0);
    for (int32_t s = 0; s < SERIES; ++s) {
        for (int32_t p = 0; p < mNumPlayers; ++p) {
            mLastValues[static_cast<size_t>(s)][static_cast<size_t>(p)] = valueOf(round(mSize - 1), s, p);
        }
    }
}

void Graph::setXScale() {
    // Up to nine rounds get a tick each: five rounds lie 400 / 4 = 100 pixels apart, which puts
    // the last on the right end.
    if (mSize < 10) {
        mXTickEnd = mSize;
        mXIncrement = 1;
        // One round (or none) has no second round to space the ticks by.
        mXDrawIncr = mSize > 1 ? WIDTH / (mSize - 1) : WIDTH;
    } else {
        // From ten rounds on there are ten ticks, each standing for a tenth of the rounds, rounded
        // up. For 25 rounds that is (25 + 9) / 10 = 3, so the labels run 1, 4, 7 and on to 28.
        mXTickEnd = 10;
        mXIncrement = (mSize + 9) / 10;
        mXDrawIncr = 44;
    }
}

void Graph::initButtons() {
    for (int32_t i = 0; i < SEATS; ++i) {
        if (!mInitButtons) {
            mButtons[static_cast<size_t>(i)] =
                std::dynamic_pointer_cast<gui::VButton>(getComponent("SP " + std::to_string(i)));
        }
        gui::VButton* button = mButtons[static_cast<size_t>(i)].get();
        if (!button) continue;
        const bool drawn = i < mNumPlayers;
        button->setAttribute(Attributes::VISIBLE, drawn);
        if (!drawn) continue;
        button->setMainText(mQLZState ? mQLZState->getCorpTicker(i) : std::string());
        const platform::Color& colour = MFD::color(mQLZState ? mQLZState->getSkin(i) : GameColorID::WHITE);
        button->setTextColor(colour);
        button->setPressedColor(colour);
        button->setState(isShown(i) ? 1 : 0);
    }
}

void Graph::setButtonText() {
    for (int32_t i = 0; i < mNumPlayers; ++i) {
        gui::VButton* button = mButtons[static_cast<size_t>(i)].get();
        if (!button) continue;
        const int32_t last = mLastValues[static_cast<size_t>(mGraphView)][static_cast<size_t>(i)];
        button->setMainText((mQLZState ? mQLZState->getCorpTicker(i) : std::string()) + " " + label(mGraphView, last));
        button->resize();
        button->addUpdateRegion();
    }
}

std::string Graph::label(int32_t series, int64_t value) {
    return series == MARKET_SHARE || series == NUM_DEPTS ? std::to_string(value) : VCGame::mDF.format(value);
}

// ---- Events ------------------------------------------------------------------------------------

bool Graph::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui || ui->getID() != UIEvent::COMPONENT_SELECT || !getAttribute(Attributes::VISIBLE)) return false;
    const auto* source = dynamic_cast<const gui::VComponent*>(ui->getSource());
    // Without a component or an id this is empty and matches no branch, so the branches that use
    // source have a non-null pointer.
    const std::string id = source ? source->getID().value_or("") : "";
    auto keep = self();
    if (id == "CLOSE") {
        ShellScreens::returnToCameFrom(*this);
    } else if (id.starts_with("GT")) {
        const int32_t series = source->getValue();
        if (series != mGraphView && series >= 0 && series < SERIES) {
            mGraphView = series;
            sendEventToChild("GRAPH TITLE", UIEvent::SET_TEXT, MFD::text(SERIES_TITLES[static_cast<size_t>(series)]));
            setButtonText();
            addUpdateRegion();
        }
    } else if (id.starts_with("SP")) {
        const int32_t seat = source->getValue();
        if (seat >= 0 && seat < SEATS) {
            // The flag affects the line alone. The maxima include hidden seats, so the scale stays
            // put when a line goes or comes back.
            mShowPlayer[static_cast<size_t>(seat)] = !mShowPlayer[static_cast<size_t>(seat)];
            addUpdateRegion();
        }
    }
    return false;
}

// ---- Drawing -----------------------------------------------------------------------------------

void Graph::drawPostViewable(gui::VRK2D& g) {
    try {
        // Opacity 50 is meant for the shade only; it goes back to 100 before the frame, plates and
        // plot are drawn.
        g.setColor(MFD::color(GameColorID::BLACK));
        g.setOpacity(50);
        g.fillRect(94, 136, 528, 392);
        g.setOpacity(100);
        drawFrame(g);
        g.drawImage(ImageID::SHELL_GRAPH_PC, 637, 122);
        g.drawImage(ImageID::SCENARIO_SMALL_SLOT, 649, 562);
        drawGraph(g, PLOT_X, PLOT_Y);
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("drawPostViewable() ") + ex.what(), 0);
    }
}

void Graph::drawFrame(gui::VRK2D& g) {
    // The border pieces repeat every 50 pixels; the corners close the frame whose outer edges
    // are x 76 to 643 and y 114 to 552, each set into its corner whatever its size.
    constexpr int32_t left = 76, top = 114, right = 643, bottom = 552;
    for (int32_t k = 0; k <= 8; ++k) {
        if (mUB) g.drawImage(mUB, 120 + 50 * k, top);
        if (mBB) g.drawImage(mBB, 120 + 50 * k, bottom - mBB->getHeight());
    }
    for (int32_t k = 0; k <= 6; ++k) {
        if (mRB) g.drawImage(mRB, right - mRB->getWidth(), 150 + 50 * k);
        if (mLB) g.drawImage(mLB, left, 150 + 50 * k);
    }
    // The corners come after the edges, so they cover the ends of the repeated pieces wherever the
    // two overlap.
    if (mUL) g.drawImage(mUL, left, top);
    if (mUR) g.drawImage(mUR, right - mUR->getWidth(), top);
    if (mLR) g.drawImage(mLR, right - mLR->getWidth(), bottom - mLR->getHeight());
    if (mLL) g.drawImage(mLL, left, bottom - mLL->getHeight());
}

Graph::YScale Graph::yScale(int32_t series, int32_t maxValue, int32_t minCash) {
    YScale scale;
    scale.drawIncr = 30;
    scale.tickEnd = 10;
    const int64_t maxV = maxValue;
    if (series == CASH_FLOW || series == CASH_RESERVES || series == EXPENSES) {
        const int64_t lowest = series == EXPENSES ? 0 : std::min(minCash, 0);
        const auto fits = [&](int64_t step) {
            // Rounds the maximum up to a multiple of the step, moving an exact multiple on by a
            // whole step. For a maximum of 500 without debt, step 50 gives 550 / 50 = 11 and
            // fails, while step 100 gives 600 / 100 = 6 and is taken.
            int64_t range = maxV + step - maxV % step;
            if (lowest < 0) range += step - lowest - lowest % step;
            return range / step <= scale.tickEnd;
        };
        scale.increment = LARGER_STEPS.back();
        bool found = false;
        for (int32_t step : INCREMENTS) {
            if (fits(step)) {
                scale.increment = step;
                found = true;
                break;
            }
        }
        for (size_t i = 0; !found && i < LARGER_STEPS.size(); ++i) {
            if (fits(LARGER_STEPS[i])) {
                scale.increment = LARGER_STEPS[i];
                found = true;
            }
        }
        // Division truncates toward zero, so one more step is taken off to put the foot below the
        // lowest cash. A minimum of -500 and a maximum of 2300 lead to step 500 and a foot of (-1
        // - 1) * 500 = -1000.
        if (series == CASH_RESERVES) scale.base = (lowest / scale.increment - 1) * scale.increment;
    } else {
        // A tenth of the maximum, rounded up: 47 gives (47 + 9) / 10 = 5, so the ten ticks reach
        // 50.
        scale.increment = static_cast<int32_t>((maxV + 9) / 10);
    }
    // A count below ten gets one tick per unit: 7 departments give 7 steps of 300 / 7 = 42 pixels.
    // For 0 the division must be skipped.
    if (maxV < 10) {
        scale.tickEnd = static_cast<int32_t>(maxV);
        if (maxV != 0) scale.drawIncr = static_cast<int32_t>(HEIGHT / maxV);
    }
    // A count series with a maximum of 0 arrives here with (0 + 9) / 10 = 0, and drawGraph()
    // divides by the step.
    if (scale.increment == 0) scale.increment = 1;
    return scale;
}

void Graph::drawGraph(gui::VRK2D& g, int32_t x, int32_t y) {
    gui::VRKFont* font = MFD::font(FontID::ARIAL_14);
    g.setFont(font);
    g.setColor(MFD::color(GameColorID::SHELL_TEXT));
    g.drawLine(x, y, x, y + HEIGHT);
    g.drawLine(x, y + HEIGHT, x + WIDTH, y + HEIGHT);
    // Without a round there is nothing to scale or plot.
    if (mSize == 0) return;

    const YScale scale = yScale(mGraphView, mMaxValues[static_cast<size_t>(mGraphView)], mMinCashValue);
    mYTickEnd = scale.tickEnd;
    mYDrawIncr = scale.drawIncr;
    mYIncrement = scale.increment;
    // Screen y grows downwards, so t counts from the top and the value from the foot. With foot
    // -1000 and step 500, t = 10 is labelled -1000 and t = 0 is labelled 4000.
    for (int32_t t = mYTickEnd; t >= 0; --t) {
        const int32_t yy = y + t * mYDrawIncr;
        g.drawLine(x - 5, yy, x + 5, yy);
        const std::string text = label(mGraphView, scale.base + int64_t(mYIncrement) * (mYTickEnd - t));
        g.drawString(text, x - 10 - MFD::widthOf(font, text), yy + 5);
    }
    const int32_t fontHeight = font ? font->getHeight() : 0;
    for (int32_t i = 0; i < mXTickEnd; ++i) {
        const int32_t xx = x + i * mXDrawIncr;
        g.drawLine(xx, y + 295, xx, y + 305);
        const std::string text = std::to_string(i * mXIncrement + 1);
        g.drawString(text, xx - MFD::widthOf(font, text) / 2, y + 307 + fontHeight);
    }

    // Multiplying before dividing keeps points between the ticks: at 3 rounds per tick, round
    // index 4 lies at 4 * 44 / 3 = 58 pixels, where dividing first would give 44.
    const auto px = [&](int64_t r) { return toPixel(x + r * mXDrawIncr / mXIncrement); };
    // The lift raises the zero line when the axis foot is below zero. With foot -1000, step 500
    // and 30 pixels per step it is 60, so cash of 0 is drawn at y + 240 and 2300 at y + 102.
    const int64_t lift = mGraphView == CASH_RESERVES ? -scale.base * mYDrawIncr / mYIncrement : 0;
    const auto py = [&](int64_t v) { return toPixel(y + HEIGHT - lift - v * mYDrawIncr / mYIncrement); };
    // Each segment joins a round to the next, so a single round shows the scales without a line.
    for (int32_t r = 0; r + 1 < mSize; ++r) {
        for (int32_t p = 0; p < mNumPlayers; ++p) {
            if (!isShown(p)) continue;
            g.setColor(MFD::color(mQLZState ? mQLZState->getSkin(p) : GameColorID::WHITE));
            g.drawLine(px(r), py(valueOf(round(r), mGraphView, p)), px(r + 1),
                       py(valueOf(round(r + 1), mGraphView, p)));
        }
    }
}

}  // namespace vrk::ge::screens
