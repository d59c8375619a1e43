#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/Marquee.h"
#include "vrk/ge/gui/ResourceBuilder.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/StrMgr.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::gui::DisplayBuffer;
using vrk::ge::gui::ResourceBuilder;
using vrk::ge::gui::ResourceParseException;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;

class ResourceBuilderTest : public guitest::FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        fresh();
    }
    void TearDown() override {
        DisplayBuffer::clearSelectedObjects();
        vrk::ge::util::StrMgr::clear();
        FontFixture::TearDown();
    }
    // Empty registries in the builder mode over the same program folder.
    void fresh() {
        Mgr::destroy();
        Mgr::create();
        Mgr::getSessionMgr()->putParameter("path", file(""));
        setFlag("resource_builder", true);
        vrk::ge::util::StrMgr::clear();
        DisplayBuffer::clearSelectedObjects();
    }
    void source(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(file("src"));
        platform::writeFileReplacing(file("src/" + name), reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    static std::shared_ptr<VComponent> tree(const std::string& text) {
        std::istringstream in(text);
        return ResourceBuilder::parseTree(in, "tree.txt");
    }
    // Writes every table and the tree as a resource file.
    static std::vector<uint8_t> resourceBytes(VComponent* root) {
        vrk::ge::io::UnsyncByteArrayOutputStream b;
        vrk::ge::io::VRKDataOutputStream o(b);
        EXPECT_TRUE(vrk::ge::gui::ResourceMgr::writeResources(o, root));
        o.flush();
        return b.toByteArray();
    }
};

TEST_F(ResourceBuilderTest, TextFormLines) {
    auto w = std::make_shared<VComponent>();
    w->init();
    ASSERT_TRUE(w->parseResourceLine("\"TWO WORDS\" (10+5)*2 100/3 7%4 1|6"));
    EXPECT_EQ(w->getID(), "TWO WORDS");
    EXPECT_EQ(w->getLocalX(), 30);
    EXPECT_EQ(w->getLocalY(), 33);
    EXPECT_EQ(w->getWidth(), 3);
    EXPECT_EQ(w->getHeight(), 7);

    ASSERT_TRUE(w->parseResourceLine(".set_attributes -VISIBLE +DRAGGABLE DRAG_MOVE"));
    EXPECT_FALSE(w->getAttribute(VComponent::VISIBLE));
    EXPECT_TRUE(w->getAttribute(VComponent::DRAGGABLE | VComponent::DRAG_MOVE | VComponent::CLIP_VISIBLE));

    for (const char* line : {".set_opacity 40", ".set_value -7", ".set_help_text \"a help\"", ".set_no_background"})
        EXPECT_TRUE(w->parseResourceLine(line)) << line;
    EXPECT_EQ(w->getValue(), -7);
    EXPECT_EQ(w->getHelpText(), "a help");

    // Registry keys: an image as viewable and wallpaper; a sound; an unknown sound changes nothing.
    ASSERT_TRUE(Mgr::getImageMgr()->registerImage("a.tga", "A", 0));
    ASSERT_TRUE(Mgr::getSoundMgr()->registerSound("s.wav", "S", 0));
    EXPECT_TRUE(w->parseResourceLine(".set_viewable A"));
    EXPECT_EQ(w->getViewable(), Mgr::getImageMgr()->getImage(0));
    EXPECT_TRUE(w->parseResourceLine(".set_audible S"));
    EXPECT_TRUE(w->parseResourceLine(".set_audible NONE"));
    EXPECT_NE(w->getAudible(), nullptr);

    // Unknown keywords are false (also through subclasses, which try their own first);
    // errors are thrown.
    EXPECT_FALSE(w->parseResourceLine(".set_colour 1"));
    EXPECT_FALSE(w->parseResourceLine(""));
    EXPECT_THROW(w->parseResourceLine(".set_attributes +NOT_AN_ATTRIBUTE"), ResourceParseException);
    EXPECT_THROW(w->parseResourceLine(".set_viewable MISSING"), ResourceParseException);
    EXPECT_THROW(w->parseResourceLine(".set_opacity many"), platform::NumberFormatException);
    EXPECT_THROW(w->parseResourceLine("ID 1 2 3"), platform::NoSuchElementException);
    try {
        w->parseResourceLine(".set_selected");
        ADD_FAILURE() << "no slot, no selection";
    } catch (const ResourceParseException& e) {
        EXPECT_STREQ(e.what(), "The selected object index must be created first");
    }
    w->setSelectedObjectIndex(VComponent::SO_SELECTED_CHILD);
    EXPECT_TRUE(w->parseResourceLine(".set_selected"));
    EXPECT_EQ(DisplayBuffer::getSelectedObject(VComponent::SO_SELECTED_CHILD), w);

    auto text = std::make_shared<vrk::ge::gui::VTextComponent>();
    text->init();
    EXPECT_TRUE(text->parseResourceLine(".set_attributes +TAB_TARGET"));
    EXPECT_TRUE(text->parseResourceLine(".set_text hello"));
    EXPECT_TRUE(text->parseResourceLine("set_text 1 2 3 4"));  // a first line, not the key
    EXPECT_EQ(text->getText(), "hello");
    EXPECT_FALSE(text->parseResourceLine(".speed 3"));
    auto marquee = std::make_shared<vrk::ge::gui::Marquee>();
    marquee->init();
    EXPECT_TRUE(marquee->parseResourceLine(".speed 3"));
    EXPECT_TRUE(marquee->parseResourceLine(".set_value 3"));
    EXPECT_FALSE(marquee->parseResourceLine(".set_text hello"));
}

TEST_F(ResourceBuilderTest, EveryWidgetClassAndTheFourTablesWriteReadWriteAlike) {
    writeFont("Fix-plain-10.r16", test::fixtureFont());
    write("a.tga", blocks(32, 16));
    write("b c.tga", blocks(16, 16));
    source("images.txt", "// key file preload cache\nA a.tga true -1\nB \"b c.tga\" false 20\n");
    source("sounds.txt", "S s.wav 0 15 80 false\nCD track 2 3 100 true\n");
    source("fonts.txt", "F Fix 0 10\n");
    source("strings.txt", ".table string\nfirst\nbox boxes 2\n.table other\n\"with blanks\" \"\" 0\n");
    std::string text = "vrk.ge.gui.VContainer {\n  ROOT 0 0 800 600\n  .wallpaper B\n";
    int n = 0;
    for (const std::string& cls : vrk::ge::gui::WidgetClasses::names()) {
        const std::string k = std::to_string(n++);
        text += "  " + cls + " {\n    W" + k + " " + k + " 2*" + k + " 30 40\n    .set_help_text h" + k +
                "\n    .set_viewable A\n    .set_audible S\n";
        if (cls == "vrk.ge.gui.VTextComponent") text += "    .set_text \"some text\"\n    .set_font F\n";
        if (cls == "vrk.ge.gui.Marquee") text += "    .speed 90\n    vrk.ge.gui.VComponent {\n      INNER 1 1 1 1\n    }\n";
        text += "  }\n";
    }
    source("tree.txt", text + "}\n");

    const std::vector<uint8_t> first = ResourceBuilder::compile(file("src"));
    fresh();
    const std::vector<uint8_t> second = ResourceBuilder::compile(file("src"));
    EXPECT_EQ(first, second);

    // Into empty registries through the loader, and out again.
    fresh();
    vrk::ge::io::UnsyncByteArrayInputStream source(first);
    vrk::ge::io::VRKDataInputStream in(source);
    std::shared_ptr<VComponent> root = Mgr::getResourceMgr()->readResources(in);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<VContainer>(root)->getComponentCount(), n);
    EXPECT_EQ(Mgr::getSoundMgr()->getSoundID("CD"), 1);
    EXPECT_EQ(vrk::ge::util::StrMgr::get(1, 2), "boxes");
    EXPECT_EQ(resourceBytes(root.get()), first);
}

TEST_F(ResourceBuilderTest, TheProjectsTreeCompilesAndLoads) {
    const std::vector<uint8_t> tree =
        platform::readFile(test::testsPath("../assets/resources/tree.txt"), 1 << 20);
    source("tree.txt", std::string(tree.begin(), tree.end()));
    const std::vector<uint8_t> bytes = ResourceBuilder::compile(file("src"));
    platform::writeFileReplacing(file("tarvel.res"), bytes.data(), bytes.size());

    fresh();
    vrk::ge::gui::ResourceMgr& loader = *Mgr::getResourceMgr();
    ASSERT_TRUE(loader.init());
    ASSERT_TRUE(loader.loadResources());  // the default "resource_file"
    auto root = std::dynamic_pointer_cast<VContainer>(loader.getResource("CONTAINER 0"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getComponent("MAIN"), loader.getResource("MAIN"));
    EXPECT_NE(std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(loader.getResource("DIALOG MGR")), nullptr);
}

TEST_F(ResourceBuilderTest, SourceErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"vrk.ge.gui.VContainer {\n  R 0 0 1 1\n  vrk.ge.gui.NoSuchWidget {\n  }\n}\n", "tree.txt:3: "},
        {"vrk.ge.QLZRules {\n}\n", "tree.txt:1: "},
        {"vrk.ge.gui.VContainer {\n  R 0 0 1 1\n  .set_colour 3\n}\n", "unknown keyword .set_colour"},
        {"vrk.ge.gui.VContainer {\n  R 0 0 1 1\n", "not closed"},
        {"}\n", "tree.txt:1: "},
        {"vrk.ge.gui.VContainer {\n}\nvrk.ge.gui.VContainer {\n}\n", "tree.txt:3: "},
        {"// comment only\n  R 0 0 1 1\n", "tree.txt:2: "},
        {"vrk.ge.gui.VContainer {\n  R 0 0 1 1\n  .set_attributes VISIBLE NOPE\n}\n", "tree.txt:3: "},
    };
    for (const Case& c : cases) {
        try {
            tree(c.text);
            ADD_FAILURE() << c.text;
        } catch (const ResourceParseException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    source("images.txt", "A a.tga maybe -1\n");
    EXPECT_THROW(ResourceBuilder::build(file("src")), ResourceParseException);
    source("images.txt", "A a.tga true -1 extra\n");
    EXPECT_THROW(ResourceBuilder::build(file("src")), ResourceParseException);
    source("images.txt", "A missing.tga true -1\n");  // no file to learn the size from
    EXPECT_THROW(ResourceBuilder::build(file("src")), ResourceParseException);
    source("images.txt", "");
    source("strings.txt", "entry before a table\n");
    EXPECT_THROW(ResourceBuilder::build(file("src")), ResourceParseException);
    source("strings.txt", "");
    source("fonts.txt", "F Missing 0 10\n");  // no such font file
    EXPECT_THROW(ResourceBuilder::build(file("src")), ResourceParseException);
}

}  // namespace
