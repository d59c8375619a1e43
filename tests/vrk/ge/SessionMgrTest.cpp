/*
 * Exercises the parameter store and the session state through a fresh, initialised session per
 * fixture test. An observer is registered on that session, so a test can check what a call
 * returns, what the store holds afterwards, and which keys were announced to observers in what
 * order. Many expectations depend on steps before them, because values put into the session stay
 * there until the test ends. The last test needs no session, as the secret-key check is static.
 */
#include <gtest/gtest.h>

#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/VRKEvent.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::SessionMgr;

namespace {

// Notes each announced key in order, repeats included, so comparing keys with a one-element vector
// also proves that nothing was announced twice.
struct KeyRecorder : platform::Observer<std::string> {
    std::vector<std::string> keys;
    SessionMgr* session = nullptr;
    bool readBack = false;
    void update(platform::Observable<std::string>&, const std::string& key) override {
        keys.push_back(key);
        // With readBack on, the read happens inside the announcement, which is how a getter that
        // announces could end up calling itself.
        if (readBack) session->getParameterInt(key);
        if (key == SessionMgr::GAME_START) {
            // The flag must already be set when observers hear GAME_START; an observer asking the
            // session from its callback would otherwise see the old state.
            EXPECT_TRUE(session->isGameStarted());
        }
    }
};

class SessionMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.init();
        recorder.session = &session;
        // Registered after init(), so nothing announced while the defaults are loaded gets into
        // keys.
        session.addObserver(&recorder);
    }
    // The recorder is declared after the session and so is destroyed before it. Removing it here
    // keeps the session from holding a pointer to a dead observer.
    void TearDown() override { session.deleteObserver(&recorder); }
    SessionMgr session;
    KeyRecorder recorder;
};

}  // namespace

TEST_F(SessionMgrTest, PutParameterConvertsToTheHeldType) {
    struct Case {
        const char* key;
        const char* text;
        bool stored;
        Value after;
        bool announced;
    } cases[] = {
        {"difficulty", "3", true, Value::integer(3), true},
        {"difficulty", "x", false, Value::integer(3), false},
        {"difficulty", "3.5", false, Value::integer(3), false},
        {"difficulty", "+4", false, Value::integer(3), false},  // a minus sign only
        {"difficulty", "-4", true, Value::integer(-4), true},
        {"full_screen", "TRUE", false, Value::boolean(true), false},
        {"full_screen", "false", true, Value::boolean(false), true},
        {"name", "Ann", true, Value("Ann"), true},
        {"no_default", "5", true, Value("5"), false},
        {"skin_pref3", "4", true, Value::integer(4), true},
        {"skin_pref6", "4", false, Value(), false},
        {"skin_pref2", "x", false, Value::integer(2), false},
        {"skin_pref2", "+1", false, Value::integer(2), false},
    };
    // The rows share one session and their order matters: "x", "3.5" and "+4" must each leave the
    // 3 stored by the first row, and "-4" then replaces it. Keys are cleared per row, so an
    // announcement belongs to that row alone. A key without a default keeps its text, and storing
    // it is not announced.
    for (const auto& c : cases) {
        recorder.keys.clear();
        EXPECT_EQ(session.putParameter(c.key, c.text), c.stored) << c.key << "=" << c.text;
        EXPECT_EQ(session.getParameterObject(c.key), c.after) << c.key;
        EXPECT_EQ(!recorder.keys.empty(), c.announced) << c.key;
    }
    // The "skin_pref3" row wrote through to slot 3 of the preferences; "skin_pref6" was refused
    // and reads back as an empty value.
    EXPECT_EQ(session.getSkinPreferences()[3], 4);
    // An integer is not converted for a boolean parameter: the put is refused.
    EXPECT_FALSE(session.putParameter("full_screen", 7));
}

TEST_F(SessionMgrTest, ListsAppendAndTagTablesAnnounce) {
    // Putting to a list parameter appends: the default stays at index 0 and the size becomes 2,
    // without an announcement. A tag table gains a key beside its existing ones and does announce.
    EXPECT_TRUE(session.putParameter("resource_file", "more.res"));
    auto list = session.getParameterVector("resource_file");
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->get(0), Value("tarvel.res"));
    EXPECT_TRUE(recorder.keys.empty());
    session.putParameter("debug_tag", "mine:");
    EXPECT_EQ(recorder.keys, std::vector<std::string>{"debug_tag"});
    EXPECT_TRUE(session.getParameterHashtable("debug_tag")->containsKey(Value("mine:")));
    EXPECT_TRUE(session.getParameterHashtable("debug_tag")->containsKey(Value("code:EventMgr")));
}

TEST_F(SessionMgrTest, TypedGettersGiveNeutralResults) {
    EXPECT_FALSE(session.getParameterBoolean("missing"));
    EXPECT_FALSE(session.getParameterString("rounds"));
    EXPECT_EQ(session.getParameterInt("name"), 0);
    // The integer 10 is not widened for a float read; a getter of another type gives its neutral
    // result instead.
    EXPECT_EQ(session.getParameterFloat("rounds"), 0.0f);
    EXPECT_EQ(session.getParameterInt("rounds"), 10);
}

TEST_F(SessionMgrTest, IntReadOfTextAnnouncesWithoutRecursing) {
    session.putParameter("late_key", "5");
    recorder.readBack = true;  // the observer reads the key again from inside the announcement
    EXPECT_EQ(session.getParameterInt("late_key"), 5);
    // One entry, although the observer read the key again: the nested read did not announce. The
    // stored value also stays text rather than becoming the integer 5.
    EXPECT_EQ(recorder.keys, std::vector<std::string>{"late_key"});
    EXPECT_EQ(session.getParameterObject("late_key"), Value("5"));
    session.putParameter("late_key", "+5");
    // Text with a plus sign does not parse as an integer, so the read gives 0 and not 5.
    EXPECT_EQ(session.getParameterInt("late_key"), 0);
}

TEST_F(SessionMgrTest, ScenarioDecidesRoom) {
    session.reset();
    EXPECT_EQ(session.getAllowedInCurrentScenario(), 5);
    session.putParameter("scenario", "3");
    EXPECT_EQ(session.getAllowedInCurrentScenario(), 4);
    session.putParameter("scenario", "9");
    EXPECT_EQ(session.getAllowedInCurrentScenario(), 4);
    auto clients = session.getClientTable();
    for (const char* c : {"a:1", "b:1", "c:1"}) clients->addWithKey(Value(c), Value(c));
    // Three clients against a limit of 4 leave room. One pending client makes 3 + 1 = 4, and the
    // scenario is full, so pending clients count like joined ones.
    EXPECT_TRUE(session.isRoomInCurrentScenario());
    session.getPendingClientTable()->addWithKey(Value("d:1"), Value("d:1"));
    EXPECT_FALSE(session.isRoomInCurrentScenario());
}

TEST_F(SessionMgrTest, GameStartedAnnouncesOnceAndResetIsSilent) {
    session.getClientTable()->addWithKey(Value("b:1"), Value("b"));
    session.getClientTable()->addWithKey(Value("a:1"), Value("a"));
    session.setGameStarted(true);
    session.setGameStarted(true);
    EXPECT_EQ(recorder.keys, std::vector<std::string>{"GAME_START"});
    // "b:1" was added first, yet "a:1" is at index 0 once the game has started: the table is in
    // key order by then.
    EXPECT_EQ(session.getClientTable()->getKeyAt(0), Value("a:1"));
    recorder.keys.clear();
    session.reset();
    EXPECT_FALSE(session.isGameStarted());
    // Going back to not started is not announced under GAME_START; the one key heard is the
    // scenario that reset() puts back.
    EXPECT_EQ(recorder.keys, std::vector<std::string>{"scenario"});
    EXPECT_EQ(session.getCreatorName(), std::optional<std::string>("non-existent"));
}

TEST_F(SessionMgrTest, CreatorshipIsLocal) {
    EXPECT_TRUE(session.isCreator());
    // A non-zero number, so that its return to 0 through setIsCreator(false) can be seen.
    vrk::ge::event::VRKEvent::setCreatorEventNumber(9);
    session.setIsCreator(false);
    EXPECT_EQ(vrk::ge::event::VRKEvent::getCreatorEventNumber(), 0);
    session.putParameter("single_player", false);
    EXPECT_FALSE(session.isCreator());
    session.setLocalIPAddress("10.0.0.2");
    EXPECT_EQ(session.getMyUniversalName(), "10.0.0.2:2346");
    session.setCreatorName("10.0.0.2:2346");  // a name from the network decides nothing
    EXPECT_FALSE(session.isCreator());
    session.setIsCreator(true);
    EXPECT_TRUE(session.isCreator());
}

TEST(SessionMgrSecrets, SecretKeysAreRecognised) {
    EXPECT_TRUE(SessionMgr::isSecretKey("server_password"));
    EXPECT_TRUE(SessionMgr::isSecretKey("SECRET"));
    EXPECT_FALSE(SessionMgr::isSecretKey("name"));
}
