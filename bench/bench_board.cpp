// The market board: building all 207 squares with their spokes, the route search on the
// longest searches the board allows (blocked next to the end, so that every cheapest
// route is tried), and the territory calculation of a full board with sixty companies.
// No debug log exists, so every log line is filtered out before its text is built.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Path.h"
#include "vrk/ge/Tile.h"

namespace {

using namespace vrk::ge;

// A registry of its own for each run, so that ids start from 0.
struct Registry {
    Registry() { Mgr::create(); }
    ~Registry() { Mgr::destroy(); }
};

void BM_BuildBoard(benchmark::State& state) {
    Registry registry;
    GameObjMgr& objects = *Mgr::getGameObjMgr();
    for (auto _ : state) {
        auto market = std::make_shared<Market>();
        market->init();
        benchmark::DoNotOptimize(market->getTile(10, 10));
        state.PauseTiming();
        // Empty the registry again (a board outlives a plain reset), so that every build
        // starts from id 0.
        for (int32_t id = 0; id <= 2 * Market::NUM_TILES; ++id) objects.removeObject(id);
        objects.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildBoard)->Unit(benchmark::kMicrosecond);

// Searches between the two squares with the most cheapest routes on the board, (3, 5) and
// (19, 11): 16 columns and 6 rows apart, 8008 cheapest routes. Blocked: a line through both
// squares from which the end is reached in one cheapest step, so that every one of those
// routes fails at its last step and the search looks at all of them before it gives up.
void routeSearch(benchmark::State& state, bool blocked) {
    Registry registry;
    auto market = std::make_shared<Market>();
    market->init();
    if (blocked) market->addConnection(18, 10, 18, 11, 0);
    bool found = false;
    for (auto _ : state) {
        auto route = market->getShortPath(3, 5, 19, 11);
        found = route != nullptr;
        benchmark::DoNotOptimize(route);
        state.PauseTiming();
        // Each route found is registered; keep the registry from growing without end.
        if (route) Mgr::getGameObjMgr()->removeObject(route->getID());
        state.ResumeTiming();
    }
    state.counters["found"] = found;
}
void BM_RouteSearchLongest(benchmark::State& state) { routeSearch(state, false); }
void BM_RouteSearchLongestBlocked(benchmark::State& state) { routeSearch(state, true); }
BENCHMARK(BM_RouteSearchLongest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RouteSearchLongestBlocked)->Unit(benchmark::kMicrosecond);

// Sixty companies, ten per player, spread over the diamond, with one to four product
// departments (some doubled by an advertising campaign) and qualities that tie often.
void BM_CalcOwnersSixtyCompanies(benchmark::State& state) {
    Registry registry;
    auto market = std::make_shared<Market>();
    market->init();
    std::vector<std::shared_ptr<Company>> companies;
    int32_t n = 0;
    for (int32_t c = 1; c <= 21 && n < 60; c += 2) {
        for (int32_t r = 1; r <= 7 && n < 60; ++r) {
            auto p = market->getAltPoint(c, r);
            auto company = Company::generateCompany();
            company->setOwner(n % 6);
            company->setX(p->x);
            company->setY(p->y);
            for (int32_t d = 0; d <= n % 4; ++d) company->addDept(CompanyConstants::PRODUCT);
            company->setAdCampaign(n % 7 == 0);
            company->adjustEffectiveQuality(100 * (n % 3) + 50 - company->getEffectiveQuality());
            if (!market->addCompany(p->x, p->y, company.get(), false)) continue;
            companies.push_back(company);
            ++n;
        }
    }
    for (auto _ : state) {
        market->calcOwners();
        benchmark::DoNotOptimize(market->getTile(10, 10)->getOwner());
    }
    state.counters["companies"] = static_cast<double>(companies.size());
}
BENCHMARK(BM_CalcOwnersSixtyCompanies)->Unit(benchmark::kMicrosecond);

}  // namespace
