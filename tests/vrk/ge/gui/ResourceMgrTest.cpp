/*
 * Feeds the resource loader with files whose bytes the tests write by hand, then checks the
 * managers, the selection slots, the widget tree and the log. A file name goes from addFile into
 * the shared "resource_file" list, and the loader works through that list in order. A file is a
 * run of counts and records with no padding, so a test that changes one field moves what follows
 * it. The managers are reached through static calls, which is why the fixture clears shared state
 * around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "platform/Collections.h"
#include "platform/Streams.h"
#include "support/FixtureFont.h"
#include "support/SerialFixture.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/StrMgr.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::gui::DisplayBuffer;
using vrk::ge::gui::ResourceMgr;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;
using vrk::ge::io::VRKDataOutputStream;

// A container that counts the postProcess calls it receives.
class PostProcessProbe : public VContainer {
public:
    PLATFORM_CLASS_NAME("test.PostProcessProbe")
    void postProcess() override {
        ++calls;
        VContainer::postProcess();
    }
    int calls = 0;
};
// Records name their class as text, so this class has to be registered before a file can ask for
// it by CLASS_NAME.
VRK_REGISTER_WIDGET(PostProcessProbe);

// Records what is loaded at each change of the fraction.
class ProgressProbe : public ResourceMgr {
public:
    // One snapshot per setFractionDone call: the percentage, the number of sounds loaded so far,
    // and whether ROOT can be found yet.
    struct Step {
        int32_t percent;
        int32_t sounds;
        bool tree;
    };
    std::vector<Step> steps;

protected:
    void setFractionDone(float f) override {
        // The base call goes first, since getPercentDone is read on the next line and has to
        // reflect the new fraction.
        ResourceMgr::setFractionDone(f);
        steps.push_back({getPercentDone(), Mgr::getSoundMgr()->size(), getResource("ROOT") != nullptr});
    }
};

// Raw widget records, so that a test states every byte that matters.
struct Rec {
    std::string cls = VContainer::CLASS_NAME;
    std::optional<std::string> id = std::nullopt;
    int32_t slot = -1;
    bool selected = false;
    int32_t image = -1;
    int32_t children = -1;  // -1: not a container record
};

// Writes the fields in the order the loader reads them. The values that no test varies are fixed
// here, so two records differ just by what their Rec says.
void record(VRKDataOutputStream& o, const Rec& r) {
    o.writeUTF(r.cls);
    o.writeUTF(r.id);
    // The first number is the local x. A child at 10 inside a root at 10 therefore ends up at 20,
    // which RecordFieldsTakeEffect checks.
    for (int32_t v : {10, 20, 30, 40}) o.writeInt(v);
    o.writeInt(VComponent::VISIBLE | VComponent::CLIP_VISIBLE);
    o.writeInt(r.slot);
    o.writeInt(100);
    o.writeBoolean(false);
    o.writeBoolean(r.selected);
    o.writeInt(-1);
    o.writeUTF(std::nullopt);
    o.writeInt(r.image);
    o.writeInt(-1);
    o.writeInt(-1);
    // A count of 0 is still written, and that is what separates an empty container from a plain
    // component, whose record ends with the field before.
    if (r.children >= 0) o.writeInt(r.children);
}

using Body = std::function<void(VRKDataOutputStream&)>;

class ResourceMgrTest : public guitest::FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        // String tables and selected objects are static state and would otherwise carry over from
        // one test to the next.
        vrk::ge::util::StrMgr::clear();
        DisplayBuffer::clearSelectedObjects();
        files()->clear();
    }
    // Undoes the static state first, while the base fixture is still up.
    void TearDown() override {
        DisplayBuffer::clearSelectedObjects();
        vrk::ge::util::StrMgr::clear();
        FontFixture::TearDown();
    }
    static ResourceMgr& loader() { return *Mgr::getResourceMgr(); }
    // Hands out the list held by the session manager itself, so clearing or adding here changes
    // what the loader will read next.
    static std::shared_ptr<platform::Vector> files() {
        return Mgr::getSessionMgr()->getParameterVector("resource_file");
    }
    // A resource file of empty tables; with a body, the marker "continue", the record of
    // groups selection groups and the body.
    static std::vector<uint8_t> bytes(const Body& body, int32_t groups = 0, const char* marker = "continue") {
        vrk::ge::io::UnsyncByteArrayOutputStream b;
        VRKDataOutputStream o(b);
        // Four zero counts, for images, sounds, fonts and string tables: 16 bytes in total.
        for (int i = 0; i < 4; ++i) o.writeInt(0);
        o.writeUTF(std::string(marker));
        if (body) {
            // The selection groups come before the tree because a record may claim a slot, and
            // that slot has to exist by then.
            o.writeInt(groups);
            body(o);
        }
        o.flush();
        return b.toByteArray();
    }
    // Writes the file into the program folder and appends it to "resource_file".
    void addFile(const std::string& name, const std::vector<uint8_t>& data) {
        // An existing file is replaced, which lets one test reuse the same name for many contents.
        platform::writeFileReplacing(file(name), data.data(), data.size());
        files()->add(platform::Value::string(name));
    }
    // Gives the images the ids 0 to n-1, so registerImages(4) makes 3 the highest valid id. A
    // failed assertion leaves just this helper, and the calling test goes on.
    void registerImages(int n) {
        setFlag("resource_builder", true);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(Mgr::getImageMgr()->registerImage("i" + std::to_string(i) + ".tga", "I" + std::to_string(i), i));
    }
};

TEST_F(ResourceMgrTest, AMarkerOtherThanContinueLoadsTablesOnly) {
    vrk::ge::io::UnsyncByteArrayOutputStream b;
    VRKDataOutputStream o(b);
    o.writeInt(0);  // images
    o.writeInt(1);  // one sound
    vrk::ge::gui::SoundMgr::writeRecord(o, {"S", "s.wav"});
    o.writeInt(0);  // fonts
    o.writeInt(0);  // string tables
    o.writeUTF(std::string("stop"));  // the file ends here
    addFile("tables.res", b.toByteArray());
    setFlag("resource_builder", true);

    ASSERT_TRUE(loader().init());
    // Capturing starts after init, so the text checked below comes from start alone.
    iotest::LogCapture capture;
    loader().start();
    // The loader names a file in the log when it fails on it, so a missing name means the early
    // end was accepted.
    EXPECT_EQ(capture.text().find("tables.res"), std::string::npos) << capture.text();
    EXPECT_EQ(Mgr::getSoundMgr()->getSoundID("S"), 0);
    EXPECT_FLOAT_EQ(loader().getFractionDone(), 1.0f);
    EXPECT_EQ(loader().getPercentDone(), 100);
}

TEST_F(ResourceMgrTest, PercentIs25WhileSoundsAnd75WhileTheTreeIsRead) {
    vrk::ge::io::UnsyncByteArrayOutputStream b;
    VRKDataOutputStream o(b);
    o.writeInt(0);
    o.writeInt(1);
    vrk::ge::gui::SoundMgr::writeRecord(o, {"S", "s.wav"});
    o.writeInt(0);
    o.writeInt(0);
    o.writeUTF(std::string("continue"));
    o.writeInt(0);
    record(o, {.id = "ROOT", .children = 0});
    addFile("one.res", b.toByteArray());
    setFlag("resource_builder", true);

    // Construction puts the probe in the loader's place, so it has to exist before init and stay
    // alive until the steps are read.
    ProgressProbe probe;  // the singleton while it lives
    probe.init();
    probe.start();
    std::vector<std::string> seen;
    // Packs a step into one string: "50:1" is 50 percent with one sound and no tree yet. Calls are
    // recorded, not distinct values, so 100 shows up twice.
    for (const auto& s : probe.steps)
        seen.push_back(std::to_string(s.percent) + ":" + std::to_string(s.sounds) + (s.tree ? "+tree" : ""));
    // The sounds arrive between 25 and 50; the tree between 75 and 100.
    EXPECT_EQ(seen, (std::vector<std::string>{"0:0", "25:0", "50:1", "75:1", "100:1+tree", "100:1+tree"}));
}

TEST_F(ResourceMgrTest, TwoFilesSkipTheSecondsTablesAndPostProcessOnlyTheLastTree) {
    setFlag("resource_builder", true);
    // Builds a whole file whose image, image file and string table take their names from one key,
    // so a later lookup tells which file an entry came from.
    auto withImage = [](const char* key, const Body& body) {
        vrk::ge::io::UnsyncByteArrayOutputStream b;
        VRKDataOutputStream o(b);
        o.writeInt(1);
        o.writeUTF(std::string(key));
        o.writeUTF(std::string(key) + std::string(".tga"));
        o.writeBoolean(false);
        o.writeInt(-1);
        o.writeInt(0);
        o.writeInt(0);
        o.writeInt(1);  // one string table, named after the key
        o.writeUTF(std::string(key));
        o.writeInt(1);
        o.writeUTF(std::string(key));
        o.writeUTF(std::nullopt);
        o.writeInt(0);
        o.writeUTF(std::string("continue"));
        o.writeInt(0);
        body(o);
        o.flush();
        return b.toByteArray();
    };
    addFile("first.res", withImage("A", [](VRKDataOutputStream& o) {
                record(o, {.cls = PostProcessProbe::CLASS_NAME, .id = "FIRST", .children = 0});
            }));
    addFile("second.res", withImage("B", [](VRKDataOutputStream& o) {
                // SECOND has a child so that the test also sees whether post-processing reaches
                // below the root.
                record(o, {.cls = PostProcessProbe::CLASS_NAME, .id = "SECOND", .children = 1});
                record(o, {.cls = PostProcessProbe::CLASS_NAME, .id = "CHILD", .children = 0});
            }));
    ASSERT_TRUE(loader().loadResources());

    EXPECT_EQ(Mgr::getImageMgr()->size(), 1);
    // The id -1 means the key is unknown: the second file's image entry was read past but not
    // registered.
    EXPECT_EQ(Mgr::getImageMgr()->getImageID("B"), -1);
    ASSERT_NE(vrk::ge::util::StrMgr::getTable("B"), nullptr);  // string tables of both load
    // The cast result is used unchecked, so the ID must belong to a loaded PostProcessProbe. FIRST
    // qualifies, as its tree stays findable even though it is not post-processed.
    auto calls = [&](const char* id) {
        return std::dynamic_pointer_cast<PostProcessProbe>(loader().getResource(id))->calls;
    };
    EXPECT_EQ(calls("FIRST"), 0);
    EXPECT_EQ(calls("SECOND"), 1);
    EXPECT_EQ(calls("CHILD"), 1);
}

TEST_F(ResourceMgrTest, RecordFieldsTakeEffect) {
    registerImages(4);
    // Container with child count 0 followed directly by its sibling; image ids -1 and 3; the
    // selected flag for slot 7 (made by the selection record); nested containers, one ID
    // twice (the later record wins).
    addFile("tree.res", bytes(
                            [](VRKDataOutputStream& o) {
                                // Records run depth first: a container's count is followed by its
                                // children, each with its own subtree. These four are EMPTY, PIC,
                                // SEL and OUTER, and OUTER then takes the last two records.
                                record(o, {.id = "ROOT", .children = 4});
                                record(o, {.id = "EMPTY", .children = 0});
                                record(o, {.cls = VComponent::CLASS_NAME, .id = "PIC", .image = 3});
                                record(o, {.cls = VComponent::CLASS_NAME, .id = "SEL", .slot = 7, .selected = true});
                                record(o, {.id = "OUTER", .children = 2});
                                record(o, {.id = "EMPTY", .children = 0});
                                record(o, {.id = "INNER", .children = 0});
                            },
                            1));
    ASSERT_TRUE(loader().loadResources());

    auto root = std::dynamic_pointer_cast<VContainer>(loader().getResource("ROOT"));
    ASSERT_NE(root, nullptr);
    // Stops the test on a wrong count, because the lines below index the children directly.
    ASSERT_EQ(root->getComponentCount(), 4);
    EXPECT_EQ(root->getComponents()[0]->getViewable(), nullptr);
    EXPECT_EQ(root->getComponents()[1]->getViewable(), Mgr::getImageMgr()->getImage(3));
    EXPECT_EQ(DisplayBuffer::getSelectedObject(7), root->getComponents()[2]);
    EXPECT_NE(loader().getResource("INNER"), nullptr);
    auto outer = std::dynamic_pointer_cast<VContainer>(loader().getResource("OUTER"));
    // Both containers named EMPTY are in the tree, but the lookup by ID gives the one inside
    // OUTER, which was read second.
    EXPECT_EQ(loader().getResource("EMPTY"), outer->getComponents()[0]);
    EXPECT_EQ(root->getComponents()[3]->getX(), 20);  // placed: local 10 under the root at 10

    // Written again, the selected widget says so (and only it).
    vrk::ge::io::UnsyncByteArrayOutputStream out;
    VRKDataOutputStream o(out);
    root->getComponents()[2]->writeResource(o);
    root->getComponents()[1]->writeResource(o);
    const std::vector<uint8_t> written = out.toByteArray();
    // Adds up to 57: 23 bytes of class name and 5 of ID, each with a two-byte length, then 16 for
    // the position, 12 for three ints and 1 for the boolean before the flag.
    const size_t selectedAt = 2 + 21 + 2 + 3 + 4 * 4 + 3 * 4 + 1;  // class, ID "SEL", ... no background
    EXPECT_EQ(written[selectedAt], 1);
    // The second record starts at exactly half the output because "SEL" and "PIC" are equally
    // long. IDs of different lengths would break this offset.
    EXPECT_EQ(written[written.size() / 2 + selectedAt], 0);
}

TEST_F(ResourceMgrTest, BrokenFilesFailWithNothingInstalled) {
    registerImages(1);
    // Makes a chain of the given depth, counting ROOT. Depth 3 gives ROOT with one child, D1 with
    // one child and D2 with none.
    auto nested = [](int depth) {
        return [depth](VRKDataOutputStream& o) {
            record(o, {.id = "ROOT", .children = 1});
            for (int i = 1; i < depth; ++i) record(o, {.id = "D" + std::to_string(i), .children = i + 1 < depth ? 1 : 0});
        };
    };
    // Bytes after the end of a file's layout: after its tree, or after a marker other than
    // "continue".
    const auto withTail = [](std::vector<uint8_t> file) {
        file.insert(file.end(), {0, 0, 0, 0});
        return file;
    };
    struct Case {
        const char* name;
        Body body;
        int32_t groups = 0;
        // An empty vector means "build the file from body and groups".
        std::vector<uint8_t> file = {};  // when given, the whole file instead of body
    };
    // In the second row, 17 zero bytes are the four counts of 4 bytes plus one byte of the
    // marker's two-byte length. The first row is long enough to complete an empty marker and then
    // leaves a long tail.
    const Case cases[] = {
        {"a file of zeros", nullptr, 0, std::vector<uint8_t>(size_t{1} << 20, 0)},
        {"a file of empty tables and an empty marker, cut in the marker", nullptr, 0, std::vector<uint8_t>(17, 0)},
        {"bytes after the tree", nullptr, 0,
         withTail(bytes([](VRKDataOutputStream& o) { record(o, {.id = "ROOT", .children = 0}); }))},
        {"bytes after a marker other than continue", nullptr, 0,
         bytes([](VRKDataOutputStream& o) { record(o, {.id = "ROOT", .children = 0}); }, 0, "stop")},
        {"unknown child class",
         [](VRKDataOutputStream& o) {
             record(o, {.id = "ROOT", .children = 2});
             record(o, {.cls = "vrk.ge.gui.NoSuchWidget", .id = "X", .children = 0});
             // A valid sibling after the bad one, to show that the loader does not skip the
             // unknown class and carry on.
             record(o, {.id = "AFTER", .children = 0});
         }},
        {"class that is no widget",
         [](VRKDataOutputStream& o) {
             record(o, {.id = "ROOT", .children = 1});
             record(o, {.cls = "vrk.ge.QLZRules", .id = "X"});
         }},
        {"cut record",
         [](VRKDataOutputStream& o) {
             record(o, {.id = "ROOT", .children = 1});
             o.writeUTF(std::string(VComponent::CLASS_NAME));
             o.writeUTF(std::string("CUT"));
             // The record ends after the first of its four position numbers.
             o.writeInt(1);
         }},
        {"huge child count", [](VRKDataOutputStream& o) { record(o, {.id = "ROOT", .children = 0x7fffffff}); }},
        {"child count beyond the bytes",
         [](VRKDataOutputStream& o) {
             record(o, {.id = "ROOT", .children = 3});
             record(o, {.id = "ONLY", .children = 0});
         }},
        {"negative child count", [](VRKDataOutputStream& o) { record(o, {.id = "ROOT", .children = -5}); }},
        {"deep nesting", nested(VComponent::MAX_RESOURCE_DEPTH + 1)},
        {"selected flag without its slot",
         [](VRKDataOutputStream& o) {
             record(o, {.id = "ROOT", .children = 1});
             // This case leaves groups at 0, so no slot 7 has been made when the flag is read.
             record(o, {.cls = VComponent::CLASS_NAME, .id = "S", .slot = 7, .selected = true});
         }},
        {"image id that names no image",
         [](VRKDataOutputStream& o) {
             record(o, {.id = "ROOT", .children = 1});
             // Just image 0 is registered in this test, so 1 is the first id without an image.
             record(o, {.cls = VComponent::CLASS_NAME, .id = "P", .image = 1});
         }},
        {"selected flag of a good slot in a tree that fails later",
         [](VRKDataOutputStream& o) {
             record(o, {.id = "ROOT", .children = 2});
             // This record is good and slot 7 exists, so the failure comes after a selection has
             // been read. The slot must still be unchanged afterwards.
             record(o, {.cls = VComponent::CLASS_NAME, .id = "S", .slot = 7, .selected = true});
             record(o, {.cls = "vrk.ge.gui.NoSuchWidget"});
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // addFile appends, so names from earlier cases would otherwise stay in the list.
        files()->clear();
        DisplayBuffer::clearSelectedObjects();
        // Taken after the clearing, so the comparison below sees changes made by the load alone.
        const auto before = DisplayBuffer::getSelectedObject(VComponent::SO_MOUSE_TARGET);
        addFile("broken.res", c.file.empty() ? bytes(c.body, c.groups) : c.file);
        ASSERT_TRUE(loader().init());
        iotest::LogCapture capture;
        EXPECT_FALSE(loader().loadResources());
        // One line names the file.
        const std::string log = capture.text();
        size_t naming = 0;
        // Counts occurrences rather than lines, so a message that repeats the name would fail too.
        for (size_t at = log.find("broken.res"); at != std::string::npos; at = log.find("broken.res", at + 1)) ++naming;
        EXPECT_EQ(naming, 1u) << log;
        // The IDs are gathered from the different cases. One that a case does not use is simply
        // absent there.
        for (const char* id : {"ROOT", "X", "AFTER", "ONLY", "D1", "S", "P"}) EXPECT_EQ(loader().getResource(id), nullptr) << id;
        // A slot with nothing selected still returns an object, one without an ID, so the check
        // looks at the ID and not for null.
        for (int32_t slot = 0; slot < DisplayBuffer::getSelectedObjectCount(); ++slot)
            EXPECT_EQ(DisplayBuffer::getSelectedObject(slot)->getID(), std::nullopt) << slot;
        EXPECT_EQ(DisplayBuffer::getSelectedObject(VComponent::SO_MOUSE_TARGET), before);
        // The closing trace line has to appear on the failing path as well.
        EXPECT_NE(capture.text().find("OUT: loadResources"), std::string::npos);
    }
    // Nesting just at the limit reads.
    files()->clear();
    // One level less than the "deep nesting" case, which pins the limit from both sides.
    addFile("deep.res", bytes(nested(VComponent::MAX_RESOURCE_DEPTH)));
    EXPECT_TRUE(loader().loadResources());
    EXPECT_NE(loader().getResource("D1"), nullptr);
}

TEST_F(ResourceMgrTest, AFileThatFailsStopsTheFilesAfterIt) {
    addFile("missing.res", {});
    // Takes the file away but leaves its name in the list, so the loader meets a name it cannot
    // open.
    std::filesystem::remove(file("missing.res"));
    addFile("good.res", bytes([](VRKDataOutputStream& o) { record(o, {.id = "ROOT", .children = 0}); }));
    iotest::LogCapture capture;
    EXPECT_FALSE(loader().loadResources());
    // good.res is valid by itself, so ROOT can be missing just because loading stopped before it.
    EXPECT_EQ(loader().getResource("ROOT"), nullptr);
    EXPECT_NE(capture.text().find("missing.res"), std::string::npos);
    EXPECT_FALSE(loader().start("no-such-file.res"));
}

// Uses the widget's own file methods instead of the loader's list: write a tree, read it into a
// fresh container, write that again and compare.
TEST_F(ResourceMgrTest, SingleTreeFilesRoundTrip) {
    auto container = [](const char* id) {
        auto c = std::make_shared<VContainer>();
        c->init();
        c->setID(std::string(id));
        c->setLocalLocation(5, 6);
        return c;
    };
    auto root = container("ROOT");
    auto child = container("CHILD");
    root->add(child);
    ASSERT_TRUE(root->writeResourceFile(file("tree.bin")));
    // Starts without ID, position or children, so what it writes later must have come from the
    // file.
    auto copy = std::make_shared<VContainer>();
    copy->init();
    ASSERT_TRUE(copy->readResourceFile(file("tree.bin")));
    ASSERT_TRUE(copy->writeResourceFile(file("again.bin")));
    // Comparing bytes covers each written field at once: a value lost or changed while reading
    // would make the second file differ.
    EXPECT_EQ(platform::readFile(file("tree.bin"), 1 << 20), platform::readFile(file("again.bin"), 1 << 20));
    // Reading also registers the IDs it meets, so CHILD now leads to the copy's child and not to
    // the one built above.
    EXPECT_EQ(loader().getResource("CHILD"), copy->getComponents()[0]);
    iotest::LogCapture capture;
    EXPECT_FALSE(copy->readResourceFile(file("none.bin")));
}

}  // namespace
