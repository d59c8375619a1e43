// The builders of orders with a target company or department, of company building and
// marketing, and of acquisitions: their steps, refusals, costs and orders.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "OrderEntryFixture.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/orders/AcquireCompany.h"
#include "vrk/ge/orders/GUIOrder.h"
#include "vrk/ge/resolve/CriminalOrders.h"
#include "vrk/ge/util/StrMgr.h"
#include "platform/Collections.h"

using namespace screenstest;
using vrk::ge::OrderConstants;
using vrk::ge::OrderMaker;
using vrk::ge::gui::Building;
using vrk::ge::id::OrderID;

namespace {

class TargetOrders : public OrderEntry {
protected:
    // A further company of a seat (a rival's headquarters for seat 1) at (x, y) with these
    // departments, on the board; its index in companies.
    int32_t company(int32_t seat, int32_t x, int32_t y, std::initializer_list<int32_t> depts) {
        Company* c = nullptr;
        if (seat == 0) {
            c = Mgr::getGameObjMgr()->getObjectAs<Company>(corp->addCompany());
            c->setOwner(0);
            c->setCorp(corp);
            nodes.push_back(std::make_shared<vrk::ge::Node>());
            c->setNode(nodes.back().get());
            nodes.back()->comp = c;
            companies.push_back(c);
        } else {
            rivalExec = hire(seat, 1, true);
            c = companies.back();
            c->getNode()->comp = c;
        }
        for (int32_t t : depts) EXPECT_TRUE(c->addDept(t)) << t;
        placeAt(c, x, y);
        layer()->addCompany(c);
        return static_cast<int32_t>(companies.size()) - 1;
    }
    // A company of no corporation.
    int32_t startup(int32_t x, int32_t y, std::initializer_list<int32_t> depts) {
        auto* c = Mgr::getGameObjMgr()->getObjectAs<Company>(state().getCorp(1)->addCompany());
        state().changeToStartup(c);
        for (int32_t t : depts) EXPECT_TRUE(c->addDept(t)) << t;
        placeAt(c, x, y);
        layer()->addCompany(c);
        companies.push_back(c);
        return static_cast<int32_t>(companies.size()) - 1;
    }
    // The board's squares, clickable ("BT:x:y").
    void layTiles() { std::dynamic_pointer_cast<vrk::ge::gui::Board>(h.widget("BOARD"))->initTiles(); }
    void square(int32_t x, int32_t y) { ASSERT_TRUE(h.click("BT:" + std::to_string(x) + ":" + std::to_string(y))); }
    void dept(int32_t slot) { pressInBar("DEPT " + std::to_string(slot)); }
    // A department button handed to the builder as the game screen hands it on, greyed or not.
    void deptButton(int32_t slot) {
        auto bar = std::dynamic_pointer_cast<VContainer>(game->boundChild("BOTTOM"));
        auto w = inTree(*bar, "DEPT " + std::to_string(slot));
        ASSERT_NE(w, nullptr);
        auto e = vrk::ge::event::UIEvent::create(w.get(), vrk::ge::event::UIEvent::COMPONENT_SELECT);
        game->processEventFromChild(*e);
        e->destroy();
    }
    std::vector<std::string> refused(int32_t id) { return {orderText(id)}; }
    static std::vector<std::string> none() { return {}; }
    bool confirmable() { return enabled("CONFIRM"); }
    vrk::ge::orders::GUIOrder* builder() { return editor()->getBuilder(); }
    static std::string money(int32_t v) { return VCGame::mDF.format(v); }

    Executive* rivalExec = nullptr;
};

}  // namespace

// ---- Source department, target company ---------------------------------------------------------

// A transfer goes to another company of the player with room: its own company is refused
// (CONFIRM stays off), a full one too; only CONFIRM puts the department into the target's
// plan, so CANCEL after an accepted target leaves the target's room as it was.
TEST_F(TargetOrders, TransferDepartment) {
    setUpCorporation(3);
    const int32_t full = company(0, 14, 9, {Company::PRODUCT, Company::HR, Company::LEGAL, Company::SECURITY,
                                            Company::ACQUISITIONS, Company::MARKETING});
    openEditor(OrderConstants::TRANSFER_DEPT);
    dept(0);
    EXPECT_EQ(takeBoxes(), none());
    clickBuilding(0);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_CANT_TRANSFER_TO_SAME_COMPANY));
    EXPECT_FALSE(confirmable());
    clickBuilding(full);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_TOO_MANY_DEPARTMENTS));
    EXPECT_FALSE(confirmable());
    const auto plan = building(1)->getNewDepts();
    clickBuilding(1);
    EXPECT_EQ(takeBoxes(), none());
    EXPECT_TRUE(confirmable());
    EXPECT_EQ(building(1)->getNewDepts(), plan) << "nothing planned before CONFIRM";
    pressInBar("CANCEL");
    EXPECT_EQ(building(1)->getNewDepts(), plan);
    EXPECT_EQ(building(1)->canAddNewDept(Company::MARKETING), Building::CAN_ADD_DEPT);

    openEditor(OrderConstants::TRANSFER_DEPT);
    deptButton(4);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_CANT_TRANSFER_HQ_ADMIN));
    dept(0);
    clickBuilding(1);
    const int32_t price = builder()->getRealCost();
    EXPECT_EQ(text("COST TEXT"), money(price));
    pressInBar("CONFIRM");
    ASSERT_EQ(orderSet().getNumOrders(), 1);
    EXPECT_EQ(building(1)->getNewDepts()[0], Company::MARKETING);
    EXPECT_EQ(corp->getOutlay(), price);
}

// A virus sweep needs 200 computer points in its source; any target then enables CONFIRM.
// Destroying a firewall costs all the source's points, shown as its cost, and "0" after a
// rival's company was picked as source.
TEST_F(TargetOrders, ComputerPointsOfTheSource) {
    setUpCorporation(3);
    const int32_t theirs = company(1, 15, 12, {Company::PRODUCT});
    for (auto [points, accepted] : {std::pair{199, false}, std::pair{200, true}}) {
        SCOPED_TRACE(points);
        companies[0]->setHackingPts(points);
        openEditor(OrderConstants::VIRUS_SCAN);
        clickBuilding(0);
        EXPECT_EQ(takeBoxes(), accepted ? none() : refused(OrderID::ERR_NOT_ENOUGH_CP));
        dept(3);
        if (accepted) {
            clickBuilding(theirs);
            EXPECT_TRUE(confirmable());
        } else {
            EXPECT_EQ(builder()->getModeIndex(), 0) << "no source company to go on from";
        }
        pressInBar("CANCEL");
    }

    companies[0]->setHackingPts(340);
    openEditor(OrderConstants::DESTROY_FIREWALL);
    EXPECT_EQ(text("COST TEXT"), money(340) + " CP");
    EXPECT_EQ(text("BASE COST TEXT"), money(340) + " CP");
    clickBuilding(theirs);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_PICK_YOUR_OWN_COMPANY));
    EXPECT_EQ(text("COST TEXT"), "0 CP");
    EXPECT_EQ(text("BASE COST TEXT"), "0 CP");
    pressInBar("CANCEL");
}

// The target company's tests by kind, in their order: each row a company state and the
// refusal it meets (or none).
TEST_F(TargetOrders, TargetCompanyTests) {
    setUpCorporation(12);
    for (int32_t t : {Company::LEGAL, Company::ACQUISITIONS}) ASSERT_TRUE(companies[1]->addDept(t));
    layer()->updateBuildings();
    const int32_t theirs = company(1, 15, 12, {Company::PRODUCT});
    Company* rival = companies[static_cast<size_t>(theirs)];
    const int32_t seen = company(1, 12, 14, {Company::PRODUCT});
    companies[static_cast<size_t>(seen)]->setVisibleTo(0);
    struct Case {
        int32_t order;
        int32_t source;  // the branch holds the legal (1) and acquisitions (2) departments
        int32_t slot;
        int32_t target;
        std::function<void()> arrange;
        int32_t refusal;
    };
    const auto nothing = [] {};
    const std::vector<Case> cases = {
        {OrderConstants::DUE_DILIGENCE, 1, 2, 0, nothing, OrderID::ERR_PICK_ENEMY_COMPANY},
        {OrderConstants::DUE_DILIGENCE, 1, 2, seen, nothing, OrderID::ERR_COMPANY_ALREADY_VISIBLE},
        {OrderConstants::RESEARCH_LAWSUIT, 1, 1, theirs, [rival] { rival->setLegalScrutiny(true); },
         OrderID::ERR_CANT_LEGAL_ATTACK_IF_SCRUTINY},
        {OrderConstants::CLEAR_SCRUTINY, 1, 1, theirs, nothing, OrderID::ERR_PICK_YOUR_OWN_COMPANY},
        {OrderConstants::CLEAR_SCRUTINY, 1, 1, 2, nothing, OrderID::ERR_NO_LEGAL_SCRUTINY},
        {OrderConstants::SCOPE, 0, 3, theirs, [rival] { rival->setSecurePwds(true); },
         OrderID::ERR_CANT_COMP_ATTACK_IF_SECURE_PW},
        {OrderConstants::DESTROY_FIREWALL, 0, 3, theirs, nothing, OrderID::ERR_COMPANY_NOT_VISIBLE},
        {OrderConstants::DESTROY_FIREWALL, 0, 3, seen, nothing, OrderID::ERR_NO_FIREWALL},
        {OrderConstants::DUE_DILIGENCE, 1, 2, theirs, nothing, -1},
        {OrderConstants::RELEASE_SOURCE, 0, 1, 0, nothing, OrderID::ERR_YOU_NEED_PRODUCT},
        {OrderConstants::RELEASE_SOURCE, 0, 1, 2, [this] { companies[2]->setSourceReleased(true); },
         OrderID::ERR_ALREADY_FREE},
        {OrderConstants::LEGAL_SCRUTINY, 1, 1, theirs, nothing, OrderID::ERR_PICK_YOUR_OWN_COMPANY},
        {OrderConstants::SECURE_PASSWORDS, 0, 3, 2, nothing, -1},
        {OrderConstants::VIRUS_SCAN, 0, 3, theirs, nothing, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("order " + std::to_string(c.order) + " on company " + std::to_string(c.target));
        rival->setLegalScrutiny(false);
        rival->setSecurePwds(false);
        c.arrange();
        openEditor(c.order, c.source);
        dept(c.slot);
        ASSERT_EQ(takeBoxes(), none());
        clickBuilding(c.target);
        EXPECT_EQ(takeBoxes(), c.refusal < 0 ? none() : refused(c.refusal));
        EXPECT_EQ(confirmable(), c.refusal < 0);
        pressInBar("CANCEL");
    }
}

// ---- The chance slider -------------------------------------------------------------------------

// A firebomb on a company the player cannot see starts at 50 per cent; with 2,000 to spend
// beyond its discounted base cost the slider offers 4 steps of 10 per cent and 500 each
// (before the executive's criminal discount). Confirmed, the order carries and the
// corporation pays the cost of the steps bought.
TEST_F(TargetOrders, FirebombChanceForMoney) {
    setUpCorporation(3);
    ceo->setLevel(2);
    ceo->addTrait(vrk::ge::TraitConstants::CONNECTED);
    ASSERT_TRUE(companies[1]->addDept(Company::SECURITY));
    const int32_t theirs = company(1, 15, 12, {Company::PRODUCT});
    const auto criminal = [this](int32_t c) { return vrk::ge::resolve::CriminalOrders::modifyCost(c, ceo); };
    const int32_t base = vrk::ge::OrderCosts::getBaseCost(OrderConstants::FIREBOMB);
    corp->setCash(corp->getCash() - corp->howMuchCanISpend() + criminal(base) + 2000 + 499);

    openEditor(OrderConstants::FIREBOMB, 1);
    dept(0);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_YOU_NEED_SECURITY));
    dept(1);
    clickBuilding(0);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_PICK_ENEMY_COMPANY));
    companies[static_cast<size_t>(theirs)]->setLockdown(true);
    clickBuilding(theirs);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_CANT_SEC_ATTACK_IF_LOCKDOWN));
    EXPECT_FALSE(confirmable());
    companies[static_cast<size_t>(theirs)]->setLockdown(false);
    clickBuilding(theirs);
    EXPECT_EQ(takeBoxes(), none());
    EXPECT_TRUE(confirmable());
    auto slider = std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(editor()->getComponent("SLIDER"));
    EXPECT_EQ(slider->getStartRange(), 0);
    EXPECT_EQ(slider->getEndRange(), 4);
    EXPECT_EQ(text("SECONDARY TEXT"), "50%");
    dragSliderTo(3);
    EXPECT_EQ(text("SECONDARY TEXT"), "80%");
    EXPECT_EQ(text("SPEND TEXT"), money(criminal(1500)));
    EXPECT_EQ(text("COST TEXT"), money(criminal(base + 1500)));
    pressInBar("CONFIRM");
    ASSERT_EQ(orderSet().getNumOrders(), 1);
    const int32_t cost = criminal(base + 1500);
    EXPECT_EQ(orderSet().getOrderAt(0)->toString(),
              OrderMaker::firebomb(ceo->getID(), companies[static_cast<size_t>(theirs)]->getID(),
                                   companies[1]->getDeptAt(1)->getID(), cost)
                  ->toString());
    EXPECT_EQ(corp->getOutlay(), cost);
}

// Infiltration never offers a chance above 200 per cent, and refuses a company the player
// sees already.
TEST_F(TargetOrders, InfiltrationIsCapped) {
    setUpCorporation(3);
    ASSERT_TRUE(companies[1]->addDept(Company::SECURITY));
    const int32_t theirs = company(1, 15, 12, {Company::PRODUCT});
    const int32_t seen = company(1, 12, 14, {Company::PRODUCT});
    companies[static_cast<size_t>(seen)]->setVisibleTo(0);
    corp->setCash(10000000);
    openEditor(OrderConstants::INFILTRATE_COMP, 1);
    dept(1);
    clickBuilding(seen);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_COMPANY_ALREADY_VISIBLE));
    clickBuilding(theirs);
    auto slider = std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(editor()->getComponent("SLIDER"));
    EXPECT_EQ(slider->getEndRange(), 14);
    EXPECT_EQ(text("SECONDARY TEXT"), "60%");
    pressInBar("CANCEL");
}

// The chance builder given a kind it does not make makes no order and charges nothing.
TEST_F(TargetOrders, NoChanceOrderNoOutlay) {
    builderClassOf(OrderConstants::SABOTAGE, "PickSrcDeptDestCompanySlider");
    setUpCorporation(3);
    ASSERT_TRUE(companies[1]->addDept(Company::SECURITY));
    const int32_t theirs = company(1, 15, 12, {Company::PRODUCT});
    openEditor(OrderConstants::SABOTAGE, 1);
    dept(1);
    clickBuilding(theirs);
    EXPECT_EQ(builder()->createOrder(), nullptr);
    EXPECT_EQ(corp->getOutlay(), 0);
    pressInBar("CANCEL");
}

// ---- Source department, target department ------------------------------------------------------

// A purge needs a security department of the player's as target, and not the source
// itself; poison pills spare product departments; lockouts take rivals' computer cores, of
// a corporation's company only.
TEST_F(TargetOrders, TargetDepartmentTests) {
    setUpCorporation(6);
    ASSERT_TRUE(companies[1]->addDept(Company::SECURITY));
    ASSERT_TRUE(companies[1]->addDept(Company::ACQUISITIONS));
    ASSERT_TRUE(companies[2]->addDept(Company::SECURITY));
    const int32_t garage = startup(15, 12, {Company::COMPUTER_CORE});
    layer()->updateBuildings();

    openEditor(OrderConstants::PURGE, 1);
    dept(1);
    deptButton(1);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_CANT_PURGE_SAME));
    EXPECT_FALSE(confirmable());
    clickBuilding(2);
    dept(1);
    EXPECT_EQ(takeBoxes(), none());
    EXPECT_TRUE(confirmable());
    pressInBar("CANCEL");

    openEditor(OrderConstants::POISON_PILL, 1);
    dept(2);
    dept(0);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_CANT_ON_PRODUCT));
    dept(1);
    EXPECT_TRUE(confirmable());
    pressInBar("CANCEL");

    openEditor(OrderConstants::LOCKOUT, 0);
    EXPECT_EQ(text("COST TEXT"), money(500) + " CP");
    dept(3);
    clickBuilding(garage);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_CANT_LOCKOUT_STARTUP));
    pressInBar("CANCEL");
}

// ---- Company building and marketing ------------------------------------------------------------


// A new company's square: one a confirmed order plans already (string 10), one with a
// building or a building itself (string 9), one the network does not reach (281). A later
// click replaces the square, a refused one leaves none. The order takes the department
// picked on the pop-up's menu, plans the site and puts a placeholder on it.
TEST_F(TargetOrders, NewCompanySquares) {
    setUpCorporation(3);
    const auto stringText = [](int32_t id) {
        return std::vector<std::string>{vrk::ge::util::StrMgr::get(id).value_or("?")};
    };
    layTiles();
    openEditor(OrderConstants::BUILD_NEW_COMPANY);
    const int32_t price = vrk::ge::OrderCosts::modifyCost(7500, ceo);
    EXPECT_EQ(text("COST TEXT"), money(price));
    clickBuilding(1);
    EXPECT_EQ(takeBoxes(), stringText(vrk::ge::id::StringID::ALREADY_BUILDING_THERE));
    square(10, 8);
    EXPECT_EQ(takeBoxes(), none());
    EXPECT_TRUE(confirmable());
    EXPECT_TRUE(editor()->getComponent("POPUP")->getAttribute(VComponent::VISIBLE));
    square(12, 9);
    EXPECT_EQ(takeBoxes(), stringText(vrk::ge::id::StringID::ALREADY_BUILDING_THERE));
    EXPECT_FALSE(confirmable());
    EXPECT_EQ(builder()->createOrder(), nullptr) << "no square left";
    square(10, 8);
    clickOwn("POPUP", "SINGLE ORDER");
    auto menu = std::dynamic_pointer_cast<VContainer>(editor()->getComponent("DEPT MENU"));
    auto entry = inTree(*menu, "3:DEPT MENU");
    ASSERT_NE(entry, nullptr);
    h.click(entry->getX() + entry->getWidth() / 2, entry->getY() + entry->getHeight() / 2);
    const std::size_t before = layer()->getComponents().size();
    EXPECT_TRUE(confirmable());
    pressInBar("CONFIRM");
    ASSERT_EQ(orderSet().getNumOrders(), 1);
    EXPECT_EQ(orderSet().getOrderAt(0)->toString(),
              OrderMaker::buildNewCompany(ceo->getID(), companies[0]->getID(), entry->getValue(), 10, 8)->toString());
    EXPECT_TRUE(VCGame::alreadyBuildingThere(10, 8));
    EXPECT_EQ(VCGame::mNewCompanyCount, 1);
    EXPECT_EQ(corp->getOutlay(), price);
    EXPECT_EQ(layer()->getComponents().size(), before + 1) << "the placeholder";
    // Taken back, the order leaves the square, the count, the cash and the board as they were.
    takeBackLastOrder();
    EXPECT_EQ(orderSet().getNumOrders(), 0);
    EXPECT_FALSE(VCGame::alreadyBuildingThere(10, 8));
    EXPECT_EQ(VCGame::mNewCompanyCount, 0);
    EXPECT_EQ(corp->getOutlay(), 0);
    EXPECT_EQ(layer()->getComponents().size(), before) << "the placeholder taken away";
    openEditor(OrderConstants::BUILD_NEW_COMPANY);
    square(10, 8);
    pressInBar("CONFIRM");
    ASSERT_EQ(orderSet().getNumOrders(), 1);

    // The placeholder covers the square now: its tile handed to the builder all the same.
    openEditor(OrderConstants::BUILD_NEW_COMPANY);
    auto board = std::dynamic_pointer_cast<vrk::ge::gui::Board>(h.widget("BOARD"));
    builder()->processOrderObject(board->getTile(10, 8).get());
    EXPECT_EQ(takeBoxes(), stringText(vrk::ge::id::StringID::NEW_BUILDING_THERE));
    EXPECT_FALSE(confirmable());
    // No company of the player has a spoke free: no square can be reached.
    for (Company* c : corp->getCompanies()) {
        while (c->getNode()->canAddChild()) {
            nodes.push_back(std::make_shared<vrk::ge::Node>());
            ASSERT_TRUE(c->getNode()->addChild(nodes.back().get(), nullptr));
        }
    }
    square(11, 11);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_CANT_PLACE_COMPANY));
    EXPECT_FALSE(confirmable());
    pressInBar("CANCEL");
}

// A move needs a marketing department (a wrong one goes back a step, and the next button
// is tried again without a company click), a company of the player's not moving already,
// and a square next to it: a diagonal neighbour goes on to the resolver's test, two
// straight steps or a knight's move are refused.
TEST_F(TargetOrders, RepositionCompany) {
    setUpCorporation(3);
    layTiles();
    openEditor(OrderConstants::REPOSITION_COMP);
    dept(1);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_YOU_NEED_MARKETING));
    dept(0);
    EXPECT_EQ(takeBoxes(), none());
    building(2)->setMovedBuilding(Building::MOVED_SOURCE);
    clickBuilding(2);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_ALREADY_MOVING_BUILDING));
    clickBuilding(1);  // at (12, 9)
    EXPECT_EQ(takeBoxes(), none());
    for (auto [x, y] : {std::pair{14, 9}, std::pair{14, 10}}) {
        square(x, y);
        EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_ONLY_1_RADIUS)) << x << "," << y;
        EXPECT_FALSE(confirmable());
    }
    square(13, 10);
    EXPECT_EQ(takeBoxes(), none());
    EXPECT_TRUE(confirmable());
    const std::size_t before = layer()->getComponents().size();
    pressInBar("CONFIRM");
    ASSERT_EQ(orderSet().getNumOrders(), 1);
    EXPECT_EQ(building(1)->getMovedBuilding(), Building::MOVED_SOURCE);
    ASSERT_EQ(layer()->getComponents().size(), before + 1);
    auto there = std::dynamic_pointer_cast<Building>(layer()->getComponents().back());
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->getMovedBuilding(), Building::MOVED_DESTINATION);
    EXPECT_EQ(there->getCompany(), companies[1]);
    EXPECT_EQ(corp->getOutlay(), 0);
    // Taken back: the company stays, unmarked, and its ghost at the square goes; it may be
    // moved again.
    takeBackLastOrder();
    EXPECT_EQ(orderSet().getNumOrders(), 0);
    EXPECT_EQ(building(1)->getMovedBuilding(), Building::MOVED_NONE);
    EXPECT_EQ(layer()->getComponents().size(), before);
    for (const auto& c : layer()->getComponents()) EXPECT_NE(c, there);
    openEditor(OrderConstants::REPOSITION_COMP);
    dept(0);
    clickBuilding(1);
    EXPECT_EQ(takeBoxes(), none());
    pressInBar("CANCEL");
}

// Corporate PR: at least one point even when the corporation is short of cash, never more
// than ten; three points cost 1,500, 1,000 of them beyond the first.
TEST_F(TargetOrders, CorporatePRPoints) {
    setUpCorporation(3);
    auto slider = [this] { return std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(editor()->getComponent("SLIDER")); };
    corp->setCash(corp->getCash() - corp->howMuchCanISpend() + 999);
    openEditor(OrderConstants::CORPORATE_PR);
    dept(0);
    EXPECT_EQ(slider()->getStartRange(), 1);
    EXPECT_EQ(slider()->getEndRange(), 1);
    EXPECT_EQ(text("SECONDARY TITLE"), vrk::ge::util::StrMgr::get(vrk::ge::id::StringID::RAISE_STOCK_VALUE).value_or("?"));
    pressInBar("CANCEL");

    corp->setCash(1000000);
    openEditor(OrderConstants::CORPORATE_PR);
    dept(0);
    EXPECT_EQ(slider()->getEndRange(), 10);
    dragSliderTo(3);
    EXPECT_EQ(text("SECONDARY TEXT"), "3%");
    EXPECT_EQ(text("SPEND TEXT"), money(1000));
    EXPECT_EQ(text("COST TEXT"), money(1500));
    pressInBar("CONFIRM");
    ASSERT_EQ(orderSet().getNumOrders(), 1);
    EXPECT_EQ(orderSet().getOrderAt(0)->toString(),
              OrderMaker::corporatePR(ceo->getID(), companies[0]->getID(), 3, companies[0]->getDeptAt(0)->getID())
                  ->toString());
    EXPECT_EQ(corp->getOutlay(), 1500);
}

// An ad campaign takes the marketing departments not used this round; with none left the
// order carries an empty list and still costs its price.
TEST_F(TargetOrders, AdCampaignDepartments) {
    setUpCorporation(3);
    ASSERT_TRUE(companies[2]->addDept(Company::MARKETING));
    const auto campaign = [this](std::vector<int32_t> ids) {
        auto depts = std::make_shared<platform::IntArray>();
        depts->data() = std::move(ids);
        return OrderMaker::adCampaign(ceo->getID(), companies[1]->getID(), depts)->toString();
    };
    openEditor(OrderConstants::AD_CAMPAIGN);
    clickBuilding(1);
    EXPECT_TRUE(confirmable());
    EXPECT_EQ(builder()->createOrder()->toString(),
              campaign({companies[2]->getDeptAt(1)->getID(), companies[0]->getDeptAt(0)->getID()}));
    pressInBar("CANCEL");
    corp->addToOutlay(-corp->getOutlay());

    companies[0]->getDeptAt(0)->mUsed = true;
    companies[2]->getDeptAt(1)->mUsed = true;
    openEditor(OrderConstants::AD_CAMPAIGN);
    clickBuilding(1);
    pressInBar("CONFIRM");
    ASSERT_EQ(orderSet().getNumOrders(), 1);
    EXPECT_EQ(orderSet().getOrderAt(0)->toString(), campaign({}));
    EXPECT_EQ(corp->getOutlay(), vrk::ge::OrderCosts::modifyCost(2500, ceo));
}

// ---- Acquisitions ------------------------------------------------------------------------------

// Buying back stock at a price of 12: steps of 1,200; at three steps 30 per cent, 2,400
// beyond the first step and 3,600 in all. Short of cash, or at a price that makes a step
// worth nothing, one step is all there is.
TEST_F(TargetOrders, BuyBackStockSteps) {
    setUpCorporation(4);
    ASSERT_TRUE(companies[1]->addDept(Company::ACQUISITIONS));
    auto slider = [this] { return std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(editor()->getComponent("SLIDER")); };
    struct Case {
        int32_t price;
        int32_t spendable;
    };
    for (const Case& c : {Case{12, 2399}, Case{0, 100000}}) {
        SCOPED_TRACE(c.price);
        corp->forceStockPrice(c.price);
        corp->setCash(corp->getCash() - corp->howMuchCanISpend() + c.spendable);
        openEditor(OrderConstants::BUY_BACK_STOCK, 1);
        dept(1);
        EXPECT_EQ(slider()->getStartRange(), 1);
        EXPECT_EQ(slider()->getEndRange(), 1);
        pressInBar("CANCEL");
    }
    corp->setCash(100000);
    corp->setStockPrice(12);
    openEditor(OrderConstants::BUY_BACK_STOCK, 1);
    EXPECT_EQ(text("COST TEXT"), money(1200));
    dept(0);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_YOU_NEED_ACQUISITIONS));
    dept(1);
    EXPECT_EQ(slider()->getEndRange(), 10);
    dragSliderTo(3);
    EXPECT_EQ(text("SECONDARY TEXT"), "30%");
    EXPECT_EQ(text("SPEND TEXT"), money(2400));
    EXPECT_EQ(text("COST TEXT"), money(3600));
    pressInBar("CONFIRM");
    ASSERT_EQ(orderSet().getNumOrders(), 1);
    EXPECT_EQ(orderSet().getOrderAt(0)->toString(),
              OrderMaker::buyBackStock(ceo->getID(), companies[1]->getID(), companies[1]->getDeptAt(1)->getID(), 3)
                  ->toString());
    EXPECT_EQ(corp->getOutlay(), 3600);
}

namespace {
class Acquisitions : public TargetOrders {
protected:
    // The player's corporation with an acquisitions department in its first branch, and a
    // rival's headquarters of two departments with a company of one below it.
    void SetUp() override {
        TargetOrders::SetUp();
        setUpCorporation(6);
        ASSERT_TRUE(companies[1]->addDept(Company::ACQUISITIONS));
        theirs = company(1, 15, 12, {Company::PRODUCT, Company::MARKETING});
        below = company(1, 16, 12, {Company::PRODUCT});
        // hire() made the second a headquarters of its own: hang it under the first.
        Company* child = companies[static_cast<size_t>(below)];
        child->setHQ(false);
        ASSERT_TRUE(companies[static_cast<size_t>(theirs)]->getNode()->addChild(child->getNode(), nullptr));
        state().getCorp(1)->setStockPrice(7);
        for (int32_t i : {theirs, below}) companies[static_cast<size_t>(i)]->setVisibleTo(0);
    }
    void bidFor(int32_t target) {
        openEditor(OrderConstants::ACQUIRE_COMPANY, 1);
        dept(1);
        clickBuilding(target);
    }
    int32_t theirs = -1;
    int32_t below = -1;
};
}  // namespace

// The valuation: the stock price (1 for a startup) times the departments of the target's
// network times 100, plus 3 per cent a level of each STALWART executive above it.
TEST_F(Acquisitions, Valuation) {
    Executive* boss = companies[static_cast<size_t>(theirs)]->getExecutive();
    boss->setLevel(2);
    boss->addTrait(vrk::ge::TraitConstants::STALWART);
    const int32_t garage = startup(8, 14, {Company::PRODUCT, Company::LEGAL});
    companies[static_cast<size_t>(garage)]->setVisibleTo(0);
    struct Case {
        int32_t target;
        int32_t valuation;
    };
    for (const Case& c : {Case{garage, 1 * 2 * 100}, Case{theirs, 7 * 3 * 100 * 106 / 100},
                          Case{below, 7 * 1 * 100 * 106 / 100}}) {
        SCOPED_TRACE(c.target);
        bidFor(c.target);
        EXPECT_EQ(text("BASE COST TEXT"), money(c.valuation));
        EXPECT_EQ(text("COST TEXT"), money(c.valuation));
        takeBoxes();
        pressInBar("CANCEL");
    }
}

// The builder's own tests, in order: an enemy company, one the player sees, room for it and
// its network among ten companies (with those planned this round), and cash for the
// valuation, which may equal the spendable cash exactly.
TEST_F(Acquisitions, Refusals) {
    const int32_t hidden = company(1, 13, 14, {Company::PRODUCT});
    bidFor(0);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_PICK_ENEMY_COMPANY));
    clickBuilding(hidden);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_CANT_ACQUIRE_UNKNOWN));
    EXPECT_FALSE(confirmable());
    pressInBar("CANCEL");

    const int32_t valuation = 7 * 3 * 100;
    corp->setCash(corp->getCash() - corp->howMuchCanISpend() + valuation - 1);
    bidFor(theirs);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_CANT_AFFORD_ACQUIRE));
    pressInBar("CANCEL");
    corp->setCash(corp->getCash() + 1);
    bidFor(theirs);
    EXPECT_EQ(takeBoxes(), none()) << "only a higher valuation is refused";
    EXPECT_TRUE(confirmable());
    auto slider = std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(editor()->getComponent("SLIDER"));
    EXPECT_EQ(slider->getStartRange(), 0);
    EXPECT_EQ(slider->getEndRange(), 0);
    pressInBar("CANCEL");

    // Eight companies, one planned this round, the target and its child: eleven.
    corp->setCash(1000000);
    while (corp->getNumCompanies() < 8) company(0, 4 + corp->getNumCompanies(), 16, {Company::PRODUCT});
    VCGame::mNewCompanyCount = 1;
    bidFor(theirs);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_CANT_ACQUIRE_MORE_THAN_10));
    pressInBar("CANCEL");
    VCGame::mNewCompanyCount = 0;
    bidFor(theirs);
    EXPECT_NE(takeBoxes(), refused(OrderID::ERR_CANT_ACQUIRE_MORE_THAN_10));
    pressInBar("CANCEL");
}

// A confirmed acquisition counts the target and its network among the round's new
// companies: with eight companies, a second bid after one for a company with a child would
// make eleven. The bid carries what the slider added.
TEST_F(Acquisitions, ASecondAcquisitionCountsTheFirst) {
    const int32_t garage = startup(8, 14, {Company::PRODUCT});
    companies[static_cast<size_t>(garage)]->setVisibleTo(0);
    ASSERT_TRUE(companies[0]->addDept(Company::ACQUISITIONS));
    while (corp->getNumCompanies() < 8) company(0, 4 + corp->getNumCompanies(), 16, {Company::PRODUCT});
    bidFor(theirs);
    EXPECT_EQ(takeBoxes(), none());
    dragSliderTo(4);
    const int32_t bid = 7 * 3 * 100 + 400;
    EXPECT_EQ(text("COST TEXT"), money(bid));
    pressInBar("CONFIRM");
    ASSERT_EQ(orderSet().getNumOrders(), 1);
    EXPECT_EQ(orderSet().getOrderAt(0)->toString(),
              OrderMaker::acquireCompany(ceo->getID(), companies[1]->getID(), companies[1]->getDeptAt(1)->getID(),
                                         companies[static_cast<size_t>(theirs)]->getID(), bid)
                  ->toString());
    EXPECT_EQ(VCGame::mNewCompanyCount, 2);
    EXPECT_EQ(corp->getOutlay(), bid);

    openEditor(OrderConstants::ACQUIRE_COMPANY, 0);
    dept(5);
    clickBuilding(garage);
    EXPECT_EQ(takeBoxes(), refused(OrderID::ERR_CANT_ACQUIRE_MORE_THAN_10));
    EXPECT_FALSE(confirmable());
    pressInBar("CANCEL");

    // The first bid taken back no longer counts: the second target may be bid for.
    takeBackLastOrder();
    EXPECT_EQ(VCGame::mNewCompanyCount, 0);
    EXPECT_EQ(corp->getOutlay(), 0);
    openEditor(OrderConstants::ACQUIRE_COMPANY, 0);
    dept(5);
    clickBuilding(garage);
    EXPECT_EQ(takeBoxes(), none());
    EXPECT_TRUE(confirmable());
    pressInBar("CANCEL");
}
