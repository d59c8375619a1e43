// The bidding screen in place of the board: the idea auction with its slider, submit,
// results and proceed; the company auctions with a button per bidder; when it closes; and
// its chat box in a multiplayer game.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SDL2/SDL.h>

#include "GameScreenFixture.h"
#include "support/NameFit.h"
#include "support/QLZStateProbe.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/BiddingScreen.h"
#include "vrk/ge/util/StrMgr.h"

using namespace screenstest;
using vrk::ge::CompBid;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::QLZStateProbe;
using vrk::ge::event::GameEvent;
using vrk::ge::gui::VTextComponent;
using vrk::ge::screens::BiddingScreen;

namespace {

// The game events the rules receive on this machine, with their int payloads.
class BidSpy : public vrk::ge::event::EventProcessor {
public:
    std::vector<std::pair<int32_t, int32_t>> sent;
    bool processSystemEvent(const std::shared_ptr<vrk::ge::event::SystemEvent>&) override { return true; }
    bool processGameEvent(const std::shared_ptr<GameEvent>& e) override {
        const int32_t id = e->getID();
        if (id == QLZRules::SUBMIT_IDEA_BID || id == QLZRules::IDEA_PROCEED || id == QLZRules::SUBMIT_COMP_BID)
            sent.emplace_back(id, e->hasPayloadInt() ? e->getPayloadInt() : -99);
        return true;
    }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>&) override { return true; }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return true; }
    bool flushEvents() override { return true; }
};

// The screen alone: the spy takes the rules' place and the game manager's clock is stopped,
// so that neither what the screen sends nor the passing time moves a phase on.
template <class Base>
class Bidding : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        Mgr::getEventMgr()->removeInputGameEventProcessor(Mgr::getGameMgr());
        Mgr::getClockMgr()->unregister(Mgr::getGameMgr());
        Mgr::getEventMgr()->addInputGameEventProcessor(&spy);
        const char* names[] = {"Redline", "Bluewater", "Greenfield", "Sunbeam", "Ember", "Violet"};
        for (int32_t seat = 0; seat < 6; ++seat)
            if (auto* corp = this->state().getCorp(seat)) corp->setName(names[seat]);
    }
    void TearDown() override {
        Mgr::getEventMgr()->removeInputGameEventProcessor(&spy);
        Mgr::getEventMgr()->addInputGameEventProcessor(Mgr::getGameMgr());
        Mgr::getClockMgr()->registerListener(Mgr::getGameMgr(), vrk::ge::GameMgr::REFRESH_RATE, true);
        Base::TearDown();
    }

    std::shared_ptr<BiddingScreen> screen() { return std::dynamic_pointer_cast<BiddingScreen>(this->child("BIDDING")); }
    std::shared_ptr<VComponent> part(const std::string& id) { return screen()->getComponent(id); }
    bool shown(const std::string& id) { return part(id)->getAttribute(VComponent::VISIBLE); }
    bool usable(const std::string& id) { return part(id)->getAttribute(VComponent::ENABLED); }
    std::string textOf(const std::string& id) {
        return std::dynamic_pointer_cast<VTextComponent>(part(id))->getText().value_or("");
    }
    static std::string text(int32_t id) { return vrk::ge::util::StrMgr::get(id).value_or("?"); }

    // The phase as the rules announce it to the screens (the phase table only takes the
    // phase: none of the rules' own steps of the phase runs).
    void phase(int32_t event, int32_t phase) {
        if (event == GameEvent::START_PHASE) Mgr::getGamePhases()->setCurrentPhase(phase);
        auto e = GameEvent::create(event, phase);
        this->game->processEventFromParent(*e);
        e->destroy();
    }
    // A player's click on the screen's own widget, then the event manager's dispatch.
    void press(const std::string& id) {
        auto w = part(id);
        ASSERT_NE(w, nullptr) << id;
        // The pointer comes from elsewhere, as a player's does: the widget under a pointer
        // that has not moved is the one it last moved onto.
        this->h.moveTo(0, 0);
        this->h.click(w->getX() + w->getWidth() / 2, w->getY() + w->getHeight() / 2);
        this->h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
    }
    // The local corporation can spend exactly this much.
    void canSpend(int32_t amount) {
        auto* corp = this->state().getCorp(0);
        corp->setCash(0);
        corp->addToOutlay(corp->howMuchCanISpend() - amount);
    }
    // An auction of a new company of the owner, with these bids, made the current one.
    std::shared_ptr<CompBid> auction(int32_t owner, std::vector<int32_t> bids, bool mandatory = false) {
        auto bid = std::make_shared<CompBid>();
        bid->mCompId = this->state().createCompany(owner);
        bid->mOwner = owner;
        bid->mMandatory = mandatory;
        for (size_t i = 0; i < bids.size(); ++i) bid->mBids[i] = bids[i];
        QLZStateProbe::compsBidOn(this->state()) = {bid};
        QLZStateProbe::currentBid(this->state()) = bid;
        return bid;
    }
    std::vector<std::pair<int32_t, int32_t>> sentOf(int32_t id) {
        std::vector<std::pair<int32_t, int32_t>> out;
        std::copy_if(spy.sent.begin(), spy.sent.end(), std::back_inserter(out),
                     [id](const auto& s) { return s.first == id; });
        return out;
    }

    BidSpy spy;
};

using SinglePlayerBidding = Bidding<GameScreen>;
using SixSeatBidding = Bidding<SixSeatGameScreen>;
using MultiplayerBidding = Bidding<MultiplayerGameScreen>;

}  // namespace

// A corporation that can spend under 100 gets a slider of 0 to 0; before the results the
// other seats show "0" and the local one its own bid; SUBMIT goes out once and gives way to
// a disabled PROCEED, which the results enable; two presses of PROCEED send one IDEA_PROCEED.
// A single-player game shows no chat.
TEST_F(SinglePlayerBidding, IdeaAuctionSubmitsOnceAndProceedsOnce) {
    show();
    canSpend(99);
    QLZStateProbe::ideasForSale(state()) = 3;
    phase(GameEvent::START_PHASE, QLZPhases::BID_IDEA);
    ASSERT_TRUE(visible("BIDDING"));
    EXPECT_FALSE(visible("BOARD"));
    auto slider = std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(part("SLIDER"));
    EXPECT_TRUE(shown("SLIDER"));
    EXPECT_EQ(slider->getStartRange(), 0);
    EXPECT_EQ(slider->getEndRange(), 0);
    EXPECT_EQ(screen()->getBidAmounts()[0], 0);
    for (size_t seat = 1; seat < 6; ++seat) EXPECT_EQ(screen()->getBidAmounts()[seat], BiddingScreen::NO_BID_SEEN);
    EXPECT_EQ(screen()->getNumIdeas(), 3);
    EXPECT_EQ(textOf("INSTRUCTION TITLE"), text(vrk::ge::id::StringID::BID_TITLE_IDEAS));
    EXPECT_TRUE(shown("SUBMIT") && usable("SUBMIT"));
    EXPECT_FALSE(shown("PROCEED") || shown("REJECT"));
    EXPECT_FALSE(shown("TEXT BOX") || shown("CHAT ENTRY"));

    press("SUBMIT");
    EXPECT_EQ(sentOf(QLZRules::SUBMIT_IDEA_BID), (std::vector<std::pair<int32_t, int32_t>>{{QLZRules::SUBMIT_IDEA_BID, 0}}));
    EXPECT_FALSE(shown("SUBMIT"));
    EXPECT_TRUE(shown("PROCEED"));
    EXPECT_FALSE(usable("PROCEED"));
    EXPECT_EQ(textOf("INSTRUCTION 1"), text(vrk::ge::id::StringID::BID_INSTRUCTION_PROCEED_IDEA));

    QLZStateProbe::ideaBids(state()) = {-2500, 1800, 0, 0, 0, 0};
    phase(GameEvent::START_PHASE, QLZPhases::IDEA_RESULTS);
    EXPECT_EQ(screen()->getBidAmounts()[0], -2500);
    EXPECT_TRUE(shown("PROCEED") && usable("PROCEED"));
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/bidding_idea_results.png"));
    press("PROCEED");
    press("PROCEED");
    EXPECT_EQ(sentOf(QLZRules::IDEA_PROCEED).size(), 1u);
    EXPECT_FALSE(usable("PROCEED"));
}

// SUBMIT and PROCEED stand in one place, and the results stay until a press of PROCEED that
// comes after they were drawn: the second click of a quick double click on SUBMIT passes
// nothing, whether its press came before the results (its release after they were drawn) or
// with the results in but not drawn yet. The next click passes them.
TEST_F(SinglePlayerBidding, ProceedTakesOnlyAPressAfterTheResultsWereDrawn) {
    show();
    struct Case {
        const char* what;
        bool pressBeforeResults;
    };
    for (const Case& c : {Case{"pressed before the results", true}, Case{"pressed before they were drawn", false}}) {
        SCOPED_TRACE(c.what);
        phase(GameEvent::START_PHASE, QLZPhases::BID_IDEA);
        h.run(100);
        ASSERT_TRUE(shown("SUBMIT"));
        auto submit = part("SUBMIT");
        const int32_t x = submit->getX() + submit->getWidth() / 2, y = submit->getY() + submit->getHeight() / 2;
        h.moveTo(x, y);
        h.press(x, y);
        h.release(x, y);
        ASSERT_TRUE(shown("PROCEED"));
        ASSERT_EQ(part("PROCEED")->getX() + part("PROCEED")->getWidth() / 2, x);
        const size_t proceeded = sentOf(QLZRules::IDEA_PROCEED).size();

        if (c.pressBeforeResults) h.press(x, y);
        phase(GameEvent::START_PHASE, QLZPhases::IDEA_RESULTS);
        if (c.pressBeforeResults) {
            h.frame();
        } else {
            h.press(x, y);
        }
        h.release(x, y);
        h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
        EXPECT_EQ(sentOf(QLZRules::IDEA_PROCEED).size(), proceeded);
        EXPECT_TRUE(shown("PROCEED") && usable("PROCEED"));
        EXPECT_FALSE(screen()->hasProceeded());

        h.click(x, y);
        h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
        EXPECT_EQ(sentOf(QLZRules::IDEA_PROCEED).size(), proceeded + 1);
        EXPECT_FALSE(usable("PROCEED"));
        phase(GameEvent::END_PHASE, QLZPhases::IDEA_RESULTS);
    }
}

// The slider bids in steps of 100 up to what the corporation can spend, and the bid text
// shows the amount in the game's money format.
TEST_F(SinglePlayerBidding, SliderBidsInStepsOfAHundred) {
    show();
    canSpend(1290);
    phase(GameEvent::START_PHASE, QLZPhases::BID_IDEA);
    auto slider = std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(part("SLIDER"));
    EXPECT_EQ(slider->getEndRange(), 12);
    // A press on the track's right end pages the thumb up by ten steps.
    h.click(slider->getX() + slider->getWidth() - 2, slider->getY() + slider->getHeight() / 2);
    h.run(100);
    EXPECT_EQ(slider->getValue(), 10);
    EXPECT_EQ(screen()->getBidAmounts()[0], 1000);
    EXPECT_EQ(textOf("BID TEXT"), VCGame::mDF.format(1000));
    press("SUBMIT");
    EXPECT_EQ(sentOf(QLZRules::SUBMIT_IDEA_BID), (std::vector<std::pair<int32_t, int32_t>>{{QLZRules::SUBMIT_IDEA_BID, 1000}}));
}

// Idea results without company auctions close the screen at their end; with auctions it
// stays until the end of the first company auction.
TEST_F(SixSeatBidding, ClosesAfterTheLastAuctionOfTheRound) {
    show();
    for (bool auctions : {false, true}) {
        SCOPED_TRACE(auctions ? "company auctions follow" : "no company auctions");
        QLZStateProbe::compsBidOn(state()).clear();
        phase(GameEvent::START_PHASE, QLZPhases::BID_IDEA);
        phase(GameEvent::START_PHASE, QLZPhases::IDEA_RESULTS);
        if (auctions) auction(1, {0, 0, 400});
        phase(GameEvent::END_PHASE, QLZPhases::IDEA_RESULTS);
        EXPECT_EQ(visible("BIDDING"), auctions);
        if (!auctions) continue;
        phase(GameEvent::START_PHASE, QLZPhases::BID_COMPANY);
        EXPECT_TRUE(visible("BIDDING"));
        EXPECT_NE(screen()->getCurrentBid(), nullptr);
        phase(GameEvent::END_PHASE, QLZPhases::BID_COMPANY);
        EXPECT_FALSE(visible("BIDDING"));
        EXPECT_EQ(screen()->getCurrentBid(), nullptr);
    }
}

// A cancelled network game leaves the bidding for the main menu.
TEST_F(SixSeatBidding, CancelledGameLeavesForTheMainMenu) {
    show();
    phase(GameEvent::START_PHASE, QLZPhases::BID_IDEA);
    ASSERT_TRUE(visible("BIDDING"));
    auto cancelled = vrk::ge::event::SystemEvent::create(vrk::ge::event::SystemEvent::GAME_CANCELLED);
    EXPECT_TRUE(screen()->processEventFromParent(*cancelled));
    cancelled->destroy();
    EXPECT_FALSE(visible("BIDDING"));
    EXPECT_TRUE(h.widget("MAIN")->getAttribute(VComponent::VISIBLE));
}

// In a company auction only the bidders above 0 have a button, at the row of their seat
// (a zombie's seat takes no row), usable by the owner alone; REJECT is usable only by the
// owner of an auction that is not mandatory; the instruction says whose decision it is.
TEST_F(SixSeatBidding, CompanyAuctionButtonsFollowOwnerAndBids) {
    show();
    Mgr::getPlayerMgr()->getPlayer(1)->mIsZombie = true;
    struct Case {
        int32_t owner;
        bool mandatory;
        bool rejectUsable;
        int32_t instruction;
    };
    for (const Case& c : {Case{0, false, true, vrk::ge::id::StringID::BID_INSTRUCTION_PICK_PLAYER},
                          Case{0, true, false, vrk::ge::id::StringID::BID_INSTRUCTION_PICK_PLAYER_MAN},
                          Case{3, false, false, vrk::ge::id::StringID::BID_INSTRUCTION_WAIT_PLAYER}}) {
        SCOPED_TRACE("owner " + std::to_string(c.owner) + (c.mandatory ? " mandatory" : ""));
        auction(c.owner, {0, 900, 300, 0, 700, 0}, c.mandatory);
        phase(GameEvent::START_PHASE, QLZPhases::BID_COMPANY);
        ASSERT_TRUE(visible("BIDDING"));
        // Rows: seat 0, 2, 3, 4, 5 (the zombie's seat 1 takes none).
        const std::vector<std::pair<bool, int32_t>> expected = {{false, 0}, {true, 2}, {false, 3}, {true, 4}, {false, 5}};
        for (size_t j = 0; j < expected.size(); ++j) {
            const std::string id = "PLAYER " + std::to_string(j);
            EXPECT_EQ(shown(id), expected[j].first) << id;
            EXPECT_EQ(part(id)->getValue(), expected[j].second) << id;
            if (expected[j].first) EXPECT_EQ(usable(id), c.owner == 0) << id;
        }
        EXPECT_FALSE(shown("PLAYER 5"));
        EXPECT_TRUE(shown("REJECT"));
        EXPECT_EQ(usable("REJECT"), c.rejectUsable);
        EXPECT_FALSE(shown("SUBMIT") || shown("PROCEED") || shown("SLIDER"));
        EXPECT_EQ(textOf("INSTRUCTION 2"), text(c.instruction));
        phase(GameEvent::END_PHASE, QLZPhases::BID_COMPANY);
    }

    auction(0, {0, 900, 300, 0, 700, 0});
    phase(GameEvent::START_PHASE, QLZPhases::BID_COMPANY);
    // The screen fades in again after the last auction's fade-out.
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/bidding_company_owner.png"));
    press("PLAYER 3");
    press("REJECT");
    EXPECT_EQ(sentOf(QLZRules::SUBMIT_COMP_BID),
              (std::vector<std::pair<int32_t, int32_t>>{{QLZRules::SUBMIT_COMP_BID, 4}, {QLZRules::SUBMIT_COMP_BID, -1}}));
}

// A company auction that names no auction or no company is logged and shows nothing of it:
// no bidder buttons, no usable REJECT, and the screen draws without it.
TEST_F(SixSeatBidding, CompanyAuctionWithoutACompanyShowsNothingOfIt) {
    show();
    for (bool hasAuction : {false, true}) {
        SCOPED_TRACE(hasAuction ? "an auction of no company" : "no auction");
        QLZStateProbe::currentBid(state()).reset();
        if (hasAuction) auction(0, {0, 500, 500, 0, 0, 0})->mCompId = 999999;
        phase(GameEvent::START_PHASE, QLZPhases::BID_COMPANY);
        EXPECT_EQ(screen()->getCurrentBid(), nullptr);
        for (int32_t j = 0; j < 6; ++j) EXPECT_FALSE(shown("PLAYER " + std::to_string(j)));
        EXPECT_FALSE(usable("REJECT"));
        h.frame();
        phase(GameEvent::END_PHASE, QLZPhases::BID_COMPANY);
    }
}

// A SUBMIT_IDEA_BID or IDEA_PROCEED that does not go out (here: no event manager takes it)
// leaves its button usable: nothing switches as if it had gone out.
TEST_F(SinglePlayerBidding, UnsentChoicesLeaveTheButtonsUsable) {
    show();
    phase(GameEvent::START_PHASE, QLZPhases::BID_IDEA);
    // The registry without its event manager while the player clicks.
    const auto withoutEventMgr = [this](const std::string& id) {
        Mgr::Contents held;
        Mgr::swapContents(held);
        std::shared_ptr<vrk::ge::event::EventMgr> events = std::move(held.eventMgr);
        Mgr::swapContents(held);
        auto w = part(id);
        h.moveTo(0, 0);
        h.click(w->getX() + w->getWidth() / 2, w->getY() + w->getHeight() / 2);
        Mgr::swapContents(held);
        held.eventMgr = std::move(events);
        Mgr::swapContents(held);
    };
    withoutEventMgr("SUBMIT");
    EXPECT_TRUE(shown("SUBMIT") && usable("SUBMIT"));
    EXPECT_FALSE(shown("PROCEED"));
    press("SUBMIT");
    EXPECT_EQ(sentOf(QLZRules::SUBMIT_IDEA_BID).size(), 1u);

    phase(GameEvent::START_PHASE, QLZPhases::IDEA_RESULTS);
    h.frame();  // the results on the screen, for the player to pass
    withoutEventMgr("PROCEED");
    EXPECT_TRUE(usable("PROCEED"));
    EXPECT_FALSE(screen()->hasProceeded());
    press("PROCEED");
    EXPECT_EQ(sentOf(QLZRules::IDEA_PROCEED).size(), 1u);
    EXPECT_FALSE(usable("PROCEED"));
}

// In a multiplayer game the chat box and entry show; a blank entry sends nothing and keeps
// its text; a line wider than the screen less 20 wraps into rows of 16 pixels.
TEST_F(MultiplayerBidding, ChatBoxShowsAndWrapsLongLines) {
    show();
    phase(GameEvent::START_PHASE, QLZPhases::BID_IDEA);
    EXPECT_TRUE(shown("TEXT BOX") && shown("CHAT ENTRY"));
    auto entry = std::dynamic_pointer_cast<VTextComponent>(part("CHAT ENTRY"));
    const int32_t queued = Mgr::getEventMgr()->getQueuedChatEvents();
    h.type("   ");
    h.key(SDLK_RETURN);
    EXPECT_EQ(Mgr::getEventMgr()->getQueuedChatEvents(), queued);
    EXPECT_EQ(entry->getText().value_or(""), "   ");

    auto box = std::dynamic_pointer_cast<vrk::ge::gui::VScrollableContainer>(part("TEXT BOX"));
    auto e = vrk::ge::event::ChatEvent::create(0, "[Ann] " + std::string(200, 'W'));
    e->setPayload(0);
    screen()->processChatEvent(e);
    e->destroy();
    auto line = std::dynamic_pointer_cast<VTextComponent>(box->getInternalComponent("CHAT"));
    ASSERT_NE(line, nullptr);
    const int32_t row = screen()->getWidth() - 20;
    const int32_t full = line->stringWidth(line->getText().value_or("")) + 2;
    ASSERT_GT(full, row);
    EXPECT_EQ(line->getWidth(), row);
    EXPECT_EQ(line->getHeight(), 16 * (1 + (full - 1) / row));
    EXPECT_GE(line->getHeight(), 32);
}

// The table's names of the widest letters end where the widest bid could start (x 404).
TEST_F(SixSeatBidding, WidestNamesStayInTheirColumn) {
    show();
    QLZStateProbe::ideasForSale(state()) = 3;
    phase(GameEvent::START_PHASE, QLZPhases::BID_IDEA);
    ASSERT_TRUE(visible("BIDDING"));
    const platform::Picture plain = h.frame();
    {
        auto lock = h.root()->lockTree();
        for (int32_t seat = 0; seat < 6; ++seat)
            state().getCorp(seat)->setName(
                test::widestName(vrk::ge::gui::MFD::font(vrk::ge::id::FontID::ARIAL_14), 32));
        screen()->addUpdateRegion();
    }
    h.snapshot("widest_names");
    EXPECT_TRUE(test::changesOnlyInside(plain, h.frame(), {{204, 330, 200, 6 * 20 + 10}}));
}
