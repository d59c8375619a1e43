// The orders with a target, of company building and marketing, and of acquisitions entered
// by mouse through the game screen's real event path (the board's buildings and squares,
// the orders screen, the order editor and its builder, the bottom bar's buttons): each lands in the order set as the order factory makes it for the same
// picks, and resolved costs the corporation what the editor showed.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "OrderEntryFixture.h"
#include "platform/Collections.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/orders/GUIOrder.h"
#include "vrk/ge/resolve/RegularOrders.h"

using namespace screenstest;
using vrk::ge::OrderConstants;
using vrk::ge::OrderMaker;
using OrderPtr = std::shared_ptr<vrk::ge::Order>;

namespace {

// The world of the walk: the player's headquarters (0: marketing, research, research,
// computer core, administration, acquisitions), its branch below it (1: product, legal,
// acquisitions, security, security, marketing) and a company on its own (2: product, marketing); a
// rival's headquarters the player sees (3: product, marketing, computer core, behind a
// firewall) and one he does not (4: product); a third company of the player's below the
// headquarters (5: three marketing departments).
class TargetWalk : public OrderEntry {
public:
    static constexpr int32_t HQ = 0, BRANCH = 1, LONE = 2, SEEN = 3, HIDDEN = 4, SHOP = 5;

public:
    int32_t dept(int32_t company, int32_t slot) { return companies[static_cast<size_t>(company)]->getDeptAt(slot)->getID(); }
    int32_t id(int32_t company) { return companies[static_cast<size_t>(company)]->getID(); }
    Company* company(int32_t i) { return companies[static_cast<size_t>(i)]; }
    static std::shared_ptr<platform::IntArray> ids(std::vector<int32_t> v) {
        auto a = std::make_shared<platform::IntArray>();
        a->data() = std::move(v);
        return a;
    }

protected:
    void build() {
        setUpCorporation(2);
        for (int32_t t : {Company::LEGAL, Company::ACQUISITIONS, Company::SECURITY, Company::SECURITY})
            ASSERT_TRUE(companies[BRANCH]->addDept(t));
        ASSERT_TRUE(companies[HQ]->addDept(Company::ACQUISITIONS));
        ASSERT_TRUE(companies[LONE]->addDept(Company::MARKETING));
        ASSERT_TRUE(companies[BRANCH]->addDept(Company::MARKETING));
        companies[BRANCH]->setLegalPts(300);
        for (auto [x, y] : {std::pair{13, 8}, std::pair{13, 14}}) {
            hire(1, 1, true);
            Company* c = companies.back();
            c->getNode()->comp = c;
            placeAt(c, x, y);
        }
        for (int32_t t : {Company::PRODUCT, Company::MARKETING, Company::COMPUTER_CORE})
            ASSERT_TRUE(companies[SEEN]->addDept(t));
        ASSERT_TRUE(companies[HIDDEN]->addDept(Company::PRODUCT));
        companies[SEEN]->setVisibleTo(0);
        state().getCorp(1)->setStockPrice(5);
        companies[SEEN]->addFirewall(std::make_shared<vrk::ge::Firewall>());
        for (int32_t i : {SEEN, HIDDEN}) layer()->addCompany(companies[static_cast<size_t>(i)]);
        auto* shop = Mgr::getGameObjMgr()->getObjectAs<Company>(corp->addCompany());
        shop->setOwner(0);
        shop->setCorp(corp);
        nodes.push_back(std::make_shared<vrk::ge::Node>());
        shop->setNode(nodes.back().get());
        nodes.back()->comp = shop;
        ASSERT_TRUE(companies[HQ]->getNode()->addChild(nodes.back().get(), nullptr));
        placeAt(shop, 6, 8);
        for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(shop->addDept(Company::MARKETING));
        companies.push_back(shop);
        layer()->addCompany(shop);
        std::dynamic_pointer_cast<vrk::ge::gui::Board>(h.widget("BOARD"))->initTiles();
    }
};

// One kind: its button, the clicks after the editor opened on the headquarters, and the
// order expected of them.
struct Kind {
    const char* name;
    int32_t order;
    int32_t category;
    std::vector<std::string> clicks;  // "B n" a building, "D n" a department, "T x y" a square
    std::function<OrderPtr(TargetWalk&, int32_t exec, int32_t shownCost)> expected;
    // When the cost line's amount is taken: at once; by the standing duty of the source
    // company's department in each round's corporate operations (a scrutiny's legal points
    // taken, secured passwords' computer points counted as spent), nothing at once; or by
    // the takeover when the bid is accepted, nothing at once.
    enum class Paid { AT_ONCE, EACH_ROUND, AT_TAKEOVER } paid = Paid::AT_ONCE;
};

}  // namespace

namespace {

using W = TargetWalk;

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"TransferDept", OrderConstants::TRANSFER_DEPT, OrderConstants::CORPORATE, {"D 0", "B 2"},
         [](W& w, int32_t e, int32_t) { return OrderMaker::transferDept(e, w.id(W::HQ), w.dept(W::HQ, 0), w.id(W::LONE)); }},
        {"BuildNewCompany", OrderConstants::BUILD_NEW_COMPANY, OrderConstants::CORPORATE, {"T 10 8"},
         [](W& w, int32_t e, int32_t) { return OrderMaker::buildNewCompany(e, w.id(W::HQ), Company::PRODUCT, 10, 8); }},
        {"RepositionComp", OrderConstants::REPOSITION_COMP, OrderConstants::MARKETING, {"D 0", "B 1", "T 13 10"},
         [](W& w, int32_t e, int32_t) {
             return OrderMaker::repositionComp(e, w.id(W::BRANCH), 13, 10, 1, W::ids({w.dept(W::HQ, 0)}));
         }},
        {"CorporatePR", OrderConstants::CORPORATE_PR, OrderConstants::MARKETING, {"D 0"},
         [](W& w, int32_t e, int32_t) { return OrderMaker::corporatePR(e, w.id(W::HQ), 1, w.dept(W::HQ, 0)); }},
        {"AdCampaign", OrderConstants::AD_CAMPAIGN, OrderConstants::MARKETING, {"B 1"},
         [](W& w, int32_t e, int32_t) {
             return OrderMaker::adCampaign(e, w.id(W::BRANCH), W::ids({w.dept(W::SHOP, 0), w.dept(W::SHOP, 1), w.dept(W::SHOP, 2), w.dept(W::LONE, 1),
                                                          w.dept(W::BRANCH, 5), w.dept(W::HQ, 0)}));
         }},
        {"ReleaseSource", OrderConstants::RELEASE_SOURCE, OrderConstants::RnD, {"D 1", "B 1"},
         [](W& w, int32_t e, int32_t) { return OrderMaker::releaseSource(e, w.id(W::BRANCH), w.dept(W::HQ, 1)); }},
        {"DueDiligence", OrderConstants::DUE_DILIGENCE, OrderConstants::ACQUISITIONS, {"D 5", "B 4"},
         [](W& w, int32_t e, int32_t) { return OrderMaker::dueDiligence(e, w.id(W::HIDDEN), w.dept(W::HQ, 5)); }},
        {"BuyBackStock", OrderConstants::BUY_BACK_STOCK, OrderConstants::ACQUISITIONS, {"B 1", "D 2"},
         [](W& w, int32_t e, int32_t) { return OrderMaker::buyBackStock(e, w.id(W::BRANCH), w.dept(W::BRANCH, 2), 1); }},
        {"PoisonPill", OrderConstants::POISON_PILL, OrderConstants::ACQUISITIONS, {"B 1", "D 2", "B 1", "D 3"},
         [](W& w, int32_t e, int32_t) {
             return OrderMaker::poisonPill(e, w.id(W::BRANCH), w.dept(W::BRANCH, 2), w.dept(W::BRANCH, 3));
         }},
        {"AcquireCompany", OrderConstants::ACQUIRE_COMPANY, OrderConstants::ACQUISITIONS, {"B 1", "D 2", "B 3"},
         [](W& w, int32_t e, int32_t) {
             const int32_t bid = w.company(W::SEEN)->getCorp()->getStockPrice() *
                                 w.company(W::SEEN)->getNumNetworkDepts() * 100;
             return OrderMaker::acquireCompany(e, w.id(W::BRANCH), w.dept(W::BRANCH, 2), w.id(W::SEEN), bid);
         },
         Kind::Paid::AT_TAKEOVER},
        {"ResearchLawsuit", OrderConstants::RESEARCH_LAWSUIT, OrderConstants::LEGAL, {"B 1", "D 1", "B 3"},
         [](W& w, int32_t e, int32_t) {
             return OrderMaker::researchLawsuit(e, w.id(W::BRANCH), w.dept(W::BRANCH, 1), w.id(W::SEEN));
         }},
        {"LegalScrutiny", OrderConstants::LEGAL_SCRUTINY, OrderConstants::LEGAL, {"B 1", "D 1", "B 2"},
         [](W& w, int32_t e, int32_t) { return OrderMaker::legalScrutiny(e, w.id(W::LONE), w.dept(W::BRANCH, 1)); },
         Kind::Paid::EACH_ROUND},
        {"ClearScrutiny", OrderConstants::CLEAR_SCRUTINY, OrderConstants::LEGAL, {"B 1", "D 1", "B 2"},
         [](W& w, int32_t e, int32_t) { return OrderMaker::clearScrutiny(e, w.id(W::LONE), w.dept(W::BRANCH, 1)); }},
        {"Purge", OrderConstants::PURGE, OrderConstants::CRIMINAL, {"B 1", "D 3", "B 1", "D 4"},
         [](W& w, int32_t e, int32_t) {
             return OrderMaker::purge(e, w.id(W::BRANCH), w.dept(W::BRANCH, 3), w.dept(W::BRANCH, 4));
         }},
        {"Firebomb", OrderConstants::FIREBOMB, OrderConstants::CRIMINAL, {"B 1", "D 3", "B 3"},
         [](W& w, int32_t e, int32_t cost) { return OrderMaker::firebomb(e, w.id(W::SEEN), w.dept(W::BRANCH, 3), cost); }},
        {"InfiltrateComp", OrderConstants::INFILTRATE_COMP, OrderConstants::CRIMINAL, {"B 1", "D 3", "B 4"},
         [](W& w, int32_t e, int32_t cost) {
             return OrderMaker::infiltrateCompany(e, w.id(W::HIDDEN), w.dept(W::BRANCH, 3), cost);
         }},
        {"SecurePasswords", OrderConstants::SECURE_PASSWORDS, OrderConstants::HACKING, {"D 3", "B 0"},
         [](W& w, int32_t e, int32_t) { return OrderMaker::securePasswords(e, w.id(W::HQ), w.dept(W::HQ, 3)); },
         Kind::Paid::EACH_ROUND},
        {"VirusScan", OrderConstants::VIRUS_SCAN, OrderConstants::HACKING, {"D 3", "B 2"},
         [](W& w, int32_t e, int32_t) { return OrderMaker::virusSweep(e, w.id(W::LONE), w.dept(W::HQ, 3)); }},
        {"Scope", OrderConstants::SCOPE, OrderConstants::HACKING, {"D 3", "B 4"},
         [](W& w, int32_t e, int32_t) { return OrderMaker::scope(e, w.id(W::HIDDEN), w.dept(W::HQ, 3)); }},
        {"DataBomb", OrderConstants::DATA_BOMB, OrderConstants::HACKING, {"D 3", "B 3", "D 0"},
         [](W& w, int32_t e, int32_t) {
             return OrderMaker::dataBomb(e, w.id(W::SEEN), w.dept(W::SEEN, 0), w.id(W::HQ), w.dept(W::HQ, 3));
         }},
        {"Lockout", OrderConstants::LOCKOUT, OrderConstants::HACKING, {"D 3", "B 3", "D 2"},
         [](W& w, int32_t e, int32_t) {
             return OrderMaker::lockout(e, w.id(W::SEEN), w.dept(W::SEEN, 2), w.id(W::HQ), w.dept(W::HQ, 3));
         }},
        {"DestroyFirewall", OrderConstants::DESTROY_FIREWALL, OrderConstants::HACKING, {"D 3", "B 3"},
         [](W& w, int32_t e, int32_t) {
             return OrderMaker::destroyFirewall(e, w.id(W::SEEN), w.id(W::HQ), w.dept(W::HQ, 3));
         }},
    };
    return all;
}

class EachKind : public TargetWalk, public ::testing::WithParamInterface<Kind> {};

}  // namespace

TEST_P(EachKind, ByMouse) {
    const Kind& k = GetParam();
    build();
    if (k.order == OrderConstants::CLEAR_SCRUTINY) company(LONE)->setLegalScrutiny(true);
    // A raider above the acquiring company lowers what a takeover charges for the bid.
    if (k.order == OrderConstants::ACQUIRE_COMPANY) {
        ceo->setLevel(vrk::ge::Executive::MAX_LEVEL);
        ceo->addTrait(vrk::ge::TraitConstants::ZORVANE);
    }
    clickBuilding(HQ);
    pressInBar("ORDERS");
    ASSERT_TRUE(shown("ORDERS SCREEN"));
    ASSERT_TRUE(enabled("CAT_" + std::to_string(k.category)));
    clickOwn("CAT_" + std::to_string(k.category));
    static constexpr int32_t FIRST[] = {OrderConstants::CORPORATE_IDX, OrderConstants::MARKETING_IDX,
                                        OrderConstants::RnD_IDX,       OrderConstants::ADMIN_IDX,
                                        OrderConstants::HR_IDX,        OrderConstants::ACQ_IDX,
                                        OrderConstants::LEGAL_IDX,     OrderConstants::CRIMINAL_IDX,
                                        OrderConstants::HACKING_IDX};
    const std::string button = std::string("ORDER_") + vrk::ge::screens::OrdersScreen::WORDS[k.category] +
                               std::to_string(k.order - FIRST[k.category]);
    ASSERT_TRUE(visible(button) && enabled(button)) << button;
    clickOwn(button);
    ASSERT_TRUE(shown("SINGLE ORDER"));
    for (const std::string& c : k.clicks) {
        SCOPED_TRACE(c);
        std::istringstream in(c);
        std::string what;
        int32_t a = 0, b = 0;
        in >> what >> a >> b;
        if (what == "B") {
            clickBuilding(a);
        } else if (what == "D") {
            pressInBar("DEPT " + std::to_string(a));
        } else {
            ASSERT_TRUE(h.click("BT:" + std::to_string(a) + ":" + std::to_string(b)));
        }
        ASSERT_EQ(takeBoxes(), std::vector<std::string>{});
    }
    ASSERT_TRUE(enabled("CONFIRM"));
    const std::string shownCost = text("COST TEXT");
    // The raider's discount shows: the bid at the valuation costs less than it.
    if (k.order == OrderConstants::ACQUIRE_COMPANY) EXPECT_NE(shownCost, text("BASE COST TEXT"));
    pressInBar("CONFIRM");
    ASSERT_FALSE(shown("SINGLE ORDER"));
    ASSERT_EQ(orderSet().getNumOrders(), 1);
    OrderPtr made = orderSet().getOrderAt(0);
    const int32_t charged = corp->getOutlay();
    EXPECT_EQ(made->toString(), k.expected(*this, ceo->getID(), charged)->toString());

    // Resolved as the order phase resolves it, the order takes what the cost line said:
    // cash, the headquarters' computer points or the legal points.
    state().resetOutlays();
    state().resetDepts();
    const std::string unit = vrk::ge::screens::SingleOrder::modifyCostText("", k.order);
    const auto resource = [&] {
        if (k.paid == Kind::Paid::EACH_ROUND && unit == " CP") return -state().getCalamities()->mCPsSpent;
        if (unit == " CP") return company(HQ)->getHackingPts();
        if (unit == " LP") return corp->getTotalLegalPts();
        return corp->getCash();
    };
    const auto expectTaken = [&](int32_t had) {
        EXPECT_EQ(shownCost, vrk::ge::screens::SingleOrder::modifyCostText(VCGame::mDF.format(had - resource()), k.order));
    };
    const int32_t had = resource();
    EXPECT_TRUE(vrk::ge::Order::testAndExecuteOrder(made, true)) << made->toString();
    switch (k.paid) {
        case Kind::Paid::AT_ONCE:
            expectTaken(had);
            break;
        case Kind::Paid::EACH_ROUND: {
            EXPECT_EQ(resource(), had);
            Company* source = company(k.order == OrderConstants::LEGAL_SCRUTINY ? BRANCH : HQ);
            source->flagReset();
            source->corpOperations();
            expectTaken(had);
            break;
        }
        case Kind::Paid::AT_TAKEOVER:
            EXPECT_EQ(resource(), had);
            EXPECT_TRUE(vrk::ge::resolve::RegularOrders::acquireExecute(made, true));
            expectTaken(had);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(TargetOrders, EachKind, ::testing::ValuesIn(kinds()),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });
