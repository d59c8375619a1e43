/*
 * Tests the registry that gives game objects their ids and finds them again, up to saving and
 * loading the whole table. What it does depends on the local seat and on each object's survival
 * flag. Objects that leave the table are still held by the registry, because plain pointers may
 * lead to them, until the world is replaced. A save records links between objects as ids; a read
 * builds new objects and then resolves those ids, and an unresolved link keeps the old world
 * alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "support/Bytes.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Player.h"

using iotest::LogCapture;
using vrk::ge::GameObjectImpl;
using vrk::ge::GameObjMgr;
using vrk::ge::Player;
using worldtest::Bytes;
using worldtest::Linked;

namespace {

class GameObjMgrTest : public worldtest::LinkedRegistryFixture {
protected:
    template <class T = Linked>
    std::shared_ptr<T> made() {
        // Objects go into kept so that raw pointers in a test stay valid after a reset or a read.
        // A test about lifetimes must not use this helper, since kept would stop its objects from
        // expiring.
        auto o = std::make_shared<T>();
        kept.push_back(o);
        return o;
    }
    Bytes save() {
        bool failed = false;
        Bytes b = bytesOf([](auto& out) { registry().write(out); }, &failed);
        EXPECT_FALSE(failed);
        return b;
    }
    std::vector<std::shared_ptr<GameObjectImpl>> kept;
};

TEST_F(GameObjMgrTest, EachMachineHandsOutIdsInItsPlayersBlock) {
    struct Case {
        int32_t seat;
        std::vector<int32_t> ids;
    };
    // An id is the seat times the block size plus the counter: with blocks of 5000, seat 2 starts
    // at 10000 and seat 5 at 25000. The reset in the loop starts the counter again at 0.
    const Case cases[] = {{0, {0, 1, 2}}, {2, {10000, 10001}}, {5, {25000, 25001}}};
    for (const Case& c : cases) {
        setLocalSeat(c.seat);
        registry().reset();
        for (int32_t expected : c.ids) {
            auto o = made();
            EXPECT_EQ(registry().addObject(o.get()), expected) << "seat " << c.seat;
            EXPECT_EQ(o->getID(), expected);
            EXPECT_EQ(registry().getObject(expected), o.get());
        }
    }
}

TEST_F(GameObjMgrTest, InitRegistersAndConstructionDoesNot) {
    auto player = made<Player>();
    EXPECT_EQ(player->getID(), -1);
    EXPECT_EQ(registry().size(), 0);
    player->init();
    EXPECT_EQ(player->getID(), 0);
    EXPECT_EQ(registry().getObjectAs<Player>(0), player.get());
    // The class matters only once an object is found: a wrong one throws, while an id that names
    // nothing gives null whatever class is asked for.
    EXPECT_THROW(registry().getObjectAs<Linked>(0), platform::ClassCastException);
    EXPECT_EQ(registry().getObjectAs<Linked>(99), nullptr);
}

TEST_F(GameObjMgrTest, AddingNothingFailsButUsesUpAnId) {
    EXPECT_EQ(registry().addObject(made().get()), 0);
    LogCapture log;
    EXPECT_EQ(registry().addObject(nullptr), GameObjMgr::ERROR_CODE);
    EXPECT_EQ(registry().addObject(made().get()), 2);
    EXPECT_EQ(log.count("Error in addObject: object is NULL"), 1);
}

// What every machine makes alike takes the shared sequence's ids, whatever this machine's seat:
// on from SHARED_ID_BASE, past the ids that registered objects hold, used up by a failed
// registering too, started again by a reset, and kept by the registry's record.
TEST_F(GameObjMgrTest, TheSharedSequenceIsTheSameOnEveryMachine) {
    constexpr int32_t BASE = GameObjMgr::SHARED_ID_BASE;
    for (int32_t seat : {0, 3}) {
        SCOPED_TRACE(seat);
        setLocalSeat(seat);
        registry().reset();
        // With BASE + 1 taken by hand, the first shared id is BASE; the null object skips to BASE
        // + 2 and wastes it, and the next object gets BASE + 3. The counter then stands at 4, the
        // skipped id included.
        registry().addObject(made().get(), BASE + 1);
        std::vector<int32_t> ids;
        ids.push_back(registry().addSharedObject(made().get()));
        {
            LogCapture quiet;
            ids.push_back(registry().addSharedObject(nullptr));
        }
        ids.push_back(registry().addSharedObject(made().get()));
        EXPECT_EQ(ids, (std::vector<int32_t>{BASE, GameObjMgr::ERROR_CODE, BASE + 3}));
        EXPECT_EQ(registry().getSharedIDCounter(), 4);
        EXPECT_EQ(registry().addObject(made().get()), GameObjMgr::PLYR_RANGE_SIZE * seat);
    }
    const Bytes saved = save();
    registry().reset();
    EXPECT_EQ(registry().getSharedIDCounter(), 0);
    ASSERT_TRUE(readFrom(saved, [](auto& in) { registry().read(in); }));
    EXPECT_EQ(registry().getSharedIDCounter(), 4);
    EXPECT_EQ(registry().addSharedObject(made().get()), BASE + 4);
}

TEST_F(GameObjMgrTest, TakenIdsRefusedReplacementOnlyBySameClass) {
    auto first = made(), second = made();
    auto player = made<Player>();
    ASSERT_EQ(registry().addObject(first.get(), 7), 7);
    {
        LogCapture log;
        EXPECT_EQ(registry().addObject(second.get(), 7), -1);
        EXPECT_EQ(log.count("Error in addObject: id 7 already exists"), 1);
    }
    EXPECT_EQ(second->getID(), -1);
    EXPECT_EQ(registry().getObject(7), first.get());

    EXPECT_EQ(registry().replaceObject(second.get(), 7), 7);
    EXPECT_EQ(registry().getObject(7), second.get());
    EXPECT_EQ(second->getID(), 7);
    EXPECT_EQ(first->getID(), 7);  // the replaced object keeps its id

    {
        LogCapture log;
        // Without an id argument replaceObject() goes by the object's own id, here set by hand to
        // 7. The class check then refuses the player; Linked reports itself as vrk.ge.Connection,
        // hence that name in the message.
        player->setID(7);
        EXPECT_EQ(registry().replaceObject(player.get()), -1);
        EXPECT_EQ(log.count("Error in addObject: id 7 holds a vrk.ge.Connection, which a vrk.ge.Player cannot replace"), 1);
    }
    EXPECT_EQ(registry().getObject(7), second.get());

    // No id yet: a fresh one. An id changed after registering: found under both.
    auto fresh = made();
    // Explicit ids do not move the counter, so despite the entry at 7 the first id drawn is 0.
    EXPECT_EQ(registry().replaceObject(fresh.get()), 0);
    auto moved = made();
    ASSERT_EQ(registry().addObject(moved.get(), 8), 8);
    moved->setID(12);
    // This registers the object under its present id 12 and leaves the older entry at 8 in place,
    // so one object has two entries.
    EXPECT_EQ(registry().replaceObject(moved.get()), 12);
    EXPECT_EQ(registry().getObject(8), moved.get());
    EXPECT_EQ(registry().getObject(12), moved.get());
}

TEST_F(GameObjMgrTest, RemovalLeavesTheObjectItsId) {
    auto o = made();
    const int32_t id = registry().addObject(o.get());
    // Removal does not reset an object's id, so the id is no proof of being registered; only a
    // lookup tells. Removing the same id twice reports an error.
    EXPECT_EQ(registry().removeObject(id), GameObjMgr::SUCCESS_CODE);
    EXPECT_EQ(registry().removeObject(id), GameObjMgr::ERROR_CODE);
    EXPECT_EQ(registry().getObject(id), nullptr);
    EXPECT_EQ(o->getID(), id);
    EXPECT_EQ(registry().getObject(platform::Value("x")), nullptr);
}

TEST_F(GameObjMgrTest, AfterResetNewIdsStayClearOfScatteredSurvivors) {
    std::vector<std::shared_ptr<Linked>> all;
    for (int i = 0; i < 10; ++i) {
        all.push_back(made());
        registry().addObject(all.back().get());
    }
    auto far = made();
    far->mSurvives = true;
    registry().addObject(far.get(), 40);
    for (int id : {1, 4, 5, 9}) all[static_cast<size_t>(id)]->mSurvives = true;

    registry().reset();
    // The counter restarts at 5, equal to the number of survivors, and not past the highest id.
    // From there 5 and 9 are taken, so six new objects get 6, 7, 8, 10, 11 and 12.
    EXPECT_EQ(registry().getObjIDCounter(), 5);
    EXPECT_EQ(registry().size(), 5);
    for (int id : {1, 4, 5, 9, 40}) EXPECT_NE(registry().getObject(id), nullptr) << id;
    EXPECT_EQ(registry().getObject(0), nullptr);

    std::vector<int32_t> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(registry().addObject(made().get()));
    EXPECT_EQ(ids, (std::vector<int32_t>{6, 7, 8, 10, 11, 12}));
    EXPECT_EQ(registry().size(), 11);
    EXPECT_EQ(registry().getObject(9), all[9].get());
}

TEST_F(GameObjMgrTest, ObjectsThatLeftTheTableLiveUntilTheWorldIsReplaced) {
    // These are made without the fixture's helper, so that once the local pointers are reset the
    // registry alone decides how long they live.
    auto survivor = std::make_shared<Linked>();
    survivor->mSurvives = true;
    auto removed = std::make_shared<Linked>(), replaced = std::make_shared<Linked>(),
         dropped = std::make_shared<Linked>(), replacement = std::make_shared<Linked>();
    for (auto* o : {survivor.get(), removed.get(), replaced.get(), dropped.get()}) registry().addObject(o);
    // Plain links from the survivor to objects that leave the table, each in its own way.
    survivor->mFriends = {removed.get(), replaced.get(), dropped.get()};
    // One object leaves by removal and one by replacement; dropped goes with the first reset
    // below, and so does replacement, as neither is marked to survive.
    registry().removeObject(removed->getID());
    registry().replaceObject(replacement.get(), replaced->getID());
    const std::weak_ptr<Linked> left[] = {removed, replaced, dropped, replacement};
    removed.reset(), replaced.reset(), dropped.reset(), replacement.reset();

    for (int i = 0; i < 3; ++i) registry().reset();
    for (const auto& w : left) EXPECT_FALSE(w.expired());
    int32_t sum = 0;
    for (const Linked* o : survivor->mFriends) sum += o->mValue;  // read through every link
    EXPECT_EQ(sum, 0);

    auto fresh = std::make_shared<Linked>();
    const int32_t freshId = registry().addObject(fresh.get());
    const std::weak_ptr<Linked> registered = fresh;
    fresh.reset();
    // The survivor's plain links are cleared first, because worldReplaced() frees what left the
    // table and they would dangle. Objects still in the table, fresh among them, stay.
    survivor->mFriends.clear();
    registry().worldReplaced();
    for (const auto& w : left) EXPECT_TRUE(w.expired());
    EXPECT_FALSE(registered.expired());
    EXPECT_EQ(registry().getObject(freshId), registered.lock().get());
    EXPECT_EQ(registry().getObject(survivor->getID()), survivor.get());
}

TEST_F(GameObjMgrTest, ReadingATableFreesTheWorldItReplacesOnceEveryLinkIsRestored) {
    // The old world: a pair of linked objects, a third already out of the table.
    auto a = std::make_shared<Linked>(), b = std::make_shared<Linked>(), gone = std::make_shared<Linked>();
    registry().addObject(a.get(), 1);
    registry().addObject(b.get(), 2);
    registry().addObject(gone.get(), 3);
    registry().removeObject(3);
    a->mPartner = b.get();
    const Bytes good = save();
    // The same table, but id 2 now names a player: a's link to it cannot be restored.
    registry().removeObject(2);
    auto p = std::make_shared<Player>();
    registry().addObject(p.get(), 2);
    // b kept its id when it left the table, so a's partner is still saved as 2, an id that now
    // belongs to p.
    const Bytes bad = save();
    const std::weak_ptr<GameObjectImpl> old[] = {a, b, gone, p};
    a.reset(), b.reset(), gone.reset(), p.reset();

    {
        LogCapture log;
        // The read itself succeeds, but a's partner id leads to a Player and stays unresolved, so
        // the registry holds on to the old world.
        ASSERT_TRUE(readFrom(bad, [](auto& in) { registry().read(in); }));
        EXPECT_EQ(log.count("1 objects kept links they could not restore"), 1);
    }
    for (const auto& w : old) EXPECT_FALSE(w.expired());
    // This time the links resolve, so a, b, gone and p are freed together, although they left the
    // table at different times.
    ASSERT_TRUE(readFrom(good, [](auto& in) { registry().read(in); }));
    for (const auto& w : old) EXPECT_TRUE(w.expired());
    auto* readA = registry().getObjectAs<Linked>(1);
    ASSERT_NE(readA, nullptr);
    EXPECT_EQ(readA->mPartner, registry().getObjectAs<Linked>(2));
}

// Builds a small world: objects registered out of id order, with a cycle of partners, a
// list of friends with an empty slot, and a player.
struct World {
    std::shared_ptr<Linked> a, b, c;
    std::shared_ptr<Player> p;
};

TEST_F(GameObjMgrTest, WriteReadWriteIsByteIdenticalWithLinksResolved) {
    World w{made(), made(), made(), made<Player>()};
    registry().addObject(w.a.get(), 30);
    registry().addObject(w.b.get(), 5);
    registry().addObject(w.c.get(), 17);
    w.p->init();
    w.p->mName = "Ann";
    w.a->mPartner = w.b.get();
    w.b->mPartner = w.a.get();
    w.c->mFriends = {w.a.get(), nullptr, w.b.get()};
    w.c->mValue = -3;

    const Bytes first = save();
    for (auto* o : {w.a.get(), w.b.get(), w.c.get()}) EXPECT_FALSE(o->hasObjectLinks());
    // The counter, the table's code and count, then the smallest id first.
    EXPECT_EQ(test::hexOf(Bytes(first.begin(), first.begin() + 14)), "00 00 00 01 00 33 00 04 00 15 00 00 00 00");

    ASSERT_TRUE(readFrom(first, [](auto& in) { registry().read(in); }));
    auto* a = registry().getObjectAs<Linked>(30);
    auto* b = registry().getObjectAs<Linked>(5);
    auto* c = registry().getObjectAs<Linked>(17);
    ASSERT_TRUE(a && b && c);
    // Reading builds new objects, so the links must lead to these and not to the ones that were
    // saved. The empty slot in the friend list keeps its place.
    EXPECT_NE(a, w.a.get());
    EXPECT_EQ(a->mPartner, b);
    EXPECT_EQ(b->mPartner, a);
    EXPECT_EQ(c->mPartner, nullptr);
    EXPECT_EQ(c->mFriends, (std::vector<Linked*>{a, nullptr, b}));
    EXPECT_EQ(c->mValue, -3);
    EXPECT_EQ(registry().getObjectAs<Player>(0)->mName, "Ann");
    EXPECT_EQ(registry().getObjIDCounter(), 1);
    for (auto* o : {a, b, c}) EXPECT_FALSE(o->hasObjectLinks());

    EXPECT_EQ(test::hexOf(save()), test::hexOf(first));
}

TEST_F(GameObjMgrTest, AFailedReadLeavesTheRegistryAsItWas) {
    World w{made(), made(), made(), made<Player>()};
    registry().addObject(w.a.get());
    registry().addObject(w.b.get());
    w.a->mPartner = w.b.get();
    const Bytes whole = save();
    // The cuts fall inside the leading counter, inside the first entry after the 8 bytes of
    // counter and table header, and one byte before the end, in the shared counter. Each time the
    // original objects must still be found, not copies.
    for (size_t cut : {size_t{3}, size_t{9}, whole.size() - 1}) {
        const Bytes truncated(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        LogCapture quiet;
        EXPECT_FALSE(readFrom(truncated, [](auto& in) { registry().read(in); })) << cut;
        EXPECT_EQ(registry().getObject(0), w.a.get());
        EXPECT_EQ(registry().getObject(1), w.b.get());
    }
}

TEST_F(GameObjMgrTest, AnObjectSavedWithoutItsIdIsRepairedFromItsKey) {
    // Counter 1; a table of one entry: key 40, a player whose record carries id -1; shared
    // counter 0.
    const Bytes record = test::bytesOf(
        "00 00 00 01  00 33 00 01  00 15 00 00 00 28"
        "  00 6E  FF FF FF FF  00 03 41 6E 6E  00 00  00 00 00 02  00 00 00 07  00  01  00 00 00 00");
    LogCapture log;
    ASSERT_TRUE(readFrom(record, [](auto& in) { registry().read(in); }));
    Player* p = registry().getObjectAs<Player>(40);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getID(), 40);
    EXPECT_EQ(p->mName, "Ann");
    EXPECT_TRUE(p->mIsZombie);
    EXPECT_EQ(log.count(" read() *** WHOOPS *** did not save game obj id in type: vrk.ge.Player"), 1);
    EXPECT_EQ(log.count(" read()... here it is: Ann : 7"), 1);
}

TEST_F(GameObjMgrTest, BadRegistryRecordsAreRefused) {
    // A table with no entries is valid in itself, so the last three records get as far as the
    // shared counter. A refused record leaves the empty registry empty.
    const char* bad[] = {
        "FF FF FF FF  00 33 00 00",                    // negative counter
        "00 00 00 01  00 2E 00 00",                    // a vector in place of the table
        "00 00 00 01  00 33 7F FF  00 15",             // more entries than bytes
        "00 00 00 01  00 33 00 01  00 29 00 01 41  00 6E",  // a text key
        "00 00 00 01  00 33 00 01  00 15 00 00 00 01  00 15 00 00 00 02",  // an int, not an object
        "00 00 00 01  00 33 00 00",                    // no shared counter
        "00 00 00 01  00 33 00 00  FF FF FF FF",       // a negative shared counter
        "00 00 00 01  00 33 00 00  7F FF FF FF",       // a shared counter past the ids left
    };
    for (const char* hex : bad) {
        LogCapture quiet;
        EXPECT_FALSE(readFrom(test::bytesOf(hex), [](auto& in) { registry().read(in); })) << hex;
        EXPECT_EQ(registry().size(), 0);
    }
}

TEST_F(GameObjMgrTest, ARegistryTooLargeForItsRecordRefusesToSave) {
    // The loop runs one past the limit, so 32768 objects stand against a limit of 32767. The save
    // then fails as a whole and yields no bytes.
    for (int i = 0; i <= GameObjMgr::MAX_OBJECTS; ++i) registry().addObject(made<Player>().get());
    LogCapture log;
    bool failed = false;
    const Bytes written = bytesOf([](auto& out) { registry().write(out); }, &failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(log.count("write() ExceptionIllegalStateException: the registry holds 32768 objects"), 1);
}

TEST_F(GameObjMgrTest, ALinkToAnObjectOfAnotherClassStopsThatObjectsRestoring) {
    auto a = made(), b = made();
    auto p = made<Player>();
    registry().addObject(a.get(), 1);
    registry().addObject(b.get(), 2);
    registry().addObject(p.get(), 3);
    a->mPartner = b.get();
    a->mFriends = {a.get()};
    // The links are stored as ids first and the pointers cleared afterwards, so whatever the
    // pointers hold after restoring can come only from the link table.
    a->saveObjectLinks();
    a->mPartner = nullptr;
    a->mFriends.clear();
    // The friend list now names the player.
    a->getObjectLinkTable()->put(platform::Value("FRIENDS"), platform::Value(std::make_shared<platform::IntArray>(
                                                                  platform::IntArray::Storage{3})));
    LogCapture log;
    // The exception is caught inside and logged, so the call returns normally. The partner is
    // restored before the friends are tried, and the link table is kept because the object was not
    // finished.
    registry().restoreObjectLinks();
    EXPECT_EQ(a->mPartner, b.get());  // restored before the failure
    EXPECT_TRUE(a->mFriends.empty());
    EXPECT_TRUE(a->hasObjectLinks());
    EXPECT_EQ(log.count("Linked:restoreObjectLinks() Exception: ClassCastException: id 3 names a vrk.ge.Player"), 1);
}

TEST_F(GameObjMgrTest, ObserversHearChangesNewestFirst) {
    struct Recorder : platform::Observer<platform::Value> {
        Recorder(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
        void update(platform::Observable<platform::Value>&, const platform::Value& arg) override {
            log->push_back(name + ":" + arg.toString());
        }
        std::vector<std::string>* log;
        std::string name;
    };
    std::vector<std::string> heard;
    Recorder first(&heard, "first"), second(&heard, "second");
    auto o = made();
    o->addObserver(&first);
    o->addObserver(&second);
    o->notifyChange(platform::Value("remove"));
    o->deleteObserver(&second);
    // Without an argument the observer receives a null value, which prints as "null".
    o->notifyChange();
    EXPECT_EQ(heard, (std::vector<std::string>{"second:remove", "first:remove", "first:null"}));
}

TEST_F(GameObjMgrTest, ReportListsTheCounterAndEveryObjectInIdOrder) {
    // Ids are given by hand and out of order, 9 before 3, so the report has to sort them and still
    // show a counter of 0.
    registry().addObject(made().get(), 9);
    registry().addObject(made<Player>().get(), 3);
    const std::string report = registry().toString();
    EXPECT_NE(report.find("\nmObjIDCounter = 0\n3\t\tvrk.ge.Player\n9\t\tvrk.ge.Connection\n***"), std::string::npos);
    EXPECT_EQ(registry().getSerialType(), 130);
}

using GameObjMgrThreadedTest = GameObjMgrTest;

TEST_F(GameObjMgrThreadedTest, ConcurrentRegistrationsGetDistinctIds) {
    constexpr int kThreads = 4, kEach = 500;
    // The outer vector has its full size before the threads start and each thread appends to its
    // own element, so the lists need no lock; the registry is what the threads share.
    std::vector<std::vector<std::shared_ptr<Player>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                auto p = std::make_shared<Player>();
                made[static_cast<size_t>(t)].push_back(p);
                registry().addObject(p.get());
                registry().getObject(p->getID());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<int32_t> ids;
    for (const auto& list : made)
        for (const auto& p : list) {
            ids.insert(p->getID());
            EXPECT_EQ(registry().getObject(p->getID()), p.get());
        }
    // A set drops duplicates, so 4 * 500 = 2000 distinct ids show that no two objects got the same
    // one; the counter of 2000 shows that no id was skipped.
    EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(registry().getObjIDCounter(), kThreads * kEach);
}

}  // namespace
