#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ShellScreenTest.h"
#include "support/TempFolder.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/screens/DlgTutorial.h"
#include "vrk/ge/screens/GameScreenBlock.h"
#include "vrk/ge/screens/LoadSaveGame.h"
#include "vrk/ge/screens/VCCredits.h"

using vrk::ge::Mgr;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::VComponent;
using vrk::ge::screens::DlgTutorial;
using vrk::ge::screens::VCCredits;
namespace fs = std::filesystem;

namespace {

// Counts the events that reach it from its parent.
class Spy : public VComponent {
public:
    int heard = 0;
    bool processEventFromParent(vrk::ge::event::VRKEvent&) override {
        ++heard;
        return false;
    }
};

class CreditsAndPagesTest : public shelltest::ShellScreenTest {
protected:
    static std::shared_ptr<VCCredits> credits() {
        return std::dynamic_pointer_cast<VCCredits>(Mgr::getResourceMgr()->getResource("CREDITS"));
    }
    static std::shared_ptr<DlgTutorial> tutorial() { return std::dynamic_pointer_cast<DlgTutorial>(::shelltest::ShellScreenTest::screen("TUT")); }
    void tick(int32_t ticks) { h.run(ticks * VCCredits::TIMER); }
};

// PROCEED starts the scrolling two pixels a tick; CLOSE returns to the menu; coming back
// starts on the title picture with the text at the bottom again, not moving.
TEST_F(CreditsAndPagesTest, CreditsScrollAndStartAgainOnReturn) {
    choose("MAIN", "CREDITS");
    ASSERT_EQ(h.visibleScreen(), "CREDITS");
    EXPECT_TRUE(credits()->isFirstScreen());
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/credits_title.png"));
    vrk::ge::gui::VTextComponent* text = credits()->getText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getLocalY(), VCCredits::START_Y);
    const int32_t top = text->getY();
    EXPECT_EQ(credits()->getFinished(), -text->getHeight());

    choose("CREDITS", "PROCEED");
    EXPECT_FALSE(credits()->isFirstScreen());
    tick(100);
    // The harness's clock passes come every 50 ms: a 90 ms period is due every other pass.
    const int32_t moved = top - text->getY();
    EXPECT_EQ(moved % VCCredits::INCREMENT, 0);
    EXPECT_GE(moved, 80 * VCCredits::INCREMENT);
    EXPECT_LE(moved, 100 * VCCredits::INCREMENT);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/credits_scrolling.png"));

    choose("CREDITS", "PROCEED");
    EXPECT_EQ(h.visibleScreen(), "MAIN");
    choose("MAIN", "CREDITS");
    EXPECT_TRUE(credits()->isFirstScreen());
    EXPECT_EQ(text->getLocalY(), VCCredits::START_Y);
    tick(10);
    EXPECT_EQ(text->getLocalY(), VCCredits::START_Y);
}

// The scrolling stops once the text's end has passed the top, and the text stays there;
// it leaves nothing behind in the view (the last line's descenders once left streaks).
TEST_F(CreditsAndPagesTest, CreditsStopAtTheEndOfTheText) {
    choose("MAIN", "CREDITS");
    choose("CREDITS", "PROCEED");
    vrk::ge::gui::VTextComponent* text = credits()->getText();
    tick((VCCredits::START_Y + text->getHeight()) / VCCredits::INCREMENT + 200);
    const int32_t end = text->getY();
    EXPECT_LE(end, credits()->getFinished());
    EXPECT_GT(end, credits()->getFinished() - 2 * VCCredits::INCREMENT);
    tick(20);
    EXPECT_EQ(text->getY(), end);

    const auto view = h.widget("CREDITS CONTAINER");
    ASSERT_NE(view, nullptr);
    const platform::Picture scrolled = h.frameOf(*view);
    credits()->addUpdateRegion();
    EXPECT_TRUE(scrolled == h.frameOf(*view)) << "the scrolled view differs from the view drawn afresh";
}

// PROCEED and CLOSE keep the size of their slot: a click anywhere on it, away from the
// caption, works.
TEST_F(CreditsAndPagesTest, TheWholeSlotOfTheButtonTakesTheClick) {
    choose("MAIN", "CREDITS");
    const auto button = screen("CREDITS")->getComponent("PROCEED");
    const int32_t x = button->getX() + button->getWidth() - 4, y = button->getY() + button->getHeight() - 4;
    h.click(x, y);
    h.run(200);
    EXPECT_FALSE(credits()->isFirstScreen());
    h.click(x, y);
    h.run(200);
    EXPECT_EQ(h.visibleScreen(), "MAIN");
}

// BACK of the manual returns to the menu by attribute, that of the tutorial page by the
// screen protocol; neither page lets the root's broadcasts reach its children.
TEST_F(CreditsAndPagesTest, PagesReturnToTheMenuAndIgnoreTheRoot) {
    for (const char* page : {"MANUAL", "TUTORIAL PAGE"}) {
        SCOPED_TRACE(page);
        const auto p = screen(page);
        ASSERT_NE(p, nullptr);
        auto spy = std::make_shared<Spy>();
        ASSERT_TRUE(spy->init());
        p->add(spy);
        auto e = vrk::ge::event::GameEvent::create(vrk::ge::event::GameEvent::START_PHASE);
        h.root()->processEventFromParent(*e);
        e->destroy();
        EXPECT_EQ(spy->heard, 0);
        p->remove(spy.get());

        vrk::ge::gui::VContainer::sendVisible(*screen("MAIN"), nullptr, false);
        vrk::ge::gui::VContainer::sendVisible(*p, nullptr, true);
        h.run(100);
        ASSERT_EQ(h.visibleScreen(), page);
        choose(page, "BACK");
        EXPECT_EQ(h.visibleScreen(), "MAIN");
        EXPECT_FALSE(shown(page));
    }
}

class TutorialBlock : public vrk::ge::screens::GameScreenBlock {
public:
    bool loadedGame = false;
    bool saveGameState(vrk::ge::io::VRKDataOutputStream&) override { return true; }
    bool checkGameState(const std::vector<uint8_t>& block) override { return block.empty(); }
    void takeGameState() override {}
    void dropGameState() override {}
    void markLoadedGame() override { loadedGame = true; }
};

// The bar: 4 pixels a percent, the strip redrawn at the first percent, full at 400.
TEST_F(CreditsAndPagesTest, TheTutorialLoadsWithItsBarOrClosesWithoutItsFile) {
    EXPECT_EQ(DlgTutorial::intervalFor(25000), 250);
    EXPECT_EQ(DlgTutorial::intervalFor(50), 1);
    test::TempFolder folder("tutorial");
    Mgr::getSessionMgr()->putParameter("path", folder.file(""));
    auto dialogs = std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"));
    auto dialog = std::dynamic_pointer_cast<DlgTutorial>(h.widget("TUT"));
    ASSERT_NE(dialog, nullptr);
    TutorialBlock game;
    dialog->setGame(&game);

    choose("MAIN", "TUTORIAL");
    ASSERT_TRUE(dialog->getAttribute(VComponent::VISIBLE));
    ASSERT_NE(dialog->getProgressBar(), nullptr);
    ASSERT_TRUE(h.click("TUT:OK"));
    h.run(200);
    EXPECT_FALSE(dialog->getAttribute(VComponent::VISIBLE));
    EXPECT_FALSE(game.loadedGame);
    EXPECT_TRUE(shown("MAIN"));

    Mgr::getPhaseMgr()->createGame();
    fs::create_directories(folder.file("tutorial"));
    ASSERT_TRUE(vrk::ge::screens::LoadSaveGame::save(vrk::ge::screens::LoadSaveGame::tutorialFile(), &game, nullptr, "Tutorial"));
    choose("MAIN", "TUTORIAL");
    ASSERT_TRUE(h.click("TUT:OK"));
    h.run(200);
    EXPECT_TRUE(game.loadedGame);
    EXPECT_FALSE(dialog->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(dialog->getInterval(), DlgTutorial::intervalFor(static_cast<int64_t>(fs::file_size(vrk::ge::screens::LoadSaveGame::tutorialFile()))));
    EXPECT_EQ(dialog->getProgressBar()->getWidth(), DlgTutorial::BAR_WIDTH);
    (void)dialogs;
}

}  // namespace
