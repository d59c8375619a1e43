// The engine phases of one round on the host of a six-seat game: each seat with three
// companies of six departments on the board, a full set of orders, the startups placed.
// Every phase's work must fit well inside the 100 ms clock tick that runs it (a tenth of
// it is the aim). No debug log exists, so every log line is filtered out before its text
// is built.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "support/HostWorld.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"

namespace {

using namespace vrk::ge;
using C = CompanyConstants;

constexpr int32_t SEATS = 6;
constexpr int32_t COMPANIES = 3;

// The order kinds of a full set, one of each category and more, taken in turn.
constexpr int32_t KINDS[] = {Order::AD_CAMPAIGN,   Order::BUILD_QA_LAB,   Order::EXEC_TRAINING, Order::CORPORATE_PR,
                             Order::LEGAL_DEFENSE, Order::FIREWALL,       Order::BODYGUARDS,    Order::SECURITY_FORCE,
                             Order::SUE,           Order::SABOTAGE,       Order::SIMPLE_VIRUS,  Order::DATA_RUN,
                             Order::ESTABLISH_PATENT, Order::DOWNSIZE_DEPT, Order::HIRE_OUTSIDE_FIRM, Order::SCOPE,
                             Order::CASE,          Order::THEFT,          Order::BRIBE_EXEC,    Order::LEAK_EVIDENCE};

// A single-player game of six seats on the host, set up and placed, waiting for orders.
class Game {
public:
    Game() {
        test::createHostWorld(SEATS, 5);
        Mgr::getGameMgr()->createGame(true);
        Mgr::getGameMgr()->startGame();
        for (int32_t seat = 0; seat < SEATS; ++seat) found(seat);
        phases().setPhase(QLZPhases::STARTUP_PLACEMENT);
        rules().animate();
    }
    ~Game() { Mgr::destroy(); }

    static PhaseMgr& phases() { return *Mgr::getPhaseMgr(); }
    static QLZState& state() { return QLZState::get(); }
    static QLZRules& rules() { return *dynamic_cast<QLZRules*>(Mgr::getGameRules()); }

    // Every seat's full order set.
    void submitOrders() {
        for (int32_t seat = 0; seat < SEATS; ++seat) {
            auto set = std::make_shared<OrderSet>();
            const auto& mine = companies[static_cast<size_t>(seat)];
            const auto& theirs = companies[static_cast<size_t>((seat + 1) % SEATS)];
            for (int32_t i = 0; i < OrderSet::MAX_ORDERS; ++i) {
                Company* own = mine[static_cast<size_t>(i % mine.size())];
                Company* rival = theirs[static_cast<size_t>(i % theirs.size())];
                auto o = std::make_shared<Order>(KINDS[i]);
                o->mExecId = own->getExecutive()->getID();
                o->mTargetCompId = own->getID();
                o->mParams->addWithKey(platform::Value("deptId"), own->getDeptAt(i % C::MAX_DEPTS)->getID());
                o->mParams->addWithKey(platform::Value("enemyCompId"), rival->getID());
                o->mParams->addWithKey(platform::Value("numPct"), 5);
                set->addOrder(o);
            }
            state().submitOrders(set, seat);
        }
    }

private:
    // Three companies of the seat, each with six departments and an executive, in its home
    // region.
    void found(int32_t seat) {
        const QLZState::PlacementMask home = state().getPlacementInfo(seat);
        std::vector<Company*> placed;
        for (int32_t x = 0; x < QLZState::GRID_SIZE && placed.size() < COMPANIES; ++x) {
            for (int32_t y = 0; y < QLZState::GRID_SIZE && placed.size() < COMPANIES; ++y) {
                if (!home[static_cast<size_t>(x)][static_cast<size_t>(y)]) continue;
                const int32_t id = state().createCompany(seat);
                Company* c = Mgr::getGameObjMgr()->getObjectAs<Company>(id);
                for (int32_t type : {C::PRODUCT, C::MARKETING, C::LEGAL, C::SECURITY, C::COMPUTER_CORE, C::RES_AND_DEV})
                    c->addDept(type);
                auto exec = std::make_shared<Executive>();
                exec->init();
                Mgr::getGameObjMgr()->addObject(exec.get());
                exec->setLevel(3);
                c->addExecutive(exec.get());
                if (state().placeCompany(seat, x, y, c, false)) {
                    placed.push_back(c);
                    y += 2;  // room for the next one's network
                } else {
                    state().getCorp(seat)->removeCompany(id);
                }
            }
        }
        companies[static_cast<size_t>(seat)] = placed;
    }

    std::array<std::vector<Company*>, SEATS> companies;
};

// One engine phase of the round: a fresh game is put in it (with every seat's orders
// submitted), then one tick of the rules does the phase's work.
void enginePhase(benchmark::State& bench, int32_t phase) {
    std::unique_ptr<Game> game;
    for (auto _ : bench) {
        bench.PauseTiming();
        game.reset();
        game = std::make_unique<Game>();
        game->submitOrders();
        Game::phases().setPhase(phase);
        bench.ResumeTiming();
        Game::rules().animate();
    }
}

void BM_OrderModification(benchmark::State& s) { enginePhase(s, QLZPhases::ORDER_MODIFICATION); }
void BM_OrderProcessing(benchmark::State& s) { enginePhase(s, QLZPhases::ORDER_PROCESSING); }
void BM_EventGen(benchmark::State& s) { enginePhase(s, QLZPhases::EVENT_GEN); }
void BM_Hazards(benchmark::State& s) { enginePhase(s, QLZPhases::HAZARDS); }
void BM_CorpOps(benchmark::State& s) { enginePhase(s, QLZPhases::CORP_OPS); }
void BM_Stock(benchmark::State& s) { enginePhase(s, QLZPhases::STOCK); }
void BM_Update(benchmark::State& s) { enginePhase(s, QLZPhases::UPDATE); }
BENCHMARK(BM_OrderModification)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_OrderProcessing)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_EventGen)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Hazards)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_CorpOps)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Stock)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Update)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
