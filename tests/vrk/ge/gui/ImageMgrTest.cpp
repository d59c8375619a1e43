/*
 * Feeds the image registry tables built in memory and checks what it holds afterwards. The helpers
 * table and written produce the same byte format, so what the registry writes out can be compared
 * with what it read. ImageMgrTest::read sends such bytes through readResource and uses the marker
 * behind the records to prove that reading stopped at the right byte. Tests set the mode flags
 * before they register images, because the flags choose the class of image created. The later
 * tests drive the clock, suspend, shutdown and drawing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/NativeHandles.h"
#include "platform/NativeImage.h"
#include "support/Golden.h"
#include "support/SerialFixture.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/ImageTestSupport.h"
#include "vrk/ge/gui/JImage.h"
#include "vrk/ge/gui/NGraphicImage.h"
#include "vrk/ge/gui/NImage.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

using guitest::CountingImage;
using vrk::ge::Mgr;
using vrk::ge::gui::ImageMgr;
using vrk::ge::gui::VRKImage;
using vrk::ge::io::UnsyncByteArrayInputStream;
using vrk::ge::io::UnsyncByteArrayOutputStream;
using vrk::ge::io::VRKDataInputStream;
using vrk::ge::io::VRKDataOutputStream;

namespace {

// One record in stream order. The optionals let a record carry no string at all, which the tests
// keep apart from an empty file name.
struct Rec {
    std::optional<std::string> key;
    std::optional<std::string> file;
    bool preload = false;
    // With -1 the clock does not age the image out; 0 lets it go at the first tick.
    int32_t cacheSeconds = -1;
};

// An image table of the records (count overridable), followed by the marker 0x5EEDF00D.
std::vector<uint8_t> table(const std::vector<Rec>& records, std::optional<int32_t> count = std::nullopt) {
    UnsyncByteArrayOutputStream bytes(256);
    VRKDataOutputStream out(bytes);
    // A count that disagrees with the records yields a damaged table, as
    // BrokenTablesRegisterNothingAndFailTheStream needs.
    out.writeInt(count.value_or(static_cast<int32_t>(records.size())));
    for (const Rec& r : records) {
        out.writeUTF(r.key);
        out.writeUTF(r.file);
        out.writeBoolean(r.preload);
        out.writeInt(r.cacheSeconds);
    }
    out.writeInt(0x5EEDF00D);
    return bytes.toByteArray();
}

// The registry's own table with the same marker that table() appends, so the two byte arrays
// compare equal only if every record is written back alike.
std::vector<uint8_t> written(ImageMgr& mgr) {
    UnsyncByteArrayOutputStream bytes(256);
    VRKDataOutputStream out(bytes);
    EXPECT_TRUE(mgr.writeResource(out));
    out.writeInt(0x5EEDF00D);
    return bytes.toByteArray();
}

class ImageMgrTest : public guitest::ImageFixture {
protected:
    ImageMgr& mgr() { return *Mgr::getImageMgr(); }
    // Reads the table; the stream must stand on the marker afterwards when it did not fail.
    bool read(const std::vector<uint8_t>& bytes, std::vector<int32_t>* percents = nullptr) {
        UnsyncByteArrayInputStream source(bytes);
        VRKDataInputStream in(source);
        const bool ok = mgr().readResource(in, [&](int32_t p) {
            if (percents) percents->push_back(p);
        });
        // Taken before the marker is read, so the flag tells only how readResource left the
        // stream.
        failed = in.hasFailed();
        if (!failed) {
            EXPECT_EQ(in.readInt(), 0x5EEDF00D);
        }
        return ok;
    }
    // Outcome of the latest read(), kept apart from its return value so that a test can check
    // both.
    bool failed = false;
};

}  // namespace

TEST_F(ImageMgrTest, TableRecordsBecomeImagesWithTheirIndexAsId) {
    setFlag("toolkit_graphics", true);
    std::vector<int32_t> percents;
    ASSERT_TRUE(read(table({{"A", "a.tga"}, {"B", "b(2,1).tga"}, {"C", "c.gif"}, {"D", "d.tga"}}), &percents));
    // One report after each of the four records, in steps of 100 / 4 = 25.
    EXPECT_EQ(percents, (std::vector<int32_t>{25, 50, 75, 100}));
    ASSERT_EQ(mgr().size(), 4);
    EXPECT_EQ(mgr().getImageID("C"), 2);
    // Keys are case-sensitive.
    EXPECT_EQ(mgr().getImageID("c"), -1);
    EXPECT_EQ(mgr().getImage(1)->getImageID(), 1);
    EXPECT_EQ(*mgr().getImage(1)->getFilename(), "b(2,1).tga");
    // Valid ids run from 0 to 3 here; one below and one above give null from the look-up and false
    // from load and unload.
    EXPECT_EQ(mgr().getImage(-1), nullptr);
    EXPECT_EQ(mgr().getImage(4), nullptr);
    EXPECT_FALSE(mgr().loadImage(4));
    EXPECT_FALSE(mgr().unloadImage(-1));
    EXPECT_TRUE(mgr().loadImage(0));

    // The plain form reports to the display buffer.
    std::vector<uint8_t> again = table({{"A", "a.tga"}});
    UnsyncByteArrayInputStream source(again);
    VRKDataInputStream in(source);
    ASSERT_TRUE(mgr().readResource(in));  // a second table registers nothing
    EXPECT_EQ(mgr().size(), 4);
    // The ignored table is still consumed up to the marker, so whatever follows it in a stream is
    // read from the right place.
    EXPECT_EQ(in.readInt(), 0x5EEDF00D);
}

TEST_F(ImageMgrTest, AnIdWithoutAPictureIsLoggedAtItsFirstLookUpOnly) {
    setFlag("toolkit_graphics", true);
    ASSERT_TRUE(read(table({{"A", "a.tga"}, {std::nullopt, std::nullopt}})));
    // Capturing starts after the table is read, so only messages from the look-ups are counted.
    iotest::LogCapture log;
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(mgr().getImage(1), nullptr);  // a slot without a picture
        EXPECT_EQ(mgr().getImage(7), nullptr);  // past the table
        EXPECT_NE(mgr().getImage(0), nullptr);
    }
    // The line break in the pattern keeps id 1 from also matching ids such as 10.
    EXPECT_EQ(log.count("no picture for image id 1\n"), 1) << log.text();
    EXPECT_EQ(log.count("no picture for image id 7\n"), 1) << log.text();
    EXPECT_EQ(log.count("image id 0"), 0) << log.text();
}

TEST_F(ImageMgrTest, ProgressReachesTheDisplayBuffer) {
    auto* display = vrk::ge::gui::DisplayBuffer::getDisplayBuffer();
    if (!display) GTEST_SKIP() << "no display buffer in this registry";
    setFlag("resource_builder", true);
    std::vector<uint8_t> bytes = table({{"A", "a.tga"}, {"B", "b.tga"}, {"C", "c.tga"}});
    UnsyncByteArrayInputStream source(bytes);
    VRKDataInputStream in(source);
    ASSERT_TRUE(mgr().readResource(in));
    EXPECT_EQ(display->getPercentDone(), 100);
}

TEST_F(ImageMgrTest, EmptyTableRegistersAndReportsNothing) {
    std::vector<int32_t> percents;
    ASSERT_TRUE(read(table({}), &percents));
    EXPECT_TRUE(percents.empty());
    EXPECT_EQ(mgr().size(), 0);
}

// Ids are positions in the table, so a refused record must still use up its slot: if E at 1 were
// dropped, L would move from 6 to 5 and later ids would name the wrong pictures.
TEST_F(ImageMgrTest, RefusedRecordsKeepTheirSlotsAndTheTableWritesBackUnchanged) {
    setFlag("toolkit_graphics", true);
    const std::vector<uint8_t> bytes =
        table({{"A", "a.tga", true, 20}, {"E", ""}, {"A", "again.tga"}, {std::nullopt, "n.tga"}, {"N", std::nullopt},
               {"Z", "z(3).tga", false, 0}, {"L", "l.tga", false, -1}});
    ASSERT_TRUE(read(bytes));
    ASSERT_EQ(mgr().size(), 7);
    EXPECT_EQ(mgr().getImageID("A"), 0);
    EXPECT_EQ(mgr().getImageID("E"), -1);
    EXPECT_EQ(mgr().getImageID("N"), -1);
    EXPECT_EQ(mgr().getImageID("L"), 6);
    EXPECT_EQ(*mgr().getImage(6)->getFilename(), "l.tga");
    EXPECT_EQ(*mgr().getImage(5)->getFilename(), "z(3).tga");  // registered, though its name does not parse
    // A repeated key and a record without a key hold images that never load; an id without a
    // file name has no picture at all.
    for (int32_t id : {2, 3}) {
        VRKImage* refused = mgr().getImage(id);
        ASSERT_NE(refused, nullptr);
        EXPECT_FALSE(refused->refresh());
        EXPECT_EQ(refused->getImageID(), id);
    }
    EXPECT_EQ(mgr().getImage(1), nullptr);
    EXPECT_EQ(mgr().getImage(4), nullptr);
    // Refused records are written too, with their missing or empty strings, preload flags and
    // cache times intact.
    EXPECT_EQ(written(mgr()), bytes);

    // The registration forms: no file name is refused, a taken key keeps the first image.
    EXPECT_FALSE(mgr().registerImage("", "F", 7));
    EXPECT_TRUE(mgr().registerImage("other.tga", "A", 8));
    EXPECT_EQ(mgr().getImageID("A"), 0);
    // Id 8 is the highest one used, which makes nine slots, although the key A still leads to id
    // 0.
    EXPECT_EQ(mgr().size(), 9);
}

TEST_F(ImageMgrTest, BrokenTablesRegisterNothingAndFailTheStream) {
    const std::vector<uint8_t> good = table({{"A", "a.tga"}, {"B", "b.tga"}});
    // The marker takes four bytes, so cutting seven also removes three of the four bytes of B's
    // cache time. Record A is complete, yet it must not be registered either: a table counts as a
    // whole or not at all.
    std::vector<uint8_t> cut(good.begin(), good.end() - 7);
    const std::vector<std::vector<uint8_t>> broken = {
        table({{"A", "a.tga"}}, 1000),  // more records than bytes
        table({}, -1),
        cut,
        {0, 0},
    };
    // The registry is shared by all rounds, so the size of 0 also shows that no earlier round left
    // anything behind.
    for (const auto& bytes : broken) {
        EXPECT_FALSE(read(bytes));
        EXPECT_TRUE(failed);
        EXPECT_EQ(mgr().size(), 0);
    }
}

TEST_F(ImageMgrTest, ModesChooseTheKindOfImage) {
    write("s.tga", blocks(8, 8));
    struct Case {
        const char* flag;
        const std::type_info& kind;
        bool loaded;
    };
    // All three are registered with preload on; in builder mode the picture nevertheless stays
    // unloaded.
    const Case cases[] = {{"resource_builder", typeid(VRKImage), false},
                          {"toolkit_graphics", typeid(vrk::ge::gui::JImage), true},
                          {nullptr, typeid(vrk::ge::gui::NImage), true}};
    int32_t id = 0;
    for (const Case& c : cases) {
        // Both flags are cleared first, so that a round does not inherit the mode of the one
        // before.
        setFlag("resource_builder", false);
        setFlag("toolkit_graphics", false);
        if (c.flag) setFlag(c.flag, true);
        // A fresh key and id each round, since a taken key would keep leading to the first image.
        const std::string key = "k" + std::to_string(id);
        ASSERT_TRUE(mgr().registerImage("s.tga", key, id, true));
        VRKImage* image = mgr().getImage(id++);
        EXPECT_EQ(typeid(*image), c.kind);
        EXPECT_EQ(image->isLoaded(), c.loaded);
        EXPECT_EQ(image->getWidth(), 8);  // the builder learns the size from the header
    }
}

TEST_F(ImageMgrTest, InitRegistersWithTheClockPermanently) {
    vrk::ge::ClockMgr& clock = *Mgr::getClockMgr();
    EXPECT_TRUE(clock.isRegistered(&mgr()));
    clock.reset();
    EXPECT_TRUE(clock.isRegistered(&mgr()));
    auto other = std::make_unique<ImageMgr>();
    // Kept because the smart pointer is empty after its reset, while the clock must still be asked
    // about this registry.
    ImageMgr* const address = other.get();
    // Setting the interval alone registers with the clock, but that registration does not survive
    // a clock reset.
    other->setCacheCheckInterval(3);
    EXPECT_TRUE(clock.isRegistered(address));
    clock.reset();  // not permanent
    EXPECT_FALSE(clock.isRegistered(address));
    other->init(3, -1, true);
    other.reset();  // a destroyed registry leaves the clock
    EXPECT_FALSE(clock.isRegistered(address));
}

TEST_F(ImageMgrTest, ClockAgesResetAndSuspendUnload) {
    // Registers an image under the next free id, giving twenty 0, zero 1 and never 2. The registry
    // takes ownership; the returned pointer is only for observing and is valid while the registry
    // keeps the image.
    auto add = [&](const char* key, bool preload, int32_t cache) {
        auto image = std::make_unique<CountingImage>();
        image->init(std::string(key) + ".tga", preload, cache);
        CountingImage* raw = image.get();
        mgr().registerImage(std::move(image), key, mgr().size());
        return raw;
    };
    CountingImage* twenty = add("twenty", true, 20);
    CountingImage* zero = add("zero", false, 0);
    CountingImage* never = add("never", false, -1);
    zero->refresh();
    never->refresh();
    vrk::ge::ClockMgr& clock = *Mgr::getClockMgr();
    const int64_t start = 1000000;
    clock.runPass(start);
    EXPECT_FALSE(zero->isLoaded());  // first tick
    EXPECT_TRUE(twenty->isLoaded());
    clock.runPass(start + 9000);
    EXPECT_TRUE(twenty->isLoaded());
    // Only 18 seconds separate this pass from the first, fewer than the 20 allowed, so the first
    // pass already adds to the age.
    clock.runPass(start + 18000);
    EXPECT_FALSE(twenty->isLoaded());  // third tick
    EXPECT_TRUE(never->isLoaded());

    // Reset unloads what is not preloaded.
    twenty->refresh();
    zero->refresh();
    // The preload flag decides here, not the cache time: never goes although the clock would have
    // kept it.
    mgr().reset();
    EXPECT_TRUE(twenty->isLoaded());
    EXPECT_FALSE(zero->isLoaded());
    EXPECT_FALSE(never->isLoaded());

    // Suspend only in full-screen mode, and then every image.
    never->refresh();
    setFlag("full_screen", false);
    mgr().suspend();
    mgr().resume();
    EXPECT_TRUE(never->isLoaded());
    setFlag("full_screen", true);
    // Preloading gives no protection here, unlike in reset.
    mgr().suspend();
    EXPECT_FALSE(never->isLoaded());
    EXPECT_FALSE(twenty->isLoaded());
    mgr().resume();
    EXPECT_TRUE(never->refresh());  // the next use loads it again

    mgr().setCacheTime(1, 50);
    EXPECT_EQ(zero->getMaxCacheSeconds(), 50);
    mgr().setCacheTime(99, 50);  // logged, nothing changes
}

TEST_F(ImageMgrTest, ShutdownFreesTheLibraryObjects) {
    write("s.tga", blocks(4, 4));
    ASSERT_TRUE(mgr().registerImage("s.tga", "S", 0, true));
    // The handle is noted beforehand, so the check after shutdown does not have to go through the
    // image.
    const int32_t handle = mgr().getImage(0)->getPtr();
    ASSERT_TRUE(platform::NativeHandles::getInstance().get<platform::NativeImage>(handle, "test"));
    mgr().shutdown();
    EXPECT_FALSE(platform::NativeHandles::getInstance().get<platform::NativeImage>(handle, "test"));
}

// An image table of the project's own test pictures, loaded through the registry, drawn cel
// by cel, scaled and under a stencil into a drawable image.
TEST_F(ImageMgrTest, TablePicturesComposeIntoTheGoldenPicture) {
    write("grid(2,2).tga", blocks(64, 32));
    // The largest values are 11 * 20 = 220 for red and 5 * 40 = 200 for green, so neither spills
    // into the neighbouring channel.
    write("wide[2,3].r16", pattern(12, 6, [](int32_t x, int32_t y) {
              return 0xff000000u | uint32_t(x * 20) << 16 | uint32_t(y * 40) << 8 | 0x80u;
          }),
          platform::PictureFormat::R16);
    std::filesystem::copy_file(test::testsPath("platform/fixtures/interlaced.gif"),
                               file("interlaced.gif"));
    ASSERT_TRUE(read(table({{"GRID", "grid(2,2).tga", true, -1},
                            {"WIDE", "wide[2,3].r16", false, 9},
                            {"GIF", "interlaced.gif", false, -1}})));
    VRKImage* grid = mgr().getImage(mgr().getImageID("GRID"));
    VRKImage* wide = mgr().getImage(mgr().getImageID("WIDE"));
    VRKImage* gif = mgr().getImage(mgr().getImageID("GIF"));
    ASSERT_TRUE(grid && wide && gif);
    EXPECT_TRUE(grid->isLoaded());
    EXPECT_FALSE(wide->isLoaded());

    vrk::ge::gui::NGraphicImage canvas;
    ASSERT_TRUE(canvas.init(200, 120));
    canvas.setColor(30, 30, 60);
    canvas.fillRect(0, 0, 200, 120);
    // Each cel is 32 by 16, a quarter of the 64 by 32 picture; steps of 36 put them at x 4, 40, 76
    // and 112 with gaps of 4.
    for (int32_t cel = 0; cel < grid->getCelCount(); ++cel) grid->draw(canvas, 4 + cel * 36, 4, 0, cel);
    wide->draw(canvas, 150, 4, 0, 0);
    // The target runs from corner (4, 28) to corner (84, 78), which is 80 by 50, half of the 160
    // by 100 source.
    canvas.drawImage(gif, 4, 28, 84, 78, 0, 0, 160, 100);

    vrk::ge::gui::NGraphicImage stencil;
    ASSERT_TRUE(stencil.init(60, 60));
    stencil.setColor(255, 255, 255);
    stencil.fillDiamond(0, 0, 60, 60);
    // The diamond now covers x 100 to 159 and y 40 to 99. The cel and the half-opaque rectangle
    // over its right half are drawn through it.
    canvas.setStencil(&stencil, 100, 40);
    grid->draw(canvas, 100, 40, 0, 3);
    canvas.setOpacity(50);
    canvas.setColor(250, 200, 0);
    canvas.fillRect(130, 40, 30, 60);
    // Stencil and opacity stay set on the canvas until changed, so both are put back before the
    // line and the outline diamond.
    canvas.clearStencil();
    canvas.setOpacity(100);
    canvas.drawLine(0, 119, 199, 90);
    canvas.drawDiamond(165, 60, 30, 30);

    EXPECT_TRUE(wide->isLoaded());  // drawing loaded it
    // The bracketed factors in the file name enlarge the picture: 12 * 2 = 24.
    EXPECT_EQ(wide->getWidth(), 24);
    EXPECT_TRUE(test::matchesGolden(guitest::nativePicture(canvas.getPtr()), "vrk/ge/gui/golden/image_table.png"));
}
