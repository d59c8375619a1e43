/*
 * Checks the way from text sources to widgets, tables and the binary resource file, and back. The
 * tests write sources below src/ in the fixture's program folder, or hand a tree over as a string,
 * and ResourceBuilder turns them into a widget tree and entries in the registries behind Mgr.
 * ResourceMgr then writes both as bytes and reads them again. The registries, the string tables
 * and the selected objects are global, so a build that must not see the entries of the one before
 * needs fresh() first. The error tests compare parts of the exception's message, above all the
 * file and line that it names.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "support/FixtureFont.h"
#include "support/Golden.h"
#include "support/SerialFixture.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/Marquee.h"
#include "vrk/ge/gui/ResourceBuilder.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VDialog.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/id/SoundID.h"
#include "vrk/ge/id/StringID.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::gui::DisplayBuffer;
using vrk::ge::gui::ResourceBuilder;
using vrk::ge::gui::ResourceParseException;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;

// A text widget whose file is swapped, the moment the widget takes its ".file" line, for a
// link that leads out of the tree (swap): as a link put in place after the compiler's check,
// before the widget's own read.
class SwappedFileText : public vrk::ge::gui::VTextComponent {
public:
    PLATFORM_CLASS_NAME("test.SwappedFileText")
    static inline std::function<void()> swap;

    // The swap runs before the base class sees the line, so a base class that opened the file by
    // its name here would already find the link.
    bool parseResourceLine(const std::string& line, int32_t a, int32_t b) override {
        if (line.rfind(ResourceBuilder::TEXT_FILE, 0) == 0 && swap) swap();
        return VTextComponent::parseResourceLine(line, a, b);
    }
    // Here the bytes have been read before the swap runs, so putting the link in place can no
    // longer change what the base class receives.
    bool parseResourceFile(const std::string& keyword, const std::vector<uint8_t>& bytes) override {
        if (swap) swap();
        return VTextComponent::parseResourceFile(keyword, bytes);
    }
};
VRK_REGISTER_WIDGET(SwappedFileText);

class ResourceBuilderTest : public guitest::FontFixture {
protected:
    void SetUp() override {
        // The base fixture comes first because fresh() asks it for the program folder.
        FontFixture::SetUp();
        fresh();
    }
    void TearDown() override {
        // Selected objects and string tables are static and would outlive the test, so they are
        // dropped here and the next test starts without them.
        DisplayBuffer::clearSelectedObjects();
        vrk::ge::util::StrMgr::clear();
        FontFixture::TearDown();
    }
    // Empty registries in the builder mode over the same program folder.
    void fresh() {
        // Destroying the registries also drops the session parameters, so the path and the builder
        // flag are set again after create(). The files on disk stay: a test can write its sources
        // once and build them several times.
        Mgr::destroy();
        Mgr::create();
        Mgr::getSessionMgr()->putParameter("path", file(""));
        setFlag("resource_builder", true);
        vrk::ge::util::StrMgr::clear();
        DisplayBuffer::clearSelectedObjects();
    }
    void source(const std::string& name, const std::string& text) {
        // The name may hold folders, as in images/shell.txt, so the parent is created first. An
        // existing file is replaced, which lets the case loops write tree.txt again and again.
        std::filesystem::create_directories(std::filesystem::path(file("src/" + name)).parent_path());
        platform::writeFileReplacing(file("src/" + name), reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    static std::shared_ptr<VComponent> tree(const std::string& text) {
        std::istringstream in(text);
        // The second argument is only the name used in messages: an error in the third line of the
        // text starts with "tree.txt:3: ", although no such file is read.
        return ResourceBuilder::parseTree(in, "tree.txt");
    }
    // Writes every table and the tree as a resource file.
    static std::vector<uint8_t> resourceBytes(VComponent* root) {
        vrk::ge::io::UnsyncByteArrayOutputStream b;
        vrk::ge::io::VRKDataOutputStream o(b);
        EXPECT_TRUE(vrk::ge::gui::ResourceMgr::writeResources(o, root));
        // The data stream is flushed before the bytes are taken, so nothing that it may still hold
        // is left out of the array.
        o.flush();
        return b.toByteArray();
    }
};

TEST_F(ResourceBuilderTest, TextFormLines) {
    auto w = std::make_shared<VComponent>();
    w->init();
    // The four numbers are integer expressions: (10+5)*2 is 30, 100/3 is cut to 33, 7%4 is 3 and
    // 1|6 is 7. A blank ends a value, so an expression has none inside, and an ID with a blank
    // needs quotes.
    ASSERT_TRUE(w->parseResourceLine("\"TWO WORDS\" (10+5)*2 100/3 7%4 1|6"));
    EXPECT_EQ(w->getID(), "TWO WORDS");
    EXPECT_EQ(w->getLocalX(), 30);
    EXPECT_EQ(w->getLocalY(), 33);
    EXPECT_EQ(w->getWidth(), 3);
    EXPECT_EQ(w->getHeight(), 7);

    // A minus clears an attribute and a plus sets it, while DRAG_MOVE stands without a sign. The
    // mask checked below also holds CLIP_VISIBLE, which this line does not name.
    ASSERT_TRUE(w->parseResourceLine(".set_attributes -VISIBLE +DRAGGABLE DRAG_MOVE"));
    EXPECT_FALSE(w->getAttribute(VComponent::VISIBLE));
    EXPECT_TRUE(w->getAttribute(VComponent::DRAGGABLE | VComponent::DRAG_MOVE | VComponent::CLIP_VISIBLE));

    for (const char* line : {".set_opacity 40", ".set_value -7", ".set_help_text \"a help\"", ".set_no_background"})
        EXPECT_TRUE(w->parseResourceLine(line)) << line;
    EXPECT_EQ(w->getValue(), -7);
    EXPECT_EQ(w->getHelpText(), "a help");

    // Registry keys: an image as viewable and wallpaper; a sound. A key that names nothing
    // fails the line and changes nothing.
    ASSERT_TRUE(Mgr::getImageMgr()->registerImage("a.tga", "A", 0));
    ASSERT_TRUE(Mgr::getSoundMgr()->registerSound("s.wav", "S", 0));
    EXPECT_TRUE(w->parseResourceLine(".set_viewable A"));
    EXPECT_EQ(w->getViewable(), Mgr::getImageMgr()->getImage(0));
    EXPECT_TRUE(w->parseResourceLine(".set_audible S"));
    // NONE is no registered key here and has no special meaning to these keywords: it throws and
    // does not clear the value. The two checks after the loop see the sound and the image that
    // were set before.
    for (const char* line : {".set_audible NONE", ".wallpaper NONE", ".set_viewable NONE"})
        EXPECT_THROW(w->parseResourceLine(line), ResourceParseException) << line;
    EXPECT_NE(w->getAudible(), nullptr);
    EXPECT_EQ(w->getViewable(), Mgr::getImageMgr()->getImage(0));

    // Unknown keywords are false (also through subclasses, which try their own first);
    // errors are thrown.
    EXPECT_FALSE(w->parseResourceLine(".set_colour 1"));
    // There are two ways to fail: false means that the class does not know the keyword, so that
    // the caller can report it, and an exception means that the keyword is known but its value is
    // wrong.
    EXPECT_FALSE(w->parseResourceLine(""));
    EXPECT_THROW(w->parseResourceLine(".set_attributes +NOT_AN_ATTRIBUTE"), ResourceParseException);
    EXPECT_THROW(w->parseResourceLine(".set_viewable MISSING"), ResourceParseException);
    EXPECT_THROW(w->parseResourceLine(".set_opacity many"), platform::NumberFormatException);
    // Three numbers where four are needed: the values run out, which is a different exception from
    // the one for a value too many.
    EXPECT_THROW(w->parseResourceLine("ID 1 2 3"), platform::NoSuchElementException);
    try {
        w->parseResourceLine(".set_selected");
        ADD_FAILURE() << "no slot, no selection";
    } catch (const ResourceParseException& e) {
        EXPECT_STREQ(e.what(), "The selected object index must be created first");
    }
    // The index says which slot of the DisplayBuffer's selected objects .set_selected fills, so it
    // must be set before that line. The slot is static, and TearDown empties it.
    w->setSelectedObjectIndex(VComponent::SO_SELECTED_CHILD);
    EXPECT_TRUE(w->parseResourceLine(".set_selected"));
    EXPECT_EQ(DisplayBuffer::getSelectedObject(VComponent::SO_SELECTED_CHILD), w);

    auto text = std::make_shared<vrk::ge::gui::VTextComponent>();
    text->init();
    EXPECT_TRUE(text->parseResourceLine(".set_attributes +TAB_TARGET"));
    EXPECT_TRUE(text->parseResourceLine(".set_text hello"));
    EXPECT_TRUE(text->parseResourceLine("set_text 1 2 3 4"));  // a first line, not the key
    EXPECT_EQ(text->getText(), "hello");
    // Only Marquee takes .speed, and it does not take .set_text. Both refusals are a plain false,
    // as for a keyword that no class knows.
    EXPECT_FALSE(text->parseResourceLine(".speed 3"));
    auto marquee = std::make_shared<vrk::ge::gui::Marquee>();
    marquee->init();
    EXPECT_TRUE(marquee->parseResourceLine(".speed 3"));
    EXPECT_TRUE(marquee->parseResourceLine(".set_value 3"));
    EXPECT_FALSE(marquee->parseResourceLine(".set_text hello"));
}

// Each class's own keywords take their values and no more: the line without its last value
// is taken, the line with it refused.
TEST_F(ResourceBuilderTest, ALineWithMoreValuesThanItsKeywordTakesIsRefused) {
    ASSERT_TRUE(Mgr::getImageMgr()->registerImage("a.tga", "A", 0));
    // The last case changes the dialogs' default frame, which is shared by the whole class. It is
    // kept here and put back after the loop, so that later tests do not meet the frame with image
    // A.
    const vrk::ge::gui::VDialog::FrameIDs frame = vrk::ge::gui::VDialog::getDefaults();
    const std::pair<const char*, const char*> cases[] = {
        {"vrk.ge.gui.VComponent", "ID 1 2 3 4 5"},
        {"vrk.ge.gui.VComponent", ".set_opacity 40 50"},
        {"vrk.ge.gui.VTextComponent", ".inset_left 1 2"},
        {"vrk.ge.gui.VStaticText", ".set_text_color 1 2 3 4"},
        {"vrk.ge.gui.VButton", ".set_hotkey_index 1 2"},
        {"vrk.ge.gui.VSlider", ".set_value 1 2"},
        {"vrk.ge.gui.VSlider", ".set_increment 1 2"},
        {"vrk.ge.gui.Marquee", ".speed 3 4"},
        {"vrk.ge.gui.VScrollableContainer", ".set_prev1 A A"},
        {"vrk.ge.gui.VDialog", ".set_default_frame A none none none none none none none none"},
    };
    for (const auto& [cls, line] : cases) {
        std::shared_ptr<VComponent> w = vrk::ge::gui::WidgetClasses::create(cls);
        ASSERT_TRUE(w->init());
        // Cuts the line at its last blank: "ID 1 2 3 4 5" has it at index 10, and the first ten
        // characters are "ID 1 2 3 4". A new case therefore needs at least one blank and exactly
        // one value too many.
        const std::string own(line, std::string_view(line).rfind(' '));
        // The short line is taken first, on the same widget, to show that the refusal after it
        // comes from the extra value and not from an unknown keyword or a bad value.
        EXPECT_TRUE(w->parseResourceLine(own)) << cls << ": " << own;
        EXPECT_THROW(w->parseResourceLine(line), platform::IllegalArgumentException) << cls << ": " << line;
    }
    vrk::ge::gui::VDialog::setDefaults(frame);
}

TEST_F(ResourceBuilderTest, EveryWidgetClassAndTheFourTablesWriteReadWriteAlike) {
    // The font, pictures and sound must exist before the build, because an entry whose file cannot
    // be found fails its line.
    writeFont("Fix-plain-10.r16", test::fixtureFont());
    write("a.tga", blocks(32, 16));
    write("b c.tga", blocks(16, 16));
    writeBytes("s.wav", {1, 2, 3});
    // Entries name their ids by key, in any order and across a kind's files.
    source("images.txt", "// key file preload cache\nLIGHTBULB a.tga true -1\n");
    source("images/shell.txt", "SHELL_BG \"b c.tga\" false 20\n");
    source("sounds.txt", "BUTTON_CLICK s.wav 0 15 80 false\nTHEME_LARGE track 2 3 100 true\n");
    source("fonts.txt", "ARIAL_10 Fix 0 10\n");
    source("strings/a.txt", ".table string\nROUND box boxes 2\n.table Shell\nCANCEL \"with blanks\" \"\" 0\n");
    // Both string files name the table string, so one table is filled from two files: ROUND comes
    // from a.txt and SCENARIO from here.
    source("strings/b.txt", ".table string\nSCENARIO first\n");
    std::string text = "vrk.ge.gui.VContainer {\n  ROOT 0 0 800 600\n  .wallpaper SHELL_BG\n";
    int n = 0;
    // Takes the class names from the registry, so a newly registered widget is covered without a
    // change here. Number 3 gets the ID W3, x 3 and y 2*3 = 6, which makes a mixed-up order or
    // position show in the bytes.
    for (const std::string& cls : vrk::ge::gui::WidgetClasses::names()) {
        const std::string k = std::to_string(n++);
        text += "  " + cls + " {\n    W" + k + " " + k + " 2*" + k + " 30 40\n    .set_help_text h" + k +
                "\n    .set_viewable LIGHTBULB\n    .set_audible BUTTON_CLICK\n";
        if (cls == "vrk.ge.gui.VTextComponent") text += "    .set_text \"some text\"\n    .set_font ARIAL_10\n";
        if (cls == "vrk.ge.gui.Marquee") text += "    .speed 90\n    vrk.ge.gui.VComponent {\n      INNER 1 1 1 1\n    }\n";
        text += "  }\n";
    }
    source("tree.txt", text + "}\n");

    const std::vector<uint8_t> first = ResourceBuilder::compile(file("src"));
    // Without empty registries the second build would meet the entries of the first. With them,
    // equal bytes mean that the output depends on the sources alone.
    fresh();
    const std::vector<uint8_t> second = ResourceBuilder::compile(file("src"));
    EXPECT_EQ(first, second);

    // Into empty registries through the loader, and out again.
    fresh();
    // From here on this name hides the fixture's source() method until the end of the test.
    vrk::ge::io::UnsyncByteArrayInputStream source(first);
    vrk::ge::io::VRKDataInputStream in(source);
    std::shared_ptr<VComponent> root = Mgr::getResourceMgr()->readResources(in);
    ASSERT_NE(root, nullptr);
    // n counts the direct children of the root, one for each class name. INNER lies inside the
    // Marquee and is not among them.
    EXPECT_EQ(std::dynamic_pointer_cast<VContainer>(root)->getComponentCount(), n);
    // Writing goes through the registries as well as the tree, so equal bytes show that the loader
    // restored the tables along with the widgets.
    EXPECT_EQ(resourceBytes(root.get()), first);

    // Every entry stands at the id of its key; the ids between answer none.
    using namespace vrk::ge::id;
    vrk::ge::gui::ImageMgr& images = *Mgr::getImageMgr();
    EXPECT_EQ(images.getImageID("SHELL_BG"), ImageID::SHELL_BG);
    EXPECT_EQ(images.getImageID("LIGHTBULB"), ImageID::LIGHTBULB);
    for (int32_t id : {0, int32_t(ImageID::SHELL_BACKGROUND), int32_t(ImageID::BIDDING_BG)})
        EXPECT_EQ(images.getImage(id), nullptr) << id;
    EXPECT_EQ(Mgr::getSoundMgr()->getSoundID("THEME_LARGE"), SoundID::THEME_LARGE);
    EXPECT_EQ(Mgr::getSoundMgr()->getSoundID("BUTTON_CLICK"), SoundID::BUTTON_CLICK);
    EXPECT_EQ(Mgr::getSoundMgr()->getSound(SoundID::SHELL_CREDITS), nullptr);
    EXPECT_EQ(Mgr::getFontMgr()->getFontID("ARIAL_10"), FontID::ARIAL_10);
    EXPECT_EQ(Mgr::getFontMgr()->get(FontID::FONT_DEFAULT), nullptr);
    EXPECT_EQ(vrk::ge::util::StrMgr::get(StringID::SCENARIO), "first");
    EXPECT_EQ(vrk::ge::util::StrMgr::get(StringID::ROUND, 2), "boxes");
    // An id without an entry answers nullopt and not an empty text, also at the end of the table.
    EXPECT_EQ(vrk::ge::util::StrMgr::get(StringID::PHASE), std::nullopt);
    EXPECT_EQ(vrk::ge::util::StrMgr::get(StringID::MONEY_FORMAT), std::nullopt);  // the table's last id
    EXPECT_EQ(vrk::ge::util::StrMgr::getTable("Shell")->get(ShellID::CANCEL), "with blanks");
}

TEST_F(ResourceBuilderTest, TheProjectsSourcesCompileAndLoad) {
    // The build folder holds the fonts, pictures and sounds that the sources name.
    Mgr::getSessionMgr()->putParameter("path", test::buildPath(""));
    const std::vector<uint8_t> bytes = ResourceBuilder::compile(test::testsPath("../assets/resources"));
    platform::writeFileReplacing(file("tarvel.res"), bytes.data(), bytes.size());

    // Besides emptying the registries this moves the path from the build folder back to the
    // program folder, where tarvel.res was just written. Without it the loader would look in the
    // build folder.
    fresh();
    vrk::ge::gui::ResourceMgr& loader = *Mgr::getResourceMgr();
    ASSERT_TRUE(loader.init());
    ASSERT_TRUE(loader.loadResources());  // the default "resource_file"
    auto root = std::dynamic_pointer_cast<VContainer>(loader.getResource("CONTAINER 0"));
    ASSERT_NE(root, nullptr);
    // The same widget must be found from its parent and by its ID in the loader: the two calls
    // have to give one object, not two equal ones.
    EXPECT_EQ(root->getComponent("MAIN"), loader.getResource("MAIN"));
    EXPECT_NE(std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(loader.getResource("DIALOG MGR")), nullptr);
}

TEST_F(ResourceBuilderTest, SourceErrorsNameTheLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string textWidget = "vrk.ge.gui.VContainer {\n  R 0 0 1 1\n  vrk.ge.gui.VTextComponent {\n    T 0 0 1 1\n";
    std::string faces;
    // 6000 characters of four bytes are 24000 bytes in the source, below the limit of 32767. At
    // six bytes each they become 36000 when written, so a check on the source's length would let
    // them through.
    for (int i = 0; i < 6000; ++i) faces += "\xF0\x9F\x98\x80";
    const Case cases[] = {
        {"vrk.ge.gui.VContainer {\n  R 0 0 1 1\n  vrk.ge.gui.NoSuchWidget {\n  }\n}\n", "tree.txt:3: "},
        {"vrk.ge.QLZRules {\n}\n", "tree.txt:1: "},
        {"vrk.ge.gui.VContainer {\n  R 0 0 1 1\n  .set_colour 3\n}\n", "unknown keyword .set_colour"},
        {"vrk.ge.gui.VContainer {\n  R 0 0 1 1\n", "not closed"},
        {"}\n", "tree.txt:1: "},
        {"vrk.ge.gui.VContainer {\n}\nvrk.ge.gui.VContainer {\n}\n", "tree.txt:3: "},
        {"// comment only\n  R 0 0 1 1\n", "tree.txt:2: "},
        {"vrk.ge.gui.VContainer {\n  R 0 0 1 1\n  .set_attributes VISIBLE NOPE\n}\n", "tree.txt:3: "},
        // A text of several words without quotes would keep its first word only.
        {"vrk.ge.gui.VContainer {\n  R 0 0 1 1\n  vrk.ge.gui.VTextComponent {\n    T 0 0 1 1\n"
         "    .set_text Keys of the game\n  }\n}\n",
         "tree.txt:5: IllegalArgumentException: a text of several words must be in double quotes"},
        {"vrk.ge.gui.VButton {\n  B 0 0 1 1\n  .set_second_text Two words\n}\n", "tree.txt:3: "},
        {"vrk.ge.gui.VButton {\n  B 0 0 1 1\n  .set_help_text \"quoted\" unquoted\n}\n", "tree.txt:3: "},
        // A quote that is not closed would take the rest of the line.
        {textWidget + "    .set_text \"Keys of the game\n  }\n}\n", "tree.txt:5: IllegalArgumentException: a double quote is not closed"},
        {"vrk.ge.gui.VContainer {\n  R 0 0 1 1\n  .set_value 5 6 7\n}\n",
         "tree.txt:3: IllegalArgumentException: more values than .set_value takes"},
        {"vrk.ge.gui.VButton {\n  B 0 0 1 1\n  .set_hotkey A B\n}\n",
         "tree.txt:3: IllegalArgumentException: more values than .set_hotkey takes"},
        // A text that a string of the resource file cannot hold.
        {textWidget + "    .set_text \"" + std::string(32768, 'x') + "\"\n  }\n}\n",
         "tree.txt:5: IllegalArgumentException: a text of 32768 bytes; a text holds at most 32767"},
        // Counted as written: 24000 bytes here, a character outside the 16-bit range six there.
        {"vrk.ge.gui.VContainer {\n  R 0 0 1 1\n  .set_help_text " + faces + "\n}\n",
         "tree.txt:3: IllegalArgumentException: a text of 36000 bytes"},
    };
    // The counterpart of the unquoted case above: the same words in quotes arrive whole.
    const auto quoted = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(
        tree("vrk.ge.gui.VTextComponent {\n  T 0 0 100 20\n  .set_text \"Keys of the game\"\n}\n"));
    ASSERT_NE(quoted, nullptr);
    EXPECT_EQ(quoted->getText(), "Keys of the game");
    // The longest text the file holds writes.
    const std::shared_ptr<VComponent> longest = tree(textWidget + "    .set_text \"" + std::string(32767, 'x') + "\"\n  }\n}\n");
    // 32767 bytes is the exact limit, one less than the refused case. The output must be larger
    // than the text alone, so the text was not cut.
    EXPECT_GT(resourceBytes(longest.get()).size(), 32767u);
    for (const Case& c : cases) {
        try {
            // The parser wraps what a widget throws into a ResourceParseException, which adds file
            // and line and keeps the name of the first exception in the message. An exception of
            // another type is not caught here and fails the test.
            tree(c.text);
            ADD_FAILURE() << c.text.substr(0, 200);
        } catch (const ResourceParseException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(ResourceBuilderTest, TableAndKeyErrorsNameTheFileAndLine) {
    writeFont("Fix-plain-10.r16", test::fixtureFont());
    write("a.tga", blocks(8, 8));
    writeBytes("s.wav", {1, 2, 3});
    struct Case {
        const char* file;
        std::string text;
        const char* message;
    };
    // The file is where the text is written, and the message is a part of what must be reported.
    // The file name in it may lack its folder, since only a substring is looked for.
    const Case cases[] = {
        {"images.txt", "LIGHTBULB a.tga maybe -1\n", "images.txt:1: "},
        {"images.txt", "LIGHTBULB \"a.tga true -1\n", "images.txt:1: IllegalArgumentException: a double quote is not closed"},
        {"strings.txt", ".table string\nSCENARIO \"" + std::string(40000, 'x') + "\"\n",
         "strings.txt:2: IllegalArgumentException: a text of 40000 bytes"},
        {"images.txt", "// note\nLIGHTBULB a.tga true -1 extra\n", "images.txt:2: "},
        {"images.txt", "LIGHTBULB missing.tga true -1\n", "images.txt:1: image LIGHTBULB has no readable file"},
        {"images.txt", "NO_SUCH_IMAGE a.tga true -1\n", "images.txt:1: IllegalArgumentException: NO_SUCH_IMAGE is not a key of ImageID"},
        {"images/x.txt", "LIGHTBULB a.tga true -1\nLIGHTBULB a.tga true -1\n", "x.txt:2: image LIGHTBULB is given twice (first at "},
        {"sounds.txt", "NO_SUCH_SOUND s.wav 0 15 80 false\n", "sounds.txt:1: IllegalArgumentException: NO_SUCH_SOUND is not a key"},
        {"sounds.txt", "BUTTON_CLICK gone.wav 0 15 80 false\n", "sounds.txt:1: sound BUTTON_CLICK has no file gone.wav"},
        {"fonts.txt", "NO_SUCH_FONT Fix 0 10\n", "fonts.txt:1: IllegalArgumentException: NO_SUCH_FONT is not a key of FontID"},
        {"fonts.txt", "ARIAL_10 Missing 0 10\n", "fonts.txt:1: font ARIAL_10 has no readable font file art/font/Missing-plain-10.r16"},
        {"strings.txt", "SCENARIO before a table\n", "strings.txt:1: "},
        {"strings.txt", ".table string\nNO_SUCH_STRING text\n", "strings.txt:2: IllegalArgumentException: NO_SUCH_STRING is not a key of StringID"},
        {"strings.txt", ".table Nothing\n", "strings.txt:1: "},
        {"strings/b.txt", "SCENARIO in a file without its own table line\n", "b.txt:1: "},
    };
    for (const Case& c : cases) {
        // The cases write different files, and the build reads what lies in the folder. A bad
        // images.txt left by an earlier case would fail first and hide the error under test.
        std::filesystem::remove_all(file("src"));
        // A correct table file beside each case. For the last case it also shows that the table
        // named in a.txt does not carry over into b.txt, which must name its own.
        source("strings/a.txt", ".table string\nROUND a\n");
        source(c.file, c.text);
        try {
            fresh();
            // The folder has no tree.txt, so the expected messages can only come if the tables are
            // read before the tree is missed.
            ResourceBuilder::build(file("src"));
            ADD_FAILURE() << c.text;
        } catch (const ResourceParseException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(ResourceBuilderTest, ATreeIncludesAFilePerScreenAndRefusesUnknownKeys) {
    write("a.tga", blocks(8, 8));
    source("images.txt", "LIGHTBULB a.tga true -1\n");
    source("tree.txt", "vrk.ge.gui.VContainer {\n  ROOT 0 0 800 600\n  .include screens/one.txt\n  .include screens/two.txt\n}\n");
    source("screens/one.txt", "vrk.ge.gui.VContainer {\n  ONE 0 0 10 10\n  .wallpaper LIGHTBULB\n}\n");
    // A text's file, like an include, is named relative to the file that names it.
    source("screens/two.txt", "// two screens in one file\nvrk.ge.gui.VContainer {\n  TWO 0 0 10 10\n"
                              "  vrk.ge.gui.VTextComponent {\n    NOTE 0 0 100 20\n    .file \"notes/a note.txt\"\n  }\n}\n"
                              "vrk.ge.gui.VComponent {\n  THREE 0 0 1 1\n}\n");
    source("screens/notes/a note.txt", "A note\nof two lines");
    auto root = std::dynamic_pointer_cast<VContainer>(ResourceBuilder::build(file("src")));
    ASSERT_NE(root, nullptr);
    // Two includes bring in three widgets: ONE from the first file, TWO and THREE from the second.
    // NOTE is a child of TWO and does not count.
    ASSERT_EQ(root->getComponentCount(), 3);
    EXPECT_NE(root->getComponent("ONE"), nullptr);
    EXPECT_NE(root->getComponent("THREE"), nullptr);
    auto note = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(
        std::dynamic_pointer_cast<VContainer>(root->getComponent("TWO"))->getComponent("NOTE"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->getText(), "A noteof two lines");  // the line ends go to the line table
    EXPECT_EQ(note->getLineBreaks().size(), 3u);

    // What a text's file may not be: outside the tree's folder (by name or through a link),
    // missing, a pipe or a device, or longer than the file's strings hold.
    const std::filesystem::path src = file("src");
    // Opening a pipe for reading normally blocks until something writes to it, so a builder that
    // opened it like a plain file would hang here instead of failing. /dev/zero in turn would
    // never come to an end.
    ASSERT_EQ(::mkfifo((src / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", src / "zero");
    // The same targets are also tried by their absolute names below. The two ways are refused with
    // different messages: the name is measured against the naming file's folder, the link's target
    // against the tree's folder.
    std::filesystem::create_symlink("/etc/passwd", src / "passwd");
    source("big.txt", std::string(32768, 'x'));
    // Twenty files that include twenty each: too many files in all, well within the depth.
    std::string fan;
    for (int i = 0; i < 20; ++i) fan += "  .include fan.txt\n";
    std::string leaves;
    // Each fan.txt costs 21 files, itself and its twenty leaves. Twelve of them make 252, the
    // thirteenth is number 253, and its first three leaves reach 256. The fourth leaf is one too
    // many, hence "fan.txt:4" in the expected message.
    for (int i = 0; i < 20; ++i) leaves += ".include leaf.txt\n";
    source("fan.txt", leaves);
    source("leaf.txt", "vrk.ge.gui.VComponent {\n  LEAF 0 0 1 1\n}\n");

    const std::string open = "vrk.ge.gui.VContainer {\n  ROOT 0 0 1 1\n";
    const auto textFile = [&](const std::string& name) {
        return open + "  vrk.ge.gui.VTextComponent {\n    T 0 0 1 1\n    .file " + name + "\n  }\n}\n";
    };
    struct Case {
        // The second text goes to in.txt. The reason is a second part of the message, used where
        // the folder's full path, which the test does not spell out, stands between the two parts.
        std::string tree, included, message, reason = "";
    };
    // BIDDING_BG is a key of ImageID but has no entry in images.txt, and it fails just like an
    // invented name. Errors inside an included file name that file and its own line, not the line
    // of the include. A file that includes itself is stopped by the limit on nesting.
    const Case cases[] = {
        {textFile("/etc/passwd"), "", "tree.txt:5: IllegalArgumentException: a file must lie below the naming file's folder"},
        {textFile("../tree.txt"), "", "tree.txt:5: IllegalArgumentException: a file must lie below the naming file's folder"},
        {textFile("passwd"), "", "tree.txt:5: IllegalArgumentException: a file must lie below the tree's folder: passwd is /etc/passwd"},
        {textFile("/dev/zero"), "", "tree.txt:5: IllegalArgumentException: a file must lie below the naming file's folder"},
        {textFile("zero"), "", "tree.txt:5: IllegalArgumentException: a file must lie below the tree's folder: zero is /dev/zero"},
        {textFile("missing.txt"), "", "tree.txt:5: IOException: cannot read ", "missing.txt: No such file"},
        {textFile("pipe"), "", "tree.txt:5: IOException: cannot read ", "pipe: not a regular file"},
        {textFile("big.txt"), "", "tree.txt:5: IllegalArgumentException: a text of 32768 bytes"},
        {open + fan + "}\n", "", "fan.txt:4: IllegalStateException: more than 256 files included"},
        {open + "  .wallpaper NO_SUCH_IMAGE\n}\n", "", "tree.txt:3: ResourceParseException: The image NO_SUCH_IMAGE doesn't exist."},
        {open + "  .set_audible NO_SUCH_SOUND\n}\n", "", "tree.txt:3: ResourceParseException: The sound NO_SUCH_SOUND doesn't exist."},
        {open + "  vrk.ge.gui.VTextComponent {\n    T 0 0 1 1\n    .set_font NO_SUCH_FONT\n  }\n}\n", "",
         "tree.txt:5: ResourceParseException: The font NO_SUCH_FONT doesn't exist."},
        {open + "  .include in.txt\n}\n", "vrk.ge.gui.VComponent {\n  X 0 0 1 1\n  .wallpaper BIDDING_BG\n}\n",
         "in.txt:3: ResourceParseException: The image BIDDING_BG doesn't exist."},
        {open + "  .include in.txt\n}\n", "vrk.ge.gui.VContainer {\n  X 0 0 1 1\n", "in.txt: the file must hold whole widgets"},
        {open + "  .include ../in.txt\n}\n", "", "tree.txt:3: "},
        {open + "  .include missing.txt\n}\n", "", "tree.txt:3: "},
        {open + "  .include in.txt\n}\n", "vrk.ge.gui.VContainer {\n  X 0 0 1 1\n  .include in.txt\n}\n", "nested deeper than"},
        {".include in.txt\n", "", "tree.txt:1: "},
    };
    for (const Case& c : cases) {
        // Both files are replaced for each case, so no text of the case before remains. The links,
        // the pipe and the fan files stay in place for the whole loop.
        source("tree.txt", c.tree);
        source("in.txt", c.included);
        try {
            fresh();
            ResourceBuilder::build(file("src"));
            ADD_FAILURE() << c.tree;
        } catch (const ResourceParseException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// A text's file is read once, through the file that was checked: a link to a file outside
// the tree, put in place of the file by the time the widget takes its line, brings nothing in.
TEST_F(ResourceBuilderTest, ATextsFileIsReadOnceThroughWhatWasChecked) {
    const std::filesystem::path src = file("src");
    source("note.txt", "inside");
    const std::string outside = file("outside.txt");
    writeBytes("outside.txt", {'o', 'u', 't'});
    int swaps = 0;
    // Empties the static function however the test is left, also by a failed ASSERT or an
    // exception. It is declared after the locals that the function refers to, so it is destroyed
    // before them and the function never outlives them.
    const struct Reset {
        ~Reset() { SwappedFileText::swap = nullptr; }
    } reset;
    SwappedFileText::swap = [&] {
        std::filesystem::create_symlink(outside, src / "link");
        // A link cannot be created under a name that is taken, so it is made beside the file and
        // renamed over it. The rename moves the link itself and leaves its target alone.
        std::filesystem::rename(src / "link", src / "note.txt");
        ++swaps;
    };
    source("tree.txt", "vrk.ge.gui.VContainer {\n  ROOT 0 0 1 1\n  test.SwappedFileText {\n    T 0 0 100 20\n"
                       "    .file note.txt\n  }\n}\n");
    std::shared_ptr<VComponent> root = ResourceBuilder::build(file("src"));
    // Zero would mean that the link was never put in place and the text check proved nothing. Two
    // would mean that the file reached the widget through both of its hooks.
    EXPECT_EQ(swaps, 1);
    auto text = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(
        std::dynamic_pointer_cast<VContainer>(root)->getComponent("T"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), "inside");
}

}  // namespace

namespace {

// A caption taken from a string table by its key; an entry that its identifier table lacks,
// a table that does not exist and an entry without text each fail the tree's line.
TEST_F(ResourceBuilderTest, ATextEntryTakesTheTextOfItsStringTable) {
    source("strings.txt", ".table Shell\nSTART Begin\n");
    source("tree.txt", "vrk.ge.gui.VContainer {\n  ROOT 0 0 800 600\n  vrk.ge.gui.VButton {\n    GO 0 0 80 20\n"
                       "    .set_text_entry Shell START\n  }\n}\n");
    auto root = std::dynamic_pointer_cast<VContainer>(ResourceBuilder::build(file("src")));
    ASSERT_NE(root, nullptr);
    auto button = std::dynamic_pointer_cast<vrk::ge::gui::VButton>(root->getComponent("GO"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getMainText(), "Begin");

    // Only the first pair spells out its type, and the two after it take theirs from it, so it
    // must stay with whichever entry comes first. BACK differs from NO_SUCH in that its table
    // knows the key but strings.txt gives it no text.
    for (const auto& [entry, message] : {std::pair<std::string, std::string>{"Shell NO_SUCH", "The string Shell NO_SUCH doesn't exist"},
                                         {"Nope START", "The string Nope START doesn't exist"},
                                         {"Shell BACK", "The string Shell BACK has no text."}}) {
        source("tree.txt", "vrk.ge.gui.VContainer {\n  ROOT 0 0 1 1\n  vrk.ge.gui.VStaticText {\n    T 0 0 1 1\n"
                           "    .set_text_entry " + entry + "\n  }\n}\n");
        try {
            // Clears the string tables too. The build fills them again from strings.txt, which
            // stays in the folder while only tree.txt changes.
            fresh();
            ResourceBuilder::build(file("src"));
            ADD_FAILURE() << entry;
        } catch (const ResourceParseException& e) {
            EXPECT_NE(std::string(e.what()).find("tree.txt:5: "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
