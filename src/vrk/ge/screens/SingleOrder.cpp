/*
 * Runs the editor in which the player fills in one order, from its showing to CONFIRM or CANCEL.
 * doVisibleSetup() reads the order and executive from the game screen and creates the builder that
 * knows this kind of order. From then on widget events go through uiEvent() and select() to the
 * builder, and the builder answers with game events that builderEvent() turns into texts, sliders
 * and modifier buttons. close() ends both ways out; on CONFIRM, confirmOrder() has the builder
 * make the order and records what it took of the round, so that it can be given back later. The
 * builder, mGUIOrder, exists just between set-up and close.
 */
#include "vrk/ge/screens/SingleOrder.h"

#include <algorithm>
#include <exception>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VMenu.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/orders/GUIOrder.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/resolve/CriminalOrders.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(SingleOrder);

using event::UIEvent;
using gui::VComponent;

namespace {

// Used to find the child and also, in select(), to recognise a choice in the menu by the end of
// the source's ID.
constexpr const char* DEPT_MENU = "DEPT MENU";

// Falls back to player 0 without a player manager and to skin 0 without a game state, so set-up
// and drawing can call it at any time.
int32_t localSkin() {
    const QLZState* s = QLZState::current();
    const PlayerMgr* players = Mgr::getPlayerMgr();
    return s ? s->getSkin(players ? players->getMyPlayerIndex() : 0) : 0;
}

// What a confirmed order took of the round, measured around its making.
struct Measure {
    Corporation* corp = nullptr;
    int32_t outlay = 0;
    // Sizes of the two shared lists before the order was made; whatever lies beyond these
    // positions afterwards was added by this order.
    size_t usedExecs = 0;
    size_t sites = 0;
    // The departments this order marked: its marks are still "might be used" or a downsize
    // not yet turned into use.
    std::vector<std::pair<std::shared_ptr<gui::Building>, int32_t>> marks;
    // The new-department plans of the player's buildings.
    std::vector<std::pair<std::shared_ptr<gui::Building>, std::array<int32_t, 6>>> plans;

    // Must run before the order is created and before the undo list is cleaned up, since both can
    // change what is noted here. The department marks were set while the player was editing, so
    // they are already there to be found. A null corporation or layer just leaves its part out.
    void before(Corporation* c, gui::CompanyLayer* layer) {
        corp = c;
        outlay = c ? c->getOutlay() : 0;
        usedExecs = VCGame::mUsedExecs.size();
        sites = VCGame::mNewCompanies.size();
        for (const auto& b : VCGame::mUndoBuildings) {
            if (!b) continue;
            for (int32_t slot = 0; slot < gui::Building::DEPT_SLOTS; ++slot) {
                const int32_t state = b->getDeptState(slot);
                if (state == gui::Building::DS_MIGHT_BE_USED ||
                    (state == gui::Building::DS_AVAILABLE && b->isDeptBeingDownsized(slot))) {
                    marks.emplace_back(b, slot);
                }
            }
        }
        if (layer) {
            for (const auto& b : layer->getMyBuildings()) plans.emplace_back(b, b->getNewDepts());
        }
    }

    // Compares the present state with the one noted by before(). With an outlay of 500 before and
    // 800 now, the order took 300; with two used executives before and three now, the one at index
    // 2 belongs to this order. What cannot be handed over as a number or list becomes a giveBack
    // step, to be run if the order is withdrawn.
    OrderTakings after() const {
        OrderTakings t;
        t.outlayCorp = corp;
        t.outlay = corp ? corp->getOutlay() - outlay : 0;
        t.usedExecs.assign(
            VCGame::mUsedExecs.begin() + static_cast<std::ptrdiff_t>(std::min(usedExecs, VCGame::mUsedExecs.size())),
            VCGame::mUsedExecs.end());
        t.plannedSites.assign(
            VCGame::mNewCompanies.begin() + static_cast<std::ptrdiff_t>(std::min(sites, VCGame::mNewCompanies.size())),
            VCGame::mNewCompanies.end());
        for (const auto& [b, slot] : marks) {
            // The shared pointer is copied into the step, which therefore keeps the building alive
            // until the step itself is dropped.
            t.giveBack.push_back([b = b, slot = slot] {
                b->setDeptState(slot, gui::Building::DS_AVAILABLE);
                b->setDownsizeDept(slot, false);
            });
        }
        for (const auto& [b, old] : plans) {
            // Finds the plans that were added, counting repeats. With {2, -1, -1, -1, -1, -1}
            // before and {2, 2, 5, -1, -1, -1} now, the old 2 strikes out one of the two, and
            // steps are made for the other 2 and for 5. The work is done on a copy, so the
            // building is not changed; -1 is an empty place.
            std::array<int32_t, 6> now = b->getNewDepts();
            for (int32_t type : old) {
                if (type == -1) continue;
                if (auto it = std::find(now.begin(), now.end(), type); it != now.end()) *it = -1;
            }
            for (int32_t type : now) {
                if (type != -1) t.giveBack.push_back([b = b, type] { b->removeNewDept(type); });
            }
        }
        return t;
    }
};

}  // namespace

SingleOrder::SingleOrder() = default;
SingleOrder::~SingleOrder() = default;

bool SingleOrder::init() {
    if (!VContainer::init()) return false;
    mShellTbl = util::StrMgr::getTable("Shell");
    mOrderTbl = util::StrMgr::getTable("Order");
    mDrawExtra = false;
    mDrawNewCompanyExtra = false;
    mTextCounter = 0;
    return true;
}

// Keeps an untouched copy of the slider as it stands after layout. Orders change its range, page
// and colour, and refreshSlider() goes back to this copy.
void SingleOrder::calculateCoordinates(bool fromLocal) {
    VContainer::calculateCoordinates(fromLocal);
    if (auto slider = std::dynamic_pointer_cast<gui::VSlider>(child("SLIDER"))) {
        mFreshSlider = std::make_shared<gui::VSlider>();
        mFreshSlider->init();
        mFreshSlider->copy(*slider);
    }
}

// A missing table or entry reads as an empty text, so callers can pass the result on without a
// check.
std::string SingleOrder::orderText(int32_t id) const {
    return mOrderTbl ? mOrderTbl->get(id).value_or("") : std::string();
}

// ---- Set-up ----------------------------------------------------------------------------------

void SingleOrder::doVisibleSetup() {
    // Starts the editor afresh each time it is shown: nothing of the order edited before may
    // remain, so the text section, the builder and the popup's press count are reset before
    // anything is looked up.
    mTextCounter = 0;
    auto parent = getParent();
    mGame = dynamic_cast<VCGame*>(parent.get());
    // Held weakly, as close() has to lock it; the orders screen may be gone by then.
    mOrdersScreen = parent ? parent->getComponent("ORDERS SCREEN") : nullptr;
    if (gui::ResourceMgr* resources = Mgr::getResourceMgr()) {
        mDialogMgr = std::dynamic_pointer_cast<gui::DialogMgr>(resources->getResource("DIALOG MGR"));
    }
    mOrderTbl = util::StrMgr::getTable("Order");
    mGUIOrder.reset();
    mPressedCount = 0;
    mSkinID = localSkin();
    // Without the game screen there is no order to edit. Leaving here keeps mGUIOrder null, so a
    // CONFIRM does nothing and CANCEL still closes.
    if (!mGame) {
        util::Debug::out(CNAME, "doVisibleSetup() not a child of the game screen", 0);
        return;
    }
    // Confirming stays off until the builder reports with CONFIRM_ON that the order is complete.
    mGame->enableConfirm(false);
    mCurrentOrder = mGame->getCurrentOrder();
    Executive* exec = mGame->getExecMakingOrder();
    std::shared_ptr<gui::Building> building = mGame->getSelectedBuilding();
    const Company* company = building ? building->getCompany() : nullptr;
    // Stays null without a selected building or an owning corporation; drawDefault() then leaves
    // out the money rows, and the measuring at CONFIRM counts no outlay.
    mCorp = company ? company->getCorp() : nullptr;
    mCost = getBaseCost(mCurrentOrder, OrderCosts::getBaseCost(mCurrentOrder), exec);
    std::string className;
    // Bad order numbers, unknown builder classes and builders that fail in init() all end in the
    // one handler below, which tells the player and leaves the editor open without a builder.
    try {
        setTitle(orderText(id::IdIndex::orderName(mCurrentOrder)));
        setText(orderText(id::IdIndex::orderHelp(mCurrentOrder)), 0);
        className = orderText(id::IdIndex::orderClass(mCurrentOrder));
        for (const char* id : {"SPEND TEXT", "SECONDARY TEXT", "COST TEXT"})
            sendEventToChild(id, UIEvent::SET_TEXT, "");
        setBaseCostText(modifyCostText(VCGame::mDF.format(mCost), mCurrentOrder));
        // Only a registered builder class: any other name, creatable or not, makes nothing.
        std::unique_ptr<orders::GUIOrder> builder = orders::OrderBuilders::create(BUILDER_PACKAGE + className);
        if (!builder) throw platform::ClassNotFoundException(className + " is no order builder");
        builder->init(this, building, mCurrentOrder, exec);
        // Taken over after init() has succeeded, so a half-prepared builder is never the one that
        // events are passed to.
        mGUIOrder = std::move(builder);
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("doVisibleSetup() ") + ex.what(), 0);
        mGUIOrder.reset();
        if (mDialogMgr) {
            // The class name is still empty when the failure came before it was read; the message
            // then starts with the colon.
            mDialogMgr->displayMessageBoxOK(std::dynamic_pointer_cast<gui::ProcessEventInterface>(self()),
                                            className + ":" + orderText(id::OrderID::ORDER_NOT_DONE));
        }
    }
}

// The help text holds up to four sections, 0 to 3, parted by '|'. For "Pick|Choose|Done" and
// section 1 the loop puts start at 5, the next bar is at 11, and "Choose" is shown. Asking for a
// section that is not there leaves the text on show unchanged.
void SingleOrder::setText(const std::string& text, int32_t section) {
    if (section < 0 || section > 3) return;
    size_t start = 0;
    for (int32_t n = 0; n < section; ++n) {
        const size_t bar = text.find('|', start);
        if (bar == std::string::npos) return;  // no such section
        start = bar + 1;
    }
    const size_t end = text.find('|', start);
    // The last section has no bar after it and runs to the end of the string.
    sendEventToChild("TEXT", UIEvent::SET_TEXT,
                     text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

void SingleOrder::refreshSlider() {
    auto slider = std::dynamic_pointer_cast<gui::VSlider>(child("SLIDER"));
    if (slider && mFreshSlider) slider->copy(*mFreshSlider);
}

void SingleOrder::setSelectedCompany(Company* c) { mSelectedCompany = c; }

void SingleOrder::setBaseCostText(const std::string& s) { sendEventToChild("BASE COST TEXT", UIEvent::SET_TEXT, s); }

// Closes the editor from outside by playing a press of CANCEL, so the same clean-up runs as for
// the player's own press.
void SingleOrder::reset() {
    auto cancel = child("CANCEL");
    auto e = UIEvent::create(cancel ? cancel.get() : static_cast<platform::Object*>(this), UIEvent::COMPONENT_SELECT);
    if (!cancel) {
        // Without its own CANCEL the editor still closes as CANCEL does.
        if (getAttribute(VISIBLE)) close(false);
    } else {
        // Goes the normal way through uiEvent(), which ignores the press while the editor is
        // hidden; the branch above checks VISIBLE itself for the same reason.
        processEventFromChild(*e);
    }
    e->destroy();
}

// ---- Costs -------------------------------------------------------------------------------------

std::string SingleOrder::modifyCostText(const std::string& text, int32_t orderId) {
    // The two ranges include both ends. A cost of "150" reads "150 CP" for an order in the first,
    // "150 LP" in the second, and stays "150" for the rest.
    if (orderId >= OrderConstants::HACKING_IDX && orderId <= OrderConstants::DESTROY_FIREWALL) return text + " CP";
    if (orderId >= OrderConstants::LEGAL_DEFENSE && orderId <= OrderConstants::DISPUTE_PATENT) return text + " LP";
    return text;
}

// Decides which rule adapts the base cost to the executive: the criminal one, the general one or
// none. The tests run from top to bottom and the first that fits wins.
int32_t SingleOrder::getBaseCost(int32_t orderId, int32_t baseCost, const Executive* exec) {
    // Stops just before HACKING_IDX, so the orders from there on, whose costs modifyCostText()
    // marks as CP, are not given the criminal change.
    if (orderId >= OrderConstants::CRIMINAL_IDX && orderId < OrderConstants::HACKING_IDX) {
        return resolve::CriminalOrders::modifyCost(baseCost, exec);
    }
    // The nine department builds and a new company.
    if (orderId >= OrderConstants::BUILD_PRODUCT && orderId <= OrderConstants::BUILD_NEW_COMPANY) {
        return OrderCosts::modifyCost(baseCost, exec);
    }
    switch (orderId) {
        case OrderConstants::TRANSFER_DEPT:
        case OrderConstants::CORPORATE_PR:
        case OrderConstants::AD_CAMPAIGN:
        case OrderConstants::CREATE_IDEA:
        case OrderConstants::BUILD_QA_LAB:
        case OrderConstants::EXEC_TRAINING:
        case OrderConstants::HIRE_OUTSIDE_FIRM:
        case OrderConstants::FIND_PROSPECT:
        case OrderConstants::BUY_BACK_STOCK:
        case OrderConstants::ACQUIRE_COMPANY:
        case OrderConstants::SUE:
        case OrderConstants::LEGAL_DEFENSE:
        case OrderConstants::PATENT_RULING:
            return OrderCosts::modifyCost(baseCost, exec);
        default:
            return baseCost;
    }
}

bool SingleOrder::companyHasDept(const std::array<int32_t, 6>& depts, int32_t type) {
    return std::find(depts.begin(), depts.end(), type) != depts.end();
}

// ---- Slider and modifiers ----------------------------------------------------------------------

void SingleOrder::setupSliderArea(int32_t first, int32_t last, int32_t page, const std::string& title) {
    if (auto slider = std::dynamic_pointer_cast<gui::VSlider>(child("SLIDER"))) {
        // First back to the clean copy, then the new values: copying afterwards would overwrite
        // the range and page set here.
        refreshSlider();
        slider->dragReset();
        slider->setRange(first, last);
        slider->setPageSize(page);
        slider->updateSliderValue(0);
        slider->setBorderColor(id::GameColor::get(id::GameColorID::SHELL_TEXT_DARK));
    }
    sendEventToChild("SECONDARY TITLE", UIEvent::SET_TEXT, title);
}

void SingleOrder::setVisibleChild(std::string_view id, bool on) {
    // The event's payload names the attribute to switch, here VISIBLE; the event's ID says on or
    // off.
    sendEventToChild(id, on ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, VComponent::VISIBLE);
}

void SingleOrder::sliderOn(bool on) {
    mDrawExtra = on;
    for (const char* id : {"SPEND TITLE", "SPEND TEXT", "SECONDARY TITLE", "SECONDARY TEXT", "SLIDER"}) {
        setVisibleChild(id, on);
    }
    addUpdateRegion();
}

// Shows or hides the children id0, id1 and id2 and makes them the present modifier components, the
// list that select() hands to the builder. Children that the layout lacks are skipped. The list is
// filled when switching off too, because the callers go on to reset the buttons through it.
void SingleOrder::buttonSet(const char* id, bool on) {
    mDrawExtra = on;
    mModifierComponents.clear();
    for (int32_t i = 0; i < 3; ++i) {
        auto c = child(id + std::to_string(i));
        if (!c) continue;
        c->setVisible(on);
        mModifierComponents.push_back(c);
    }
}

void SingleOrder::firewallButtonsOn(bool on, int32_t points) {
    buttonSet("FIREWALL", on);
    for (size_t i = 0; i < mModifierComponents.size(); ++i) {
        const auto& c = mModifierComponents[i];
        // Presses are cleared on showing and hiding alike, so that a choice made for one order
        // does not turn up in the next.
        c->setAttribute(VComponent::PRESSED, false);
        c->setState(0);
        // A button can be used when the points reach its threshold; the size test comes first so
        // the table is not read past its end.
        if (on) c->setAttribute(VComponent::ENABLED, i < FIREWALL_POINTS.size() && points >= FIREWALL_POINTS[i]);
    }
    addUpdateRegion();
}

void SingleOrder::virusButtonsOn(bool on) { choiceSet("VIRUS", on); }

void SingleOrder::frameButtonsOn(bool on) { choiceSet("FRAME", on); }

void SingleOrder::choiceSet(const char* id, bool on) {
    buttonSet(id, on);
    // The first is the choice, on and off alike, so the next showing starts on it.
    if (!mModifierComponents.empty()) {
        gui::DisplayBuffer::replaceSelectedObject(mModifierComponents[0],
                                                  mModifierComponents[0]->getSelectedObjectIndex());
    }
    addUpdateRegion();
}

// The department menu joins the modifier components but is not shown here: it opens when POPUP is
// pressed. Its place in the list lets the builder read the choice when componentsUpdated() is
// called.
void SingleOrder::newCompanyOn(bool on) {
    mDrawExtra = on;
    mDrawNewCompanyExtra = on;
    mModifierComponents.clear();
    for (const char* id : {"POPUP", "NEW DEPT TEXT", DEPT_MENU}) {
        if (auto c = child(id)) mModifierComponents.push_back(c);
    }
    if (auto popup = child("POPUP")) {
        gui::ImageMgr* images = Mgr::getImageMgr();
        // The popup's picture depends on the player's skin, so it is picked again at each call.
        popup->setViewable(images ? images->getImage(id::IdIndex::colorImage(id::ImageID::MFD_DEALS_PICK_RED, mSkinID))
                                  : nullptr);
        popup->setVisible(on);
    }
    if (auto text = child("NEW DEPT TEXT")) {
        text->setVisible(on);
        // The caption goes back to the product department on showing and hiding alike, so the next
        // new company starts from that entry.
        sendEventToChild("NEW DEPT TEXT", UIEvent::SET_TEXT,
                         util::StrMgr::get(id::StringID::DEPT_PRODUCT).value_or(""));
    }
    setVisibleChild("NEW DEPT TITLE", on);
    addUpdateRegion();
}

void SingleOrder::justiceOn(bool on) {
    mDrawExtra = on;
    mModifierComponents.clear();
    if (auto justice = child("JUSTICE")) {
        justice->setVisible(on);
        // Unchecked again whichever way it is switched, so an earlier tick is not carried into
        // another order.
        justice->setState(0);
        mModifierComponents.push_back(justice);
    }
    setVisibleChild("JUSTICE TITLE 1", on);
    setVisibleChild("JUSTICE TITLE 2", on);
    addUpdateRegion();
}

// Each call replaces mModifierComponents and clears mDrawExtra, so afterwards the extra area is
// not drawn and the list holds at most the JUSTICE button of the last call.
void SingleOrder::allModButtonsOff() {
    firewallButtonsOn(false, -1);
    virusButtonsOn(false);
    frameButtonsOn(false);
    newCompanyOn(false);
    justiceOn(false);
}

// ---- Events ------------------------------------------------------------------------------------

bool SingleOrder::processEventFromParent(event::VRKEvent& e) {
    // Acts on NEW_EXEC alone: the builder is given the new executive and the order is confirmed at
    // once, as though the player had pressed the game screen's confirm button. The result is false
    // even then, so the event is not claimed.
    VContainer::processEventFromParent(e);
    auto* game = dynamic_cast<event::GameEvent*>(&e);
    if (!game || game->getID() != QLZRules::NEW_EXEC || !mGUIOrder) return false;
    auto exec = game->getPayload().tryAs<Executive>();
    if (!exec) return false;
    mGUIOrder->setNewExec(exec.get());
    auto confirm = mGame ? mGame->getConfirmButton() : nullptr;
    // Without a confirm button the source is null; uiEvent() then works with an empty ID, and
    // nothing is confirmed.
    auto select = UIEvent::create(confirm.get(), UIEvent::COMPONENT_SELECT);
    processEventFromChild(*select);
    select->destroy();
    return false;
}

bool SingleOrder::processEventFromChild(event::VRKEvent& e) {
    // The container's own handling goes first; an event it takes is not seen by the editor.
    if (VContainer::processEventFromChild(e)) return true;
    try {
        if (dynamic_cast<event::GameEvent*>(&e)) {
            builderEvent(e);
        } else if (dynamic_cast<UIEvent*>(&e)) {
            uiEvent(e);
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("processEventFromChild() ") + ex.what(), 0);
    }
    return false;
}

// Carries out what the builder asks for. Requests that concern the whole game screen are passed on
// to it, the others change this editor's own widgets; unknown IDs are ignored.
void SingleOrder::builderEvent(event::VRKEvent& e) {
    const auto text = [&e] { return e.getPayloadString().value_or(""); };
    switch (e.getID()) {
        case QLZRules::CONFIRM_ON:
        case QLZRules::SET_SELECT_MODE:
        case QLZRules::HIRE_PROSPECT:
            if (mGame) mGame->processEventFromChild(e);
            break;
        case QLZRules::CONFIRM_OFF:
            // An order being made incomplete normally takes its slider and modifiers away. The two
            // defence orders send their number as payload and keep them, so the player can go on
            // adjusting.
            if (!(e.hasPayloadInt() && (e.getPayloadInt() == OrderConstants::LEGAL_DEFENSE ||
                                        e.getPayloadInt() == OrderConstants::RESEARCH_DEFENSE))) {
                sliderOn(false);
                firewallButtonsOn(false);
                virusButtonsOn(false);
            }
            if (mGame) mGame->processEventFromChild(e);
            break;
        case QLZRules::SLIDER_ON:
            // The rectangle is just a carrier for numbers: x is the first value, y the last and w
            // the page size. (0, 10, 5) gives a slider from 0 to 10 with pages of 5, and the
            // string payload is its title. Without a rectangle nothing is shown.
            if (auto rect = e.getPayload().tryAs<util::VRKRect>()) {
                setupSliderArea(rect->x, rect->y, rect->w, text());
                sliderOn(true);
            }
            break;
        case QLZRules::SLIDER_OFF:
            sliderOn(false);
            break;
        case QLZRules::SET_ORDER_TEXT:
            // The next section, or the one named: a builder whose pick was refused shows the
            // section that asks for it again.
            mTextCounter = e.hasPayloadInt() ? e.getPayloadInt() : mTextCounter + 1;
            // Starting from section 0, an event without a number shows section 1, while a payload
            // of 0 brings the first section back. A counter beyond the last section leaves the
            // text as it is, since setText() then returns early.
            setText(orderText(id::IdIndex::orderHelp(mCurrentOrder)), mTextCounter);
            break;
        case QLZRules::SET_SECONDARY_TEXT:
            sendEventToChild("SECONDARY TEXT", UIEvent::SET_TEXT, text());
            break;
        case QLZRules::SET_SPEND_TEXT:
            sendEventToChild("SPEND TEXT", UIEvent::SET_TEXT, text());
            break;
        case QLZRules::SET_COST_TEXT:
            sendEventToChild("COST TEXT", UIEvent::SET_TEXT, text());
            sendEventToChild("COST TEXT", UIEvent::REDRAW, -1);
            break;
        case QLZRules::FIREWALL_BUTTONS_ON:
            firewallButtonsOn(true, e.hasPayloadInt() ? e.getPayloadInt() : -1);
            break;
        case QLZRules::FIREWALL_BUTTONS_OFF:
            firewallButtonsOn(false);
            break;
        case QLZRules::VIRUS_BUTTONS_ON:
        case QLZRules::VIRUS_BUTTONS_OFF:
            virusButtonsOn(e.getID() == QLZRules::VIRUS_BUTTONS_ON);
            break;
        case QLZRules::FRAME_BUTTONS_ON:
        case QLZRules::FRAME_BUTTONS_OFF:
            frameButtonsOn(e.getID() == QLZRules::FRAME_BUTTONS_ON);
            break;
        case QLZRules::JUSTICE_ON:
        case QLZRules::JUSTICE_OFF:
            justiceOn(e.getID() == QLZRules::JUSTICE_ON);
            break;
        case QLZRules::NEW_COMPANY_ON:
        case QLZRules::NEW_COMPANY_OFF:
            newCompanyOn(e.getID() == QLZRules::NEW_COMPANY_ON);
            break;
        case QLZRules::SET_BASE_COST_TEXT:
            setBaseCostText(text());
            sendEventToChild("BASE COST TEXT", UIEvent::REDRAW, -1);
            break;
        default:
            break;
    }
}

// Sorts the widgets' events by the ID of their source. A source that is no widget or has no ID
// gives an empty string, which matches none of the names tested here and in select().
void SingleOrder::uiEvent(event::VRKEvent& e) {
    auto* source = dynamic_cast<VComponent*>(dynamic_cast<UIEvent&>(e).getSource());
    const std::string id = source && source->getID() ? *source->getID() : std::string();
    switch (e.getID()) {
        case UIEvent::MOUSE_OFF:
            VCGame::setHelp("");
            return;
        case UIEvent::MOUSE_OVER: {
            int32_t base = -1;
            if (id.starts_with("FIREWALL")) base = id::OrderID::HELP_FIREWALL_VIRUS_SHIELD;
            if (id.starts_with("VIRUS")) base = id::OrderID::HELP_VIRUS_SIMPLE;
            if (id.starts_with("FRAME")) base = id::OrderID::HELP_FRAME_NAUGHTY;
            // The help entries of a family follow each other in the order table, so the button's
            // value is the offset: a VIRUS button of value 1 shows HELP_VIRUS_SIMPLE + 1. The
            // range check keeps the lookup inside the family.
            if (base >= 0 && source && source->getValue() >= 0 && source->getValue() < MODIFIERS) {
                VCGame::setHelp(orderText(base + source->getValue()));
            }
            return;
        }
        case UIEvent::SLIDER_MOVED:
            if (mGUIOrder && source) mGUIOrder->setSliderValue(source->getValue());
            return;
        case UIEvent::COMPONENT_PRESSED:
            // Opens the menu on the press, not on the select that follows; a count above 0 means
            // that it is open already.
            if (id == "POPUP" && mPressedCount == 0 && source) {
                if (auto menu = child(DEPT_MENU)) {
                    // Puts the menu's lower edge 2 pixels above the popup: with the popup at 540
                    // and a menu 100 high, the menu starts at 438. The coordinates are worked out
                    // again before it is made visible, so it does not appear at its old place.
                    menu->setLocalLocation(315, source->getLocalY() - menu->getHeight() - 2);
                    menu->finish();
                    menu->calculateCoordinates(true);
                    menu->setVisible(true);
                    menu->addUpdateRegion();
                }
            }
            return;
        case UIEvent::COMPONENT_SELECT:
            // Selections that arrive while the editor is hidden must not confirm or cancel
            // anything.
            if (getAttribute(VISIBLE)) select(e, source, id);
            return;
        default:
            return;
    }
}

// Works in two steps around the popup. The select of POPUP itself raises mPressedCount to 1; the
// next select, whatever its source, is then used up by the open menu and resets the count. If it
// came from the menu the builder reads the modifier components, otherwise the menu is just hidden.
// With a count of 0 the select goes to the builder by the kind of its source.
void SingleOrder::select(event::VRKEvent&, VComponent* source, const std::string& id) {
    if (mPressedCount > 0) {
        if (id.ends_with(DEPT_MENU)) {
            if (mGUIOrder) mGUIOrder->componentsUpdated(mModifierComponents);
        } else if (auto menu = child(DEPT_MENU)) {
            menu->setVisible(false);
        }
        mPressedCount = 0;
        return;
    }
    if (mGUIOrder && source) {
        if (id.starts_with("COMPANY") || id.starts_with("BT")) {
            mGUIOrder->processOrderObject(static_cast<platform::Object*>(source));
        } else if (id.starts_with("DEPT")) {
            if (auto* button = dynamic_cast<gui::VButton*>(source)) mGUIOrder->processOrderObject(*button);
        } else if (id.starts_with("FIREWALL") || id.starts_with("VIRUS") || id.starts_with("FRAME") ||
                   id == "JUSTICE") {
            mGUIOrder->componentsUpdated(mModifierComponents);
        }
    }
    // Counted after the test at the top, so the select that opens the menu is not itself taken for
    // a choice in it.
    if (id == "POPUP") ++mPressedCount;
    if (id == "CONFIRM") {
        // A CONFIRM without a builder is ignored: the editor waits for CANCEL.
        if (mGUIOrder) close(true);
    } else if (id == "CANCEL") {
        close(false);
    }
}

// Ends the editing: hides the extras, makes or drops the order, returns the game screen to normal
// selection and shows what comes next. The builder must live until confirmOrder() is through,
// which is why it is released after that.
void SingleOrder::close(bool confirm) {
    sliderOn(false);
    allModButtonsOff();
    int32_t r = VCGame::ADD_ORDER_NOTHING;
    if (confirm) {
        std::shared_ptr<OrderSet> set = mGame ? mGame->getOrderSet() : nullptr;
        if (set && set->getNumOrders() > OrderSet::MAX_ORDERS) {
            // The set would refuse the order: the player is told, and nothing is made.
            if (mDialogMgr) {
                mDialogMgr->displayMessageBoxOK(std::dynamic_pointer_cast<gui::ProcessEventInterface>(self()),
                                                util::StrMgr::get(id::StringID::ORDER_SET_FULL).value_or(""));
            }
            // From here on the refused CONFIRM is treated like CANCEL, so the marks on the
            // buildings are undone and the editor closes.
            confirm = false;
        }
    }
    if (confirm) {
        r = confirmOrder();
    } else {
        // Nothing was ordered, so the marks that editing left on the buildings are taken off
        // again.
        VCGame::cleanupUndoBuildings(true);
    }
    if (!mGame) {
        mGUIOrder.reset();
        sendVisible(*this, this, false);
        return;
    }
    mGame->enableConfirm(false);
    mGUIOrder.reset();
    mGame->setSelectMode(VCGame::SELECT_NORMAL);
    mGame->setSelectedBuilding(mSelectedBuilding);
    mGame->setCompanyAndExec(mSelectedBuilding, true);
    // The outcome picks the next view: the building information when this executive is finished,
    // the summary dialog when all are, and the orders screen otherwise, which includes CANCEL and
    // a refused order.
    switch (r) {
        case VCGame::ADD_ORDER_EXEC_DONE:
            VCGame::mPlayBuildingTileSound = false;
            mGame->setCurrentMFD("MFD BUILD INFO");
            break;
        case VCGame::ADD_ORDER_ALL_DONE:
            VCGame::mPlayBuildingTileSound = true;
            if (mDialogMgr) {
                // The game screen is the dialog's receiver, not this editor, which is hidden a
                // moment later.
                mDialogMgr->displayDialog(std::dynamic_pointer_cast<gui::ProcessEventInterface>(mGame->self()),
                                          "EXEC SUMMARY", mSkinID, 1);
            }
            break;
        default:
            if (auto orders = mOrdersScreen.lock()) sendVisible(*orders, this, true);
            break;
    }
    sendVisible(*this, this, false);
}

// Needs a builder; select() checks for one before it closes with confirm. The order of steps
// matters: note the state, create the order, clean up the marks, then compare, so that the takings
// describe what this order really leaves behind.
int32_t SingleOrder::confirmOrder() {
    Measure measure;
    measure.before(mCorp, dynamic_cast<gui::CompanyLayer*>(mGame ? mGame->boundChild("COMPANY LAYER").get() : nullptr));
    std::shared_ptr<Order> order = mGUIOrder->createOrder();
    // When the builder made no order the marks are undone just as CANCEL does; otherwise they stay
    // with the order.
    VCGame::cleanupUndoBuildings(!order);
    OrderTakings takings = measure.after();
    // The game screen takes the record back from its target company; the other companies
    // told of it (a transfer's source, a network firewall's network) are given back here.
    const std::shared_ptr<HistoryObject> hist = mGUIOrder->getHistory();
    for (Company* c : mGUIOrder->getToldCompanies()) {
        if (hist && c->getID() != hist->mDestCompID) {
            // The step shares ownership of the record, which must still exist when the order is
            // withdrawn, long after the builder is gone.
            takings.giveBack.push_back([c, hist] { c->notifyRemoveHistory(hist); });
        }
    }
    // The builder's own steps are moved out now, because close() destroys the builder right after
    // this method.
    for (auto& step : mGUIOrder->takeTakeBackSteps()) takings.giveBack.push_back(std::move(step));
    if (!mGame) return VCGame::ADD_ORDER_NOTHING;
    const int32_t r = mGame->addOrder(order, std::move(takings));
    if (r != VCGame::ADD_ORDER_REFUSED) return r;
    // Refused after all: the record made with the order goes too.
    if (hist) {
        Executive* exec = mGame->getExecMakingOrder();
        if (Corporation* corp = exec ? exec->getCorp() : nullptr) corp->removeFromExecSummary(hist);
        if (auto* company = Mgr::gameObjects().getObjectAs<Company>(hist->mDestCompID))
            company->notifyRemoveHistory(hist);
    }
    // The refusal is reported as nothing added, so close() goes back to the orders screen.
    return VCGame::ADD_ORDER_NOTHING;
}

// A change of the editor's selection closes an open department menu and resets the count, so the
// next select is not mistaken for a choice in it.
void SingleOrder::notifySelected(bool selected) {
    VContainer::notifySelected(selected);
    if (mPressedCount > 0) {
        if (auto menu = child(DEPT_MENU)) menu->setVisible(false);
        mPressedCount = 0;
    }
}

// ---- Drawing -----------------------------------------------------------------------------------

void SingleOrder::drawDefault(gui::VRK2D& g) {
    // Paints from back to front: black ground, skin picture, darkened panels, lines and frames,
    // title, money rows, and last the extra areas that are switched on.
    const int32_t x = getX(), y = getY(), w = getWidth(), h = getHeight();
    g.setColor(id::GameColor::get(id::GameColorID::BLACK));
    g.fillRect(x, y, w, h);
    // Read again at each drawing, so the colours follow the local player's present skin.
    mSkinID = localSkin();
    // The skin is used below as a colour number and to pick pictures, so a value outside 0 to 7
    // stops here with just the black ground.
    if (mSkinID < 0 || mSkinID > 7) return;
    if (gui::ImageMgr* images = Mgr::getImageMgr()) {
        if (gui::VRKImage* bg = images->getImage(id::IdIndex::colorImage(id::ImageID::MFD_START, mSkinID))) {
            // Source and target get the same size, so the picture is cropped and not scaled: one
            // 440 wide in an editor 430 wide loses its last 10 columns.
            const int32_t bw = std::min(w, bg->getWidth()), bh = std::min(h, bg->getHeight());
            g.drawImage(bg, x, y, x + bw, y + bh, 0, 0, bw, bh);
        }
    }
    g.setColor(id::GameColor::get(id::GameColorID::BLACK));
    g.setOpacity(50);
    g.fillRect(9, 479, 212, 20);
    g.fillRect(11, 503, 293, 86);
    // The opacity stays in force until changed, so it must go back to 100 or the lines and texts
    // after it would be translucent.
    g.setOpacity(100);
    g.setColor(id::GameColor::get(mSkinID));
    g.drawPolyline(mLineX, mLineY, mLinePoints);
    gui::MFD::drawSmallCircle(g, 4, 496, 5);
    gui::MFD::drawBang(g, 5, 483);
    g.setColor(id::GameColor::get(id::IdIndex::darkColor(mSkinID)));
    gui::MFD::drawRoundRect(g, 9, 501, 297, 90, 3);
    gui::FontMgr* fonts = Mgr::getFontMgr();
    g.setFont(fonts ? fonts->get(id::FontID::DISORDER_20) : nullptr);
    g.setColor(id::GameColor::get(id::GameColorID::BLACK));
    // The black copy, one pixel further right and lower, is drawn first and so shows as a shadow
    // beneath the title.
    g.drawString(mTitle, 14, y + 17);
    g.setColor(id::GameColor::get(id::GameColorID::SHELL_TEXT));
    g.drawString(mTitle, 13, y + 16);
    if (mCorp) {
        gui::VRKFont* font = fonts ? fonts->get(id::FontID::ARIAL_12) : nullptr;
        g.setFont(font);
        const std::array<std::pair<int32_t, int32_t>, 2> rows = {{
            {id::StringID::RESERVES, mCorp->getCash()},
            {id::StringID::OUTLAY, mCorp->getTotalUpkeep()},
        }};
        for (size_t i = 0; i < rows.size(); ++i) {
            // The rows stand 14 pixels apart, at y + 95 and y + 109.
            const int32_t baseline = y + 95 + 14 * static_cast<int32_t>(i);
            const std::string label = util::StrMgr::get(rows[i].first).value_or("") + ":";
            g.setColor(id::GameColor::get(id::GameColorID::SHELL_TEXT));
            // Labels end at x 225 and amounts begin at 227, so they line up on both sides of the
            // gap: a label 60 pixels wide starts at 165.
            g.drawString(label, 225 - (font ? font->stringWidth(label) : 0), baseline);
            g.setColor(id::GameColor::get(id::GameColorID::WHITE));
            g.drawString(VCGame::mDF.format(rows[i].second), 227, baseline);
        }
    }
    if (mDrawExtra) drawExtraArea(g);
    if (mDrawNewCompanyExtra) {
        g.setColor(id::GameColor::get(id::GameColorID::BLACK));
        // Fills the box behind the new company's department text before outlining the same
        // rectangle; the other way round the fill would cover the outline.
        g.fillRect(313, y + 57, 102, 21);
        g.setColor(id::GameColor::get(id::IdIndex::darkColor(mSkinID)));
        g.drawRect(313, y + 57, 102, 21);
    }
}

// Draws the panel behind the slider or the modifier buttons. The frame lies 2 pixels outside the
// translucent fill on each side: 308 to 436 around 310 to 434 across.
void SingleOrder::drawExtraArea(gui::VRK2D& g) {
    g.setColor(id::GameColor::get(id::GameColorID::BLACK));
    g.setOpacity(50);
    g.fillRect(310, 503, 124, 86);
    g.setOpacity(100);
    g.setColor(id::GameColor::get(id::IdIndex::darkColor(mSkinID)));
    gui::MFD::drawRoundRect(g, 308, 501, 128, 90, 3);
}

}  // namespace vrk::ge::screens
