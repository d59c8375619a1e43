// Every widget of the game's resource file keeps to the rectangle it declares (see
// support/DeclaredBounds.h), and what a player meets when it does not: a press, or a click
// on a slider's track, redraws the widget's rectangle only, so what it painted outside
// stays on the screen.
#include <gtest/gtest.h>

#include <string>

#include "GameScreenFixture.h"
#include "ShellScreenTest.h"
#include "support/DeclaredBounds.h"
#include "vrk/ge/gui/VSlider.h"

using namespace screenstest;

namespace {

// Success when the screen, as its redraws of dirty rectangles left it, shows what the whole
// screen drawn afresh shows; otherwise how many pixels differ and where.
::testing::AssertionResult showsAFreshDrawing(test::ScreenHarness& h) {
    const platform::Picture shown = h.frame();
    h.root()->addUpdateRegion();
    const platform::Picture fresh = h.frame();
    int32_t differing = 0;
    std::string first;
    for (int32_t y = 0; y < shown.getHeight() && y < fresh.getHeight(); ++y)
        for (int32_t x = 0; x < shown.getWidth() && x < fresh.getWidth(); ++x)
            if (shown.row(y)[x] != fresh.row(y)[x] && differing++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels left behind by the last redraw, the first at " << first;
}

class DeclaredBounds : public GameScreen {};

class DeclaredBoundsInTheShell : public shelltest::ShellScreenTest {};

}  // namespace

// The screens and the dialogs, with a game under way so that the game screen's parts that
// draw from the game (the order editor in its skin) draw.
TEST_F(DeclaredBounds, EveryWidgetDrawsInsideItsRectangle) {
    show();
    EXPECT_TRUE(test::drawsWithinItsBounds(*h.root()));
}

// The cheat dialog's buttons draw their pictures whole, the bottom rows too, when pressed
// and released.
TEST_F(DeclaredBounds, APressedButtonRedrawsItsWholePicture) {
    show();
    Mgr::getPhaseMgr()->setPhase(vrk::ge::QLZPhases::TURN_PROCESSING);
    ASSERT_TRUE(game->openCheatDialog());
    EXPECT_TRUE(showsAFreshDrawing(h));
    const auto view = h.widget("CHEAT:VIEW");
    const int32_t x = view->getX() + view->getWidth() / 2, y = view->getY() + view->getHeight() / 2;
    h.moveTo(x, y);
    h.press(x, y);
    EXPECT_TRUE(showsAFreshDrawing(h)) << "pressed";
    h.release(x, y);
    EXPECT_TRUE(showsAFreshDrawing(h)) << "released";
}

// The volume slider at its loudest: a click on the track pages its thumb down, and the
// thumb leaves nothing of itself at the end of the track.
TEST_F(DeclaredBoundsInTheShell, ASliderClickLeavesNoThumbBehind) {
    vrk::ge::Mgr::getSessionMgr()->putParameter("master_volume", 10);
    choose("MAIN", "OPTIONS");
    ASSERT_EQ(h.visibleScreen(), "OPTIONS");
    const auto slider = std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(screen("OPTIONS")->getComponent("SOUND SLIDER"));
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->getValue(), 10);
    EXPECT_TRUE(showsAFreshDrawing(h));
    h.click(slider->getX() + 20, slider->getY() + slider->getHeight() / 2);
    h.frame();
    EXPECT_LT(slider->getValue(), 10);
    EXPECT_TRUE(showsAFreshDrawing(h));
}
