// Writes the tutorial's saved game "tutorial/tutorial.sav" into the program folder: a
// single-player game of the first scenario against the computer corporations, standing at
// the first round's orders, ready for a new player to give them.
//
// The game is made as a game is: the program folder's resource file (the corporations'
// and executives' names) and placement templates, the rules created and started with
// seeded dice, and the set-up played through the rules' own phases. The computer player's
// set-up chooses the player's chief executive, companies and departments and places them as
// it does for its own seats; once the placement is over the player's seat is the human's.
// The colours are dealt as the set-up screens deal them: the player's own (the first
// preference) and a free one drawn for each computer seat when the placement starts. The
// game screen's share holds a building for every company on the board. The file is
// written through the load and save screen's writer, read back through its loader and
// checked: a file that does not load, or a game that is not what is described here, fails
// this step and the build.
//
// usage: tutorial_game <program folder>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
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
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/screens/GameScreenBlock.h"
#include "vrk/ge/screens/ExecutiveSetup.h"
#include "vrk/ge/screens/LoadSaveGame.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Dice.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::QLZPhases;

constexpr int64_t SEED = 19981027;
constexpr int32_t PLAYER = 0;
// Clock passes that the set-up may take (it takes a few hundred).
constexpr int32_t MAX_PASSES = 20000;

// The game screen's block of the game, written and checked as the game screen writes and
// checks it; nothing here shows it.
class NewGameBlock : public vrk::ge::screens::GameScreenBlock {
public:
    bool saveGameState(vrk::ge::io::VRKDataOutputStream& out) override {
        return vrk::ge::screens::VCGame::saveNewGameState(out);
    }
    bool checkGameState(const std::vector<uint8_t>& block) override {
        return vrk::ge::screens::VCGame::isShare(block);
    }
    void takeGameState() override {}
    void dropGameState() override {}
    void markLoadedGame() override {}
};

vrk::ge::QLZState& state() {
    auto* s = vrk::ge::QLZState::current();
    if (!s) throw platform::IllegalStateException("no game state");
    return *s;
}

void require(bool holds, const std::string& what) {
    if (!holds) throw platform::IllegalStateException("the tutorial's game " + what);
}

// The program folder's resource file and templates, the rules, seeded dice.
void startUp(const std::string& folder) {
    auto plugIn = std::make_shared<vrk::ge::io::QLZSerial>();
    plugIn->init();
    Mgr::getSerialMgr()->addSerialMgr(plugIn);
    vrk::ge::SessionMgr& session = *Mgr::getSessionMgr();
    session.putParameter("path", folder);
    session.putParameter("single_player", true);
    session.putParameter("scenario", 1);
    session.putParameter("rest_are_ai", true);
    session.putParameter("name", "Tutor");
    Mgr::init();
    Mgr::getClockMgr()->stop();
    Mgr::getClockMgr()->join();
    vrk::ge::gui::ResourceMgr* resources = Mgr::getResourceMgr();
    if (!resources || !resources->init() || !resources->loadResources())
        throw platform::IOException("the resource file of " + folder + " did not load");
    Mgr::getGameMgr()->getDice()->setSeed(SEED);
    vrk::ge::Executive::initPhotos();
}

// The player's colour, then one drawn for each computer seat (the set-up screens' deal at
// the placement's start).
void dealColours() {
    vrk::ge::QLZState& s = state();
    const int32_t mine = s.getMySkin();
    s.setSkin(PLAYER, mine);
    s.setSkinTaken(mine);
    vrk::ge::Player& player = *Mgr::getPlayerMgr()->getPlayer(PLAYER);
    player.mIsAI = false;  // the deal passes over the player's seat
    vrk::ge::screens::ExecutiveSetup::setAISkins();
    player.mIsAI = true;
}

// The game created and started as the scenario screen's START does, its set-up played by
// the computer for every seat on a clock of its own, up to the first round's orders; the
// player's seat is the human's from the end of the placement.
void playTheSetUp() {
    vrk::ge::GameMgr& game = *Mgr::getGameMgr();
    require(game.injectGameEvent(vrk::ge::event::GameEvent::create(vrk::ge::event::GameEvent::CREATE_GAME)),
            "was not created");
    require(game.injectGameEvent(vrk::ge::event::GameEvent::create(vrk::ge::event::GameEvent::START_GAME)),
            "did not start");
    vrk::ge::PlayerMgr& players = *Mgr::getPlayerMgr();
    for (int32_t seat = 0; seat < players.getNumPlayers(); ++seat) players.setAI(seat, true);
    vrk::ge::ClockMgr clock;
    clock.registerListener(Mgr::getEventMgr(), vrk::ge::ai::AIMgr::REFRESH_RATE, true);
    clock.registerListener(&game, vrk::ge::ai::AIMgr::REFRESH_RATE, true);
    clock.registerListener(state().getAIMgr(), vrk::ge::ai::AIMgr::REFRESH_RATE, true);
    const vrk::ge::PhaseMgr& phases = *Mgr::getPhaseMgr();
    bool placing = false;
    int64_t now = 0;
    for (int32_t pass = 0; pass < MAX_PASSES; ++pass) {
        const int32_t phase = phases.getCurrentPhase();
        if (phase == QLZPhases::INITIAL_PLACEMENT && !placing) {
            placing = true;
            dealColours();
        }
        if (placing && phase != QLZPhases::INITIAL_PLACEMENT) players.getPlayer(PLAYER)->mIsAI = false;
        if (phase == QLZPhases::ORDER_SUBMISSION && phases.getCurrentRound() == 1) break;
        clock.runPass(now += vrk::ge::ai::AIMgr::REFRESH_RATE);
    }
    clock.init();
}

// What the tutorial promises a new player.
void check() {
    const vrk::ge::PhaseMgr& phases = *Mgr::getPhaseMgr();
    require(phases.getCurrentPhase() == QLZPhases::ORDER_SUBMISSION && phases.getCurrentRound() == 1,
            "does not stand at the first round's orders");
    const vrk::ge::PlayerMgr& players = *Mgr::getPlayerMgr();
    require(players.getMyPlayerIndex() == PLAYER && !players.isAI(PLAYER), "is not the player's");
    require(phases.isPlayerActive(PLAYER), "does not wait for the player's orders");
    std::vector<std::string> names;
    std::vector<int32_t> skins;
    for (int32_t seat = 0; seat < players.getNumPlayers(); ++seat) {
        const vrk::ge::Corporation* corp = state().getCorp(seat);
        require(corp != nullptr, "lacks the corporation of seat " + std::to_string(seat));
        if (corp->isEvilSoft() || !players.isStillInGame(seat)) continue;
        const std::string& name = corp->getName();
        require(!name.empty() && name.front() != '[',
                "gives seat " + std::to_string(seat) + " a corporation without a name of its own: \"" + name + "\"");
        require(std::find(names.begin(), names.end(), name) == names.end(), "names two corporations " + name);
        require(std::find(skins.begin(), skins.end(), state().getSkin(seat)) == skins.end(),
                "gives two corporations one colour");
        names.push_back(name);
        skins.push_back(state().getSkin(seat));
        require(!corp->getCompanies().empty(), "has no companies for seat " + std::to_string(seat));
        for (const vrk::ge::Company* company : corp->getCompanies())
            require(company->getNode() != nullptr, "has a company of seat " + std::to_string(seat) + " off the board");
    }
    require(names.size() >= 2, "has no rival corporation");
}

void build(const std::string& folder) {
    startUp(folder);
    playTheSetUp();
    check();
    std::filesystem::create_directories(std::filesystem::path(folder) / "tutorial");
    const std::string file = vrk::ge::screens::LoadSaveGame::tutorialFile();
    NewGameBlock block;
    if (!vrk::ge::screens::LoadSaveGame::save(file, &block, nullptr, "Tutorial"))
        throw platform::IOException("the tutorial's game could not be written to " + file);
    if (!vrk::ge::screens::LoadSaveGame::load(file, &block, nullptr))
        throw platform::IOException("the tutorial's game " + file + " does not load");
    check();
}

}  // namespace

int main(int argc, char** argv) {
    platform::failWritesPastFileSizeLimit();
    if (argc != 2) {
        std::fprintf(stderr, "usage: tutorial_game <program folder>\n");
        return 1;
    }
    int status = 0;
    vrk::ge::Mgr::create();
    try {
        build(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tutorial_game: %s\n", platform::describe(e).c_str());
        status = 1;
    }
    vrk::ge::Mgr::destroy();
    return status;
}
