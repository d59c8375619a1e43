#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/screens/ChatProcessor.h"

namespace vrk::ge {
class CompBid;
class Corporation;
class QLZState;
}  // namespace vrk::ge
namespace vrk::ge::gui {
class ImageMgr;
class VRK2D;
class VScrollableContainer;
class VSlider;
class VTextComponent;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

// The screen "BIDDING" of the game screen, which puts it in place of the board for the
// bidding phases of a round:
// - the idea auction (BID_IDEA, then IDEA_RESULTS): the local player sets a bid in steps of
//   BID_INCREMENT up to what the corporation can spend and submits it once ("SUBMIT"); the
//   results show every corporation's bid and the winners, and "PROCEED" goes out once per
//   submit, for a press of it that came after the results were drawn: it stands where
//   SUBMIT stood, and the second click of a quick double click on SUBMIT must not pass the
//   results unseen;
// - a company auction (BID_COMPANY, one per company for sale): the company, its departments
//   and every bid; the owner picks a bidder ("PLAYER " + row) or rejects every bid
//   ("REJECT", not for a mandatory sale).
// The rules decide; the screen shows and sends the local player's choices as game events
// for this machine. In a multiplayer game it also carries a chat box ("TEXT BOX") and entry
// ("CHAT ENTRY"), whose lines ChatLine makes.
//
// A choice whose game event the event manager refused is logged and leaves its button
// usable. A company auction without a current auction, or whose company is gone, is logged
// and nothing of it is drawn.
//
// Threads: game and chat events arrive on the clock thread, clicks and keys through the
// display buffer, both under the display buffer's graphics lock. The submit and proceed
// handlers also run under mMutex (taken after the graphics lock), so that a second proceed
// cannot go out while the first is handled.
class BiddingScreen : public gui::VContainer, public ChatProcessor {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.BiddingScreen")
    static constexpr const char* CNAME = "BiddingScreen";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t BID_INCREMENT = 100;
    static constexpr int32_t NUM_SEATS = 6;
    // mBidAmount of a seat whose bid is not known yet (shown as "0").
    static constexpr int32_t NO_BID_SEEN = 1;

    BiddingScreen();
    ~BiddingScreen() override;

    using gui::VContainer::init;
    bool init() override;
    // START_PHASE and END_PHASE of the bidding phases set the screen up and close it; other
    // game events go to the children; GAME_CANCELLED while shown leaves for the main menu
    // (true). False otherwise.
    bool processEventFromParent(event::VRKEvent& e) override;
    // The slider, the chat entry and the buttons; false unless the container consumed it.
    bool processEventFromChild(event::VRKEvent& e) override;
    void drawPostViewable(gui::VRK2D& g) override;
    // Once per showing: the game state, the local seat and skin, the chat box, the slider's
    // range and every seat's bid unseen.
    void doVisibleSetup() override;
    void doVisibleCleanup() override;
    void keyTyped(const platform::KeyEvent& e) override;
    void keyReleased(const platform::KeyEvent& e) override;

    // Empties the chat box.
    virtual void clearChat();
    // Adds the line to the chat box; false. A failure is logged.
    bool processChatEvent(const std::shared_ptr<event::ChatEvent>& e) override;
    // Sends the entry's text (trimmed; nothing when blank) and empties the entry.
    virtual void sendChat();

    // State, for tests.
    bool isIdeaPhase() const { return mIdeaPhase; }
    int32_t getNumIdeas() const { return mNumIdeas; }
    const std::array<int32_t, NUM_SEATS>& getBidAmounts() const { return mBidAmount; }
    const std::shared_ptr<CompBid>& getCurrentBid() const { return mCurrentBid; }
    bool hasProceeded() const { return mHasProceeded; }

private:
    void startIdeaAuction();
    void startCompanyAuction();
    void showIdeaResults();
    // The screen hidden with the display's fade-out.
    void close();
    void select(const std::string& id, gui::VComponent* source);
    void submitIdeaBid();
    void proceed();
    void sendCompanyChoice(int32_t bidder, const std::string& button);
    // The row buttons of a company auction; a failure is logged and ends only this step.
    void setUpBidderButtons(bool owner);
    void setInstruction(std::string_view id, const std::string& text);
    void setOn(std::string_view id, int32_t attr, bool on);
    // Whether the local player is still in the game.
    bool alive() const;
    void drawIdeas(gui::VRK2D& g);
    void drawCompany(gui::VRK2D& g);
    void drawTable(gui::VRK2D& g);

    QLZState* mQLZState = nullptr;
    bool mIdeaPhase = false;
    int32_t mNumIdeas = 0;
    std::vector<WorldLink<Corporation>> mCorps;
    std::vector<std::shared_ptr<CompBid>> mBids;
    std::shared_ptr<gui::VSlider> mSlider;
    std::shared_ptr<gui::VTextComponent> mBidText;
    std::array<int32_t, NUM_SEATS> mBidAmount{};
    int32_t mPlayer = 0;
    int32_t mSkinID = 0;
    std::shared_ptr<CompBid> mCurrentBid;
    bool mInitialized = false;
    std::recursive_mutex mMutex;
    bool mHasProceeded = false;
    // Under the graphics lock: whether the screen has been drawn since the idea results
    // came, and whether the last press of "PROCEED" came after that.
    bool mResultsDrawn = false;
    bool mProceedPressedAfterResults = false;
    std::shared_ptr<gui::VScrollableContainer> mScroll;
    gui::ImageMgr* mImageMgr = nullptr;
};

}  // namespace vrk::ge::screens
