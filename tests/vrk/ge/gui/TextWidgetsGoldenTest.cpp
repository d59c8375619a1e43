#include <gtest/gtest.h>

#include <string>

#include "TextTestSupport.h"
#include "platform/FontFile.h"
#include "platform/KeyEvent.h"
#include "platform/Streams.h"
#include "support/FixtureFont.h"
#include "support/Golden.h"
#include "support/TempFolder.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageTestSupport.h"
#include "vrk/ge/gui/Marquee.h"
#include "vrk/ge/gui/NFont.h"
#include "vrk/ge/gui/NGraphicImage.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace guitest {
namespace {

using platform::Color;
using platform::KeyEvent;
using vrk::ge::gui::DialogMgr;
using vrk::ge::gui::Marquee;
using vrk::ge::gui::NFont;
using vrk::ge::gui::NGraphicImage;
using vrk::ge::gui::VMessageBox;
using vrk::ge::gui::VRKFont;

// The text widgets drawn with the native library onto an off-screen image, in the hand-made
// fixture font (codes 32..36, and the last has a negative advance: the texts are made of " !\"#"), compared with golden
// pictures. Regenerate with TARVEL_UPDATE_GOLDEN=1 and look at the pictures before
// committing them.
class TextWidgetsGoldenTest : public WidgetTest {
protected:
    void SetUp() override {
        vrk::ge::Mgr::create();
        // No clock ticks: the cursor blinks only when the test says so.
        vrk::ge::Mgr::getClockMgr()->stop();
        vrk::ge::Mgr::getClockMgr()->join();
        vrk::ge::Mgr::getSessionMgr()->putParameter("path", folder.file(""));
        std::filesystem::create_directories(folder.file("art/font"));
        const std::vector<uint8_t> bytes = platform::encodeFontFile(test::fixtureFont());
        platform::writeFileReplacing(folder.file("art/font/Fixture-plain-9.r16"), bytes.data(), bytes.size());
        ASSERT_TRUE(font.init("Fixture", 0, 9));
        ASSERT_GT(font.getHeight(), 0);
    }
    void TearDown() override { vrk::ge::Mgr::destroy(); }

    std::shared_ptr<Logged<VTextComponent>> text(const std::string& id, int32_t x, int32_t y, int32_t w, int32_t h,
                                                 int32_t style, const std::string& s) {
        auto t = widget<Logged<VTextComponent>>(log, id, x, y, w, h);
        t->setFont(&font);
        t->setStyle(style);
        t->setBackgroundColor(Color(230, 230, 200));
        t->setTextColor(Color(20, 20, 120));
        t->setText(s);
        return t;
    }
    static std::shared_ptr<LogWidget> block(const std::string& id, int32_t w, Color c) {
        auto b = std::make_shared<LogWidget>();
        b->init();
        b->setID(id);
        b->setSize(w, 4);
        b->setColor(c);
        return b;
    }
    ::testing::AssertionResult matches(VComponent& screen, const std::string& golden) {
        NGraphicImage canvas;
        if (!canvas.init(640, 420)) return ::testing::AssertionFailure() << "no canvas";
        canvas.setColor(40, 60, 80);
        canvas.fillRect(0, 0, 640, 420);
        screen.draw(canvas, 0, 0, 0, 0);
        return test::matchesGolden(nativePicture(canvas.getPtr()), "vrk/ge/gui/golden/" + golden);
    }

    test::TempFolder folder{"text-golden"};
    NFont font;
};

// Wrapped, justified, shadowed and marked-up text, an entry field typed into with its
// cursor, a marquee after some frames, and a message box over them; its OK reaches the
// receiver and the screen is drawn again without it (the entry has lost its focus).
TEST_F(TextWidgetsGoldenTest, ScriptedScreenMatchesItsPictures) {
    auto wrapped = text("WRAPPED", 10, 10, 40, 40, VTextComponent::BACKGROUND_WITH_BORDER,
                        "!!!! ## !! \"\"\" !#! ##!");
    auto right = text("RIGHT", 60, 10, 40, 40, VTextComponent::JUSTIFY_RIGHT | VTextComponent::CENTER_Y,
                      "!! ### \"\"\"\" !");
    auto centred = text("CENTRED", 110, 10, 60, 30, VTextComponent::CENTER_X | VTextComponent::DROP_SHADOW_1,
                        "!!! ! ##");
    auto marked = text("MARKED", 180, 10, 60, 40, VTextComponent::HTML,
                       "!!<br><color 255 0 0>## !! !<br><color 0 160 0>\"\"\"");
    auto entry = text("ENTRY", 10, 60, 60, 12, VTextComponent::EDITABLE, "");
    auto marquee = widget<Logged<Marquee>>(log, "M", 10, 90, 200, 8);
    auto dialogs = widget<Logged<DialogMgr>>(log, "DIALOG MGR", 0, 0, 640, 420);
    dialogs->setAttribute(VComponent::VISIBLE | VComponent::OPAQUE, false);
    auto screen = root({wrapped, right, centred, marked, entry, marquee, dialogs});
    auto receiver = widget<LogContainer>(log, "RECEIVER", 0, 0, 0, 0);
    Router router(db, screen);

    router.click(20, 65);
    EXPECT_TRUE(entry->getDrawCursor());
    for (char16_t c : std::u16string(u"!#\b## !")) entry->keyTyped(KeyEvent(KeyEvent::KEY_TYPED, KeyEvent::VK_UNDEFINED, c));
    EXPECT_EQ(entry->getText(), "!## !");
    marquee->add(block("A", 30, Color(250, 200, 0)));
    marquee->add(block("B", 50, Color(0, 200, 250)));
    for (int32_t i = 0; i < 60; ++i) marquee->animUpdate(nullptr, nullptr, 0, 0, 0);
    EXPECT_TRUE(matches(*screen, "text_widgets.png"));
    entry->animate(0);  // the blink hides the cursor

    dialogs->displayMessageBoxOK(receiver, "Box");
    auto box = std::dynamic_pointer_cast<VMessageBox>(dialogs->getComponent("Box"));
    ASSERT_TRUE(box);
    box->setColor(Color(180, 180, 180));
    box->getButton1()->setColor(Color(90, 160, 90));
    EXPECT_TRUE(matches(*screen, "text_widgets_box.png"));

    log.take();
    router.click(box->getButton1()->getX() + 1, box->getButton1()->getY() + 1);
    EXPECT_NE(log.take().find("RECEIVER:SELECT<Box:OK*"), std::string::npos);
    EXPECT_TRUE(matches(*screen, "text_widgets_closed.png"));
}

// Without a font of its own a text widget takes the registry's: font 0 from init, the id of
// its record, the key of ".set_font"; a missing font changes nothing.
TEST_F(TextWidgetsGoldenTest, TextWidgetsTakeTheRegistrysFonts) {
    vrk::ge::gui::FontMgr& fonts = *vrk::ge::Mgr::getFontMgr();
    for (const char* key : {"PLAIN", "SECOND"}) {
        auto f = std::make_unique<NFont>();
        ASSERT_TRUE(f->init("Fixture", 0, 9));
        ASSERT_TRUE(fonts.registerFont(std::move(f), key, fonts.size()));
    }
    VRKFont* plain = fonts.get(0);
    VRKFont* second = fonts.get(1);

    auto t = std::make_shared<VTextComponent>();
    ASSERT_TRUE(t->init());
    EXPECT_EQ(t->getFont(), plain);
    EXPECT_TRUE(t->parseResourceLine(".set_font SECOND"));
    EXPECT_EQ(t->getFont(), second);

    vrk::ge::io::UnsyncByteArrayOutputStream bytes;
    vrk::ge::io::VRKDataOutputStream out(bytes);
    t->writeResource(out);
    auto copy = std::make_shared<VTextComponent>();
    ASSERT_TRUE(copy->init());
    const std::vector<uint8_t> record = bytes.toByteArray();
    vrk::ge::io::UnsyncByteArrayInputStream in(record);
    vrk::ge::io::VRKDataInputStream din(in);
    din.readUTF();  // the class name, read by the creator
    copy->readResource(din);
    EXPECT_FALSE(din.hasFailed());
    EXPECT_EQ(copy->getFont(), second);
    // A key without a font fails the line (and so the tree's build); the font stays.
    EXPECT_THROW(copy->parseResourceLine(".set_font NONE"), vrk::ge::gui::ResourceParseException);
    EXPECT_EQ(copy->getFont(), second);
}

}  // namespace
}  // namespace guitest
