/*
 * Checks the layer that holds the buildings of all companies: drawing order, clicks, lookups,
 * department counts and costs, resets and the saved form. The fixture puts the layer over a board
 * of the same place and size in one screen, so a click the layer declines can fall through to a
 * square. Companies are created first and handed to addCompany(), which binds a building to each;
 * createBuilding() makes previews, the ghosts, which lookups and counts must pass over. Counts are
 * worked out by computeCounts(), so the tests call it before reading them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

using namespace boardtest;
using vrk::ge::gui::Board;
using vrk::ge::gui::CompanyLayer;

namespace {


// An executive whose discount takes 100 off every cost.
struct ThriftyExecutive : vrk::ge::Executive {
    int32_t adjustCost(int32_t cost) const override { return cost - 100; }
};

// The game screen with the board and, over it at the same place, the company layer.
class CompanyLayerTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        game = std::make_shared<ScreenDouble>();
        game->init();
        game->setSize(800, 600);
        view = std::make_shared<Board>();
        ASSERT_TRUE(view->init());
        view->setID("BOARD");
        companies = std::make_shared<CompanyLayer>();
        ASSERT_TRUE(companies->init());
        companies->setID("COMPANY LAYER");
        // Both get the same place and size, so a cell has the same local point in the board and in
        // the layer.
        for (vrk::ge::gui::VComponent* w : {static_cast<vrk::ge::gui::VComponent*>(view.get()),
                                            static_cast<vrk::ge::gui::VComponent*>(companies.get())}) {
            w->setLocalLocation(40, 30);
            w->setSize(720, 420);
        }
        game->add(view);
        game->add(companies);
        game->setDisplayBuffer(Mgr::getUIMgr());
        // Worked out once both children are in the screen, so that their own offset of (40, 30) is
        // part of the absolute points used below.
        game->calculateCoordinates(true);
        view->initTiles();
        companies->setValue(0);
    }
    void TearDown() override {
        // Releases the two children before the screen, and all three before the base fixture takes
        // its own world down.
        companies.reset();
        view.reset();
        game.reset();
        BoardFixture::TearDown();
    }
    // A company of the seat's corporation at the cell.
    Company* corpCompany(int32_t seat, int32_t x, int32_t y, std::vector<int32_t> depts) {
        // The corporation creates the company itself and returns an id, so the company is among
        // the corporation's own; the object manager then turns the id into the object.
        const int32_t id = state().getCorp(seat)->addCompany();
        auto* c = Mgr::getGameObjMgr()->getObjectAs<Company>(id);
        c->setOwner(seat);
        c->setCorp(state().getCorp(seat));
        c->setX(x);
        c->setY(y);
        for (int32_t t : depts) EXPECT_TRUE(c->addDept(t));
        return c;
    }
    // Walks the children as they are drawn, back to front, which may differ from the order in
    // which they were added.
    std::vector<std::string> drawingOrder() const {
        std::vector<std::string> ids;
        const auto children = companies->getChildren();
        for (int32_t i = 0; i < children->count; ++i) ids.push_back(children->drawnAt(i)->getID().value_or(""));
        return ids;
    }
    // The absolute point of a building's local (x, y).
    static std::pair<int32_t, int32_t> at(int32_t x, int32_t y) { return {40 + x, 30 + y}; }
    static bool listening(const Building* b) {
        for (auto& l : Mgr::getUIMgr()->getFrameListeners())
            if (l.get() == b) return true;
        return false;
    }

    std::shared_ptr<ScreenDouble> game;
    std::shared_ptr<Board> view;
    std::shared_ptr<CompanyLayer> companies;
};

}  // namespace

TEST_F(CompanyLayerTest, DrawingOrderByHeightKeepsChildOrderOnTiesAndTheMouseBuildingOnTop) {
    state().setSkin(1, 0);
    // (10, 10) and (11, 11) stand at the same height, (10, 11) lower.
    auto low = companies->addCompany(company(20, 1, 10, 11, {0}));
    auto left = companies->addCompany(company(21, 1, 10, 10, {0}));
    auto right = companies->addCompany(company(22, 1, 11, 11, {0}));
    EXPECT_EQ(left->getY(), right->getY());
    // The building at (10, 11) was added first but is drawn last, because it stands lower on the
    // screen. The two at equal height keep the order in which they were added.
    EXPECT_EQ(drawingOrder(), (std::vector<std::string>{"COMPANY:10:10", "COMPANY:11:11", "COMPANY:10:11"}));
    const auto p = Board::getScreenCoordinates(10, 11);
    EXPECT_EQ(low->getX(), 40 + p.x);
    EXPECT_EQ(low->getY(), 30 + p.y - 40);
    EXPECT_EQ(low->getBaseX(), low->getX() + 30);  // the base point follows the layer's place

    // The building under the mouse is drawn once more, last.
    left->notifySelectedObject(true, Building::SO_MOUSE_TARGET);
    test::RecordingVRK2D g;
    g.clip(0, 0, 800, 600);
    g.setOpacity(100);
    companies->drawBody(g);
    std::vector<std::string> pictures;
    for (const std::string& line : g.calls())
        if (line.rfind("img128", 0) == 0) pictures.push_back(line);
    // Three buildings and one repeat. The left one comes first in the drawing order, so the last
    // picture must equal the first.
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures.back(), pictures.front());
    left->notifySelectedObject(false, Building::SO_MOUSE_TARGET);
    g.clear();
    companies->drawBody(g);
    EXPECT_EQ(std::count_if(g.calls().begin(), g.calls().end(), [](auto& l) { return l.rfind("img128", 0) == 0; }), 3);
}

TEST_F(CompanyLayerTest, ClicksBetweenBuildingsReachTheBoard) {
    iotest::LogCapture quiet;  // the test pictures have no pixels to test
    auto back = companies->addCompany(company(20, 1, 10, 10, {0}));
    auto front = companies->addCompany(company(21, 1, 10, 11, {0}));
    // Boxes of 60 x 80: (360, 158) and (390, 180) in the board's terms; they overlap.
    const auto [ox, oy] = at(400, 200);
    // The point (400, 200) lies in both boxes, x 360 to 420 and 390 to 450, y 158 to 238 and 180
    // to 260. The building drawn later wins.
    EXPECT_EQ(game->componentAt(ox, oy), front);
    const auto [bx, by] = at(370, 165);
    // At x = 370 the point is left of the front box, so just the back one is hit.
    EXPECT_EQ(game->componentAt(bx, by), back);
    // Between buildings the layer answers nothing, not itself, and the board's square takes
    // the click.
    const auto p = Board::getScreenCoordinates(14, 8);
    const auto [tx, ty] = at(p.x + 30, p.y + 22);
    EXPECT_EQ(companies->componentAt(tx, ty), nullptr);
    EXPECT_EQ(game->componentAt(tx, ty), view->getTile(14, 8));
    // These are absolute points, and (5, 5) lies outside the layer, which begins at (40, 30).
    EXPECT_EQ(companies->componentAt(5, 5), nullptr);
}

TEST_F(CompanyLayerTest, PreviewsTakeNewCompanyRecordsAndAddCompanyReusesThem) {
    state().setSkin(0, 3);
    auto preview = companies->createBuilding(12, 9, nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getID().value_or(""), "COMPANY:12:9");
    // With no company to ask, the preview takes the skin of seat 0, 128 + 3.
    EXPECT_EQ(dynamic_cast<vrk::ge::gui::VRKImage*>(preview->getViewable())->getImageID(), 128 + 3);
    // A preview without company shows cel 0, whereas a company without departments gives -1.
    EXPECT_EQ(preview->getState(), 0);
    EXPECT_TRUE(preview->isMovedDestination());
    EXPECT_EQ(preview->getLocalY(), Board::getScreenCoordinates(12, 9).y - 40);

    auto h = record(vrk::ge::OrderConstants::BUILD_NEW_COMPANY, HistoryObject::PENDING);
    // The record names no building, so the layer finds the preview by the destination square.
    h->mDestTileX = 12;
    h->mDestTileY = 9;
    companies->handleHistoryObject(h);
    EXPECT_EQ(preview->getPendingCount(), 1);

    Company* c = company(30, 0, 12, 9, {0, 1, 2});
    auto b = companies->addCompany(c);
    // addCompany() takes over the preview on that square instead of adding a second building. The
    // building loses its preview mark, begins to observe the company and shows cel 1 for three
    // departments.
    EXPECT_EQ(b, preview);
    EXPECT_EQ(companies->getComponentCount(), 1);
    EXPECT_EQ(b->getCompany(), c);
    EXPECT_FALSE(b->isMovedDestination());
    EXPECT_EQ(b->getState(), 1);
    EXPECT_EQ(c->countObservers(), 1);

    // A preview of a company shows its cel and leaves the company unobserved.
    auto moved = companies->createBuilding(14, 9, c);
    EXPECT_EQ(moved->getState(), 1);
    EXPECT_EQ(c->countObservers(), 1);
    EXPECT_TRUE(companies->alreadyBuildingThere(12, 9));
    EXPECT_FALSE(companies->alreadyBuildingThere(14, 9));  // the ghost's company stands at (12, 9)
    EXPECT_EQ(companies->getBuilding(c), b);               // the ghost is no valid building
}

TEST_F(CompanyLayerTest, LookupsAndInitBuildings) {
    Company* hq = corpCompany(0, 9, 9, {0});
    Company* other = corpCompany(0, 11, 9, {0});
    Company* rival = corpCompany(1, 13, 9, {0});
    Company* rivalHQ = corpCompany(1, 13, 11, {0});
    vrk::ge::Executive chief, rivalChief;
    hq->setHQ(true);
    hq->addExecutive(&chief);
    rivalHQ->setHQ(true);
    rivalHQ->addExecutive(&rivalChief);

    companies->initBuildings();
    // Four companies exist, two of them of seat 0. Those get no building here and are added by
    // hand below.
    EXPECT_EQ(companies->getComponentCount(), 2);  // the rivals only
    EXPECT_EQ(Building::getBoard(), view.get());
    auto mine1 = companies->addCompany(hq);
    auto mine2 = companies->addCompany(other);
    // The building added later comes first in this list.
    EXPECT_EQ(companies->getMyBuildings(), (std::vector<std::shared_ptr<Building>>{mine2, mine1}));
    // The chief's building is the headquarters that has an executive. Seat 2 has none, which gives
    // null and no error.
    EXPECT_EQ(companies->getCEOBuilding(0), mine1);
    EXPECT_EQ(companies->getCEOBuilding(1), companies->getBuilding(rivalHQ));
    EXPECT_EQ(companies->getCEOBuilding(2), nullptr);
    EXPECT_NE(companies->getBuilding(rival), nullptr);
    EXPECT_EQ(companies->lookForBuilding(nullptr), nullptr);

    // The clearing passes reach every building.
    companies->clearEventFlags();
    // A new building's index is 0, so 1 shows that each was cleared exactly once.
    for (auto& b : companies->getComponents()) EXPECT_EQ(dynamic_cast<Building&>(*b).getEventFlagsIndex(), 1);

    // The company's "remove" takes its building away.
    companies->update(*rival, platform::Value("remove"));
    // Of the four buildings the two own ones and the rival's headquarters remain.
    EXPECT_EQ(companies->getBuilding(rival), nullptr);
    EXPECT_EQ(rival->countObservers(), 0);
    EXPECT_EQ(companies->getComponentCount(), 3);
}

TEST_F(CompanyLayerTest, CountsOfOwnAndRivalDepartments) {
    companies->computeCounts();
    EXPECT_FALSE(companies->canBuildAnyDepts());
    EXPECT_EQ(companies->getNumDepts(0), 0);

    // Five departments and one new one: no room. Four and one new: room.
    Company* full = company(20, 0, 9, 9, {0, 1, 1, 2, 6});
    auto fb = companies->addCompany(full);
    fb->setNewDept(7);
    // Slot 1 is one of two departments of type 1, so the counts below give 2 in total and 1
    // available.
    fb->setDeptState(1, Building::DS_USED);
    full->setLegalScrutiny(true);
    Company* rival = company(21, 1, 12, 9, {0, 6, 8});
    rival->setVisibleTo(0);
    rival->addFirewall(std::make_shared<vrk::ge::Firewall>());
    rival->addBodyguards();
    auto rb = companies->addCompany(rival);
    // Slot 1 of the rival is its type 6, which is why type 6 has none available while types 0 and
    // 8 have one each.
    rb->setDeptState(1, Building::DS_USED);
    Company* hidden = company(22, 2, 14, 9, {7});
    // This company has bodyguards as well, yet the guard count below stays at 1.
    hidden->addBodyguards();
    hidden->setInfilGuards(0);
    companies->addCompany(hidden);
    companies->createBuilding(15, 9, company(23, 0, 15, 9, {0}));  // a ghost counts nothing

    companies->computeCounts();
    EXPECT_FALSE(companies->canBuildAnyDepts());
    EXPECT_EQ(companies->getNumDepts(1), 2);
    EXPECT_EQ(companies->getNumAvailDepts(1), 1);
    EXPECT_EQ(companies->getNumNewDepts(7), 1);
    EXPECT_EQ(companies->getNumLegalScrutiny(), 1);
    EXPECT_EQ(companies->getNumEnemyFirewalls(), 1);
    EXPECT_EQ(companies->getNumEnemyExecGuards(), 1);
    EXPECT_EQ(companies->getNumAvailEnemyDepts(0), 1);
    EXPECT_EQ(companies->getNumAvailEnemyDepts(6), 0);
    EXPECT_EQ(companies->getNumAvailEnemyDepts(8), 1);
    EXPECT_EQ(companies->getNumAvailEnemyDepts(7), 0);  // not visible
    EXPECT_TRUE(companies->anyAvailEnemyDepts());
    // Type 8 is the last valid index; one past either end throws instead of counting as zero.
    EXPECT_THROW(companies->getNumDepts(9), platform::IndexOutOfBoundsException);
    EXPECT_THROW(companies->getNumAvailEnemyDepts(-1), platform::IndexOutOfBoundsException);

    companies->addCompany(company(24, 0, 16, 9, {0, 1, 2, 3}))->setNewDept(4);
    companies->computeCounts();
    EXPECT_TRUE(companies->canBuildAnyDepts());
}

TEST_F(CompanyLayerTest, DepartmentCostsWithTheExecutivesDiscount) {
    vrk::ge::Corporation* corp = state().getCorp(0);
    ThriftyExecutive exec;
    companies->addCompany(company(20, 0, 9, 9, {0, 1}));
    const auto affordable = [&](int32_t type, int32_t budget) {
        // Solves for the cash that leaves exactly the budget to spend, as cash + debt limit -
        // outlay. With a budget of 900, a limit of 500 and an outlay of 200 the cash is 600, and
        // 600 + 500 - 200 is 900 again.
        corp->setCash(budget - corp->getMaxDebt() + corp->getOutlay());
        return companies->canBuildDept(type, &exec, corp);
    };
    struct Case {
        const char* name;
        int32_t type, cost;
    };
    // The costs already include the discount, so 2400 means 2500 before it. The company has types
    // 0 and 1, which makes type 1 "another" and the rest a first one.
    for (const Case& k : {Case{"first research", 2, 2400}, Case{"first administration", 3, 1900},
                          Case{"first acquisitions", 5, 1400}, Case{"another marketing", 1, 900},
                          Case{"first legal", 6, 2400}}) {
        EXPECT_TRUE(affordable(k.type, k.cost)) << k.name;
        // Having exactly the cost is enough, and one less is not.
        EXPECT_FALSE(affordable(k.type, k.cost - 1)) << k.name;
    }
    EXPECT_FALSE(companies->canBuildDept(1, &exec, nullptr));
    // A rival's company never counts.
    companies->clearBuildings();
    companies->addCompany(company(21, 1, 12, 9, {0}));
    // The budget is far above the cost here; what is missing is an own building that could take
    // the department.
    EXPECT_FALSE(affordable(1, 100000));
}

TEST_F(CompanyLayerTest, ResetReplaysTheNewCompanyRecordOnceAndDropsGhosts) {
    Company* c = company(20, 1, 9, 9, {0, 1});
    auto b = companies->addCompany(c);
    b->setNewDept(2);
    companies->createBuilding(12, 9, c);
    const int32_t round = Mgr::getPhaseMgr()->getCurrentRound();
    auto older = record(vrk::ge::OrderConstants::BUILD_NEW_COMPANY, HistoryObject::ACTIVE);
    auto newer = record(vrk::ge::OrderConstants::BUILD_NEW_COMPANY, HistoryObject::ACTIVE);
    for (auto& h : {older, newer}) {
        // Both records are dated to the round before the current one, the one whose results a
        // reset shows again.
        h->mRound = static_cast<int16_t>(round - 1);
        // A marker: a replayed record has its value set to -1, so 42 means it has not been
        // replayed yet.
        h->mValue = 42;
        c->getHistory()->addHistory(h);
    }

    companies->resetBuildings();
    EXPECT_EQ(companies->getComponentCount(), 1);
    // The reset also forgets the ordered department, leaving -1 in its place, and takes the ghost
    // away.
    EXPECT_EQ(b->getNewDepts()[0], -1);
    EXPECT_EQ(newer->mValue, -1);
    // One reset replays one record, beginning with the one added last.
    EXPECT_EQ(older->mValue, 42);
    EXPECT_EQ(b->getActiveCount(), 1);
    // Empties the queue, so the next count can come only from the resets that follow.
    b->clearActiveAnimations();
    companies->resetBuildings();  // the older record, once
    companies->resetBuildings();
    EXPECT_EQ(older->mValue, -1);
    // The second reset used up the older record, and the third found none left, so the count is
    // not two.
    EXPECT_EQ(b->getActiveCount(), 1);
}

TEST_F(CompanyLayerTest, ClearBuildingsEndsEveryRegistration) {
    Company* hq = company(20, 0, 9, 9, {0});
    makeHQ(hq);
    hq->setLockdown(true);  // a standing effect keeps the building listening to frames
    auto b = companies->addCompany(hq);
    Building* raw = b.get();
    ASSERT_TRUE(Mgr::getClockMgr()->isRegistered(raw));
    ASSERT_TRUE(listening(raw));
    // The layer also remembers the building under the mouse, so clearing has to forget that one
    // along with the children.
    b->notifySelectedObject(true, Building::SO_MOUSE_TARGET);

    // The test still holds b, so the building is not destroyed here and the clearing itself must
    // end each registration.
    companies->clearBuildings();
    EXPECT_EQ(companies->getComponentCount(), 0);
    EXPECT_EQ(hq->countObservers(), 0);
    EXPECT_FALSE(Mgr::getClockMgr()->isRegistered(raw));
    EXPECT_FALSE(listening(raw));
    test::RecordingVRK2D g;
    g.clip(0, 0, 800, 600);
    g.clear();
    companies->drawBody(g);
    EXPECT_TRUE(g.calls().empty());  // the mouse building is gone too
    // Sorting must cope with a layer that has no buildings left.
    companies->updateDrawingOrder();
}

TEST_F(CompanyLayerTest, SavedLayerLoadsWholeOrNotAtAll) {
    // An empty layer is saved as its building count alone, four bytes of zero.
    EXPECT_EQ(savedRecord(*companies), (Bytes{0, 0, 0, 0}));
    auto empty = std::make_shared<CompanyLayer>();
    empty->init();
    // Loading must put the shown layer back to 0, so the test starts from another value.
    empty->setValue(3);
    ASSERT_TRUE(loadRecord(*empty, Bytes{0, 0, 0, 0}));
    EXPECT_EQ(empty->getComponentCount(), 0);
    EXPECT_EQ(empty->getValue(), 0);

    Company* a = company(20, 1, 9, 9, {0, 1});
    Company* b = company(21, 2, 12, 9, {0});
    companies->addCompany(a)->update(record(1, HistoryObject::PENDING));
    companies->addCompany(b);
    const Bytes whole = savedRecord(*companies);

    auto copy = std::make_shared<CompanyLayer>();
    copy->init();
    ASSERT_TRUE(loadRecord(*copy, whole));
    ASSERT_EQ(copy->getComponentCount(), 2);
    EXPECT_NE(copy->getBuilding(a), nullptr);
    EXPECT_EQ(copy->getBuilding(a)->getPendingCount(), 1);
    EXPECT_EQ(savedRecord(*copy), whole);

    // A bad record leaves the layer as it was, with its old buildings still observing.
    Bytes cut = whole;
    // Taking 20 bytes off the end leaves the count of two in place but cuts the data short.
    cut.resize(whole.size() - 20);
    Bytes huge = whole;
    // Turns the count from 2 into 0x01000002, about 16.8 million buildings, far more than the
    // bytes can hold.
    huge[0] = 0x01;
    // The last case is too short even for the four-byte count.
    for (const Bytes& bad : {cut, huge, Bytes{0, 0}}) {
        EXPECT_FALSE(loadRecord(*copy, bad));
        EXPECT_EQ(copy->getComponentCount(), 2);
        // Equal bytes show that the old buildings are whole, queues included, and that nothing of
        // the bad record was mixed in.
        EXPECT_EQ(savedRecord(*copy), whole);
    }
    EXPECT_EQ(a->countObservers(), 2);  // this layer's building and the copy's
}
