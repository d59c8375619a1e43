#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "InitiativeChoosers.h"
#include "ScriptedGame.h"
#include "vrk/ge/ai/AIMgr.h"
#include "support/WorldPair.h"

namespace pairtest {

using statetest::Bytes;
using test::WorldPair;
using vrk::ge::Mgr;
using vrk::ge::PhaseMgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZState;
using vrk::ge::event::GameEvent;

// The scenario as a networked game played side by side: the host's world (seat 0, the
// computer seats scripted on it) and a client's world (seat 1) in one process, joined by
// the loopback wire. Each world's seats act whenever their own world asks them to; the
// clocks tick in turn.
class PairedGameTest : public statetest::ScriptedGame {
protected:
    static constexpr int32_t ROUNDS = 10;
    static constexpr int STEP_LIMIT = 40000;

    void SetUp() override {
        ScriptedGame::SetUp();
        mPair = std::make_unique<WorldPair>(
            [this](WorldPair::Side side) {
                ScriptedGame::SetUp();
                joinSession(side == WorldPair::HOST ? HOST : CLIENT);
                // The computer seats are scripted here, not planned by the computer players.
                Mgr::getClockMgr()->unregister(state().getAIMgr());
                // The client draws with other dice: what it must take from the host shows.
                if (side == WorldPair::CLIENT) Mgr::getGameMgr()->getDice()->setSeed(424242);
            },
            HOST, CLIENT);
    }
    void TearDown() override {
        mPair.reset();
        ScriptedGame::TearDown();
    }

    // What both machines hold alike: every game object of the registry in the order of
    // its id, the corporations, each seat's standing and the phase manager's record; without what is the
    // machine's own: its settings, the player manager (this machine's seat) and the players'
    // records, which each machine makes for itself under ids and names of its own.
    static Bytes digest() {
        return asShared([] {
            iotest::LogCapture quiet;
            vrk::ge::GameObjMgr& registry = *Mgr::getGameObjMgr();
            Bytes all = bytesOf([&](auto& out) {
                for (int32_t id = 0; id < QLZState::MAX_PLAYERS * vrk::ge::GameObjMgr::PLYR_RANGE_SIZE; ++id) {
                    auto* object = dynamic_cast<vrk::ge::GameObjectImpl*>(registry.getObject(id));
                    if (!object || dynamic_cast<vrk::ge::Player*>(object) || object == Mgr::getPlayerMgr()) continue;
                    out.writeUTF(object->className());
                    object->saveObjectLinks();
                    object->write(out);
                }
                // The corporations, which the state registers below the players' ids.
                for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) {
                    vrk::ge::Corporation& c = corp(seat);
                    c.saveObjectLinks();
                    c.write(out);
                }
                for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) {
                    const vrk::ge::Player* p = Mgr::getPlayerMgr()->getPlayer(seat);
                    out.writeBoolean(p != nullptr);
                    if (!p) continue;
                    out.writeInt(p->mIndex);
                    out.writeInt(p->mScore);
                    out.writeBoolean(p->mIsAI);
                    out.writeBoolean(p->mIsZombie);
                }
            });
            const Bytes phaseRecord = valueBytes(platform::Value(Mgr::share(Mgr::getPhaseMgr())));
            all.insert(all.end(), phaseRecord.begin(), phaseRecord.end());
            return all;
        });
    }

    // One machine's view of the run.
    struct Side {
        std::vector<int32_t> seats;     // the seats this machine plays
        std::vector<int32_t> actedIn;   // per seat: the phase it last acted in, -1 after it ended
        int32_t round = 0;
        std::vector<Bytes> digests;     // at the start of each round from the second on
        std::string log;
        CorpExtras extras;              // added to the seats' corporations at their set-up
    };

    // The side's seats act where their world waits for them, each once per phase.
    static void actWhereDue(Side& side) {
        const int32_t phase = phases().getCurrentPhase();
        for (size_t i = 0; i < side.seats.size(); ++i) {
            const int32_t seat = side.seats[i];
            if (side.actedIn[i] != phase) side.actedIn[i] = -1;
            if (!isInputPhase(phase) || side.actedIn[i] == phase || !phases().isPlayerActive(seat)) continue;
            side.actedIn[i] = phase;
            act(phase, seat, side.extras);
        }
    }

    // Notes the digest when the side's world has begun the order submission of a new round,
    // before any seat acted in it: a client counts the round on while it still waits for
    // the host.
    static void noteRound(Side& side, statetest::RunLog& log) {
        const int32_t round = phases().getCurrentRound();
        if (round == side.round || phases().getCurrentPhase() != QLZPhases::ORDER_SUBMISSION) return;
        if (side.round > 0) side.digests.push_back(log.record(digest));
        side.round = round;
    }

    // From CREATE_GAME on the host until both worlds have played the rounds (or the game
    // ended, or the step limit came); false when the limit came first.
    bool playRounds(Side& host, Side& client, statetest::RunLog& log) {
        mPair->serve(WorldPair::HOST);
        if (!inject(GameEvent::create(GameEvent::CREATE_GAME))) return false;
        corp(RIVAL).setEvilSoft(true);  // the computer player takes the rival's seat
        if (!inject(GameEvent::create(GameEvent::START_GAME))) return false;
        for (int step = 0; step < STEP_LIMIT; ++step) {
            bool done = true;
            for (auto [side, view] : {std::pair{WorldPair::HOST, &host}, std::pair{WorldPair::CLIENT, &client}}) {
                mPair->serve(side);
                noteRound(*view, log);
                actWhereDue(*view);
                const bool over = phases().getCurrentPhase() == PhaseMgr::NO_PHASE && view->round > 0;
                done = done && (over || static_cast<int32_t>(view->digests.size()) >= ROUNDS);
            }
            if (done || testing::Test::HasFatalFailure()) return true;
            mPair->tick();
        }
        return false;
    }

    std::unique_ptr<WorldPair> mPair;

    // The rounds played side by side, the seats' corporations set up with the extras: both
    // machines hold the same world after every round. log receives the log of the run.
    void expectSameWorldEveryRound(std::string& log, const CorpExtras& extras = {}) {
        Side host;
        host.seats = {HOST, 2, 3, 4, RIVAL};
        host.actedIn.assign(host.seats.size(), -1);
        host.extras = extras;
        Side client;
        client.seats = {CLIENT};
        client.actedIn = {-1};
        client.extras = extras;
        statetest::RunLog runLog;
        const bool finished = playRounds(host, client, runLog);
        client.log = log = runLog.text();
        ASSERT_TRUE(finished) << "the pair came to a stop in round " << host.round << " / " << client.round;
        EXPECT_EQ(failuresIn(client.log), "");
        ASSERT_GE(host.digests.size(), static_cast<size_t>(ROUNDS));
        ASSERT_GE(client.digests.size(), static_cast<size_t>(ROUNDS));
        for (size_t i = 0; i < static_cast<size_t>(ROUNDS); ++i)
            EXPECT_TRUE(host.digests[i] == client.digests[i]) << "after round " << i + 1;
        EXPECT_EQ(client.log.find("the host's results lack"), std::string::npos);
        EXPECT_EQ(mPair->droppedFor(WorldPair::HOST), 0);
    }
};

TEST_F(PairedGameTest, HostAndClientHoldTheSameWorldAfterEveryRound) {
    std::string log;
    expectSameWorldEveryRound(log);
}

// Executives with initiative (the headquarters' executive empowering the others) give
// orders of their own on the host, with targets from plain choosers; the client resolves
// them from the host's order sets alike.
TEST_F(PairedGameTest, InitiativeOrdersOfTheHostReplayOnTheClient) {
    statetest::PlainChoosers choosers;
    std::string log;
    expectSameWorldEveryRound(log, [](vrk::ge::Corporation& corp) {
        corp.setCash(std::max(corp.getCash(), 30000));
        for (vrk::ge::Company* company : corp.getCompanies()) {
            company->addDept(vrk::ge::CompanyConstants::SECURITY);
            company->addDept(vrk::ge::CompanyConstants::LEGAL);
            company->getExecutive()->addTrait(vrk::ge::Executive::INITIATIVE);
        }
        corp.getCompany(0)->getExecutive()->addTrait(vrk::ge::Executive::EMPOWERING);
    });
    // Executives acted, and the sets took orders of theirs: only those leave records in the
    // executive summaries, which the corporate histories keep.
    size_t acted = 0;
    for (size_t at = log.find("curExec = "); at != std::string::npos; at = log.find("curExec = ", at + 1)) ++acted;
    EXPECT_GT(acted, 3u);
    for (WorldPair::Side side : {WorldPair::HOST, WorldPair::CLIENT}) {
        mPair->serve(side);
        int32_t records = 0;
        for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat)
            records += corp(seat).getHistory()->getSize() + corp(seat).getExecutiveSummary()->getSize();
        EXPECT_GT(records, 0) << (side == WorldPair::HOST ? "host" : "client");
    }
}

}  // namespace pairtest
