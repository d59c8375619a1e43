#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/RecordingVRK2D.h"
#include "support/SerialFixture.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/MoneyFormat.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace boardtest {

using vrk::ge::Company;
using vrk::ge::HistoryObject;
using vrk::ge::Mgr;
using vrk::ge::Tile;
using vrk::ge::gui::BoardTile;
using vrk::ge::gui::Building;

// A registry picture that never loads a file: on a recording surface it notes
// "img<id>/<cel>@x,y" (with "~<opacity>" below 100) instead of drawing.
struct NotingImage : vrk::ge::gui::VRKImage {
    NotingImage(int32_t id, int32_t w, int32_t h) : mId(id) {
        setSize(w, h);
        setCelCount(1, 3);  // a grid without cel sizes: a cel's rectangle is the picture
    }
    void draw(vrk::ge::gui::VRK2D& g, int32_t x, int32_t y, int32_t, int32_t cel) override {
        auto* r = dynamic_cast<test::RecordingVRK2D*>(&g);
        if (!r) return;
        const int32_t o = g.getOpacityPercent();
        r->note("img" + std::to_string(mId) + "/" + std::to_string(cel) + "@" + std::to_string(x) + "," +
                std::to_string(y) + (o < 100 ? "~" + std::to_string(o) : ""));
    }
    int32_t mId;
};

using Bytes = std::vector<uint8_t>;

// The saved record of a board view, layer or building.
template <class Reader>
Bytes savedRecord(Reader& r) {
    vrk::ge::io::UnsyncByteArrayOutputStream sink;
    vrk::ge::io::VRKDataOutputStream out(sink);
    r.saveGameState(out);
    return sink.toByteArray();
}

// Reads the record quietly; the answer must agree with the stream's state.
template <class Reader>
bool loadRecord(Reader& r, const Bytes& bytes) {
    vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
    vrk::ge::io::VRKDataInputStream in(source);
    iotest::LogCapture quiet;
    const bool ok = r.loadGameState(in);
    EXPECT_EQ(ok, !in.hasFailed());
    return ok;
}

// The board view: squares by cell.
struct FakeBoard : vrk::ge::gui::BoardLink {
    std::shared_ptr<BoardTile> getTile(int32_t x, int32_t y) override {
        auto it = tiles.find({x, y});
        return it == tiles.end() ? nullptr : it->second;
    }
    std::map<std::pair<int32_t, int32_t>, std::shared_ptr<BoardTile>> tiles;
};

// The company layer: a container whose value is the board layer; it notes the mouse
// building and keeps the records handed to it.
struct FakeLayer : vrk::ge::gui::VContainer, vrk::ge::gui::CompanyLayerLink {
    void setMouseBuilding(Building* b) override { mouse = b; }
    void handleHistoryObject(const std::shared_ptr<const HistoryObject>& h) override { handed.push_back(h); }
    Building* mouse = nullptr;
    std::vector<std::shared_ptr<const HistoryObject>> handed;
};

// The game screen as a container: keeps the IDs of the widgets whose events reach it and
// answers as told.
struct ScreenDouble : vrk::ge::gui::VContainer {
    bool processEventFromChild(vrk::ge::event::VRKEvent& e) override {
        if (auto* ui = dynamic_cast<vrk::ge::event::UIEvent*>(&e))
            if (auto* c = dynamic_cast<vrk::ge::gui::VComponent*>(ui->getSource())) seen.push_back(c->getID().value_or(""));
        return answer;
    }
    std::vector<std::string> seen;
    bool answer = true;
};

// The game screen: keeps the last help text, answers the selection, layer, executive and
// number format it is given, and notes the IDs of the widgets whose events it is handed.
struct FakeScreen : vrk::ge::gui::GameScreenLink {
    void showHelp(const std::string& text) override { help = text; }
    bool playsBuildingTileSound() const override { return sound; }
    std::shared_ptr<Building> getSelectedBuilding() const override { return building; }
    Company* getSelectedCompany() const override { return company; }
    std::shared_ptr<BoardTile> getSelectedBoardTile() const override { return tile; }
    int32_t getLayer() const override { return layer; }
    vrk::ge::Executive* getNearestExecutive() const override { return exec; }
    const vrk::ge::util::MoneyFormat& getNumberFormat() const override { return format; }
    bool processEventFromChild(vrk::ge::event::VRKEvent& e) override {
        auto* ui = dynamic_cast<vrk::ge::event::UIEvent*>(&e);
        auto* c = ui ? dynamic_cast<vrk::ge::gui::VComponent*>(ui->getSource()) : nullptr;
        handed.push_back(std::to_string(e.getID()) + " " + (c ? c->getID().value_or("?") : "-") + " " +
                         (c ? std::to_string(c->getValue()) : ""));
        return answer;
    }
    std::string help = "-";
    bool sound = false;
    std::shared_ptr<Building> building;
    Company* company = nullptr;
    std::shared_ptr<BoardTile> tile;
    int32_t layer = 0;
    vrk::ge::Executive* exec = nullptr;
    vrk::ge::util::MoneyFormat format{"#,##0", vrk::ge::SessionMgr::LocaleSymbols{".", ",", "-"}};
    std::vector<std::string> handed;
    bool answer = false;
};

// The registry with noting pictures for every image id, a company layer, a board of
// squares made on demand, the game screen and world objects made on demand.
class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        iotest::LogCapture quiet;
        Mgr::create();
        Mgr::init();  // the game state; the clock is not wanted here
        Mgr::getClockMgr()->stop();
        Mgr::getClockMgr()->join();
        Mgr::getPlayerMgr()->newGame();  // this machine plays seat 0
        for (int32_t i = 0; i < 480; ++i)
            Mgr::getImageMgr()->registerImage(makeImage(i), "image " + std::to_string(i), i);
        BoardTile::mTileOpacity.store(100);
        layer = std::make_shared<FakeLayer>();
        layer->init(4);
        layer->setValue(0);
        auto strings = std::make_shared<vrk::ge::util::StrTbl>("string");
        for (int32_t i = 0; i < 310; ++i) strings->add("s" + std::to_string(i));
        vrk::ge::util::StrMgr::addTable("string", strings);
        vrk::ge::gui::GameScreenLink::install(&screen);
        Building::setBoard(&board);
    }
    void TearDown() override {
        vrk::ge::gui::GameScreenLink::install(nullptr);
        screen.building = nullptr;
        screen.tile = nullptr;
        Building::setBoard(nullptr);
        layer.reset();
        buildings.clear();
        board.tiles.clear();
        tiles.clear();
        companies.clear();
        corps.clear();
        worldTiles.clear();
        vrk::ge::util::StrMgr::clear();
        Mgr::destroy();
    }
    // Pictures of 60 x 44 (buildings 60 x 80 in three cels); a subclass may draw for real.
    virtual std::unique_ptr<vrk::ge::gui::VRKImage> makeImage(int32_t id) {
        const bool building = id >= 128 && id <= 135;
        auto image = std::make_unique<NotingImage>(id, 60, building ? 80 : 44);
        return image;
    }

    Company* company(int32_t id, int32_t owner, int32_t x, int32_t y, std::vector<int32_t> depts) {
        auto c = std::make_shared<Company>();
        c->setOwner(owner);
        c->setX(x);
        c->setY(y);
        c->setName("Co" + std::to_string(id), 0);
        EXPECT_EQ(Mgr::getGameObjMgr()->addObject(c.get(), id), id);
        for (int32_t t : depts) EXPECT_TRUE(c->addDept(t));
        companies.push_back(c);
        return c.get();
    }
    // Makes the company its corporation's headquarters.
    void makeHQ(Company* c) {
        auto corp = std::make_shared<vrk::ge::Corporation>();
        corps.push_back(corp);
        c->setCorp(corp.get());
        c->setHQ(true);
    }
    // A building of the layer bound to the company.
    std::shared_ptr<Building> building(Company* c, int32_t moved = Building::MOVED_NONE) {
        auto b = std::make_shared<Building>();
        EXPECT_TRUE(b->init());
        layer->add(b);
        if (c) b->setCompany(c, moved);
        buildings.push_back(b);
        return b;
    }
    // A square at the cell, bound to a world square with the given owner, network owner and
    // spokes (1 .. 8), at its board position.
    BoardTile* tile(int32_t x, int32_t y, int32_t owner, int32_t netOwner, std::vector<int8_t> spokes,
                    bool active = true) {
        auto world = std::make_shared<Tile>();
        world->init();
        world->setIsActive(active);
        world->setOwner(owner, 0, 0);
        world->setNetworkOwner(netOwner);
        for (int8_t s : spokes) world->getConnection()->addConnection(s);
        auto t = std::make_shared<BoardTile>();
        EXPECT_TRUE(t->init());
        t->setTile(world.get());
        t->setMapXY(x, y);
        const auto p = vrk::ge::gui::BoardLink::getScreenCoordinates(x, y);
        t->setLocalLocation(p.x, p.y);
        t->setSize(BoardTile::TILE_X, BoardTile::TILE_Y);
        t->calculateCoordinates(true);
        t->setMode(BoardTile::MODE_NORMAL);
        board.tiles[{x, y}] = t;
        worldTiles.push_back(world);
        tiles.push_back(t);
        return t.get();
    }
    // Links every square to its neighbours, as the board does.
    void linkNeighbours() {
        static constexpr int32_t dx[] = {1, 1, 1, 0, -1, -1, -1, 0};
        static constexpr int32_t dy[] = {-1, 0, 1, 1, 1, 0, -1, -1};
        for (auto& [cell, t] : board.tiles)
            for (int32_t d = 0; d < 8; ++d) t->setNeighbor(board.getTile(cell.first + dx[d], cell.second + dy[d]).get(), d);
    }

    static std::shared_ptr<HistoryObject> record(int32_t orderId, int32_t status, int32_t layerOfRecord = 0,
                                                 int32_t success = 0, int32_t duration = 1) {
        auto h = std::make_shared<HistoryObject>();
        h->mOrderID = static_cast<int8_t>(orderId);
        h->mStatus = static_cast<int8_t>(status);
        h->mLayer = static_cast<int8_t>(layerOfRecord);
        h->mSuccess = static_cast<int16_t>(success);
        h->mDuration = static_cast<int8_t>(duration);
        h->mSrcPlayer = 0;
        return h;
    }
    static vrk::ge::QLZState& state() { return dynamic_cast<vrk::ge::QLZState&>(*Mgr::getGameState()); }

    FakeBoard board;
    FakeScreen screen;
    std::shared_ptr<FakeLayer> layer;
    std::vector<std::shared_ptr<vrk::ge::Corporation>> corps;
    std::vector<std::shared_ptr<Company>> companies;
    std::vector<std::shared_ptr<Tile>> worldTiles;
    std::vector<std::shared_ptr<BoardTile>> tiles;
    std::vector<std::shared_ptr<Building>> buildings;
};

}  // namespace boardtest
