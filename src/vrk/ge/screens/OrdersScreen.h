#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge {
class Company;
class Executive;
namespace util {
class StrTbl;
}
}  // namespace vrk::ge
namespace vrk::ge::gui {
class Board;
class Building;
class CompanyLayer;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

class SingleOrder;
class VCGame;

// The orders screen "ORDERS SCREEN" of the game screen: the panel on which the player
// chooses the order that the selected company's executive gives. Nine category buttons
// "CAT_0" .. "CAT_8" (value: the category) and, for the chosen category, its order buttons
// "ORDER_" + the category's word + the index in the category (value: the order id),
// enabled for the orders the executive may give now and the state of the game allows.
// Picking an order hands over to the order editor; "CANCEL" closes the screen.
//
// A company without an executive (or no company) shows every category disabled. Order
// buttons the resource file lacks are skipped.
//
// Threads: set-up, events and input under the graphics lock; drawing in the frame loop.
class OrdersScreen : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.OrdersScreen")
    static constexpr const char* CNAME = "OrdersScreen";
    static constexpr bool DB = false;
    static constexpr int32_t CATEGORIES = 9;
    // The companies a corporation may hold: no new company and no acquisition beyond it.
    static constexpr int32_t MAX_COMPANIES = 10;
    // The amount PURGE's help text names.
    static constexpr int32_t PURGE_HELP_AMOUNT = 10000;

    static constexpr int32_t mOrderLinePoints = 7;
    static constexpr std::array<int32_t, 7> mOrderLineX = {9, 793, 793, 736, 736, 6, 6};
    static constexpr std::array<int32_t, 7> mOrderLineY = {498, 498, 535, 535, 593, 593, 501};
    static constexpr int32_t mOrderLine2Points = 14;
    static constexpr std::array<int32_t, 14> mOrderLine2X = {793, 793, 796, 796, 739, 739, 12,
                                                             9,   9,   12,  720, 720, 725, 739};
    static constexpr std::array<int32_t, 14> mOrderLine2Y = {484, 491, 494, 532, 532, 590, 590,
                                                             587, 504, 501, 501, 527, 532, 532};
    // The word of each category in its order buttons' IDs.
    static constexpr std::array<const char*, 9> WORDS = {"CORPORATE_", "MAR_",   "RND_",  "ADMIN_", "HR_",
                                                         "ACQ_",       "LEGAL_", "CRIM_", "SEC_"};

    OrdersScreen();
    ~OrdersScreen() override;

    using gui::VContainer::init;
    bool init() override;
    bool processEventFromChild(event::VRKEvent& e) override;
    void drawDefault(gui::VRK2D& g) override;
    // The game screen's selection and its executive; the categories this executive may
    // open, the corporate orders shown.
    void doVisibleSetup() override;
    void doVisibleCleanup() override;
    virtual void setSelectedCompany(Company* c);
    virtual void setSelectedBuilding(std::shared_ptr<gui::Building> b) { mSelectedBuilding = std::move(b); }

    // Each "CAT_" button by its flag; "CAT_0" selected and the corporate orders shown.
    void setCategoryButtons(const std::vector<bool>& flags);
    // Every "ORDER_" button hidden and disabled.
    void clearOrdersButtons();
    // The category's order buttons shown, each enabled by its flag after the category's
    // rules of the game's state.
    void setOrdersButtons(int32_t category, std::vector<bool> flags);

    Executive* getSourceExecutive() const { return mSourceExecutive; }

private:
    // The executive's flags for a category, all false (of the category's length) without
    // an executive.
    std::vector<bool> ordersOf(int32_t category) const;
    void applyRules(int32_t category, std::vector<bool>& flags) const;
    void select(gui::VComponent* source, const std::string& id);

    WorldLink<Company> mSelectedCompany;
    std::shared_ptr<gui::Building> mSelectedBuilding;
    WorldLink<Company> mSourceCompany;
    WorldLink<Company> mDestCompany;
    WorldLink<Executive> mSourceExecutive;
    std::shared_ptr<util::StrTbl> mOrderTbl;
    int32_t mSkin = 0;
    VCGame* mGame = nullptr;
    // Siblings in the game screen's tree, which owns them (the editor links back here).
    std::weak_ptr<SingleOrder> mSingleOrder;
    std::weak_ptr<gui::CompanyLayer> mCompanyLayer;
    std::weak_ptr<gui::Board> mBoard;
};

}  // namespace vrk::ge::screens
