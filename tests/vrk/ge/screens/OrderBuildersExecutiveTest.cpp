// The builders of the orders that act on one executive: moving, training, swapping, stealing
// and firing. Their department steps, the checks of the executive picked, the training and
// offer sliders, and the order each makes and what it costs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "OrderEntryFixture.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/HistoryObject.h"
#include "platform/Collections.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/GUIOrder.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/screens/HireProspectScreen.h"
#include "vrk/ge/screens/SingleOrder.h"

using namespace screenstest;
using vrk::ge::OrderConstants;
using vrk::ge::OrderCosts;
using vrk::ge::OrderMaker;
using vrk::ge::QLZRules;
using vrk::ge::gui::Building;
using vrk::ge::id::OrderID;
using vrk::ge::screens::HireProspectScreen;

namespace {

// The board's companies of the fixture, by index into `companies`.
enum : int32_t {
    HQ = 0,      // the player's headquarters with the issuing executive; human resources added
    BRANCH = 1,  // the player's, under the headquarters, with an empty administration department
    ALONE = 2,   // the player's, with no executive above it
    OWN = 3,     // the player's, with an executive of its own, administration and human resources
    RIVAL = 4,   // the rival's headquarters with its level-3 executive
};

}  // namespace

class ExecutiveBuilders : public OrderEntry {
protected:
    void SetUp() override {
        OrderEntry::SetUp();
        setUpCorporation(20);
        ASSERT_TRUE(companies[HQ]->addDept(Company::HR));
        ASSERT_TRUE(companies[BRANCH]->addDept(Company::ADMIN));
        own = hire(0, 5);
        for (int32_t t : {Company::ADMIN, Company::HR}) ASSERT_TRUE(companies[OWN]->addDept(t));
        placeAt(companies[OWN], 4, 4);
        rivalExec = hire(1, 3, true);
        rivalExec->setLevel(3);
        ASSERT_TRUE(companies[RIVAL]->addDept(Company::ADMIN));
        placeAt(companies[RIVAL], 15, 12);
        companies[RIVAL]->setVisibleTo(0);
        for (int32_t i : {OWN, RIVAL}) layer()->addCompany(companies[static_cast<size_t>(i)]);
    }
    void TearDown() override {
        VCGame::mUsedExecs.clear();
        OrderEntry::TearDown();
    }

    vrk::ge::orders::GUIOrder& builder() { return *editor()->getBuilder(); }
    // The slot of the company's first department of the type.
    int32_t slotOf(int32_t company, int32_t type) {
        for (int32_t s = 0; s < 16; ++s) {
            if (companies[static_cast<size_t>(company)]->getDeptTypeAt(s) == type) return s;
        }
        ADD_FAILURE() << "no department of type " << type;
        return -1;
    }
    void pressDept(int32_t company, int32_t type) { pressInBar("DEPT " + std::to_string(slotOf(company, type))); }
    // The editor of the kind opened on a company, stepped up to its executive pick.
    void openAtExecutive(int32_t order, int32_t on = HQ) {
        game->setCurrentMFD("MFD BUILD INFO");
        openEditor(order, on);
        ASSERT_NE(editor()->getBuilder(), nullptr) << order;
        switch (order) {
            case OrderConstants::MOVE_EXEC:
                clickBuilding(BRANCH);
                pressDept(BRANCH, Company::ADMIN);
                break;
            case OrderConstants::STEAL_EXEC:
                pressDept(on, Company::HR);
                clickBuilding(BRANCH);
                pressDept(BRANCH, Company::ADMIN);
                break;
            case OrderConstants::FIRE_EXEC:
                pressDept(on, Company::HR);
                break;
            case OrderConstants::SWAP_EXECS:
                pressDept(on, Company::ADMIN);
                clickBuilding(BRANCH);  // the headquarters' executive as the first
                break;
            default:
                pressDept(on, Company::ADMIN);
        }
        ASSERT_EQ(takeBoxes(), std::vector<std::string>{}) << order;
    }
    std::shared_ptr<vrk::ge::gui::VSlider> slider() {
        return std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(editor()->getComponent("SLIDER"));
    }
    bool confirmOn() { return enabled("CONFIRM"); }
    std::vector<std::string> refusal(int32_t id) { return {orderText(id)}; }
    std::shared_ptr<vrk::ge::Order> confirm() {
        const int32_t before = orderSet().getNumOrders();
        pressInBar("CONFIRM");
        for (int32_t i : {HQ, BRANCH, OWN}) {
            for (int32_t s = 0; s < 16; ++s) building(i)->setDeptState(s, Building::DS_AVAILABLE);
        }
        state().resetDepts();
        return orderSet().getNumOrders() > before ? orderSet().getOrderAt(before) : nullptr;
    }
    // Spendable cash of exactly `amount`.
    void spendable(int32_t amount) { corp->setCash(amount - corp->getMaxDebt() + corp->getOutlay()); }
    int32_t deptId(int32_t company, int32_t type) {
        return companies[static_cast<size_t>(company)]->getDeptAt(slotOf(company, type))->getID();
    }

    // The last record of the round's executive summary.
    std::shared_ptr<vrk::ge::HistoryObject> lastRecord() {
        const auto entries = *corp->getExecutiveSummary()->getVector();
        return entries.empty() ? nullptr : entries.back();
    }

    // A prospect of the pool found by the seat (the player unless given), of the level, with
    // the traits in order and the portrait of that photo.
    Executive* prospect(std::vector<int32_t> traits, int32_t level = 1, int32_t photo = 0, int32_t foundBy = 0) {
        execs.push_back(std::make_shared<Executive>());
        Executive* e = execs.back().get();
        Mgr::getGameObjMgr()->addObject(e);
        e->setPhotoIdx(photo);
        e->createName();
        e->setLevel(level);
        for (int32_t t : traits) e->addTrait(t);
        state().addExecToPool(e);
        e->setVisibleTo(foundBy);
        return e;
    }
    std::shared_ptr<HireProspectScreen> hiring() {
        return std::dynamic_pointer_cast<HireProspectScreen>(child("HIRE PROSPECT"));
    }
    std::shared_ptr<VComponent> inDialog(const std::string& id) { return inTree(*hiring(), id); }
    // A click at the centre of a widget of the hiring dialog.
    void clickInDialog(const std::string& id) { clickOwn(id, "HIRE PROSPECT"); }
    std::string nameShown(int32_t slot) {
        auto w = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(inDialog("EXEC NAME " + std::to_string(slot)));
        return w ? w->getText().value_or("") : "(none)";
    }
    std::string traitsShown(int32_t slot) {
        auto box = std::dynamic_pointer_cast<vrk::ge::gui::VScrollableContainer>(inDialog("EXEC BOX " + std::to_string(slot)));
        auto text = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(box ? box->getInternalComponent("TEXT") : nullptr);
        return text ? text->getText().value_or("") : "(none)";
    }
    bool barShown(int32_t slot) {
        auto box = std::dynamic_pointer_cast<vrk::ge::gui::VScrollableContainer>(inDialog("EXEC BOX " + std::to_string(slot)));
        return box && box->getSlider1() && box->getSlider1()->getAttribute(VComponent::VISIBLE);
    }
    bool dialogShown() { return hiring()->getAttribute(VComponent::VISIBLE); }
    bool on(const std::string& id) { return inDialog(id)->getAttribute(VComponent::ENABLED); }
    bool showing(const std::string& id) { return inDialog(id)->getAttribute(VComponent::VISIBLE); }
    // The hiring order entered up to its administration department: the personnel department
    // of the headquarters (or of the player's other company that has one), then the
    // branch's empty administration department.
    void enterHiring(int32_t from = HQ) {
        game->setCurrentMFD("MFD BUILD INFO");
        openEditor(OrderConstants::HIRE_PROSPECT, from);
        pressDept(from, Company::HR);
        clickBuilding(BRANCH);
        pressDept(BRANCH, Company::ADMIN);
    }

    Executive* own = nullptr;
    Executive* rivalExec = nullptr;
};

// The checks of the executive picked: the headquarters' executive may not be moved or fired;
// a kidnapped one is refused; the issuing executive cannot fire himself; one that an order of
// the round already acts on is refused; stealing wants a rival's, the rest the player's own.
TEST_F(ExecutiveBuilders, TheExecutiveChecks) {
    struct Case {
        int32_t order;
        int32_t click;
        int32_t refusal;  // -1: taken
    };
    const std::vector<Case> plain = {
        {OrderConstants::MOVE_EXEC, HQ, OrderID::ERR_CANT_MOVE_CEO},
        {OrderConstants::FIRE_EXEC, HQ, OrderID::ERR_CANT_FIRE_CEO},
        {OrderConstants::MOVE_EXEC, OWN, -1},
        {OrderConstants::FIRE_EXEC, OWN, -1},
        {OrderConstants::EXEC_TRAINING, HQ, -1},
        {OrderConstants::SWAP_EXECS, OWN, -1},
        {OrderConstants::MOVE_EXEC, RIVAL, OrderID::ERR_PICK_YOUR_OWN_COMPANY},
        {OrderConstants::EXEC_TRAINING, RIVAL, OrderID::ERR_PICK_YOUR_OWN_COMPANY},
        {OrderConstants::STEAL_EXEC, OWN, OrderID::ERR_PICK_ENEMY_COMPANY},
        {OrderConstants::STEAL_EXEC, RIVAL, -1},
        // The first executive of the swap again.
        {OrderConstants::SWAP_EXECS, BRANCH, OrderID::ERR_ONLY_ONE_PER_TURN},
    };
    for (const Case& c : plain) {
        SCOPED_TRACE(std::to_string(c.order) + " at " + std::to_string(c.click));
        openAtExecutive(c.order);
        clickBuilding(c.click);
        EXPECT_EQ(takeBoxes(), c.refusal < 0 ? std::vector<std::string>{} : refusal(c.refusal));
        EXPECT_EQ(confirmOn(), c.refusal < 0);
        pressInBar("CANCEL");
    }
    // The issuing executive of the editor opened on his own company.
    openAtExecutive(OrderConstants::FIRE_EXEC, OWN);
    clickBuilding(OWN);
    EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_CANT_FIRE_YOURSELF));
    pressInBar("CANCEL");

    own->setKidnapped(true);
    rivalExec->setKidnapped(true);
    for (int32_t order : {OrderConstants::MOVE_EXEC, OrderConstants::EXEC_TRAINING, OrderConstants::FIRE_EXEC,
                          OrderConstants::STEAL_EXEC}) {
        SCOPED_TRACE(order);
        openAtExecutive(order);
        clickBuilding(order == OrderConstants::STEAL_EXEC ? RIVAL : OWN);
        EXPECT_EQ(takeBoxes(), refusal(order == OrderConstants::MOVE_EXEC ? OrderID::ERR_CANT_MOVE_KIDNAPPED
                                                                           : OrderID::ERR_CANT_STEAL_KIDNAPPED));
        EXPECT_FALSE(confirmOn());
        pressInBar("CANCEL");
    }
    own->setKidnapped(false);
    rivalExec->setKidnapped(false);
    VCGame::addUsedExec(own->getID());
    VCGame::addUsedExec(rivalExec->getID());
    for (int32_t order : {OrderConstants::MOVE_EXEC, OrderConstants::EXEC_TRAINING, OrderConstants::FIRE_EXEC,
                          OrderConstants::SWAP_EXECS, OrderConstants::STEAL_EXEC}) {
        SCOPED_TRACE(order);
        openAtExecutive(order);
        clickBuilding(order == OrderConstants::STEAL_EXEC ? RIVAL : OWN);
        EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_ONLY_ONE_PER_TURN));
        EXPECT_FALSE(confirmOn());
        pressInBar("CANCEL");
    }
}

// A department button on the start building takes the department without a building click;
// one of the wrong type is refused and the builder stays on its company step.
TEST_F(ExecutiveBuilders, TheDepartmentStep) {
    struct Case {
        int32_t order;
        int32_t need;
        int32_t refusal;
    };
    for (const Case& c : {Case{OrderConstants::EXEC_TRAINING, Company::ADMIN, OrderID::ERR_YOU_NEED_ADMIN},
                          Case{OrderConstants::FIRE_EXEC, Company::HR, OrderID::ERR_YOU_NEED_HR}}) {
        SCOPED_TRACE(c.order);
        game->setCurrentMFD("MFD BUILD INFO");
        openEditor(c.order);
        pressDept(HQ, Company::MARKETING);
        EXPECT_EQ(takeBoxes(), refusal(c.refusal));
        EXPECT_EQ(builder().getModeIndex(), 0);
        pressDept(HQ, c.need);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
        EXPECT_EQ(builder().getModeIndex(), 2);
        EXPECT_EQ(building(HQ)->getDeptState(slotOf(HQ, c.need)), Building::DS_MIGHT_BE_USED);
        pressInBar("CANCEL");
    }
    // Moving to a company whose administration department already has an executive.
    game->setCurrentMFD("MFD BUILD INFO");
    openEditor(OrderConstants::MOVE_EXEC);
    pressDept(HQ, Company::ADMIN);
    EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_YOU_NEED_EMPTY_ADMIN));
    EXPECT_EQ(builder().getModeIndex(), 0);
}

// The training slider starts at 10 and reaches 25 only from 1,250 to spare; the offer for a
// level-3 executive has a base of 450 and runs to what is left in steps of 50.
TEST_F(ExecutiveBuilders, TheSliders) {
    const int32_t base = OrderCosts::modifyCost(OrderCosts::getBaseCost(OrderConstants::EXEC_TRAINING), ceo);
    for (auto [spare, last] : {std::pair{499, 10}, std::pair{1249, 24}, std::pair{1250, 25}, std::pair{99999, 25}}) {
        SCOPED_TRACE(spare);
        spendable(base + spare);
        openAtExecutive(OrderConstants::EXEC_TRAINING);
        clickBuilding(OWN);
        EXPECT_EQ(slider()->getStartRange(), 10);
        EXPECT_EQ(slider()->getEndRange(), last);
        EXPECT_EQ(slider()->getValue(), 10);
        pressInBar("CANCEL");
    }
    spendable(1000);
    openAtExecutive(OrderConstants::STEAL_EXEC);
    clickBuilding(RIVAL);
    EXPECT_EQ(builder().getBaseCost(), 450);
    EXPECT_EQ(slider()->getStartRange(), 0);
    EXPECT_EQ(slider()->getEndRange(), 11);
    dragSliderTo(11);
    EXPECT_EQ(text("SPEND TEXT"), VCGame::mDF.format(550));
    EXPECT_EQ(text("COST TEXT"), VCGame::mDF.format(1000));
}

// Each of the five entered by clicks lands in the order set as the order factory makes it,
// and the outlay grows by what the editor showed.
TEST_F(ExecutiveBuilders, EveryOrderByMouse) {
    ceo->setLevel(3);
    ceo->addTrait(vrk::ge::TraitConstants::FRUGAL);
    openAtExecutive(OrderConstants::EXEC_TRAINING);
    clickBuilding(OWN);
    dragSliderTo(14);
    int32_t outlay = corp->getOutlay();
    auto order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(), OrderMaker::execTraining(ceo->getID(), companies[OWN]->getID(), 14,
                                                          deptId(HQ, Company::ADMIN), own->getID())
                                     ->toString());
    EXPECT_EQ(corp->getOutlay() - outlay, OrderCosts::modifyCost(700, ceo));
    VCGame::mUsedExecs.clear();

    openAtExecutive(OrderConstants::STEAL_EXEC);
    clickBuilding(RIVAL);
    dragSliderTo(4);
    const int32_t charged = OrderCosts::modifyCost(450 + 200, ceo);
    EXPECT_NE(charged, 650) << "the issuing executive's discount shows";
    EXPECT_EQ(text("SPEND TEXT"), VCGame::mDF.format(OrderCosts::modifyCost(200, ceo)));
    EXPECT_EQ(text("COST TEXT"), VCGame::mDF.format(charged));
    outlay = corp->getOutlay();
    order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(), OrderMaker::stealExec(ceo->getID(), companies[BRANCH]->getID(),
                                                       deptId(HQ, Company::HR), rivalExec->getID(), charged)
                                     ->toString());
    EXPECT_EQ(corp->getOutlay() - outlay, charged);
    ASSERT_NE(lastRecord(), nullptr);
    EXPECT_EQ(lastRecord()->mDestPlayer, 1) << "the corporation he leaves";
    VCGame::mUsedExecs.clear();

    openAtExecutive(OrderConstants::SWAP_EXECS);
    clickBuilding(OWN);
    order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(), OrderMaker::swapExecs(ceo->getID(), companies[HQ]->getID(), companies[OWN]->getID(),
                                                       deptId(HQ, Company::ADMIN))
                                     ->toString());
    EXPECT_TRUE(VCGame::isExecUsed(ceo->getID()));
    EXPECT_TRUE(VCGame::isExecUsed(own->getID()));
    VCGame::mUsedExecs.clear();

    outlay = corp->getOutlay();
    openAtExecutive(OrderConstants::MOVE_EXEC);
    clickBuilding(OWN);
    order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(), OrderMaker::moveExec(ceo->getID(), companies[OWN]->getID(),
                                                      companies[BRANCH]->getID(), deptId(BRANCH, Company::ADMIN))
                                     ->toString());
    VCGame::mUsedExecs.clear();

    openAtExecutive(OrderConstants::FIRE_EXEC);
    clickBuilding(OWN);
    order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(),
              OrderMaker::fireExec(ceo->getID(), companies[OWN]->getID(), deptId(HQ, Company::HR))->toString());
    EXPECT_EQ(corp->getOutlay(), outlay) << "moving and firing charge nothing";
}

// The search slider: 500 for each prospect within what the corporation can spend, from 1 to
// at most 10 and never past the executives the game can still create; with none left the
// department is refused and CONFIRM stays off. The order charges what the editor showed.
TEST_F(ExecutiveBuilders, FindingProspects) {
    ASSERT_EQ(OrderCosts::getBaseCost(OrderConstants::FIND_PROSPECT), 500);
    struct Case {
        int32_t spend;
        int32_t left;  // portraits left untaken
        int32_t last;
    };
    const int32_t all = Executive::NUM_TYPES * Executive::NUM_PHOTOS;
    for (const Case& c : {Case{3000, all, 5}, Case{10000, all, 10}, Case{0, all, 1}, Case{10000, 3, 3}}) {
        SCOPED_TRACE(std::to_string(c.spend) + " left " + std::to_string(c.left));
        Executive::initPhotos();
        for (int32_t i = 0; i < all - c.left; ++i)
            Executive::setPhotoTaken(i / Executive::NUM_PHOTOS, i % Executive::NUM_PHOTOS);
        ASSERT_EQ(Executive::numExecsAvailable(), c.left);
        spendable(c.spend);
        game->setCurrentMFD("MFD BUILD INFO");
        openEditor(OrderConstants::FIND_PROSPECT);
        pressDept(HQ, Company::HR);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
        EXPECT_TRUE(confirmOn());
        EXPECT_EQ(slider()->getStartRange(), 1);
        EXPECT_EQ(slider()->getEndRange(), c.last);
        pressInBar("CANCEL");
    }
    Executive::initPhotos();
    for (int32_t i = 0; i < all; ++i) Executive::setPhotoTaken(i / Executive::NUM_PHOTOS, i % Executive::NUM_PHOTOS);
    game->setCurrentMFD("MFD BUILD INFO");
    openEditor(OrderConstants::FIND_PROSPECT);
    pressDept(HQ, Company::HR);
    EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_NO_PROSPECTS_LEFT));
    EXPECT_FALSE(confirmOn());
    EXPECT_EQ(builder().getModeIndex(), 0);
    pressInBar("CANCEL");

    Executive::initPhotos();
    spendable(100000);
    ceo->setLevel(3);
    ceo->addTrait(vrk::ge::TraitConstants::FRUGAL);
    game->setCurrentMFD("MFD BUILD INFO");
    openEditor(OrderConstants::FIND_PROSPECT);
    pressDept(HQ, Company::HR);
    dragSliderTo(3);
    const std::string shown = text("COST TEXT");
    const int32_t outlay = corp->getOutlay();
    auto order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(),
              OrderMaker::findProspect(ceo->getID(), companies[HQ]->getID(), 3, deptId(HQ, Company::HR))->toString());
    EXPECT_EQ(VCGame::mDF.format(corp->getOutlay() - outlay), shown);
}

// The outside firm: a rival's company or the justice button leads to the legal-point slider
// (10 a point, from 1 to at most 1000); the player's own company and a startup are refused.
TEST_F(ExecutiveBuilders, HiringAnOutsideFirm) {
    auto startup = Company::generateCompany();
    startup->setOwner(vrk::ge::Corporation::STARTUP);
    ASSERT_TRUE(startup->addDept(Company::PRODUCT));
    startup->setVisibleTo(0);
    placeAt(startup.get(), 5, 9);
    layer()->addCompany(startup.get());
    companies.push_back(startup.get());
    const int32_t startupAt = static_cast<int32_t>(companies.size()) - 1;
    for (auto [spend, last] : {std::pair{25, 2}, std::pair{0, 1}, std::pair{10000, 1000}, std::pair{99999, 1000}}) {
        SCOPED_TRACE(spend);
        spendable(spend);
        openEditor(OrderConstants::HIRE_OUTSIDE_FIRM);
        EXPECT_FALSE(editor()->getComponent("JUSTICE")->getAttribute(VComponent::VISIBLE));
        for (int32_t refused : {static_cast<int32_t>(OWN), startupAt}) {
            clickBuilding(refused);
            EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_PICK_ENEMY_COMPANY)) << refused;
            EXPECT_FALSE(confirmOn());
        }
        clickBuilding(RIVAL);
        EXPECT_TRUE(confirmOn());
        EXPECT_EQ(slider()->getStartRange(), 1);
        EXPECT_EQ(slider()->getEndRange(), last);
        pressInBar("CANCEL");
    }
    spendable(100000);
    ceo->setLevel(3);
    ceo->addTrait(vrk::ge::TraitConstants::FRUGAL);
    openEditor(OrderConstants::HIRE_OUTSIDE_FIRM);
    clickBuilding(RIVAL);
    dragSliderTo(7);
    EXPECT_EQ(text("SECONDARY TEXT"), "7 LP");
    EXPECT_EQ(text("SPEND TEXT"), VCGame::mDF.format(OrderCosts::modifyCost(60, ceo)));
    EXPECT_EQ(text("COST TEXT"), VCGame::mDF.format(OrderCosts::modifyCost(70, ceo)));
    int32_t outlay = corp->getOutlay();
    auto order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(), OrderMaker::hireOutsideFirm(ceo->getID(), companies[HQ]->getID(), 7, 1)->toString());
    EXPECT_EQ(corp->getOutlay() - outlay, OrderCosts::modifyCost(70, ceo));
    EXPECT_EQ(lastRecord()->mDestCompID, companies[RIVAL]->getID());

    state().getCalamities()->mJusticeDept = true;
    openEditor(OrderConstants::HIRE_OUTSIDE_FIRM);
    ASSERT_TRUE(editor()->getComponent("JUSTICE")->getAttribute(VComponent::VISIBLE));
    clickOwn("JUSTICE", "SINGLE ORDER");
    EXPECT_TRUE(confirmOn());
    EXPECT_FALSE(editor()->getComponent("JUSTICE")->getAttribute(VComponent::VISIBLE));
    dragSliderTo(3);
    outlay = corp->getOutlay();
    order = confirm();
    state().getCalamities()->mJusticeDept = false;
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(), OrderMaker::hireOutsideFirm(ceo->getID(), companies[HQ]->getID(), 3,
                                                             vrk::ge::QLZState::JUSTICE_DEPT)
                                     ->toString());
    EXPECT_EQ(corp->getOutlay() - outlay, OrderCosts::modifyCost(30, ceo));
    EXPECT_EQ(lastRecord()->mDestPlayer, vrk::ge::QLZState::JUSTICE_DEPT);
    EXPECT_EQ(lastRecord()->mDestCompID, companies[HQ]->getID());
}

// Restructuring: the headquarters itself cannot move (268); a headquarters takes a fourth
// company under it but not a fifth, and a full rival headquarters is refused for room before
// ownership (272, not 232); a parent with room is tested by the rules.
TEST_F(ExecutiveBuilders, Restructuring) {
    // Companies of a corporation hung under a parent, off the board.
    const auto hangUnder = [&](Company* parent, int32_t seat, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            auto* c = Mgr::getGameObjMgr()->getObjectAs<Company>(state().getCorp(seat)->addCompany());
            c->setOwner(seat);
            c->setCorp(state().getCorp(seat));
            nodes.push_back(std::make_shared<vrk::ge::Node>());
            c->setNode(nodes.back().get());
            nodes.back()->comp = c;
            ASSERT_TRUE(parent->getNode()->addChild(nodes.back().get(), nullptr));
        }
    };
    hangUnder(companies[RIVAL], 1, 4);
    hangUnder(companies[HQ], 0, 2);
    // The company to restructure, in the network under the branch.
    ASSERT_TRUE(companies[BRANCH]->getNode()->addChild(companies[OWN]->getNode(), nullptr));
    ASSERT_EQ(companies[HQ]->getNumChildren(), 3);
    openEditor(OrderConstants::RESTRUCTURE_CORP);
    pressDept(HQ, Company::ADMIN);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    clickBuilding(HQ);
    EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_NOT_ON_HQ));
    EXPECT_EQ(builder().getModeIndex(), 2);
    clickBuilding(OWN);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    EXPECT_EQ(builder().getModeIndex(), 3);
    clickBuilding(RIVAL);
    EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_ALREADY_4_CHILDREN));
    EXPECT_FALSE(confirmOn());
    // With three under it the headquarters has room; the rules then test the order, and
    // without a line on the board from the new parent they refuse it with their own text.
    clickBuilding(HQ);
    EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_CODE_NETWORK));
    EXPECT_FALSE(confirmOn());
    pressInBar("CANCEL");

    hangUnder(companies[HQ], 0, 1);
    openEditor(OrderConstants::RESTRUCTURE_CORP);
    pressDept(HQ, Company::ADMIN);
    clickBuilding(OWN);
    clickBuilding(HQ);
    EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_ALREADY_4_CHILDREN));
    EXPECT_FALSE(confirmOn());
}

namespace {

// The hiring dialog's line of a trait: "[name]", two blanks, the description.
std::string traitLine(int32_t trait) {
    const auto traits = vrk::ge::util::StrMgr::getTable("Traits");
    return "[" + traits->get(trait).value_or("?") + "]  " + traits->get(20 + trait).value_or("?") + "<br>";
}

}  // namespace

// The hiring dialog lists the round's prospects of the player three to a page: names, the
// texts of their traits without their flaws (a prospect of flaws only shows an empty box, a
// long list a scroll bar), and select buttons only where a prospect stands; the page after
// the fourth prospect's is the first again.
TEST_F(ExecutiveBuilders, TheHiringDialogPages) {
    using T = vrk::ge::TraitConstants;
    Executive::initPhotos();
    const std::vector<Executive*> mine = {prospect({T::FRUGAL, T::NAUGHTY, T::SMART}, 2, 1),
                                          prospect({T::FRAUD, T::DEBAUCHED}, 1, 2), prospect({T::LAWYER}, 1, 3),
                                          prospect({T::CHARMING, T::SHADY, T::WHIZ_KID, T::CONNECTED,
                                                     T::INITIATIVE, T::STALWART},
                                                    3, 4)};
    prospect({T::SHADY}, 1, 5, 1);  // the rival's find
    corp->setName("Redline Systems");
    openRound(1);
    ASSERT_EQ(hiring()->getNumExecs(), 4);
    enterHiring();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    ASSERT_TRUE(dialogShown());
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/hire_prospect.png"));

    EXPECT_TRUE(showing("MORE EXECS") && showing("MORE") && showing("EXECS"));
    auto field = [&](const char* id) {
        return std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(inDialog(id))->getText().value_or("");
    };
    EXPECT_EQ(field("CORP NAME"), "Redline Systems");
    EXPECT_EQ(field("TICKER"), "RED");
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(nameShown(k), mine[static_cast<size_t>(k)]->getName()) << k;
        EXPECT_TRUE(on("SELECT " + std::to_string(k))) << k;
    }
    EXPECT_EQ(traitsShown(0), traitLine(T::FRUGAL) + traitLine(T::SMART));
    EXPECT_EQ(traitsShown(1), "");
    EXPECT_EQ(traitsShown(2), traitLine(T::LAWYER));
    EXPECT_TRUE(on("CONFIRM"));
    EXPECT_FALSE(barShown(0));

    clickInDialog("MORE EXECS");
    EXPECT_EQ(nameShown(0), mine[3]->getName());
    EXPECT_EQ(traitsShown(0), traitLine(T::CHARMING) + traitLine(T::SHADY) + traitLine(T::WHIZ_KID) +
                                  traitLine(T::CONNECTED) + traitLine(T::INITIATIVE) + traitLine(T::STALWART));
    EXPECT_TRUE(barShown(0)) << "a long list scrolls";
    EXPECT_TRUE(on("SELECT 0"));
    for (int32_t k : {1, 2}) {
        EXPECT_EQ(nameShown(k), "") << k;
        EXPECT_EQ(traitsShown(k), "") << k;
        EXPECT_FALSE(on("SELECT " + std::to_string(k))) << k;
    }
    EXPECT_TRUE(on("CONFIRM"));
    clickInDialog("MORE EXECS");
    EXPECT_EQ(nameShown(0), mine[0]->getName());

    // Three or fewer: no next page.
    clickInDialog("CANCEL");
    EXPECT_FALSE(dialogShown());
    pressInBar("CANCEL");
    state().removeExecFromPool(mine[3]);
    hiring()->setExecutiveList();
    enterHiring();
    EXPECT_FALSE(showing("MORE EXECS") || showing("MORE") || showing("EXECS"));
}

// A prospect is hired through the dialog as the order factory makes the order; the round's
// outlay takes its cost, 100 a level after the issuing executive's discount, which is what
// the rules charge when they hire him. A second hiring of the round still lists him, but
// his select button is off and CONFIRM with his slot selected is off too.
TEST_F(ExecutiveBuilders, HiringAProspect) {
    using T = vrk::ge::TraitConstants;
    ceo->setLevel(3);
    ceo->addTrait(T::FRUGAL);
    Executive::initPhotos();
    Executive* first = prospect({T::LOYAL}, 1, 1);
    Executive* second = prospect({T::SALESMAN}, 4, 2);
    openRound(1);
    enterHiring();
    ASSERT_TRUE(dialogShown());
    EXPECT_FALSE(confirmOn()) << "the editor's CONFIRM waits for the dialog";
    clickInDialog("SELECT 1");
    EXPECT_TRUE(on("CONFIRM"));
    const int32_t outlay = corp->getOutlay();
    const int32_t before = orderSet().getNumOrders();
    clickInDialog("CONFIRM");
    EXPECT_FALSE(dialogShown());
    EXPECT_FALSE(shown("SINGLE ORDER"));
    ASSERT_EQ(orderSet().getNumOrders(), before + 1);
    const auto order = orderSet().getOrderAt(before);
    EXPECT_EQ(order->toString(), OrderMaker::hireProspect(ceo->getID(), companies[BRANCH]->getID(),
                                                          deptId(HQ, Company::HR), second->getID())
                                     ->toString());
    const int32_t cost = OrderCosts::modifyCost(400, ceo);
    EXPECT_NE(cost, 400);
    EXPECT_EQ(corp->getOutlay() - outlay, cost);
    ASSERT_NE(lastRecord(), nullptr);
    EXPECT_EQ(lastRecord()->mDestExecID, second->getID());
    EXPECT_EQ(lastRecord()->mCost, cost);

    // The same round: the hired one is listed, but not to be chosen again.
    // The headquarters' personnel department has its order: the other one hires.
    for (int32_t s = 0; s < 16; ++s) building(BRANCH)->setDeptState(s, Building::DS_AVAILABLE);
    enterHiring(OWN);
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(nameShown(1), second->getName());
    EXPECT_TRUE(on("SELECT 0"));
    EXPECT_FALSE(on("SELECT 1"));
    clickInDialog("SELECT 0");
    EXPECT_TRUE(on("CONFIRM"));
    clickInDialog("CANCEL");
    EXPECT_FALSE(dialogShown());
    EXPECT_TRUE(shown("SINGLE ORDER")) << "only the editor's CANCEL abandons the order";
    pressInBar("CANCEL");
    EXPECT_EQ(orderSet().getNumOrders(), before + 1);

    // The rules take the order as made and charge what the editor showed.
    state().resetOutlays();
    state().resetDepts();
    const int64_t cash = corp->getCash();
    EXPECT_TRUE(vrk::ge::Order::testAndExecuteOrder(order, true)) << order->toString();
    EXPECT_EQ(cash - corp->getCash(), cost);
    EXPECT_EQ(companies[BRANCH]->getExecutive(), second);
    EXPECT_EQ(state().getExecFromPool(second->getID()), nullptr);
    EXPECT_NE(state().getExecFromPool(first->getID()), nullptr);
}

// The administration department of a hiring order: a company that cannot seat an executive
// is refused before the department's type is tested; with no prospect left to choose (none
// found, or each chosen this round) the department is refused and no dialog opens.
TEST_F(ExecutiveBuilders, HiringRefusals) {
    using T = vrk::ge::TraitConstants;
    Executive::initPhotos();
    openRound(1);
    struct Case {
        const char* what;
        int32_t company;
        int32_t dept;
        int32_t refusal;
    };
    const auto tryDept = [&](const Case& c, int32_t from = HQ) {
        SCOPED_TRACE(c.what);
        game->setCurrentMFD("MFD BUILD INFO");
        openEditor(OrderConstants::HIRE_PROSPECT, from);
        pressDept(from, Company::HR);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
        // The source company is the destination until another building is clicked.
        if (c.company != from) clickBuilding(c.company);
        pressDept(c.company, c.dept);
        EXPECT_EQ(takeBoxes(), refusal(c.refusal));
        EXPECT_FALSE(dialogShown());
        EXPECT_EQ(builder().getModeIndex(), 2);
        pressInBar("CANCEL");
    };
    tryDept({"nobody found", BRANCH, Company::ADMIN, OrderID::ERR_NO_PROSPECT_TO_HIRE});
    prospect({T::LOYAL});
    hiring()->setExecutiveList();
    for (const Case& c : {Case{"the headquarters has its executive", HQ, Company::ADMIN, OrderID::ERR_YOU_NEED_EMPTY_ADMIN},
                          Case{"room is tested first", OWN, Company::HR, OrderID::ERR_YOU_NEED_EMPTY_ADMIN},
                          Case{"not administration", BRANCH, Company::PRODUCT, OrderID::ERR_YOU_NEED_ADMIN},
                          Case{"a rival's company", RIVAL, Company::ADMIN, OrderID::ERR_PICK_YOUR_OWN_COMPANY}}) {
        tryDept(c);
    }
    enterHiring();
    ASSERT_TRUE(dialogShown());
    clickInDialog("CONFIRM");
    ASSERT_FALSE(dialogShown());
    ASSERT_EQ(orderSet().getNumOrders(), 1);
    // The order keeps the headquarters' personnel department: the other one is used.
    for (int32_t s = 0; s < 16; ++s) building(BRANCH)->setDeptState(s, Building::DS_AVAILABLE);
    tryDept({"each chosen this round", BRANCH, Company::ADMIN, OrderID::ERR_NO_PROSPECT_TO_HIRE}, OWN);
}

// Restructuring accepted: a company linked on the board under the branch goes under the
// headquarters, which has room and a line to it. The rules take the order the builder made
// and hang the company under its new parent.
TEST_F(ExecutiveBuilders, RestructuringAccepted) {
    vrk::ge::Market* board = state().getMarket();
    ASSERT_NE(board, nullptr);
    for (int32_t i : {HQ, BRANCH, OWN}) {
        Company* c = companies[static_cast<size_t>(i)];
        ASSERT_TRUE(board->addCompany(c->getX(), c->getY(), c, false)) << i;
    }
    // The company's line from the branch, laid on the board.
    Company* moved = companies[OWN];
    const auto line = board->getShortestPath(vrk::ge::util::VRKPoint(companies[BRANCH]->getX(), companies[BRANCH]->getY()),
                                             vrk::ge::util::VRKPoint(moved->getX(), moved->getY()), 0);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(board->connectTiles(line.get(), 0));
    ASSERT_TRUE(companies[BRANCH]->getNode()->addChild(moved->getNode(), line.get()));

    openEditor(OrderConstants::RESTRUCTURE_CORP);
    pressDept(HQ, Company::ADMIN);
    clickBuilding(OWN);
    clickBuilding(HQ);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    EXPECT_TRUE(confirmOn());
    auto order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(), OrderMaker::restructureCorp(ceo->getID(), moved->getID(), companies[HQ]->getID(),
                                                             deptId(HQ, Company::ADMIN))
                                     ->toString());
    state().resetOutlays();
    state().resetDepts();
    EXPECT_TRUE(vrk::ge::Order::testAndExecuteOrder(order, true)) << order->toString();
    EXPECT_EQ(moved->getNode()->parent, companies[HQ]->getNode());
    EXPECT_NE(companies[HQ]->getNode()->getPathTo(moved->getNode()), nullptr);
}

namespace {

// An order editor that fails on one kind of event and keeps the ids of the others.
class FailingEditor : public VComponent {
public:
    explicit FailingEditor(int32_t failsOn) : mFailsOn(failsOn) {}
    bool processEventFromChild(vrk::ge::event::VRKEvent& e) override {
        if (e.getID() == mFailsOn) throw std::runtime_error("the editor failed");
        received.push_back(e.getID());
        return false;
    }
    bool got(int32_t id) const { return std::find(received.begin(), received.end(), id) != received.end(); }
    std::vector<int32_t> received;

private:
    int32_t mFailsOn;
};

}  // namespace

// An editor that fails on one event of a pick still gets the events after it: the outside
// firm's slider and CONFIRM after the justice button is hidden, corporate PR's after the
// instructions move on.
TEST_F(ExecutiveBuilders, AFailedEventKeepsTheRest) {
    auto marketing = std::make_shared<vrk::ge::gui::VButton>();
    marketing->init();
    marketing->setValue(slotOf(HQ, Company::MARKETING));
    struct Case {
        const char* builder;
        int32_t order;
        int32_t failsOn;
        std::function<void(vrk::ge::orders::GUIOrder&)> pick;
    };
    const Case cases[] = {
        {"HireOutsideFirm", OrderConstants::HIRE_OUTSIDE_FIRM, QLZRules::JUSTICE_OFF,
         [&](auto& b) { b.processOrderObject(building(RIVAL).get()); }},
        {"CorporatePR", OrderConstants::CORPORATE_PR, QLZRules::SET_ORDER_TEXT,
         [&](auto& b) { b.processOrderObject(*marketing); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builder);
        auto editor = std::make_shared<FailingEditor>(c.failsOn);
        auto builder = vrk::ge::orders::OrderBuilders::create(std::string("vrk.ge.orders.") + c.builder);
        ASSERT_NE(builder, nullptr);
        builder->init(editor.get(), building(HQ), c.order, ceo);
        c.pick(*builder);
        EXPECT_TRUE(editor->got(QLZRules::SLIDER_ON));
        EXPECT_TRUE(editor->got(QLZRules::CONFIRM_ON));
    }
    VCGame::cleanupUndoBuildings(true);
}

// The orders the builders make are ones the rules take: each entered by clicks, confirmed,
// then resolved, costs the corporation what the editor showed and does what it says.
TEST_F(ExecutiveBuilders, TheRulesTakeTheOrdersMade) {
    corp->setCash(50000);
    const int32_t level = own->getLevel();
    const int32_t xp = own->getExperience();
    struct Kind {
        int32_t order;
        std::function<void()> picks;
        std::function<void()> done;
    };
    const Kind kinds[] = {
        {OrderConstants::EXEC_TRAINING,
         [&] {
             openAtExecutive(OrderConstants::EXEC_TRAINING);
             clickBuilding(OWN);
             dragSliderTo(12);
         },
         [&] { EXPECT_TRUE(own->getLevel() > level || own->getExperience() > xp); }},
        {OrderConstants::FIND_PROSPECT,
         [&] {
             game->setCurrentMFD("MFD BUILD INFO");
             openEditor(OrderConstants::FIND_PROSPECT);
             pressDept(HQ, Company::HR);
             dragSliderTo(2);
         },
         [&] { EXPECT_EQ(state().getNumVisibleExecs(0), 2); }},
        {OrderConstants::HIRE_OUTSIDE_FIRM,
         [&] {
             openEditor(OrderConstants::HIRE_OUTSIDE_FIRM);
             clickBuilding(RIVAL);
             dragSliderTo(5);
         },
         [&] { EXPECT_EQ(corp->getDefensePts(1), 5); }},
        {OrderConstants::HIRE_OUTSIDE_FIRM,
         [&] {
             state().getCalamities()->mJusticeDept = true;
             openEditor(OrderConstants::HIRE_OUTSIDE_FIRM);
             clickOwn("JUSTICE", "SINGLE ORDER");
             dragSliderTo(3);
         },
         [&] {
             EXPECT_EQ(corp->getDefensePts(vrk::ge::QLZState::JUSTICE_DEPT), 3);
             state().getCalamities()->mJusticeDept = false;
         }},
        {OrderConstants::MOVE_EXEC,
         [&] {
             openAtExecutive(OrderConstants::MOVE_EXEC);
             clickBuilding(OWN);
         },
         [&] { EXPECT_EQ(own->getCompany(), companies[BRANCH]); }},
        {OrderConstants::FIRE_EXEC,
         [&] {
             openAtExecutive(OrderConstants::FIRE_EXEC);
             clickBuilding(BRANCH);
         },
         [&] { EXPECT_EQ(companies[BRANCH]->getExecutive(), nullptr); }},
    };
    Executive::initPhotos();
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.order);
        k.picks();
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
        const std::string shownCost = text("COST TEXT");
        const auto order = confirm();
        ASSERT_NE(order, nullptr);
        state().resetOutlays();
        state().resetDepts();
        const int64_t cash = corp->getCash();
        EXPECT_TRUE(vrk::ge::Order::testAndExecuteOrder(order, true)) << order->toString();
        EXPECT_EQ(shownCost, VCGame::mDF.format(static_cast<int32_t>(cash - corp->getCash())));
        k.done();
        VCGame::mUsedExecs.clear();
    }
}

// Training: once the executive is picked, the panel beside the bar's buttons shows his whole
// name, clear of his portrait, and CONFIRM stands in its frame as CANCEL does, in the skin's
// colour.
TEST_F(ExecutiveBuilders, TrainingShowsTheWholeNameAndFramesConfirm) {
    giveName(*own, "F. Thorncroft");
    openAtExecutive(OrderConstants::EXEC_TRAINING);
    clickBuilding(OWN);
    ASSERT_TRUE(slider()->getAttribute(VComponent::VISIBLE));
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/order_exec_training.png", *child("BOTTOM")));
    const platform::Picture named = h.frame();
    const uint32_t skin = vrk::ge::id::GameColor::get(state().getSkin(0)).toARGB();
    // The outline of a 52 x 26 button's frame at x 742.
    const auto framed = [&](int32_t top) {
        for (int32_t x = 742; x <= 742 + 52; ++x)
            if (named.getPixel(x, top) != skin || named.getPixel(x, top + 26) != skin) return false;
        for (int32_t y = top; y <= top + 26; ++y)
            if (named.getPixel(742, y) != skin || named.getPixel(742 + 52, y) != skin) return false;
        return true;
    };
    EXPECT_TRUE(framed(child("CANCEL")->getY()));
    EXPECT_TRUE(framed(child("CONFIRM")->getY()));
    // The name's last letter shows, in the name's own place: the title row of the trait
    // column, beside the portrait.
    {
        auto lock = h.root()->lockTree();
        giveName(*own, "F. Thorncrofx");
        child("MFD EXEC ORDER")->addUpdateRegion();
    }
    EXPECT_TRUE(test::changesOnlyInside(named, h.frame(), {{434 + 184, 478, 120, 16}}));
}
