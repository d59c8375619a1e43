// Orders entered by mouse through the game screen's real event path: the board's buildings,
// the orders screen, the order editor and its builder, and the bottom bar's buttons (ORDERS,
// CONFIRM and the panel's department buttons) with the editor open over the bar.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "OrderEntryFixture.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/OrderSet.h"

using namespace screenstest;
using vrk::ge::OrderConstants;
using vrk::ge::OrderMaker;

namespace {

struct Kind {
    int32_t order;
    int32_t category;
    int32_t index;   // the button's index in its category
    int32_t target;  // the company picked: 0 the headquarters, 1 and 2 the others
    int32_t slot;    // the department picked, -1 for none
};

}  // namespace

// Each of the thirteen kinds entered by clicks lands in the order set as the order factory
// makes it for the same picks, and resolved costs the corporation what the editor showed.
TEST_F(OrderEntry, EveryOneSourceKindByMouse) {
    const std::vector<Kind> kinds = {
        {OrderConstants::DOWNSIZE_DEPT, 0, 10, 0, 0},   {OrderConstants::CREATE_IDEA, 2, 0, 0, 1},
        {OrderConstants::BUILD_QA_LAB, 2, 2, 0, 2},     {OrderConstants::CHANGE_PASSWORDS, 8, 2, 0, 3},
        {OrderConstants::BUILD_PRODUCT, 0, 0, 1, -1},   {OrderConstants::BUILD_MARKETING, 0, 1, 1, -1},
        {OrderConstants::BUILD_RnD, 0, 2, 1, -1},       {OrderConstants::BUILD_ADMIN, 0, 3, 1, -1},
        {OrderConstants::BUILD_HR, 0, 4, 1, -1},        {OrderConstants::BUILD_ACQ, 0, 5, 2, -1},
        {OrderConstants::BUILD_LEGAL, 0, 6, 2, -1},     {OrderConstants::BUILD_SECURITY, 0, 7, 2, -1},
        {OrderConstants::BUILD_COMP_CORE, 0, 8, 2, -1},
    };
    setUpCorporation(static_cast<int32_t>(kinds.size()) + 1);
    // At the top level, so that no trait that changes prices comes with the experience the
    // executive gains while his orders resolve.
    ceo->setLevel(vrk::ge::Executive::MAX_LEVEL);
    clickBuilding(0);
    ASSERT_EQ(game->getSelectedCompany(), companies[0]);
    ASSERT_TRUE(enabled("ORDERS"));
    clickInBar("ORDERS");
    ASSERT_TRUE(shown("ORDERS SCREEN"));
    struct Entered {
        std::shared_ptr<vrk::ge::Order> order;
        std::string shownCost;
        int32_t kind;
        Company* target;
    };
    std::vector<Entered> entered;
    for (const Kind& k : kinds) {
        SCOPED_TRACE("order " + std::to_string(k.order));
        ASSERT_TRUE(shown("ORDERS SCREEN"));
        ASSERT_TRUE(enabled("CAT_" + std::to_string(k.category)));
        clickOwn("CAT_" + std::to_string(k.category));
        const std::string button =
            std::string("ORDER_") + vrk::ge::screens::OrdersScreen::WORDS[k.category] + std::to_string(k.index);
        ASSERT_TRUE(visible(button)) << button;
        ASSERT_TRUE(enabled(button)) << button;
        clickOwn(button);
        ASSERT_TRUE(shown("SINGLE ORDER"));
        Company* target = companies[static_cast<size_t>(k.target)];
        clickBuilding(k.target);
        if (k.slot >= 0) clickInBar("DEPT " + std::to_string(k.slot));
        ASSERT_TRUE(enabled("CONFIRM"));
        const std::string shownCost = text("COST TEXT");
        const int32_t before = static_cast<int32_t>(orderSet().getNumOrders());
        pressInBar("CONFIRM");
        ASSERT_FALSE(shown("SINGLE ORDER"));
        ASSERT_EQ(orderSet().getNumOrders(), before + 1);
        std::shared_ptr<vrk::ge::Order> made = orderSet().getOrderAt(before);

        const int32_t exec = ceo->getID();
        std::shared_ptr<vrk::ge::Order> expected;
        if (k.slot >= 0) {
            const int32_t dept = target->getDeptAt(k.slot)->getID();
            switch (k.order) {
                case OrderConstants::DOWNSIZE_DEPT:
                    expected = OrderMaker::downsizeDept(exec, target->getID(), dept);
                    break;
                case OrderConstants::CREATE_IDEA:
                    expected = OrderMaker::createIdea(exec, target->getID(), dept, false);
                    break;
                case OrderConstants::BUILD_QA_LAB:
                    expected = OrderMaker::buildQALab(exec, target->getID(), dept);
                    break;
                default:
                    expected = OrderMaker::changePasswords(exec, target->getID(), dept);
                    break;
            }
        } else {
            expected = OrderMaker::baseOrder(k.order, exec, target->getID());
        }
        EXPECT_EQ(made->toString(), expected->toString());
        entered.push_back({made, shownCost, k.order, target});
    }

    // Resolved as the order phase resolves them (its outlays and department marks reset),
    // each order takes from the corporation (the hacking order from the company's computer
    // points) what the editor's cost line said.
    state().resetOutlays();
    state().resetDepts();
    for (const Entered& e : entered) {
        SCOPED_TRACE("resolving order " + std::to_string(e.kind));
        const bool points = e.kind == OrderConstants::CHANGE_PASSWORDS;
        const int32_t had = points ? e.target->getHackingPts() : corp->getCash();
        EXPECT_TRUE(vrk::ge::Order::testAndExecuteOrder(e.order, true)) << e.order->toString();
        const int32_t spent = had - (points ? e.target->getHackingPts() : corp->getCash());
        EXPECT_EQ(e.shownCost, vrk::ge::screens::SingleOrder::modifyCostText(VCGame::mDF.format(spent), e.kind));
    }
}

// What the player sees: the orders screen over the bottom bar with the corporate orders,
// then the order editor of a department build with its title, instructions and costs.
TEST_F(OrderEntry, OrderPanelsPictures) {
    setUpCorporation(3);
    clickBuilding(0);
    pressInBar("ORDERS");
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/orders_screen.png"));
    clickOwn("ORDER_CORPORATE_1");
    ASSERT_TRUE(shown("SINGLE ORDER"));
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/order_editor.png"));
}
