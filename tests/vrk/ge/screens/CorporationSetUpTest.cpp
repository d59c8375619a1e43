#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ShellScreenTest.h"
#include "support/DialogRails.h"
#include "support/NameFit.h"
#include "support/ScreenHarness.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/VDialog.h"
#include "vrk/ge/gui/VMenu.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "support/QLZStateProbe.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/resolve/RegularOrders.h"
#include "vrk/ge/screens/BiddingScreen.h"
#include "vrk/ge/screens/CorporationSetup.h"
#include "vrk/ge/screens/ExecutiveSetup.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VRKSound.h"

namespace {

using C = vrk::ge::CompanyConstants;
using vrk::ge::Mgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;
using vrk::ge::id::ShellID;
using vrk::ge::id::StringID;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VTextComponent;
using vrk::ge::screens::CorporationSetup;
using vrk::ge::screens::ExecutiveSetup;
using vrk::ge::screens::ScreenActions;

// The game events the rules receive from the local player's seat (input events), by id.
class SetUpInputSpy : public vrk::ge::event::EventProcessor {
public:
    std::vector<int32_t> ids;
    bool processSystemEvent(const std::shared_ptr<vrk::ge::event::SystemEvent>&) override { return true; }
    bool processGameEvent(const std::shared_ptr<GameEvent>& e) override {
        if (e->getSenderPlayerNum() == ScreenActions::myPlayerIndex()) ids.push_back(e->getID());
        return true;
    }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>&) override { return true; }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return true; }
    bool flushEvents() override { return true; }
    int count(int32_t id) const { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }
};

// A single-player game of the first scenario against computer seats, started the way the
// scenario screen starts it, driven through the two set-up screens by clicks and typing.
class CorporationSetUpTest : public ::testing::Test {
protected:
    static constexpr int64_t SEED = 20;
    explicit CorporationSetUpTest(std::vector<std::string> args = {}) : h(std::move(args)) {}
    void SetUp() override {
        ASSERT_TRUE(h.startedUp());
        Mgr::getEventMgr()->addInputGameEventProcessor(&spy);
        h.run(500);
    }
    void TearDown() override {
        if (Mgr::getEventMgr()) Mgr::getEventMgr()->removeInputGameEventProcessor(&spy);
    }

    // The main menu's and the scenario screen's part: the game made valid, the executive
    // screen reset, the game created and started; then time runs until the executive
    // screen shows.
    void startGame() {
        {
            auto lock = h.root()->lockTree();
            Mgr::getSessionMgr()->setGameValid(true);
            Mgr::getGameMgr()->getDice()->setSeed(SEED);
            exec().resetGameStuff();
            ExecutiveSetup::setHasProceeded(false);
            CorporationSetup::setBeenHereBefore(false);
            CorporationSetup::setInitialized(false);
            vrk::ge::screens::ShellScreens::sendGameEvent(GameEvent::CREATE_GAME);
            vrk::ge::screens::ShellScreens::sendGameEvent(GameEvent::START_GAME);
        }
        runUntilShown("EXECUTIVE SETUP");
    }
    void runUntilShown(const std::string& screen, int32_t limitMillis = 10000) {
        for (int32_t t = 0; t < limitMillis && h.visibleScreen() != screen; t += 100) h.run(100);
        ASSERT_EQ(h.visibleScreen(), screen);
        h.run(200);
    }
    // A click on the screen's own child of the ID (the scenario screen has a START too).
    void clickIn(VComponent& screen, const std::string& id) {
        auto c = dynamic_cast<vrk::ge::gui::VContainer&>(screen).getComponent(id);
        ASSERT_TRUE(c) << id;
        h.click(c->getX() + c->getWidth() / 2, c->getY() + c->getHeight() / 2);
    }
    void clickCorp(const std::string& id) { clickIn(corp(), id); }
    // Clicks a field and replaces its text by typing.
    void typeInto(const std::string& id, const std::string& text) {
        ASSERT_TRUE(h.click(id));
        for (int i = 0; i < 30; ++i) h.key(SDLK_BACKSPACE);
        h.type(text);
        h.runPass();
    }
    std::string textOf(const std::string& id) {
        auto t = std::dynamic_pointer_cast<VTextComponent>(h.widget(id));
        return t ? t->getText().value_or("") : "<none>";
    }
    std::vector<std::string> boxes() { return shelltest::messageBoxTexts(h); }
    // Closes the open message boxes by their OK buttons; returns their texts.
    std::vector<std::string> takeBoxes() {
        const std::vector<std::string> texts = boxes();
        for (const std::string& t : texts) h.click(t + ":OK*");
        h.run(100);
        return texts;
    }
    // Through the executive screen to the corporation screen with the defaults.
    void toCorporationScreen() {
        startGame();
        ASSERT_TRUE(h.click("PROCEED"));
        runUntilShown("CORPORATION SETUP");
    }
    // A pick of the department menu (kind 0..8, or CLEAR_ITEM) for the slot.
    void pick(const std::string& slot, int32_t item) {
        ASSERT_TRUE(h.click(slot));
        h.runPass();
        ASSERT_TRUE(corp().isMenuOpen()) << slot;
        ASSERT_TRUE(h.click(std::to_string(item) + ":DEPT MENU"));
        h.runPass();
    }
    static constexpr int32_t CLEAR_ITEM = 9;
    std::vector<std::string> row(int32_t c) {
        std::vector<std::string> out;
        for (int32_t s = 0; s < C::MAX_DEPTS; ++s) out.push_back(textOf("DEPT " + std::to_string(c) + std::to_string(s)));
        return out;
    }
    std::shared_ptr<vrk::ge::Company> company(int32_t c) { return corp().getCompanyList().at(static_cast<size_t>(c)); }
    static std::string kind(int32_t k) { return text(vrk::ge::id::IdIndex::DEPARTMENT_NAMES.first + k); }
    std::string shell(int32_t id) { return vrk::ge::util::StrMgr::getTable("Shell")->get(id).value_or(""); }
    ExecutiveSetup& exec() { return dynamic_cast<ExecutiveSetup&>(*h.widget("EXECUTIVE SETUP")); }
    CorporationSetup& corp() { return dynamic_cast<CorporationSetup&>(*h.widget("CORPORATION SETUP")); }
    static vrk::ge::QLZState& state() { return ScreenActions::state(); }
    static vrk::ge::Corporation& myCorp() { return *state().getCorp(ScreenActions::myPlayerIndex()); }
    static std::string text(int32_t id) { return vrk::ge::util::StrMgr::get(id).value_or(""); }

    test::ScreenHarness h;
    SetUpInputSpy spy;
};

TEST_F(CorporationSetUpTest, TheExecutiveScreenShowsThreeCandidatesAndTheDefaults) {
    startGame();
    const auto candidates = ExecutiveSetup::getExecutiveList();
    for (int32_t i = 0; i < ExecutiveSetup::NUM_CANDIDATES; ++i) {
        ASSERT_TRUE(candidates[static_cast<size_t>(i)]);
        EXPECT_EQ(textOf("EXEC NAME " + std::to_string(i)), candidates[static_cast<size_t>(i)]->getName());
    }
    const std::string name = textOf("CORP NAME");
    EXPECT_GE(name.size(), 3u);
    EXPECT_EQ(textOf("TICKER"), vrk::ge::Corporation::tickerFromName(name));
    EXPECT_EQ(myCorp().getName(), name);
    h.snapshot("executive");
}

TEST_F(CorporationSetUpTest, ProceedRefusesANameOrTickerInTheOrderOfItsChecks) {
    startGame();
    struct Case {
        std::string name, ticker;
        int32_t message;
    };
    // The blank test comes before the length; the name's before both.
    const Case cases[] = {
        {"Jo", "A B", StringID::CORP_NAME_CANT_BE_EMPTY},
        {"Acme Data", "A B", StringID::CORP_TICKER_NO_SPACES},
        {"Acme Data", "AB", StringID::CORP_TICKER_MUST_BE_3},
    };
    for (const Case& c : cases) {
        typeInto("CORP NAME", c.name);
        typeInto("TICKER", c.ticker);
        ASSERT_TRUE(h.click("PROCEED"));
        h.run(100);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{text(c.message)}) << c.name << " / " << c.ticker;
        EXPECT_EQ(h.visibleScreen(), "EXECUTIVE SETUP");
    }
    EXPECT_EQ(spy.count(QLZRules::SELECT_CEO_COMPLETE), 0);
    // A valid pair is bound to the corporation once the next phase starts.
    typeInto("CORP NAME", "Acme Data");
    typeInto("TICKER", "ACD");
    ASSERT_TRUE(h.click("PROCEED"));
    runUntilShown("CORPORATION SETUP");
    EXPECT_EQ(spy.count(QLZRules::SELECT_CEO_COMPLETE), 1);
    EXPECT_EQ(myCorp().getName(), "Acme Data");
    EXPECT_EQ(myCorp().getTicker(), "ACD");
}

TEST_F(CorporationSetUpTest, SixPortraitCyclesReturnToTheFirstAndSelectTheCandidate) {
    startGame();
    const auto candidate = ExecutiveSetup::getExecutiveList()[1];
    const int32_t photo = candidate->getPhotoIdx();
    const std::string name = candidate->getName();
    std::vector<std::string> names;
    for (int i = 0; i < vrk::ge::Executive::NUM_PHOTOS; ++i) {
        ASSERT_TRUE(h.click("CYCLE EXEC 1"));
        h.runPass();
        names.push_back(textOf("EXEC NAME 1"));
    }
    EXPECT_EQ(candidate->getPhotoIdx(), photo);
    EXPECT_EQ(names.back(), name);
    EXPECT_NE(names.front(), name);
    EXPECT_EQ(h.widget("SELECT 1")->getState(), 1);
    EXPECT_EQ(h.widget("SELECT 0")->getState(), 0);
    // The chosen one becomes the chief executive.
    ASSERT_TRUE(h.click("PROCEED"));
    runUntilShown("CORPORATION SETUP");
    EXPECT_EQ(CorporationSetup::getExecutive(), candidate);
    EXPECT_EQ(myCorp().getCeoId(), candidate->getID());
}

TEST_F(CorporationSetUpTest, GoingBackAndProceedingAgainSendsNoSecondCompletion) {
    toCorporationScreen();
    EXPECT_EQ(spy.count(QLZRules::SELECT_CEO_COMPLETE), 1);
    clickCorp("CANCEL");
    h.run(200);
    EXPECT_EQ(h.visibleScreen(), "EXECUTIVE SETUP");
    ASSERT_TRUE(h.click("SELECT 2"));
    ASSERT_TRUE(h.click("PROCEED"));
    h.run(500);
    EXPECT_EQ(h.visibleScreen(), "CORPORATION SETUP");
    EXPECT_EQ(spy.count(QLZRules::SELECT_CEO_COMPLETE), 1);
    // The headquarters takes the newly chosen chief with it.
    EXPECT_EQ(CorporationSetup::getExecutive(), ExecutiveSetup::getExecutiveList()[2]);
    EXPECT_EQ(company(0)->getExecutive(), ExecutiveSetup::getExecutiveList()[2].get());
}

TEST_F(CorporationSetUpTest, ThreeCompaniesLeaveTheLastTwoBlocksCoveredAndShut) {
    toCorporationScreen();
    EXPECT_EQ(spy.count(QLZRules::SELECT_CEO_COMPLETE), 1);
    ASSERT_EQ(corp().getStartCompanies(), 3);
    ASSERT_EQ(corp().getCompanyList().size(), 3u);
    // Every company is filled by the first quick setting, the headquarters' administration
    // first, and nothing is left to place.
    EXPECT_EQ(row(0)[0], kind(C::ADMIN));
    int32_t built = 0;
    for (const auto& c : corp().getCompanyList()) {
        EXPECT_GE(c->getNumDepts(), 1);
        built += c->getNumDepts();
    }
    EXPECT_EQ(built, corp().getStartDepts());
    EXPECT_EQ(textOf("NUM DEPTS"), "0");
    for (const char* slot : {"DEPT 30", "DEPT 45"}) {
        ASSERT_TRUE(h.click(slot));
        h.runPass();
        EXPECT_FALSE(corp().isMenuOpen()) << slot;
    }
    h.snapshot("corporation");
}

TEST_F(CorporationSetUpTest, TheMenuAddsReplacesAndClearsUnderTheCompanysRules) {
    toCorporationScreen();
    ASSERT_TRUE(h.click("CLEAR ALL"));
    h.runPass();
    const int32_t left = corp().getStartDepts() - 1;
    EXPECT_EQ(textOf("NUM DEPTS"), std::to_string(left));
    EXPECT_EQ(row(0), (std::vector<std::string>{kind(C::ADMIN), "", "", "", "", ""}));
    EXPECT_EQ(row(1), std::vector<std::string>(6, ""));

    // A slot at position 4 of a company with two departments fills position 2.
    pick("DEPT 10", C::PRODUCT);
    pick("DEPT 11", C::MARKETING);
    pick("DEPT 14", C::LEGAL);
    EXPECT_EQ(row(1), (std::vector<std::string>{kind(C::PRODUCT), kind(C::MARKETING), kind(C::LEGAL), "", "", ""}));
    pick("DEPT 13", C::SECURITY);
    EXPECT_EQ(textOf("NUM DEPTS"), std::to_string(left - 4));
    // Clearing position 1 of four moves the fourth there; an empty slot stays empty.
    pick("DEPT 11", CLEAR_ITEM);
    EXPECT_EQ(row(1), (std::vector<std::string>{kind(C::PRODUCT), kind(C::SECURITY), kind(C::LEGAL), "", "", ""}));
    EXPECT_EQ(textOf("NUM DEPTS"), std::to_string(left - 3));
    pick("DEPT 15", CLEAR_ITEM);
    EXPECT_EQ(textOf("NUM DEPTS"), std::to_string(left - 3));
    // Replacing keeps the count.
    pick("DEPT 12", C::RES_AND_DEV);
    EXPECT_EQ(row(1)[2], kind(C::RES_AND_DEV));
    EXPECT_EQ(textOf("NUM DEPTS"), std::to_string(left - 3));
    EXPECT_TRUE(takeBoxes().empty());

    // The upkeep of a block leaves its executive's salary out; the total takes it in.
    const auto& hq = *company(0);
    EXPECT_EQ(textOf("UPKEEP 0"), std::to_string(hq.getUpkeep() - hq.getExecutive()->getSalary()));
    int32_t total = 0;
    for (const auto& c : corp().getCompanyList()) total += c->getUpkeep();
    EXPECT_EQ(textOf("TOTAL CASH"), std::to_string(total));
}

TEST_F(CorporationSetUpTest, RefusedPicksShowOneMessageAndChangeNothing) {
    toCorporationScreen();
    ASSERT_TRUE(h.click("CLEAR ALL"));
    h.runPass();
    pick("DEPT 10", C::ADMIN);
    const int32_t left = corp().getStartDepts() - 2;
    struct Case {
        const char* slot;
        int32_t item;
        int32_t message;
    };
    const Case cases[] = {
        {"DEPT 01", C::ADMIN, ShellID::ERR_CANT_HAVE_2_ADMIN_HQ},  // an added one
        {"DEPT 11", C::ADMIN, ShellID::ERR_CANT_HAVE_2_ADMIN},
        {"DEPT 10", C::ADMIN, ShellID::ERR_CANT_HAVE_2_ADMIN},  // replacing it by itself
    };
    for (const Case& c : cases) {
        pick(c.slot, c.item);
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{shell(c.message)}) << c.slot;
        EXPECT_FALSE(corp().isMenuOpen());
    }
    EXPECT_EQ(textOf("NUM DEPTS"), std::to_string(left));
    // Six departments fill a company; with none left to place even a company with room
    // refuses.
    for (int s = 1; s < C::MAX_DEPTS; ++s) pick("DEPT 1" + std::to_string(s), C::PRODUCT);
    pick("DEPT 15", CLEAR_ITEM);
    pick("DEPT 15", C::PRODUCT);
    EXPECT_EQ(company(1)->getNumDepts(), C::MAX_DEPTS);
    ASSERT_TRUE(takeBoxes().empty());
    ASSERT_TRUE(h.click("QUICK 0"));
    h.run(100);
    pick("DEPT 0" + std::to_string(company(0)->getNumDepts()), C::LEGAL);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{shell(ShellID::ERR_NOT_ENUF_DEPTS)});
    EXPECT_EQ(textOf("NUM DEPTS"), "0");
}

TEST_F(CorporationSetUpTest, TheMenuOpensBesideTheSlotAndFlipsNearTheEdges) {
    // Five companies, so that the lower blocks hold companies too.
    startGame();
    Mgr::getSessionMgr()->putParameter("start_companies", 5);
    Mgr::getSessionMgr()->putParameter("start_depts", 12);
    ASSERT_TRUE(h.click("PROCEED"));
    runUntilShown("CORPORATION SETUP");
    ASSERT_EQ(corp().getCompanyList().size(), 5u);
    auto menu = h.widget("DEPT MENU");
    struct Case {
        const char* slot;
        bool left, above;
    };
    for (const Case& c : {Case{"DEPT 01", false, false}, Case{"DEPT 21", true, false}, Case{"DEPT 35", false, true},
                          Case{"DEPT 45", true, true}}) {
        auto slot = h.widget(c.slot);
        ASSERT_TRUE(h.click(c.slot));
        h.runPass();
        ASSERT_TRUE(corp().isMenuOpen()) << c.slot;
        EXPECT_EQ(menu->getX(), c.left ? slot->getX() - menu->getWidth() - 2 : slot->getX() + slot->getWidth() + 2) << c.slot;
        EXPECT_EQ(menu->getY(), c.above ? slot->getY() - menu->getHeight() - 2 : slot->getY() + slot->getHeight() + 2)
            << c.slot;
        if (std::string(c.slot) == "DEPT 45") h.snapshot("menu");
        // A click beside the menu closes it and changes nothing.
        h.click(400, 80);
        h.runPass();
        EXPECT_FALSE(corp().isMenuOpen());
        EXPECT_FALSE(menu->getAttribute(VComponent::VISIBLE));
    }
}

TEST_F(CorporationSetUpTest, StartNamesWhatIsLeftToPlaceAndRefusesAnEmptyCompany) {
    toCorporationScreen();
    ASSERT_TRUE(h.click("CLEAR ALL"));
    h.runPass();
    const int32_t n = corp().getStartDepts() - 1;
    // Every department but two, then but one, placed in the headquarters and the second
    // company.
    for (int32_t placed = 0; placed < n - 2; ++placed) {
        const int32_t c = placed < 5 ? 0 : 1;
        const int32_t s = c == 0 ? placed + 1 : placed - 5;
        pick("DEPT " + std::to_string(c) + std::to_string(s), C::PRODUCT);
    }
    auto startMessage = [&](int32_t count) {
        return vrk::ge::util::StrMgr::getTable("Shell")
            ->get(ShellID::ERR_NOT_FINISHED_SETTING_UP, std::to_string(count), text(StringID::DEPARTMENT) + (count == 1 ? "" : "s"))
            .value_or("");
    };
    clickCorp("START");
    h.run(100);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{startMessage(2)});
    pick("DEPT 1" + std::to_string(company(1)->getNumDepts()), C::PRODUCT);
    clickCorp("START");
    h.run(100);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{startMessage(1)});
    pick("DEPT 1" + std::to_string(company(1)->getNumDepts()), C::PRODUCT);
    clickCorp("START");
    h.run(100);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{shell(ShellID::ERR_CANT_HAVE_EMPTY_COMPANY)});
    EXPECT_EQ(spy.count(QLZRules::CORP_SETUP_COMPLETE), 0);
}

// F1 opens the departments' help, its two headings in their orange on the first line and
// twelve lines below it, its text and its OK clear of the frame's rails and corner plates;
// OK closes it.
TEST_F(CorporationSetUpTest, F1OpensTheHelpWithItsHeadingsAndItsButtonInsideTheFrame) {
    toCorporationScreen();
    h.key(SDLK_F1);
    h.run(100);
    auto help = std::dynamic_pointer_cast<vrk::ge::gui::VDialog>(h.widget("HELP DEPTS"));
    ASSERT_TRUE(help && help->getAttribute(VComponent::VISIBLE));
    h.snapshot("help");
    auto body = std::dynamic_pointer_cast<VTextComponent>(h.widget("HELP DEPTS:TEXT"));
    ASSERT_TRUE(body);
    const platform::Picture shown = h.frameOf(*body);
    constexpr uint32_t HEADING = 0xFFDA9742u;  // 218 151 66
    // The lines, counted from the first row in the headings' colour, that show it.
    const int32_t line = body->getLineHeight();
    int32_t first = -1;
    std::set<int32_t> lines;
    for (int32_t y = 0; y < shown.getHeight(); ++y) {
        const uint32_t* row = shown.row(y);
        if (std::find(row, row + shown.getWidth(), HEADING) == row + shown.getWidth()) continue;
        if (first < 0) first = y;
        lines.insert((y - first) / line);
    }
    EXPECT_TRUE(first >= 0 && first < line) << first;
    EXPECT_EQ(lines, (std::set<int32_t>{0, 12}));
    EXPECT_TRUE(test::insideTheRails(*help));
    ASSERT_TRUE(h.click("HELP DEPTS:OK*"));
    h.run(100);
    EXPECT_FALSE(help->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(h.visibleScreen(), "CORPORATION SETUP");
}

TEST_F(CorporationSetUpTest, SkinCycleFromTheLastSkinPlaysTheFirstSkinsSound) {
    toCorporationScreen();
    const int32_t me = ScreenActions::myPlayerIndex();
    for (int i = 0; i < 6 && state().getSkin(me) != 5; ++i) {
        ASSERT_TRUE(h.click("SKIN CYCLE"));
        h.run(100);
    }
    ASSERT_EQ(state().getSkin(me), 5);
    ASSERT_TRUE(h.click("SKIN CYCLE"));
    h.run(100);
    EXPECT_EQ(state().getSkin(me), 0);
    EXPECT_EQ(corp().getSkinID(), 0);
    EXPECT_EQ(h.display().getAudio()->getCurrentAudible(),
              static_cast<vrk::ge::gui::Audible*>(Mgr::getSoundMgr()->getSound(vrk::ge::id::IdIndex::skinSound(0, 0))));
}

// In each skin the skin cycle offers, what the screen's controls and labels draw stands clear
// of the frame (the "Quick setup" label under the bottom rail too).
TEST_F(CorporationSetUpTest, TheControlsStandClearOfTheFrameInEverySkin) {
    toCorporationScreen();
    std::set<int32_t> skins;
    for (int i = 0; i < CorporationSetup::NUM_SKINS; ++i) {
        skins.insert(corp().getSkinID());
        EXPECT_TRUE(test::clearOfTheFrame(corp())) << "skin " << corp().getSkinID();
        ASSERT_TRUE(h.click("SKIN CYCLE"));
        h.run(100);
    }
    EXPECT_EQ(skins.size(), static_cast<size_t>(CorporationSetup::NUM_SKINS));
}

TEST_F(CorporationSetUpTest, StartReachesInitialPlacementAndShowsTheGame) {
    toCorporationScreen();
    ASSERT_TRUE(h.click("QUICK 1"));
    h.run(100);
    EXPECT_EQ(textOf("NUM DEPTS"), "0");
    clickCorp("START");
    runUntilShown("GAME");
    EXPECT_EQ(spy.count(QLZRules::CORP_SETUP_COMPLETE), 1);
    EXPECT_EQ(Mgr::getPhaseMgr()->getCurrentPhase(), QLZPhases::INITIAL_PLACEMENT);
    // The candidates not chosen are gone; every seat has a skin of its own.
    for (const auto& candidate : ExecutiveSetup::getExecutiveList())
        if (candidate != CorporationSetup::getExecutive()) EXPECT_EQ(candidate->getCorp(), nullptr);
    std::vector<int32_t> skins;
    for (int32_t i = 0; i < vrk::ge::QLZState::MAX_PLAYERS; ++i)
        if (state().getCorp(i) && !state().getCorp(i)->isEvilSoft()) skins.push_back(state().getSkin(i));
    std::sort(skins.begin(), skins.end());
    EXPECT_EQ(std::adjacent_find(skins.begin(), skins.end()), skins.end());
}

// The preferences' name and ticker, when the name has three characters at least.
// A corporation name of the widest letters, as long as its field takes, stays inside the
// field while it is typed, and on the corporation screen inside its place beside the
// portrait, left of the company blocks.
TEST_F(CorporationSetUpTest, AWidestNameStaysInsideItsBoxes) {
    startGame();
    auto field = std::dynamic_pointer_cast<VTextComponent>(h.widget("CORP NAME"));
    ASSERT_NE(field, nullptr);
    const std::string wide = test::widestName(field->getFont(), ExecutiveSetup::MAX_NAME_UNITS);
    const platform::Picture typed = h.frame();
    typeInto("CORP NAME", wide);
    EXPECT_EQ(textOf("CORP NAME"), wide);
    EXPECT_TRUE(test::changesOnlyInside(typed, h.frame(),
                                        {{field->getX(), field->getY(), field->getWidth(), field->getHeight()}}));

    ASSERT_TRUE(h.click("PROCEED"));
    runUntilShown("CORPORATION SETUP");
    ASSERT_EQ(myCorp().getName(), wide);
    const platform::Picture shown = h.frame();
    h.snapshot("widest_name");
    {
        auto lock = h.root()->lockTree();
        myCorp().setName("Acme");
        corp().addUpdateRegion();
    }
    const int32_t blocks = CorporationSetup::mSlotBlockXY[3].x;
    EXPECT_TRUE(test::changesOnlyInside(h.frame(), shown, {{196, 340, blocks - 196, 40}}));
}

class PreferredNameTest : public CorporationSetUpTest {
protected:
    PreferredNameTest() : CorporationSetUpTest({"-corp_name_pref", "  Big Co  ", "-corp_ticker_pref", "BGC"}) {}
};

TEST_F(PreferredNameTest, ANameOfThreeOrMoreAndAValidTickerAreTaken) {
    startGame();
    EXPECT_EQ(textOf("CORP NAME"), "Big Co");
    EXPECT_EQ(textOf("TICKER"), "BGC");
    EXPECT_EQ(myCorp().getTicker(), "BGC");
}

// A name of two characters gives the rules' name and its ticker, the preferred ticker
// whatever it is.
class ShortNameTest : public CorporationSetUpTest {
protected:
    ShortNameTest() : CorporationSetUpTest({"-corp_name_pref", "Jo", "-corp_ticker_pref", "XYZ"}) {}
};

TEST_F(ShortNameTest, TheRulesNameAndItsTickerStandInForIt) {
    startGame();
    const std::string name = textOf("CORP NAME");
    EXPECT_NE(name, "Jo");
    EXPECT_GE(name.size(), 3u);
    EXPECT_EQ(textOf("TICKER"), vrk::ge::Corporation::tickerFromName(name));
    EXPECT_NE(textOf("TICKER"), "XYZ");
}

// In a networked game new candidates and other portraits are not offered.
class NetworkedSetUpTest : public CorporationSetUpTest {
protected:
    NetworkedSetUpTest() : CorporationSetUpTest({"-single_player", "false", "-name", "Ann"}) {}
};

TEST_F(NetworkedSetUpTest, MoreExecutivesAndThePortraitCyclesAreHidden) {
    {
        auto lock = h.root()->lockTree();
        vrk::ge::gui::VContainer::sendVisible(exec(), &exec(), true);
    }
    h.run(100);
    ASSERT_EQ(h.visibleScreen(), "EXECUTIVE SETUP");
    for (const char* id : {"MORE", "EXECS", "MORE EXECS", "CYCLE EXEC 0", "CYCLE EXEC 1", "CYCLE EXEC 2"})
        EXPECT_FALSE(h.widget(id)->getAttribute(VComponent::VISIBLE)) << id;
    EXPECT_TRUE(h.widget("PROCEED")->getAttribute(VComponent::VISIBLE));
    // A player's leaving changes nothing here; the host's leaving ends the game for this
    // machine: CANCEL is pressed and the main menu shows.
    for (int32_t reason : {vrk::ge::event::SystemEvent::CLIENT_ERROR, vrk::ge::event::SystemEvent::CREATOR_VOLUNTARY}) {
        auto e = vrk::ge::event::SystemEvent::create(vrk::ge::event::SystemEvent::CLIENT_DISCONNECT, reason);
        e->setPayload(platform::Value(std::string("Bob")));
        Mgr::getEventMgr()->processSystemEvent(e);
        e->destroy();
        h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
        EXPECT_EQ(h.visibleScreen(), reason == vrk::ge::event::SystemEvent::CLIENT_ERROR ? "EXECUTIVE SETUP" : "MAIN");
    }
    EXPECT_GE(spy.count(QLZRules::CANCEL_GAME), 1);  // the root ends the game too
}

// When the phase's time runs out in a networked game, an unfinished corporation is completed
// with the first quick setting and handed in.
TEST_F(CorporationSetUpTest, TheTimersCompletionFillsAnEmptyCompanyAndHandsTheCorporationIn) {
    toCorporationScreen();
    ASSERT_TRUE(h.click("CLEAR ALL"));
    h.runPass();
    ASSERT_EQ(company(1)->getNumDepts(), 0);
    Mgr::getSessionMgr()->putParameter("single_player", false);
    {
        auto e = GameEvent::create(QLZRules::CORP_SETUP_COMPLETE);
        auto lock = h.root()->lockTree();
        corp().processEventFromParent(*e);
        e->destroy();
    }
    h.run(200);
    int32_t built = 0;
    for (const auto& c : corp().getCompanyList()) {
        EXPECT_GE(c->getNumDepts(), 1);
        built += c->getNumDepts();
    }
    EXPECT_EQ(built, corp().getStartDepts());
    EXPECT_EQ(textOf("NUM DEPTS"), "0");
    EXPECT_EQ(spy.count(QLZRules::CORP_SETUP_COMPLETE), 1);
}

// What the set-up leaves of every corporation: name, ticker, skin and each company's
// departments.
std::string corporations() {
    std::string out;
    for (int32_t i = 0; i < vrk::ge::QLZState::MAX_PLAYERS; ++i) {
        const vrk::ge::Corporation* c = ScreenActions::state().getCorp(i);
        if (!c) continue;
        out += c->getName() + "/" + c->getTicker() + "/" + std::to_string(ScreenActions::state().getSkin(i)) + ":";
        for (const auto& company : c->getCompanies()) {
            for (int32_t d : company->getDepts()) out += std::to_string(d) + ",";
            out += ";";
        }
        out += "\n";
    }
    return out;
}

TEST(CorporationSetUpDeterminismTest, TheSameSeedAndClicksGiveTheSameCorporations) {
    std::vector<std::string> runs;
    for (int run = 0; run < 2; ++run) {
        struct Walk : CorporationSetUpTest {
            void TestBody() override {}
            std::string walk() {
                SetUp();
                startGame();
                h.click("MORE EXECS");
                h.run(100);
                h.click("CYCLE EXEC 2");
                h.click("PROCEED");
                runUntilShown("CORPORATION SETUP");
                pick("DEPT 11", C::LEGAL);
                h.click("QUICK 2");
                h.run(100);
                h.click("SKIN CYCLE");
                clickCorp("START");
                runUntilShown("GAME");
                std::string out = corporations();
                TearDown();
                return out;
            }
        };
        Walk w;
        runs.push_back(w.walk());
    }
    EXPECT_EQ(runs[0], runs[1]);
    // The same in every build: a build whose program folder lacks the computer players'
    // placement templates, or whose draws depend on addresses, sets up other corporations.
    EXPECT_EQ(runs[0],
              "Halcyon Works/HAL/1:3,6,0,0,-1,-1,;7,0,-1,-1,-1,-1,;6,0,2,6,-1,-1,;\n"
              "Orbit Interactive/ORB/4:3,1,2,7,-1,-1,;0,0,2,-1,-1,-1,;0,1,6,-1,-1,-1,;\n"
              "Zenith Dynamics/ZEN/0:3,1,2,4,-1,-1,;0,0,2,-1,-1,-1,;0,1,7,-1,-1,-1,;\n"
              "Nexus Technologies/NEX/3:3,1,2,7,-1,-1,;0,0,2,-1,-1,-1,;0,1,8,-1,-1,-1,;\n"
              "Lodestar Digital/LOD/5:3,1,2,8,-1,-1,;0,0,2,-1,-1,-1,;0,1,8,-1,-1,-1,;\n"
              "EvilSoft/EVL/7:3,1,2,6,-1,-1,;0,0,2,1,-1,-1,;0,1,7,0,-1,-1,;0,0,2,1,-1,-1,;0,1,8,0,-1,-1,;"
              "0,0,2,1,-1,-1,;0,1,6,0,-1,-1,;0,0,2,1,-1,-1,;0,1,7,0,-1,-1,;0,0,2,1,-1,-1,;\n");
}

TEST(CorporationSetupSlots, OnlyTheGridsSlotIDsParse) {
    struct Case {
        const char* id;
        bool parses;
        int32_t c, s;
    };
    const Case cases[] = {
        {"DEPT 00", true, 0, 0}, {"DEPT 45", true, 4, 5}, {"DEPT 46", false, 0, 0}, {"DEPT 50", false, 0, 0},
        {"DEPT 0", false, 0, 0},  {"DEPT 001", false, 0, 0}, {"DEPTX00", false, 0, 0}, {"UP_DEPT 00", false, 0, 0},
        {"DEPT -1", false, 0, 0}, {"", false, 0, 0},
    };
    for (const Case& k : cases) {
        int32_t c = -1, s = -1;
        EXPECT_EQ(CorporationSetup::parseSlot(k.id, c, s), k.parses) << k.id;
        if (k.parses) EXPECT_EQ(std::make_pair(c, s), std::make_pair(k.c, k.s)) << k.id;
    }
}

// A SETUP_COMPANY that repeats a company, names no company or comes beyond the starting count
// is ignored; so is a CORP_SETUP start before any candidate was chosen.
TEST_F(CorporationSetUpTest, StrayCompanyEventsAndAnEarlyPhaseStartChangeNothing) {
    {
        // No game yet: no chief executive, so the phase start sets nothing up.
        Mgr::getSessionMgr()->setGameValid(true);
        auto e = GameEvent::create(GameEvent::START_PHASE, QLZPhases::CORP_SETUP);
        auto lock = h.root()->lockTree();
        corp().processEventFromParent(*e);
        exec().processEventFromParent(*e);
        e->destroy();
    }
    h.run(200);
    EXPECT_TRUE(corp().getCompanyList().empty());
    EXPECT_EQ(spy.count(QLZRules::CREATE_COMPANY), 0);

    toCorporationScreen();
    const auto before = corp().getCompanyList();
    for (int32_t id : {before[1]->getID(), CorporationSetup::getExecutive()->getID(), -1, 987654}) {
        auto e = GameEvent::create(QLZRules::SETUP_COMPANY, id);
        auto lock = h.root()->lockTree();
        corp().processEventFromParent(*e);
        e->destroy();
    }
    h.run(100);
    EXPECT_EQ(corp().getCompanyList(), before);
    EXPECT_EQ(textOf("NUM DEPTS"), "0");
}

// A player's walk from the main menu to the board against the computer seats: the scenario
// screen's START, the executive screen (a name and ticker typed, a portrait cycled, PROCEED),
// the corporation screen (picks of the department menu, the skin cycled, QUICK 1, START).
class WalkFromMainTest : public shelltest::ShellScreenTest {};

TEST_F(WalkFromMainTest, TheSetUpScreensLeadFromTheMenuToInitialPlacement) {
    Mgr::getGameMgr()->getDice()->setSeed(31);
    choose("MAIN", "SCENARIO");
    choose("SCENARIO", "START");
    for (int32_t t = 0; t < 10000 && h.visibleScreen() != "EXECUTIVE SETUP"; t += 100) h.run(100);
    ASSERT_EQ(h.visibleScreen(), "EXECUTIVE SETUP");
    ASSERT_TRUE(clickOn("EXECUTIVE SETUP", "CORP NAME"));
    for (int i = 0; i < 30; ++i) h.key(SDLK_BACKSPACE);
    h.type("Northwind Data");
    ASSERT_TRUE(clickOn("EXECUTIVE SETUP", "TICKER"));
    for (int i = 0; i < 5; ++i) h.key(SDLK_BACKSPACE);
    h.type("NWD");
    choose("EXECUTIVE SETUP", "CYCLE EXEC 1");
    h.moveTo(5, 5);
    h.run(200);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/executive_setup.png"));
    const auto chief = ExecutiveSetup::getExecutiveList()[1];
    choose("EXECUTIVE SETUP", "PROCEED");
    for (int32_t t = 0; t < 10000 && h.visibleScreen() != "CORPORATION SETUP"; t += 100) h.run(100);
    ASSERT_EQ(h.visibleScreen(), "CORPORATION SETUP");

    auto& corp = dynamic_cast<CorporationSetup&>(*screen("CORPORATION SETUP"));
    // The grid cleared and filled by the menu's picks (the golden shows no draw of the dice).
    choose("CORPORATION SETUP", "CLEAR ALL");
    const std::pair<const char*, int32_t> picks[] = {{"DEPT 01", C::LEGAL},    {"DEPT 02", C::COMPUTER_CORE},
                                                     {"DEPT 10", C::PRODUCT},  {"DEPT 11", C::MARKETING},
                                                     {"DEPT 20", C::PRODUCT},  {"DEPT 21", C::RES_AND_DEV}};
    for (const auto& [slot, kind] : picks) {
        ASSERT_TRUE(clickOn("CORPORATION SETUP", slot));
        h.runPass();
        ASSERT_TRUE(corp.isMenuOpen()) << slot;
        ASSERT_TRUE(h.click(std::to_string(kind) + ":DEPT MENU"));
        h.runPass();
    }
    EXPECT_EQ(corp.getCompanyList()[0]->getDepts()[2], C::COMPUTER_CORE);
    choose("CORPORATION SETUP", "SKIN CYCLE");
    h.moveTo(5, 5);
    h.run(200);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/corporation_setup.png"));
    choose("CORPORATION SETUP", "QUICK 1");
    EXPECT_EQ(corp.getCurrentDepts(), 0);
    choose("CORPORATION SETUP", "START");
    for (int32_t t = 0; t < 10000 && h.visibleScreen() != "GAME"; t += 100) h.run(100);
    EXPECT_EQ(h.visibleScreen(), "GAME");
    EXPECT_EQ(Mgr::getPhaseMgr()->getCurrentPhase(), QLZPhases::INITIAL_PLACEMENT);
    const vrk::ge::Corporation& mine = *ScreenActions::state().getCorp(ScreenActions::myPlayerIndex());
    EXPECT_EQ(mine.getName(), "Northwind Data");
    EXPECT_EQ(mine.getTicker(), "NWD");
    EXPECT_EQ(mine.getCeoId(), chief->getID());
    EXPECT_EQ(ScreenActions::state().getSkin(ScreenActions::myPlayerIndex()), 1);
    EXPECT_EQ(spy.only({QLZRules::SELECT_CEO_COMPLETE, QLZRules::CORP_SETUP_COMPLETE}).size(), 12u);  // six seats each
}

// From the set-up into a round's bidding with the game's own rules and computer seats: the
// player bids for an idea with the slider, sees the results with the winners and proceeds;
// in the company auction that follows, of one of the player's companies with a computer
// seat bidding, the player picks that bidder.
TEST_F(CorporationSetUpTest, ThePlayerBidsForAnIdeaAndPicksTheBidderForACompany) {
    toCorporationScreen();
    ASSERT_TRUE(h.click("QUICK 1"));
    h.run(100);
    clickCorp("START");
    runUntilShown("GAME");
    const int32_t me = ScreenActions::myPlayerIndex();
    auto& bidding = dynamic_cast<vrk::ge::screens::BiddingScreen&>(*h.widget("BIDDING"));
    const auto press = [&](const std::string& id) {
        h.moveTo(0, 0);
        clickIn(bidding, id);
        h.run(200);
    };
    const auto runUntil = [&](auto done) {
        for (int32_t t = 0; t < 10000 && !done(); t += 100) h.run(100);
        return done();
    };

    vrk::ge::QLZStateProbe::ideasForSale(state()) = 2;
    myCorp().setCash(5000);
    Mgr::getPhaseMgr()->setPhase(QLZPhases::BID_IDEA);
    ASSERT_TRUE(runUntil([&] { return bidding.getAttribute(VComponent::VISIBLE); }));
    // A press on the slider's track pages the bid up by ten steps of 100.
    auto slider = bidding.getComponent("SLIDER");
    h.click(slider->getX() + slider->getWidth() - 2, slider->getY() + slider->getHeight() / 2);
    h.run(100);
    EXPECT_EQ(bidding.getBidAmounts()[static_cast<size_t>(me)], 1000);
    press("SUBMIT");
    EXPECT_EQ(spy.count(QLZRules::SUBMIT_IDEA_BID), 1);

    // The computer seats bid too; the results show the winners.
    ASSERT_TRUE(runUntil([&] { return bidding.getComponent("PROCEED")->getAttribute(VComponent::ENABLED); }));
    EXPECT_EQ(Mgr::getPhaseMgr()->getCurrentPhase(), QLZPhases::IDEA_RESULTS);
    const auto& shown = bidding.getBidAmounts();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](int32_t b) { return b < 0; })) << "a winner";
    EXPECT_EQ(shown, state().getIdeaBidResults());

    // A company auction waits: one of the player's companies, a computer seat bidding. The
    // bidder is a computer seat whose headquarters stands on the board; the player's
    // headquarters and the company bid for (not the headquarters, whose fall would absorb
    // the player) are placed beside it, as the placement phase would have put them.
    const auto placed = [&](int32_t seat) {
        const vrk::ge::Corporation* c = state().getCorp(seat);
        return seat != me && c && !c->isEvilSoft() && Mgr::getPlayerMgr()->isAI(seat) && !c->getCompanies().empty() &&
               c->getCompanies().front()->getNode();
    };
    int32_t bidder = 0;
    while (bidder < 6 && !placed(bidder)) ++bidder;
    ASSERT_LT(bidder, 6) << "a computer seat on the board";
    vrk::ge::Corporation& theirs = *state().getCorp(bidder);
    vrk::ge::Company* from = theirs.getCompanies().front();
    const auto placeNear = [&](vrk::ge::Company& c) {
        for (int32_t r = 1; r < 6; ++r)
            for (int32_t dx = -r; dx <= r; ++dx)
                for (int32_t dy = -r; dy <= r; ++dy)
                    if (std::max(std::abs(dx), std::abs(dy)) == r &&
                        state().placeCompany(me, from->getX() + dx, from->getY() + dy, &c, false))
                        return true;
        return false;
    };
    ASSERT_TRUE(placeNear(*myCorp().getCompanies().at(0)));
    vrk::ge::Company* target = myCorp().getCompanies().at(1);
    ASSERT_TRUE(placeNear(*target));
    ASSERT_FALSE(target->isHQ());
    // The bid as the bidder's acquisition order made it: an acquisitions department of its
    // own and the cash for the bid.
    ASSERT_TRUE(from->addDept(C::ACQUISITIONS));
    const int32_t acquisitions = from->getDeptAt(from->getNumDepts() - 1)->getID();
    theirs.setCash(5000);
    const int32_t theirCash = theirs.getCash();
    const int32_t myCash = myCorp().getCash();
    const int32_t companies = myCorp().getNumCompanies();

    auto auction = std::make_shared<vrk::ge::CompBid>();
    auction->init();
    auction->mCompId = target->getID();
    auction->mOwner = me;
    auction->mBids[static_cast<size_t>(bidder)] = 1500;
    auction->mNumBidders = 1;
    vrk::ge::Executive& boss = *(from->getExecutive() ? from->getExecutive() : theirs.getExecs().front());
    auction->mOrders[static_cast<size_t>(bidder)] =
        vrk::ge::OrderMaker::acquireCompany(boss.getID(), from->getID(), acquisitions, auction->mCompId, 1500);
    const int32_t cost = vrk::ge::resolve::RegularOrders::acquisitionCost(boss, *from, 1500);
    vrk::ge::QLZStateProbe::compsBidOn(state()) = {auction};
    press("PROCEED");
    EXPECT_EQ(spy.count(QLZRules::IDEA_PROCEED), 1);

    ASSERT_TRUE(runUntil([&] { return bidding.getCurrentBid() == auction; }));
    EXPECT_TRUE(bidding.getAttribute(VComponent::VISIBLE));
    std::string button;
    for (int32_t j = 0; j < 6; ++j) {
        auto b = bidding.getComponent("PLAYER " + std::to_string(j));
        if (b->getAttribute(VComponent::VISIBLE)) {
            EXPECT_TRUE(button.empty()) << "one bidder, one button";
            EXPECT_EQ(b->getValue(), bidder);
            EXPECT_TRUE(b->getAttribute(VComponent::ENABLED));
            button = *b->getID();
        }
    }
    ASSERT_FALSE(button.empty());
    press(button);
    EXPECT_EQ(spy.count(QLZRules::SUBMIT_COMP_BID), 1);
    EXPECT_TRUE(runUntil([&] { return !bidding.getAttribute(VComponent::VISIBLE); })) << "the auction ends";
    EXPECT_NE(Mgr::getPhaseMgr()->getCurrentPhase(), QLZPhases::BID_COMPANY);
    // The bidder took the company over and paid for it; the player kept the rest.
    EXPECT_EQ(target->getOwner(), bidder);
    EXPECT_EQ(target->getCorp(), &theirs);
    EXPECT_EQ(myCorp().getNumCompanies(), companies - 1);
    EXPECT_EQ(theirs.getCash(), theirCash - cost);
    EXPECT_EQ(myCorp().getCash(), myCash + cost);
    EXPECT_FALSE(Mgr::getPlayerMgr()->getPlayer(me)->mIsZombie);
}

}  // namespace
// Once the player leaves the corporation's name field, a name wider than the field shows as
// its head and an ellipsis inside the field: exactly as that shortened name typed in shows.
TEST_F(CorporationSetUpTest, ANameWiderThanItsFieldEndsInAnEllipsisOnceLeft) {
    startGame();
    auto field = std::dynamic_pointer_cast<VTextComponent>(h.widget("CORP NAME"));
    ASSERT_NE(field, nullptr);
    const auto typedAndLeft = [&](const std::string& name) {
        typeInto("CORP NAME", name);
        EXPECT_EQ(textOf("CORP NAME"), name);
        EXPECT_TRUE(h.click("TICKER"));
        h.runPass();
        return h.frameOf(*field);
    };
    const std::string wide = test::widestName(field->getFont(), ExecutiveSetup::MAX_NAME_UNITS);
    const platform::Picture wideLeft = typedAndLeft(wide);
    h.snapshot("wide_name_left");
    // The field less its insets of four pixels on either side.
    const std::string head = vrk::ge::gui::TextFit::head(field->getFont(), wide, field->getWidth() - 8);
    ASSERT_TRUE(head.ends_with("...") && head.size() < wide.size()) << head;
    EXPECT_TRUE(typedAndLeft(head) == wideLeft);
}
