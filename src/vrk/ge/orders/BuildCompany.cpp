/*
 * Turns a click on a board square into an order for a new company there. The price is fixed when
 * the modes are set up and booked unchanged when the order is made. In between, the menu updates
 * mDeptType and each click refills mDestBoardTiles, in either order, and doCreateOrder() reads
 * both.
 */
#include "vrk/ge/orders/BuildCompany.h"

#include <exception>

#include "vrk/ge/Corporation.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/VMenu.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(BuildCompany);

void BuildCompany::setupModes() {
    mMode = {PICK_DEST_TILE};
    mQLZState = QLZState::current();
    mDeptType = Company::PRODUCT;
    mRealCost = OrderCosts::modifyCost(mBaseCost, mExecutive);
    setTotalCostText(money(mRealCost));
}

void BuildCompany::componentsUpdated(const Modifiers& components) {
    // Indexes 1 and 2 are read below, so a shorter list is ignored and the department stays as it
    // was.
    if (components.size() < 3) return;
    auto* text = dynamic_cast<gui::VTextComponent*>(components[1].get());
    auto* menu = dynamic_cast<gui::VMenu*>(components[2].get());
    if (!menu) return;
    std::shared_ptr<gui::VComponent> item = menu->getSelectedComponent();
    if (!item) return;
    if (auto* itemText = dynamic_cast<gui::VTextComponent*>(item.get()); itemText && text) {
        text->setText(itemText->getText());
    }
    // Taken even when the text widget is missing: the label is only display, the item's value is
    // what the order uses.
    mDeptType = item->getValue();
}

void BuildCompany::showString(int32_t textId) {
    if (!mDialogMgr || !mParent) return;
    mDialogMgr->displayMessageBoxOK(std::dynamic_pointer_cast<gui::ProcessEventInterface>(mParent->self()),
                                    util::StrMgr::get(textId).value_or(""));
}

void BuildCompany::processOrderObject(platform::Object* o) {
    if (currentMode() != PICK_DEST_TILE) return;
    int32_t outcome = QLZRules::CONFIRM_OFF;
    // Cleared before any test, with the outcome starting at CONFIRM_OFF, so only a square that
    // passes them all leaves a tile to build on.
    mDestBoardTiles.clear();
    if (auto* tile = dynamic_cast<gui::BoardTile*>(o)) {
        const int32_t x = tile->getMapX(), y = tile->getMapY();
        auto* layer = dynamic_cast<gui::CompanyLayer*>(mSourceBuilding ? mSourceBuilding->getParent().get() : nullptr);
        if (screens::VCGame::alreadyBuildingThere(x, y)) {
            showString(id::StringID::NEW_BUILDING_THERE);
        } else if (!layer || layer->alreadyBuildingThere(x, y)) {
            showString(id::StringID::ALREADY_BUILDING_THERE);
        } else if (!mQLZState || !mQLZState->canPlaceCompany(mPlayer, x, y)) {
            showMessage(id::OrderID::ERR_CANT_PLACE_COMPANY);
        } else {
            mDestBoardTiles.push_back(std::dynamic_pointer_cast<gui::BoardTile>(tile->self()));
            try {
                sendToEditor(QLZRules::NEW_COMPANY_ON);
            } catch (const std::exception& ex) {
                // A failure in the editor is only logged. The tile is already stored, so the pick
                // still stands and CONFIRM goes on.
                util::Debug::out(tag(), std::string("processOrderObject() ") + ex.what(), 0);
            }
            outcome = QLZRules::CONFIRM_ON;
        }
    } else if (buildingOf(o)) {
        showString(id::StringID::ALREADY_BUILDING_THERE);
    }
    sendToEditor(outcome);
}

std::shared_ptr<Order> BuildCompany::doCreateOrder() {
    if (mDestBoardTiles.empty() || !mDestBoardTiles.front()) return nullptr;
    const int32_t x = mDestBoardTiles.front()->getMapX(), y = mDestBoardTiles.front()->getMapY();
    // The new company is ordered from the executive's own company, or from the source company when
    // there is no executive or he has none.
    const Company* home = mExecutive && mExecutive->getCompany() ? mExecutive->getCompany() : mSourceCompany;
    if (!home) return nullptr;
    auto order = OrderMaker::buildNewCompany(execId(), home->getID(), mDeptType, x, y);
    // The null returns are all above this point, so an abandoned order plans no site and adds no
    // outlay.
    screens::VCGame::addNewCompanyLocation(x, y);
    if (mCorp) mCorp->addToOutlay(mRealCost);
    if (auto* layer = dynamic_cast<gui::CompanyLayer*>(mSourceBuilding ? mSourceBuilding->getParent().get() : nullptr)) {
        takeBackBuilding(layer->createBuilding(x, y, nullptr));
    }
    return order;
}

}  // namespace vrk::ge::orders
