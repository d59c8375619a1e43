#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge {
class Company;
class Corporation;
class Executive;
namespace util {
class StrTbl;
}
namespace orders {
class GUIOrder;
}
}  // namespace vrk::ge
namespace vrk::ge::gui {
class Building;
class DialogMgr;
class VSlider;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

class OrdersScreen;
class VCGame;

// The order editor "SINGLE ORDER" of the game screen: the panel in which the player
// composes one order. It shows the order's title, its instructions one section at a time,
// the base and total cost, the corporation's cash and upkeep, and, when the kind asks for
// them, the slider with its texts or one set of modifier widgets (firewall, virus, frame,
// justice, the new company's department pop-up). It makes the builder of the kind by the
// class name of the "Order" table (only a registered builder class: any other name shows
// "Order" text 145), hands it the player's clicks, carries out its editor events and, on
// CONFIRM, gives its order to the game screen with what making it took (OrderTakings).
//
// Closed on CONFIRM or CANCEL (reset acts as CANCEL): the orders screen opens again while
// the executive may give orders, the building panel when it may not, the turn summary when
// no executive may. An editor without a builder ignores CONFIRM, NEW_EXEC, the slider and
// the modifiers; a full order set refuses CONFIRM with a message and closes as CANCEL.
//
// Threads: events, input and set-up under the graphics lock; drawing in the frame loop.
class SingleOrder : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.SingleOrder")
    static constexpr const char* CNAME = "SingleOrder";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = -1;
    static constexpr const char* BUILDER_PACKAGE = "vrk.ge.orders.";

    static constexpr int32_t mLinePoints = 8;
    static constexpr std::array<int32_t, 8> mLineX = {435, 221, 216, 9, 6, 6, 106, 435};
    static constexpr std::array<int32_t, 8> mLineY = {493, 493, 498, 498, 501, 593, 593, 593};
    // Firewall points that enable each firewall button.
    static constexpr std::array<int32_t, 3> FIREWALL_POINTS = {300, 250, 10};
    // The buttons of each modifier set (FIREWALL0 .. FIREWALL2, ...).
    static constexpr int32_t MODIFIERS = 3;

    SingleOrder();
    ~SingleOrder() override;

    using gui::VContainer::calculateCoordinates;
    using gui::VContainer::init;
    bool init() override;
    // The container's, then an untouched copy of "SLIDER" for setupSliderArea.
    void calculateCoordinates(bool fromLocal) override;
    // The children hear it; the editor acts only on NEW_EXEC (the hiring dialog's pick),
    // which goes to the builder and confirms the order. False.
    bool processEventFromParent(event::VRKEvent& e) override;
    // The builder's editor events and the player's input; true only when the container
    // consumed the event.
    bool processEventFromChild(event::VRKEvent& e) override;
    // An open department menu closes.
    void notifySelected(bool selected) override;
    void drawDefault(gui::VRK2D& g) override;
    // The order of the game screen: title, instructions, costs, its builder.
    void doVisibleSetup() override;
    void doVisibleCleanup() override {}

    virtual void refreshSlider();
    virtual void setBaseCostText(const std::string& s);
    virtual void setSelectedCompany(Company* c);
    virtual void setSelectedBuilding(std::shared_ptr<gui::Building> b) { mSelectedBuilding = std::move(b); }
    // Section `section` (0-3) of a text whose sections are separated by '|' into "TEXT";
    // nothing for a section above 3 or one the text lacks.
    virtual void setText(const std::string& text, int32_t section);
    virtual void setTitle(const std::string& title) { mTitle = title; }
    // Closes the editor as CANCEL does (nothing while it is hidden).
    virtual void reset();
    virtual void drawExtraArea(gui::VRK2D& g);

    // The amount with its unit: " CP" for the hacking orders, " LP" for the legal-point
    // orders.
    static std::string modifyCostText(const std::string& text, int32_t orderId);
    // The price of the kind for the executive: the criminal or the frugal discount by kind.
    static int32_t getBaseCost(int32_t orderId, int32_t baseCost, const Executive* exec);
    static bool companyHasDept(const std::array<int32_t, 6>& depts, int32_t type);

    void setupSliderArea(int32_t first, int32_t last, int32_t page, const std::string& title);
    void sliderOn(bool on);
    void firewallButtonsOn(bool on) { firewallButtonsOn(on, -1); }
    void firewallButtonsOn(bool on, int32_t points);
    void virusButtonsOn(bool on);
    void frameButtonsOn(bool on);
    void newCompanyOn(bool on);
    void justiceOn(bool on);
    void allModButtonsOff();

    // ---- State, for the game screen and tests ----------------------------------------------
    orders::GUIOrder* getBuilder() const { return mGUIOrder.get(); }
    int32_t getCost() const { return mCost; }
    int32_t getTextCounter() const { return mTextCounter; }
    const std::string& getTitle() const { return mTitle; }
    bool isExtraDrawn() const { return mDrawExtra; }
    bool isNewCompanyExtraDrawn() const { return mDrawNewCompanyExtra; }
    bool isMenuOpen() const { return mPressedCount > 0; }
    const std::vector<std::shared_ptr<gui::VComponent>>& getModifierComponents() const { return mModifierComponents; }

private:
    void builderEvent(event::VRKEvent& e);
    void uiEvent(event::VRKEvent& e);
    void select(event::VRKEvent& e, gui::VComponent* source, const std::string& id);
    void close(bool confirm);
    // The builder's order with what making it took, to the game screen; the result of
    // addOrder, 0 when nothing was added.
    int32_t confirmOrder();
    // The three buttons ID0..ID2 as the modifier widgets, each shown or hidden.
    void buttonSet(const char* id, bool on);
    // A set of three of which one is chosen (virus kinds, flaws): the first chosen.
    void choiceSet(const char* id, bool on);
    void setVisibleChild(std::string_view id, bool on);
    std::shared_ptr<gui::VComponent> child(std::string_view id) const { return getComponent(id); }
    // The "Order" table's text, empty when it has none.
    std::string orderText(int32_t id) const;

    WorldLink<Corporation> mCorp;
    std::string mTitle;
    std::shared_ptr<util::StrTbl> mShellTbl;
    std::shared_ptr<util::StrTbl> mOrderTbl;
    std::shared_ptr<gui::DialogMgr> mDialogMgr;
    VCGame* mGame = nullptr;
    // A sibling in the game screen's tree, which owns it (it links back here).
    std::weak_ptr<gui::VComponent> mOrdersScreen;
    int32_t mCurrentOrder = 0;
    int32_t mTextCounter = 0;
    int32_t mCost = 0;
    int32_t mSkinID = 0;
    std::unique_ptr<orders::GUIOrder> mGUIOrder;
    bool mDrawExtra = false;
    bool mDrawNewCompanyExtra = false;
    int32_t mPressedCount = 0;
    WorldLink<Company> mSelectedCompany;
    std::shared_ptr<gui::Building> mSelectedBuilding;
    std::vector<std::shared_ptr<gui::VComponent>> mModifierComponents;
    std::shared_ptr<gui::VSlider> mFreshSlider;
};

}  // namespace vrk::ge::screens
