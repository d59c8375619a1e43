#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/DialogRails.h"
#include "support/ScreenHarness.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/SkinContainer.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/ImageID.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::DialogMgr;
using vrk::ge::gui::SkinContainer;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;
using vrk::ge::gui::VMessageBox;

// A receiver of the dialogs' choices: each select as "<ID> <value>, <open dialogs>".
class Receiver : public VContainer {
public:
    std::vector<std::string> heard;
    bool processEventFromChild(vrk::ge::event::VRKEvent& e) override {
        auto* source = dynamic_cast<VComponent*>(e.getSource());
        auto* mgr = dynamic_cast<DialogMgr*>(Mgr::getUIMgr()->findWidget("DIALOG MGR").get());
        if (e.getID() == UIEvent::COMPONENT_SELECT && source)
            heard.push_back(source->getID().value_or("?") + " " + std::to_string(source->getValue()) + ", " +
                            std::to_string(mgr ? mgr->getOpenDialogCount() : -1));
        return VContainer::processEventFromChild(e);
    }
};

// A skinned screen whose skin the test sets, as the options screen does.
class SkinScreen : public SkinContainer {
public:
    void setSkin(int32_t skin) { mSkinID = skin; }
};

class FramesScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.startedUp());
        receiver = std::make_shared<Receiver>();
        ASSERT_TRUE(receiver->init());
        h.run(500);
    }
    DialogMgr& dialogs() { return dynamic_cast<DialogMgr&>(*h.widget("DIALOG MGR")); }
    std::shared_ptr<VMessageBox> open(const std::string& name, int32_t arrangement) {
        auto box = std::make_shared<VMessageBox>();
        EXPECT_TRUE(box->init(name));
        box->setButtonArrangement(arrangement);
        dialogs().add(box);
        dialogs().displayDialog(receiver, name, name);
        h.run(100);
        return box;
    }

    // What the box's visible buttons and texts draw stands on its panel, clear of the
    // frame's rails and corner plates.
    static ::testing::AssertionResult insideTheFrame(VMessageBox& box) { return test::insideTheRails(box); }

    test::ScreenHarness h;
    std::shared_ptr<Receiver> receiver;
};

// Boxes of one and of two lines over the main screen in the general frame, their OK button
// on the panel above the bottom rail and left of the corner plate; each closes with a
// scripted click on OK, which reaches the receiver once the box is gone.
TEST_F(FramesScreenTest, MessageBoxesOfOneAndTwoLines) {
    dialogs().displayMessageBoxOK(receiver, "The game was saved.");
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/message_box_one_line.png"));
    EXPECT_TRUE(insideTheFrame(dynamic_cast<VMessageBox&>(*dialogs().getComponent("The game was saved."))));
    ASSERT_TRUE(h.click("The game was saved.:OK*"));
    h.run(100);
    EXPECT_EQ(receiver->heard, std::vector<std::string>{"The game was saved.:OK* 0, 0"});
    EXPECT_EQ(dialogs().getComponent("The game was saved."), nullptr);

    const std::string text =
        "The saved game could not be read: its file is damaged or was written by another version.";
    auto box = open(text, VMessageBox::BUTTON_OK);
    EXPECT_EQ(box->getWidth(), VMessageBox::MAX_WIDTH);
    EXPECT_EQ(box->getTextArea()->numberOfLines(), 2);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/message_box_two_lines.png"));
    EXPECT_TRUE(insideTheFrame(*box));
    ASSERT_TRUE(h.click(text + ":OK*"));
    h.run(100);
    EXPECT_EQ(receiver->heard.back(), text + ":OK* 0, 0");
}

// A yes and no box, both buttons above the bottom rail, answered YES by a scripted click: the
// box closes (the screen below is drawn again) and the receiver hears YES with value 1.
TEST_F(FramesScreenTest, YesNoBoxAnsweredByAClick) {
    const platform::Picture before = h.frame();
    auto box = open("Leave the game and return to the main menu?", VMessageBox::BUTTON_YESNO);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/message_box_yes_no.png"));
    EXPECT_TRUE(insideTheFrame(*box));
    ASSERT_TRUE(h.click("Leave the game and return to the main menu?:YES"));
    h.run(100);
    EXPECT_EQ(receiver->heard, std::vector<std::string>{"Leave the game and return to the main menu?:YES 1, 0"});
    EXPECT_FALSE(dialogs().getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(h.frame(), before);
}

// A skinned screen in each of the players' skins.
TEST_F(FramesScreenTest, SkinnedScreenInEachPlayerSkin) {
    auto screen = std::make_shared<SkinScreen>();
    ASSERT_TRUE(screen->init());
    screen->setID("SKIN");
    screen->setSize(800, 600);
    screen->setWallpaper(Mgr::getImageMgr()->getImage(vrk::ge::id::ImageID::SHELL_BACKGROUND));
    screen->setAttribute(VComponent::VISIBLE, false);
    h.root()->add(screen);
    h.root()->calculateCoordinates(true);
    VContainer::sendVisible(*h.widget("MAIN"), nullptr, false);
    for (int32_t skin = 0; skin < 6; ++skin) {
        screen->setSkin(skin);
        VContainer::sendVisible(*screen, nullptr, true);
        h.run(100);
        EXPECT_EQ(h.visibleScreen(), "SKIN");
        EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/skin_screen_" + std::to_string(skin) + ".png")) << skin;
        VContainer::sendVisible(*screen, nullptr, false);
    }
}

}  // namespace

