#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ClassRegistry.h"
#include "support/AllocationMeter.h"
#include "support/FileSizeLimit.h"
#include "support/SerialFixture.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/GameState.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/world/RegistryFixture.h"

using iotest::LogCapture;
using vrk::ge::GameObjectImpl;
using vrk::ge::GameObjMgr;
using vrk::ge::Mgr;
using vrk::ge::SessionMgr;
using vrk::ge::io::VRKDataInputStream;
using vrk::ge::io::VRKDataOutputStream;
using worldtest::Linked;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes bytesOf(const std::function<void(VRKDataOutputStream&)>& write) {
    vrk::ge::io::UnsyncByteArrayOutputStream sink;
    VRKDataOutputStream out(sink);
    write(out);
    return sink.toByteArray();
}

Bytes utf(const std::string& text) {
    return bytesOf([&](VRKDataOutputStream& out) { out.writeUTF(text); });
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A game state without a world: a value and a link to one object. It travels under the
// game state's code, read into a fresh state that the running one adopts.
class TinyState : public vrk::ge::GameState {
public:
    PLATFORM_CLASS_NAME("envelopetest.TinyState")

    void saveObjectLinks() override { mPartnerID = getRefID(mPartner); }
    void restoreObjectLinks() override { mPartner = lookUp<Linked>(mPartnerID); }
    void write(VRKDataOutputStream& out) override {
        GameObjectImpl::write(out);
        out.writeInt(mValue);
        out.writeInt(mPartnerID);
    }
    void read(VRKDataInputStream& in) override {
        GameObjectImpl::read(in);
        mValue = in.readInt();
        mPartnerID = in.readInt();
    }
    int32_t getSerialType() const override { return vrk::ge::io::QLZSerialTypes::QLZSTATE; }

    int32_t mValue = 0;
    int32_t mPartnerID = GameObjectImpl::NO_ID;
    Linked* mPartner = nullptr;
};

const bool kTinyState = [] {
    platform::ClassRegistry::instance().add(TinyState::CLASS_NAME, [] { return std::make_shared<TinyState>(); });
    return true;
}();

TinyState& state() { return dynamic_cast<TinyState&>(*Mgr::getGameState()); }

// The registry made and initialised with the tiny game state and the base rules (the clock
// stopped), and a world of linked objects standing in for the board's connections.
class EnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogCapture quiet;
        Mgr::create();
        Mgr::getSessionMgr()->putParameter("game_states", TinyState::CLASS_NAME);
        Mgr::getSessionMgr()->putParameter("game_rules", "vrk.ge.GameRules");
        Mgr::init();
        // Nothing else runs while a test saves and loads.
        Mgr::getClockMgr()->stop();
        Mgr::getClockMgr()->join();
        mConnection = std::make_unique<vrk::ge::io::QLZSerial::StandIn>(
            vrk::ge::io::QLZSerialTypes::CONNECTION, Linked::CLASS_NAME, [] { return std::make_shared<Linked>(); });
        mState = std::make_unique<vrk::ge::io::QLZSerial::StandIn>(
            vrk::ge::io::QLZSerialTypes::QLZSTATE, "vrk.ge.QLZState", [] { return std::make_shared<TinyState>(); },
            [](const platform::ObjectPtr& fresh) -> platform::ObjectPtr {
                auto read = std::dynamic_pointer_cast<TinyState>(fresh);
                TinyState& running = state();
                running.setID(read->getID());
                running.mValue = read->mValue;
                running.mPartnerID = read->mPartnerID;
                running.mPartner = nullptr;
                return running.shared_from_this();
            });
    }
    void TearDown() override {
        mState.reset();
        mConnection.reset();
        Mgr::destroy();
    }

    static GameObjMgr& registry() { return *Mgr::getGameObjMgr(); }
    static SessionMgr& session() { return *Mgr::getSessionMgr(); }

    // A game: players, a ring of linked objects whose values start at base, a round limit
    // and session values, all derived from base so that two games differ everywhere.
    void buildGame(int32_t base) {
        SessionMgr& s = session();
        s.putParameter("number_of_players", 1 + base % 5);
        Mgr::getPlayerMgr()->newGame();
        std::vector<std::shared_ptr<Linked>> ring;
        for (int32_t i = 0; i < 4; ++i) {
            auto o = std::make_shared<Linked>();
            o->mValue = base + i;
            o->init();
            ring.push_back(o);
        }
        for (size_t i = 0; i < ring.size(); ++i) {
            ring[i]->mPartner = ring[(i + 1) % ring.size()].get();
            ring[i]->mFriends = {ring[(i + 2) % ring.size()].get(), nullptr};
        }
        state().mValue = base;
        state().mPartner = ring[1].get();
        s.putParameter("rounds", base + 10);
        Mgr::getPhaseMgr()->createGame();
        // Session values within their ranges (least value and number of values).
        const struct {
            int32_t least, span;
        } ranges[] = {{1, 6}, {1, 6}, {0, 7}, {0, 2}, {0, 1000}, {0, 3}, {0, 4}, {0, 3}, {0, 7}};
        const auto& keys = SessionMgr::savedParameterKeys();
        for (size_t i = 0; i < keys.size(); ++i) {
            if (std::string(keys[i]) == "rest_are_ai") s.putParameter(keys[i], base % 2 == 0);
            else s.putParameter(keys[i], ranges[i].least + (base / 100 + static_cast<int32_t>(i)) % ranges[i].span);
        }
    }

    static Bytes save() {
        Bytes bytes;
        bool ok = false;
        bytes = bytesOf([&](VRKDataOutputStream& out) { ok = Mgr::saveGameState(out); });
        EXPECT_TRUE(ok);
        return bytes;
    }

    // The running objects by id, to show that a failed load kept every one of them.
    static std::map<int32_t, GameObjectImpl*> objectsById() {
        std::map<int32_t, GameObjectImpl*> objects;
        for (int32_t id = 0; id < 100; ++id)
            if (GameObjectImpl* o = registry().getObject(id)) objects[id] = o;
        return objects;
    }

    std::unique_ptr<vrk::ge::io::QLZSerial::StandIn> mConnection, mState;
};

TEST_F(EnvelopeTest, SaveLoadSaveIsByteIdenticalAndKeepsTheRunningManagers) {
    LogCapture quiet;
    buildGame(100);
    const Bytes saved = save();
    // The layout: the first marker, then the registry as a typed value (code 130).
    const Bytes head = join({utf("[begin GameObjMgr]"), {0x00, 0x82}});
    ASSERT_GT(saved.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), saved.begin()));
    // The end: the session block of 33 bytes between its markers.
    const Bytes begin = utf("[begin SessionMgr]"), end = utf("[end SessionMgr]");
    ASSERT_GT(saved.size(), begin.size() + 33 + end.size());
    EXPECT_TRUE(std::equal(end.begin(), end.end(), saved.end() - static_cast<std::ptrdiff_t>(end.size())));
    EXPECT_TRUE(std::equal(begin.begin(), begin.end(),
                           saved.end() - static_cast<std::ptrdiff_t>(end.size() + 33 + begin.size())));

    buildGame(200);
    ASSERT_NE(save(), saved);
    GameObjMgr* registryBefore = &registry();
    vrk::ge::PhaseMgr* phasesBefore = Mgr::getPhaseMgr();
    vrk::ge::PlayerMgr* playersBefore = Mgr::getPlayerMgr();
    vrk::ge::GamePhases* tableBefore = Mgr::getGamePhases();

    ASSERT_TRUE(Mgr::loadGameState(saved));
    EXPECT_EQ(save(), saved);
    EXPECT_EQ(&registry(), registryBefore);
    EXPECT_EQ(Mgr::getPhaseMgr(), phasesBefore);
    EXPECT_EQ(Mgr::getPlayerMgr(), playersBefore);
    EXPECT_EQ(Mgr::getPhaseMgr()->getGamePhases(), tableBefore);
    EXPECT_EQ(Mgr::getPhaseMgr()->getNumRounds(), 110);
    // The running player manager sits in the loaded table, and the loaded objects link to
    // the objects of the running registry.
    EXPECT_EQ(registry().getObject(playersBefore->getID()), playersBefore);
    int linked = 0;
    for (const auto& [id, object] : objectsById()) {
        auto* o = dynamic_cast<Linked*>(object);
        if (!o) continue;
        ++linked;
        ASSERT_NE(o->mPartner, nullptr);
        EXPECT_EQ(registry().getObject(o->mPartner->getID()), o->mPartner);
        EXPECT_EQ(o->mPartner->mPartner->mPartner->mPartner, o);
        ASSERT_EQ(o->mFriends.size(), 2u);
        EXPECT_EQ(o->mFriends[1], nullptr);
        EXPECT_GE(o->mValue, 100);
        EXPECT_LT(o->mValue, 104);
    }
    EXPECT_EQ(linked, 4);
    EXPECT_EQ(Mgr::getPlayerMgr()->getPlayer(0), registry().getObject(Mgr::getPlayerMgr()->getPlayer(0)->getID()));
    // The running game state took over the state read, in the table and relinked.
    EXPECT_EQ(registry().getObject(state().getID()), &state());
    EXPECT_EQ(state().mValue, 100);
    ASSERT_NE(state().mPartner, nullptr);
    EXPECT_EQ(state().mPartner->mValue, 101);
    EXPECT_EQ(registry().getObject(state().mPartner->getID()), state().mPartner);
}

TEST_F(EnvelopeTest, AFileCutAtAnyByteFailsAndChangesNothing) {
    LogCapture quiet;
    buildGame(100);
    const Bytes saved = save();
    buildGame(201);
    const Bytes running = save();
    const auto objects = objectsById();
    const auto players = Mgr::getPlayerMgr()->getPlayer(0);
    for (size_t cut = 0; cut < saved.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Bytes part(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_FALSE(Mgr::loadGameState(part));
        ASSERT_EQ(save(), running);
        ASSERT_EQ(objectsById(), objects);
        ASSERT_EQ(Mgr::getPlayerMgr()->getPlayer(0), players);
    }
    // Through the stream form too, whose bytes are read first.
    vrk::ge::io::UnsyncByteArrayInputStream source(saved);
    VRKDataInputStream in(source);
    EXPECT_TRUE(Mgr::loadGameState(in));
    EXPECT_EQ(save(), saved);
}

TEST_F(EnvelopeTest, MarkersAreReadButNeverCompared) {
    LogCapture quiet;
    buildGame(100);
    const Bytes saved = save();
    vrk::ge::io::SerialMgr& serial = *Mgr::getSerialMgr();
    const Bytes objects = *serial.writeToByteArray(registry());
    const Bytes phases = *serial.writeToByteArray(*Mgr::getPhaseMgr());
    const Bytes block = bytesOf([](VRKDataOutputStream& out) { EXPECT_TRUE(session().saveGameState(out)); });
    const Bytes noString = {0xFF, 0xFF};
    const Bytes replaced = join({utf(""), objects, utf(std::string(300, 'x')), noString, phases, utf("[end GameObjMgr]"),
                                 utf("\xC3\xA9t\xC3\xA9"), block, utf("")});
    buildGame(200);
    ASSERT_TRUE(Mgr::loadGameState(replaced));
    EXPECT_EQ(save(), saved);
}

TEST_F(EnvelopeTest, AnotherKindOfValueInPlaceOfAManagerChangesNothing) {
    LogCapture quiet;
    buildGame(100);
    vrk::ge::io::SerialMgr& serial = *Mgr::getSerialMgr();
    const Bytes objects = *serial.writeToByteArray(registry());
    const Bytes phases = *serial.writeToByteArray(*Mgr::getPhaseMgr());
    const Bytes players = *serial.writeToByteArray(*Mgr::getPlayerMgr());
    const Bytes block = bytesOf([](VRKDataOutputStream& out) { EXPECT_TRUE(session().saveGameState(out)); });
    const Bytes marker = utf("m");
    buildGame(201);
    const Bytes running = save();
    const struct {
        const char* what;
        Bytes first, second;
    } cases[] = {
        {"no value first", {0x00, 0x00}, phases},
        {"an int first", {0x00, 0x15, 0, 0, 0, 7}, phases},
        {"a player manager first", players, phases},
        {"a phase manager first", phases, phases},
        {"a registry second", objects, objects},
        {"a player manager second", objects, players},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = join({marker, c.first, marker, marker, c.second, marker, marker, block, marker});
        EXPECT_FALSE(Mgr::loadGameState(file));
        EXPECT_EQ(save(), running);
    }
}

TEST_F(EnvelopeTest, TheSessionBlockHoldsNineValuesIn33Bytes) {
    LogCapture quiet;
    SessionMgr& s = session();
    const int32_t ints[] = {6, 4, 2, 0, 25, 1, 2, 2, 3};
    const auto& keys = SessionMgr::savedParameterKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i == 3) s.putParameter(keys[i], false);
        else s.putParameter(keys[i], ints[i]);
    }
    const Bytes block = bytesOf([&](VRKDataOutputStream& out) { EXPECT_TRUE(s.saveGameState(out)); });
    const Bytes expected = {0, 0, 0, 6, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 0, 25, 0, 0, 0,
                            1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3};
    EXPECT_EQ(block, expected);

    // Loading stores an int or a boolean under each key, telling no observer.
    struct Counter : platform::Observer<std::string> {
        void update(platform::Observable<std::string>&, const std::string&) override { ++calls; }
        int calls = 0;
    } counter;
    s.addObserver(&counter);
    const int32_t allowedBefore = s.getAllowedInCurrentScenario();
    Bytes changed = expected;
    changed[12] = 1;     // rest_are_ai
    changed[32] = 5;     // scenario
    changed[3] = 5;      // max_players
    {
        vrk::ge::io::UnsyncByteArrayInputStream source(changed);
        VRKDataInputStream in(source);
        EXPECT_TRUE(s.loadGameState(in));
    }
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(s.getParameterObject("rest_are_ai"), platform::Value::boolean(true));
    EXPECT_EQ(s.getParameterObject("scenario"), platform::Value::integer(5));
    EXPECT_EQ(s.getParameterObject("max_players"), platform::Value::integer(5));
    EXPECT_EQ(s.getAllowedInCurrentScenario(), allowedBefore);

    // A block cut short stores none of its values.
    const Bytes cut(expected.begin(), expected.begin() + 30);
    vrk::ge::io::UnsyncByteArrayInputStream source(cut);
    VRKDataInputStream in(source);
    EXPECT_FALSE(s.loadGameState(in));
    EXPECT_EQ(s.getParameterObject("max_players"), platform::Value::integer(5));
    EXPECT_EQ(s.getParameterObject("rest_are_ai"), platform::Value::boolean(true));
    s.deleteObserver(&counter);
}

// One field of a saved game set outside its range, or bytes after the last section: the
// load is refused and the running game stays as it was. Values at the edges still load.
TEST_F(EnvelopeTest, AValueOutOfItsRangeFailsTheLoadAndChangesNothing) {
    LogCapture quiet;
    buildGame(100);
    // A game under way: both phase tables present, so that their entries are saved too.
    auto complete = std::make_shared<platform::BooleanArray>(vrk::ge::GamePhases::NUM_SEATS);
    auto order = std::make_shared<platform::IntArray>(vrk::ge::GamePhases::NUM_SEATS);
    order->data() = {2, 0, 1, -1, -1, -1};
    Mgr::getGamePhases()->setTables(complete, order);
    ASSERT_EQ(Mgr::getPhaseMgr()->getNumRounds(), 110);
    const Bytes saved = save();
    buildGame(200);
    Mgr::getGamePhases()->setTables(nullptr, nullptr);
    const Bytes running = save();

    auto find = [&](const Bytes& needle) {
        const auto at = std::search(saved.begin(), saved.end(), needle.begin(), needle.end());
        EXPECT_NE(at, saved.end());
        return static_cast<size_t>(at - saved.begin()) + needle.size();
    };
    // The registry's counter follows its code; the phase manager's fields follow its code
    // (rounds, round, the table's code, the completion table of 10 bytes, the turn order of
    // 28, current player, current index, per-phase flag, phase, check mark, phases); the
    // session block of 33 bytes ends before the last marker.
    const size_t counter = find(utf("[begin GameObjMgr]")) + 2;
    const size_t phases = find(utf("[begin PhaseMgr]")) + 2;
    const size_t firstTurn = phases + 24, player = phases + 48, index = phases + 52, phase = phases + 57,
                 numPhases = phases + 62;
    const size_t block = saved.size() - utf("[end SessionMgr]").size() - 33;
    auto sessionInt = [&](int slot) { return block + 4 * static_cast<size_t>(slot) - (slot > 3 ? 3 : 0); };

    const struct {
        const char* what;
        size_t at;
        int32_t value;
        bool loads;
    } cases[] = {
        {"id counter at the int limit", counter, INT32_MAX, false},
        {"id counter past the id space", counter, GameObjMgr::MAX_ID_COUNTER + 1, false},
        {"id counter at the end of the id space", counter, GameObjMgr::MAX_ID_COUNTER, true},
        {"negative rounds", phases, -1, false},
        {"negative round", phases + 4, -1, false},
        {"round 0", phases + 4, 0, true},
        {"the last round", phases + 4, 110, true},
        {"round past the rounds", phases + 4, 111, false},
        {"turn order past the seats", firstTurn, 6, false},
        {"turn order before the seats", firstTurn, -2, false},
        {"current player past the seats", player, 6, false},
        {"current player below the engine", player, -3, false},
        {"current player the engine", player, -2, true},
        {"current index past the seats", index, 6, false},
        {"current index the last seat", index, 5, true},
        {"phase between the engine's and the game's", phase, 5, false},
        {"phase past the table's", phase, 1019, false},
        {"negative phase", phase, -1, false},
        {"the table's last phase", phase, 1018, true},
        {"more than three phases", numPhases, 4, false},
        {"max_players 0", sessionInt(0), 0, false},
        {"max_players 7", sessionInt(0), 7, false},
        {"number_of_players at the int limit", sessionInt(1), INT32_MAX, false},
        {"negative number_of_players", sessionInt(1), -1, false},
        {"number_of_players 1", sessionInt(1), 1, true},
        {"number_of_humans 7", sessionInt(2), 7, false},
        {"negative rounds setting", sessionInt(4), -1, false},
        {"difficulty 3", sessionInt(5), 3, false},
        {"ai_setting 4", sessionInt(6), 4, false},
        {"ai_setting 3", sessionInt(6), 3, true},
        {"game_length 3", sessionInt(7), 3, false},
        {"scenario 7", sessionInt(8), 7, false},
        {"scenario 6", sessionInt(8), 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = saved;
        for (int k = 0; k < 4; ++k) file[c.at + k] = static_cast<uint8_t>(static_cast<uint32_t>(c.value) >> (24 - 8 * k));
        EXPECT_EQ(Mgr::loadGameState(file), c.loads);
        EXPECT_EQ(save(), c.loads ? file : running);
        if (c.loads) {
            ASSERT_TRUE(Mgr::loadGameState(running));
        }
    }
    for (size_t junk : {size_t{1}, size_t{1} << 20}) {
        SCOPED_TRACE(std::to_string(junk) + " bytes after the last section");
        Bytes file = saved;
        file.resize(file.size() + junk, 0x5A);
        EXPECT_FALSE(Mgr::loadGameState(file));
        EXPECT_EQ(save(), running);
    }
}

// A section of another code is refused from its code, before its body is read: a vector
// nesting millions of empty vectors in the registry's place takes no memory.
TEST_F(EnvelopeTest, ASectionOfAnotherCodeIsRefusedBeforeItsBodyIsRead) {
    LogCapture quiet;
    buildGame(100);
    const Bytes running = save();
    Bytes vectors = {0x00, 0x2E, 0x00, 0x7F};  // a vector of 127 ...
    for (int i = 0; i < 127; ++i) {
        const Bytes array = {0x00, 0x2F, 0x7F, 0xFF};  // ... arrays of 32767 empty vectors
        vectors.insert(vectors.end(), array.begin(), array.end());
        vectors.resize(vectors.size() + 2 * 32767, 0);
    }
    const Bytes file = join({utf("m"), vectors, utf("m")});
    const test::AllocationMeter meter;
    EXPECT_FALSE(Mgr::loadGameState(file));
    EXPECT_LT(meter.peak(), int64_t{1} << 20);
    EXPECT_EQ(save(), running);
}

TEST_F(EnvelopeTest, SavingToAFileReplacesItOnlyWhenTheWholeGameIsWritten) {
    LogCapture quiet;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("envelope_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "game.sav").string();
    auto fileBytes = [&] {
        std::ifstream f(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    // Whether the folder holds the game's file and nothing else (no temporary file is left).
    auto onlyTheFile = [&] {
        return std::distance(fs::directory_iterator(dir), fs::directory_iterator()) == 1 && fs::exists(path);
    };

    buildGame(100);
    const Bytes first = save();
    ASSERT_TRUE(Mgr::saveGameToFile(path));
    EXPECT_EQ(fileBytes(), first);
    EXPECT_TRUE(onlyTheFile());

    buildGame(200);
    // No byte can be written: the old file stays.
    {
        const test::FileSizeLimit full(0);
        EXPECT_FALSE(Mgr::saveGameToFile(path));
    }
    EXPECT_EQ(fileBytes(), first);
    EXPECT_TRUE(onlyTheFile());
    // The game cannot be encoded whole (an object whose record is refused): the old file
    // stays, and no temporary file is left.
    {
        struct Unwritable : Linked {
            void write(VRKDataOutputStream&) override { throw platform::IOException("cannot write"); }
        };
        auto bad = std::make_shared<Unwritable>();
        bad->init();
        EXPECT_FALSE(Mgr::saveGameToFile(path));
        EXPECT_EQ(fileBytes(), first);
        EXPECT_TRUE(onlyTheFile());
        registry().removeObject(bad->getID());
    }

    ASSERT_TRUE(Mgr::loadGameFromFile(path));
    EXPECT_EQ(save(), first);
    EXPECT_FALSE(Mgr::loadGameFromFile((dir / "missing.sav").string()));
    EXPECT_EQ(save(), first);
    fs::remove_all(dir);
}

// A named pipe is refused at once, before anything waits for a writer, with one line.
TEST_F(EnvelopeTest, LoadingFromANamedPipeIsRefusedAtOnce) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("envelope_pipe_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string pipe = (dir / "game.sav").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Bytes before;
    {
        LogCapture quiet;
        buildGame(100);
        before = save();
    }
    LogCapture log;
    EXPECT_FALSE(Mgr::loadGameFromFile(pipe));
    EXPECT_EQ(log.count("\n"), 1);
    EXPECT_EQ(log.count(pipe + ": not a regular file (a named pipe)"), 1);
    const std::string said = log.text();
    Bytes after;
    {
        LogCapture quiet;
        after = save();
    }
    EXPECT_EQ(after, before) << said;
    fs::remove_all(dir);
}

TEST_F(EnvelopeTest, TheStateDumpFramesTheGameStateAndTheRegistry) {
    LogCapture quiet;
    buildGame(100);
    std::ostringstream dump;
    Mgr::dumpState(dump);
    const std::string stars = "\n" + std::string(47, '*');
    const std::string head = stars + "\n*** dumpState   IN" + stars + "\n";
    const std::string tail = stars + "\n*** dumpState   OUT" + stars;
    EXPECT_EQ(dump.str(), head + Mgr::getGameState()->toString() + registry().toString() + tail);
}

}  // namespace
