#include "support/PairedComputerGame.h"

#include <algorithm>
#include <exception>
#include <string>

#include "support/WatchedGame.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/ai/AIMgr.h"
#include "vrk/ge/ai/AISetup.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"
#include "support/ClientRecords.h"

namespace test {

namespace {

using vrk::ge::Mgr;
using vrk::ge::PhaseMgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZState;

// Steps (a turn of each machine and a tick of both clocks) a round may take at most.
constexpr int STEPS_PER_ROUND = 2000;

QLZState& state() { return dynamic_cast<QLZState&>(*Mgr::getGameState()); }
PhaseMgr& phases() { return *Mgr::getPhaseMgr(); }
std::string nameOf(int32_t seat) { return "10.0.0." + std::to_string(seat) + ":2346"; }

// The side's world, as the registry makes it at start-up, its clock stopped at once, in the
// session that the network layer leaves on the side's machine: two players connected, the
// host's name known. Its computer players' driver leaves the clock: the pair runs it.
void buildWorld(WorldPair::Side side, int32_t aiSetting) {
    createStoppedWorld();
    const int32_t me = side == WorldPair::HOST ? PairedComputerGame::HOST_SEAT : PairedComputerGame::CLIENT_SEAT;
    Mgr::getPlayerMgr()->reset();
    vrk::ge::SessionMgr& session = *Mgr::getSessionMgr();
    session.putParameter("single_player", false);
    session.notifyAllObservers("single_player");
    session.setIsCreator(side == WorldPair::HOST);
    session.setLocalIPAddress("10.0.0." + std::to_string(me));
    auto& clients = *session.getClientTable();
    clients.clear();
    for (int32_t seat : {PairedComputerGame::HOST_SEAT, PairedComputerGame::CLIENT_SEAT})
        clients.addWithKey(platform::Value(nameOf(seat)), test::clientRecord(nameOf(seat)));
    session.setCreatorName(nameOf(PairedComputerGame::HOST_SEAT));
    session.putParameter("ai_setting", aiSetting);
    Mgr::getClockMgr()->unregister(state().getAIMgr());
}

}  // namespace

PairedComputerGame::PairedComputerGame(int64_t seed, int32_t aiSetting, int32_t rounds, const Templates& templates)
    : mRounds(rounds) {
    vrk::ge::Executive::initPhotos();
    mPair = std::make_unique<WorldPair>([=](WorldPair::Side side) { buildWorld(side, aiSetting); }, HOST_SEAT,
                                        CLIENT_SEAT);
    vrk::ge::ai::AISetup::setSetupList(templates);
    mPair->serve(WorldPair::CLIENT);
    Mgr::getGameMgr()->getDice()->setSeed(seed ^ 0x5eed);
    // The host's game, set up to last beyond the rounds played; the client hears of it and
    // of its settings over the wire.
    mPair->serve(WorldPair::HOST);
    startHostedGame(seed, rounds);
}

PairedComputerGame::~PairedComputerGame() = default;

bool PairedComputerGame::play() {
    const int limit = STEPS_PER_ROUND * (mRounds + 5);
    for (int step = 0; step < limit; ++step) {
        bool finished = true;
        for (WorldPair::Side side : {WorldPair::HOST, WorldPair::CLIENT}) {
            mPair->serve(side);
            noteRound(view(side));
            finished = finished && done(view(side));
        }
        if (finished) return true;
        mPair->serve(WorldPair::HOST);
        hostTurn();
        mPair->serve(WorldPair::CLIENT);
        clientTurn();
        mPair->tick();
    }
    return false;
}

void PairedComputerGame::noteRound(View& v) {
    const int32_t round = phases().getCurrentRound();
    if (round == v.round || phases().getCurrentPhase() != QLZPhases::ORDER_SUBMISSION) return;
    if (v.round > 0) v.digests.push_back(worldDigest());
    v.round = round;
}

bool PairedComputerGame::done(const View& v) const {
    const bool over = v.round > 0 && (phases().getCurrentPhase() == PhaseMgr::NO_PHASE || phases().isGameOver());
    return over || static_cast<int32_t>(v.digests.size()) >= mRounds;
}

int32_t PairedComputerGame::partedAfter() const {
    const std::vector<Bytes>& host = digests(WorldPair::HOST);
    const std::vector<Bytes>& client = digests(WorldPair::CLIENT);
    const size_t common = std::min(host.size(), client.size());
    for (size_t i = 0; i < common; ++i)
        if (host[i] != client[i]) return static_cast<int32_t>(i) + 1;
    return host.size() == client.size() ? 0 : static_cast<int32_t>(common) + 1;
}

void PairedComputerGame::hostTurn() {
    mNow += WorldPair::TICK_MILLIS;
    watchedDriverTick(mNow);
}

void PairedComputerGame::clientTurn() { mClientSeat.turn(); }

}  // namespace test
