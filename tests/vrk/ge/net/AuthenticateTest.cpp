#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "platform/Time.h"
#include "vrk/ge/net/PendingClientRecord.h"

namespace nettest {
namespace {

using AuthenticateTest = NetFixture;

platform::InetAddress at(const std::string& host) { return *platform::InetAddress::parse(host); }

// This machine is the host 10.0.0.1:2346, in a scenario of several seats.
void beTheHost(vrk::ge::SessionMgr& session) {
    session.putParameter("scenario", 4);
    session.notifyAllObservers("scenario");
    session.putParameter("local_ip_address", "10.0.0.1");
    session.putParameter("local_port", 2346);
}

void ownPlayerIn(vrk::ge::SessionMgr& session) {
    session.getClientTable()->addWithKey(platform::Value("10.0.0.1:2346"),
                                         platform::Value(std::make_shared<vrk::ge::net::ClientDescriptor>("10.0.0.1:2346", "A")));
}

TEST_F(AuthenticateTest, AdmitsJoinsOfNewPlayersFromTheirOwnAddressWhileThereIsRoomBeforeTheGame) {
    beTheHost(session());
    const int32_t seats = session().getAllowedInCurrentScenario();
    ASSERT_GT(seats, 1);
    const auto join = [&](const std::string& name, const std::string& host) {
        return network().admitJoin(credentials(name, "P"), at(host)).has_value();
    };
    // Until the host's own player is in, only that name is admitted, and it may try again
    // while it waits.
    EXPECT_FALSE(join("10.0.0.2:2346", "10.0.0.2")) << "before the host's own player";
    EXPECT_TRUE(join("10.0.0.1:2346", "10.0.0.1"));
    EXPECT_TRUE(join("10.0.0.1:2346", "10.0.0.1"));
    EXPECT_FALSE(join("10.0.0.2:2346", "10.0.0.2")) << "the host's own player is only waiting";
    session().getPendingClientTable()->clear();
    ownPlayerIn(session());
    struct Case {
        const char* what;
        Bytes data;
        std::string from;
        bool admitted;
    };
    const Case cases[] = {
        {"unreadable", Bytes{0x00, 0x09, 'x'}, "10.0.0.2", false},
        {"no name", credentials(std::nullopt, "B"), "10.0.0.2", false},
        {"too long a name", credentials("1000.1000.1000.1000:65535", "B"), "10.0.0.2", false},
        {"in the session", credentials("10.0.0.1:2346", "A"), "10.0.0.1", false},
        {"another machine's name", credentials("10.0.0.2:2346", "B"), "10.0.0.7", false},
        {"a name without a host", credentials("B", "B"), "10.0.0.2", false},
        {"a new player", credentials("10.0.0.2:2346", "B"), "10.0.0.2", true},
        {"again while it waits", credentials("10.0.0.2:2346", "B"), "10.0.0.2", true},
        {"another name of a machine that waits", credentials("10.0.0.2:7000", "B"), "10.0.0.2", false},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> admitted = network().admitJoin(c.data, at(c.from));
        EXPECT_EQ(admitted.has_value(), c.admitted) << c.what;
        if (admitted) EXPECT_EQ(*admitted, "10.0.0.2:2346") << c.what;
    }
    EXPECT_EQ(session().getPendingClientTable()->size(), 1);
    auto waiting = session().getPendingClientTable()->getWithKey(platform::Value("10.0.0.2:2346"))
                       .tryAs<vrk::ge::net::PendingClientRecord>();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->mUniversalName, "10.0.0.2:2346");

    // Fill the remaining seats; the next one is refused.
    for (int32_t i = 3; i <= seats; ++i) EXPECT_TRUE(join("10.0.0." + std::to_string(i) + ":2346", "10.0.0." + std::to_string(i)));
    EXPECT_FALSE(join("10.0.0.99:2346", "10.0.0.99"));

    // Once the game starts nobody joins.
    session().getPendingClientTable()->clear();
    session().setGameStarted(true);
    EXPECT_FALSE(join("10.0.0.50:2346", "10.0.0.50"));
}

// A bare authentication answers what a join would get and holds no seat, however many names
// it claims; a join's seat is held until its player arrives or its join ends, and only then
// may its machine join under another name.
TEST_F(AuthenticateTest, OnlyAJoinHoldsASeatAndOnlyUntilItsJoinEnds) {
    beTheHost(session());
    ownPlayerIn(session());
    const int32_t seats = session().getAllowedInCurrentScenario();
    for (int32_t i = 0; i < 3 * seats; ++i)
        EXPECT_TRUE(network().authenticate(credentials("10.9.9." + std::to_string(i) + ":2346", "squatter")));
    EXPECT_EQ(session().getPendingClientTable()->size(), 0);

    ASSERT_TRUE(network().admitJoin(credentials("10.0.0.2:2346", "B"), at("10.0.0.2")));
    ASSERT_TRUE(network().admitJoin(credentials("10.0.0.3:2346", "C"), at("10.0.0.3")));
    EXPECT_FALSE(network().authenticate(credentials("10.0.0.2:2346", "B"))) << "it waits already";
    network().newWorldObject(player("10.0.0.3:2346", "C"));
    network().joinEnded("10.0.0.2:2346");
    network().joinEnded("10.0.0.3:2346");
    EXPECT_EQ(session().getPendingClientTable()->size(), 2) << "until the next flush";
    tick();
    EXPECT_EQ(session().getPendingClientTable()->size(), 0);
    EXPECT_TRUE(session().getClientTable()->containsKey(platform::Value("10.0.0.3:2346"))) << "a player that arrived stays";
    EXPECT_TRUE(network().admitJoin(credentials("10.0.0.2:2346", "B"), at("10.0.0.2")));
    EXPECT_TRUE(network().admitJoin(credentials("10.0.0.3:7000", "C2"), at("10.0.0.3")));
}

// A join holds its seat for the join time at most, counted from its machine's first join
// however often it joins again; a machine that has spent that time without bringing its
// player keeps no other machine's player out, now or when it joins later. A slow join keeps
// its seat for the whole join time, and a second player behind an address whose first one
// arrived waits afresh.
TEST_F(AuthenticateTest, AMachineThatWaitedOutItsJoinTimeGivesItsSeatToAnotherMachine) {
    beTheHost(session());
    ownPlayerIn(session());
    ASSERT_EQ(session().getAllowedInCurrentScenario(), 6);
    const int64_t joinTime = int64_t{session().getParameterInt("connect_time")} * 1000;
    const auto join = [&](const std::string& name) {
        return network().admitJoin(credentials(name, "P"), at(name.substr(0, name.find(':')))).has_value();
    };
    const auto waiting = [&] {
        std::set<std::string> names;
        for (int32_t i = 0; i < session().getPendingClientTable()->size(); ++i)
            names.insert(session().getPendingClientTable()->getKeyAt(i).asString());
        return names;
    };
    const std::string rogue = "10.0.0.2:2346";
    ASSERT_TRUE(join(rogue));
    auto record = session().getPendingClientTable()->getWithKey(platform::Value(rogue)).tryAs<vrk::ge::net::PendingClientRecord>();
    ASSERT_TRUE(record);
    record->mTimestamp -= joinTime / 2;
    const int64_t admitted = record->mTimestamp;
    ASSERT_TRUE(join(rogue));
    record = session().getPendingClientTable()->getWithKey(platform::Value(rogue)).tryAs<vrk::ge::net::PendingClientRecord>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->mTimestamp, admitted) << "joining again holds the seat longer";

    // Two players behind one address: the second waits until the first has arrived.
    ASSERT_TRUE(join("10.0.0.3:2346"));
    EXPECT_FALSE(join("10.0.0.3:7000"));
    network().newWorldObject(player("10.0.0.3:2346", "C"));
    tick();
    ASSERT_TRUE(session().getClientTable()->containsKey(platform::Value("10.0.0.3:2346")));

    // The join time passes: the rogue's seat goes, and so does its time.
    network().animate(platform::currentTimeMillis() + joinTime + 1000);
    EXPECT_EQ(waiting(), std::set<std::string>{});
    ASSERT_TRUE(join("10.0.0.3:7000"));
    ASSERT_TRUE(join(rogue)) << "a seat that is free";
    ASSERT_TRUE(join("10.0.0.4:2346"));
    ASSERT_TRUE(join("10.0.0.5:2346"));
    // Every seat is held: a machine that has not spent its time takes the rogue's, and no other.
    EXPECT_TRUE(join("10.0.0.6:2346"));
    EXPECT_FALSE(join(rogue));
    EXPECT_FALSE(join("10.0.0.7:2346"));
    EXPECT_EQ(waiting(), (std::set<std::string>{"10.0.0.3:7000", "10.0.0.4:2346", "10.0.0.5:2346", "10.0.0.6:2346"}));
}

// The preference list that follows the names: at most six entries are read, and a list
// that is absent, empty, negative or cut short counts as none without refusing the names.
TEST_F(AuthenticateTest, ReadsTheSkinPreferencesToSixEntries) {
    struct Case {
        const char* what;
        Bytes data;
        std::optional<std::vector<int32_t>> preferences;
    };
    const Case cases[] = {
        {"names only", credentials("10.0.0.2:2346", "B"), std::nullopt},
        {"three", credentials("10.0.0.2:2346", "B", 3, {4, 0, 9}), std::vector<int32_t>{4, 0, 9}},
        {"nine", credentials("10.0.0.2:2346", "B", 9, {5, 4, 3, 2, 1, 0, 5, 4, 3}), std::vector<int32_t>{5, 4, 3, 2, 1, 0}},
        {"a huge count", credentials("10.0.0.2:2346", "B", 0x7fffffff, {1, 2}), std::nullopt},
        {"empty", credentials("10.0.0.2:2346", "B", 0), std::nullopt},
        {"negative", credentials("10.0.0.2:2346", "B", -1, {1}), std::nullopt},
        {"cut short", credentials("10.0.0.2:2346", "B", 3, {1}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NetworkMgr::Credentials read = NetworkMgr::readCredentials(c.data);
        EXPECT_EQ(read.universalName, "10.0.0.2:2346");
        ASSERT_EQ(read.preferences != nullptr, c.preferences.has_value());
        if (!c.preferences) continue;
        std::vector<int32_t> got;
        for (int32_t i = 0; i < read.preferences->size(); ++i) got.push_back(read.preferences->get(i).asInt());
        EXPECT_EQ(got, *c.preferences);
    }
    EXPECT_THROW(NetworkMgr::readCredentials(Bytes{0x00, 0x09, 'x'}), std::exception);
}

// The host hands an admitted joiner's list on with its arrival: CLIENT_CONNECT carries it as
// its first payload object; a joiner that offered none arrives without one.
TEST_F(AuthenticateTest, TheJoinersListArrivesWithItsConnect) {
    beTheHost(session());
    ownPlayerIn(session());
    ASSERT_TRUE(network().admitJoin(credentials("10.0.0.2:2346", "B", 2, {4, 1}), at("10.0.0.2")));
    ASSERT_TRUE(network().admitJoin(credentials("10.0.0.3:2346", "C"), at("10.0.0.3")));
    network().newWorldObject(player("10.0.0.2:2346", "B"));
    network().newWorldObject(player("10.0.0.3:2346", "C"));
    tick();
    tick();
    auto list = std::make_shared<platform::Vector>();
    list->add(platform::Value::integer(4));
    list->add(platform::Value::integer(1));
    std::lock_guard<std::mutex> lock(recorder.mLock);
    ASSERT_EQ(recorder.ids, (std::vector<int32_t>{vrk::ge::event::SystemEvent::CLIENT_CONNECT,
                                                  vrk::ge::event::SystemEvent::CLIENT_CONNECT}));
    EXPECT_EQ(recorder.strings, (std::vector<std::string>{"10.0.0.2:2346", "10.0.0.3:2346"}));
    EXPECT_EQ(recorder.objects, (std::vector<std::string>{platform::Value(list).toString(), ""}));
}

}  // namespace
}  // namespace nettest
