/*
 * Draws and drives the two auctions of a round: sealed bids for ideas, set with a slider, then the
 * sale of companies, where the owner picks a bidder or rejects the offers. Phase events from the
 * parent choose the mode: each start handler runs doVisibleSetup, shows or hides the buttons, and
 * sets mIdeaPhase, which both select and the drawing code follow. Child events change the local
 * bid or send the player's choice to the game as an integer event. The bids in mBidAmount and
 * mCurrentBid are indexed by seat, while table rows and PLAYER buttons skip empty and zombie
 * seats. Chat runs alongside and shares only the skin and the scroll box.
 */
#include "vrk/ge/screens/BiddingScreen.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/KeyEvent.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Attributes.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/ChatLine.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(BiddingScreen);

using event::UIEvent;
using gui::Attributes;
using gui::VComponent;
using id::GameColorID;

namespace {

// Skins 0 to 7 also serve as colour ids, see skinColor.
constexpr int32_t NUM_SKINS = 8;
constexpr int32_t LINE_HEIGHT = 16;
constexpr int32_t LINE_MARGIN = 20;
constexpr int32_t SCROLL_STEP = 16;
// The table's rows and columns.
constexpr int32_t TABLE_TOP = 352;
// Added only for seats that are drawn, so the table closes up over a seat that is left out.
constexpr int32_t ROW_HEIGHT = 20;
// Names run from 204 to at most 404, which leaves 90 pixels for a bid that ends at BID_RIGHT, 494.
constexpr int32_t NAME_X = 204;
// A name stops where the widest bid could start.
constexpr int32_t NAME_WIDTH = 200;
constexpr int32_t WIN_X = 100;
// The columns from here on are right edges: figures are aligned on their last digit and grow to
// the left.
constexpr int32_t BID_RIGHT = 494;
constexpr int32_t CASH_RIGHT = 565;
constexpr int32_t STOCK_RIGHT = 629;
constexpr int32_t DEPTS_RIGHT = 687;

// An id without a string gives an empty text, so callers can draw or send the result unchecked.
std::string text(int32_t id) { return util::StrMgr::get(id).value_or(""); }

// Null without a font manager, so a caller that measures text must test the result first, as
// drawIdeas does.
gui::VRKFont* font(int32_t id) {
    gui::FontMgr* fonts = Mgr::getFontMgr();
    return fonts ? fonts->get(id) : nullptr;
}

const platform::Color& color(int32_t id) { return id::GameColor::get(id); }

// A valid skin is its own colour id; anything else, such as -1 for no skin, falls back to the
// shell's text colour.
int32_t skinColor(int32_t skin) { return skin >= 0 && skin < NUM_SKINS ? skin : GameColorID::SHELL_TEXT; }

int32_t currentPhase() {
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    return phases ? phases->getCurrentPhase() : PhaseMgr::NO_PHASE;
}

// Null for a seat outside 0 to NUM_SEATS - 1 as well as for a missing manager, so callers may pass
// a local player index that was not found.
const Player* player(int32_t seat) {
    const PlayerMgr* players = Mgr::getPlayerMgr();
    return players && seat >= 0 && seat < BiddingScreen::NUM_SEATS ? players->getPlayer(seat) : nullptr;
}

// Decides which seats get a row. The table and the bidder buttons must both use this test, or a
// button would stand beside the wrong corporation.
bool inTable(int32_t seat) {
    const Player* p = player(seat);
    return p && !p->mIsZombie;
}

// Takes 64 bits so that a negative 32-bit bid can be negated before it is formatted without
// overflowing.
std::string money(int64_t amount) { return VCGame::mDF.format(amount); }

}  // namespace

BiddingScreen::BiddingScreen() = default;

BiddingScreen::~BiddingScreen() = default;

// Clears what an earlier use left behind; the components are looked up later, in doVisibleSetup.
// False when the container itself fails to initialise.
bool BiddingScreen::init() {
    if (!VContainer::init()) return false;
    mCorps.clear();
    mBids.clear();
    mBidAmount.fill(0);
    mInitialized = false;
    return true;
}

// ---- Set-up ----------------------------------------------------------------------------------

void BiddingScreen::doVisibleSetup() {
    // Runs once per showing. The flag is cleared by cleanup, at the start of an idea auction and
    // at the end of its results, so the next start handler gets a full setup.
    if (mInitialized) return;
    mInitialized = true;

    mQLZState = dynamic_cast<QLZState*>(Mgr::getGameState());
    mPlayer = ScreenActions::myPlayerIndex();
    mSkinID = ChatLine::skinOf(mPlayer);
    mImageMgr = Mgr::getImageMgr();
    const bool single = ScreenActions::isSinglePlayer();

    mScroll = std::dynamic_pointer_cast<gui::VScrollableContainer>(getComponent("TEXT BOX"));
    if (auto entry = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("CHAT ENTRY"))) {
        // Without a skin the entry keeps its own border colour, since darkColor needs a valid
        // skin.
        if (mSkinID >= 0) entry->setBorderColor(color(id::IdIndex::darkColor(mSkinID)));
        entry->setVisible(!single);
    }
    if (mScroll && mSkinID >= 0) ChatLine::skinBox(*mScroll, mSkinID, SCROLL_STEP);
    if (gui::DisplayBuffer* display = getDisplayBuffer()) {
        // The screen itself listens for keys and hands them to the chat entry, so the player can
        // type without selecting the entry first.
        display->addKBListenerKeep(std::dynamic_pointer_cast<VContainer>(self()));
    }

    mSlider = std::dynamic_pointer_cast<gui::VSlider>(getComponent("SLIDER"));
    if (mSlider) mSlider->setBorderColor(color(GameColorID::SHELL_TEXT_DARK));
    mBidText = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("BID TEXT"));
    // Read from the phase manager because the slider below is set up only for ideas; the start
    // handlers set the flag again for their own phase.
    mIdeaPhase = currentPhase() == QLZPhases::BID_IDEA;
    // Marks each seat's bid as unknown, which the table shows as 0 until the results arrive.
    mBidAmount.fill(NO_BID_SEEN);

    mCorps.clear();
    const PlayerMgr* players = Mgr::getPlayerMgr();
    // Capped at NUM_SEATS because the table uses an index into mCorps for the bid arrays too.
    const int32_t numPlayers = std::min(players ? players->getNumPlayers() : 0, NUM_SEATS);
    // A missing corporation keeps its place as null, so that the index stays the seat number.
    for (int32_t i = 0; i < numPlayers; ++i) mCorps.push_back(mQLZState ? mQLZState->getCorp(i) : nullptr);
    const Player* me = player(mPlayer);
    Corporation* corp = mQLZState ? mQLZState->getCorp(mPlayer) : nullptr;
    if (me && !me->mIsZombie && mIdeaPhase && corp && mSlider) {
        // The slider counts in steps of BID_INCREMENT. The division rounds down, so the top bid
        // stays within what the corporation can spend: with a step of 100 and 1250 to spend the
        // range would be 0 to 12, at most 1200. A corporation in debt gets the range 0 to 0.
        mSlider->setRange(0, std::max(corp->howMuchCanISpend() / BID_INCREMENT, 0));
        // Reports SLIDER_MOVED, which sets the local bid to 0.
        mSlider->updateSliderValue(0);
        if (mBidText) mBidText->setText(std::string("0"));
        mSlider->setVisible(true);
        if (mBidText) mBidText->setVisible(true);
    }
    if (mScroll) mScroll->setVisible(!single);
}

// Only the flag is reset; components and bids stay until the next setup replaces them.
void BiddingScreen::doVisibleCleanup() { mInitialized = false; }

// ---- Game events ----------------------------------------------------------------------------

bool BiddingScreen::processEventFromParent(event::VRKEvent& e) {
    if (auto* game = dynamic_cast<event::GameEvent*>(&e)) {
        // An event without a number counts as phase -1.
        const int32_t phase = game->hasPayloadInt() ? game->getPayloadInt() : -1;
        if (game->getID() == event::GameEvent::START_PHASE) {
            if (phase == QLZPhases::BID_IDEA) startIdeaAuction();
            else if (phase == QLZPhases::BID_COMPANY) startCompanyAuction();
            else if (phase == QLZPhases::IDEA_RESULTS) showIdeaResults();
            // Phase starts and ends answer false even when they were handled here; other game
            // events get the container's answer.
            return false;
        }
        if (game->getID() == event::GameEvent::END_PHASE) {
            if (phase == QLZPhases::IDEA_RESULTS) {
                // The screen may stay open for the company auctions, whose start handler must then
                // run the setup again.
                mInitialized = false;
                // The phases that follow depend on the auctions still waiting now.
                if (mQLZState) mBids = mQLZState->getBids();
                // With no company up for auction there is nothing further to show; otherwise the
                // screen stays up between the two phases.
                if (mBids.empty()) close();
            } else if (phase == QLZPhases::BID_COMPANY) {
                // Dropped before closing, so that a late draw does not look up a company whose
                // auction is over.
                mCurrentBid.reset();
                close();
            }
            return false;
        }
        return VContainer::processEventFromParent(e);
    }
    if (auto* system = dynamic_cast<event::SystemEvent*>(&e)) {
        // A hidden screen ignores the cancellation, so it does not bring up the main screen when
        // it was not showing.
        if (system->getID() != event::SystemEvent::GAME_CANCELLED || !getAttribute(VComponent::VISIBLE)) return false;
        close();
        const gui::ResourceMgr* resources = Mgr::getResourceMgr();
        if (auto main = resources ? resources->getResource("MAIN") : nullptr) VContainer::sendVisible(*main, this, true);
        return true;
    }
    return false;
}

void BiddingScreen::startIdeaAuction() {
    doVisibleSetup();
    // Cleared at once after the setup, so the next call of doVisibleSetup in this round does the
    // whole work again.
    mInitialized = false;
    mCurrentBid.reset();
    setOn("SUBMIT", Attributes::VISIBLE, true);
    setOn("PROCEED", Attributes::VISIBLE, false);
    setOn("REJECT", Attributes::VISIBLE, false);
    const bool alive = this->alive();
    // A player who is out of the game sees the button but cannot bid.
    setOn("SUBMIT", Attributes::ENABLED, alive);
    if (alive) setOn("SUBMIT", Attributes::PRESSED, false);
    setInstruction("INSTRUCTION TITLE", text(id::StringID::BID_TITLE_IDEAS));
    setInstruction("INSTRUCTION 1", text(id::StringID::BID_INSTRUCTION_SUBMIT_IDEA));
    setInstruction("INSTRUCTION 2", "");
    // Every row's button: a company auction of an earlier round may have shown the sixth.
    for (int32_t j = 0; j < NUM_SEATS; ++j) setOn("PLAYER " + std::to_string(j), Attributes::VISIBLE, false);
    if (mQLZState) {
        mBids = mQLZState->getBids();
        mNumIdeas = mQLZState->getNumIdeasForSale();
    }
    // Set after the setup, which may have returned early or read a different phase from the
    // manager.
    mIdeaPhase = true;
    addUpdateRegion();
}

// Lets the owner of the company on sale choose; everyone else sees the same offers with their
// buttons disabled. The buttons are hidden and disabled first, so each way out below leaves a
// consistent screen.
void BiddingScreen::startCompanyAuction() {
    doVisibleSetup();
    setOn("SUBMIT", Attributes::VISIBLE, false);
    setOn("PROCEED", Attributes::VISIBLE, false);
    setOn("REJECT", Attributes::VISIBLE, true);
    setOn("REJECT", Attributes::ENABLED, false);
    setInstruction("INSTRUCTION TITLE", text(id::StringID::BID_TITLE_COMPANY));
    setInstruction("INSTRUCTION 1", "");
    setInstruction("INSTRUCTION 2", "");
    for (int32_t j = 0; j < NUM_SEATS; ++j) setOn("PLAYER " + std::to_string(j), Attributes::VISIBLE, false);
    mIdeaPhase = false;
    // Read again because doVisibleSetup returns early, without refreshing it, when the screen is
    // already set up.
    mPlayer = ScreenActions::myPlayerIndex();
    mCurrentBid.reset();
    if (mQLZState) {
        mBids = mQLZState->getBids();
        mCurrentBid = mQLZState->getCurrentBid();
    }
    // The auction holds only the company's id. An unknown id and an object that is no company both
    // give null here.
    const Company* company =
        mCurrentBid ? dynamic_cast<const Company*>(Mgr::gameObjects().getObject(mCurrentBid->mCompId)) : nullptr;
    if (!company) {
        util::Debug::out(CNAME, mCurrentBid ? "START_PHASE for BID_COMPANY: no company of id " +
                                                  std::to_string(mCurrentBid->mCompId)
                                            : std::string("START_PHASE for BID_COMPANY: no current auction"),
                         0);
        // Without its company the auction is dropped too, so drawCompany is not called and the
        // table shows no bids.
        mCurrentBid.reset();
    } else {
        const bool owner = mPlayer == mCurrentBid->mOwner;
        // A failure to build the offer line costs only that line; the buttons below are still set
        // up.
        try {
            const std::string ownerName = mQLZState ? mQLZState->getCorpName(mCurrentBid->mOwner) : std::string();
            setInstruction("INSTRUCTION 1",
                           util::StrMgr::get(id::StringID::BID_INSTRUCTION_OFFER_TITLE, ownerName, company->getName())
                               .value_or(""));
        } catch (const std::exception& ex) {
            util::Debug::out(CNAME, "START_PHASE for BID_COMPANY:" + platform::describe(ex), 0);
        }
        setUpBidderButtons(owner);
        if (!owner) {
            setInstruction("INSTRUCTION 2", text(id::StringID::BID_INSTRUCTION_WAIT_PLAYER));
        } else if (mCurrentBid->mMandatory) {
            // In a mandatory auction the owner must pick a bidder, so REJECT stays disabled.
            setInstruction("INSTRUCTION 2", text(id::StringID::BID_INSTRUCTION_PICK_PLAYER_MAN));
        } else {
            setOn("REJECT", Attributes::ENABLED, true);
            setInstruction("INSTRUCTION 2", text(id::StringID::BID_INSTRUCTION_PICK_PLAYER));
        }
    }
    if (mSlider) mSlider->setVisible(false);
    if (mBidText) mBidText->setVisible(false);
    addUpdateRegion();
}

// Needs mCurrentBid to be set. Gives each table row its button, in the order drawTable uses.
void BiddingScreen::setUpBidderButtons(bool owner) {
    try {
        int32_t row = 0;
        for (int32_t i = 0; i < NUM_SEATS; ++i) {
            if (!inTable(i)) continue;
            // Counts rows, not seats, and counts even when the button is missing. With seats 0, 1
            // and 2 and a zombie on 1, seat 2 gets row 1 and so the button PLAYER 1.
            const int32_t j = row++;
            auto button = getComponent("PLAYER " + std::to_string(j));
            if (!button) continue;
            // A seat without a bid above 0 keeps its row in the table but offers nothing to pick.
            button->setVisible(mCurrentBid->mBids[static_cast<size_t>(i)] > 0);
            button->setAttribute(Attributes::ENABLED, owner);
            // The button carries the seat, since its name holds only the row; select sends this
            // value to the game.
            button->setValue(i);
            button->addUpdateRegion();
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "START_PHASE for BID_COMPANY:" + platform::describe(ex), 0);
    }
}

// Puts the results into the table and opens PROCEED. Both flags are cleared first, so only a press
// made after the results have been drawn counts.
void BiddingScreen::showIdeaResults() {
    mResultsDrawn = false;
    mProceedPressedAfterResults = false;
    if (mQLZState) {
        const auto& results = mQLZState->getIdeaBidResults();
        // From here on the array holds the outcome in place of the local slider value; a negative
        // amount marks a winning bid, see drawTable. The results must not hold more than NUM_SEATS
        // entries.
        std::copy(results.begin(), results.end(), mBidAmount.begin());
    }
    setOn("SUBMIT", Attributes::VISIBLE, false);
    setOn("SUBMIT", Attributes::PRESSED, false);
    if (alive()) {
        setOn("PROCEED", Attributes::ENABLED, true);
        setOn("PROCEED", Attributes::VISIBLE, true);
    }
    // Marks the screen for drawing; that draw sets mResultsDrawn, without which PROCEED has no
    // effect.
    addUpdateRegion();
}

void BiddingScreen::close() {
    if (gui::DisplayBuffer* display = getDisplayBuffer()) display->fadeOut();
    VContainer::sendVisible(*this, this, false);
    addUpdateRegion();
}

// ---- Input ----------------------------------------------------------------------------------

bool BiddingScreen::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    auto* source = dynamic_cast<VComponent*>(ui->getSource());
    // A source that is no component, or one without an id, gives an empty id, which matches none
    // of the names tested below.
    const std::string id = source ? source->getID().value_or("") : "";
    switch (ui->getID()) {
        case UIEvent::SLIDER_MOVED:
            if (mSlider && source == mSlider.get() && mPlayer >= 0 && mPlayer < NUM_SEATS) {
                // Reverses the division made for the slider's range: step 12 with an increment of
                // 100 would be a bid of 1200.
                mBidAmount[static_cast<size_t>(mPlayer)] = mSlider->getValue() * BID_INCREMENT;
                if (mBidText) mBidText->setText(money(mBidAmount[static_cast<size_t>(mPlayer)]));
                // The table's row of the local bid follows the slider.
                addUpdateRegion();
            }
            break;
        case UIEvent::COMPONENT_PRESSED:
            // Remembers at the press whether the results were on the screen, because by the time
            // of the release they may have appeared under the player's finger.
            if (id == "PROCEED") mProceedPressedAfterResults = mResultsDrawn;
            break;
        case UIEvent::COMPONENT_ACTIVATE:
            if (getAttribute(VComponent::VISIBLE) && id == "CHAT ENTRY") sendChat();
            break;
        case UIEvent::COMPONENT_SELECT:
            if (getAttribute(VComponent::VISIBLE)) select(id, source);
            break;
        default:
            break;
    }
    return false;
}

void BiddingScreen::select(const std::string& id, VComponent* source) {
    if (mIdeaPhase) {
        // A release whose press came before the results were drawn passes nothing.
        if (id == "PROCEED") {
            // The exchange clears the flag, so one press can pass the results only once.
            if (std::exchange(mProceedPressedAfterResults, false)) proceed();
        } else if (id == "SUBMIT") {
            submitIdeaBid();
        }
    } else if (id.rfind("PLAYER", 0) == 0) {
        // The value is the seat stored by setUpBidderButtons.
        if (source) sendCompanyChoice(source->getValue(), id);
    } else if (id == "REJECT") {
        // -1 is no seat and so stands for rejecting the offers.
        sendCompanyChoice(-1, id);
    }
}

void BiddingScreen::proceed() {
    // The same lock guards submitIdeaBid, which clears mHasProceeded for the new auction.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mHasProceeded) return;
    if (!ScreenActions::sendIntGameEvent(QLZRules::IDEA_PROCEED, std::nullopt)) {
        util::Debug::out(CNAME, "PROCEED: IDEA_PROCEED was not sent", 0);
        return;
    }
    // Set only after the event has gone out, so a failed send leaves the button usable for another
    // try.
    mHasProceeded = true;
    setOn("PROCEED", Attributes::ENABLED, false);
}

void BiddingScreen::submitIdeaBid() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // A local player without a valid seat bids 0 instead of reading outside the array.
    const int32_t bid = mPlayer >= 0 && mPlayer < NUM_SEATS ? mBidAmount[static_cast<size_t>(mPlayer)] : 0;
    if (!ScreenActions::sendIntGameEvent(QLZRules::SUBMIT_IDEA_BID, bid)) {
        util::Debug::out(CNAME, "SUBMIT: SUBMIT_IDEA_BID was not sent", 0);
        // The button stays visible and is released, so the player can submit again.
        setOn("SUBMIT", Attributes::PRESSED, false);
        return;
    }
    setOn("SUBMIT", Attributes::VISIBLE, false);
    setOn("SUBMIT", Attributes::PRESSED, false);
    // PROCEED appears disabled while the other bids are awaited; showIdeaResults enables it.
    setOn("PROCEED", Attributes::ENABLED, false);
    setOn("PROCEED", Attributes::VISIBLE, true);
    mHasProceeded = false;
    setInstruction("INSTRUCTION 1", text(id::StringID::BID_INSTRUCTION_PROCEED_IDEA));
    setInstruction("INSTRUCTION 2", "");
}

// The bidder is a seat, or -1 to reject. A failed send is only logged and the buttons stay as they
// are, so the choice can be made again.
void BiddingScreen::sendCompanyChoice(int32_t bidder, const std::string& button) {
    if (!ScreenActions::sendIntGameEvent(QLZRules::SUBMIT_COMP_BID, bidder)) {
        util::Debug::out(CNAME, button + ": SUBMIT_COMP_BID was not sent", 0);
    }
}

bool BiddingScreen::alive() const {
    const PlayerMgr* players = Mgr::getPlayerMgr();
    return players && players->amAlive();
}

void BiddingScreen::setInstruction(std::string_view id, const std::string& text) {
    sendEventToChild(id, UIEvent::SET_TEXT, text);
}

// The attribute travels as the payload and the event's id says whether it goes on or off.
void BiddingScreen::setOn(std::string_view id, int32_t attr, bool on) {
    sendEventToChild(id, on ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, attr);
}

// ---- Chat -----------------------------------------------------------------------------------

void BiddingScreen::keyTyped(const platform::KeyEvent& e) {
    // Combinations with Alt do not reach the chat entry.
    if (!getAttribute(VComponent::VISIBLE) || e.isAltDown()) return;
    if (auto entry = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("CHAT ENTRY"))) {
        // The first key typed turns the cursor on, as the entry may not have been clicked.
        if (!entry->getDrawCursor()) entry->setDrawCursor(true);
        entry->keyTyped(e);
    }
}

void BiddingScreen::keyReleased(const platform::KeyEvent& e) {
    if (!getAttribute(VComponent::VISIBLE)) return;
    if (auto entry = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("CHAT ENTRY"))) entry->keyReleased(e);
}

void BiddingScreen::sendChat() {
    try {
        auto entry = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("CHAT ENTRY"));
        // Emptied only when the line was sent, so a refused line stays in the entry.
        if (entry && ChatLine::send(entry->getText().value_or(""), mSkinID)) entry->setText(std::string());
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "sendChat() " + platform::describe(ex), 0);
    }
}

// Adds a line to the chat box, sized by an estimate of how many rows it wraps to. Answers false in
// every case, also when the line was added.
bool BiddingScreen::processChatEvent(const std::shared_ptr<event::ChatEvent>& e) {
    if (!e) return false;
    try {
        // Looked up again because a chat line can arrive before doVisibleSetup has found the box.
        mScroll = std::dynamic_pointer_cast<gui::VScrollableContainer>(getComponent("TEXT BOX"));
        if (!mScroll) return false;
        const std::string line = ChatLine::text(*e);
        auto widget = ChatLine::makeLine(ChatLine::colorId(*e), gui::VTextComponent::NO_BACKGROUND);
        // At least 1, since the loop below would not end with a row width of 0 or less.
        const int32_t row = std::max(getWidth() - LINE_MARGIN, 1);
        int32_t w = widget->stringWidth(line) + 2;
        int32_t h = LINE_HEIGHT;
        const bool wraps = w > row;
        // Takes off one row's width per pass and adds a line for it. With a row of 300 and a text
        // of 650 the rest goes 650, 350, 50 and the height 16, 32, 48, so three lines.
        while (w > row) {
            w -= row;
            h += LINE_HEIGHT;
        }
        // A wrapped line takes the full row; a short one is only as wide as its text and the 2
        // pixels of slack.
        widget->setSize(wraps ? row : widget->stringWidth(line) + 2, h);
        widget->setText(line);
        mScroll->listboxAdd(widget);
        widget->addUpdateRegion();
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "processChatEvent() " + platform::describe(ex), 0);
    }
    return false;
}

void BiddingScreen::clearChat() {
    if (auto box = std::dynamic_pointer_cast<gui::VScrollableContainer>(getComponent("TEXT BOX"))) {
        box->removeAllScrollableComponents();
    }
}

// ---- Drawing --------------------------------------------------------------------------------

void BiddingScreen::drawPostViewable(gui::VRK2D& g) {
    if (mIdeaPhase) {
        // The results mark the whole screen when they come, so this draw shows them.
        mResultsDrawn = true;
        drawIdeas(g);
    } else if (mCurrentBid) {
        drawCompany(g);
    }
    // Drawn in both modes, and also when a company auction has no current bid; the bid column is
    // then left empty.
    drawTable(g);
}

void BiddingScreen::drawIdeas(gui::VRK2D& g) {
    g.drawImage(id::ImageID::LIGHTBULB, 106, 103);
    gui::VRKFont* f = font(id::FontID::ARIAL_BOLD_18);
    g.setFont(f);
    g.setColor(color(GameColorID::WHITE));
    const std::string s = text(id::StringID::NUM_IDEAS) + std::to_string(mNumIdeas);
    // Centres the text in a field 124 pixels wide starting at 106: a text of 100 pixels begins at
    // 118. Without a font the width counts as 0 and the text begins at 168.
    g.drawString(s, 106 + (124 - (f ? f->stringWidth(s) : 0)) / 2, 300);
}

void BiddingScreen::drawCompany(gui::VRK2D& g) {
    const auto* company = dynamic_cast<const Company*>(Mgr::gameObjects().getObject(mCurrentBid->mCompId));
    // Looked up at each draw, because the company may be gone from the game by now.
    if (!company) return;
    const int32_t skin = ChatLine::skinOf(mCurrentBid->mOwner);
    if (skin >= 0 && mImageMgr) {
        if (gui::VRKImage* b = mImageMgr->getImage(id::IdIndex::colorImage(id::ImageID::BLDG_RED_FIRE, skin))) {
            const int32_t w = b->getWidth(), h = b->getHeight();
            // Scales the building to twice its size: an image of 40 by 50 fills 105 to 185 across
            // and 96 to 196 down.
            g.drawImage(b, 105, 96, 105 + 2 * w, 96 + 2 * h, 0, 0, w, h);
        }
    }
    g.setFont(font(id::FontID::ARIAL_BOLD_12));
    int32_t y = 160;
    for (int32_t type : company->getDepts()) {
        // The type is added to the first department's string id, so one outside the range would
        // name an unrelated string. A skipped type leaves no gap in the list.
        if (type < 0 || type > Company::COMPUTER_CORE) continue;
        const std::string name = text(id::StringID::DEPT_PRODUCT + type);
        g.setColor(color(GameColorID::BLACK));
        // A black copy one pixel to the right and below makes a shadow; it must be drawn before
        // the orange text that covers it.
        g.drawString(name, 671, y + 1);
        g.setColor(color(GameColorID::SHELL_ORANGE));
        g.drawString(name, 670, y);
        y += 14;
    }
}

void BiddingScreen::drawTable(gui::VRK2D& g) {
    // The figures are measured in the font itself: the native surface does not keep the font
    // it is given, so it cannot be asked for it.
    gui::VRKFont* f = font(id::FontID::ARIAL_14);
    g.setFont(f);
    const auto rightAligned = [&](const std::string& s, int32_t right, int32_t y) {
        gui::MFD::drawRight(g, f, s, right, y);
    };
    int32_t y = TABLE_TOP;
    for (size_t i = 0; i < mCorps.size(); ++i) {
        const int32_t seat = static_cast<int32_t>(i);
        // Skipped before y moves on, so the rows below close up just as the buttons do.
        if (!inTable(seat)) continue;
        const Corporation* corp = mCorps[i];
        // A seat in play without a corporation still takes a row, showing only its bid.
        if (corp) {
            g.setColor(color(skinColor(corp->getSkin())));
            g.drawString(gui::TextFit::head(f, corp->getName(), NAME_WIDTH), NAME_X, y);
        }
        if (mIdeaPhase) {
            const int32_t bid = mBidAmount[i];
            if (bid == NO_BID_SEEN) {
                g.setColor(color(GameColorID::SHELL_ORANGE));
                rightAligned("0", BID_RIGHT, y);
            } else if (bid < 0) {
                // A winning bid comes back negative: -500 is shown in white as 500 with the
                // winner's text at the left of the row.
                g.setColor(color(GameColorID::WHITE));
                rightAligned(money(-static_cast<int64_t>(bid)), BID_RIGHT, y);
                g.drawString(text(id::StringID::WIN_IDEA), WIN_X, y);
            } else {
                g.setColor(color(GameColorID::SHELL_ORANGE));
                rightAligned(money(bid), BID_RIGHT, y);
            }
        } else if (mCurrentBid) {
            g.setColor(color(GameColorID::SHELL_ORANGE));
            rightAligned(money(mCurrentBid->mBids[i]), BID_RIGHT, y);
        }
        if (corp) {
            g.setColor(color(GameColorID::SHELL_TEXT));
            rightAligned(money(corp->getCash()), CASH_RIGHT, y);
            rightAligned(std::to_string(corp->getStockPrice()) + "%", STOCK_RIGHT, y);
            rightAligned(std::to_string(corp->getNumDepts()), DEPTS_RIGHT, y);
        }
        y += ROW_HEIGHT;
    }
}

}  // namespace vrk::ge::screens
