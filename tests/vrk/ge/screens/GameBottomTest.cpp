// The bottom bar: whose corporation it shows for the selection, its help texts, and the info
// buttons following the selection from the event side only.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameScreenFixture.h"
#include "support/NameFit.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/GameBottom.h"
#include "vrk/ge/util/StrMgr.h"

using namespace screenstest;
using vrk::ge::QLZPhases;
using vrk::ge::event::UIEvent;
using vrk::ge::screens::GameBottom;

namespace {

class BottomBar : public GameScreen {
protected:
    void SetUp() override {
        GameScreen::SetUp();
        Mgr::getSessionMgr()->putParameter("tool_tips", true);
        own = hire(0, 2, true);
        rival = hire(1, 1, true);
        startup = hire(1, 1);
        companies[2]->setOwner(GameBottom::STARTUP_OWNER);
        state().getCorp(0)->setName("Redline Systems");
        state().getCorp(1)->setName("Bluewater Data");
        show();
        bar = std::dynamic_pointer_cast<GameBottom>(child("BOTTOM"));
        ASSERT_NE(bar, nullptr);
        layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(h.widget("COMPANY LAYER"));
        phase(QLZPhases::ORDER_SUBMISSION);
    }
    void phase(int32_t p) { Mgr::getPhaseMgr()->setPhase(p); }
    void select(Company* c) {
        auto building = c ? layer->addCompany(c) : nullptr;
        game->setSelectedBuilding(building);
        game->setCompanyAndExec(building, false);
        game->setCurrentMFD("MFD BUILD INFO");
    }
    // The bar's event from one of its children; its answer.
    bool fromChild(const std::string& id, int32_t eventId) {
        auto e = UIEvent::create(inTree(*bar, id).get(), eventId);
        const bool answer = bar->processEventFromChild(*e);
        e->destroy();
        return answer;
    }
    std::string helpLine() {
        return std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(child("HELP"))->getText().value_or("");
    }
    bool infoShown() {
        bool all = true, any = false;
        for (int32_t i = 0; i < GameBottom::INFO_BUTTONS; ++i) {
            const bool v = inTree(*bar, "INFO" + std::to_string(i))->getAttribute(VComponent::VISIBLE);
            all = all && v;
            any = any || v;
        }
        EXPECT_EQ(all, any) << "the six info buttons go together";
        return all;
    }

    // The executive's name of the widest letters, in the bar's font for it.
    void widestName(Executive* e) {
        auto lock = h.root()->lockTree();
        giveWidestName(*e, vrk::ge::id::FontID::ARIAL_12);
        bar->addUpdateRegion();
    }

    Executive* own = nullptr;
    Executive* rival = nullptr;
    Executive* startup = nullptr;
    std::shared_ptr<GameBottom> bar;
    std::shared_ptr<vrk::ge::gui::CompanyLayer> layer;
};

}  // namespace

// No selection shows the local corporation; a rival's building its owner's; a startup the
// STARTUP owner without corporation or info buttons; during the placement the figures are
// always the local player's, in the owner's skin.
TEST_F(BottomBar, ShowsTheOwnerOfTheSelection) {
    struct Case {
        const char* what;
        Company* selected;
        int32_t phase;
        int32_t owner;
        int32_t corp;  // -1: none
    };
    for (const Case& c : {Case{"nothing", nullptr, QLZPhases::ORDER_SUBMISSION, 0, 0},
                          Case{"rival", companies[1], QLZPhases::ORDER_SUBMISSION, 1, 1},
                          Case{"startup", companies[2], QLZPhases::ORDER_SUBMISSION, 6, -1},
                          Case{"placing rival", companies[1], QLZPhases::INITIAL_PLACEMENT, 1, 0}}) {
        SCOPED_TRACE(c.what);
        phase(c.phase);
        select(c.selected);
        h.frame();
        EXPECT_EQ(bar->getOwner(), c.owner);
        EXPECT_EQ(bar->getSkin(), state().getSkin(c.owner));
        EXPECT_EQ(bar->getShownCorp(), c.corp < 0 ? nullptr : state().getCorp(c.corp));
        EXPECT_EQ(infoShown(), c.corp >= 0);
    }
}

// Under the square panel the square's owner is shown, and a square of nobody counts as the
// local player's.
TEST_F(BottomBar, AnOpenSquareCountsAsOwn) {
    select(companies[1]);
    auto board = std::dynamic_pointer_cast<vrk::ge::gui::Board>(h.widget("BOARD"));
    board->initTiles();
    std::shared_ptr<vrk::ge::gui::BoardTile> open;
    for (int32_t x = 0; x < 20 && !open; ++x) {
        for (int32_t y = 0; y < 20 && !open; ++y) {
            if (auto t = board->getTile(x, y); t && t->getOwner() == -1) open = t;
        }
    }
    ASSERT_NE(open, nullptr);
    game->setSelectedBoardTile(open);
    game->setCurrentMFD("MFD TILE");
    h.frame();
    EXPECT_EQ(bar->getOwner(), 0);
    EXPECT_EQ(bar->getShownCorp(), state().getCorp(0));
}

// Drawing sends nothing: an info button hidden behind the bar's back stays hidden over any
// number of frames; a change of the shown corporation's presence tells all six again.
TEST_F(BottomBar, InfoButtonsFollowTheSelectionNotTheFrames) {
    select(companies[0]);
    ASSERT_TRUE(infoShown());
    inTree(*bar, "INFO0")->setVisible(false);
    h.frame();
    h.run(100);
    EXPECT_FALSE(inTree(*bar, "INFO0")->getAttribute(VComponent::VISIBLE));
    select(companies[2]);
    EXPECT_FALSE(infoShown());
    select(companies[1]);
    EXPECT_TRUE(infoShown());
}

// The help line over the bar's buttons: figure n, the orders, report and executive buttons;
// HISTORY by the panel shown, nothing over it under the square panel; MOUSE_OFF clears it.
// A click goes to the game screen unchanged.
TEST_F(BottomBar, HelpTextsAndClicks) {
    using vrk::ge::id::StringID;
    const auto text = [](int32_t id) { return vrk::ge::util::StrMgr::get(id).value_or("?"); };
    struct Case {
        const char* id;
        const char* panel;
        int32_t help;
    };
    for (const Case& c : {Case{"INFO0", "MFD BUILD INFO", StringID::HELP_CORP_INFO_0},
                          Case{"INFO5", "MFD BUILD INFO", StringID::HELP_CORP_INFO_5},
                          Case{"ORDERS", "MFD BUILD INFO", StringID::HELP_ORDERS_BUTTON},
                          Case{"CORP REPORT", "MFD BUILD INFO", StringID::HELP_CORP_REPORT_BUTTON},
                          Case{"EXEC", "MFD BUILD INFO", StringID::HELP_EXEC_BUTTON},
                          Case{"HISTORY", "MFD BUILD INFO", StringID::HELP_HISTORY_BUTTON_0},
                          Case{"HISTORY", "MFD EXEC", StringID::HELP_HISTORY_BUTTON_1}}) {
        game->setCurrentMFD(c.panel);
        EXPECT_FALSE(fromChild(c.id, UIEvent::MOUSE_OVER));
        EXPECT_EQ(helpLine(), text(c.help)) << c.id << " " << c.panel;
    }
    game->setCurrentMFD("MFD TILE");
    fromChild("HISTORY", UIEvent::MOUSE_OVER);
    EXPECT_EQ(helpLine(), text(StringID::HELP_HISTORY_BUTTON_1));
    fromChild("HISTORY", UIEvent::MOUSE_OFF);
    EXPECT_EQ(helpLine(), "");

    ASSERT_FALSE(visible("ORDERS SCREEN"));
    fromChild("ORDERS", UIEvent::COMPONENT_SELECT);
    EXPECT_TRUE(visible("ORDERS SCREEN"));
}

// The bar with a rival's building picked: his corporation's name and figures, the executive
// block, the frame in his skin.
TEST_F(BottomBar, Picture) {
    state().getCorp(1)->setCash(123456);
    select(companies[1]);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/bottom_bar_rival.png"));
    select(companies[2]);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/bottom_bar_startup.png"));
}

// Names of the widest letters stay in their places: the corporation's on the title's plate
// (it ends at x 221; the title rises above it), the executive's beside the level and
// experience, short of the portrait at x 292.
TEST_F(BottomBar, WidestNamesStayInsideTheirBoxes) {
    using vrk::ge::id::FontID;
    select(companies[1]);
    const platform::Picture plain = h.frame();
    vrk::ge::gui::FontMgr* fonts = Mgr::getFontMgr();
    {
        auto lock = h.root()->lockTree();
        state().getCorp(1)->setName(test::widestName(fonts->get(FontID::DISORDER_20), 32));
        bar->addUpdateRegion();
    }
    const platform::Picture named = h.frame();
    EXPECT_TRUE(test::changesOnlyInside(plain, named, {{9, 460, 221 - 9, 45}}));

    widestName(rival);
    h.snapshot("widest_names");
    EXPECT_TRUE(test::changesOnlyInside(named, h.frame(), {{223, 520, 292 - 223, 30}}));
}

// The panels over the bar keep names of the widest letters inside their places: the square
// panel its owner's and the other corporations' that reach the square, short of the end of
// its row bars at x 732; the executive order panel the executive's, in the shade under the
// portrait. The bar itself shows the owner and the executive as well, in its own boxes.
TEST_F(BottomBar, ThePanelsKeepWidestNamesInside) {
    using vrk::ge::id::FontID;
    auto board = std::dynamic_pointer_cast<vrk::ge::gui::Board>(h.widget("BOARD"));
    board->initTiles();
    std::shared_ptr<vrk::ge::gui::BoardTile> square;
    for (int32_t x = 0; x < 20 && !square; ++x)
        for (int32_t y = 0; y < 20 && !square; ++y)
            if (auto t = board->getTile(x, y); t && t->getTile() && t->getTile()->isActive()) square = t;
    ASSERT_NE(square, nullptr);
    square->getTile()->setOwner(1, -1, -1);
    for (int32_t seat : {2, 3}) square->getTile()->addTouch(seat);
    game->setSelectedBoardTile(square);
    game->setCurrentMFD("MFD TILE");
    const platform::Picture plain = h.frame();
    {
        auto lock = h.root()->lockTree();
        vrk::ge::gui::FontMgr* fonts = Mgr::getFontMgr();
        state().getCorp(1)->setName(test::widestName(fonts->get(FontID::ARIAL_BOLD_14), 32));
        for (int32_t seat : {2, 3}) state().getCorp(seat)->setName(test::widestName(fonts->get(FontID::ARIAL_BOLD_12), 32));
        game->setCurrentMFD("MFD TILE");
    }
    h.snapshot("widest_square");
    const test::Box title{9, 460, 221 - 9, 45}, execName{223, 520, 292 - 223, 30};
    EXPECT_TRUE(test::changesOnlyInside(plain, h.frame(), {{512, 478, 732 - 512, 122}, title}));

    select(companies[1]);
    game->setCurrentMFD("MFD EXEC ORDER");
    const platform::Picture portrait = h.frame();
    widestName(rival);
    h.snapshot("widest_executive");
    // The panel's name heads its trait column, on the title row.
    EXPECT_TRUE(test::changesOnlyInside(portrait, h.frame(), {{434 + 184, 478, 120, 16}, execName}));
}
