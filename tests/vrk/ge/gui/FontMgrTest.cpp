/*
 * Checks the font manager by feeding it serialized font tables and asking what it registered. A
 * test builds the bytes with table(), passes them through read(), then queries ids, kinds and
 * metrics or compares written() with the input byte for byte. The marker behind the table exposes
 * a reader that stops early or runs on. The manager is the shared one from Mgr, so a test that
 * loads several tables independently calls init() between them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "support/FixtureFont.h"
#include "vrk/ge/gui/BFont.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/FontTestSupport.h"
#include "vrk/ge/gui/JFont.h"
#include "vrk/ge/gui/NFont.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

using vrk::ge::Mgr;
using vrk::ge::gui::FontMgr;
using vrk::ge::gui::VRKFont;
using vrk::ge::io::UnsyncByteArrayInputStream;
using vrk::ge::io::UnsyncByteArrayOutputStream;
using vrk::ge::io::VRKDataInputStream;
using vrk::ge::io::VRKDataOutputStream;

namespace {

constexpr int32_t MARKER = 0x5EEDF00D;

// The strings are optional because a table can carry a null key or name, which has to survive
// reading and writing.
struct Rec {
    std::optional<std::string> key, name;
    int32_t style = 0, size = 12;
};

// A font table of the records (count overridable), followed by the marker.
std::vector<uint8_t> table(const std::vector<Rec>& records, std::optional<int32_t> count = std::nullopt) {
    UnsyncByteArrayOutputStream bytes(256);
    VRKDataOutputStream out(bytes);
    // The count may disagree with the records: table(ABC, 4) announces four but carries three, so
    // a reader after the fourth runs into the marker.
    out.writeInt(count.value_or(static_cast<int32_t>(records.size())));
    for (const Rec& r : records) {
        out.writeUTF(r.key);
        out.writeUTF(r.name);
        out.writeInt(r.style);
        out.writeInt(r.size);
    }
    out.writeInt(MARKER);
    return bytes.toByteArray();
}

const std::vector<Rec> ABC = {{"A", "Sans", 0, 12}, {"B", "Sans", 1, 12}, {"C", "Mono", 0, 14}};

class FontMgrTest : public guitest::FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        // The names are built from family, style word and size, so the record {"B", "Sans", 1, 12}
        // finds Sans-bold-12.r16.
        for (const char* f : {"Sans-plain-12.r16", "Sans-bold-12.r16", "Mono-plain-14.r16"})
            writeFont(f, test::fixtureFont());
    }
    FontMgr& mgr() { return *Mgr::getFontMgr(); }
    // Reads the table; the stream must stand on the marker afterwards.
    bool read(const std::vector<uint8_t>& bytes) {
        UnsyncByteArrayInputStream source(bytes);
        VRKDataInputStream in(source);
        const bool ok = mgr().readResource(in);
        // Once the stream has failed its position means nothing, so the marker is checked only on
        // a stream still in order.
        if (!in.hasFailed()) {
            EXPECT_EQ(in.readInt(), MARKER);
        }
        return ok;
    }
    std::vector<uint8_t> written() {
        UnsyncByteArrayOutputStream bytes(256);
        VRKDataOutputStream out(bytes);
        EXPECT_TRUE(mgr().writeResource(out));
        // table() ends with the marker too; without it here the two byte arrays could not compare
        // equal.
        out.writeInt(MARKER);
        return bytes.toByteArray();
    }
};

}  // namespace

TEST_F(FontMgrTest, TableRecordsBecomeIdsByIndex) {
    ASSERT_TRUE(read(table(ABC)));
    EXPECT_EQ(mgr().getFontID("A"), 0);
    EXPECT_EQ(mgr().getFontID("B"), 1);
    EXPECT_EQ(mgr().getFontID("C"), 2);
    EXPECT_EQ(mgr().getFontID("D"), -1);
    VRKFont* b = mgr().get(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getFontID(), 1);
    EXPECT_EQ(typeid(*b), typeid(vrk::ge::gui::NFont));
    EXPECT_EQ(b->charWidth(33), 5);
    EXPECT_EQ(mgr().get(7), nullptr);
    EXPECT_EQ(mgr().get(-1), nullptr);

    // A second table is consumed and changes nothing.
    ASSERT_TRUE(read(table({{"X", "Sans", 0, 12}})));
    EXPECT_EQ(mgr().size(), 3);
    EXPECT_EQ(mgr().getFontID("X"), -1);

    // So is an empty one.
    ASSERT_TRUE(read(table({})));
    EXPECT_EQ(mgr().size(), 3);
}

TEST_F(FontMgrTest, TheSettingsChooseTheKindOfFont) {
    struct Case {
        bool toolkit, builder;
        const std::type_info& kind;
    };
    // toolkit_graphics outranks resource_builder: with both set the font is still a JFont.
    const Case cases[] = {{false, false, typeid(vrk::ge::gui::NFont)},
                          {false, true, typeid(vrk::ge::gui::BFont)},
                          {true, false, typeid(vrk::ge::gui::JFont)},
                          {true, true, typeid(vrk::ge::gui::JFont)}};
    for (const Case& c : cases) {
        // Empties the manager, so that the next font lands at index 0 and "K" is free again;
        // otherwise get(0) would return the previous case's font.
        mgr().init();
        setFlag("toolkit_graphics", c.toolkit);
        setFlag("resource_builder", c.builder);
        ASSERT_TRUE(mgr().registerFont("Sans", 0, 12, "K", 0));
        VRKFont* font = mgr().get(0);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(typeid(*font), c.kind) << c.toolkit << c.builder;
        EXPECT_GT(font->getHeight(), 0) << c.toolkit << c.builder;
    }
}

TEST_F(FontMgrTest, WriteReadWriteIsByteIdenticalInEveryMode) {
    // Awkward records on purpose: a dash inside a family name, a null key, and "ARIAL_12" at both
    // index 0 and index 5.
    const std::vector<Rec> records = {{"ARIAL_12", "Sans", 0, 12},   {"ARIAL_BOLD_12", "Sans", 1, 12},
                                      {"COURIER_14", "Mono", 0, 14}, {"WEIRD", "Odd-name", 3, 9},
                                      {std::nullopt, "Sans", 0, 12}, {"ARIAL_12", "Sans", 2, 10}};
    for (int mode = 0; mode < 3; ++mode) {
        mgr().init();
        setFlag("toolkit_graphics", mode == 1);
        setFlag("resource_builder", mode == 2);
        const std::vector<uint8_t> bytes = table(records);
        ASSERT_TRUE(read(bytes)) << mode;
        // The table must give back the family as it was read, although an NFont's own getName() is
        // its file name, such as "Arial-bold-12.r16".
        EXPECT_EQ(written(), bytes) << mode;
        EXPECT_EQ(mgr().getFontID("ARIAL_12"), 0) << mode;  // a repeated key finds the first
    }
}

TEST_F(FontMgrTest, AFailingRecordKeepsItsSlotAndReadingGoesOn) {
    const std::vector<Rec> records = {{"A", "Sans", 0, 12}, {"BAD", "../../etc/passwd", 0, 12},
                                      {"NULL", std::nullopt, 0, 12}, {"C", "Sans", 1, 12}};
    const std::vector<uint8_t> bytes = table(records);
    ASSERT_TRUE(read(bytes));
    EXPECT_EQ(mgr().size(), 4);
    // An id is the record's position, so dropping the two failing records would move "C" from 3 to
    // 1.
    EXPECT_EQ(mgr().getFontID("C"), 3);
    EXPECT_EQ(mgr().get(3)->charWidth(33), 5);
    EXPECT_EQ(mgr().get(1)->getHeight(), 0);
    EXPECT_EQ(written(), bytes);
}

TEST_F(FontMgrTest, MalformedTablesRegisterNothing) {
    std::vector<uint8_t> cut = table(ABC);
    // Ten bytes take away the marker (4), the last record's size (4) and half of its style (2), so
    // the data ends inside a record.
    cut.resize(cut.size() - 10);
    const std::vector<std::vector<uint8_t>> bad = {table(ABC, 4), table(ABC, 1 << 20), table(ABC, -1), cut};
    for (const auto& bytes : bad) {
        mgr().init();
        EXPECT_FALSE(read(bytes));
        EXPECT_EQ(mgr().size(), 0);
    }
}

TEST_F(FontMgrTest, DirectRegistrationKeepsTheFirstOfAKey) {
    auto font = std::make_unique<VRKFont>();
    VRKFont* raw = font.get();
    EXPECT_TRUE(mgr().registerFont(std::move(font), "K", 5));
    EXPECT_EQ(raw->getFontID(), 5);
    EXPECT_TRUE(mgr().registerFont(std::make_unique<VRKFont>(), "K", 6));
    EXPECT_EQ(mgr().size(), 1);
    // The index is the slot and not the id passed in: this font carries id 5 but stands at 0. The
    // second "K" was accepted with true, yet added no slot and left the first font in place.
    EXPECT_EQ(mgr().get(0), raw);
    EXPECT_FALSE(mgr().registerFont(std::unique_ptr<VRKFont>(), "N", 1));
}
