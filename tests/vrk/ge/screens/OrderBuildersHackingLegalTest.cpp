// The hacking and legal order builders, driven through the order editor as the player
// drives them, by mouse: the board's buildings and squares, the bottom bar's department
// buttons and the editor's modifier buttons.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "OrderEntryFixture.h"
#include "platform/Collections.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/GUIOrder.h"
#include "vrk/ge/orders/InsertVirus.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/util/VRKPoint.h"

using namespace screenstest;
using vrk::ge::OrderConstants;
using vrk::ge::OrderMaker;
using vrk::ge::gui::Building;
using vrk::ge::id::OrderID;

namespace {

std::shared_ptr<platform::IntArray> ints(std::vector<int32_t> v) {
    return std::make_shared<platform::IntArray>(std::move(v));
}

}  // namespace

class HackingLegalBuilders : public OrderEntry {
protected:
    // The corporation of OrderEntry, and a rival's company (seat 1) with research (0),
    // marketing (1) and legal (2) departments.
    void setUp(int32_t orders = 6) {
        setUpCorporation(orders);
        rivalCeo = hire(1, 1, true);
        rival = companies.back();
        for (int32_t t : {Company::RES_AND_DEV, Company::MARKETING, Company::LEGAL}) ASSERT_TRUE(rival->addDept(t));
        rival->setVisibleTo(0);
        placeAt(rival, 15, 12);
        layer()->addCompany(rival);
        rivalIndex = static_cast<int32_t>(companies.size()) - 1;
    }
    // A start-up company of no corporation.
    int32_t addStartup() {
        auto* c = Mgr::getGameObjMgr()->getObjectAs<Company>(state().getCorp(2)->addCompany());
        c->setOwner(vrk::ge::Corporation::STARTUP);
        c->setCorp(nullptr);
        nodes.push_back(std::make_shared<vrk::ge::Node>());
        c->setNode(nodes.back().get());
        EXPECT_TRUE(c->addDept(Company::PRODUCT));
        placeAt(c, 5, 14);
        companies.push_back(c);
        layer()->addCompany(c);
        return static_cast<int32_t>(companies.size()) - 1;
    }
    // Empty market squares of the board, one for each owner given, in board order.
    std::vector<std::shared_ptr<vrk::ge::gui::BoardTile>> emptySquares(const std::vector<int32_t>& owners) {
        auto board = std::dynamic_pointer_cast<vrk::ge::gui::Board>(h.widget("BOARD"));
        std::vector<std::shared_ptr<vrk::ge::gui::BoardTile>> squares;
        if (!board) return squares;
        board->initTiles();
        for (int32_t x = 0; x < 20 && squares.size() < owners.size(); ++x) {
            for (int32_t y = 0; y < 20 && squares.size() < owners.size(); ++y) {
                auto t = board->getTile(x, y);
                if (!t || !t->getTile() || t->getTile()->getCompany()) continue;
                t->getTile()->setOwner(owners[squares.size()], x, y);
                squares.push_back(t);
            }
        }
        return squares;
    }
    void clickInEditor(const std::string& id) { clickOwn(id, "SINGLE ORDER"); }
    bool editorEnabled(const std::string& id) { return editor()->getComponent(id)->getAttribute(VComponent::ENABLED); }
    int32_t deptId(int32_t company, int32_t slot) {
        return companies[static_cast<size_t>(company)]->getDeptAt(slot)->getID();
    }
    // CONFIRM pressed: the order it added to the order set, and its record.
    std::shared_ptr<vrk::ge::Order> confirm() {
        EXPECT_TRUE(enabled("CONFIRM"));
        const int32_t before = orderSet().getNumOrders();
        pressInBar("CONFIRM");
        EXPECT_FALSE(shown("SINGLE ORDER"));
        if (orderSet().getNumOrders() != before + 1) return nullptr;
        return orderSet().getOrderAt(before);
    }
    std::shared_ptr<vrk::ge::HistoryObject> lastRecord() {
        const auto entries = *corp->getExecutiveSummary()->getVector();
        return entries.empty() ? nullptr : entries.back();
    }
    void expectOrder(const std::shared_ptr<vrk::ge::Order>& made, const std::shared_ptr<vrk::ge::Order>& expected) {
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->toString(), expected->toString());
    }
    std::string cp(int32_t n) { return VCGame::mDF.format(n) + " CP"; }
    std::string lp(int32_t n) { return VCGame::mDF.format(n) + " LP"; }

    Executive* rivalCeo = nullptr;
    Company* rival = nullptr;
    int32_t rivalIndex = -1;
};

// A firewall from 260 computer points: the damage shield (250) alone can be afforded; the
// false wall releases and disables both shields and costs 10; released, the cost is 100
// again and the shields follow the points. The order and its record carry the modifiers;
// another protected company starts again from no modifier.
TEST_F(HackingLegalBuilders, FirewallModifiers) {
    setUp();
    companies[0]->setHackingPts(260);
    openEditor(OrderConstants::FIREWALL);
    EXPECT_EQ(text("COST TEXT"), cp(100));
    pressInBar("DEPT 0");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_YOU_NEED_COMPUTER_CORE)});
    pressInBar("DEPT 3");
    clickBuilding(rivalIndex);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_PICK_YOUR_OWN_COMPANY)});
    EXPECT_FALSE(enabled("CONFIRM"));
    clickBuilding(1);
    EXPECT_TRUE(enabled("CONFIRM"));
    const auto shields = [&] { return std::vector<bool>{editorEnabled("FIREWALL0"), editorEnabled("FIREWALL1")}; };
    EXPECT_EQ(shields(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(editorEnabled("FIREWALL2"));

    clickInEditor("FIREWALL1");
    EXPECT_EQ(text("COST TEXT"), cp(250));
    EXPECT_EQ(text("BASE COST TEXT"), cp(250));
    EXPECT_EQ(shields(), (std::vector<bool>{false, true})) << "the virus shield would need 450";

    clickInEditor("FIREWALL2");
    EXPECT_EQ(text("COST TEXT"), cp(10));
    EXPECT_EQ(shields(), (std::vector<bool>{false, false}));
    EXPECT_EQ(editor()->getComponent("FIREWALL1")->getState(), 0);

    clickInEditor("FIREWALL2");
    EXPECT_EQ(text("COST TEXT"), cp(100));
    EXPECT_EQ(shields(), (std::vector<bool>{false, true}));

    // Another protected company shows the buttons released, and the cost follows them.
    clickInEditor("FIREWALL1");
    clickBuilding(2);
    EXPECT_EQ(text("COST TEXT"), cp(100));
    EXPECT_EQ(editor()->getComponent("FIREWALL1")->getState(), 0);
    clickBuilding(1);
    clickInEditor("FIREWALL1");
    const auto made = confirm();
    expectOrder(made, OrderMaker::firewall(ceo->getID(), companies[1]->getID(), deptId(0, 3), false, false, true));
    ASSERT_NE(lastRecord(), nullptr);
    EXPECT_EQ(lastRecord()->mCost, 250);
    EXPECT_FALSE(lastRecord()->mBoolean1);
    EXPECT_FALSE(lastRecord()->mBoolean2);
    EXPECT_TRUE(lastRecord()->mBoolean3);
    EXPECT_EQ(corp->getOutlay(), 0) << "computer points, not cash";
}

// What the player sees protecting a company: the three firewall buttons with their glyph,
// the damage shield chosen, the virus shield out of reach of 260 points.
TEST_F(HackingLegalBuilders, FirewallPicture) {
    setUp();
    companies[0]->setHackingPts(260);
    openEditor(OrderConstants::FIREWALL);
    pressInBar("DEPT 3");
    clickBuilding(1);
    clickInEditor("FIREWALL1");
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/order_firewall.png"));
}

// A network firewall takes every free computer core, 100 points each, and shows what it
// records: three cores, one used this round by another order, make 200.
TEST_F(HackingLegalBuilders, NetworkFirewallCountsFreeCores) {
    setUp();
    ASSERT_TRUE(companies[1]->addDept(Company::COMPUTER_CORE));
    ASSERT_TRUE(companies[2]->addDept(Company::COMPUTER_CORE));
    openEditor(OrderConstants::CHANGE_PASSWORDS);
    pressInBar("DEPT 3");
    ASSERT_NE(confirm(), nullptr);

    openEditor(OrderConstants::NETWORK_FIREWALL);
    EXPECT_TRUE(enabled("CONFIRM")) << "nothing to pick";
    EXPECT_EQ(text("COST TEXT"), cp(200));
    EXPECT_EQ(text("BASE COST TEXT"), cp(200));
    const auto made = confirm();
    expectOrder(made,
                OrderMaker::networkFirewall(ceo->getID(), companies[0]->getID(), ints({deptId(1, 1), deptId(2, 1)})));
    EXPECT_EQ(lastRecord()->mCost, 200);
    EXPECT_EQ(corp->getOutlay(), 0);
}

// A data run: a target with secure passwords is refused (291) and a department click then
// does nothing; a marketing department is refused (255) and a research department of the
// same target accepted. The cost is the source's computer points.
TEST_F(HackingLegalBuilders, DataRunTargets) {
    setUp();
    const int32_t secure = [&] {
        hire(2, 1, true);
        Company* c = companies.back();
        EXPECT_TRUE(c->addDept(Company::RES_AND_DEV));
        c->setSecurePwds(true);
        c->setVisibleTo(0);
        placeAt(c, 12, 14);
        layer()->addCompany(c);
        return static_cast<int32_t>(companies.size()) - 1;
    }();
    openEditor(OrderConstants::DATA_RUN);
    EXPECT_EQ(text("COST TEXT"), cp(500));
    pressInBar("DEPT 3");
    clickBuilding(secure);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_CANT_COMP_ATTACK_IF_SECURE_PW)});
    pressInBar("DEPT 0");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    EXPECT_EQ(editor()->getBuilder()->getModeIndex(), 2) << "still at the target company";

    clickBuilding(rivalIndex);
    pressInBar("DEPT 1");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_DATA_RUN_ONLY_ON)});
    EXPECT_FALSE(enabled("CONFIRM"));
    pressInBar("DEPT 0");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    EXPECT_EQ(building(rivalIndex)->getDeptState(0), Building::DS_MIGHT_BE_USED);
    const auto made = confirm();
    expectOrder(made, OrderMaker::dataRun(ceo->getID(), rival->getID(), deptId(rivalIndex, 0), companies[0]->getID(),
                                          deptId(0, 3)));
    EXPECT_EQ(lastRecord()->mCost, 500);
    EXPECT_EQ(corp->getOutlay(), 0);
}

// Before any target company is clicked, the target is the player's own source company: a
// department click is refused (233) until a rival's company is clicked.
TEST_F(HackingLegalBuilders, HackWithoutATargetMeetsTheOwnCompany) {
    setUp();
    for (int32_t kind : {OrderConstants::DATA_RUN, OrderConstants::SIMPLE_VIRUS}) {
        SCOPED_TRACE(kind);
        openEditor(kind);
        pressInBar("DEPT 3");
        for (int32_t i = 0; i < 2; ++i) {
            pressInBar("DEPT 1");
            EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_PICK_ENEMY_COMPANY)});
        }
        EXPECT_FALSE(enabled("CONFIRM"));
        clickBuilding(rivalIndex);
        pressInBar("DEPT 0");
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
        EXPECT_TRUE(enabled("CONFIRM"));
        pressInBar("CANCEL");
        EXPECT_EQ(building(rivalIndex)->getDeptState(0), Building::DS_AVAILABLE);
    }
}

// A virus left as the editor shows it is simple (0); the third button makes it
// replicating (2); every button released leaves no type and CONFIRM off. Each order
// starts from another company's computer core, as one order takes a company's cores.
TEST_F(HackingLegalBuilders, VirusType) {
    setUp();
    for (size_t c : {1, 2}) {
        ASSERT_TRUE(companies[c]->addDept(Company::COMPUTER_CORE));
        companies[c]->setHackingPts(300);
    }
    const auto enter = [&](int32_t source, const char* core) {
        openEditor(OrderConstants::SIMPLE_VIRUS, source);
        pressInBar(core);
        clickBuilding(rivalIndex);
        pressInBar("DEPT 1");
        EXPECT_TRUE(editor()->getComponent("VIRUS0")->getAttribute(VComponent::VISIBLE));
        EXPECT_TRUE(enabled("CONFIRM"));
    };
    struct Case {
        int32_t source;
        const char* core;
        const char* button;
        int32_t type;
    };
    for (const Case& c : {Case{0, "DEPT 3", nullptr, 0}, Case{1, "DEPT 1", "VIRUS2", 2}}) {
        SCOPED_TRACE(c.type);
        enter(c.source, c.core);
        if (c.button) clickInEditor(c.button);
        expectOrder(confirm(), OrderMaker::insertVirus(ceo->getID(), rival->getID(), deptId(rivalIndex, 1),
                                                       companies[static_cast<size_t>(c.source)]->getID(),
                                                       deptId(c.source, c.source == 0 ? 3 : 1), c.type));
        EXPECT_EQ(lastRecord()->mValue, c.type);
    }

    enter(2, "DEPT 1");
    const auto buttons = editor()->getModifierComponents();
    ASSERT_EQ(buttons.size(), 3u);
    for (const auto& b : buttons) b->setState(0);
    editor()->getBuilder()->componentsUpdated(buttons);
    EXPECT_EQ(dynamic_cast<vrk::ge::orders::InsertVirus*>(editor()->getBuilder())->getVirusType(), -1);
    EXPECT_FALSE(enabled("CONFIRM"));
    EXPECT_EQ(editor()->getBuilder()->createOrder(), nullptr);
    pressInBar("CANCEL");
}

// Researching a defence: a legal department of one of the player's companies (any other is
// refused with 243, a second legal one ignored), then a rival corporation's company: a
// start-up (266) and one's own (233) are refused, and CONFIRM waits for the rival.
TEST_F(HackingLegalBuilders, ResearchDefenseWithoutTheJusticeDepartment) {
    setUp();
    ASSERT_TRUE(companies[1]->addDept(Company::LEGAL));
    ASSERT_TRUE(companies[1]->addDept(Company::LEGAL));
    const int32_t startup = addStartup();
    openEditor(OrderConstants::RESEARCH_DEFENSE, 1);
    EXPECT_EQ(text("COST TEXT"), lp(100));
    pressInBar("DEPT 0");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_YOU_NEED_LEGAL)});
    pressInBar("DEPT 1");
    pressInBar("DEPT 2");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    EXPECT_EQ(building(1)->getDeptState(2), Building::DS_AVAILABLE) << "the second legal click is ignored";
    EXPECT_FALSE(editor()->getComponent("JUSTICE")->getAttribute(VComponent::VISIBLE));
    EXPECT_FALSE(enabled("CONFIRM"));
    for (auto [company, refusal] : {std::pair{startup, OrderID::ERR_NO_RESEARCH_AGAINST_STARTUP},
                                    std::pair{0, OrderID::ERR_PICK_ENEMY_COMPANY}}) {
        clickBuilding(company);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(refusal)});
        EXPECT_FALSE(enabled("CONFIRM"));
    }
    clickBuilding(rivalIndex);
    const auto made = confirm();
    expectOrder(made, OrderMaker::researchDefense(ceo->getID(), companies[1]->getID(), deptId(1, 1), 1));
    EXPECT_EQ(lastRecord()->mCost, 100);
    EXPECT_EQ(corp->getOutlay(), 0);
}

// With the justice department in the game, the legal department shows the justice button,
// which enables CONFIRM without a target; the order is against the justice department.
TEST_F(HackingLegalBuilders, ResearchDefenseAgainstJustice) {
    setUp();
    state().getCalamities()->mJusticeDept = true;
    ASSERT_TRUE(companies[1]->addDept(Company::LEGAL));
    openEditor(OrderConstants::RESEARCH_DEFENSE, 1);
    pressInBar("DEPT 1");
    ASSERT_TRUE(editor()->getComponent("JUSTICE")->getAttribute(VComponent::VISIBLE));
    clickInEditor("JUSTICE");
    const auto made = confirm();
    expectOrder(made, OrderMaker::researchDefense(ceo->getID(), companies[1]->getID(), deptId(1, 1),
                                                  vrk::ge::QLZState::JUSTICE_DEPT));
    EXPECT_EQ(lastRecord()->mDestPlayer, vrk::ge::QLZState::JUSTICE_DEPT);
    state().getCalamities()->mJusticeDept = false;
}

// A suit is filed once it holds 1000 research points (999 are refused with 286), never
// against a company under scrutiny (289), once a round against a building (292); filing
// it commits the executive's price.
TEST_F(HackingLegalBuilders, SueNeedsAReadySuit) {
    setUp();
    ceo->setLevel(2);
    ceo->addTrait(vrk::ge::TraitConstants::FRUGAL);
    auto suit = std::make_shared<vrk::ge::Lawsuit>();
    suit->mTargetCompany = rival->getID();
    suit->mResearchPts = 999;
    corp->addLawsuit(suit);
    openEditor(OrderConstants::SUE);
    const int32_t price = vrk::ge::OrderCosts::modifyCost(1000, ceo);
    EXPECT_EQ(text("COST TEXT"), VCGame::mDF.format(price)) << "paid in cash";
    struct Pick {
        int32_t points;
        bool scrutiny;
        int32_t company;
        int32_t refusal;
    };
    for (const Pick& p : {Pick{999, false, rivalIndex, OrderID::ERR_CANT_SUE_THAT_ONE},
                          Pick{1000, true, rivalIndex, OrderID::ERR_CANT_LEGAL_ATTACK_IF_SCRUTINY},
                          Pick{1000, false, 1, OrderID::ERR_PICK_ENEMY_COMPANY}}) {
        suit->mResearchPts = p.points;
        rival->setLegalScrutiny(p.scrutiny);
        clickBuilding(p.company);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(p.refusal)}) << p.points;
        EXPECT_FALSE(enabled("CONFIRM"));
    }
    clickBuilding(rivalIndex);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    const auto made = confirm();
    expectOrder(made, OrderMaker::sue(ceo->getID(), companies[0]->getID(), rival->getID()));
    EXPECT_EQ(corp->getOutlay(), price);

    openEditor(OrderConstants::SUE);
    clickBuilding(rivalIndex);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_ALREADY_SUING)});
    EXPECT_FALSE(enabled("CONFIRM"));
    pressInBar("CANCEL");
}

// A legal defence of a company with 10 legal points: the cost lines read 5 LP, the cash
// committed is the executive's price of 2, the record's cost 5. A company without legal
// points is refused (263), a start-up target (265).
TEST_F(HackingLegalBuilders, LegalDefenseCosts) {
    setUp();
    ceo->setLevel(2);
    ceo->addTrait(vrk::ge::TraitConstants::FRUGAL);
    const int32_t startup = addStartup();
    companies[0]->setLegalPts(10);
    openEditor(OrderConstants::LEGAL_DEFENSE);
    EXPECT_EQ(text("COST TEXT"), lp(0));
    clickBuilding(1);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_NO_LEGAL_POINTS)});
    clickBuilding(0);
    EXPECT_EQ(text("COST TEXT"), lp(5));
    EXPECT_EQ(text("BASE COST TEXT"), lp(5));
    clickBuilding(startup);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_NO_LEGAL_DEFENSE_AGAINST_STARTUP)});
    EXPECT_FALSE(enabled("CONFIRM"));
    clickBuilding(rivalIndex);
    const auto made = confirm();
    expectOrder(made, OrderMaker::legalDefense(ceo->getID(), companies[0]->getID(), 10, 1));
    EXPECT_EQ(corp->getOutlay(), vrk::ge::OrderCosts::modifyCost(2, ceo));
    EXPECT_EQ(lastRecord()->mCost, 5);
}

// The justice button pressed before a company is accepted does not enable CONFIRM (an
// order of no legal points); the company then accepted does, against the justice
// department.
TEST_F(HackingLegalBuilders, LegalDefenseJusticeNeedsACompany) {
    setUp();
    state().getCalamities()->mJusticeDept = true;
    companies[0]->setLegalPts(40);
    openEditor(OrderConstants::LEGAL_DEFENSE);
    ASSERT_TRUE(editor()->getComponent("JUSTICE")->getAttribute(VComponent::VISIBLE));
    clickInEditor("JUSTICE");
    EXPECT_FALSE(enabled("CONFIRM"));
    EXPECT_EQ(editor()->getBuilder()->createOrder(), nullptr);
    clickBuilding(0);
    EXPECT_TRUE(editor()->getComponent("JUSTICE")->getAttribute(VComponent::VISIBLE));
    const auto made = confirm();
    expectOrder(made,
                OrderMaker::legalDefense(ceo->getID(), companies[0]->getID(), 40, vrk::ge::QLZState::JUSTICE_DEPT));
    EXPECT_EQ(lastRecord()->mDestPlayer, vrk::ge::QLZState::JUSTICE_DEPT);
    state().getCalamities()->mJusticeDept = false;
}

// A patent ruling takes the legal departments of all the player's companies that are free
// this round; with none the list is empty. Its price is committed in cash.
TEST_F(HackingLegalBuilders, PatentRulingGathersFreeLegalDepartments) {
    setUp();
    openEditor(OrderConstants::PATENT_RULING);
    clickBuilding(rivalIndex);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_PICK_YOUR_OWN_COMPANY)});
    EXPECT_FALSE(enabled("CONFIRM"));
    clickBuilding(0);
    expectOrder(confirm(), OrderMaker::patentRuling(ceo->getID(), companies[0]->getID(), ints({})));
    EXPECT_EQ(corp->getOutlay(), 1000);

    for (int32_t c : {1, 1, 2}) ASSERT_TRUE(companies[static_cast<size_t>(c)]->addDept(Company::LEGAL));
    building(1)->setDeptState(1, Building::DS_USED);
    openEditor(OrderConstants::PATENT_RULING);
    clickBuilding(2);
    expectOrder(confirm(),
                OrderMaker::patentRuling(ceo->getID(), companies[2]->getID(), ints({deptId(1, 2), deptId(2, 1)})));
}

// Patents: up to two squares, 50 legal points each: a square of another owner is refused
// (260), the same square again ignored, a third refused (282); CONFIRM marks both squares.
// A dispute takes a rival's patented square only (261).
TEST_F(HackingLegalBuilders, PatentSquares) {
    setUp();
    ASSERT_TRUE(companies[1]->addDept(Company::LEGAL));
    ASSERT_TRUE(companies[1]->addDept(Company::LEGAL));
    // Four empty squares: three of the player's, one of the rival's with a patent.
    const auto squares = emptySquares({0, 0, 0, 1});
    ASSERT_EQ(squares.size(), 4u);
    squares[3]->getTile()->setPatent(true);
    const auto at = [&](size_t i) {
        return platform::Value(vrk::ge::util::VRKPoint::create(squares[i]->getMapX(), squares[i]->getMapY()));
    };
    const auto clickSquare = [&](size_t i) { ASSERT_TRUE(h.click(*squares[i]->getID())); };

    openEditor(OrderConstants::ESTABLISH_PATENT, 1);
    pressInBar("DEPT 1");
    clickSquare(3);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_PICK_YOUR_OWN_TILE)});
    EXPECT_FALSE(enabled("CONFIRM"));
    clickSquare(0);
    EXPECT_EQ(text("COST TEXT"), lp(50));
    clickSquare(0);
    EXPECT_EQ(text("COST TEXT"), lp(50)) << "picked again";
    clickSquare(1);
    EXPECT_EQ(text("COST TEXT"), lp(100));
    clickSquare(2);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_ALREADY_PICKED_2_TILES)});
    auto tiles = std::make_shared<platform::Vector>();
    tiles->add(at(0));
    tiles->add(at(1));
    expectOrder(confirm(), OrderMaker::establishPatent(ceo->getID(), companies[1]->getID(), deptId(1, 1), tiles));
    EXPECT_EQ(lastRecord()->mCost, 100);
    EXPECT_TRUE(squares[0]->willBePatented());
    EXPECT_TRUE(squares[1]->willBePatented());
    EXPECT_FALSE(squares[2]->willBePatented());
    EXPECT_EQ(corp->getOutlay(), 0);

    openEditor(OrderConstants::DISPUTE_PATENT, 1);
    pressInBar("DEPT 2");
    clickSquare(2);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{orderText(OrderID::ERR_PICK_ENEMY_TILE)});
    clickSquare(3);
    auto disputed = std::make_shared<platform::Vector>();
    disputed->add(at(3));
    expectOrder(confirm(), OrderMaker::disputePatent(ceo->getID(), companies[1]->getID(), deptId(1, 2), disputed));
}

namespace {

// What an order takes when it is resolved, in the unit of the editor's cost line.
enum class Pays { COMPUTER_POINTS, LEGAL_POINTS, DEFENCE_POINTS, CASH, DEPARTMENT_TASK };

}  // namespace

// Each of the ten kinds entered by mouse from the orders screen lands in the order set as
// the order factory makes it for the same picks, and resolved (each alone, after the
// round's reset of outlays and departments) takes what the editor's cost line showed.
TEST_F(HackingLegalBuilders, EveryKindByMouse) {
    setUp(12);
    // At the top level, so that no trait that changes prices comes with the experience the
    // executive gains while his orders resolve.
    ceo->setLevel(vrk::ge::Executive::MAX_LEVEL);
    ASSERT_TRUE(companies[0]->addDept(Company::LEGAL));  // slot 5
    for (int32_t t : {Company::COMPUTER_CORE, Company::COMPUTER_CORE, Company::LEGAL}) {
        ASSERT_TRUE(companies[1]->addDept(t));  // slots 1 to 3
    }
    for (int32_t t : {Company::COMPUTER_CORE, Company::LEGAL, Company::LEGAL}) {
        ASSERT_TRUE(companies[2]->addDept(t));  // slots 1 to 3
    }
    // The network firewall and the patent ruling need four of their departments in the
    // executive's network: the third company joins it.
    ASSERT_TRUE(companies[1]->getNode()->addChild(companies[2]->getNode(), nullptr));
    auto suit = std::make_shared<vrk::ge::Lawsuit>();
    suit->mTargetCompany = rival->getID();
    suit->mResearchPts = 1000;
    corp->addLawsuit(suit);
    corp->setBeingSuedBy(1, true);  // a defence to prepare
    const auto squares = emptySquares({0, 0, 1});
    ASSERT_EQ(squares.size(), 3u);
    squares[2]->getTile()->setPatent(true);
    const auto points = [&](std::initializer_list<size_t> picked) {
        auto v = std::make_shared<platform::Vector>();
        for (size_t i : picked) {
            v->add(platform::Value(vrk::ge::util::VRKPoint::create(squares[i]->getMapX(), squares[i]->getMapY())));
        }
        return v;
    };
    const auto square = [&](size_t i) { return [&, i] { ASSERT_TRUE(h.click(*squares[i]->getID())); }; };
    const auto company = [&](int32_t i) { return [&, i] { clickBuilding(i); }; };
    const auto dept = [&](int32_t n) { return [&, n] { pressInBar("DEPT " + std::to_string(n)); }; };
    const auto button = [&](const char* id) { return [&, id] { clickInEditor(id); }; };

    const int32_t exec = ceo->getID();
    const int32_t hq = companies[0]->getID();
    const int32_t core = deptId(0, 3);
    const int32_t legal = deptId(0, 5);
    const int32_t rivalId = rival->getID();
    struct Kind {
        int32_t order;
        int32_t category;
        int32_t index;
        std::vector<std::function<void()>> picks;
        std::function<std::shared_ptr<vrk::ge::Order>()> expected;
        Pays pays;
    };
    const std::vector<Kind> kinds = {
        {OrderConstants::FIREWALL,
         8,
         0,
         {dept(3), company(1), button("FIREWALL1")},
         [&] { return OrderMaker::firewall(exec, companies[1]->getID(), core, false, false, true); },
         Pays::COMPUTER_POINTS},
        {OrderConstants::NETWORK_FIREWALL,
         8,
         1,
         {},
         [&] {
             return OrderMaker::networkFirewall(exec, hq, ints({core, deptId(1, 1), deptId(1, 2), deptId(2, 1)}));
         },
         Pays::COMPUTER_POINTS},
        {OrderConstants::DATA_RUN,
         8,
         6,
         {dept(3), company(rivalIndex), dept(0)},
         [&] { return OrderMaker::dataRun(exec, rivalId, deptId(rivalIndex, 0), hq, core); },
         Pays::COMPUTER_POINTS},
        {OrderConstants::SIMPLE_VIRUS,
         8,
         8,
         {dept(3), company(rivalIndex), dept(1), button("VIRUS1")},
         [&] { return OrderMaker::insertVirus(exec, rivalId, deptId(rivalIndex, 1), hq, core, 1); },
         Pays::COMPUTER_POINTS},
        {OrderConstants::SUE,
         6,
         1,
         {company(rivalIndex)},
         [&] { return OrderMaker::sue(exec, hq, rivalId); },
         Pays::CASH},
        {OrderConstants::LEGAL_DEFENSE,
         6,
         2,
         {company(0), company(rivalIndex)},
         [&] { return OrderMaker::legalDefense(exec, hq, 200, 1); },
         Pays::DEFENCE_POINTS},
        {OrderConstants::RESEARCH_DEFENSE,
         6,
         5,
         {dept(5), company(rivalIndex)},
         [&] { return OrderMaker::researchDefense(exec, hq, legal, 1); },
         Pays::DEPARTMENT_TASK},
        {OrderConstants::ESTABLISH_PATENT,
         6,
         6,
         {dept(5), square(0), square(1)},
         [&] {
             return OrderMaker::establishPatent(exec, hq, legal, points({0, 1}));
         },
         Pays::LEGAL_POINTS},
        {OrderConstants::DISPUTE_PATENT,
         6,
         7,
         {dept(5), square(2)},
         [&] { return OrderMaker::disputePatent(exec, hq, legal, points({2})); },
         Pays::LEGAL_POINTS},
        {OrderConstants::PATENT_RULING,
         6,
         8,
         {company(0)},
         [&] {
             return OrderMaker::patentRuling(exec, hq, ints({legal, deptId(1, 3), deptId(2, 2), deptId(2, 3)}));
         },
         Pays::CASH},
    };
    clickBuilding(0);
    pressInBar("ORDERS");
    for (const Kind& k : kinds) {
        SCOPED_TRACE("order " + std::to_string(k.order));
        companies[0]->setHackingPts(500);
        companies[0]->setLegalPts(200);
        ASSERT_TRUE(shown("ORDERS SCREEN"));
        ASSERT_TRUE(enabled("CAT_" + std::to_string(k.category)));
        clickOwn("CAT_" + std::to_string(k.category));
        const std::string id =
            std::string("ORDER_") + vrk::ge::screens::OrdersScreen::WORDS[k.category] + std::to_string(k.index);
        ASSERT_TRUE(visible(id) && enabled(id)) << id;
        clickOwn(id);
        ASSERT_TRUE(shown("SINGLE ORDER"));
        for (const auto& pick : k.picks) pick();
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
        const std::string shownCost = text("COST TEXT");
        const auto made = confirm();
        expectOrder(made, k.expected());
        if (!made) continue;

        state().resetOutlays();
        state().resetDepts();
        const auto taken = [&]() -> int64_t {
            switch (k.pays) {
                case Pays::COMPUTER_POINTS:
                    return state().getCalamities()->mCPsSpent;
                case Pays::LEGAL_POINTS:
                    return -companies[0]->getLegalPts();
                case Pays::DEFENCE_POINTS:
                    return corp->getDefensePts(1);
                case Pays::CASH:
                    return -corp->getCash();
                case Pays::DEPARTMENT_TASK:
                    return 0;
            }
            return 0;
        };
        const int64_t before = taken();
        EXPECT_TRUE(vrk::ge::Order::testAndExecuteOrder(made, true)) << made->toString();
        const int64_t spent = taken() - before;
        if (k.pays == Pays::DEPARTMENT_TASK) {
            // A researched defence occupies the legal department for the round; the points
            // shown are its record's.
            EXPECT_TRUE(companies[0]->getDeptAt(5)->mUsed);
            EXPECT_EQ(lastRecord()->mCost, 100);
        } else {
            EXPECT_EQ(shownCost, vrk::ge::screens::SingleOrder::modifyCostText(
                                     VCGame::mDF.format(static_cast<int32_t>(spent)), k.order));
        }
        // The departments free again, as in a new round; the orders screen offers anew.
        state().resetDepts();
        for (size_t i = 0; i < companies.size(); ++i) building(static_cast<int32_t>(i))->clearDeptInfo();
        VContainer::sendVisible(*ordersScreen(), nullptr, false);
        VContainer::sendVisible(*ordersScreen(), nullptr, true);
    }
}
