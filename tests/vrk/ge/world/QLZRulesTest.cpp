/*
 * Checks that a random draw is stored in a table under its key and replayed from there, so that a
 * host and a client holding the same table agree. A second Dice with the same seed predicts each
 * draw, which also reveals any roll that should not have happened.
 */
#include <gtest/gtest.h>

#include "RegistryFixture.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"

using vrk::ge::GameMgr;
using vrk::ge::Mgr;
using vrk::ge::QLZRules;
using vrk::ge::util::Dice;
using vrk::ge::util::HashVector;

namespace {

class QLZRulesTest : public worldtest::RegistryFixture {
protected:
    void SetUp() override {
        // The order matters: the base creates the managers, init provides the dice, and only then
        // can they be seeded.
        RegistryFixture::SetUp();
        Mgr::getGameMgr()->init();
        Mgr::getGameMgr()->getDice()->setSeed(42);
    }
};

TEST_F(QLZRulesTest, ADrawIsRecordedOnceAndReplayedFromTheTable) {
    Dice reference(42);
    HashVector host;
    const int32_t first = QLZRules::getRandom(host, "corp0:0", 100);
    EXPECT_EQ(first, reference.roll(1, 100));
    EXPECT_EQ(QLZRules::getRandom(host, "corp0:1", 6), reference.roll(1, 6));
    // The same key again, even with other sides: the recorded value, and no draw.
    EXPECT_EQ(QLZRules::getRandom(host, "corp0:0", 3), first);
    EXPECT_EQ(host.size(), 2);

    // A client replaying with the host's table gets the host's values without drawing.
    HashVector client;
    client.init(platform::Hashtable());
    for (int32_t i = 0; i < host.size(); ++i) client.addWithKey(host.getKeyAt(i), host.elementAt(i));
    EXPECT_EQ(QLZRules::getRandom(client, "corp0:0", 100), first);
    // This is the third roll of the shared sequence. It matches only if neither the repeated key
    // nor the client's replay used up a roll.
    EXPECT_EQ(QLZRules::getRandom(client, "fresh", 20), reference.roll(1, 20));
    EXPECT_EQ(client.size(), 3);
}

TEST_F(QLZRulesTest, BadDrawsFail) {
    HashVector table;
    table.addWithKey(platform::Value("text"), platform::Value("seven"));
    EXPECT_THROW(QLZRules::getRandom(table, "text", 6), platform::ClassCastException);
    EXPECT_THROW(QLZRules::getRandom(table, "zero", 0), platform::IllegalArgumentException);
    // A failed draw leaves no entry, so the key remains free for a later valid one.
    EXPECT_FALSE(table.containsKey(platform::Value("zero")));
}

TEST_F(QLZRulesTest, GameManagersUnrecordedDraws) {
    GameMgr& game = *Mgr::getGameMgr();
    // Here zero dice or zero sides give 0 instead of an exception. Neither call rolls, as the next
    // real draw still equals the first of the reference.
    EXPECT_EQ(game.getRandom(0, 6), 0);
    EXPECT_EQ(game.getRandom(2, 0), 0);
    Dice reference(42);
    EXPECT_EQ(game.getRandom(2, 6), reference.roll(2, 6));
}

}  // namespace
