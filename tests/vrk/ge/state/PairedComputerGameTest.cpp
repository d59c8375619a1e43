#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>

#include "support/Golden.h"
#include "support/PairedComputerGame.h"
#include "support/SerialFixture.h"
#include "support/SoakDepth.h"
#include "support/WatchedGame.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/ai/AISetup.h"
#include "vrk/ge/ai/AISetupSource.h"

namespace {

using test::PairedComputerGame;
using test::WorldPair;
using vrk::ge::GameObjMgr;
using vrk::ge::Mgr;

// Networked games of computer players on the shipped placement templates, the host's world
// and a client's side by side (see PairedComputerGame); bench_paired_game plays longer ones.
class PairedComputerGameTest : public testing::Test {
protected:
    void SetUp() override {
        test::addCorpNames();
        std::ifstream text(test::testsPath("../assets/placement/templates.txt"));
        mTemplates = vrk::ge::ai::AISetupSource::parse(text, "templates.txt");
    }
    void TearDown() override { vrk::ge::ai::AISetup::purgeSetupInfo(); }

    // The registered objects of the served world whose ids lie in first .. last, players aside.
    static int32_t objectsIn(int32_t first, int32_t last) {
        int32_t n = 0;
        for (const int32_t id : Mgr::getGameObjMgr()->getIDs())
            if (id >= first && id <= last && !dynamic_cast<vrk::ge::Player*>(Mgr::getGameObjMgr()->getObject(id))) ++n;
        return n;
    }

    PairedComputerGame::Templates mTemplates;
};

// The whole registry, ids included, after every round: the routes that both machines' rules
// search when a company leaves a network take their ids from the shared sequence, in the same
// order on both; what the client's player makes (its corporation's set-up) keeps the ids of
// the client's block on both.
TEST_F(PairedComputerGameTest, HostAndClientHoldTheSameWorldIdsIncludedAfterEveryRound) {
    constexpr int32_t ROUNDS = 64;
    const struct {
        int64_t seed;
        int32_t aiSetting;
    } games[] = {
        {26, 0},   // a game that lasts the rounds
        {132, 0},  // deal steps of the client's seat and of a host's seat cross
        {2, 1}, {6, 2},  // the other set-up styles (not in the sanitizer builds)
    };
    int32_t sharedIds = 0;
    for (const auto& g : std::span(games).first(test::soakDepth(std::size(games), 2))) {
        SCOPED_TRACE("seed " + std::to_string(g.seed) + ", set-up style " + std::to_string(g.aiSetting));
        std::unique_ptr<PairedComputerGame> game;
        bool played = false;
        {
            iotest::LogCapture quiet;
            game = std::make_unique<PairedComputerGame>(g.seed, g.aiSetting, ROUNDS, mTemplates);
            played = game->play();
        }
        ASSERT_TRUE(played);
        EXPECT_EQ(game->partedAfter(), 0);
        EXPECT_EQ(game->digests(WorldPair::HOST).size(), static_cast<size_t>(ROUNDS));
        game->pair().serve(WorldPair::CLIENT);
        const int32_t block = GameObjMgr::PLYR_RANGE_SIZE * PairedComputerGame::CLIENT_SEAT;
        EXPECT_GT(objectsIn(block, block + GameObjMgr::PLYR_RANGE_SIZE - 1), 0);
        sharedIds += Mgr::getGameObjMgr()->getSharedIDCounter();
    }
    EXPECT_GT(sharedIds, 0);
}

}  // namespace
