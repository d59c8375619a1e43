/*
 * Offers the orders that the executive nearest to the selected company may give, by category, and
 * passes the chosen one on. Each showing takes the selection from the parent game screen, sets the
 * category buttons and opens with the corporate orders. A category click takes the executive's own
 * flags from ordersOf and passes them through applyRules, which adjusts them to the state of the
 * round before the order buttons change. An order click records the order in the game screen,
 * hands company and building to the single-order editor and hides this screen; CANCEL returns the
 * game screen to normal selection.
 */
#include "vrk/ge/screens/OrdersScreen.h"

#include <exception>

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/screens/SingleOrder.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(OrdersScreen);

using event::UIEvent;
using gui::VComponent;

namespace {

// The flag lists come from the executive and can be shorter than the order ids suggest, so an
// index outside the list is ignored instead of written.
void off(std::vector<bool>& flags, int32_t index) {
    if (index >= 0 && index < static_cast<int32_t>(flags.size())) flags[static_cast<size_t>(index)] = false;
}

// Null when there is no current state, so callers test the result; without a player manager,
// player 0 stands in.
Corporation* localCorp() {
    QLZState* s = QLZState::current();
    const PlayerMgr* players = Mgr::getPlayerMgr();
    return s ? s->getCorp(players ? players->getMyPlayerIndex() : 0) : nullptr;
}

}  // namespace

OrdersScreen::OrdersScreen() = default;
OrdersScreen::~OrdersScreen() = default;

// A missing "Order" table does not make this fail: the help texts test mOrderTbl before using it.
bool OrdersScreen::init() {
    if (!VContainer::init()) return false;
    mOrderTbl = util::StrMgr::getTable("Order");
    return true;
}

void OrdersScreen::setSelectedCompany(Company* c) { mSelectedCompany = c; }

void OrdersScreen::doVisibleSetup() {
    // Stays off after an order is chosen; of the clicks handled here, CANCEL alone switches it on
    // again.
    VCGame::mPlayBuildingTileSound = false;
    auto parent = getParent();
    // Null when the parent is of another type, so the selection is then empty and every later use
    // of mGame tests it first.
    mGame = dynamic_cast<VCGame*>(parent.get());
    mSelectedCompany = mGame ? mGame->getSelectedCompany() : nullptr;
    mSelectedBuilding = mGame ? mGame->getSelectedBuilding() : nullptr;
    mSourceCompany = mSelectedCompany;
    mSourceExecutive = mSelectedCompany ? mSelectedCompany->getNearestExecutive() : nullptr;
    // Passed on even when null, so that the game screen does not keep the executive of an earlier
    // showing.
    if (mGame) mGame->setExecMakingOrder(mSourceExecutive);
    const QLZState* s = QLZState::current();
    const PlayerMgr* players = Mgr::getPlayerMgr();
    mSkin = s ? s->getSkin(players ? players->getMyPlayerIndex() : 0) : 0;
    mSingleOrder = parent ? std::dynamic_pointer_cast<SingleOrder>(parent->getComponent("SINGLE ORDER")) : nullptr;
    mCompanyLayer =
        parent ? std::dynamic_pointer_cast<gui::CompanyLayer>(parent->getComponent("COMPANY LAYER")) : nullptr;
    mBoard = parent ? std::dynamic_pointer_cast<gui::Board>(parent->getComponent("BOARD")) : nullptr;

    // Without an executive nothing may be ordered.
    std::vector<bool> flags(CATEGORIES, false);
    if (mSourceExecutive) {
        // The executive's list may have another length; it is brought to CATEGORIES entries
        // because the loop and the LEGAL entry below index it without a check.
        flags = mSourceExecutive->getOrderCategories();
        flags.resize(CATEGORIES, false);
        if (auto layer = mCompanyLayer.lock()) {
            // Comes before the layer's numbers are read, both in the loop below and in applyRules.
            // Later category clicks do not count again.
            layer->computeCounts();
            // Starts at 1, so category 0 keeps the executive's flag even when no department is
            // available.
            for (int32_t k = 1; k < CATEGORIES; ++k) {
                if (layer->getNumAvailDepts(k) == 0) off(flags, k);
            }
        }
        // Must follow the loop: a ready suit opens LEGAL even when the loop has just closed it for
        // want of an available department.
        if (const Corporation* corp = localCorp(); corp && corp->hasReadySuit()) {
            flags[OrderConstants::LEGAL] = true;
        }
    }
    setCategoryButtons(flags);
}

// mGame is left set on purpose of the order click, which still forwards its event there after
// select has hidden this screen.
void OrdersScreen::doVisibleCleanup() {
    mSelectedCompany = nullptr;
    mSourceCompany = nullptr;
    mDestCompany = nullptr;
    mSourceExecutive = nullptr;
    mSelectedBuilding.reset();
}

// Starts with one false flag per order, with a negative count taken as 0. A list from the
// executive replaces it whole, length included, so callers go by the size of the result.
std::vector<bool> OrdersScreen::ordersOf(int32_t category) const {
    std::vector<bool> flags(static_cast<size_t>(std::max(0, OrderCosts::getNumOrders(category))), false);
    if (mSourceExecutive) {
        if (auto given = mSourceExecutive->getOrders(category)) {
            flags = *given;
        }
    }
    return flags;
}

void OrdersScreen::setCategoryButtons(const std::vector<bool>& flags) {
    for (size_t i = 0; i < flags.size(); ++i) {
        auto button = getComponent("CAT_" + std::to_string(i));
        if (!button) {
            util::Debug::out(CNAME, "setCategoryButtons() no button CAT_" + std::to_string(i), 0);
            continue;
        }
        button->setAttribute(VComponent::ENABLED, flags[i]);
        // Selects category 0 in its button group, to match the corporate orders shown below.
        if (i == 0) gui::DisplayBuffer::replaceSelectedObject(button, button->getSelectedObjectIndex());
    }
    setOrdersButtons(OrderConstants::CORPORATE, ordersOf(OrderConstants::CORPORATE));
    addUpdateRegion();
}

void OrdersScreen::clearOrdersButtons() {
    const auto children = getComponents();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& id = (*it)->getID();
        if (id && id->starts_with("ORDER_")) (*it)->setAttribute(VComponent::VISIBLE | VComponent::ENABLED, false);
    }
}

// The flags are a copy, so the rules can change them freely. Buttons are found as "ORDER_", the
// category's word and the position in the category; a category out of range gets neither rules nor
// word.
void OrdersScreen::setOrdersButtons(int32_t category, std::vector<bool> flags) {
    clearOrdersButtons();
    addUpdateRegion();
    std::string prefix = "ORDER_";
    if (category >= 0 && category < CATEGORIES) {
        applyRules(category, flags);
        prefix += WORDS[static_cast<size_t>(category)];
    }
    for (size_t k = 0; k < flags.size(); ++k) {
        auto button = getComponent(prefix + std::to_string(k));
        if (!button) continue;
        // An order that is not allowed stays visible but disabled; clearOrdersButtons has already
        // hidden those of the previous category.
        button->setAttribute(VComponent::VISIBLE, true);
        button->setAttribute(VComponent::ENABLED, flags[k]);
    }
}

// Positions in flags count from the start of the category, hence the subtraction of its _IDX from
// an order id; corporate ids are used as they are. The rules switch orders off, except for
// HIRE_OUTSIDE_FIRM, which one can switch on. Without a corporation or company layer the flags
// stay as given.
void OrdersScreen::applyRules(int32_t category, std::vector<bool>& flags) const {
    const Corporation* corp = localCorp();
    const std::shared_ptr<gui::CompanyLayer> layer = mCompanyLayer.lock();
    if (!corp || !layer) return;
    const int32_t companies = corp->getNumCompanies();
    // The acquired networks can carry a corporation past the limit: at or beyond it, no more.
    const bool full = companies + VCGame::mNewCompanyCount >= MAX_COMPANIES;
    const auto execs = corp->getNumExecs();
    switch (category) {
        case OrderConstants::CORPORATE:
            if (full) off(flags, OrderConstants::BUILD_NEW_COMPANY);
            if (companies == 1) off(flags, OrderConstants::TRANSFER_DEPT);
            if (!layer->canBuildAnyDepts()) {
                for (int32_t d = OrderConstants::BUILD_PRODUCT; d <= OrderConstants::BUILD_COMP_CORE; ++d)
                    off(flags, d);
                off(flags, OrderConstants::TRANSFER_DEPT);
            } else {
                // New product departments use up ideas: with 3 ideas and 2 such departments one is
                // left and the order stays, with 3 and 3 it goes off.
                if (corp->getNumIdeas() - layer->getNumNewDepts(Company::PRODUCT) <= 0) {
                    off(flags, OrderConstants::BUILD_PRODUCT);
                }
                for (int32_t d = 1; d <= OrderConstants::BUILD_COMP_CORE; ++d) {
                    // d is both the order's position and the department number given to the layer,
                    // so the two numberings must stay in step.
                    if (!layer->canBuildDept(d, mSourceExecutive, corp)) off(flags, d);
                }
            }
            // With 3 companies and 3 administration departments the order goes off; with 3 and 2
            // it keeps its flag.
            if (companies == layer->getNumDepts(Company::ADMIN)) off(flags, OrderConstants::BUILD_ADMIN);
            break;
        case OrderConstants::ADMIN: {
            if (execs < 2) off(flags, OrderConstants::MOVE_EXEC - OrderConstants::ADMIN_IDX);
            const QLZState* s = QLZState::current();
            const size_t hire = OrderConstants::HIRE_OUTSIDE_FIRM - OrderConstants::ADMIN_IDX;
            // Can grant the order even if the executive's own list denies it. The size test is
            // needed because this write does not go through off.
            if (s && s->isJusticeDept() && layer->getNumAvailDepts(Company::ADMIN) > 0 && hire < flags.size()) {
                flags[hire] = true;
            }
            break;
        }
        case OrderConstants::HR:
            if (execs < 2) off(flags, OrderConstants::FIRE_EXEC - OrderConstants::HR_IDX);
            break;
        case OrderConstants::ACQUISITIONS:
            if (full) off(flags, OrderConstants::ACQUIRE_COMPANY - OrderConstants::ACQ_IDX);
            break;
        case OrderConstants::LEGAL:
            if (layer->getNumLegalScrutiny() == 0)
                off(flags, OrderConstants::CLEAR_SCRUTINY - OrderConstants::LEGAL_IDX);
            // A board that is gone counts as one without enemy patents.
            if (auto board = mBoard.lock(); !board || !board->anyEnemyPatents())
                off(flags, OrderConstants::DISPUTE_PATENT - OrderConstants::LEGAL_IDX);
            break;
        case OrderConstants::CRIMINAL:
            if (!VCGame::anyEvidenceOnAnyone())
                off(flags, OrderConstants::LEAK_EVIDENCE - OrderConstants::CRIMINAL_IDX);
            if (layer->getNumEnemyExecGuards() == 0) {
                off(flags, OrderConstants::INFILTRATE_GRD - OrderConstants::CRIMINAL_IDX);
            }
            // One available security department is not enough: the order needs two.
            if (layer->getNumAvailDepts(Company::SECURITY) < 2)
                off(flags, OrderConstants::PURGE - OrderConstants::CRIMINAL_IDX);
            if (!layer->anyAvailEnemyDepts()) {
                off(flags, OrderConstants::THEFT - OrderConstants::CRIMINAL_IDX);
                off(flags, OrderConstants::SABOTAGE - OrderConstants::CRIMINAL_IDX);
            }
            break;
        case OrderConstants::HACKING:
            if (layer->getNumAvailEnemyDepts(Company::COMPUTER_CORE) == 0) {
                off(flags, OrderConstants::LOCKOUT - OrderConstants::HACKING_IDX);
            }
            if (layer->getNumEnemyFirewalls() == 0) {
                off(flags, OrderConstants::DESTROY_FIREWALL - OrderConstants::HACKING_IDX);
            }
            if (!layer->anyAvailEnemyDepts()) {
                for (int32_t id : {OrderConstants::DATA_RUN, OrderConstants::DATA_BOMB, OrderConstants::SIMPLE_VIRUS}) {
                    off(flags, id - OrderConstants::HACKING_IDX);
                }
            }
            break;
        default:
            break;
    }
}

// The result is true when the container took the event, and the game screen's own answer after an
// order click; otherwise false. An exception is logged and ends in false, but steps already done
// are not undone.
bool OrdersScreen::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    auto* source = dynamic_cast<VComponent*>(ui->getSource());
    const std::string id = source && source->getID() ? *source->getID() : std::string();
    try {
        switch (ui->getID()) {
            case UIEvent::MOUSE_OFF:
                VCGame::setHelp("");
                break;
            case UIEvent::MOUSE_OVER:
                if (id.starts_with("ORDER") && source && mOrderTbl) {
                    const int32_t order = source->getValue();
                    const int32_t text = id::IdIndex::orderDescription(order);
                    // The text for PURGE has a place for an amount, which is filled in here; the
                    // others are used as stored.
                    VCGame::setHelp((order == OrderConstants::PURGE
                                         ? mOrderTbl->get(text, VCGame::mDF.format(PURGE_HELP_AMOUNT))
                                         : mOrderTbl->get(text))
                                        .value_or(""));
                }
                break;
            case UIEvent::COMPONENT_SELECT:
                if (!getAttribute(VISIBLE)) break;
                if (id.starts_with("ORDER_") && mGame && source) {
                    // Runs before the event is forwarded, so the game screen already has the
                    // current order and the selection mode when it sees the click.
                    select(source, id);
                    return mGame->processEventFromChild(e);
                }
                select(source, id);
                break;
            default:
                break;
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("processEventFromChild() ") + ex.what(), 0);
    }
    return false;
}

void OrdersScreen::select(VComponent* source, const std::string& id) {
    if (id == "CANCEL") {
        if (mGame) mGame->setSelectMode(VCGame::SELECT_NORMAL);
        VCGame::mPlayBuildingTileSound = true;
        clearOrdersButtons();
        sendVisible(*this, this, false);
        if (mGame) {
            mGame->setCurrentMFD("MFD BUILD INFO");
            mGame->sendEventToChild("BOTTOM", UIEvent::REDRAW, -1);
        }
    } else if (id.starts_with("CAT") && source) {
        // A category button's value is the category number, used both to fetch the flags and to
        // choose the rules.
        setOrdersButtons(source->getValue(), ordersOf(source->getValue()));
        addUpdateRegion();
    } else if (id.starts_with("ORDER_") && source && mGame) {
        mGame->setCurrentOrder(source->getValue());
        mGame->setCurrentMFD("MFD SELECT DEPT");
        mGame->setSelectMode(VCGame::SELECT_ORDERS);
        if (auto editor = mSingleOrder.lock()) {
            // The editor gets company and building before this screen is hidden, because
            // doVisibleCleanup drops both.
            editor->setSelectedCompany(mSelectedCompany);
            editor->setSelectedBuilding(mSelectedBuilding);
            sendVisible(*editor, this, true);
        }
        sendVisible(*this, this, false);
    }
}

void OrdersScreen::drawDefault(gui::VRK2D& g) {
    const int32_t x = getX(), y = getY(), w = getWidth(), h = getHeight();
    g.setColor(id::GameColor::get(id::GameColorID::BLACK));
    g.fillRect(x, y, w, h);
    // A skin outside 0..7 has no image or colours to look up here, so just the black background is
    // drawn.
    if (mSkin < 0 || mSkin > 7) return;
    g.drawImage(id::IdIndex::colorImage(id::ImageID::MFD_START, mSkin), x, y);
    g.setColor(id::GameColor::get(id::IdIndex::darkColor(mSkin)));
    g.drawPolyline(mOrderLine2X, mOrderLine2Y, mOrderLine2Points);
    gui::MFD::drawSmallCircle(g, 791, 478, 5);
    // The skin number itself serves as the id of the main colour, while the lines before it use
    // the dark colour looked up for that skin.
    g.setColor(id::GameColor::get(mSkin));
    g.drawPolyline(mOrderLineX, mOrderLineY, mOrderLinePoints);
    g.drawRect(742, 568, 52, 26);
    gui::MFD::drawSmallCircle(g, 4, 496, 5);
    gui::MFD::drawBang(g, 5, 483);
}

}  // namespace vrk::ge::screens
