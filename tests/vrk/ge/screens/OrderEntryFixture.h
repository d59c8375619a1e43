#pragma once

// The game screen in the round's order submission over a small corporation of the local
// player: its headquarters with the chief executive and four kinds of departments, and two
// companies of one department with room to build. The fixture of the order entry's tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameScreenFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/screens/OrdersScreen.h"
#include "vrk/ge/screens/SingleOrder.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace screenstest {

class OrderEntry : public GameScreen {
protected:
    void TearDown() override {
        if (mOrderTable) vrk::ge::util::StrMgr::addTable("Order", mOrderTable);
        VCGame::mNewCompanyCount = 0;
        GameScreen::TearDown();
    }
    // The "Order" table with one entry replaced (the table the game loaded comes back at the
    // end of the test): a kind's builder class, say.
    void replaceOrderText(int32_t id, const std::string& text) {
        if (!mOrderTable) mOrderTable = vrk::ge::util::StrMgr::getTable("Order");
        auto now = vrk::ge::util::StrMgr::getTable("Order");
        auto copy = std::make_shared<vrk::ge::util::StrTbl>("Order");
        for (int32_t i = 0; i <= vrk::ge::id::OrderID::ORDER_HELP_67; ++i) {
            copy->add(i == id ? std::optional<std::string>(text) : now->get(i));
        }
        vrk::ge::util::StrMgr::addTable("Order", copy);
    }
    void builderClassOf(int32_t kind, const std::string& className) {
        replaceOrderText(vrk::ge::id::IdIndex::orderClass(kind), className);
    }
    // The texts of the open message boxes; closed afterwards.
    std::vector<std::string> takeBoxes() {
        std::vector<std::string> out;
        for (const auto& c : dialogs()->getComponents()) {
            if (auto* box = dynamic_cast<vrk::ge::gui::VMessageBox*>(c.get())) {
                if (box->getAttribute(VComponent::VISIBLE)) out.push_back(box->getTextArea()->getText().value_or(""));
            }
        }
        dialogs()->turnOffAllDialogs();
        return out;
    }
    static std::string orderText(int32_t id) { return vrk::ge::util::StrMgr::getTable("Order")->get(id).value_or("?"); }
    // Headquarters: marketing, research, research, computer core, administration; the two
    // other companies have a product department each, the first in the headquarters'
    // network, the second on its own. Plenty of cash, two ideas, computer points.
    void setUpCorporation(int32_t orders) {
        ceo = hire(0, orders, true);
        corp = state().getCorp(0);
        nodes.back()->comp = companies[0];
        placeAt(companies[0], 9, 8);
        for (int32_t t :
             {Company::MARKETING, Company::RES_AND_DEV, Company::RES_AND_DEV, Company::COMPUTER_CORE, Company::ADMIN}) {
            ASSERT_TRUE(companies[0]->addDept(t));
        }
        companies[0]->setHackingPts(500);
        for (auto [x, y] : {std::pair{12, 9}, std::pair{8, 12}}) {
            auto* c = Mgr::getGameObjMgr()->getObjectAs<Company>(corp->addCompany());
            c->setOwner(0);
            c->setCorp(corp);
            nodes.push_back(std::make_shared<vrk::ge::Node>());
            c->setNode(nodes.back().get());
            nodes.back()->comp = c;
            // The first hangs under the headquarters in the network; the second stands alone,
            // with no executive above it.
            if (companies.size() == 1) ASSERT_TRUE(companies[0]->getNode()->addChild(nodes.back().get(), nullptr));
            placeAt(c, x, y);
            EXPECT_TRUE(c->addDept(Company::PRODUCT));
            companies.push_back(c);
        }
        corp->setCash(100000);
        corp->addIdea();
        corp->addIdea();
        Mgr::getPhaseMgr()->setPhase(vrk::ge::QLZPhases::ORDER_SUBMISSION);
        show();
        for (Company* c : companies) layer()->addCompany(c);
        Mgr::getPhaseMgr()->setPhase(vrk::ge::QLZPhases::ORDER_SUBMISSION);
    }
    static void placeAt(Company* c, int32_t x, int32_t y) {
        c->setX(x);
        c->setY(y);
    }

    std::shared_ptr<vrk::ge::gui::CompanyLayer> layer() {
        return std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(game->boundChild("COMPANY LAYER"));
    }
    std::shared_ptr<vrk::ge::gui::Building> building(int32_t i) {
        return layer()->getBuilding(companies[static_cast<size_t>(i)]);
    }
    std::shared_ptr<vrk::ge::screens::SingleOrder> editor() {
        return std::dynamic_pointer_cast<vrk::ge::screens::SingleOrder>(game->boundChild("SINGLE ORDER"));
    }
    std::shared_ptr<vrk::ge::screens::OrdersScreen> ordersScreen() {
        return std::dynamic_pointer_cast<vrk::ge::screens::OrdersScreen>(game->boundChild("ORDERS SCREEN"));
    }
    std::shared_ptr<vrk::ge::gui::DialogMgr> dialogs() {
        return std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"));
    }
    vrk::ge::OrderSet& orderSet() { return *game->getOrderSet(); }

    // A click at the centre of a widget of the game screen's own tree (within the child
    // `within` when given: the bottom bar and the orders screen both have a CANCEL).
    void clickOwn(const std::string& id, const std::string& within = "") {
        std::shared_ptr<VComponent> w;
        if (within.empty()) {
            w = inTree(*game, id);
        } else if (auto holder = std::dynamic_pointer_cast<VContainer>(child(within))) {
            w = inTree(*holder, id);
        }
        ASSERT_NE(w, nullptr) << id;
        h.click(w->getX() + w->getWidth() / 2, w->getY() + w->getHeight() / 2);
    }
    // A bottom bar's button clicked with the mouse, through the bar to the game screen.
    void clickInBar(const std::string& id) {
        auto bar = std::dynamic_pointer_cast<VContainer>(game->boundChild("BOTTOM"));
        ASSERT_NE(bar, nullptr);
        auto w = inTree(*bar, id);
        ASSERT_NE(w, nullptr) << id;
        ASSERT_TRUE(w->getAttribute(VComponent::VISIBLE | VComponent::ENABLED)) << id;
        h.click(w->getX() + w->getWidth() / 2, w->getY() + w->getHeight() / 2);
    }
    // The builders' tests' name for the same click on ORDERS, CONFIRM, CANCEL or a panel's
    // "DEPT n", with the editor or the orders screen open over the bar.
    void pressInBar(const std::string& id) { clickInBar(id); }
    void clickBuilding(int32_t i) { ASSERT_TRUE(h.click(*building(i)->getID())); }
    // The latest order of the round taken back, as the turn summary takes it back.
    void takeBackLastOrder() {
        const auto entries = *corp->getExecutiveSummary()->getVector();
        ASSERT_FALSE(entries.empty());
        game->removeOrder(entries.back());
    }
    // A text of the editor.
    std::string text(const std::string& id) {
        auto w = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(editor()->getComponent(id));
        return w ? w->getText().value_or("") : std::string("(none)");
    }
    bool shown(const std::string& id) { return game->boundChild(id)->getAttribute(VComponent::VISIBLE); }
    // The editor opened for an order of the headquarters' executive, as the orders screen
    // opens it.
    void openEditor(int32_t order, int32_t onCompany = 0) {
        game->setSelectedBuilding(building(onCompany));
        game->setCompanyAndExec(building(onCompany), false);
        VContainer::sendVisible(*ordersScreen(), nullptr, true);
        game->setCurrentOrder(order);
        game->setCurrentMFD("MFD SELECT DEPT");
        game->setSelectMode(VCGame::SELECT_ORDERS);
        editor()->setSelectedBuilding(building(onCompany));
        VContainer::sendVisible(*ordersScreen(), nullptr, false);
        VContainer::sendVisible(*editor(), nullptr, true);
    }

    // The editor's slider set to the value with the mouse, as a player sets it: its thumb
    // dragged to about the value's place on the track (it snaps to the nearest value), then
    // a click on the track beside the thumb for each step still missing.
    void dragSliderTo(int32_t value) {
        auto slider = std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(editor()->getComponent("SLIDER"));
        ASSERT_TRUE(slider && slider->getAttribute(VComponent::VISIBLE)) << "the slider is not shown";
        const auto thumb = slider->getThumb();
        ASSERT_NE(thumb, nullptr);
        const auto hotSpot = [&] {
            return std::pair{thumb->getX() + thumb->getWidth() / 2, thumb->getY() + thumb->getHeight() / 2};
        };
        if (const int32_t span = slider->getEndRange() - slider->getStartRange(); span != 0) {
            const auto [x, y] = hotSpot();
            h.drag(x, y, x + (value - slider->getValue()) * (slider->getWidth() - thumb->getWidth()) / span, y);
        }
        for (int32_t i = 0; i < 50 && slider->getValue() != value; ++i) {
            const auto [x, y] = hotSpot();
            const int32_t beside = thumb->getWidth() / 2 + 2;
            h.click(value > slider->getValue() ? x + beside : x - beside, y);
        }
        ASSERT_EQ(slider->getValue(), value);
    }

    vrk::ge::Corporation* corp = nullptr;
    Executive* ceo = nullptr;

private:
    std::shared_ptr<vrk::ge::util::StrTbl> mOrderTable;
};

}  // namespace screenstest
