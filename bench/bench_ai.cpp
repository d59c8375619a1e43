// The computer players' work on the host. The fitting of a round's orders to executives
// must stay far below the 100 ms clock tick that runs it (10 ms for the largest
// corporation, 11 executive rows and 11 orders, is the bound), and the driver's work for
// six seats over a whole round of a game in progress at most 2 % of one tick (2 ms). Each
// result is also given as its share of the tick ("tick_share"). No debug log exists, so
// every log line is filtered out before its text is built.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/HostWorld.h"
#include "support/WatchedGame.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/ai/AIMgr.h"
#include "vrk/ge/ai/BestFit.h"
#include "vrk/ge/event/GameEvent.h"

namespace {

using namespace vrk::ge;

constexpr double TICK_NS = 100e6;

// Scores of n executive rows for n orders: the equal scores of executives of one kind, or
// few distinct small scores with many zeros, as the fitness gives them.
ai::BestFit::Matrix fitScores(int32_t n, bool equal) {
    std::mt19937 gen(7);
    const int32_t faces[] = {0, 0, 0, 1, 1, 6, 11, 21};
    ai::BestFit::Matrix m(static_cast<size_t>(n), std::vector<int32_t>(static_cast<size_t>(n), 1));
    if (!equal)
        for (auto& row : m)
            for (int32_t& s : row) s = faces[gen() % std::size(faces)];
    return m;
}

void bestFit(benchmark::State& bench, bool equal) {
    const ai::BestFit::Matrix scores = fitScores(static_cast<int32_t>(bench.range(0)), equal);
    for (auto _ : bench) {
        ai::BestFit fit(scores);
        fit.calcBestFit();
        benchmark::DoNotOptimize(fit.getBestFit().data());
    }
    // Seconds per fit over the tick's seconds.
    bench.counters["tick_share"] = benchmark::Counter(static_cast<double>(bench.iterations()) * TICK_NS / 1e9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BestFitEqualScores(benchmark::State& s) { bestFit(s, true); }
void BM_BestFitMixedScores(benchmark::State& s) { bestFit(s, false); }
BENCHMARK(BM_BestFitEqualScores)->Arg(7)->Arg(11)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BestFitMixedScores)->Arg(7)->Arg(11)->Unit(benchmark::kMicrosecond);

// A single-player game of six computer seats on the host, watched from seat 0, played on
// to round WARM_UP so that the corporations have grown, planned and fought.
class WatchedGame {
public:
    static constexpr int32_t SEATS = 6;
    static constexpr int32_t WARM_UP = 8;

    explicit WatchedGame(uint64_t seed) {
        test::createHostWorld(SEATS, static_cast<int64_t>(seed));
        SessionMgr& session = *Mgr::getSessionMgr();
        test::addCorpNames();
        Mgr::getGameMgr()->injectGameEvent(event::GameEvent::create(event::GameEvent::CREATE_GAME));
        session.putParameter("ai_setting", 0);
        session.putParameter("rounds", 1000);
        Mgr::getGameMgr()->injectGameEvent(event::GameEvent::create(event::GameEvent::START_GAME));
        for (int32_t seat = 0; seat < SEATS; ++seat) Mgr::getPlayerMgr()->setAI(seat, true);
        // The set-up with every seat the computer's, then seat 0 watches.
        for (int i = 0; i < 2000 && phase() != QLZPhases::ORDER_SUBMISSION; ++i) pass();
        Mgr::getPlayerMgr()->getPlayer(0)->mIsAI = false;
        while (alive() && Mgr::getPhaseMgr()->getCurrentRound() < WARM_UP) round();
    }
    ~WatchedGame() { Mgr::destroy(); }
    WatchedGame(const WatchedGame&) = delete;
    WatchedGame& operator=(const WatchedGame&) = delete;

    static int32_t phase() { return Mgr::getPhaseMgr()->getCurrentPhase(); }
    static bool alive() { return phase() != PhaseMgr::NO_PHASE && !Mgr::getPhaseMgr()->isGameOver(); }

    // The driver's time over one round, from one order submission to the next.
    std::chrono::nanoseconds round() {
        std::chrono::nanoseconds spent{0};
        const int32_t from = Mgr::getPhaseMgr()->getCurrentRound();
        for (int i = 0; i < 20000 && alive() && Mgr::getPhaseMgr()->getCurrentRound() == from; ++i) spent += pass();
        for (int i = 0; i < 20000 && alive() && phase() != QLZPhases::ORDER_SUBMISSION; ++i) spent += pass();
        return spent;
    }

private:
    std::chrono::nanoseconds pass() { return test::watchedPass(mNow += ai::AIMgr::REFRESH_RATE); }

    int64_t mNow = 0;
};

void BM_ComputerSeatsRound(benchmark::State& bench) {
    uint64_t seed = 1;
    auto game = std::make_unique<WatchedGame>(seed);
    double total = 0;
    for (auto _ : bench) {
        if (!WatchedGame::alive()) {
            game.reset();
            game = std::make_unique<WatchedGame>(++seed);
        }
        const double spent = static_cast<double>(game->round().count());
        total += spent;
        bench.SetIterationTime(spent / 1e9);
    }
    bench.counters["tick_share"] = total / static_cast<double>(bench.iterations()) / TICK_NS;
}
BENCHMARK(BM_ComputerSeatsRound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
