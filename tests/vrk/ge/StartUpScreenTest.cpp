#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/KeyEvent.h"
#include "platform/Window.h"
#include "support/Golden.h"
#include "support/MadeWidget.h"
#include "support/ScreenHarness.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/ShutdownListener.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/FontID.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;

// A screen that notes the selections of its children and hands each one on to the display
// buffer, as a dialog hands its buttons' selections to its receiver.
class ScreenSpy : public VContainer {
public:
    std::vector<std::string> selected;

    bool processEventFromChild(vrk::ge::event::VRKEvent& e) override {
        const bool handled = VContainer::processEventFromChild(e);
        if (auto* ui = dynamic_cast<UIEvent*>(&e); ui && ui->getID() == UIEvent::COMPONENT_SELECT) {
            const auto* source = dynamic_cast<VComponent*>(ui->getSource());
            selected.push_back(source ? source->getID().value_or("?") : "?");
            Mgr::getUIMgr()->processEventFromChild(e);
        }
        return handled;
    }
};

// Adds a widget to a screen of the running tree and places it.
void place(test::ScreenHarness& h, VContainer& screen, std::shared_ptr<VComponent> widget) {
    screen.add(std::move(widget));
    h.root()->calculateCoordinates(true);
}

TEST(StartUpScreen, TheGameOpensOnTheMainScreenAfterTheSplash) {
    test::ScreenHarness h{{}, test::ScreenHarness::SplashFrame::KEPT};
    ASSERT_TRUE(h.startedUp());
    // The splash was the generated title picture, its loading bar still empty.
    EXPECT_TRUE(test::matchesGolden(h.splashFrame(), "vrk/ge/golden/start_splash.png"));
    // The first frame faded the splash out and faded the main screen in: the window shows
    // the main screen before any later frame draws.
    platform::Picture shown;
    ASSERT_TRUE(h.window().readPresented(shown));
    EXPECT_TRUE(test::matchesGolden(shown, "vrk/ge/golden/start_main.png"));
    h.run(500);
    EXPECT_EQ(h.visibleScreen(), "MAIN");
    EXPECT_FALSE(h.display().isFadedOut());
    EXPECT_TRUE(h.matchesGolden("vrk/ge/golden/start_main.png"));
}

TEST(StartUpScreen, AClickByIdArrivesAsASelectionAndTypedKeysReachTheirTarget) {
    test::ScreenHarness h;
    ASSERT_TRUE(h.startedUp());
    auto main = std::dynamic_pointer_cast<VContainer>(h.widget("MAIN"));
    ASSERT_NE(main, nullptr);
    auto panel = test::made<ScreenSpy>("PANEL", 100, 100, 300, 200);
    panel->add(test::made<VComponent>("BUTTON", 20, 20, 80, 30));
    place(h, *main, panel);

    ASSERT_TRUE(h.click("BUTTON"));
    EXPECT_EQ(panel->selected, std::vector<std::string>{"BUTTON"});
    h.click(10, 10);  // on the screen itself, outside the panel
    EXPECT_EQ(panel->selected.size(), 1u);

    // An editable field of the screen becomes the key target by a click and takes typed
    // text, Backspace included.
    auto field = test::made<vrk::ge::gui::VTextComponent>("FIELD", 100, 400, 300, 24);
    field->setStyle(vrk::ge::gui::VTextComponent::EDITABLE);
    field->setAttribute(VComponent::ENABLED | VComponent::KEY_TARGET, true);
    field->setFont(Mgr::getFontMgr()->get(vrk::ge::id::FontID::ARIAL_12));
    place(h, *main, field);
    ASSERT_TRUE(h.click("FIELD"));
    h.type("Ann Lé");
    h.key(SDLK_BACKSPACE);
    h.type("e");
    EXPECT_EQ(field->getText(), "Ann Le");
}

TEST(StartUpScreen, AfterAQuitTheMainScreenIsShownAgain) {
    test::ScreenHarness h;
    ASSERT_TRUE(h.startedUp());
    h.run(500);
    const platform::Picture opening = h.frame();

    // Another full screen replaces the main screen, as a screen switch does.
    auto other = test::made<ScreenSpy>("OTHER", 0, 0, 800, 600);
    other->setAttribute(VComponent::VISIBLE, false);
    other->setAttribute(VComponent::FULL_SCREEN, true);
    other->setColor(platform::Color(90, 20, 20));
    other->add(test::made<VComponent>("OTHER:QUIT", 700, 550, 80, 30));
    place(h, *h.root(), other);
    VContainer::sendVisible(*h.widget("MAIN"), nullptr, false);
    VContainer::sendVisible(*other, nullptr, true);
    h.run(500);
    EXPECT_EQ(h.visibleScreen(), "OTHER");
    EXPECT_NE(h.frame(), opening);

    // Its QUIT button leaves for the main screen: the player sees it again, not a blank one.
    ASSERT_TRUE(h.click("OTHER:QUIT"));
    h.run(500);
    EXPECT_EQ(h.visibleScreen(), "MAIN");
    EXPECT_EQ(h.frame(), opening);
}

}  // namespace

namespace {

// Deactivating the window suspends the display; activating it resumes the display, but
// not while the window is minimised.
TEST(StartUpScreen, ActivationResumesTheDisplayUnlessTheWindowIsMinimised) {
    test::ScreenHarness h;
    ASSERT_TRUE(h.startedUp());
    h.windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(h.display().isSuspended());
    EXPECT_FALSE(h.app().isActivated());
    h.windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    h.windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(h.app().isActivated());
    EXPECT_TRUE(h.display().isSuspended());
    h.windowEvent(SDL_WINDOWEVENT_RESTORED);
    h.windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(h.display().isSuspended());
}

// Closing the main window shuts the program down in order and ends it with status 0 (in a
// child process: the test program would end too).
TEST(StartUpScreen, ClosingTheWindowEndsTheProgramWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test::ScreenHarness h;
            // The shut-down ends the process: its last listener removes the program folder.
            struct RemoveFolder : vrk::ge::ShutdownListener {
                std::string path;
                void shutdown() override { std::filesystem::remove_all(path); }
            } removeFolder;
            removeFolder.path = h.folder().file("");
            Mgr::addShutdownListener(&removeFolder);
            h.windowEvent(SDL_WINDOWEVENT_CLOSE);
            std::exit(3);  // not reached when the window's closing ends the program
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
