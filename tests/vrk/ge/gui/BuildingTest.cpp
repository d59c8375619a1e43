/*
 * Checks a single building: what it derives from its company, the slot states and event flags it
 * keeps itself, where it registers, and its saved form. A test usually prepares the company first
 * and then binds a building to it, because headquarters and lockdown decide which registrations
 * the building takes. The last tests write a building to bytes and load them into a fresh one;
 * comparing a second save with the first covers fields that have no check of their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

using namespace boardtest;
using vrk::ge::gui::QLZAnimSequence;

namespace {

using Bytes = std::vector<uint8_t>;

// Gives the chief a fixed name, so the help line can be compared as a whole string.
struct NamedExecutive : vrk::ge::Executive {
    const std::string& getName() const override { return name; }
    std::string name = "Ada";
};

class BuildingTest : public BoardFixture {
protected:
    static Bytes save(Building& b) {
        vrk::ge::io::UnsyncByteArrayOutputStream sink;
        vrk::ge::io::VRKDataOutputStream out(sink);
        b.saveGameState(out);
        return sink.toByteArray();
    }
    // Returns what loadGameState() returns and, if asked, how many bytes it left unread. The log
    // is captured because some tests load bad records on purpose.
    static bool load(Building& b, const Bytes& bytes, int64_t* left = nullptr) {
        vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
        vrk::ge::io::VRKDataInputStream in(source);
        iotest::LogCapture quiet;
        const bool ok = b.loadGameState(in);
        if (left) *left = in.remaining();
        return ok;
    }
    // A building bound to no company, as a target for load(). It joins the layer and the fixture's
    // list like the others.
    std::shared_ptr<Building> fresh() {
        auto b = std::make_shared<Building>();
        EXPECT_TRUE(b->init());
        layer->add(b);
        buildings.push_back(b);
        return b;
    }
    static bool listening(const std::shared_ptr<Building>& b) {
        for (auto& l : Mgr::getUIMgr()->getFrameListeners())
            if (l.get() == b.get()) return true;
        return false;
    }
};

}  // namespace

TEST_F(BuildingTest, CelFollowsTheDepartmentsAndEffectsNeedDepartments) {
    // Indexed by the number of departments. Each pair shares a cel, (n - 1) / 2: 3 and 4 give 1, 5
    // and 6 give 2. An empty company is a case of its own and gives -1.
    const std::vector<int32_t> cels = {-1, 0, 0, 1, 1, 2, 2};
    for (int32_t n = 0; n <= 6; ++n) {
        Company* c = company(10 + n, 1, 5, 5, std::vector<int32_t>(static_cast<size_t>(n), 0));
        // The company with no departments gets a firewall too, so a missing effect at n = 0 comes
        // from the lack of departments.
        c->addFirewall(std::make_shared<vrk::ge::Firewall>());
        auto b = building(c);
        EXPECT_EQ(b->getState(), cels[static_cast<size_t>(n)]) << n;
        EXPECT_EQ(b->getSpecificAnim(Building::ANIM_FIREWALL) != nullptr, n > 0) << n;
        EXPECT_EQ(b->getEventFlags()[3], n > 0) << n;
    }
    // The picture is the owner's skin; the building stands on its square's top-left point.
    state().setSkin(1, 4);
    Company* c = company(30, 1, 5, 6, {0});
    auto b = building(c);
    ASSERT_NE(b->getViewable(), nullptr);
    // Picture ids start at 128 and the skin is added, so skin 4 gives 132.
    EXPECT_EQ(dynamic_cast<vrk::ge::gui::VRKImage*>(b->getViewable())->getImageID(), 128 + 4);
    const auto p = vrk::ge::gui::BoardLink::getScreenCoordinates(5, 6);
    EXPECT_EQ(b->getX(), p.x);
    // The building starts 40 above its square's point and the base lies 40 below that point, 80 in
    // total. The base is also 30 in from the left edge.
    EXPECT_EQ(b->getY(), p.y - 40);
    EXPECT_EQ(b->getBaseX(), p.x + 30);
    EXPECT_EQ(b->getBaseY(), p.y + 40);
}

TEST_F(BuildingTest, SkinsOutOfRangeGiveNoPicture) {
    Company* c = company(10, 9, 5, 5, {0});  // an owner index beyond the skins
    auto b = building(c);
    EXPECT_EQ(b->getViewable(), nullptr);
    // The current sound is shared by all buildings, hence the call on the class. An owner without
    // a skin must leave it null.
    b->setCurrentSound();
    EXPECT_EQ(Building::getCurrentSound(), nullptr);
}

TEST_F(BuildingTest, CanAddNewDeptTable) {
    struct Case {
        const char* name;
        std::vector<int32_t> built, ordered;
        int32_t type, expected;
    };
    // Type 3 is administration, of which a company may have one, built or ordered. The limit of
    // six departments also counts both kinds: four built and two ordered leave no room, whatever
    // the new type is.
    for (const Case& k : {
             Case{"room", {0}, {}, 3, Building::CAN_ADD_DEPT},
             Case{"admin ordered", {0}, {3}, 3, Building::TWO_ADMINS_ERROR},
             Case{"admin built", {3}, {}, 3, Building::TWO_ADMINS_ERROR},
             Case{"four built, two ordered", {0, 1, 2, 4}, {5, 6}, 7, Building::TOO_MANY_DEPTS},
             Case{"four built, two ordered, admin", {0, 1, 2, 4}, {5, 6}, 3, Building::TOO_MANY_DEPTS},
             Case{"six built", {0, 1, 2, 4, 5, 6}, {}, 7, Building::TOO_MANY_DEPTS},
         }) {
        // Counts on across the cases, so each company gets an id of its own, beginning with 101.
        static int32_t id = 100;
        auto b = building(company(++id, 0, 3, 3, k.built));
        // Ordered departments are kept by the building and not by the company, so canAddNewDept()
        // has to add up both sources.
        for (int32_t t : k.ordered) b->setNewDept(t);
        EXPECT_EQ(b->canAddNewDept(k.type), k.expected) << k.name;
    }
}

TEST_F(BuildingTest, ComputerCoreRuleAndPlanChanges) {
    // Slots 0, 2 and 3 hold type 8, the computer core, and slot 1 holds type 0.
    auto b = building(company(10, 0, 3, 3, {8, 0, 8, 8}));
    b->setDeptState(2, Building::DS_USED);
    // Planning core slot 0 also plans slot 3, the other free core. Slot 2 is already used and
    // stays so, and slot 1 is of another type and stays available.
    b->setDeptState(0, Building::DS_MIGHT_BE_USED, 0);
    EXPECT_EQ(b->getDeptState(0), Building::DS_MIGHT_BE_USED);
    EXPECT_EQ(b->getDeptState(1), Building::DS_AVAILABLE);
    EXPECT_EQ(b->getDeptState(2), Building::DS_USED);
    EXPECT_EQ(b->getDeptState(3), Building::DS_MIGHT_BE_USED);
    // The colour follows the slot state: 2 for planned, 0 for used, 26 for available.
    EXPECT_EQ(b->getDeptColor(0), vrk::ge::id::GameColor::get(2));
    EXPECT_EQ(b->getDeptColor(2), vrk::ge::id::GameColor::get(0));
    EXPECT_EQ(b->getDeptColor(1), vrk::ge::id::GameColor::get(26));

    // Confirming makes every planned and downsized slot used; dropping frees the rest.
    b->setDownsizeDept(1, true);
    b->changeMightBeUsed(false);
    // Slots 0 and 3 were planned, slot 1 was marked for downsizing and slot 2 was used before. The
    // downsizing mark outlives the confirmation.
    for (int32_t s : {0, 1, 2, 3}) EXPECT_EQ(b->getDeptState(s), Building::DS_USED) << s;
    EXPECT_TRUE(b->isDeptBeingDownsized(1));
    b->setDeptState(0, Building::DS_MIGHT_BE_USED);
    b->setDownsizeDept(4, true);
    b->changeMightBeUsed(true);
    // Slot 0 was used before it was planned again, yet dropping the plan makes it available; the
    // earlier state is not restored. Slot 1 was not planned, so it stays used.
    EXPECT_EQ(b->getDeptState(0), Building::DS_AVAILABLE);
    EXPECT_EQ(b->getDeptState(1), Building::DS_USED);
    EXPECT_FALSE(b->isDeptBeingDownsized(4));

    // Slots outside the six are refused.
    iotest::LogCapture quiet;
    b->setDeptState(6, Building::DS_USED);
    b->setDeptState(-1, Building::DS_MIGHT_BE_USED, 0);
    // Reading a slot outside the range gives the plain defaults, available and not used, instead
    // of failing.
    EXPECT_EQ(b->getDeptState(6), Building::DS_AVAILABLE);
    EXPECT_FALSE(b->isDeptUsed(9));
}

TEST_F(BuildingTest, AnEnemyCompanyIsUsedOnlyWhenInactive) {
    Company* enemy = company(10, 1, 3, 3, {0, 1});
    auto b = building(enemy);
    // For a rival's company neither the slot state, the downsizing mark nor the company's own used
    // flag counts; the answer is the company's isDeptInactive().
    b->setDeptState(0, Building::DS_USED);
    b->setDownsizeDept(0, true);
    enemy->setDeptUsed(0, true);
    EXPECT_FALSE(b->isDeptUsed(0));
    EXPECT_EQ(b->isDeptUsed(1), enemy->isDeptInactive(1));

    Company* mine = company(11, 0, 4, 4, {0, 1});
    auto m = building(mine);
    EXPECT_FALSE(m->isDeptUsed(1));
    // For an own company a downsizing mark is enough to make slot 1 used, and so is the company's
    // used flag for slot 0 below.
    m->setDownsizeDept(1, true);
    EXPECT_TRUE(m->isDeptUsed(1));
    mine->setDeptUsed(0, true);
    EXPECT_TRUE(m->isDeptUsed(0));
}

TEST_F(BuildingTest, TwoClearsLeaveBothBanksClearAndTheFirstCurrent) {
    Company* c = company(10, 0, 3, 3, {0});
    c->setLockdown(true);
    auto b = building(c);
    EXPECT_TRUE(b->getEventFlags()[2]);
    b->clearEventFlags();
    // The flags live in two banks, and each clear moves to the other one: index 1 now, back to 0
    // after the second call.
    EXPECT_EQ(b->getEventFlagsIndex(), 1);
    b->update(record(0, HistoryObject::ACTIVE, 1));
    EXPECT_TRUE(b->getEventFlags()[1]);
    b->clearEventFlags();
    EXPECT_EQ(b->getEventFlagsIndex(), 0);
    // Flag 2 is gone although the company is still in lockdown, so clearing does not read the
    // company again.
    EXPECT_EQ(b->getEventFlags(), (std::array<bool, 4>{}));
    b->clearEventFlags();
    // A third clear checks the bank in which flag 1 was set above.
    EXPECT_EQ(b->getEventFlags(), (std::array<bool, 4>{}));
}

TEST_F(BuildingTest, HeadquartersPulseSkippedBetweenLayersAndDuringPlacement) {
    Company* c = company(10, 0, 4, 4, {0});
    makeHQ(c);
    // The pulse shows on the square under the building, so the test reads this tile's sequence and
    // not the building.
    BoardTile* t = tile(4, 4, 0, 0, {1, 3});
    auto b = building(c);
    EXPECT_TRUE(b->isMyHQ());
    EXPECT_TRUE(Mgr::getClockMgr()->isRegistered(b.get()));

    // The value 4 stands for a moment between two layers, when animate() must leave the tile idle.
    layer->setValue(4);
    b->animate(0);
    EXPECT_EQ(t->getSequence(), BoardTile::IDLE);
    layer->setValue(0);
    {
        iotest::LogCapture quiet;
        // The pulse is held back in phase 1014 and runs in 1015, with the layer back at 0 both
        // times, so the phase alone makes the difference.
        Mgr::getPhaseMgr()->setPhase(1014);
    }
    b->animate(0);
    EXPECT_EQ(t->getSequence(), BoardTile::IDLE);
    {
        iotest::LogCapture quiet;
        Mgr::getPhaseMgr()->setPhase(1015);
    }
    b->animate(0);
    EXPECT_EQ(t->getSequence(), BoardTile::OUTGOING);

    // An enemy's headquarters and a move destination never pulse.
    Company* enemy = company(11, 1, 6, 6, {0});
    makeHQ(enemy);
    EXPECT_FALSE(Mgr::getClockMgr()->isRegistered(building(enemy).get()));
    auto dest = building(c, Building::MOVED_DESTINATION);
    EXPECT_FALSE(Mgr::getClockMgr()->isRegistered(dest.get()));
    // Two buildings now show this company, but the move destination does not observe it.
    EXPECT_EQ(c->countObservers(), 1);
}

TEST_F(BuildingTest, RegistrationsEndOnRebindRemovalAndFree) {
    Company* hq = company(10, 0, 4, 4, {0});
    makeHQ(hq);
    hq->setLockdown(true);  // a standing effect: the building listens to frames
    Company* other = company(11, 1, 6, 6, {0});
    auto b = building(hq);
    ASSERT_TRUE(Mgr::getClockMgr()->isRegistered(b.get()));
    ASSERT_TRUE(listening(b));
    EXPECT_EQ(hq->countObservers(), 1);

    // Rebinding has to leave the old company and the clock. The new company is no headquarters, so
    // the clock registration is not taken up again.
    b->setCompany(other);
    EXPECT_EQ(hq->countObservers(), 0);
    EXPECT_EQ(other->countObservers(), 1);
    EXPECT_FALSE(Mgr::getClockMgr()->isRegistered(b.get()));

    // The company asks for the building's removal.
    Building* raw = b.get();
    // The value reaches the building through its observer link, and in answer it gives up that
    // link and its place in the layer.
    other->updateObservers(platform::Value("remove"));
    EXPECT_EQ(other->countObservers(), 0);
    EXPECT_FALSE(listening(b));
    EXPECT_EQ(layer->getComponents().size(), 0u);

    auto c = building(hq);
    ASSERT_EQ(hq->countObservers(), 1);
    ASSERT_TRUE(Mgr::getClockMgr()->isRegistered(c.get()));
    // Kept as an address to compare with; it is not followed once the building has been freed.
    Building* gone = c.get();
    // The layer, the fixture's list and c each hold the building. All three let go, so it is
    // destroyed, and by then its registrations must have ended.
    layer->remove(c.get());
    buildings.clear();
    c.reset();
    EXPECT_EQ(hq->countObservers(), 0);
    EXPECT_FALSE(Mgr::getClockMgr()->isRegistered(gone));
    (void)raw;
}

TEST_F(BuildingTest, HelpLineNamesCorporationCompanyAndChief) {
    Company* c = company(10, 0, 4, 4, {0});
    makeHQ(c);
    NamedExecutive ada;
    c->addExecutive(&ada);
    auto b = building(c);
    b->notifySelectedObject(true, Building::SO_MOUSE_TARGET);
    // At a headquarters the chief's name follows "s33 "; at any other company, as below, the name
    // stands alone.
    EXPECT_EQ(screen.help, state().getCorpName(0) + ", " + c->getName() + ", s33 Ada");
    EXPECT_EQ(layer->mouse, b.get());
    b->notifySelectedObject(false, Building::SO_MOUSE_TARGET);
    EXPECT_EQ(screen.help, "");
    EXPECT_EQ(layer->mouse, nullptr);

    c->setHQ(false);
    c->setName("Co10", 1);
    b->notifySelectedObject(true, Building::SO_MOUSE_TARGET);
    EXPECT_EQ(screen.help, state().getCorpName(0) + ", Co10, Ada");
    // Without a chief the third part goes together with its comma.
    c->removeExecutive();
    b->notifySelectedObject(true, Building::SO_MOUSE_TARGET);
    EXPECT_EQ(screen.help, state().getCorpName(0) + ", Co10");
    // A building without company empties the line, so the text of the building before it does not
    // linger.
    building(nullptr)->notifySelectedObject(true, Building::SO_MOUSE_TARGET);
    EXPECT_EQ(screen.help, "");
}

TEST_F(BuildingTest, RecordsRoundTripByteIdentical) {
    Company* c = company(10, 1, 4, 4, {0, 1, 2});
    c->setBeingSued(true);
    auto b = building(c);
    // The active record has to come first: an active record after the two pending ones would empty
    // their queue and leave nothing of it to save.
    auto active = record(3, HistoryObject::ACTIVE, 0, 0, 2);
    b->update(active);
    b->update(record(1, HistoryObject::PENDING));
    b->update(record(2, HistoryObject::PENDING));
    b->setNewDept(4);
    b->setDeptState(1, Building::DS_MIGHT_BE_USED);
    b->setDownsizeDept(2, true);
    b->setSuingThisTurn(true);
    // Moves the flag index to 1, so the saved index differs from that of a new building.
    b->clearEventFlags();
    b->setID("B10");
    ASSERT_EQ(b->getPendingCount(), 2);
    ASSERT_EQ(b->getActiveCount(), 1);

    const Bytes first = save(*b);
    auto copy = fresh();
    ASSERT_TRUE(load(*copy, first));
    // The record holds the company's id, and loading finds the same company object through it.
    EXPECT_EQ(copy->getCompany(), c);
    EXPECT_EQ(copy->getPendingCount(), 2);
    EXPECT_EQ(copy->getActiveCount(), 1);
    EXPECT_TRUE(copy->isSuingThisTurn());
    EXPECT_EQ(save(*copy), first);

    // A move destination stays unobserved; a building without company saves id -1.
    auto dest = building(c, Building::MOVED_DESTINATION);
    // Counted after dest was made, so a rise could come from the loaded copy alone.
    const int observers = c->countObservers();
    auto destCopy = fresh();
    ASSERT_TRUE(load(*destCopy, save(*dest)));
    EXPECT_TRUE(destCopy->isMovedDestination());
    EXPECT_EQ(c->countObservers(), observers);
    auto none = fresh();
    const Bytes empty = save(*none);
    auto noneCopy = fresh();
    ASSERT_TRUE(load(*noneCopy, empty));
    EXPECT_EQ(noneCopy->getCompany(), nullptr);
    EXPECT_EQ(save(*noneCopy), empty);
}

TEST_F(BuildingTest, OldRecordsLeaveTheLawsuitFlagUnread) {
    auto b = building(company(10, 1, 4, 4, {0}));
    b->setSuingThisTurn(true);
    const Bytes bytes = save(*b);
    // Set after saving, so the bytes still contain the flag. Under this version the reader stops
    // before it, which leaves the last byte over.
    Mgr::getSessionMgr()->putParameter("version", int32_t{19981012});
    auto copy = fresh();
    int64_t left = -1;
    ASSERT_TRUE(load(*copy, bytes, &left));
    EXPECT_FALSE(copy->isSuingThisTurn());
    EXPECT_EQ(left, 1);
}

TEST_F(BuildingTest, BadRecordsAreRefusedWhole) {
    company(10, 1, 4, 4, {0});
    auto b = building(companies.back().get());
    b->update(record(1, HistoryObject::PENDING));
    const Bytes good = save(*b);
    // Offsets: a missing ID takes two bytes, so the company id is at 20, the first ordered
    // department at 25, the first slot state at 49, the bank index at 62 and the pending
    // count at 71.
    struct Case {
        const char* name;
        // Where the bytes are written over the good record or, when truncating, the length that is
        // kept.
        size_t at;
        std::vector<uint8_t> bytes;
        bool truncate;
    };
    std::vector<Case> cases = {
        {"cut in the middle", 30, {}, true},
        {"cut in a record", good.size() - 10, {}, true},
        {"id of no company", 20, {0, 0, 0x7f, 0}, false},
        {"id of a square", 20, {0, 0, 0, 0}, false},
        {"bank index 2", 62, {2}, false},
        {"pending count beyond the bytes", 71, {0, 0x10, 0, 0}, false},
        {"negative count", 71, {0xff, 0xff, 0xff, 0xff}, false},
        {"slot state 7", 49, {7}, false},
        {"department type 9", 25, {0, 0, 0, 9}, false},
    };
    // A square has a valid id in the same id space, but it is no company. The pointer stays in
    // scope so that the id still exists while the records are loaded.
    auto world = std::make_shared<Tile>();
    world->init();
    const uint32_t squareId = static_cast<uint32_t>(world->getID());
    // Replaces the four zeros of "id of a square" with the real id, highest byte first: an id of
    // 258 becomes 0, 0, 1, 2.
    cases[3].bytes = {uint8_t(squareId >> 24), uint8_t(squareId >> 16), uint8_t(squareId >> 8), uint8_t(squareId)};
    for (const Case& k : cases) {
        Bytes bad = good;
        if (k.truncate) bad.resize(k.at);
        else std::copy(k.bytes.begin(), k.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(k.at));
        auto target = fresh();
        EXPECT_FALSE(load(*target, bad)) << k.name;
        EXPECT_EQ(target->getCompany(), nullptr) << k.name;
        EXPECT_EQ(target->getPendingCount(), 0) << k.name;
        // The refused target must save exactly like an untouched building, so nothing read before
        // the error may stick.
        EXPECT_EQ(save(*target), save(*fresh())) << k.name;
    }
}
