// Networked games of computer players, the host's world and a client's side by side (see
// tests/support/PairedComputerGame.h), far longer and more of them than the tests play: the
// two machines must hold the same world, ids included, after every round. A game after which
// they part fails the run, naming its set-up style, seed and round. The counters give the
// rounds played and their rate.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "support/PairedComputerGame.h"
#include "support/WatchedGame.h"
#include "vrk/ge/ai/AISetup.h"
#include "vrk/ge/ai/AISetupSource.h"

namespace {

constexpr int32_t ROUNDS = 150;
constexpr int64_t FIRST_SEED = 1000;

void BM_PairedComputerGame(benchmark::State& state) {
    const auto style = static_cast<int32_t>(state.range(0));
    test::addCorpNames();
    std::ifstream text(TARVEL_PLACEMENT_TEMPLATES);
    const auto templates = vrk::ge::ai::AISetupSource::parse(text, "templates.txt");
    int64_t seed = FIRST_SEED;
    int64_t rounds = 0;
    std::string parted;
    for (auto _ : state) {
        test::PairedComputerGame game(seed, style, ROUNDS, templates);
        if (!game.play()) parted += " seed " + std::to_string(seed) + " stalled;";
        if (const int32_t round = game.partedAfter())
            parted += " seed " + std::to_string(seed) + " after round " + std::to_string(round) + ";";
        rounds += static_cast<int64_t>(game.digests(test::WorldPair::HOST).size());
        ++seed;
    }
    vrk::ge::ai::AISetup::purgeSetupInfo();
    state.counters["rounds"] = static_cast<double>(rounds);
    state.counters["rounds_per_s"] = benchmark::Counter(static_cast<double>(rounds), benchmark::Counter::kIsRate);
    if (!parted.empty()) state.SkipWithError(("set-up style " + std::to_string(style) + ":" + parted).c_str());
}
BENCHMARK(BM_PairedComputerGame)->DenseRange(0, 2)->Iterations(16)->Unit(benchmark::kMillisecond);

}  // namespace
