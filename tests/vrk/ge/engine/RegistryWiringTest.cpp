/*
 * Covers two places where engine parts depend on what the registry holds: the rules and phase
 * table chosen by class name at the start, and the dice used by a weighted list. The first test
 * plays a short game on the fallback classes, the second takes the registry away and asks the list
 * again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Exceptions.h"
#include "support/SerialFixture.h"
#include "vrk/ge/util/DistList.h"

using iotest::LogCapture;
using vrk::ge::util::DistList;

namespace enginetest {
namespace {

TEST_F(EngineTest, MisspeltClassNamesGiveTheBaseRulesAndPhaseTable) {
    start({{"game_rules", "vrk.ge.QLZRulez"}, {"game_phases", "vrk.ge.QLZPhasez"}, {"rounds", "2"}});
    EXPECT_EQ(Mgr::getGameRules()->className(), "vrk.ge.GameRules");
    EXPECT_EQ(Mgr::getGamePhases()->className(), "vrk.ge.GamePhases");

    // testGameEvent only asks for a verdict, so the event's single share is released here.
    auto testEvent = [](int32_t id) {
        std::shared_ptr<GameEvent> e = GameEvent::create(id);
        const bool accepted = game().testGameEvent(e);
        e->destroy();
        return accepted;
    };
    game().createGame();
    game().startGame();
    EXPECT_EQ(phases().getCurrentPhase(), GamePhases::PHASE_1);
    EXPECT_TRUE(testEvent(GameRules::PICK_NUMBER));
    EXPECT_TRUE(testEvent(GameRules::PICK_GROUP));
    for (int32_t id : {GameEvent::ADD_PLAYER, GameEvent::GAME_OVER, 18, 100, 1000}) EXPECT_FALSE(testEvent(id)) << id;
    // The base rules run no engine step: the phase waits for its players.
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(phases().getCurrentPhase(), GamePhases::PHASE_1);

    game().endGame();
    LogCapture log;
    EXPECT_FALSE(testEvent(GameRules::PICK_NUMBER));
    EXPECT_EQ(log.count("Illegal event"), 1);
}

TEST_F(EngineTest, AWeightedChoiceDrawsOnTheGameDice) {
    DistList list(3);
    // Entry 1 has the only weight, so all twenty draws must land on it; a list without weights has
    // nothing to draw and gives NO_INDEX.
    list.setWeight(1, 5);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(list.selectIndex(), 1);
    EXPECT_EQ(DistList(2).selectIndex(), DistList::NO_INDEX);

    Mgr::destroy();
    // Without the game's dice only a list that cannot choose answers.
    EXPECT_EQ(DistList(2).selectIndex(), DistList::NO_INDEX);
    // This list does have a weight, so it needs the dice and throws without them.
    EXPECT_THROW(list.selectIndex(), platform::IllegalStateException);
}

}  // namespace
}  // namespace enginetest
