// The builders of the security and crime orders: the security department that carries
// them out, their targets (a company, an enemy department, an executive, a corporation with
// evidence against it), their refusals, the success slider and what each order costs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "GameScreenFixture.h"
#include "OrderEntryFixture.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/GUIOrder.h"
#include "vrk/ge/resolve/CriminalOrders.h"
#include "vrk/ge/screens/SingleOrder.h"

using namespace screenstest;
using vrk::ge::OrderConstants;
using vrk::ge::OrderMaker;
using vrk::ge::TraitConstants;
using vrk::ge::gui::Building;
using vrk::ge::id::OrderID;
using vrk::ge::resolve::CriminalOrders;

namespace {

// The board's companies of the fixture, by index into `companies`.
enum : int32_t {
    HQ = 0,       // the player's headquarters; its security department is in slot 5
    BRANCH = 1,   // the player's, under the headquarters
    ALONE = 2,    // the player's, with no executive above it
    RIVAL = 3,    // the rival's headquarters with its executive
    OUTPOST = 4,  // the rival's, under its headquarters, with no executive of its own
    STARTUP = 5,  // of no corporation
};

}  // namespace

// The player's corporation of the order entry with a security department at the
// headquarters, a rival corporation of two companies and a startup.
class CriminalBuilders : public OrderEntry {
protected:
    void SetUp() override {
        OrderEntry::SetUp();
        setUpCorporation(20);
        ASSERT_TRUE(companies[HQ]->addDept(Company::SECURITY));
        rivalExec = hire(1, 3, true);
        rival = companies[RIVAL];
        nodes.back()->comp = rival;
        for (int32_t t : {Company::PRODUCT, Company::MARKETING, Company::RES_AND_DEV, Company::LEGAL, Company::SECURITY,
                          Company::COMPUTER_CORE}) {
            ASSERT_TRUE(rival->addDept(t));
        }
        placeAt(rival, 15, 12);
        auto* outpost = Mgr::getGameObjMgr()->getObjectAs<Company>(state().getCorp(1)->addCompany());
        outpost->setOwner(1);
        outpost->setCorp(state().getCorp(1));
        nodes.push_back(std::make_shared<vrk::ge::Node>());
        outpost->setNode(nodes.back().get());
        nodes.back()->comp = outpost;
        ASSERT_TRUE(rival->getNode()->addChild(nodes.back().get(), nullptr));
        ASSERT_TRUE(outpost->addDept(Company::ADMIN));
        placeAt(outpost, 14, 15);
        companies.push_back(outpost);
        startup = Company::generateCompany();
        startup->setOwner(vrk::ge::Corporation::STARTUP);
        for (int32_t t : {Company::PRODUCT, Company::RES_AND_DEV, Company::LEGAL}) ASSERT_TRUE(startup->addDept(t));
        placeAt(startup.get(), 5, 9);
        companies.push_back(startup.get());
        for (int32_t i : {RIVAL, OUTPOST, STARTUP}) {
            // Cased: the player sees their departments.
            companies[static_cast<size_t>(i)]->setVisibleTo(0);
            layer()->addCompany(companies[static_cast<size_t>(i)]);
        }
    }
    void TearDown() override {
        for (auto& list : VCGame::mEvidenceList) list.clear();
        VCGame::mUsedExecs.clear();
        OrderEntry::TearDown();
    }

    vrk::ge::orders::GUIOrder& builder() { return *editor()->getBuilder(); }
    // The editor of the kind, its security department picked.
    void openWithSecurity(int32_t order) {
        game->setCurrentMFD("MFD BUILD INFO");  // as the orders screen shows first
        openEditor(order);
        ASSERT_NE(editor()->getBuilder(), nullptr) << order;
        pressInBar("DEPT 5");
        ASSERT_EQ(takeBoxes(), std::vector<std::string>{});
    }
    // A department button of the bottom bar's panel, the company's slot, pressed.
    void pressDept(int32_t slot) { pressInBar("DEPT " + std::to_string(slot)); }
    std::shared_ptr<vrk::ge::gui::VSlider> slider() {
        return std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(editor()->getComponent("SLIDER"));
    }
    bool confirmOn() { return enabled("CONFIRM"); }
    std::vector<std::string> refusal(int32_t id) { return {orderText(id)}; }
    // The order CONFIRM puts in the order set, or null.
    // The security department is free again for the next order of the test.
    std::shared_ptr<vrk::ge::Order> confirm() {
        const int32_t before = orderSet().getNumOrders();
        pressInBar("CONFIRM");
        building(HQ)->setDeptState(5, Building::DS_AVAILABLE);
        state().resetDepts();
        return orderSet().getNumOrders() > before ? orderSet().getOrderAt(before) : nullptr;
    }
    int32_t securityDept() { return companies[HQ]->getDeptAt(5)->getID(); }
    // A second executive of the rival's at a company of his own, seen by the player; its
    // index in `companies`.
    int32_t secondRival(int32_t x = 3, int32_t y = 13) {
        Executive* e = hire(1, 1);
        Company* c = companies.back();
        EXPECT_TRUE(c->addDept(Company::ADMIN));
        placeAt(c, x, y);
        c->setVisibleTo(0);
        layer()->addCompany(c);
        second = e;
        return static_cast<int32_t>(companies.size()) - 1;
    }
    Executive* second = nullptr;

    Executive* rivalExec = nullptr;
    Company* rival = nullptr;
    std::shared_ptr<Company> startup;
};

// The source steps of every builder of the family: a rival's company is refused; another
// department than security is refused back to the company step with the company kept, so
// the security department is taken next; the instructions move on and the executive
// builders turn the game screen to picking executives.
TEST_F(CriminalBuilders, TheSecurityDepartmentCarriesOutEveryOrder) {
    for (int32_t order :
         {OrderConstants::SECURITY_FORCE, OrderConstants::SABOTAGE, OrderConstants::THEFT, OrderConstants::ASSASSINATE,
          OrderConstants::BLACKMAIL, OrderConstants::INVESTIGATE, OrderConstants::LEAK_EVIDENCE}) {
        SCOPED_TRACE(order);
        openEditor(order);
        clickBuilding(RIVAL);
        EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_PICK_YOUR_OWN_COMPANY));
        clickBuilding(HQ);
        pressDept(0);
        EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_YOU_NEED_SECURITY));
        EXPECT_EQ(builder().getModeIndex(), 0);
        EXPECT_EQ(building(HQ)->getDeptState(0), Building::DS_AVAILABLE);
        const std::string first = text("TEXT");
        pressDept(5);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
        EXPECT_EQ(builder().getModeIndex(), 2);
        EXPECT_EQ(building(HQ)->getDeptState(5), Building::DS_MIGHT_BE_USED);
        EXPECT_NE(text("TEXT"), first);
        const bool picksExecutive = order == OrderConstants::ASSASSINATE || order == OrderConstants::BLACKMAIL ||
                                    order == OrderConstants::INVESTIGATE;
        EXPECT_EQ(game->getSelectMode() == VCGame::SELECT_EXECS, picksExecutive);
        EXPECT_FALSE(confirmOn());
        pressInBar("CANCEL");
        EXPECT_EQ(building(HQ)->getDeptState(5), Building::DS_AVAILABLE);
    }
}

// The slider of the builders that put money in: from step 0 to what the corporation can
// spend beyond the discounted base cost, at most the kind's highest step, with the chance,
// the money put in and the total after the executive's discount.
TEST_F(CriminalBuilders, TheSuccessSlider) {
    ceo->setLevel(2);
    ceo->addTrait(TraitConstants::CONNECTED);  // 6 per cent off
    struct Case {
        int32_t order;
        int32_t slot;  // the rival's department picked, -1 for an executive's order
        int32_t top;
        const char* chanceAtTop;
        int32_t perStep;
    };
    for (const Case& c :
         {Case{OrderConstants::SABOTAGE, 0, 12, "195%", 500}, Case{OrderConstants::THEFT, 3, 25, "200%", 500},
          Case{OrderConstants::ASSASSINATE, -1, 13, "200%", 1000},
          Case{OrderConstants::KIDNAP_EXEC, -1, 13, "195%", 500},
          Case{OrderConstants::BRIBE_EXEC, -1, 12, "195%", 500}}) {
        SCOPED_TRACE(c.order);
        openWithSecurity(c.order);
        clickBuilding(RIVAL);
        if (c.slot >= 0) pressDept(c.slot);
        ASSERT_TRUE(confirmOn());
        ASSERT_TRUE(editor()->getComponent("SLIDER")->getAttribute(VComponent::VISIBLE));
        EXPECT_EQ(slider()->getStartRange(), 0);
        EXPECT_EQ(slider()->getEndRange(), c.top);
        const int32_t base = builder().getBaseCost();
        EXPECT_EQ(text("COST TEXT"), VCGame::mDF.format(CriminalOrders::modifyCost(base, ceo)));
        dragSliderTo(c.top);
        EXPECT_EQ(text("SECONDARY TEXT"), c.chanceAtTop);
        EXPECT_EQ(text("SPEND TEXT"), VCGame::mDF.format(CriminalOrders::modifyCost(c.top * c.perStep, ceo)));
        const int32_t total = CriminalOrders::modifyCost(base + c.top * c.perStep, ceo);
        EXPECT_EQ(text("COST TEXT"), VCGame::mDF.format(total));
        const int32_t outlay = corp->getOutlay();
        ASSERT_NE(confirm(), nullptr);
        EXPECT_EQ(corp->getOutlay() - outlay, total);
        VCGame::mUsedExecs.clear();
    }

    // Less to spend than the base cost: nothing to put in.
    const int32_t start = CriminalOrders::modifyCost(1000, ceo);
    corp->setCash(corp->getCash() + start - 1 - corp->howMuchCanISpend());
    ASSERT_EQ(corp->howMuchCanISpend(), start - 1);
    openWithSecurity(OrderConstants::SABOTAGE);
    clickBuilding(RIVAL);
    pressDept(0);
    EXPECT_EQ(slider()->getEndRange(), 0);
    EXPECT_EQ(text("SECONDARY TEXT"), "75%");
    pressInBar("CANCEL");
}

// The target department: a company in lockdown is refused at its building; theft takes
// research, legal, security and computer-core departments of a player's company and only the
// research department of a startup; a refused department waits for another, and once one is
// taken further clicks change nothing.
TEST_F(CriminalBuilders, TheTargetDepartment) {
    rival->setLockdown(true);
    openWithSecurity(OrderConstants::SABOTAGE);
    clickBuilding(RIVAL);
    EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_CANT_SEC_ATTACK_IF_LOCKDOWN));
    EXPECT_EQ(builder().getModeIndex(), 2);
    pressInBar("CANCEL");
    rival->setLockdown(false);

    struct Pick {
        int32_t company;
        int32_t slot;
        int32_t refusal;  // -1: taken
    };
    openWithSecurity(OrderConstants::THEFT);
    // Rival: product, marketing, research, legal, security, computer core. Startup: product,
    // research, legal.
    for (const Pick& p :
         {Pick{RIVAL, 0, OrderID::ERR_THEFT_ONLY_ON}, Pick{RIVAL, 1, OrderID::ERR_THEFT_ONLY_ON},
          Pick{STARTUP, 0, OrderID::ERR_THEFT_ONLY_ON}, Pick{STARTUP, 2, OrderID::ERR_ONLY_STEAL_FROM_RND},
          Pick{BRANCH, 0, OrderID::ERR_PICK_ENEMY_COMPANY}, Pick{STARTUP, 1, -1}}) {
        SCOPED_TRACE(std::to_string(p.company) + " slot " + std::to_string(p.slot));
        clickBuilding(p.company);
        if (p.company != BRANCH) {
            pressDept(p.slot);
        }
        const auto boxes = takeBoxes();
        EXPECT_EQ(boxes, p.refusal < 0 ? std::vector<std::string>{} : refusal(p.refusal));
        EXPECT_EQ(confirmOn(), p.refusal < 0);
    }
    EXPECT_EQ(building(STARTUP)->getDeptState(1), Building::DS_MIGHT_BE_USED);
    clickBuilding(RIVAL);
    pressDept(3);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    EXPECT_TRUE(confirmOn()) << "the startup's research stays the target";
    const int32_t cost = CriminalOrders::modifyCost(builder().getBaseCost(), ceo);
    auto order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(),
              OrderMaker::theft(ceo->getID(), startup->getID(), securityDept(), startup->getDeptAt(1)->getID(), cost)
                  ->toString());
    for (int32_t slot : {2, 3, 4, 5}) {
        openWithSecurity(OrderConstants::THEFT);
        clickBuilding(RIVAL);
        pressDept(slot);
        EXPECT_TRUE(confirmOn()) << slot;
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{}) << slot;
        pressInBar("CANCEL");
    }
}

// A rival's company that the player cannot see into lists none of its departments, so the
// orders against one of its departments (crimes and hacking alike) refuse it at its building
// and say why; once it is seen, its departments are listed and one of them completes the
// order.
TEST_F(CriminalBuilders, AnUnseenCompanyIsRefusedWithTheReason) {
    const auto deptListed = [this](int32_t slot) {
        auto bar = std::dynamic_pointer_cast<VContainer>(game->boundChild("BOTTOM"));
        auto w = bar ? inTree(*bar, "DEPT " + std::to_string(slot)) : nullptr;
        return w && w->getAttribute(VComponent::VISIBLE);
    };
    struct Kind {
        int32_t order;
        int32_t source;  // the headquarters' department that carries it out
    };
    // Headquarters: marketing, research, research, computer core, administration, security.
    // The rival's computer core (slot 5) is a target every one of them takes.
    for (const Kind& k : {Kind{OrderConstants::SABOTAGE, 5}, Kind{OrderConstants::THEFT, 5},
                          Kind{OrderConstants::DATA_RUN, 3}, Kind{OrderConstants::SIMPLE_VIRUS, 3},
                          Kind{OrderConstants::DATA_BOMB, 3}, Kind{OrderConstants::LOCKOUT, 3}}) {
        SCOPED_TRACE(k.order);
        rival->resetVisibility();
        game->setCurrentMFD("MFD BUILD INFO");
        openEditor(k.order);
        pressDept(k.source);
        ASSERT_EQ(takeBoxes(), std::vector<std::string>{});
        clickBuilding(RIVAL);
        EXPECT_FALSE(deptListed(0));
        EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_COMPANY_NOT_VISIBLE));
        EXPECT_FALSE(confirmOn());
        rival->setVisibleTo(0);
        clickBuilding(RIVAL);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
        ASSERT_TRUE(deptListed(5));
        pressDept(5);
        EXPECT_TRUE(confirmOn());
        pressInBar("CANCEL");
    }
}

// The company orders: guards, bodyguards and lockdown for the player's own companies, casing
// for a rival's company not yet seen and infiltration for one seen, none for a company in
// lockdown. Each refusal turns CONFIRM off and the next click is tested anew; lockdown costs
// nothing, the others the discounted catalogue cost.
TEST_F(CriminalBuilders, CompanyOrders) {
    ceo->setLevel(2);
    ceo->addTrait(TraitConstants::CONNECTED);
    struct Case {
        int32_t order;
        int32_t refused;
        int32_t refusal;
        int32_t taken;
        bool rivalSeen;
    };
    for (const Case& c : {Case{OrderConstants::SECURITY_FORCE, RIVAL, OrderID::ERR_PICK_YOUR_OWN_COMPANY, BRANCH, true},
                          Case{OrderConstants::BODYGUARDS, STARTUP, OrderID::ERR_PICK_YOUR_OWN_COMPANY, HQ, true},
                          Case{OrderConstants::LOCKDOWN, OUTPOST, OrderID::ERR_PICK_YOUR_OWN_COMPANY, ALONE, true},
                          Case{OrderConstants::CASE, RIVAL, OrderID::ERR_COMPANY_ALREADY_VISIBLE, OUTPOST, true},
                          Case{OrderConstants::CASE, BRANCH, OrderID::ERR_PICK_ENEMY_COMPANY, RIVAL, false},
                          Case{OrderConstants::INFILTRATE_GRD, RIVAL, OrderID::ERR_COMPANY_NOT_VISIBLE, OUTPOST, false},
                          Case{OrderConstants::INFILTRATE_GRD, HQ, OrderID::ERR_PICK_ENEMY_COMPANY, OUTPOST, true}}) {
        SCOPED_TRACE(std::to_string(c.order) + " refusing " + std::to_string(c.refused));
        rival->resetVisibility();
        if (c.rivalSeen) rival->setVisibleTo(0);
        companies[OUTPOST]->resetVisibility();
        if (c.order != OrderConstants::CASE) companies[OUTPOST]->setVisibleTo(0);
        openWithSecurity(c.order);
        clickBuilding(c.taken);
        EXPECT_TRUE(confirmOn());
        clickBuilding(c.refused);
        EXPECT_EQ(takeBoxes(), refusal(c.refusal));
        EXPECT_FALSE(confirmOn());
        clickBuilding(c.taken);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
        ASSERT_TRUE(confirmOn());
        // A case is never charged: it shows and reserves nothing.
        const bool free = c.order == OrderConstants::CASE || c.order == OrderConstants::LOCKDOWN;
        const int32_t cost = free ? 0 : CriminalOrders::modifyCost(builder().getBaseCost(), ceo);
        EXPECT_EQ(text("COST TEXT"), VCGame::mDF.format(cost));
        const int32_t outlay = corp->getOutlay();
        auto order = confirm();
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(corp->getOutlay() - outlay, cost);
        EXPECT_EQ(order->mTargetCompId, companies[static_cast<size_t>(c.taken)]->getID());
    }
    rival->setLockdown(true);
    for (int32_t order : {OrderConstants::CASE, OrderConstants::INFILTRATE_GRD}) {
        rival->resetVisibility();
        if (order == OrderConstants::INFILTRATE_GRD) rival->setVisibleTo(0);
        openWithSecurity(order);
        clickBuilding(RIVAL);
        EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_CANT_SEC_ATTACK_IF_LOCKDOWN)) << order;
        pressInBar("CANCEL");
    }
}

// The target executive runs the clicked company or stands nearest above it, and the tests
// look at his company: a lockdown of the rival's headquarters covers its outpost. A company
// with nobody above it gives no target: no refusal, CONFIRM off.
TEST_F(CriminalBuilders, TheTargetExecutive) {
    openWithSecurity(OrderConstants::ASSASSINATE);
    rival->setLockdown(true);
    clickBuilding(OUTPOST);
    EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_CANT_SEC_ATTACK_IF_LOCKDOWN));
    rival->setLockdown(false);
    clickBuilding(OUTPOST);
    EXPECT_TRUE(confirmOn());
    for (int32_t nobody : {ALONE, STARTUP}) {
        clickBuilding(nobody);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{}) << nobody;
        EXPECT_FALSE(confirmOn()) << nobody;
    }
    clickBuilding(OUTPOST);
    const int32_t cost = builder().getRealCost();
    auto order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(
        order->toString(),
        OrderMaker::assassinate(ceo->getID(), rival->getID(), securityDept(), cost, rivalExec->getID())->toString());
    EXPECT_TRUE(VCGame::isExecUsed(rivalExec->getID()));
}

// A kidnapped target is refused by all five builders against an enemy executive; one that
// an order of the round already acts on by all but blackmail, which also leaves him free and
// costs nothing.
TEST_F(CriminalBuilders, KidnappedAndUsedTargets) {
    const std::vector<int32_t> kinds = {OrderConstants::ASSASSINATE, OrderConstants::KIDNAP_EXEC,
                                        OrderConstants::BRIBE_EXEC, OrderConstants::FRAME_EXEC,
                                        OrderConstants::BLACKMAIL};
    rivalExec->setKidnapped(true);
    for (int32_t order : kinds) {
        openWithSecurity(order);
        clickBuilding(RIVAL);
        EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_CANT_STEAL_KIDNAPPED)) << order;
        EXPECT_FALSE(confirmOn()) << order;
        clickBuilding(HQ);
        EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_PICK_ENEMY_COMPANY)) << order;
        pressInBar("CANCEL");
    }
    rivalExec->setKidnapped(false);
    VCGame::addUsedExec(rivalExec->getID());
    for (int32_t order : kinds) {
        openWithSecurity(order);
        clickBuilding(RIVAL);
        const bool blackmail = order == OrderConstants::BLACKMAIL;
        EXPECT_EQ(takeBoxes(), blackmail ? std::vector<std::string>{} : refusal(OrderID::ERR_ONLY_ONE_PER_TURN))
            << order;
        EXPECT_EQ(confirmOn(), blackmail) << order;
        if (!blackmail) pressInBar("CANCEL");
    }
    const int32_t outlay = corp->getOutlay();
    auto order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(),
              OrderMaker::blackmail(ceo->getID(), rival->getID(), securityDept(), rivalExec->getID())->toString());
    EXPECT_EQ(corp->getOutlay(), outlay);
    VCGame::mUsedExecs.clear();
    openWithSecurity(OrderConstants::BLACKMAIL);
    clickBuilding(RIVAL);
    EXPECT_TRUE(confirmOn());
    confirm();
    EXPECT_FALSE(VCGame::isExecUsed(rivalExec->getID()));
}

// Bribery: a greedy target gives 6 steps of 20 per cent, also picked after one without greed
// (12 steps of 10); both top out at 195 per cent. The target stays free for other orders.
TEST_F(CriminalBuilders, BriberyFollowsGreed) {
    const int32_t other = secondRival();
    rivalExec->addTrait(TraitConstants::GREEDY);
    openWithSecurity(OrderConstants::BRIBE_EXEC);
    struct Pick {
        int32_t company;
        int32_t top;
        const char* oneStep;
    };
    for (const Pick& p : {Pick{other, 12, "85%"}, Pick{RIVAL, 6, "95%"}}) {
        clickBuilding(p.company);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
        EXPECT_EQ(slider()->getEndRange(), p.top) << p.company;
        EXPECT_EQ(text("SECONDARY TEXT"), "75%");
        dragSliderTo(1);
        EXPECT_EQ(text("SECONDARY TEXT"), p.oneStep) << p.company;
        dragSliderTo(p.top);
        EXPECT_EQ(text("SECONDARY TEXT"), "195%") << p.company;
    }
    const int32_t base = builder().getBaseCost();
    auto order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(),
              OrderMaker::bribeExec(ceo->getID(), rival->getID(), securityDept(),
                                    CriminalOrders::modifyCost(base + 6 * 500, ceo), rivalExec->getID())
                  ->toString());
    EXPECT_FALSE(VCGame::isExecUsed(rivalExec->getID()));
}

// Blackmail's chance: 10 per cent for each flaw of the target that the player knows of,
// -50 per cent without one; a second target shows his own.
TEST_F(CriminalBuilders, BlackmailCountsKnownFlaws) {
    const int32_t other = secondRival();
    for (int32_t t :
         {TraitConstants::NAUGHTY, TraitConstants::DEBAUCHED, TraitConstants::FELONIOUS, TraitConstants::GREEDY}) {
        rivalExec->addTrait(t);
    }
    for (const auto& t : rivalExec->getTraits()) {
        if (t && t->getTraitNum() != TraitConstants::FELONIOUS) t->setVisibleTo(0, true);
    }
    second->addTrait(TraitConstants::NAUGHTY);
    openWithSecurity(OrderConstants::BLACKMAIL);
    clickBuilding(RIVAL);
    EXPECT_EQ(text("SECONDARY TEXT"), "20%");
    EXPECT_FALSE(editor()->getComponent("SLIDER")->getAttribute(VComponent::VISIBLE));
    clickBuilding(other);
    EXPECT_EQ(text("SECONDARY TEXT"), "-50%");
    EXPECT_TRUE(confirmOn());
    pressInBar("CANCEL");
}

// Framing pins the flaw of the frame button chosen, NAUGHTY when none was touched (a new
// target shows the buttons afresh); with no button pressed CONFIRM is off and no order is
// made. The target counts as used.
TEST_F(CriminalBuilders, FramingPinsTheChosenFlaw) {
    ceo->setLevel(2);
    ceo->addTrait(TraitConstants::CONNECTED);
    const int32_t other = secondRival();
    openWithSecurity(OrderConstants::FRAME_EXEC);
    clickBuilding(RIVAL);
    ASSERT_TRUE(editor()->getComponent("FRAME0")->getAttribute(VComponent::VISIBLE));
    ASSERT_TRUE(confirmOn());
    // None pressed, as the editor's buttons may stand.
    for (const auto& button : editor()->getModifierComponents()) button->setState(0);
    builder().componentsUpdated(editor()->getModifierComponents());
    EXPECT_FALSE(confirmOn());
    EXPECT_EQ(builder().createOrder(), nullptr);
    EXPECT_FALSE(VCGame::isExecUsed(rivalExec->getID()));
    clickBuilding(RIVAL);
    ASSERT_TRUE(confirmOn());
    const int32_t cost = CriminalOrders::modifyCost(builder().getBaseCost(), ceo);
    const int32_t outlay = corp->getOutlay();
    auto order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(), OrderMaker::frameExec(ceo->getID(), rival->getID(), securityDept(), rivalExec->getID(),
                                                       TraitConstants::NAUGHTY)
                                     ->toString());
    EXPECT_EQ(corp->getOutlay() - outlay, cost);
    EXPECT_TRUE(VCGame::isExecUsed(rivalExec->getID()));

    openWithSecurity(OrderConstants::FRAME_EXEC);
    clickBuilding(other);
    clickOwn("FRAME2", "SINGLE ORDER");
    ASSERT_TRUE(confirmOn());
    order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(), OrderMaker::frameExec(ceo->getID(), companies[static_cast<size_t>(other)]->getID(),
                                                       securityDept(), second->getID(), TraitConstants::FELONIOUS)
                                     ->toString());
}

// Investigation takes any executive, the player's own and a kidnapped one too, but none that
// another order of the round acts on, and an assassination then refuses him in turn.
TEST_F(CriminalBuilders, InvestigationTakesAnyExecutiveOnce) {
    ceo->setLevel(2);
    ceo->addTrait(TraitConstants::FRUGAL);
    const int32_t other = secondRival();
    openWithSecurity(OrderConstants::INVESTIGATE);
    clickBuilding(HQ);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    ASSERT_TRUE(confirmOn());
    const int32_t cost = CriminalOrders::modifyCost(builder().getBaseCost(), ceo);
    const int32_t outlay = corp->getOutlay();
    auto order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(),
              OrderMaker::investigate(ceo->getID(), companies[HQ]->getID(), securityDept(), ceo->getID())->toString());
    EXPECT_EQ(corp->getOutlay() - outlay, cost);

    openWithSecurity(OrderConstants::ASSASSINATE);
    clickBuilding(RIVAL);
    ASSERT_TRUE(confirmOn());
    confirm();
    second->setKidnapped(true);
    openWithSecurity(OrderConstants::INVESTIGATE);
    clickBuilding(RIVAL);
    EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_ONLY_ONE_PER_TURN));
    clickBuilding(other);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    ASSERT_TRUE(confirmOn());
    confirm();
    second->setKidnapped(false);
    openWithSecurity(OrderConstants::ASSASSINATE);
    clickBuilding(other);
    EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_ONLY_ONE_PER_TURN));
    pressInBar("CANCEL");
}

// Leaking needs evidence against the target's corporation: a startup has none. The order
// names the corporation and costs nothing.
TEST_F(CriminalBuilders, LeakingNeedsEvidence) {
    openWithSecurity(OrderConstants::LEAK_EVIDENCE);
    for (int32_t company : {RIVAL, STARTUP}) {
        clickBuilding(company);
        EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_NO_EVIDENCE)) << company;
        EXPECT_FALSE(confirmOn());
    }
    VCGame::mEvidenceList[1].push_back(std::make_shared<vrk::ge::Evidence>());
    clickBuilding(HQ);
    EXPECT_EQ(takeBoxes(), refusal(OrderID::ERR_PICK_ENEMY_COMPANY));
    clickBuilding(OUTPOST);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    ASSERT_TRUE(confirmOn());
    const int32_t outlay = corp->getOutlay();
    auto order = confirm();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->toString(),
              OrderMaker::leakEvidence(ceo->getID(), companies[HQ]->getID(), securityDept(), 1)->toString());
    EXPECT_EQ(order->mTargetCompId, -1);
    EXPECT_EQ(corp->getOutlay(), outlay);
}

// Each of the fourteen kinds entered by clicks through the orders screen and the editor
// lands in the order set as the order factory makes it for the same picks, and resolved
// costs the corporation what the editor showed (casing shows its cost but charges nothing). Each order takes another
// security department of the player's, at the headquarters or at a company clicked first.
TEST_F(CriminalBuilders, EveryCrimeByMouse) {
    // At the top level, so that no trait that changes prices comes with the experience of
    // the orders resolved.
    ceo->setLevel(Executive::MAX_LEVEL);
    // Security departments in the executive's network: an order needs one there still free.
    for (int32_t i = 0; i < 5; ++i) ASSERT_TRUE(companies[BRANCH]->addDept(Company::SECURITY));
    std::vector<std::pair<int32_t, int32_t>> sources = {{HQ, 5}};
    for (int32_t slot = 1; slot <= 5; ++slot) sources.emplace_back(BRANCH, slot);
    for (auto [x, y, n] : {std::tuple{10, 5, 6}, std::tuple{12, 6, 2}}) {
        auto* extra = Mgr::getGameObjMgr()->getObjectAs<Company>(corp->addCompany());
        extra->setOwner(0);
        extra->setCorp(corp);
        nodes.push_back(std::make_shared<vrk::ge::Node>());
        extra->setNode(nodes.back().get());
        nodes.back()->comp = extra;
        ASSERT_TRUE(companies[HQ]->getNode()->addChild(nodes.back().get(), nullptr));
        for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(extra->addDept(Company::SECURITY));
        placeAt(extra, x, y);
        layer()->addCompany(extra);
        companies.push_back(extra);
        for (int32_t slot = 0; slot < n; ++slot) sources.emplace_back(static_cast<int32_t>(companies.size()) - 1, slot);
    }
    const int32_t other = secondRival();
    Executive* otherExec = second;
    const int32_t third = secondRival(6, 15);
    Executive* thirdExec = second;
    companies[OUTPOST]->resetVisibility();
    rival->addBodyguards();  // so infiltrating the guards is offered
    // Evidence of a crime of the rival's that the player knows of.
    auto evidence = std::make_shared<vrk::ge::Evidence>();
    evidence->setVisibleTo(0);
    evidence->mHushMoney = 1000;
    rival->getDeptAt(4)->mEvidence.push_back(evidence);
    VCGame::setEvidenceList();
    ASSERT_TRUE(VCGame::anyEvidenceOn(1));
    struct Kind {
        int32_t order;
        int32_t target;  // the company clicked
        int32_t slot;    // the target department, -1 for none
        int32_t steps;   // the slider moved to, -1 for none
    };
    const std::vector<Kind> kinds = {
        {OrderConstants::SECURITY_FORCE, BRANCH, -1, -1}, {OrderConstants::BODYGUARDS, HQ, -1, -1},
        {OrderConstants::LOCKDOWN, ALONE, -1, -1},        {OrderConstants::SABOTAGE, RIVAL, 0, 3},
        {OrderConstants::CASE, OUTPOST, -1, -1},          {OrderConstants::THEFT, RIVAL, 3, 4},
        {OrderConstants::BRIBE_EXEC, RIVAL, -1, 2},       {OrderConstants::BLACKMAIL, RIVAL, -1, -1},
        {OrderConstants::INFILTRATE_GRD, RIVAL, -1, -1},  {OrderConstants::ASSASSINATE, RIVAL, -1, 1},
        {OrderConstants::KIDNAP_EXEC, other, -1, 5},      {OrderConstants::FRAME_EXEC, third, -1, -1},
        {OrderConstants::INVESTIGATE, HQ, -1, -1},        {OrderConstants::LEAK_EVIDENCE, OUTPOST, -1, -1},
    };
    clickBuilding(HQ);
    pressInBar("ORDERS");
    ASSERT_TRUE(shown("ORDERS SCREEN"));
    struct Entered {
        std::shared_ptr<vrk::ge::Order> order;
        std::string shownCost;
        int32_t kind;
    };
    std::vector<Entered> entered;
    for (const Kind& k : kinds) {
        SCOPED_TRACE("order " + std::to_string(k.order));
        ASSERT_TRUE(shown("ORDERS SCREEN"));
        clickOwn("CAT_" + std::to_string(OrderConstants::CRIMINAL));
        const std::string button = "ORDER_CRIM_" + std::to_string(k.order - OrderConstants::SECURITY_FORCE);
        ASSERT_TRUE(visible(button) && enabled(button)) << button;
        clickOwn(button);
        ASSERT_TRUE(shown("SINGLE ORDER"));
        const auto [source, sourceSlot] = sources[entered.size()];
        if (source != HQ) clickBuilding(source);
        pressDept(sourceSlot);
        Company* target = companies[static_cast<size_t>(k.target)];
        clickBuilding(k.target);
        if (k.slot >= 0) pressDept(k.slot);
        if (k.steps >= 0) dragSliderTo(k.steps);
        ASSERT_EQ(takeBoxes(), std::vector<std::string>{});
        ASSERT_TRUE(confirmOn());
        const std::string shownCost = text("COST TEXT");
        const int32_t cost =
            k.steps >= 0
                ? CriminalOrders::modifyCost(
                      builder().getBaseCost() + k.steps * (k.order == OrderConstants::ASSASSINATE ? 1000 : 500), ceo)
                : CriminalOrders::modifyCost(builder().getBaseCost(), ceo);
        const int32_t before = orderSet().getNumOrders();
        pressInBar("CONFIRM");
        ASSERT_EQ(orderSet().getNumOrders(), before + 1);
        auto made = orderSet().getOrderAt(before);

        const int32_t e = ceo->getID();
        const int32_t c = target->getID();
        const int32_t d = companies[static_cast<size_t>(source)]->getDeptAt(sourceSlot)->getID();
        Executive* x = k.target == HQ ? ceo : k.target == RIVAL ? rivalExec : k.target == other ? otherExec : thirdExec;
        const int32_t t = k.slot >= 0 ? target->getDeptAt(k.slot)->getID() : -1;
        std::shared_ptr<vrk::ge::Order> expected;
        switch (k.order) {
            case OrderConstants::SECURITY_FORCE:
                expected = OrderMaker::securityForce(e, c, d);
                break;
            case OrderConstants::BODYGUARDS:
                expected = OrderMaker::bodyguards(e, c, d);
                break;
            case OrderConstants::LOCKDOWN:
                expected = OrderMaker::lockdown(e, c, d);
                break;
            case OrderConstants::SABOTAGE:
                expected = OrderMaker::sabotage(e, c, d, cost, t);
                break;
            case OrderConstants::CASE:
                expected = OrderMaker::caseComp(e, c, d);
                break;
            case OrderConstants::THEFT:
                expected = OrderMaker::theft(e, c, d, t, cost);
                break;
            case OrderConstants::BLACKMAIL:
                expected = OrderMaker::blackmail(e, c, d, x->getID());
                break;
            case OrderConstants::INFILTRATE_GRD:
                expected = OrderMaker::infiltrateBodyguard(e, c, d);
                break;
            case OrderConstants::BRIBE_EXEC:
                expected = OrderMaker::bribeExec(e, c, d, cost, x->getID());
                break;
            case OrderConstants::ASSASSINATE:
                expected = OrderMaker::assassinate(e, c, d, cost, x->getID());
                break;
            case OrderConstants::KIDNAP_EXEC:
                expected = OrderMaker::kidnapExec(e, c, d, cost, x->getID());
                break;
            case OrderConstants::FRAME_EXEC:
                expected = OrderMaker::frameExec(e, c, d, x->getID(), TraitConstants::NAUGHTY);
                break;
            case OrderConstants::INVESTIGATE:
                expected = OrderMaker::investigate(e, c, d, x->getID());
                break;
            default:
                expected = OrderMaker::leakEvidence(e, companies[static_cast<size_t>(source)]->getID(), d, 1);
                break;
        }
        EXPECT_EQ(made->toString(), expected->toString());
        entered.push_back({made, shownCost, k.order});
    }

    state().resetOutlays();
    state().resetDepts();
    for (const Entered& en : entered) {
        SCOPED_TRACE("resolving order " + std::to_string(en.kind));
        const int32_t had = corp->getCash();
        EXPECT_TRUE(vrk::ge::Order::testAndExecuteOrder(en.order, true));
        const std::string charged =
            vrk::ge::screens::SingleOrder::modifyCostText(VCGame::mDF.format(had - corp->getCash()), en.kind);
        EXPECT_EQ(charged, en.shownCost);
    }
}

// What the player sees when framing: the editor with its instructions for the flaw and the
// three flaw buttons, the first one chosen.
TEST_F(CriminalBuilders, FramingPicture) {
    openWithSecurity(OrderConstants::FRAME_EXEC);
    clickBuilding(RIVAL);
    ASSERT_TRUE(confirmOn());
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/order_frame.png"));
}
