#include <gtest/gtest.h>

#include <string>

#include "NetFixture.h"
#include "vrk/ge/net/PendingClientRecord.h"

namespace nettest {
namespace {

using AuthenticateTest = NetFixture;

TEST_F(AuthenticateTest, AdmitsNewPlayersWhileThereIsRoomBeforeTheGame) {
    session().putParameter("scenario", 4);
    session().notifyAllObservers("scenario");
    const int32_t seats = session().getAllowedInCurrentScenario();
    ASSERT_GT(seats, 1);
    // This machine is the host 10.0.0.1:2346: until its own player is in, only that name is
    // admitted, and it may try again while it waits.
    session().putParameter("local_ip_address", "10.0.0.1");
    session().putParameter("local_port", 2346);
    EXPECT_FALSE(network().authenticate(credentials("10.0.0.2:2346", "B"))) << "before the host's own player";
    EXPECT_TRUE(network().authenticate(credentials("10.0.0.1:2346", "A")));
    EXPECT_TRUE(network().authenticate(credentials("10.0.0.1:2346", "A")));
    EXPECT_FALSE(network().authenticate(credentials("10.0.0.2:2346", "B"))) << "the host's own player is only waiting";
    session().getPendingClientTable()->clear();
    session().getClientTable()->addWithKey(platform::Value("10.0.0.1:2346"),
                                           platform::Value(std::make_shared<vrk::ge::net::ClientDescriptor>("10.0.0.1:2346", "A")));
    struct Case {
        const char* what;
        Bytes data;
        bool admitted;
    };
    const Case cases[] = {
        {"unreadable", Bytes{0x00, 0x09, 'x'}, false},
        {"no name", credentials(std::nullopt, "B"), false},
        {"too long a name", credentials("1000.1000.1000.1000:65535", "B"), false},
        {"in the session", credentials("10.0.0.1:2346", "A"), false},
        {"a new player", credentials("10.0.0.2:2346", "B"), true},
        {"already waiting", credentials("10.0.0.2:2346", "B"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(network().authenticate(c.data), c.admitted) << c.what;
    auto waiting = session().getPendingClientTable()->getWithKey(platform::Value("10.0.0.2:2346"))
                       .tryAs<vrk::ge::net::PendingClientRecord>();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->mUniversalName, "10.0.0.2:2346");

    // Fill the remaining seats; the next one is refused.
    for (int32_t i = 3; i <= seats; ++i)
        EXPECT_TRUE(network().authenticate(credentials("10.0.0." + std::to_string(i) + ":2346", "P")));
    EXPECT_FALSE(network().authenticate(credentials("10.0.0.99:2346", "late")));

    // Once the game starts nobody joins.
    session().getPendingClientTable()->clear();
    session().setGameStarted(true);
    EXPECT_FALSE(network().authenticate(credentials("10.0.0.50:2346", "late")));
}

}  // namespace
}  // namespace nettest
