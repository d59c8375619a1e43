#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge {
class Corporation;
class DiplomacyObject;
class QLZState;
}  // namespace vrk::ge
namespace vrk::ge::gui {
class ImageMgr;
class VButton;
class VScrollableContainer;
class VTextComponent;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

class DealOffer;
class VCGame;

// "DEAL LIST", the game screen's panel of the local player's deals with the other
// corporations, in three boxes along the bottom of the screen: the pending deals as the
// buttons "OFFER0".."OFFER4", the contracts in force as the rows of "LIST" (one
// DiplomacyComponent each, "DC" + the contract's index in the game's list), and a new offer:
// a rival picked in "PLAYER MENU" (opened by "PLAYER POPUP") and "CONFIRM". Every action
// opens the editor "DEAL OFFER" (a sibling) in the mode the deal's state calls for and
// closes the list; the list itself never changes a deal. A DIPLOMACY game event refreshes
// the offers and the contracts, the menu and the chosen rival staying as they are.
//
// Everything is rebuilt when the list is shown; nothing is saved. A deal in all six slots
// of the local corporation's table has no button of its own (logged, skipped); an offer
// or a row whose deal has gone from the game since the last fill ignores its click.
//
// Threads: the game screen's, under the display buffer's graphics lock.
class DealList : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.DealList")
    static constexpr const char* CNAME = "DealList";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t NUM_OFFER_BUTTONS = 5;
    static constexpr int32_t NUM_PLAYERS = 6;
    static constexpr const char* MENU_ID = "PLAYER MENU";

    // The frame outlines of the three boxes, in screen coordinates.
    static constexpr int32_t mBox1Points = 5;
    static constexpr std::array<int32_t, 5> mBox1X = {6, 6, 170, 170, 9};
    static constexpr std::array<int32_t, 5> mBox1Y = {501, 593, 593, 498, 498};
    static constexpr int32_t mBox2Points = 5;
    static constexpr std::array<int32_t, 5> mBox2X = {176, 176, 449, 449, 179};
    static constexpr std::array<int32_t, 5> mBox2Y = {501, 593, 593, 498, 498};
    static constexpr int32_t mBox3Points = 5;
    static constexpr std::array<int32_t, 5> mBox3X = {466, 466, 736, 736, 469};
    static constexpr std::array<int32_t, 5> mBox3Y = {501, 593, 593, 498, 498};

    DealList();
    ~DealList() override;

    // A DIPLOMACY game event refreshes the offers and the contracts. False for every event;
    // nothing is handed down to the children.
    bool processEventFromParent(event::VRKEvent& e) override;
    // The container's show and hide, the help line, and the clicks while the list shows.
    bool processEventFromChild(event::VRKEvent& e) override;
    // A selection of the list closes the open player menu.
    void notifySelected(bool selected) override;
    void drawDefault(gui::VRK2D& g) override;
    // The local player, the menu of rivals still in the game, no rival chosen, CONFIRM
    // disabled, then the offers and the contracts.
    void doVisibleSetup() override;

    // The local corporation's pending deals as buttons, in table order, and which rivals may
    // be offered a new deal.
    virtual void fillOfferButtons();
    // The contracts in force to which the local player is a party, as rows of "LIST". A
    // failure ends it silently with the rows made so far.
    virtual void fillContracts();
    // The chosen rival's ticker box and portrait.
    virtual void drawPlayerSpecific(gui::VRK2D& g);
    // A menu entry of width x height showing the ticker of the player's corporation, valued
    // the player's index.
    static std::shared_ptr<gui::VTextComponent> getPlayerTC(int32_t player, int32_t width, int32_t height);

    // ---- State, for the tests --------------------------------------------------------------
    bool allowMakeDeal(int32_t player) const;
    int32_t getSelectedPlayer() const { return mSelectedPlayer; }
    bool isMenuOpen() const { return mPressedCount != 0; }

private:
    void select(gui::VComponent& source, const std::string& id, int32_t value);
    void pickFromMenu(gui::VComponent& source, const std::string& id);
    void openMenu();
    void closeMenu();
    void confirm();
    void openOffer(int32_t slot);
    void openContract(int32_t index);
    // The list closed, then the editor shown in the mode (with the deal, for any mode but a
    // new offer).
    void openEditor(int32_t mode, const std::shared_ptr<DiplomacyObject>& deal);
    std::shared_ptr<DealOffer> editor() const;
    void closeSelf();

    VCGame* mGame = nullptr;
    QLZState* mQLZState = nullptr;
    int32_t mSkinID = -1;
    int32_t mPlayer = -1;
    int32_t mSelectedPlayer = -1;
    std::shared_ptr<gui::VScrollableContainer> mScroll;
    gui::ImageMgr* mImageMgr = nullptr;
    int32_t mPressedCount = 0;
    std::array<std::shared_ptr<gui::VButton>, NUM_OFFER_BUTTONS> mOfferButtons{};
    std::array<std::shared_ptr<DiplomacyObject>, NUM_PLAYERS> mProposals{};
    std::vector<std::shared_ptr<DiplomacyObject>> mContracts;
    WorldLink<Corporation> mCorp;
    std::array<bool, NUM_PLAYERS> mAllowMakeDeal{};
};

}  // namespace vrk::ge::screens
