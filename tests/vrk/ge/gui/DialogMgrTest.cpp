/*
 * Drives a dialog manager through its own calls and through simulated clicks and keys, and checks
 * what it shows, what it holds and who is told. The logging widgets write to one shared log that
 * take() reads and empties, so a test drops earlier events before the action it checks. The
 * display buffer's key listener stack is checked along with the manager, since an open dialog
 * stands on it until it closes. A dialog is opened by ID together with a receiver, which hears the
 * closing click last.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VDialog.h"
#include "vrk/ge/gui/VMessageBox.h"

namespace guitest {
namespace {

using vrk::ge::gui::DialogMgr;
using vrk::ge::gui::VDialog;
using vrk::ge::gui::VMessageBox;

// A screen "ROOT" with a button "BEHIND" under a dialog manager of the whole screen, which
// holds dialogs "A" (10,10 100x100) and "B" (300,10 100x100), each with a closing child
// "<id>:OK*" in its top-left 20x20, a plain child "<id>:X" beside it and a text "<id>:TEXT".
class DialogMgrTest : public WidgetTest {
protected:
    // The order in root() matters: the manager comes after BEHIND and so lies over it, which the
    // hit tests rely on. The receiver has no parent here; it hears of a dialog because it is
    // passed in when that dialog is opened.
    DialogMgrTest() {
        behind = widget(log, "BEHIND", 0, 0, 800, 600);
        mgr = widget<Logged<DialogMgr>>(log, "DIALOG MGR", 0, 0, 800, 600);
        mgr->setAttribute(VComponent::VISIBLE | VComponent::OPAQUE, false);
        screen = root({behind, mgr});
        a = dialog("A", 10);
        b = dialog("B", 300);
        receiver = widget<LogContainer>(log, "RECEIVER", 0, 0, 0, 0);
        router = std::make_unique<Router>(db, screen);
    }

    // Children are placed relative to the dialog, so with x = 10 the closing child spans 10 to 30
    // and the plain one 40 to 60 on the screen, both from y 10. The clicks in the tests are picked
    // from these ranges.
    std::shared_ptr<Logged<VDialog>> dialog(const std::string& id, int32_t x) {
        auto d = widget<Logged<VDialog>>(log, id, x, 10, 100, 100);
        d->add(widget(log, id + ":OK*", 0, 0, 20, 20));
        d->add(widget(log, id + ":X", 30, 0, 20, 20));
        d->add(widget<Logged<VTextComponent>>(log, id + ":TEXT", 0, 50, 100, 20));
        mgr->add(d);
        return d;
    }

    // Puts four facts in one string, such as "shown opaque 1 keys 1", so one check catches a count
    // lowered without its attributes or a key listener left behind. The last number comes from the
    // display buffer, not from the manager.
    std::string state() {
        return std::string(mgr->getAttribute(VComponent::VISIBLE) ? "shown" : "hidden") +
               (mgr->getAttribute(VComponent::OPAQUE) ? " opaque " : " clear ") +
               std::to_string(mgr->getOpenDialogCount()) + " keys " + std::to_string(db.getKBListeners().size());
    }
    std::string hit(int32_t x, int32_t y) { return idOf(screen->componentAt(x, y).get()); }
    // The dialog must have an ID and a text child named after it; neither is checked here.
    static std::optional<std::string> textOf(VDialog& d) {
        return std::dynamic_pointer_cast<VTextComponent>(d.getComponent(*d.getID() + ":TEXT"))->getText();
    }

    std::shared_ptr<LogWidget> behind;
    std::shared_ptr<Logged<DialogMgr>> mgr;
    std::shared_ptr<LogContainer> screen;
    std::shared_ptr<Logged<VDialog>> a;
    std::shared_ptr<Logged<VDialog>> b;
    std::shared_ptr<LogContainer> receiver;
    std::unique_ptr<Router> router;
};

TEST_F(DialogMgrTest, DialogsAreAddedHiddenAndPlaced) {
    EXPECT_FALSE(a->getAttribute(VComponent::VISIBLE));
    // The child's own x is 0, so 10 shows that adding the dialog has already worked out screen
    // positions.
    EXPECT_EQ(a->getComponent("A:OK*")->getX(), 10);
    // Same ID: the new dialog takes the old one's index.
    auto again = widget<Logged<VDialog>>(log, "A", 50, 50, 10, 10);
    EXPECT_EQ(mgr->add(again), 0);
    EXPECT_EQ(mgr->getComponentCount(), 2);
    EXPECT_EQ(mgr->getComponent("A"), again);
    EXPECT_EQ(again->getX(), 50);
}

TEST_F(DialogMgrTest, ClosedManagerIsTransparentAndOpenOneSwallowsClicks) {
    EXPECT_EQ(hit(500, 500), "BEHIND");
    mgr->displayDialog(receiver, "A");
    EXPECT_EQ(state(), "shown opaque 1 keys 1");
    EXPECT_EQ(hit(15, 15), "A:OK*");
    // No dialog lies here, so the opaque manager itself is met and BEHIND is cut off.
    EXPECT_EQ(hit(500, 500), "DIALOG MGR");
    log.take();
    router->click(500, 500);
    EXPECT_EQ(log.take().find("BEHIND"), std::string::npos);
    EXPECT_EQ(mgr->getOpenDialogCount(), 1);
}

TEST_F(DialogMgrTest, TwoOpenOneClosedStaysOpenUntilTheSecondCloses) {
    mgr->displayDialog(receiver, "A", 3, 4, std::string("text"));
    mgr->displayDialog(receiver, "B");
    mgr->displayDialog(receiver, "B");  // open already: not counted twice
    EXPECT_EQ(state(), "shown opaque 2 keys 2");
    EXPECT_EQ(a->getValue(), 3);
    EXPECT_EQ(a->getState(), 4);
    EXPECT_EQ(textOf(*a), "text");
    // The one opened last is on top and takes the keys.
    EXPECT_EQ(db.getKBListeners().back().get(), static_cast<platform::KeyListener*>(b.get()));

    log.take();
    router->click(305, 15);
    // The select climbs from child to dialog, the dialog hides, and the manager hears of that
    // before the receiver gets the select.
    EXPECT_EQ(log.take(), "B:OVER<B:OK* B:OK*:pressed B:OK*:released B:SELECT<B:OK* B:VISIBLE_OFF<B DIALOG MGR:VISIBLE_OFF<B "
                          "RECEIVER:SELECT<B:OK*");
    EXPECT_EQ(state(), "shown opaque 1 keys 1");
    // A plain child does not close its dialog.
    router->click(45, 15);
    EXPECT_EQ(state(), "shown opaque 1 keys 1");
    router->click(15, 15);
    EXPECT_EQ(state(), "hidden clear 0 keys 0");
    EXPECT_EQ(hit(15, 15), "BEHIND");
    // Text null keeps the text.
    mgr->displayDialog(receiver, "A", 0, 0, std::nullopt);
    EXPECT_EQ(textOf(*a), "text");
    // An unknown ID opens nothing, so A stays the one open dialog.
    mgr->displayDialog(receiver, "NONE");
    EXPECT_EQ(mgr->getOpenDialogCount(), 1);
}

TEST_F(DialogMgrTest, MessageBoxReachesTheReceiverAndGoes) {
    mgr->displayMessageBoxOK(receiver, "Hello");
    mgr->displayMessageBoxOK(receiver, "Hello");  // replaces the box: its opening is closed
    EXPECT_EQ(state(), "shown opaque 1 keys 1");
    // A, B and one box: the message is also the box's ID, so the second box takes the first one's
    // place.
    EXPECT_EQ(mgr->getComponentCount(), 3);
    auto box = std::dynamic_pointer_cast<VMessageBox>(mgr->getComponent("Hello"));
    ASSERT_TRUE(box);
    EXPECT_EQ(textOf(*box), "Hello");
    // A box 340 wide is centred on the 800 wide manager: (800 - 340) / 2 = 230.
    EXPECT_EQ(box->getX(), 230);
    log.take();
    auto button = box->getButton1();
    router->click(button->getX() + 1, button->getY() + 1);
    EXPECT_EQ(log.take(), "DIALOG MGR:VISIBLE_OFF<Hello RECEIVER:SELECT<Hello:OK*");
    // Closing a message box also removes it from the manager, while A and B stay for a later
    // opening.
    EXPECT_EQ(mgr->getComponentCount(), 2);
    EXPECT_EQ(state(), "hidden clear 0 keys 0");
}

TEST_F(DialogMgrTest, TurnOffAllDialogsTellsNobody) {
    mgr->displayDialog(receiver, "A");
    mgr->displayMessageBoxOK(receiver, "Box");
    log.take();
    // Closes a plain dialog and a message box in one go: A is hidden but kept, the box is removed.
    mgr->turnOffAllDialogs();
    EXPECT_EQ(state(), "hidden clear 0 keys 0");
    EXPECT_EQ(mgr->getComponentCount(), 2);
    EXPECT_FALSE(a->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(log.take().find("RECEIVER"), std::string::npos);
}

TEST_F(DialogMgrTest, OpaqueWithNothingShownRepairsItselfAndKeyListenerSlotIsIgnored) {
    // Both attributes are set by hand with no dialog open, a state that would block BEHIND if it
    // lasted.
    mgr->setAttribute(VComponent::VISIBLE | VComponent::OPAQUE, true);
    EXPECT_EQ(hit(500, 500), "BEHIND");
    EXPECT_EQ(state(), "hidden clear 0 keys 0");
    mgr->notifySelectedObject(true, VComponent::SO_KEY_LISTENER);
    EXPECT_TRUE(db.getKBListeners().empty());
}

// A name typed into a dialog's entry field with scripted clicks and keys reaches the
// receiver with the dialog's closing click.
TEST_F(DialogMgrTest, EntryFieldInADialog) {
    FixtureFont font;
    auto name = textWidget(log, font, "NAME", 50, 0, 48, 20, VTextComponent::EDITABLE);
    name->setMaxChars(5);
    a->add(name);
    // The field joined A after A was placed, so positions are worked out again before a click is
    // aimed at it.
    mgr->calculateCoordinates(true);
    mgr->displayDialog(receiver, "A");
    router->click(65, 15);
    EXPECT_TRUE(name->getDrawCursor());
    // "Bob" loses its last letter to the backspace, "bby" makes it "Bobby", and "!" would be a
    // sixth character, past the limit of 5. Code 65 serves for all the other keys because the text
    // comes from the character.
    for (char16_t c : std::u16string(u"Bob\bbby!"))
        router->key(c == u'\b' ? platform::KeyEvent::VK_BACK_SPACE : 65, c);
    EXPECT_EQ(name->getText(), "Bobby");
    log.take();
    router->click(15, 15);
    const std::string heard = log.take();
    EXPECT_NE(heard.find("RECEIVER:SELECT<A:OK*"), std::string::npos) << heard;
    EXPECT_EQ(state(), "hidden clear 0 keys 0");
}

}  // namespace
}  // namespace guitest
