#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "TextTestSupport.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VDialog.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"

namespace guitest {
namespace {

using vrk::ge::Mgr;
using vrk::ge::gui::DialogMgr;
using vrk::ge::gui::VButton;
using vrk::ge::gui::VDialog;
using vrk::ge::gui::VMessageBox;
using vrk::ge::id::ImageID;

// The general frame's sizes: corners 72 x 72, the upper border 50 x 26, the bottom 50 x 27,
// the left 22 x 50, the right 25 x 50.
PictureSize generalFrame(int32_t id) {
    switch (id) {
        case ImageID::DLG_GEN_UL:
        case ImageID::DLG_GEN_UR:
        case ImageID::DLG_GEN_LL:
        case ImageID::DLG_GEN_LR: return {72, 72};
        case ImageID::DLG_GEN_UB: return {50, 26};
        case ImageID::DLG_GEN_BB: return {50, 27};
        case ImageID::DLG_GEN_LB: return {22, 50};
        case ImageID::DLG_GEN_RB: return {25, 50};
        case ImageID::DIALOG_BUTTON: return {60, 20};
        default: return {};
    }
}

const VDialog::FrameIDs kGeneral = {ImageID::DLG_GEN_UL, ImageID::DLG_GEN_UR, ImageID::DLG_GEN_LL,
                                    ImageID::DLG_GEN_LR, ImageID::DLG_GEN_LB, ImageID::DLG_GEN_RB,
                                    ImageID::DLG_GEN_BB, ImageID::DLG_GEN_UB};

// A receiver that notes each select with what the dialog manager shows at that moment.
class Receiver : public LogContainer {
public:
    std::shared_ptr<DialogMgr> mgr;
    std::vector<std::string> heard;
    bool processEventFromChild(vrk::ge::event::VRKEvent& e) override {
        auto* source = dynamic_cast<VComponent*>(e.getSource());
        heard.push_back(idOf(source) + " value " + std::to_string(source ? source->getValue() : -9) + " open " +
                        std::to_string(mgr->getOpenDialogCount()));
        return LogContainer::processEventFromChild(e);
    }
};

// A screen under a dialog manager of the whole screen, on a registry whose image table has
// the general frame and the dialog button (60 x 20).
class DialogTest : public WidgetTest {
protected:
    void SetUp() override {
        Mgr::create();
        saved = VDialog::getDefaults();
        FramePictures::registerPictures(ImageID::DLG_GEN_UL, generalFrame);
        mgr = widget<Logged<DialogMgr>>(log, "DIALOG MGR", 0, 0, 800, 600);
        mgr->setAttribute(VComponent::VISIBLE | VComponent::OPAQUE, false);
        screen = root({widget(log, "BEHIND", 0, 0, 800, 600), mgr});
        receiver = widget<Receiver>(log, "RECEIVER", 0, 0, 0, 0);
        receiver->mgr = mgr;
        router = std::make_unique<Router>(db, screen);
    }
    void TearDown() override {
        VDialog::setDefaults(saved);
        Mgr::destroy();
    }

    std::shared_ptr<Logged<VDialog>> dialog(const std::string& id, int32_t x, int32_t y, int32_t w, int32_t h) {
        auto d = widget<Logged<VDialog>>(log, id, x, y, w, h);
        mgr->add(d);
        return d;
    }
    std::shared_ptr<VMessageBox> box(const std::string& name, const std::string& text, int32_t arrangement) {
        auto b = std::make_shared<VMessageBox>();
        EXPECT_TRUE(b->init(name));
        b->getTextArea()->setFont(&font);
        b->setButtonArrangement(arrangement);
        mgr->add(b);
        mgr->displayDialog(receiver, name, text);
        return b;
    }
    void clickOn(const VComponent& c) { router->click(c.getX() + c.getWidth() / 2, c.getY() + c.getHeight() / 2); }
    static std::string place(const VComponent& c) {
        return std::to_string(c.getX()) + "," + std::to_string(c.getY()) + " " + std::to_string(c.getWidth()) + "x" +
               std::to_string(c.getHeight());
    }

    VDialog::FrameIDs saved{};
    FixtureFont font;
    std::shared_ptr<Logged<DialogMgr>> mgr;
    std::shared_ptr<LogContainer> screen;
    std::shared_ptr<Receiver> receiver;
    std::unique_ptr<Router> router;
};

// A closing child hides the dialog (one VISIBLE_OFF reaches the manager) before the receiver
// hears the select, so a receiver sees the manager's count lowered already. Only the
// child's own name counts: a '*' in the dialog's ID (a message naming a player "Ann*") does
// not make its text close the box.
TEST_F(DialogTest, AClosingChildHidesTheDialogBeforeTheReceiverHears) {
    auto d = dialog("D", 100, 100, 200, 150);
    d->add(widget(log, "D:OK*", 10, 10, 20, 20));
    d->add(widget(log, "D:KEEP", 40, 10, 20, 20));
    mgr->calculateCoordinates(true);
    mgr->displayDialog(receiver, "D");
    auto other = dialog("E", 400, 100, 100, 100);
    log.take();
    mgr->displayDialog(receiver, "E");
    // The manager shows already: the second opening does not reach it.
    EXPECT_EQ(log.take().find("DIALOG MGR:VISIBLE_ON"), std::string::npos);

    router->click(145, 115);
    EXPECT_TRUE(receiver->heard.empty());
    EXPECT_EQ(mgr->getOpenDialogCount(), 2);
    log.take();
    router->click(115, 115);
    EXPECT_EQ(log.take(), "D:OFF<D:KEEP D:OVER<D:OK* D:OK*:pressed D:OK*:released D:SELECT<D:OK* D:VISIBLE_OFF<D "
                          "DIALOG MGR:VISIBLE_OFF<D RECEIVER:SELECT<D:OK*");
    EXPECT_EQ(receiver->heard, std::vector<std::string>{"D:OK* value -1 open 1"});
    EXPECT_FALSE(d->getAttribute(VComponent::VISIBLE));

    auto named = box("Ann* left", "Ann* left", VMessageBox::BUTTON_OK);
    clickOn(*named->getTextArea());
    EXPECT_TRUE(named->getAttribute(VComponent::VISIBLE));
    clickOn(*named->getButton1());
    EXPECT_FALSE(named->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(receiver->heard.back(), "Ann* left:OK* value 0 open 1");
}

// The panel is black at 92 % (dark enough for text over any board); border pieces go every 50 pixels of the inner rectangle
// (x + 15, y + 20, w - 35, h - 40), a remainder below 50 gets none, and the corners go last.
TEST_F(DialogTest, FrameBordersEveryFiftyPixelsOfTheInnerRectangle) {
    VDialog::setDefaults(kGeneral);
    auto narrow = dialog("N", 100, 100, 84, 170);
    auto wide = dialog("W", 100, 100, 85, 170);
    mgr->calculateCoordinates(true);
    for (const auto& d : {narrow, wide}) d->useDefaults();
    test::RecordingVRK2D g;
    g.clip(0, 0, 800, 600);
    narrow->drawViewable(g);
    EXPECT_NE(g.take().find("setOpacity(92); fillRect(115,120,49,130); setOpacity(100)"), std::string::npos);
    narrow->drawViewable(g);
    EXPECT_EQ(FramePictures::pieces(g),
              (std::vector<std::string>{"DLG_GEN_LB@100,120", "DLG_GEN_RB@159,120", "DLG_GEN_LB@100,170",
                                        "DLG_GEN_RB@159,170", "DLG_GEN_UL@100,100", "DLG_GEN_UR@112,100",
                                        "DLG_GEN_LR@112,198", "DLG_GEN_LL@100,198"}));
    wide->drawViewable(g);
    const std::vector<std::string> drawn = FramePictures::pieces(g);
    ASSERT_EQ(drawn.size(), 10u);
    EXPECT_EQ(drawn[0], "DLG_GEN_UB@115,100");
    EXPECT_EQ(drawn[1], "DLG_GEN_BB@115,243");
    EXPECT_EQ(drawn[2], "DLG_GEN_LB@100,120");
    EXPECT_EQ(drawn[3], "DLG_GEN_RB@160,120");
}

// A frame draws the border pieces that reach the clip, however far the dialog reaches
// beyond it (a resource file may make one of any size): along each border a run of pieces
// every 50 pixels covers the clip's span, and no more than fit it.
TEST_F(DialogTest, AFrameFarLargerThanTheClipDrawsThePiecesInView) {
    VDialog::setDefaults(kGeneral);
    auto huge = dialog("H", -1000005, -1000005, 2000000000, 2000000000);
    mgr->calculateCoordinates(true);
    huge->useDefaults();
    test::RecordingVRK2D g;
    g.clip(0, 0, 800, 600);
    huge->drawViewable(g);
    std::map<std::string, std::vector<int32_t>> steps;  // a border's pieces, where each starts along it
    for (const std::string& piece : FramePictures::pieces(g)) {
        const size_t at = piece.find('@');
        const size_t comma = piece.find(',', at);
        const std::string name = piece.substr(0, at);
        const bool across = name == "DLG_GEN_UB" || name == "DLG_GEN_BB";
        steps[name].push_back(std::stoi(across ? piece.substr(at + 1, comma - at - 1) : piece.substr(comma + 1)));
    }
    for (const auto& [name, span] : std::map<std::string, int32_t>{
             {"DLG_GEN_UB", 800}, {"DLG_GEN_BB", 800}, {"DLG_GEN_LB", 600}, {"DLG_GEN_RB", 600}}) {
        const std::vector<int32_t>& along = steps[name];
        ASSERT_FALSE(along.empty()) << name;
        EXPECT_LE(along.size(), static_cast<size_t>(span / VDialog::BORDER_STEP + 3)) << name;
        EXPECT_LE(along.front(), 0) << name;
        EXPECT_GE(along.back(), span - VDialog::BORDER_STEP) << name;
        for (size_t i = 1; i < along.size(); ++i) EXPECT_EQ(along[i] - along[i - 1], VDialog::BORDER_STEP) << name;
    }
}

// One line keeps the box at 340 x 170 in the middle; a longer text widens it by 20 at a
// time until its text takes one line, moving it left by half the growth and the buttons and
// title with its right side; a text that still wraps at 640 leaves it 640 wide.
TEST_F(DialogTest, MessageBoxWidensToItsText) {
    struct Case {
        std::string text;
        std::string box;
        int32_t grown;
    };
    // The text area is 278 wide inside its insets; 'a' is 6 wide.
    const std::vector<Case> cases = {
        {"a short one", "230,215 340x170", 0},
        {std::string(52, 'a'), "210,215 380x170", 40},  // 312 wide: fits at 318
        {std::string(120, 'a'), "80,215 640x170", 300},
    };
    for (const Case& c : cases) {
        auto b = box("BOX", c.text, VMessageBox::BUTTON_OKCANCEL);
        EXPECT_EQ(place(*b), c.box) << c.text;
        EXPECT_EQ(b->getTextArea()->getWidth(), VMessageBox::TEXT_W + c.grown) << c.text;
        // The buttons (60 x 20 here) stand 10 left of the corner plate (30 wide) and 10 above
        // the panel's bottom edge, 10 apart.
        EXPECT_EQ(b->getButton1()->getLocalX(), 340 + c.grown - 30 - 10 - 60) << c.text;
        EXPECT_EQ(b->getButton2()->getLocalX(), 340 + c.grown - 30 - 20 - 120) << c.text;
        EXPECT_EQ(b->getTitleArea()->getLocalX(), VMessageBox::TITLE_X + c.grown / 2) << c.text;
        EXPECT_EQ(b->getTextArea()->getText(), c.text);
        EXPECT_EQ(b->getButton1()->getY(), 215 + 170 - 20 - 10 - 20) << c.text;
        EXPECT_EQ(b->getButton2()->getY(), b->getButton1()->getY()) << c.text;
        clickOn(*b->getButton2());  // CANCEL closes it too
        EXPECT_EQ(receiver->heard.back(), "BOX:CANCEL* value 1 open 0");
        EXPECT_EQ(mgr->getComponent("BOX"), nullptr);
    }
}

// The yes and no arrangement: YES on the left with value 1, NO on the right with value 0,
// closing without '*' in their IDs; the general frame is what the box draws.
TEST_F(DialogTest, YesAndNoBoxesCloseByTheirSuffixes) {
    auto yes = box("Quit?", "Quit?", VMessageBox::BUTTON_YESNO);
    EXPECT_EQ(yes->getButton2()->getID(), "Quit?:YES");
    EXPECT_EQ(yes->getButton1()->getID(), "Quit?:NO");
    EXPECT_TRUE(yes->getButton2()->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(yes->getPiece(VDialog::UPPER_LEFT), Mgr::getImageMgr()->getImage(ImageID::DLG_GEN_UL));
    EXPECT_EQ(VDialog::getDefaults(), kGeneral);
    clickOn(*yes->getButton2());
    EXPECT_EQ(receiver->heard, std::vector<std::string>{"Quit?:YES value 1 open 0"});
    auto no = box("Quit?", "Quit?", VMessageBox::BUTTON_YESNO);
    clickOn(*no->getButton1());
    EXPECT_EQ(receiver->heard.back(), "Quit?:NO value 0 open 0");
    EXPECT_EQ(mgr->getComponentCount(), 0);
}

// The record carries the class-wide frame: ids other than -1 become the defaults of every
// dialog read after it, -1 keeps a default, children get the dialog's ID in front when
// written, and a record cut short fails the read and changes no default.
TEST_F(DialogTest, RecordCarriesTheClassWideFrame) {
    VDialog::setDefaults(kGeneral);
    auto d = dialog("CHEAT", 10, 10, 200, 100);
    d->add(widget(log, "OK*", 10, 10, 20, 20));
    d->add(widget(log, "CHEAT:TEXT", 10, 40, 20, 20));
    const std::vector<uint8_t> record = recordOf(*d);
    EXPECT_EQ(d->getComponents()[0]->getID(), "CHEAT:OK*");
    EXPECT_EQ(d->getComponents()[1]->getID(), "CHEAT:TEXT");

    const VDialog::FrameIDs none = {-1, -1, -1, -1, -1, -1, -1, -1};
    VDialog::setDefaults(none);
    auto copy = std::make_shared<VDialog>();
    ASSERT_TRUE(copy->init());
    ASSERT_TRUE(readRecord(*copy, record));
    EXPECT_EQ(VDialog::getDefaults(), kGeneral);
    EXPECT_EQ(copy->getPiece(VDialog::TOP_BORDER), Mgr::getImageMgr()->getImage(ImageID::DLG_GEN_UB));
    EXPECT_EQ(recordOf(*copy), record);

    // Eight -1: the defaults stay, whatever they are.
    VDialog::setDefaults(none);
    const std::vector<uint8_t> blank = recordOf(*d);
    VDialog::setDefault(VDialog::LOWER_RIGHT, ImageID::DLG_GEN_LR);
    auto kept = std::make_shared<VDialog>();
    ASSERT_TRUE(kept->init());
    ASSERT_TRUE(readRecord(*kept, blank));
    EXPECT_EQ(VDialog::getDefaults()[VDialog::LOWER_RIGHT], ImageID::DLG_GEN_LR);
    EXPECT_EQ(kept->getPiece(VDialog::LOWER_RIGHT), Mgr::getImageMgr()->getImage(ImageID::DLG_GEN_LR));
    EXPECT_EQ(kept->getPiece(VDialog::UPPER_LEFT), nullptr);

    // Cut inside the ids: the stream fails, no default changes.
    const std::vector<uint8_t> cut(record.begin(), record.end() - 6);
    auto broken = std::make_shared<VDialog>();
    ASSERT_TRUE(broken->init());
    EXPECT_FALSE(readRecord(*broken, cut));
    EXPECT_EQ(VDialog::getDefaults()[VDialog::UPPER_LEFT], -1);
}

// The text form names the frame by image keys; "none" is no picture, an unknown key fails.
TEST_F(DialogTest, TextFormSetsTheFrame) {
    auto d = std::make_shared<VDialog>();
    ASSERT_TRUE(d->init());
    EXPECT_TRUE(d->parseResourceLine(
        ".set_default_frame DLG_GEN_UL DLG_GEN_UR none DLG_GEN_LR DLG_GEN_LB DLG_GEN_RB DLG_GEN_BB DLG_GEN_UB"));
    VDialog::FrameIDs expected = kGeneral;
    expected[VDialog::LOWER_LEFT] = -1;
    EXPECT_EQ(VDialog::getDefaults(), expected);
    EXPECT_EQ(d->getPiece(VDialog::UPPER_RIGHT), Mgr::getImageMgr()->getImage(ImageID::DLG_GEN_UR));
    EXPECT_THROW(d->parseResourceLine(".set_default_frame DLG_GEN_UL"), vrk::ge::gui::ResourceParseException);
    EXPECT_THROW(d->parseResourceLine(".set_default_frame A B C D E F G H"), vrk::ge::gui::ResourceParseException);
    EXPECT_EQ(VDialog::getDefaults(), expected);
}

}  // namespace
}  // namespace guitest
