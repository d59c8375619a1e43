#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge {
class Corporation;
class DiplomacyObject;
class Proposal;
class QLZState;
}  // namespace vrk::ge
namespace vrk::ge::gui {
class VMenu;
class VTextComponent;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

class VCGame;

// "DEAL OFFER", the game screen's editor of one deal between the local player and a rival,
// opened by the deal list in one of four modes: a new offer (MODE_OFFER), the answer to a
// pending offer or counter-offer (MODE_RECEIVE), a look at a contract or a refusal
// (MODE_LOOK), and a counter-offer (MODE_COUNTER, also reached from MODE_RECEIVE by "AGREE
// COUNTER"). Row "I" shows the term of the offering side (the deal's FROM), row "YOU" the
// term asked of the other side (TO): agrees to or not to ("I AGREE", a toggle), the action
// ("I ACTION", from "ACTION MENU"), the target ("I TARGET", from "PLAYER MENU") and the
// amount of a transfer ("I NUMBER", stepped by its arrows); "ROUND" holds the rounds of
// both.
//
// The editor hands the rules one step of the negotiation as a DIPLOMACY game event and
// changes no record of the game state itself: an answer goes out as a copy of the received
// deal at its new stage, a counter-offer is composed on copies of the received terms, and
// an offer or counter-offer is made and registered only when CONFIRM sends it, so that a
// cancelled one leaves nothing behind. A send that fails is logged and shown in a message
// box, and its deal leaves the registry again. A received term outside its range is shown
// as unset (DealTerms).
//
// Threads: the game screen's, under the display buffer's graphics lock.
class DealOffer : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.DealOffer")
    static constexpr const char* CNAME = "DealOffer";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t MODE_OFFER = 0;
    static constexpr int32_t MODE_RECEIVE = 1;
    static constexpr int32_t MODE_LOOK = 2;
    static constexpr int32_t MODE_COUNTER = 3;
    static constexpr int32_t CASH_INCREMENT = 100;
    static constexpr int32_t CASH_MAX = 10000;
    static constexpr int32_t IDEA_INCREMENT = 1;
    static constexpr int32_t IDEA_MAX = 10;
    static constexpr int32_t LP_INCREMENT = 100;
    static constexpr int32_t LP_MAX = 1000;
    static constexpr int32_t ROUND_INCREMENT = 1;
    static constexpr int32_t ROUND_MAX = 20;
    // The editor's outline, in screen coordinates.
    static constexpr int32_t mBox1Points = 7;
    static constexpr std::array<int32_t, 7> mBox1X = {6, 6, 686, 686, 290, 285, 9};
    static constexpr std::array<int32_t, 7> mBox1Y = {501, 593, 593, 493, 493, 498, 498};

    DealOffer();
    ~DealOffer() override;

    using gui::VContainer::init;
    // The container's init; then a new offer is the mode.
    bool init() override;
    // The container's show and hide, the help line, and the clicks while the editor shows.
    bool processEventFromChild(event::VRKEvent& e) override;
    // A selection of the editor closes an open menu.
    void notifySelected(bool selected) override;
    void drawDefault(gui::VRK2D& g) override;
    // Fills both rows for the mode the opener set, then the buttons, the menus and the
    // pickers in the two sides' skins.
    void doVisibleSetup() override;

    // The term into row "I " (isI) or "YOU " and the shared "ROUND".
    virtual void fillOffer(bool isI, const Proposal& p);
    // The opener's setters: they only store their argument.
    virtual void setDiplomacyObject(std::shared_ptr<DiplomacyObject> deal) { mDeal = std::move(deal); }
    virtual void setProposalFrom(std::shared_ptr<Proposal> p) { mProposalFrom = std::move(p); }
    virtual void setProposalTo(std::shared_ptr<Proposal> p) { mProposalTo = std::move(p); }
    virtual void setOfferTo(int32_t player) { mOfferTo = player; }
    virtual void setOfferFrom(int32_t player) { mOfferFrom = player; }
    virtual void setMode(int32_t mode) { mMode = mode; }
    // Which pickers, toggles and buttons the mode shows and enables.
    virtual void setupButtons();
    // Every child whose ID ends with "POPUP", "PREV" or "NEXT" shown or hidden.
    virtual void setPopupsVisible(bool visible);

    // ---- State, for the tests --------------------------------------------------------------
    int32_t getMode() const { return mMode; }
    bool isMenuOpen() const { return mPressedCount != 0; }
    const std::shared_ptr<DiplomacyObject>& getDeal() const { return mDeal; }

private:
    void select(gui::VComponent& source, const std::string& id, int32_t value);
    void pickAction(const std::string& row, gui::VComponent& entry);
    void pickTarget(const std::string& row, gui::VComponent& entry);
    void openMenu(const std::shared_ptr<gui::VMenu>& menu, gui::VComponent& popup, const std::string& id);
    void closeMenus();
    void stepRounds(int32_t by);
    void stepAmount(const std::string& row, int32_t direction);
    void confirm();
    void counter();
    void answer(int32_t stage);
    // The widgets of the row into the term.
    void readRow(const std::string& row, int32_t source, Proposal& p) const;
    // Hands the step to the rules; a failure is logged and shown.
    void send(const std::shared_ptr<DiplomacyObject>& deal);
    void closeSelf();
    std::shared_ptr<gui::VTextComponent> field(const std::string& id) const;
    int32_t valueOf(const std::string& id) const;
    void setField(const std::string& id, const std::string& text, int32_t value);
    void setOn(const char* id, int32_t attribute, bool on);
    // The side of the deal that is not the local player's, which the title names: the rival
    // the local player offers the deal to, or the one who offered it (the deal's TO side is
    // the local player's when the deal was received).
    int32_t rivalSeat() const;

    VCGame* mGame = nullptr;
    QLZState* mQLZState = nullptr;
    int32_t mSkin = -1;
    int32_t mPlayer = -1;
    WorldLink<Corporation> mFromCorp;
    WorldLink<Corporation> mToCorp;
    std::shared_ptr<DiplomacyObject> mDeal;
    std::shared_ptr<Proposal> mProposalFrom;
    std::shared_ptr<Proposal> mProposalTo;
    int32_t mMode = MODE_OFFER;
    int32_t mOfferFrom = -1;
    int32_t mOfferTo = -1;
    int32_t mOfferFromSkin = -1;
    int32_t mOfferToSkin = -1;
    int32_t mPressedCount = 0;
    std::shared_ptr<gui::VMenu> mActionMenu;
    std::shared_ptr<gui::VMenu> mPlayerMenu;
    bool mMenuForFrom = true;
};

}  // namespace vrk::ge::screens
