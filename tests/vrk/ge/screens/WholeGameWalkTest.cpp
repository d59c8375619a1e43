// A whole single-player game played by hand, from the main menu to the game-over screen:
// companies placed with the mouse, orders entered through the orders screen and the order
// editor (the amounts of corporate PR and of an executive's training set by dragging the
// editor's slider), a prospect hired through the hiring dialog, a deal offered to a computer
// seat, the corporation report and its graph read, the auctions bid on, the rounds submitted
// through the turn summary, the automatic save and the headlines of each round, and the
// game saved and loaded through the escape menu and the load and save screen on the way;
// then the saved game loaded from the menu and left for a new game, and the tutorial's
// first round played, all as real input through the display.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameWalkFixture.h"
#include "platform/Value.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/screens/BiddingScreen.h"
#include "vrk/ge/screens/DealList.h"
#include "vrk/ge/screens/HireProspectScreen.h"
#include "vrk/ge/screens/OrdersScreen.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::QLZPhases;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;
using vrk::ge::screens::LoadSaveGame;
using walktest::Bytes;
using vrk::ge::screens::ScreenActions;
using vrk::ge::screens::VCGame;
namespace fs = std::filesystem;

class WholeGameWalk : public walktest::GameWalkTest {
protected:
    WholeGameWalk() : walktest::GameWalkTest({"-autosave", "true"}) {}

    bool open(const std::string& id) {
        const auto w = h.widget(id);
        return w && w->getAttribute(VComponent::VISIBLE);
    }
    // A click on the widget of that ID inside the named child of the game screen (several
    // panels have a CANCEL or a CLOSE).
    bool clickWithin(const std::string& holder, const std::string& id) {
        const auto c = std::dynamic_pointer_cast<VContainer>(h.widget(holder));
        const auto w = c ? inTree(*c, id) : nullptr;
        if (!w || !w->getAttribute(VComponent::VISIBLE | VComponent::ENABLED)) {
            ADD_FAILURE() << "no " << id << " to click in " << holder;
            return false;
        }
        h.click(w->getX() + w->getWidth() / 2, w->getY() + w->getHeight() / 2);
        h.run(100);
        return true;
    }
    // What opens over the board at the start of a round from the second: the automatic save
    // (saved or skipped), then the headlines, which hand over to the last round's results.
    void readTheNews(bool autosave) {
        ASSERT_TRUE(open("AUTO SAVE")) << "round " << round();
        if (round() == 2) h.snapshot("autosave");
        ASSERT_TRUE(h.click(autosave ? "AUTO SAVE:OK" : "AUTO SAVE:CANCEL"));
        h.run(100);
        ASSERT_FALSE(open("AUTO SAVE"));
        ASSERT_TRUE(open("HEADLINES"));
        if (round() == 2) h.snapshot("headlines");
        ASSERT_TRUE(clickWithin("HEADLINES", "CLOSE"));
        if (open("EXEC SUMMARY")) ASSERT_TRUE(h.click("EXEC SUMMARY:CLOSE"));
        h.run(100);
    }
    // The turn summary opened from the board, and its SUBMIT.
    void submitThroughTheSummary() {
        ASSERT_TRUE(h.click("SUMMARY"));
        h.run(100);
        ASSERT_TRUE(open("EXEC SUMMARY"));
        if (round() == 1) h.snapshot("turn_summary");
        ASSERT_TRUE(h.click("EXEC SUMMARY:SUBMIT"));
        h.run(200);
    }
    // An order of the corporate category for the headquarters' executive: a department of
    // the kind built in the company, picked on the board, confirmed in the bottom bar.
    void buildADepartment(int32_t index, const vrk::ge::Company* in) {
        const auto layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(game()->getComponent("COMPANY LAYER"));
        const auto hq = layer->getCEOBuilding(me());
        ASSERT_NE(hq, nullptr);
        ASSERT_TRUE(h.click(*hq->getID()));
        h.run(100);
        ASSERT_TRUE(clickWithin("BOTTOM", "ORDERS"));
        ASSERT_TRUE(open("ORDERS SCREEN"));
        ASSERT_TRUE(clickWithin("ORDERS SCREEN", "CAT_0"));
        h.snapshot("orders_screen");
        ASSERT_TRUE(clickWithin("ORDERS SCREEN", "ORDER_CORPORATE_" + std::to_string(index)));
        ASSERT_TRUE(open("SINGLE ORDER"));
        const auto target = layer->getBuilding(in);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(h.click(*target->getID()));
        h.run(100);
        h.snapshot("order_editor");
        const int32_t before = game()->getOrderSet()->getNumOrders();
        ASSERT_TRUE(clickWithin("BOTTOM", "CONFIRM"));
        EXPECT_EQ(game()->getOrderSet()->getNumOrders(), before + 1);
        EXPECT_FALSE(open("SINGLE ORDER"));
    }
    std::shared_ptr<VComponent> own(const std::string& holder, const std::string& id) {
        const auto c = std::dynamic_pointer_cast<VContainer>(h.widget(holder));
        const auto w = c ? inTree(*c, id) : nullptr;
        return w && w->getAttribute(VComponent::VISIBLE | VComponent::ENABLED) ? w : nullptr;
    }
    void clickOn(const std::shared_ptr<VComponent>& w) {
        h.click(w->getX() + w->getWidth() / 2, w->getY() + w->getHeight() / 2);
        h.run(100);
    }
    // The orders screen of the headquarters' executive; false when he has no orders left.
    bool openOrders() {
        const auto layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(game()->getComponent("COMPANY LAYER"));
        const auto hq = layer ? layer->getCEOBuilding(me()) : nullptr;
        if (!hq) return false;
        h.click(*hq->getID());
        h.run(100);
        const auto orders = own("BOTTOM", "ORDERS");
        if (!orders) return false;
        clickOn(orders);
        return open("ORDERS SCREEN");
    }
    // An order of the category given with the mouse as a player finds one: each order of the
    // category that the orders screen enables is opened in the editor, and the picks are
    // tried in turn (each of the player's buildings, then each department of the bar after
    // it; a refusal's message box closed) until CONFIRM is enabled. The acquisition and
    // legal orders name a rival company as their target: their second building pick tries
    // the rivals' buildings too. True when the order set took an order; the editor is
    // cancelled for an order that no pick completes.
    // Only the orders of the category from first to last are tried.
    bool giveOrderOf(int32_t category, int32_t first = 0, int32_t last = 19) {
        const std::string word = vrk::ge::screens::OrdersScreen::WORDS[static_cast<size_t>(category)];
        mTargets.clear();
        if (category == vrk::ge::OrderConstants::ACQUISITIONS || category == vrk::ge::OrderConstants::LEGAL) {
            for (int32_t s = 0; s < Mgr::getPlayerMgr()->getNumPlayers(); ++s) {
                const vrk::ge::Corporation* rival = s == me() ? nullptr : ScreenActions::state().getCorp(s);
                if (!rival) continue;
                const std::vector<vrk::ge::Company*> theirs = rival->getCompanies();
                mTargets.insert(mTargets.end(), theirs.begin(), theirs.end());
            }
        }
        for (int32_t i = first; i <= last; ++i) {
            if (!openOrders()) return false;
            const auto cat = own("ORDERS SCREEN", "CAT_" + std::to_string(category));
            if (!cat) break;
            clickOn(cat);
            const auto button = own("ORDERS SCREEN", "ORDER_" + word + std::to_string(i));
            if (!button) continue;
            clickOn(button);
            if (!open("SINGLE ORDER")) continue;
            if (tryPicks(game()->getOrderSet()->getNumOrders(), 0)) return true;
            if (const auto cancel = own("BOTTOM", "CANCEL")) clickOn(cancel);
            if (open("ORDERS SCREEN")) {
                if (const auto back = own("ORDERS SCREEN", "CANCEL")) clickOn(back);
            }
        }
        if (open("ORDERS SCREEN")) {
            if (const auto back = own("ORDERS SCREEN", "CANCEL")) clickOn(back);
        }
        return false;
    }
    // Whether CONFIRM, once enabled, added the order. While an order is given with its
    // slider set, an editor whose slider cannot move is not confirmed.
    bool confirmed(int32_t before) {
        const auto confirm = own("BOTTOM", "CONFIRM");
        if (!confirm) return false;
        if (mSetTheSlider && (mSliderSet = dragTheEditorSlider()) < 0) return false;
        clickOn(confirm);
        return game()->getOrderSet()->getNumOrders() > before;
    }
    // The order editor's slider dragged by its thumb with the mouse, one step along its track
    // (the least that costs more): the value it then shows, or -1 when it shows no slider or
    // one that cannot move from its first value.
    int32_t dragTheEditorSlider() {
        const auto editor = std::dynamic_pointer_cast<VContainer>(h.widget("SINGLE ORDER"));
        const auto slider =
            std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(editor ? inTree(*editor, "SLIDER") : nullptr);
        if (!slider || !slider->getAttribute(VComponent::VISIBLE)) return -1;
        const auto thumb = slider->getThumb();
        if (!thumb || slider->getEndRange() <= slider->getStartRange()) return -1;
        const int32_t x = thumb->getX() + thumb->getWidth() / 2;
        const int32_t y = thumb->getY() + thumb->getHeight() / 2;
        const int32_t steps = slider->getEndRange() - slider->getStartRange();
        const int32_t step = (slider->getWidth() - thumb->getWidth()) / steps;
        h.drag(x, y, x + step, y);
        h.run(100);
        if (slider->getValue() == slider->getStartRange()) return -1;
        h.snapshot("order_slider_" + std::to_string(game()->getCurrentOrder()));
        return slider->getValue();
    }
    // The order at that index of the category given with its slider set by dragging: true
    // when the order set took it carrying the amount the slider showed (its parameter of
    // that name).
    bool giveWithTheSlider(int32_t category, int32_t index, const char* amount) {
        mSetTheSlider = true;
        mSliderSet = -1;
        const bool given = giveOrderOf(category, index, index);
        mSetTheSlider = false;
        if (!given) return false;
        const auto set = game()->getOrderSet();
        const auto order = set->getOrderAt(set->getNumOrders() - 1);
        EXPECT_EQ(order->mParams->getWithKey(platform::Value(amount)).asInt(), mSliderSet) << amount;
        return true;
    }
    // Whether an order is being given with its slider set, and the value it was set to.
    bool mSetTheSlider = false;
    int32_t mSliderSet = -1;
    // The picks of an open editor, a building then a department, up to two of each.
    bool tryPicks(int32_t before, int32_t depth) {
        if (depth == 4 || !open("SINGLE ORDER")) return false;
        const auto layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(game()->getComponent("COMPANY LAYER"));
        if (depth % 2 == 0) {
            std::vector<vrk::ge::Company*> picks = mine();
            if (depth > 0) picks.insert(picks.end(), mTargets.begin(), mTargets.end());
            for (vrk::ge::Company* c : picks) {
                const auto b = layer->getBuilding(c);
                if (!b || !open("SINGLE ORDER")) continue;
                h.click(*b->getID());
                h.run(100);
                closeMessageBox();
                if (confirmed(before) || tryPicks(before, depth + 1)) return true;
            }
            return false;
        }
        for (int32_t slot = 0; slot < 6; ++slot) {
            const auto dept = own("BOTTOM", "DEPT " + std::to_string(slot));
            if (!dept || !open("SINGLE ORDER")) continue;
            clickOn(dept);
            closeMessageBox();
            if (chooseAProspect()) return game()->getOrderSet()->getNumOrders() > before || confirmed(before);
            if (confirmed(before) || tryPicks(before, depth + 1)) return true;
        }
        return false;
    }
    // The hiring dialog, where a hiring order's administration department opened it: the
    // first prospect chosen. False when the dialog is not open.
    bool chooseAProspect() {
        const auto hiring = std::dynamic_pointer_cast<VContainer>(game()->getComponent("HIRE PROSPECT"));
        if (!hiring || !hiring->getAttribute(VComponent::VISIBLE)) return false;
        h.snapshot("hiring");
        const auto confirm = inTree(*hiring, "CONFIRM");
        EXPECT_TRUE(confirm && confirm->getAttribute(VComponent::ENABLED));
        if (confirm) clickOn(confirm);
        EXPECT_FALSE(hiring->getAttribute(VComponent::VISIBLE));
        return true;
    }
    // A round's step on the way to hiring a prospect through the personnel orders, each
    // tried again the next round until the headquarters' executive gives it: an
    // administration department without an executive in a company, a personnel department
    // in the headquarters, the search for prospects, then the hire, whose company is kept.
    void stepTowardsAHire() {
        const auto hiring = std::dynamic_pointer_cast<vrk::ge::screens::HireProspectScreen>(game()->getComponent("HIRE PROSPECT"));
        ASSERT_NE(hiring, nullptr);
        const std::vector<vrk::ge::Company*> companies = mine();
        const auto room = std::find_if(companies.begin(), companies.end(), [](auto* c) { return c->canPlaceExec(); });
        if (room == companies.end()) {
            giveOrderOf(0, 3, 3);
        } else if (companies.front()->getNumDepts(vrk::ge::Company::HR) == 0) {
            giveOrderOf(0, 4, 4);
        } else if (!hiring->hasProspectToChoose()) {
            giveOrderOf(4, 0, 0);
        } else if (giveOrderOf(4, 1, 1)) {
            const auto set = game()->getOrderSet();
            const auto order = set->getOrderAt(set->getNumOrders() - 1);
            ASSERT_EQ(order->mOrderNum, vrk::ge::OrderConstants::HIRE_PROSPECT);
            mHiredInto = order->mTargetCompId;
        }
    }
    // The company that a prospect was hired to run; -1 before.
    int32_t mHiredInto = -1;
    // The rival companies that the second building pick of the order being given tries.
    std::vector<vrk::ge::Company*> mTargets;
    // The popup's entry of that value in the panel's menu, picked by clicks.
    void pick(const std::string& panel, const std::string& popup, const std::string& menu, int32_t value) {
        ASSERT_TRUE(clickWithin(panel, popup));
        const auto holder = std::dynamic_pointer_cast<VContainer>(h.widget(panel));
        const auto m = std::dynamic_pointer_cast<VContainer>(inTree(*holder, menu));
        ASSERT_NE(m, nullptr) << menu;
        for (const auto& e : m->getComponents()) {
            if (e->getValue() == value) {
                clickOn(e);
                return;
            }
        }
        FAIL() << "no " << value << " in " << menu;
    }
    // The player offers a computer seat cash for a promise not to be sued, on the deal list
    // and the offer editor; the seat's answer comes back through the rules.
    void makeADeal() {
        int32_t seat = -1;
        for (int32_t s = 0; s < Mgr::getPlayerMgr()->getNumPlayers() && seat < 0; ++s)
            if (s != me() && Mgr::getPlayerMgr()->isAI(s)) seat = s;
        ASSERT_GE(seat, 0);
        ASSERT_TRUE(h.click("DIPLOMACY"));
        h.run(100);
        ASSERT_TRUE(open("DEAL LIST"));
        pick("DEAL LIST", "PLAYER POPUP", vrk::ge::screens::DealList::MENU_ID, seat);
        ASSERT_TRUE(clickWithin("DEAL LIST", "CONFIRM"));
        ASSERT_TRUE(open("DEAL OFFER"));
        pick("DEAL OFFER", "I ACTION POPUP", "ACTION MENU", vrk::ge::Proposal::TRANSFER_CASH);
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(clickWithin("DEAL OFFER", "I NUMBER NEXT"));
        pick("DEAL OFFER", "I TARGET POPUP", "PLAYER MENU", seat);
        pick("DEAL OFFER", "YOU ACTION POPUP", "ACTION MENU", vrk::ge::Proposal::LEGAL_ATTACK);
        ASSERT_TRUE(clickWithin("DEAL OFFER", "YOU AGREE"));
        pick("DEAL OFFER", "YOU TARGET POPUP", "PLAYER MENU", me());
        h.snapshot("deal_offer");
        ASSERT_TRUE(clickWithin("DEAL OFFER", "CONFIRM"));
        const size_t before = ScreenActions::state().getAllContracts().size();
        runUntil([&] { return ScreenActions::state().getAllContracts().size() > before; }, 5000);
        EXPECT_GT(ScreenActions::state().getAllContracts().size(), before) << "the seat took the deal";
    }
    // The corporation report from the bottom bar over the headquarters, then its graph, and
    // the graph's CLOSE back to the board. The report and the graph are looked up as the game
    // screen's own children: the bottom bar and the report hold buttons of the same IDs.
    void readTheReportAndItsGraph() {
        const auto layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(game()->getComponent("COMPANY LAYER"));
        const auto hq = layer->getCEOBuilding(me());
        ASSERT_NE(hq, nullptr);
        ASSERT_TRUE(h.click(*hq->getID()));
        h.run(100);
        ASSERT_TRUE(clickWithin("BOTTOM", "CORP REPORT"));
        const auto report = std::dynamic_pointer_cast<VContainer>(game()->getComponent("CORP REPORT"));
        ASSERT_TRUE(report && report->getAttribute(VComponent::VISIBLE));
        h.snapshot("report");
        const auto graphButton = inTree(*report, "GRAPH");
        ASSERT_NE(graphButton, nullptr);
        clickOn(graphButton);
        h.run(300);
        const auto graph = std::dynamic_pointer_cast<VContainer>(game()->getComponent("GRAPH"));
        ASSERT_TRUE(graph && graph->getAttribute(VComponent::VISIBLE));
        EXPECT_FALSE(report->getAttribute(VComponent::VISIBLE));
        EXPECT_FALSE(board()->getAttribute(VComponent::VISIBLE));
        h.snapshot("graph");
        const auto close = graph->getComponent("CLOSE");
        ASSERT_NE(close, nullptr);
        clickOn(close);
        h.run(300);
        EXPECT_FALSE(graph->getAttribute(VComponent::VISIBLE));
        EXPECT_TRUE(board()->getAttribute(VComponent::VISIBLE));
    }
    // Escape, then the menu's entry. Escape again on the load and save screen opens no menu.
    void fromTheEscapeMenu(const std::string& entry) {
        h.key(SDLK_ESCAPE);
        h.run(100);
        ASSERT_TRUE(open("ESCAPE MENU"));
        ASSERT_TRUE(h.widget("ESCAPE MENU:" + entry)->getAttribute(VComponent::ENABLED)) << entry;
        h.snapshot("escape_menu");
        ASSERT_TRUE(h.click("ESCAPE MENU:" + entry));
        h.run(100);
        ASSERT_EQ(h.visibleScreen(), "LOAD SAVE");
        h.key(SDLK_ESCAPE);
        h.run(100);
        EXPECT_FALSE(open("ESCAPE MENU"));
        ASSERT_EQ(h.visibleScreen(), "LOAD SAVE");
        h.snapshot("load_save_" + entry);
    }
    // The player's preferences before the game: the next skin and the volume dragged to its
    // middle, saved in the options (a name of the player's own would change the game that
    // the walk plays: the rules' name for the corporation takes a throw of the dice). The
    // skin the player takes.
    int32_t setThePreferences() {
        choose("MAIN", "OPTIONS");
        EXPECT_EQ(h.visibleScreen(), "OPTIONS");
        choose("OPTIONS", "SKIN CYCLE");
        const auto slider = std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(screen("OPTIONS")->getComponent("SOUND SLIDER"));
        const auto thumb = slider->getComponent("THUMB");
        h.drag(thumb->getX() + thumb->getWidth() / 2, thumb->getY() + thumb->getHeight() / 2,
               slider->getX() + slider->getWidth() / 2, thumb->getY() + thumb->getHeight() / 2);
        h.run(100);
        choose("OPTIONS", "SAVE");
        EXPECT_EQ(h.visibleScreen(), "MAIN");
        EXPECT_EQ(Mgr::getSessionMgr()->getParameterInt("master_volume"), 5);
        return Mgr::getSessionMgr()->getSkinPreferences()[0];
    }
    // F1 during the orders: the help with all of its text, then its CLOSE.
    void readTheHelp() {
        h.key(SDLK_F1);
        h.run(100);
        ASSERT_TRUE(open("HELP DIALOG"));
        const auto help = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(h.widget("HELP DIALOG:TEXT"));
        EXPECT_NE(help->getText().value_or("").find("Alt+C"), std::string::npos);
        h.snapshot("help");
        ASSERT_TRUE(h.click("HELP DIALOG:CLOSE*"));
        h.run(100);
        EXPECT_FALSE(open("HELP DIALOG"));
    }
    // The load and save screen's slot of the file, then START.
    void startOnSlot(const std::string& file) {
        std::shared_ptr<VComponent> slot;
        for (int32_t i = 0; i < 20 && !slot; ++i) {
            const auto s = h.widget("SLOT" + std::to_string(i));
            if (s && s->getHelpText() == std::optional<std::string>(file)) slot = s;
        }
        ASSERT_NE(slot, nullptr) << file;
        h.click(slot->getX() + slot->getWidth() / 2, slot->getY() + slot->getHeight() / 2);
        h.run(100);
        ASSERT_TRUE(clickWithin("LOAD SAVE", "START"));
        h.run(200);
    }
    // The open message box's OK; false when none is open.
    bool closeMessageBox() {
        const auto dialogs = std::dynamic_pointer_cast<VContainer>(h.widget("DIALOG MGR"));
        for (const auto& c : dialogs->getComponents()) {
            auto* box = dynamic_cast<vrk::ge::gui::VMessageBox*>(c.get());
            if (!box || !box->getAttribute(VComponent::VISIBLE)) continue;
            for (const auto& b : box->getComponents()) {
                if (b->getID().value_or("").ends_with(":OK*")) {
                    h.click(b->getX() + b->getWidth() / 2, b->getY() + b->getHeight() / 2);
                    h.run(100);
                    return true;
                }
            }
        }
        return false;
    }
    // The bidding screen's next step: the bid sent, or the results passed. Each idea bid is
    // set by dragging the slider's thumb; the event sent carries the amount, which the
    // slider keeps within what the corporation can spend, debt included, so that the rules
    // keep it whole; the results show every seat's bid and the winners.
    void bid() {
        const auto bidding = std::dynamic_pointer_cast<vrk::ge::screens::BiddingScreen>(h.widget("BIDDING"));
        if (!bidding || !bidding->getAttribute(VComponent::VISIBLE)) return;
        // The results are in once PROCEED is enabled (the slider itself shows the bid before).
        const auto proceed = inTree(*bidding, "PROCEED");
        if (phase() == QLZPhases::IDEA_RESULTS && mKept >= 0 && proceed &&
            proceed->getAttribute(VComponent::VISIBLE | VComponent::ENABLED)) {
            checkTheResults(*bidding);
            if (mResultsSeen++ == 0 || (mIdeasWon == 1 && !mWinShown)) {
                h.snapshot("bidding_results");
                mWinShown = mIdeasWon > 0;
            }
            mKept = -1;
        }
        const bool sliding = phase() == QLZPhases::BID_IDEA && mKept < 0 && moveTheSlider(*bidding);
        for (const char* id : {"SUBMIT", "PROCEED"}) {
            const auto w = inTree(*bidding, id);
            if (w && w->getAttribute(VComponent::VISIBLE | VComponent::ENABLED)) {
                h.click(w->getX() + w->getWidth() / 2, w->getY() + w->getHeight() / 2);
                ++mBids;
                if (!sliding) return;
                h.run(100);
                EXPECT_EQ(spy.lastPayload(vrk::ge::QLZRules::SUBMIT_IDEA_BID, me()), mSliderBid);
                mKept = mSliderBid;
                ++mSliderBids;
                return;
            }
        }
    }
    // The results of the idea auction as the screen shows them: the rules' bids, the winners'
    // negated. The ideas go to the highest bids, one to a bidder, as long as there are ideas.
    void checkTheResults(const vrk::ge::screens::BiddingScreen& bidding) {
        const auto& results = ScreenActions::state().getIdeaBidResults();
        const std::array<int32_t, 6>& shown = bidding.getBidAmounts();
        EXPECT_EQ(std::abs(results[static_cast<size_t>(me())]), mKept) << "the rules kept the bid";
        int32_t winners = 0, bidders = 0, lowestWin = INT32_MAX, highestLoss = 0;
        for (size_t s = 0; s < results.size(); ++s) {
            EXPECT_EQ(shown[s], results[s]) << "the results show seat " << s << "'s bid";
            if (results[s] < 0) {
                ++winners;
                lowestWin = std::min(lowestWin, -results[s]);
            } else {
                highestLoss = std::max(highestLoss, results[s]);
            }
            bidders += results[s] != 0;
        }
        EXPECT_EQ(winners, std::min(bidding.getNumIdeas(), bidders)) << "round " << round();
        if (winners > 0 && highestLoss > 0) EXPECT_GE(lowestWin, highestLoss);
        mIdeasWon += results[static_cast<size_t>(me())] < 0;
    }
    // The slider's thumb dragged along the track, a tenth further each time, until the bid
    // is above nothing; the bid shown then. False when the slider is not there or stays at 0.
    bool moveTheSlider(const vrk::ge::screens::BiddingScreen& bidding) {
        const auto slider = std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(inTree(bidding, "SLIDER"));
        if (!slider || !slider->getAttribute(VComponent::VISIBLE) || slider->getEndRange() <= 0) return false;
        const auto thumb = inTree(*slider, "THUMB");
        if (!thumb) return false;
        const int32_t x = thumb->getX() + thumb->getWidth() / 2;
        const int32_t y = thumb->getY() + thumb->getHeight() / 2;
        for (int32_t tenth = 1; tenth <= 10 && slider->getValue() == 0; ++tenth) {
            h.drag(x, y, x + slider->getWidth() * tenth / 10, y);
            h.run(100);
        }
        mSliderBid = slider->getValue() * vrk::ge::screens::BiddingScreen::BID_INCREMENT;
        if (mSliderBid == 0) return false;
        EXPECT_EQ(bidding.getBidAmounts()[static_cast<size_t>(me())], mSliderBid);
        if (mSliderBids == 0) h.snapshot("bidding_slider");
        return true;
    }
    // The latest amount set with the slider; what the rules keep of the bid sent, -1 while
    // none awaits its results; the bids set with the slider; the results checked.
    int32_t mSliderBid = 0;
    int32_t mKept = -1;
    int32_t mSliderBids = 0;
    int32_t mResultsSeen = 0;
    int32_t mBids = 0;
    // The ideas this seat won; whether the results picture shows one of them.
    int32_t mIdeasWon = 0;
    bool mWinShown = false;
    // The tutorial from the menu (its file as the build writes it), an order given and the
    // round submitted; the auctions bid on until the second round's news, which are read.
    void playTheTutorialsFirstRound() {
        fs::create_directories(h.folder().file("tutorial"));
        fs::copy_file(test::buildPath("tutorial/tutorial.sav"), LoadSaveGame::tutorialFile(),
                      fs::copy_options::overwrite_existing);
        choose("MAIN", "TUTORIAL");
        ASSERT_TRUE(h.click("TUT:OK"));
        h.run(200);
        ASSERT_EQ(h.visibleScreen(), "GAME");
        ASSERT_EQ(round(), 1);
        ASSERT_EQ(phase(), QLZPhases::ORDER_SUBMISSION);
        h.snapshot("tutorial");
        const int32_t submitted = count(vrk::ge::QLZRules::SUBMIT_ORDERS);
        EXPECT_TRUE(giveOrderOf(vrk::ge::OrderConstants::CORPORATE)) << "an order of the tutorial's first round";
        submitThroughTheSummary();
        EXPECT_EQ(count(vrk::ge::QLZRules::SUBMIT_ORDERS), submitted + 1);
        for (int32_t passes = 0; passes < 1000 && !(round() == 2 && open("AUTO SAVE")); ++passes) {
            h.run(100);
            const int32_t p = phase();
            if (p == QLZPhases::BID_IDEA || p == QLZPhases::BID_COMPANY || p == QLZPhases::IDEA_RESULTS) bid();
        }
        ASSERT_EQ(round(), 2);
        ASSERT_EQ(phase(), QLZPhases::ORDER_SUBMISSION);
        ASSERT_TRUE(h.click("AUTO SAVE:CANCEL"));
        h.run(100);
        ASSERT_TRUE(open("HEADLINES"));
        h.snapshot("tutorial_headlines");
        ASSERT_TRUE(clickWithin("HEADLINES", "CLOSE"));
        EXPECT_FALSE(game()->hasPlayerSubmitted(me()));
    }
    std::string slotFile(int32_t n) { return (fs::path(LoadSaveGame::saveFolder()) / LoadSaveGame::numberedName("save_", n)).string(); }
};

TEST_F(WholeGameWalk, FromTheMainMenuToTheGameOverScreen) {
    const int32_t skin = setThePreferences();
    EXPECT_EQ(skin, 1);
    toPlacement();
    ASSERT_EQ(phase(), QLZPhases::INITIAL_PLACEMENT);
    EXPECT_EQ(ScreenActions::state().getSkin(me()), skin);
    const std::vector<vrk::ge::Company*> companies = mine();
    ASSERT_GE(companies.size(), 2u);
    placeByClick();
    placeByClick();
    placeTheRestByTheTimer();
    runUntil([&] { return phase() == QLZPhases::ORDER_SUBMISSION; });
    ASSERT_EQ(round(), 1);
    h.snapshot("game");
    readTheHelp();

    // Round 1: a legal department in the second company, then the round submitted through
    // the turn summary. The legal orders need the points that it earns from the next round
    // on; later rounds seldom leave the 2,500 that a first department of a kind costs.
    buildADepartment(6, companies[1]);
    submitThroughTheSummary();
    EXPECT_EQ(count(vrk::ge::QLZRules::SUBMIT_ORDERS), 1);
    toTheNextRound();
    ASSERT_EQ(round(), 2);

    // Round 2: the automatic save, the news; then the game saved through the escape menu
    // once the computer seats have submitted.
    const std::string autosave = LoadSaveGame::getNextAutoSaveName(2);
    readTheNews(true);
    EXPECT_TRUE(fs::exists(autosave));
    runUntil([&] { return VCGame::mAllowLoadSave; });
    ASSERT_TRUE(VCGame::mAllowLoadSave);
    fromTheEscapeMenu("SAVE");
    ASSERT_TRUE(clickWithin("LOAD SAVE", "ENTRY"));
    h.type("Walk, round 2");
    startOnSlot(slotFile(0));
    ASSERT_EQ(h.visibleScreen(), "GAME");
    const Bytes saved = platform::readFile(slotFile(0), Mgr::MAX_SAVED_GAME_BYTES);
    ASSERT_FALSE(saved.empty());

    // A file cut short loads nothing: the running game stays as it was.
    const Bytes cut(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(saved.size() / 2));
    platform::writeFileReplacing(slotFile(1), cut.data(), cut.size());
    const Bytes before = world();
    fromTheEscapeMenu("LOAD");
    startOnSlot(slotFile(1));
    EXPECT_EQ(world(), before);
    ASSERT_EQ(h.visibleScreen(), "LOAD SAVE");
    ASSERT_TRUE(closeMessageBox()) << "the failure is shown";

    // The whole file loads and shows the game; saved again it is the same bytes.
    startOnSlot(slotFile(0));
    ASSERT_EQ(h.visibleScreen(), "GAME");
    EXPECT_TRUE(VCGame::mSaveGame);
    EXPECT_EQ(phase(), QLZPhases::ORDER_SUBMISSION);
    fromTheEscapeMenu("SAVE");
    ASSERT_TRUE(clickWithin("LOAD SAVE", "ENTRY"));
    h.type("Walk, round 2");
    startOnSlot(slotFile(2));
    ASSERT_EQ(h.visibleScreen(), "GAME");
    EXPECT_EQ(platform::readFile(slotFile(2), Mgr::MAX_SAVED_GAME_BYTES), saved);

    // The loaded game plays on to its last round: each round's automatic save skipped and
    // its news read, the auctions bid on, the round submitted through the turn summary.
    submitThroughTheSummary();
    const int32_t limit = Mgr::getPhaseMgr()->getNumRounds();
    int32_t lastRoundPlayed = 2;
    std::array<bool, 9> given{};
    bool hireSeen = false;
    bool prBySlider = false;
    bool trainingBySlider = false;
    given[0] = true;
    for (int32_t passes = 0; passes < 5000 && !open("GAME OVER"); ++passes) {
        h.run(100);
        const int32_t p = phase();
        if (p == QLZPhases::BID_IDEA || p == QLZPhases::BID_COMPANY || p == QLZPhases::IDEA_RESULTS) {
            if (mBids == 0) h.snapshot("bidding");
            bid();
        } else if (p == QLZPhases::ORDER_SUBMISSION && !game()->hasPlayerSubmitted(me()) && open("AUTO SAVE")) {
            ASSERT_EQ(round(), lastRoundPlayed + 1);
            lastRoundPlayed = round();
            readTheNews(false);
            if (round() == 3) {
                makeADeal();
                readTheReportAndItsGraph();
            }
            if (mHiredInto >= 0 && !hireSeen) {
                // The round after the hire: the prospect runs the company.
                const std::vector<vrk::ge::Company*> now = mine();
                const auto hired = std::find_if(now.begin(), now.end(), [&](auto* c) { return c->getID() == mHiredInto; });
                ASSERT_NE(hired, now.end());
                EXPECT_NE((*hired)->getExecutive(), nullptr);
                hireSeen = true;
            }
            // The executive's few orders a round go first to an idea won at the auctions,
            // made a product department (it costs nothing and keeps the income up), then to
            // the hire, then to a department for each category whose orders need a kind the
            // corporation lacks (the corporate building orders' index is the department
            // kind), then to the categories not given yet.
            const vrk::ge::Corporation& corp = *ScreenActions::state().getCorp(me());
            constexpr int32_t PRODUCT = vrk::ge::OrderConstants::BUILD_PRODUCT;
            // From the fourth round on, once the first rounds' money has gone into the
            // departments that the categories need: corporate PR and an executive's training,
            // each with the amount set on its slider, in the first round that leaves money for
            // more than the slider's first step.
            if (round() >= 4) {
                if (!prBySlider) prBySlider = giveWithTheSlider(1, 1, "numPct");
                if (!trainingBySlider) trainingBySlider = giveWithTheSlider(3, 1, "numXPs");
            }
            if (corp.getNumIdeas() > 0) giveOrderOf(0, PRODUCT, PRODUCT);
            if (mHiredInto < 0) stepTowardsAHire();
            for (const int32_t kind : {1, 2, 4, 5, 6}) {
                if (!given[static_cast<size_t>(kind)] && corp.getNumDepts(kind) == 0) giveOrderOf(0, kind, kind);
            }
            for (int32_t c = 0; c < 9; ++c) {
                if (!given[static_cast<size_t>(c)] && giveOrderOf(c)) given[static_cast<size_t>(c)] = true;
            }
            submitThroughTheSummary();
        }
    }
    // An order of every category.
    for (int32_t c = 0; c < 9; ++c) EXPECT_TRUE(given[static_cast<size_t>(c)]) << "category " << c;
    // The game ends at its last round or earlier, when a corporation wins outright.
    EXPECT_LE(lastRoundPlayed, limit);
    EXPECT_GT(mBids, 0);
    EXPECT_GT(mSliderBids, 0) << "an idea bid set with the slider";
    EXPECT_GT(mResultsSeen, 0);
    EXPECT_GT(mIdeasWon, 0) << "an idea won with a bid set with the slider";
    EXPECT_TRUE(hireSeen) << "a prospect hired through the hiring dialog";
    EXPECT_TRUE(prBySlider) << "corporate PR given with its slider set";
    EXPECT_TRUE(trainingBySlider) << "an executive's training given with its slider set";
    EXPECT_EQ(count(vrk::ge::QLZRules::SUBMIT_ORDERS), lastRoundPlayed) << "one submission a round";
    ASSERT_TRUE(open("GAME OVER"));
    h.snapshot("game_over");

    // Back at the menu, the game saved in round 2 loaded, left again, and a new game started
    // from the menu: it runs into its placement with nothing of the loaded game selected.
    ASSERT_TRUE(clickWithin("GAME OVER", "QUIT"));
    h.run(300);
    ASSERT_EQ(h.visibleScreen(), "MAIN");
    choose("MAIN", "LOAD GAME");
    startOnSlot(slotFile(0));
    ASSERT_EQ(h.visibleScreen(), "GAME");
    ASSERT_EQ(round(), 2);
    quitToTheMenu();
    toPlacement();
    ASSERT_EQ(phase(), QLZPhases::INITIAL_PLACEMENT);
    EXPECT_EQ(round(), 1);
    EXPECT_EQ(game()->getSelectedCompany(), mine().front());
    h.snapshot("new_game_after_load");
    quitToTheMenu();

    // The tutorial: its game plays its first round.
    playTheTutorialsFirstRound();
}

}  // namespace
