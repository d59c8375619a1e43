// Writes the tutorial's saved game "tutorial/tutorial.sav" into the program folder: a
// single-player game of the first scenario against one computer corporation, created as
// the scenario screen's START creates it (seeded dice), saved through the load and save
// screen's writer and read back through its loader: a file that does not load fails this
// step and the build.
//
// usage: tutorial_game <program folder>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/screens/GameScreenBlock.h"
#include "vrk/ge/screens/LoadSaveGame.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Dice.h"

namespace {

constexpr int64_t SEED = 19981027;

// The game screen's block of the new game, written and checked as the game screen writes
// and checks it; nothing here shows it.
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

void build(const std::string& folder) {
    using vrk::ge::Mgr;
    auto plugIn = std::make_shared<vrk::ge::io::QLZSerial>();
    plugIn->init();
    Mgr::getSerialMgr()->addSerialMgr(plugIn);
    vrk::ge::SessionMgr& session = *Mgr::getSessionMgr();
    session.putParameter("path", folder);
    session.putParameter("single_player", true);
    session.putParameter("scenario", 1);
    session.putParameter("number_of_players", 2);
    session.putParameter("rest_are_ai", true);
    session.putParameter("name", "Tutor");
    Mgr::init();
    Mgr::getClockMgr()->stop();
    Mgr::getClockMgr()->join();
    Mgr::getGameMgr()->getDice()->setSeed(SEED);
    vrk::ge::Executive::initPhotos();
    Mgr::getPlayerMgr()->newGame();
    Mgr::getPhaseMgr()->createGame();

    std::filesystem::create_directories(std::filesystem::path(folder) / "tutorial");
    const std::string file = vrk::ge::screens::LoadSaveGame::tutorialFile();
    NewGameBlock block;
    if (!vrk::ge::screens::LoadSaveGame::save(file, &block, nullptr, "Tutorial"))
        throw platform::IOException("the tutorial's game could not be written to " + file);
    if (!vrk::ge::screens::LoadSaveGame::load(file, &block, nullptr))
        throw platform::IOException("the tutorial's game " + file + " does not load");
}

}  // namespace

int main(int argc, char** argv) {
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
