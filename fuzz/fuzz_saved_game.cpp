// Loads arbitrary bytes as a saved game into a running registry (made and initialised as
// the program does, the clock stopped so that nothing else runs). The input's length picks
// the way in: the bytes themselves, a stream over them, or a file holding them. A load that
// fails must leave the running game as it was: its save before and after are the same
// bytes. A load that succeeds is saved, and that save must load again and save to the same
// bytes. The session manager's own loader then reads the block at the input's end: refused,
// it leaves the session's block as it was.
// The same bytes are also read as a company building's record, as the company layer's
// record, as the board's list of squares about to be patented and as the game screen's
// whole share of a game: a refused record leaves its reader as it was; a loaded one, saved,
// must load into a fresh reader and save to the same bytes.
// The bytes are also a whole saved file (a header, the game screen's block and a game): its
// header reads bounded and writes back to the bytes it read, and a load of the file that
// fails leaves the running game as it was.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/screens/LoadSaveGame.h"
#include "vrk/ge/screens/SavedGameHeader.h"
#include "vrk/ge/screens/VCGame.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::optional<Bytes> save() {
    vrk::ge::io::UnsyncByteArrayOutputStream sink;
    vrk::ge::io::VRKDataOutputStream out(sink);
    if (!vrk::ge::Mgr::saveGameState(out)) return std::nullopt;
    return sink.toByteArray();
}

// The save of the running game, kept between inputs: only a load that succeeds changes it.
std::optional<Bytes>& running() {
    static std::optional<Bytes> bytes;
    return bytes;
}

const std::string& filePath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("fuzz_saved_game_" + std::to_string(::getpid()) + ".sav")).string();
    return path;
}

bool loadThroughStream(const Bytes& bytes) {
    vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
    vrk::ge::io::VRKDataInputStream in(source);
    return vrk::ge::Mgr::loadGameState(in);
}

bool loadThroughFile(const Bytes& bytes) {
    {
        std::ofstream file(filePath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return vrk::ge::Mgr::loadGameFromFile(filePath());
}

// The session block as the session manager writes it.
Bytes sessionBlock() {
    vrk::ge::io::UnsyncByteArrayOutputStream sink;
    vrk::ge::io::VRKDataOutputStream out(sink);
    if (!vrk::ge::Mgr::getSessionMgr()->saveGameState(out)) std::abort();
    return sink.toByteArray();
}

template <class Reader>
Bytes saveOf(Reader& r) {
    vrk::ge::io::UnsyncByteArrayOutputStream sink;
    vrk::ge::io::VRKDataOutputStream out(sink);
    r.saveGameState(out);
    return sink.toByteArray();
}

template <class Reader>
bool loadInto(Reader& r, const Bytes& bytes) {
    vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
    vrk::ge::io::VRKDataInputStream in(source);
    const bool loaded = r.loadGameState(in);
    if (loaded == in.hasFailed()) std::abort();  // the answer and the stream agree
    return loaded;
}

std::shared_ptr<vrk::ge::gui::Building> loadBuilding(const Bytes& bytes, bool& loaded) {
    auto b = std::make_shared<vrk::ge::gui::Building>();
    if (!b->init()) std::abort();
    loaded = loadInto(*b, bytes);
    return b;
}

void checkBuilding(const Bytes& bytes) {
    bool loaded = false;
    auto first = loadBuilding(bytes, loaded);
    if (!loaded) {
        bool freshLoaded = false;
        if (saveOf(*first) != saveOf(*loadBuilding({}, freshLoaded))) std::abort();
        return;
    }
    // Loading settles the queues (records re-enter by their status), so the second round
    // trip is exact.
    const Bytes once = saveOf(*first);
    auto second = loadBuilding(once, loaded);
    if (!loaded) std::abort();
    const Bytes twice = saveOf(*second);
    auto third = loadBuilding(twice, loaded);
    if (!loaded || saveOf(*third) != twice) std::abort();
}

// A board over the running game's market.
std::shared_ptr<vrk::ge::gui::Board> freshBoard() {
    auto b = std::make_shared<vrk::ge::gui::Board>();
    if (!b->init()) std::abort();
    b->initTiles();
    return b;
}

void checkBoard(const Bytes& bytes) {
    auto board = freshBoard();
    const Bytes before = saveOf(*board);
    if (!loadInto(*board, bytes)) {
        if (saveOf(*board) != before) std::abort();
        return;
    }
    const Bytes once = saveOf(*board);
    auto other = freshBoard();
    if (!loadInto(*other, once) || saveOf(*other) != once) std::abort();
}

// A layer holding one building without a company.
std::shared_ptr<vrk::ge::gui::CompanyLayer> freshLayer() {
    auto layer = std::make_shared<vrk::ge::gui::CompanyLayer>();
    auto b = std::make_shared<vrk::ge::gui::Building>();
    if (!layer->init() || !b->init()) std::abort();
    layer->add(b);
    return layer;
}

void checkLayer(const Bytes& bytes) {
    auto layer = freshLayer();
    const Bytes before = saveOf(*layer);
    if (!loadInto(*layer, bytes)) {
        if (saveOf(*layer) != before) std::abort();
        return;
    }
    // As with a single building, the second round trip is exact.
    auto second = freshLayer();
    if (!loadInto(*second, saveOf(*layer))) std::abort();
    const Bytes twice = saveOf(*second);
    auto third = freshLayer();
    if (!loadInto(*third, twice) || saveOf(*third) != twice) std::abort();
}

// A game screen with its board and company layer over the running game, none of its other
// children: the screen as a load finds it before it was ever shown.
std::shared_ptr<vrk::ge::screens::VCGame> freshGameScreen() {
    auto game = std::make_shared<vrk::ge::screens::VCGame>();
    auto board = std::make_shared<vrk::ge::gui::Board>();
    auto layer = std::make_shared<vrk::ge::gui::CompanyLayer>();
    if (!game->init() || !board->init() || !layer->init()) std::abort();
    board->setID("BOARD");
    layer->setID("COMPANY LAYER");
    game->add(board);
    game->add(layer);
    return game;
}

// The screen's class-wide lists go with each screen, as a new game starts them afresh.
void forgetGameScreen() {
    using vrk::ge::screens::VCGame;
    VCGame::mUndoBuildings.clear();
    VCGame::mUsedExecs.clear();
    VCGame::mNewCompanies.clear();
    VCGame::mNewCompanyCount = 0;
}

void checkGameScreen(const Bytes& bytes) {
    auto game = freshGameScreen();
    const Bytes before = saveOf(*game);
    if (!loadInto(*game, bytes)) {
        if (saveOf(*game) != before) std::abort();
        forgetGameScreen();
        return;
    }
    // The load reopens the building panel (none here) and settles the layer as the layer's
    // own round trip does, so the second round trip is exact.
    const Bytes once = saveOf(*game);
    forgetGameScreen();
    auto second = freshGameScreen();
    if (!loadInto(*second, once)) std::abort();
    const Bytes twice = saveOf(*second);
    forgetGameScreen();
    auto third = freshGameScreen();
    if (!loadInto(*third, twice) || saveOf(*third) != twice) std::abort();
    forgetGameScreen();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::cout.setstate(std::ios::failbit);  // the managers' console lines and the log
    std::cerr.setstate(std::ios::badbit);
    vrk::ge::Mgr::create();
    vrk::ge::Mgr::init();
    vrk::ge::Mgr::getClockMgr()->stop();
    vrk::ge::Mgr::getClockMgr()->join();
    running() = save();
    filePath();  // made before the handler that uses it is registered, so it outlives it
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove(filePath(), ec);
    });
    return 0;
}

void checkSavedFile(const Bytes& bytes) {
    using vrk::ge::screens::SavedGameHeader;
    SavedGameHeader header;
    bool headerRead = false;
    {
        vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
        vrk::ge::io::VRKDataInputStream in(source);
        headerRead = header.read(in);
        if (headerRead) {
            if (header.description.size() > SavedGameHeader::MAX_TEXT || header.versionText.size() > SavedGameHeader::MAX_TEXT ||
                header.date.size() > SavedGameHeader::MAX_TEXT)
                std::abort();
            vrk::ge::io::UnsyncByteArrayOutputStream sink;
            vrk::ge::io::VRKDataOutputStream out(sink);
            header.write(out);
            const Bytes again = sink.toByteArray();
            vrk::ge::io::UnsyncByteArrayInputStream reread(again);
            vrk::ge::io::VRKDataInputStream in2(reread);
            SavedGameHeader second;
            if (!second.read(in2) || second.description != header.description || second.date != header.date ||
                second.round != header.round)
                std::abort();
        }
    }
    {
        std::ofstream file(filePath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The load screen's list reads the header from the front of the file only: the same
    // header as from all of its bytes.
    {
        SavedGameHeader listed;
        const bool read = vrk::ge::screens::LoadSaveGame::readHeader(filePath(), listed);
        if (read != headerRead ||
            (read && (listed.version != header.version || listed.description != header.description ||
                      listed.round != header.round || listed.limit != header.limit || listed.date != header.date)))
            std::abort();
    }
    // The whole file into a game screen: a refused file leaves the world and the screen's
    // share as they were.
    auto game = freshGameScreen();
    const Bytes share = saveOf(*game);
    const int32_t version = vrk::ge::Mgr::getSessionMgr()->getParameterInt("version");
    if (vrk::ge::screens::LoadSaveGame::load(filePath(), game.get(), nullptr)) {
        running() = save();
    } else if (save() != running() || saveOf(*game) != share) {
        std::abort();
    }
    if (vrk::ge::Mgr::getSessionMgr()->getParameterInt("version") != version) std::abort();
    forgetGameScreen();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes(data, data + size);
    const size_t way = size % 3;
    const bool loaded = way == 0 ? vrk::ge::Mgr::loadGameState(bytes) : way == 1 ? loadThroughStream(bytes) : loadThroughFile(bytes);
    if (!loaded) {
        if (save() != running()) std::abort();
    } else {
        const std::optional<Bytes> once = save();
        if (once && (!vrk::ge::Mgr::loadGameState(*once) || save() != once)) std::abort();
        // The main menu's resets: what leaves the table is held until the next load frees it.
        vrk::ge::GameObjMgr& registry = *vrk::ge::Mgr::getGameObjMgr();
        registry.reset();
        registry.reset();
        running() = save();
    }

    checkSavedFile(bytes);
    checkBuilding(bytes);
    checkLayer(bytes);
    checkBoard(bytes);
    checkGameScreen(bytes);

    // The session manager's loader stores the block's nine values or none: a refused block
    // leaves the session's block as it was (the rest of the game it never touches), and a
    // loaded one is part of what the game now saves.
    constexpr size_t kBlock = 33;
    const Bytes block(bytes.end() - static_cast<std::ptrdiff_t>(std::min(size, kBlock)), bytes.end());
    vrk::ge::io::UnsyncByteArrayInputStream source(block);
    vrk::ge::io::VRKDataInputStream in(source);
    const Bytes before = sessionBlock();
    if (vrk::ge::Mgr::getSessionMgr()->loadGameState(in)) running() = save();
    else if (sessionBlock() != before) std::abort();
    return 0;
}
