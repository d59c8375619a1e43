// The orders screen's categories and orders, the order editor's texts, slider and modifier
// sets, its closing, the builder base and the one-source builders' refusals and costs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "OrderEntryFixture.h"
#include "platform/ClassRegistry.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/VDialog.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/GUIOrder.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/resolve/CriminalOrders.h"
#include "vrk/ge/util/VRKRect.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/id/StringID.h"

using namespace screenstest;
using vrk::ge::OrderConstants;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::Building;
using vrk::ge::id::OrderID;
using vrk::ge::screens::SingleOrder;

// A builder of the tests: it makes the kind's plain order on the target picked and counts
// what the editor tells it.
class RecordingBuilder : public vrk::ge::orders::GUIOrder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.RecordingBuilder")
    int32_t updates = 0;
    int32_t objects = 0;
    using GUIOrder::processOrderObject;
    void componentsUpdated(const Modifiers&) override { ++updates; }
    // A building picked becomes the target.
    void processOrderObject(platform::Object* o) override {
        ++objects;
        if (auto b = buildingOf(o)) {
            mDestBuilding = b;
            mDestCompany = b->getCompany();
        }
    }
    std::shared_ptr<vrk::ge::Order> doCreateOrder() override {
        return vrk::ge::OrderMaker::baseOrder(mOrderID, mExecutive->getID(), mSourceCompany->getID());
    }
};
VRK_REGISTER_ORDER_BUILDER(RecordingBuilder);

// A creatable class in the builders' package that is no builder.
class NotABuilder : public platform::Object {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.NotABuilder")
};
PLATFORM_REGISTER_CLASS(NotABuilder);

class OrderEntryScreens : public OrderEntry {
protected:
    void openOrders(int32_t company) {
        VContainer::sendVisible(*ordersScreen(), nullptr, false);
        game->setSelectedBuilding(building(company));
        game->setCompanyAndExec(building(company), false);
        VContainer::sendVisible(*ordersScreen(), nullptr, true);
    }
    std::vector<bool> buttons(const std::string& prefix, int32_t n) {
        std::vector<bool> out;
        for (int32_t i = 0; i < n; ++i) out.push_back(enabled(prefix + std::to_string(i)));
        return out;
    }
    std::vector<bool> categories() { return buttons("CAT_", 9); }
    bool isEnabled(const std::string& id) { return enabled(id); }
    bool isShown(const std::string& id) { return visible(id); }
    // The order buttons of a category after its rules, every order allowed by the executive.
    std::vector<bool> offered(int32_t category, int32_t n, bool allowed = true) {
        ordersScreen()->setOrdersButtons(category, std::vector<bool>(static_cast<size_t>(n), allowed));
        return buttons(std::string("ORDER_") + vrk::ge::screens::OrdersScreen::WORDS[category], n);
    }
    void event(int32_t id) { event(GameEvent::create(id)); }
    void event(const std::shared_ptr<GameEvent>& e) {
        editor()->processEventFromChild(*e);
        e->destroy();
    }
    bool editorChildShown(const std::string& id) {
        return editor()->getComponent(id)->getAttribute(VComponent::VISIBLE);
    }
};

// The categories follow the executive's departments and state: a kidnapped executive and a
// company without one offer nothing; a suit ready opens the legal category.
TEST_F(OrderEntryScreens, CategoriesFollowTheExecutive) {
    setUpCorporation(3);
    openOrders(0);
    //                                corp  mar   rnd   admin hr     acq    legal  crime  hack
    EXPECT_EQ(categories(), (std::vector<bool>{true, true, true, true, false, false, false, false, true}));
    EXPECT_TRUE(isShown("ORDER_CORPORATE_0"));
    EXPECT_FALSE(isShown("ORDER_MAR_0"));

    auto suit = std::make_shared<vrk::ge::Lawsuit>();
    suit->mTargetCompany = companies[1]->getID();
    suit->mResearchPts = vrk::ge::Corporation::SUIT_READY_PTS;
    corp->addLawsuit(suit);
    openOrders(0);
    EXPECT_TRUE(categories()[OrderConstants::LEGAL]) << "a suit ready, no legal department";

    corp->removeLawsuit(*suit);
    ceo->setKidnapped(true);
    openOrders(0);
    EXPECT_EQ(categories(), std::vector<bool>(9, false)) << "kidnapped";
    ceo->setKidnapped(false);
    openOrders(2);
    EXPECT_EQ(categories(), std::vector<bool>(9, false)) << "a company without an executive above it";
    EXPECT_EQ(ordersScreen()->getSourceExecutive(), nullptr);
    EXPECT_FALSE(isEnabled("ORDER_CORPORATE_0"));
}

// The state of the game switches orders off, and the outside firm on: ten companies with
// those already ordered (or more, as acquired networks can bring) close new companies and
// acquisitions; one executive can neither move nor fire; a second category hides the first.
TEST_F(OrderEntryScreens, OrderRulesOfTheState) {
    setUpCorporation(3);
    openOrders(0);
    for (auto [fresh, open] : {std::pair{6, true}, std::pair{7, false}, std::pair{8, false}}) {
        VCGame::mNewCompanyCount = fresh;  // with the corporation's three
        EXPECT_EQ(offered(OrderConstants::CORPORATE, 12)[OrderConstants::BUILD_NEW_COMPANY], open) << fresh;
        EXPECT_EQ(offered(OrderConstants::ACQUISITIONS, 4)[3], open) << fresh;
    }
    VCGame::mNewCompanyCount = 0;
    EXPECT_EQ(offered(OrderConstants::ADMIN, 5), (std::vector<bool>{false, true, true, true, true}));
    EXPECT_EQ(offered(OrderConstants::HR, 4), (std::vector<bool>{true, true, true, false}));

    ASSERT_NE(state().getCalamities(), nullptr);
    EXPECT_FALSE(offered(OrderConstants::ADMIN, 5, false)[4]);
    state().getCalamities()->mJusticeDept = true;
    EXPECT_EQ(offered(OrderConstants::ADMIN, 5, false), (std::vector<bool>{false, false, false, false, true}))
        << "the justice department in the game and an idle administration";
    state().getCalamities()->mJusticeDept = false;

    offered(OrderConstants::CRIMINAL, 17);
    offered(OrderConstants::HACKING, 11);
    for (int32_t i = 0; i < 17; ++i) EXPECT_FALSE(isShown("ORDER_CRIM_" + std::to_string(i))) << i;
    EXPECT_TRUE(isShown("ORDER_SEC_10"));
}

// The help line over PURGE names its amount in the money format.
TEST_F(OrderEntryScreens, PurgeHelpNamesItsAmount) {
    setUpCorporation(1);
    Mgr::getSessionMgr()->putParameter("tool_tips", true);
    openOrders(0);
    auto purge = inTree(*ordersScreen(), "ORDER_CRIM_3");
    auto e = UIEvent::create(purge.get(), UIEvent::MOUSE_OVER);
    ordersScreen()->processEventFromChild(*e);
    e->destroy();
    const std::string help =
        std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(child("HELP"))->getText().value_or("");
    EXPECT_NE(help.find(VCGame::mDF.format(10000)), std::string::npos) << help;
}

// The instructions show one section at a time: the first on opening, the next on each
// SET_ORDER_TEXT, and nothing beyond the fourth; a SET_ORDER_TEXT with a number shows that
// section, and the next follows it.
TEST_F(OrderEntryScreens, InstructionSections) {
    replaceOrderText(vrk::ge::id::IdIndex::orderHelp(OrderConstants::DOWNSIZE_DEPT), "one|two|three|four");
    setUpCorporation(1);
    openEditor(OrderConstants::DOWNSIZE_DEPT);
    EXPECT_EQ(text("TEXT"), "one");
    for (const char* next : {"two", "three", "four", "four"}) {
        event(QLZRules::SET_ORDER_TEXT);
        EXPECT_EQ(text("TEXT"), next);
    }
    EXPECT_EQ(editor()->getTextCounter(), 4);
    editor()->setText("only", 1);
    EXPECT_EQ(text("TEXT"), "four") << "a missing section leaves the text";
    event(GameEvent::create(QLZRules::SET_ORDER_TEXT, 1));
    EXPECT_EQ(text("TEXT"), "two");
    event(QLZRules::SET_ORDER_TEXT);
    EXPECT_EQ(text("TEXT"), "three");
    EXPECT_EQ(editor()->getTextCounter(), 2);
}

// The slider comes with its texts; a CONFIRM_OFF of the legal defences keeps it, any other
// hides it. The firewall buttons are enabled by the points: 300, 250 and 10.
TEST_F(OrderEntryScreens, SliderAndFirewallButtons) {
    setUpCorporation(1);
    openEditor(OrderConstants::DOWNSIZE_DEPT);
    auto on = GameEvent::create(QLZRules::SLIDER_ON, platform::Value(vrk::ge::util::VRKRect::create(1, 50, 5, -1)));
    on->setPayload(std::string("How much"));
    event(on);
    auto slider = std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(editor()->getComponent("SLIDER"));
    EXPECT_TRUE(editorChildShown("SLIDER") && editorChildShown("SPEND TEXT") && editor()->isExtraDrawn());
    EXPECT_EQ(slider->getStartRange(), 1);
    EXPECT_EQ(slider->getEndRange(), 50);
    EXPECT_EQ(slider->getPageSize(), 5);
    EXPECT_EQ(text("SECONDARY TITLE"), "How much");
    for (int32_t kept : {OrderConstants::LEGAL_DEFENSE, OrderConstants::RESEARCH_DEFENSE}) {
        event(GameEvent::create(QLZRules::CONFIRM_OFF, kept));
        EXPECT_TRUE(editorChildShown("SLIDER")) << kept;
    }
    event(QLZRules::CONFIRM_OFF);
    EXPECT_FALSE(editorChildShown("SLIDER") || editor()->isExtraDrawn());

    struct Case {
        std::shared_ptr<GameEvent> e;
        std::vector<bool> enabled;
    };
    for (Case c : {Case{GameEvent::create(QLZRules::FIREWALL_BUTTONS_ON, 300), {true, true, true}},
                   Case{GameEvent::create(QLZRules::FIREWALL_BUTTONS_ON, 250), {false, true, true}},
                   Case{GameEvent::create(QLZRules::FIREWALL_BUTTONS_ON, 9), {false, false, false}},
                   Case{GameEvent::create(QLZRules::FIREWALL_BUTTONS_ON), {false, false, false}}}) {
        event(c.e);
        std::vector<bool> got;
        for (int32_t i = 0; i < 3; ++i) {
            auto b = editor()->getComponent("FIREWALL" + std::to_string(i));
            EXPECT_TRUE(b->getAttribute(VComponent::VISIBLE));
            got.push_back(b->getAttribute(VComponent::ENABLED));
        }
        EXPECT_EQ(got, c.enabled);
    }
    EXPECT_EQ(editor()->getModifierComponents().size(), 3u);
    event(QLZRules::FIREWALL_BUTTONS_OFF);
    EXPECT_FALSE(editorChildShown("FIREWALL0"));
}

// The pop-up opens the department menu; the next selection is the menu's: a pick tells the
// builder, any other click only closes the menu.
TEST_F(OrderEntryScreens, DepartmentMenuTakesTheNextSelection) {
    builderClassOf(OrderConstants::DOWNSIZE_DEPT, "RecordingBuilder");
    setUpCorporation(2);
    openEditor(OrderConstants::DOWNSIZE_DEPT);
    auto* builder = dynamic_cast<RecordingBuilder*>(editor()->getBuilder());
    ASSERT_NE(builder, nullptr);
    event(QLZRules::NEW_COMPANY_ON);
    EXPECT_TRUE(editorChildShown("POPUP") && editor()->isNewCompanyExtraDrawn());
    EXPECT_EQ(text("NEW DEPT TEXT"), vrk::ge::util::StrMgr::get(vrk::ge::id::StringID::DEPT_PRODUCT).value_or("?"));
    auto menu = std::dynamic_pointer_cast<VContainer>(editor()->getComponent("DEPT MENU"));
    const auto openMenu = [&] {
        clickOwn("POPUP", "SINGLE ORDER");
        EXPECT_TRUE(editor()->isMenuOpen());
        EXPECT_TRUE(menu->getAttribute(VComponent::VISIBLE));
    };
    openMenu();
    auto entry = inTree(*menu, "3:DEPT MENU");
    ASSERT_NE(entry, nullptr);
    h.click(entry->getX() + entry->getWidth() / 2, entry->getY() + entry->getHeight() / 2);
    EXPECT_EQ(builder->updates, 1);
    EXPECT_FALSE(editor()->isMenuOpen() || menu->getAttribute(VComponent::VISIBLE));
    EXPECT_TRUE(shown("SINGLE ORDER"));

    openMenu();
    clickBuilding(1);
    EXPECT_FALSE(editor()->isMenuOpen() || menu->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(builder->objects, 0) << "the click only closed the menu";
    EXPECT_EQ(builder->updates, 1);
    clickBuilding(1);
    EXPECT_EQ(builder->objects, 1);
}

// CANCEL makes no order and undoes every mark of the order: a use and a downsizing.
TEST_F(OrderEntryScreens, CancelRevertsEveryMark) {
    setUpCorporation(3);
    const auto hq = building(0);
    for (auto [order, slot] :
         {std::pair{OrderConstants::CHANGE_PASSWORDS, 3}, std::pair{OrderConstants::DOWNSIZE_DEPT, 0}}) {
        openEditor(order);
        pressInBar("DEPT " + std::to_string(slot));
        EXPECT_TRUE(hq->getDeptState(slot) == Building::DS_MIGHT_BE_USED || hq->isDeptBeingDownsized(slot));
        pressInBar("CANCEL");
        EXPECT_EQ(hq->getDeptState(slot), Building::DS_AVAILABLE);
        EXPECT_FALSE(hq->isDeptBeingDownsized(slot));
        EXPECT_FALSE(shown("SINGLE ORDER"));
        EXPECT_TRUE(shown("ORDERS SCREEN"));
    }
    EXPECT_EQ(orderSet().getNumOrders(), 0);
    EXPECT_EQ(corp->getOutlay(), 0);
    EXPECT_EQ(ceo->getNumOrders(), 3);
}

// Whichever information panel stands beside the open editor, with every label of the
// executive panels filled, the mouse reaches the bar's CONFIRM and CANCEL.
TEST_F(OrderEntryScreens, ThePanelsLeaveTheBarButtonsToTheMouse) {
    setUpCorporation(2);
    for (int32_t t = 0; t < 7; ++t) ceo->addTrait(t);
    openEditor(OrderConstants::DOWNSIZE_DEPT);
    auto bar = std::dynamic_pointer_cast<VContainer>(game->boundChild("BOTTOM"));
    for (const char* panel : {"MFD BUILD INFO", "MFD SELECT DEPT", "MFD EXEC ORDER", "MFD TILE", "MFD EXEC"}) {
        game->setCurrentMFD(panel);
        for (const char* id : {"CONFIRM", "CANCEL"}) {
            auto button = inTree(*bar, id);
            auto hit = h.root()->componentAt(button->getX() + button->getWidth() / 2,
                                             button->getY() + button->getHeight() / 2);
            EXPECT_EQ(hit, button) << panel << " over " << id;
        }
    }
}

// The last order of the last executive with orders opens the turn summary, not the orders
// screen.
TEST_F(OrderEntryScreens, TheLastOrderOpensTheTurnSummary) {
    setUpCorporation(1);
    // The turn summary's stand-in, as the dialog manager would hold it.
    auto summary = std::make_shared<vrk::ge::gui::VDialog>();
    summary->init();
    summary->setID("EXEC SUMMARY");
    summary->setSize(200, 100);
    summary->setVisible(false);
    dialogs()->add(summary);
    openEditor(OrderConstants::DOWNSIZE_DEPT);
    pressInBar("DEPT 0");
    pressInBar("CONFIRM");
    EXPECT_TRUE(summary->getAttribute(VComponent::VISIBLE));
    EXPECT_FALSE(shown("ORDERS SCREEN") || shown("SINGLE ORDER"));
    dialogs()->turnOffAllDialogs();
    dialogs()->remove(summary.get());
}

// What the editor charges, by kind and executive, and the unit of its cost line.
TEST_F(OrderEntryScreens, CostsByKindAndExecutive) {
    setUpCorporation(1);
    ceo->setLevel(2);
    ceo->addTrait(vrk::ge::TraitConstants::FRUGAL);
    struct Case {
        int32_t order;
        int32_t base;
        int32_t cost;
        const char* unit;
    };
    for (const Case& c :
         {Case{OrderConstants::FIREWALL, 100, 100, " CP"}, Case{OrderConstants::LEGAL_DEFENSE, 0, 0, " LP"},
          Case{OrderConstants::PATENT_RULING, 1000, 960, ""}, Case{OrderConstants::SABOTAGE, 1000, 960, ""},
          Case{OrderConstants::DOWNSIZE_DEPT, 1000, 1000, ""}}) {
        EXPECT_EQ(SingleOrder::getBaseCost(c.order, c.base, ceo), c.cost) << c.order;
        EXPECT_EQ(SingleOrder::modifyCostText("1,500", c.order), std::string("1,500") + c.unit) << c.order;
    }
    ceo->addTrait(vrk::ge::TraitConstants::CONNECTED);
    EXPECT_EQ(SingleOrder::getBaseCost(OrderConstants::SABOTAGE, 1000, ceo), 940) << "the criminal discount";
}

// A criminal order's cost line opens with the executive's criminal discount while the cost
// charged is still the catalogue's; a hired executive goes into one record only.
TEST_F(OrderEntryScreens, TheBuilderBase) {
    builderClassOf(OrderConstants::SABOTAGE, "RecordingBuilder");
    setUpCorporation(2);
    ceo->setLevel(3);
    ceo->addTrait(vrk::ge::TraitConstants::CONNECTED);
    openEditor(OrderConstants::SABOTAGE);
    vrk::ge::orders::GUIOrder* builder = editor()->getBuilder();
    ASSERT_NE(builder, nullptr);
    const int32_t discounted = vrk::ge::resolve::CriminalOrders::modifyCost(1000, ceo);
    ASSERT_NE(discounted, 1000);
    EXPECT_EQ(text("COST TEXT"), VCGame::mDF.format(discounted));
    EXPECT_EQ(text("BASE COST TEXT"), VCGame::mDF.format(discounted));
    EXPECT_EQ(builder->getRealCost(), 1000);

    Executive* hired = hire(0, 1);
    builder->setNewExec(hired);
    auto order = vrk::ge::OrderMaker::baseOrder(OrderConstants::SABOTAGE, ceo->getID(), companies[0]->getID());
    auto first = builder->doCreateHistory(order);
    auto second = builder->doCreateHistory(order);
    EXPECT_EQ(first->mDestExecID, hired->getID());
    EXPECT_EQ(second->mDestExecID, -1);
    EXPECT_EQ(first->mSrcDeptType, -1) << "no department picked";
    EXPECT_EQ(first->mDestPlayer, 0);
    EXPECT_EQ(first->mCost, 1000);
    pressInBar("CANCEL");
}

// Only a registered builder class is made: any other name, a creatable class among them,
// shows the refusal, and the editor without a builder ignores CONFIRM, the slider, the
// modifiers and a hired executive until CANCEL.
TEST_F(OrderEntryScreens, OnlyBuilderClassesAreMade) {
    setUpCorporation(2);
    EXPECT_TRUE(vrk::ge::orders::OrderBuilders::contains("vrk.ge.orders.PickSrcDept"));
    for (const std::string name : {"NotABuilder", "Nothing", "../gui.VButton", ""}) {
        SCOPED_TRACE(name);
        builderClassOf(OrderConstants::SABOTAGE, name);
        openEditor(OrderConstants::SABOTAGE);
        EXPECT_EQ(editor()->getBuilder(), nullptr);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{name + ":" + orderText(OrderID::ORDER_NOT_DONE)});
        for (const char* id : {"CONFIRM", "FIREWALL0", "SLIDER"}) {
            auto w = id == std::string("CONFIRM") ? game->getConfirmButton() : editor()->getComponent(id);
            auto select = UIEvent::create(
                w.get(), id == std::string("SLIDER") ? UIEvent::SLIDER_MOVED : UIEvent::COMPONENT_SELECT);
            (id == std::string("CONFIRM") ? static_cast<VComponent&>(*game) : static_cast<VComponent&>(*editor()))
                .processEventFromChild(*select);
            select->destroy();
        }
        auto hiredEvent = GameEvent::create(QLZRules::NEW_EXEC, platform::Value(execs[0]));
        editor()->processEventFromParent(*hiredEvent);
        hiredEvent->destroy();
        EXPECT_TRUE(shown("SINGLE ORDER"));
        EXPECT_EQ(orderSet().getNumOrders(), 0);
        pressInBar("CANCEL");
        EXPECT_FALSE(shown("SINGLE ORDER"));
        VContainer::sendVisible(*ordersScreen(), nullptr, false);
    }
}

// Downsizing an administration: never the headquarters' (248, its executive there or not),
// another company's only without its executive (250). A refusal goes back to the company
// step, so another company's department may be picked next.
TEST_F(OrderEntryScreens, DownsizingAnAdministration) {
    setUpCorporation(3);
    Executive* second = hire(0, 1);
    Company* branch = companies.back();
    ASSERT_TRUE(branch->addDept(Company::ADMIN));
    placeAt(branch, 14, 14);
    layer()->addCompany(branch);
    openEditor(OrderConstants::DOWNSIZE_DEPT);
    pressInBar("DEPT 4");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_CANT_DOWNSIZE_ADMIN)});
    EXPECT_FALSE(enabled("CONFIRM"));
    clickBuilding(static_cast<int32_t>(companies.size()) - 1);
    ASSERT_EQ(branch->getExecutive(), second);
    pressInBar("DEPT 0");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_CANT_DOWNSIZE_ADMIN_2)});
    clickBuilding(1);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    pressInBar("DEPT 0");
    EXPECT_TRUE(enabled("CONFIRM")) << "a product department of a company of the player";
    pressInBar("CANCEL");
}

// A company's first department of a kind costs 2500, a further one the catalogue's, both
// with the executive's discount; administration, like product, personnel and acquisitions,
// always costs the catalogue's. An own, affordable company with room enables CONFIRM at
// once.
TEST_F(OrderEntryScreens, FirstDepartmentOfItsKindCostsMore) {
    setUpCorporation(3);
    ceo->setLevel(2);
    ceo->addTrait(vrk::ge::TraitConstants::FRUGAL);  // 96 per cent
    struct Case {
        int32_t order;
        int32_t company;
        int32_t cost;
    };
    for (const Case& c : {Case{OrderConstants::BUILD_RnD, 1, 2400}, Case{OrderConstants::BUILD_RnD, 0, 960},
                          Case{OrderConstants::BUILD_MARKETING, 1, 2400}, Case{OrderConstants::BUILD_ADMIN, 1, 1920}}) {
        SCOPED_TRACE(std::to_string(c.order) + " on " + std::to_string(c.company));
        openEditor(c.order, c.company);
        EXPECT_EQ(editor()->getBuilder()->getRealCost(), c.cost);
        EXPECT_EQ(text("COST TEXT"), VCGame::mDF.format(c.cost));
        EXPECT_EQ(text("BASE COST TEXT"), VCGame::mDF.format(c.cost));
        EXPECT_TRUE(enabled("CONFIRM"));
        pressInBar("CANCEL");
    }
}

// No room: six departments, or five and one already ordered (249); a second administration
// (247); a rival's company (232); too dear (254). CONFIRM waits for a pick that holds.
TEST_F(OrderEntryScreens, RoomForANewDepartment) {
    setUpCorporation(5);
    Executive* rival = hire(1, 1, true);
    ASSERT_NE(rival, nullptr);
    Company* theirs = companies.back();
    ASSERT_TRUE(theirs->addDept(Company::PRODUCT));
    placeAt(theirs, 15, 12);
    layer()->addCompany(theirs);
    for (int32_t t : {Company::HR, Company::LEGAL, Company::SECURITY, Company::ACQUISITIONS, Company::MARKETING}) {
        ASSERT_TRUE(companies[1]->addDept(t));
    }
    openEditor(OrderConstants::BUILD_HR);
    EXPECT_TRUE(enabled("CONFIRM"));
    pressInBar("CONFIRM");
    EXPECT_EQ(orderSet().getNumOrders(), 1);

    openEditor(OrderConstants::BUILD_LEGAL);
    EXPECT_FALSE(enabled("CONFIRM")) << "five departments and one ordered";
    struct Pick {
        int32_t company;
        int32_t refusal;
    };
    for (const Pick& p : {Pick{0, OrderID::ERR_TOO_MANY_DEPARTMENTS}, Pick{1, OrderID::ERR_TOO_MANY_DEPARTMENTS},
                          Pick{static_cast<int32_t>(companies.size()) - 1, OrderID::ERR_PICK_YOUR_OWN_COMPANY}}) {
        clickBuilding(p.company);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(p.refusal)}) << p.company;
        EXPECT_FALSE(enabled("CONFIRM"));
    }
    clickBuilding(2);
    EXPECT_TRUE(enabled("CONFIRM"));
    pressInBar("CANCEL");

    openEditor(OrderConstants::BUILD_ADMIN, 2);
    clickBuilding(0);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_CANT_HAVE_2_ADMIN)});
    corp->setCash(-1000000);
    clickBuilding(2);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_CANT_AFFORD)});
    EXPECT_FALSE(enabled("CONFIRM"));
    pressInBar("CANCEL");
}

// A full order set: CONFIRM says so and closes as CANCEL, leaving the outlay, the marks, the
// executive's orders and the round's lists as they were.
TEST_F(OrderEntryScreens, AFullOrderSetRefusesTheOrder) {
    setUpCorporation(3);
    while (orderSet().getNumOrders() <= vrk::ge::OrderSet::MAX_ORDERS) {
        orderSet().addOrder(vrk::ge::OrderMaker::baseOrder(OrderConstants::BUILD_PRODUCT, -1, -1));
    }
    const int32_t held = orderSet().getNumOrders();
    openEditor(OrderConstants::CREATE_IDEA);
    pressInBar("DEPT 1");
    pressInBar("CONFIRM");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{
                               vrk::ge::util::StrMgr::get(vrk::ge::id::StringID::ORDER_SET_FULL).value_or("?")});
    EXPECT_EQ(orderSet().getNumOrders(), held);
    EXPECT_EQ(corp->getOutlay(), 0);
    EXPECT_EQ(building(0)->getDeptState(1), Building::DS_AVAILABLE);
    EXPECT_EQ(ceo->getNumOrders(), 3);
    EXPECT_TRUE(VCGame::mUndoBuildings.empty());
    EXPECT_TRUE(corp->getExecutiveSummary()->getVector()->empty());
    EXPECT_FALSE(shown("SINGLE ORDER"));
    EXPECT_TRUE(shown("ORDERS SCREEN"));
}

// A confirmed order taken back from the turn summary gives back what making it took: the
// outlay, the department's mark, the planned department and the executive's order.
TEST_F(OrderEntryScreens, TakingAnOrderBackGivesEverythingBack) {
    setUpCorporation(3);
    openEditor(OrderConstants::BUILD_MARKETING, 1);
    pressInBar("CONFIRM");
    openEditor(OrderConstants::CREATE_IDEA);
    pressInBar("DEPT 1");
    pressInBar("CONFIRM");
    ASSERT_EQ(orderSet().getNumOrders(), 2);
    EXPECT_EQ(corp->getOutlay(), 2500 + 1000);
    EXPECT_EQ(building(0)->getDeptState(1), Building::DS_USED);
    EXPECT_EQ(building(1)->getNewDepts()[0], Company::MARKETING);
    EXPECT_EQ(ceo->getNumOrders(), 1);
    const auto entries = *corp->getExecutiveSummary()->getVector();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) game->removeOrder(entry);
    EXPECT_EQ(orderSet().getNumOrders(), 0);
    EXPECT_EQ(corp->getOutlay(), 0);
    EXPECT_EQ(building(0)->getDeptState(1), Building::DS_AVAILABLE);
    EXPECT_EQ(building(1)->getNewDepts()[0], -1);
    EXPECT_EQ(ceo->getNumOrders(), 3);
}

// The hiring dialog's pick (NEW_EXEC through the game screen) goes to the builder and
// confirms the order by itself; its record names the hired executive.
TEST_F(OrderEntryScreens, AHiredExecutiveConfirmsTheOrder) {
    builderClassOf(OrderConstants::HIRE_PROSPECT, "RecordingBuilder");
    setUpCorporation(2);
    Executive* hired = hire(0, 1);
    openEditor(OrderConstants::HIRE_PROSPECT);
    ASSERT_NE(editor()->getBuilder(), nullptr);
    auto e = GameEvent::create(QLZRules::NEW_EXEC, platform::Value(execs.back()));
    game->processEventFromChild(*e);
    e->destroy();
    EXPECT_FALSE(shown("SINGLE ORDER"));
    ASSERT_EQ(orderSet().getNumOrders(), 1);
    const auto entries = *corp->getExecutiveSummary()->getVector();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->mDestExecID, hired->getID());
}

// The department builder of a kind it does not make never enables CONFIRM, and asked for
// its order anyway gives none and records nothing.
TEST_F(OrderEntryScreens, AKindTheBuilderDoesNotMakeGivesNoOrder) {
    builderClassOf(OrderConstants::RELEASE_SOURCE, "PickSrcDept");
    setUpCorporation(2);
    openEditor(OrderConstants::RELEASE_SOURCE);
    pressInBar("DEPT 1");
    EXPECT_FALSE(enabled("CONFIRM"));
    EXPECT_EQ(editor()->getBuilder()->createOrder(), nullptr);
    EXPECT_EQ(editor()->getBuilder()->getHistory(), nullptr);
    EXPECT_TRUE(corp->getExecutiveSummary()->getVector()->empty());
    pressInBar("CANCEL");
    EXPECT_EQ(orderSet().getNumOrders(), 0);
}

// A transfer's record goes to the source company as well as the target; taking the order
// back takes it from both.
TEST_F(OrderEntryScreens, ATransfersRecordLeavesBothCompanies) {
    builderClassOf(OrderConstants::TRANSFER_DEPT, "RecordingBuilder");
    setUpCorporation(2);
    openEditor(OrderConstants::TRANSFER_DEPT);
    clickBuilding(1);
    auto confirm = UIEvent::create(game->getConfirmButton().get(), UIEvent::COMPONENT_SELECT);
    game->processEventFromChild(*confirm);
    confirm->destroy();
    ASSERT_EQ(orderSet().getNumOrders(), 1);
    EXPECT_EQ(building(0)->getPendingCount(), 1);
    EXPECT_EQ(building(1)->getPendingCount(), 1);
    for (const auto& entry : *corp->getExecutiveSummary()->getVector()) game->removeOrder(entry);
    EXPECT_EQ(building(0)->getPendingCount(), 0);
    EXPECT_EQ(building(1)->getPendingCount(), 0);
}
