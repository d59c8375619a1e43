// The bottom bar's information panels and executive button in the running game, over a small
// world, with a stand-in for the game screen's selection; driven with the mouse and compared
// with golden frames. TARVEL_UPDATE_GOLDEN=1 rewrites the goldens under
// tests/vrk/ge/gui/golden/ (game_panels_*.png); look at them before committing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "GameWorldSupport.h"
#include "support/Golden.h"
#include "support/RecordingVRK2D.h"
#include "support/ScreenHarness.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Audible.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/ExecButton.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/util/MoneyFormat.h"

namespace {

using vrk::ge::Company;
using vrk::ge::Mgr;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::Board;
using vrk::ge::gui::BoardTile;
using vrk::ge::gui::Building;
using vrk::ge::gui::CompanyLayer;
using vrk::ge::gui::GameScreenLink;
using vrk::ge::gui::MFD;
using vrk::ge::gui::VButton;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;

// An executive with a chosen portrait and name.
class Chief : public vrk::ge::Executive {
public:
    Chief(int32_t portrait, const std::string& name) : mPortrait(portrait) { mLastName = name; }
    int32_t getImageIdx() const override { return mPortrait; }

private:
    int32_t mPortrait;
};

// The game screen as the panels see it: the selection the test makes, and a log of the help
// lines, the events handed to it and the click sounds of the panel's buttons.
class StandIn : public boardtest::FakeScreen {
public:
    void showHelp(const std::string& text) override { log.push_back("help " + text); }
    bool processEventFromChild(vrk::ge::event::VRKEvent& e) override {
        FakeScreen::processEventFromChild(e);
        log.push_back("handed " + handed.back());
        return true;
    }
    std::string take() { return test::takeJoined(log, ", "); }

    std::vector<std::string> log;
};

// A button's sound that notes each play in the stand-in's log.
class HeardSound : public vrk::ge::gui::Audible {
public:
    HeardSound(std::vector<std::string>& log, std::string button) : mLog(log), mButton(std::move(button)) {}
    void play(vrk::ge::gui::VRKAudio&, float, int32_t) override { mLog.push_back("click " + mButton); }
    void stop(vrk::ge::gui::VRKAudio&) override {}
    float getDuration() override { return 0; }
    bool isPlaying() override { return false; }

private:
    std::vector<std::string>& mLog;
    std::string mButton;
};

class GamePanelsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.startedUp());
        game = std::dynamic_pointer_cast<VContainer>(h.widget("GAME"));
        board = std::dynamic_pointer_cast<Board>(h.widget("BOARD"));
        companies = std::dynamic_pointer_cast<CompanyLayer>(h.widget("COMPANY LAYER"));
        exec = std::dynamic_pointer_cast<vrk::ge::gui::ExecButton>(h.widget("EXEC"));
        ASSERT_TRUE(game && board && companies && exec);
        Mgr::getPlayerMgr()->newGame();  // this machine plays seat 0
        screen.format = vrk::ge::util::MoneyFormat::forSession();  // the resource file's pattern
        GameScreenLink::install(&screen);
        for (int32_t i = 0; i < 6; ++i) {
            auto button = std::dynamic_pointer_cast<VButton>(h.widget("DEPT " + std::to_string(i)));
            ASSERT_NE(button, nullptr);
            heard.push_back(std::make_unique<HeardSound>(screen.log, "DEPT " + std::to_string(i)));
            button->setAudible(heard.back().get());
        }
    }
    // The stand-in outlives the harness: its selection goes before the world does.
    void TearDown() override {
        GameScreenLink::install(nullptr);
        screen.building = nullptr;
        screen.tile = nullptr;
        screen.company = nullptr;
        screen.exec = nullptr;
    }

    vrk::ge::QLZState& state() { return dynamic_cast<vrk::ge::QLZState&>(*Mgr::getGameState()); }
    vrk::ge::Market& market() { return *state().getMarket(); }

    // A company of the seat's corporation at the cell, in the corporation's network.
    Company* place(int32_t seat, int32_t x, int32_t y, std::vector<int32_t> depts) {
        Company* c = guitest::placeCompany(state(), seat, x, y, depts);
        if (!c->getNode()) {
            nodes.push_back(std::make_shared<vrk::ge::Node>());
            c->setNode(nodes.back().get());
        }
        return c;
    }
    // The game screen's panel switch: the old panel hidden, the executive button lit for
    // the executive panel, the new panel shown (its set-up runs).
    void setCurrentMFD(const std::string& id) {
        auto panel = h.widget(id);
        ASSERT_NE(panel, nullptr) << id;
        if (current && current != panel) VContainer::sendVisible(*current, nullptr, false);
        exec->setHighlight(id == "MFD EXEC");
        VContainer::sendVisible(*panel, nullptr, true);
        current = panel;
        h.widget("BOTTOM")->addUpdateRegion();
    }
    // The building of the company picked on the board.
    void pick(Company* c, const std::string& panel) {
        screen.company = c;
        screen.building = companies->getBuilding(c);
        setCurrentMFD(panel);
        h.run(100);
    }
    void setLayer(int32_t layer) {
        screen.layer = layer;
        companies->setValue(layer);
        std::dynamic_pointer_cast<MFD>(current)->setLayer(layer);
        h.widget("BOTTOM")->addUpdateRegion();
        h.run(100);
    }
    // The middle of a widget.
    std::pair<int32_t, int32_t> middleOf(const std::string& id) {
        auto w = h.widget(id);
        return {w->getX() + w->getWidth() / 2, w->getY() + w->getHeight() / 2};
    }

    // The executives and nodes outlive the game, which the harness ends.
    Chief chief{3 * 6 + 2, "Okafor"};
    Chief rivalChief{11 * 6 + 4, "Varga"};
    std::vector<std::shared_ptr<vrk::ge::Node>> nodes;
    StandIn screen;
    test::ScreenHarness h{{"-sound_enabled", "true"}};
    std::vector<std::unique_ptr<HeardSound>> heard;
    std::shared_ptr<VContainer> game;
    std::shared_ptr<Board> board;
    std::shared_ptr<CompanyLayer> companies;
    std::shared_ptr<vrk::ge::gui::ExecButton> exec;
    std::shared_ptr<VComponent> current;
};

}  // namespace

// Red (the local player), blue and yellow. Red's headquarters and blue's are picked in turn
// and shown on every layer; a department of blue's is chosen for an order; a blue square,
// the presented executive and blue's executive follow. The help line follows the mouse over
// rows, counters and traits.
TEST_F(GamePanelsScreen, EveryPanelOverASmallWorld) {
    state().setSkin(0, 0);
    state().setSkin(1, 1);
    state().setSkin(2, 3);
    for (int32_t seat : {0, 1, 2}) state().getCorp(seat)->setTicker(std::string("RED BLU YEL").substr(4 * seat, 3));
    state().getCorp(0)->setName("Red Rocket Industries");
    state().getCorp(1)->setName("Bluewave Systems");
    state().getCorp(2)->setName("Yellowgate");

    // Red's headquarters: three products (one out of action), marketing, security; its
    // chief, guards, security forces and a quality lab; its source released.
    Company* hq = place(0, 9, 8, {0, 0, 0, 1, 7});
    hq->setVisibleTo(0);
    hq->setHQ(true);
    hq->addExecutive(&chief);
    chief.setLevel(3);
    chief.setExperience(12);
    chief.addTrait(vrk::ge::Executive::LAWYER);
    chief.addTrait(vrk::ge::Executive::SMART);
    chief.addTrait(vrk::ge::Executive::NAUGHTY);  // a flaw nobody has found
    chief.setBlackmailed(true);
    chief.setKidnapped(true);
    hq->setEventFlag(0, true);
    hq->getDeptAt(4)->mHushMoney = 1500;
    hq->addBodyguards();
    hq->addSecForce();
    hq->addSecForce();
    hq->addQALab();
    hq->setSourceReleased(true);
    // Blue's headquarters, seen into: legal, security and computer departments.
    Company* blue = place(1, 14, 7, {0, 6, 7, 8});
    blue->setHQ(true);
    blue->setVisibleTo(0);
    blue->addExecutive(&rivalChief);
    rivalChief.setLevel(5);
    rivalChief.addTrait(vrk::ge::Executive::ZORVANE);
    rivalChief.addTrait(vrk::ge::Executive::GREEDY);
    blue->setLegalPts(340);
    blue->setHackingPts(120);
    vrk::ge::Corporation& blueCorp = *state().getCorp(1);
    blueCorp.setDefensePts(0, 1250);
    blueCorp.setDefensePts(2, 80);
    blueCorp.setDefensePts(8, 400);
    blueCorp.setStolenPassword(2, state().getCorp(2)->getPassword());
    auto firewall = std::make_shared<vrk::ge::Firewall>();
    firewall->mDamageShield = true;
    firewall->mVirusShield = true;
    blue->addFirewall(firewall);
    Company* yellow = place(2, 8, 13, {0, 0, 1});
    yellow->setHQ(true);
    market().calcOwners();

    VContainer::sendVisible(*h.widget("MAIN"), nullptr, false);
    VContainer::sendVisible(*game, nullptr, true);
    // The game screen installs itself as it shows; the stand-in takes its place again.
    GameScreenLink::install(&screen);
    board->initTiles();
    board->setTileMode(BoardTile::MODE_NORMAL);
    companies->initBuildings();
    companies->addCompany(hq);
    companies->setValue(0);
    companies->getBuilding(hq)->setDownsizeDept(1, true);
    ASSERT_TRUE(companies->getBuilding(hq)->addNewDept(2));
    exec->setViewable(Mgr::getImageMgr()->getImage(vrk::ge::id::ImageID::EXEC_START + chief.getImageIdx()));
    exec->setExec(&chief);
    exec->setAttribute(VComponent::VISIBLE, true);

    // The headquarters on the corporate layer; the mouse over a row and a counter.
    pick(hq, "MFD BUILD INFO");
    EXPECT_EQ(h.visibleScreen(), "GAME");
    EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/game_panels_corporate.png"));
    screen.take();
    const auto [rx, ry] = middleOf("LINE 1");
    h.moveTo(rx, ry);
    const auto [ix, iy] = middleOf("ICON 1");
    h.moveTo(ix, iy);
    h.moveTo(10, 590);
    EXPECT_EQ(screen.take(), "help " + vrk::ge::util::StrMgr::get(284).value_or("?") + ", help , help " +
                                 vrk::ge::util::StrMgr::get(275).value_or("?") + ", help ");

    // Blue's headquarters on the other layers.
    pick(blue, "MFD BUILD INFO");
    const char* layers[] = {"legal", "security", "computer"};
    for (int32_t layer = 1; layer <= 3; ++layer) {
        setLayer(layer);
        EXPECT_TRUE(h.matchesGolden(std::string("vrk/ge/gui/golden/game_panels_") + layers[layer - 1] + ".png"))
            << layers[layer - 1];
    }
    setLayer(0);

    // An order waits for one of blue's departments: the security department is clicked and
    // reaches the game screen with its slot; the confirmation locks the buttons.
    pick(blue, "MFD SELECT DEPT");
    screen.take();
    ASSERT_TRUE(h.click("DEPT 2"));
    h.run(100);
    EXPECT_EQ(screen.take(), "help " + vrk::ge::util::StrMgr::get(284).value_or("?") +
                                 ", click DEPT 2, handed 1 DEPT 2 2");
    EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/game_panels_select_dept.png"));
    auto confirm = vrk::ge::event::GameEvent::create(vrk::ge::QLZRules::CONFIRM_ON);
    {
        auto lock = h.widget("MFD SELECT DEPT")->lockTree();
        std::dynamic_pointer_cast<VContainer>(h.widget("MFD SELECT DEPT"))->processEventFromChild(*confirm);
    }
    for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(h.widget("DEPT " + std::to_string(i))->getAttribute(VComponent::ENABLED));
    h.moveTo(10, 590);

    // A blue square that red and yellow touch too.
    const int32_t sx = 15, sy = 8;
    vrk::ge::Tile* square = market().getTile(sx, sy);
    ASSERT_NE(square, nullptr);
    square->setOwner(1, 14, 7);
    square->setQuality(88);
    square->setPatent(true);
    square->addTouch(0);
    square->addTouch(2);
    screen.company = nullptr;
    screen.building = nullptr;
    screen.tile = board->getTile(sx, sy);
    setCurrentMFD("MFD TILE");
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/game_panels_tile.png"));

    // The executive button: red's chief and its discovered traits; the mouse over a trait.
    screen.tile = nullptr;
    screen.company = hq;
    screen.exec = &chief;
    setCurrentMFD("MFD EXEC");
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/game_panels_exec.png"));
    screen.take();
    const auto [tx, ty] = middleOf("TRAIT 0");
    h.moveTo(tx, ty);
    h.moveTo(10, 590);
    EXPECT_EQ(screen.take(), "help " + vrk::ge::util::StrMgr::getTable("Traits")->get(41, "15").value_or("?") + ", help ");

    // An order waits for an executive: blue's.
    pick(blue, "MFD EXEC ORDER");
    EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/game_panels_exec_order.png"));
}
