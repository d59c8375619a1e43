/*
 * Fills a session's parameters, its local address and its two tables of players, then asks it for
 * a game descriptor and checks the settings field by field, together with the player count drawn
 * from both tables.
 */
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "vrk/ge/GameDescriptor.h"
#include "vrk/ge/net/PendingClientRecord.h"

namespace nettest {
namespace {

using SessionLobbyRecordTest = NetFixture;

TEST_F(SessionLobbyRecordTest, TheSessionsRecordCarriesItsSettingsAndCountsWaitingPlayers) {
    session().putParameter("name", "Ada");
    session().putParameter("scenario", 4);
    session().notifyAllObservers("scenario");
    session().putParameter("game_length", 2);
    session().putParameter("difficulty", 1);
    session().putParameter("ai_setting", 2);
    session().putParameter("timer_seconds", 90);
    session().putParameter("number_of_humans", 3);
    session().setLocalIPAddress("10.0.0.1");
    session().getClientTable()->addWithKey(platform::Value("10.0.0.1:2346"),
                                           platform::Value(std::make_shared<vrk::ge::net::ClientDescriptor>("10.0.0.1:2346", "Ada")));
    // The record is left as constructed, so the waiting player adds to the count below without any
    // details filled in.
    session().getPendingClientTable()->addWithKey(platform::Value("10.0.0.2:2346"),
                                                  platform::Value(std::make_shared<vrk::ge::net::PendingClientRecord>()));

    auto d = session().getGameDescriptor();
    EXPECT_EQ(d->mName, "Ada");
    EXPECT_EQ(d->mScenario, 4);
    EXPECT_EQ(d->mLength, 2);
    EXPECT_EQ(d->mDifficulty, 1);
    EXPECT_EQ(d->mAISetting, 2);
    EXPECT_EQ(d->mTimerSeconds, 90);
    // No parameter put above gives this limit, unlike number_of_humans, which comes back as
    // mHumanPlayers.
    EXPECT_EQ(d->mMaxPlayers, 6);
    // One entry in the client table and one in the pending table make 1 + 1 = 2, independent of
    // the 3 humans set above.
    EXPECT_EQ(d->mCurrentPlayers, 2);
    EXPECT_EQ(d->mHumanPlayers, 3);
    EXPECT_EQ(d->mCreatorIndex, 0);
    EXPECT_FALSE(d->mPlayerNames);
    EXPECT_EQ(d->mHostIPAddress, "10.0.0.1");
    EXPECT_EQ(d->mPingTime, 0);
}

}  // namespace
}  // namespace nettest
