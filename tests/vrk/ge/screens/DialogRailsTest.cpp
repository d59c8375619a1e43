// Every dialog of the dialog manager, and the message boxes, over the game screen: what each
// of their children draws stands clear of the frame's rails and plates, in every skin a
// skinned dialog takes. The finer cases (the dialogs' contents, the keys that open them) are
// with each dialog's own tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "support/DialogRails.h"
#include "vrk/ge/gui/SkinDialog.h"
#include "vrk/ge/gui/VDialog.h"

using namespace screenstest;
using vrk::ge::gui::DialogMgr;
using vrk::ge::gui::ProcessEventInterface;
using vrk::ge::gui::SkinDialog;
using vrk::ge::gui::VDialog;
using vrk::ge::gui::VMessageBox;

namespace {

class DialogRails : public GameScreen {
protected:
    void SetUp() override {
        GameScreen::SetUp();
        show();
        dialogs = std::dynamic_pointer_cast<DialogMgr>(h.widget("DIALOG MGR"));
        ASSERT_NE(dialogs, nullptr);
    }
    std::shared_ptr<ProcessEventInterface> opener() { return std::dynamic_pointer_cast<ProcessEventInterface>(game); }
    // Each open dialog checked, then closed.
    void checkAndClose(VDialog& dialog, const std::string& what) {
        ASSERT_TRUE(dialog.getAttribute(VComponent::VISIBLE)) << what;
        EXPECT_TRUE(test::insideTheRails(dialog)) << what;
        dialogs->turnOffAllDialogs();
        h.run(test::ScreenHarness::PASS_MILLIS);
    }

    std::shared_ptr<DialogMgr> dialogs;
};

}  // namespace

// The dialogs as the game opens them: a skinned one in its large form, in each skin. Before a
// game's first round, as at its end, the turn summary offers the final results too.
TEST_F(DialogRails, EveryDialogInEverySkin) {
    std::vector<std::string> checked;
    for (const auto& child : dialogs->getComponents()) {
        auto dialog = std::dynamic_pointer_cast<VDialog>(child);
        if (!dialog || !dialog->getID()) continue;
        const std::string id = *dialog->getID();
        const bool skinned = std::dynamic_pointer_cast<SkinDialog>(dialog) != nullptr;
        for (int32_t skin = 0; skin < (skinned ? 8 : 1); ++skin) {
            dialogs->displayDialog(opener(), id, skin, skinned ? SkinDialog::LARGE : 0);
            h.run(test::ScreenHarness::PASS_MILLIS);
            if (id == "EXEC SUMMARY") EXPECT_TRUE(h.widget("EXEC SUMMARY:WIN SCREEN")->getAttribute(VComponent::VISIBLE));
            checkAndClose(*dialog, id + " in skin " + std::to_string(skin));
        }
        checked.push_back(id);
    }
    for (const char* id : {"HELP DIALOG", "HELP DEPTS", "TUT", "EXEC SUMMARY", "ESCAPE MENU", "AUTO SAVE", "CHEAT",
                           "HISTORY DIALOG", "QUALITY DIALOG", "LAWSUIT DIALOG"})
        EXPECT_NE(std::find(checked.begin(), checked.end(), id), checked.end()) << id;
}

// A message box of one line and one widened to two, with each arrangement of its buttons.
TEST_F(DialogRails, MessageBoxes) {
    for (const std::string text : {"The game was saved.",
                                   "The saved game could not be read: its file is damaged or was written by another "
                                   "version."}) {
        for (int32_t arrangement : {VMessageBox::BUTTON_OK, VMessageBox::BUTTON_OKCANCEL, VMessageBox::BUTTON_YESNO}) {
            auto box = std::make_shared<VMessageBox>();
            ASSERT_TRUE(box->init(text));
            box->setButtonArrangement(arrangement);
            dialogs->add(box);
            dialogs->displayDialog(opener(), text, text);
            h.run(test::ScreenHarness::PASS_MILLIS);
            checkAndClose(*box, text + " with buttons " + std::to_string(arrangement));
        }
    }
}
