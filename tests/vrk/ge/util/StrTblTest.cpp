/*
 * Checks StrTbl, a table of texts addressed by index. The same entry can be fetched plainly, with
 * a count that selects a plural form, or with arguments put in place of %0, %1 and so on. The
 * later tests write a table as a binary record, read it back into an empty one, and feed in cut or
 * impossible records, which must be reported as failures.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/StrTbl.h"

using vrk::ge::io::UnsyncByteArrayInputStream;
using vrk::ge::io::UnsyncByteArrayOutputStream;
using vrk::ge::io::VRKDataInputStream;
using vrk::ge::io::VRKDataOutputStream;
using vrk::ge::util::StrTbl;
using Text = std::optional<std::string>;

namespace {

// The expected text is optional because an unknown plural rule gives no text at all, which differs
// from an empty one.
struct PluralCase {
    const char* text;
    int32_t flags;
    int32_t count;
    Text expected;
};

TEST(StrTblTest, PluralForms) {
    const Text none;
    // A count of 1 gives the text as stored; 0, -1 and the rest give the plural. PLURAL_IES cuts
    // the last character and goes by what it was: y gives "ies", f gives "ves", and the g of "dog"
    // is cut with nothing added. PLURAL_VES2 cuts two, so "knife" becomes "kni" plus "ves".
    const PluralCase cases[] = {
        {"company", StrTbl::PLURAL_IES, 2, "companies"},
        {"elf", StrTbl::PLURAL_VES, 3, "elves"},
        {"knife", StrTbl::PLURAL_VES2, 0, "knives"},
        {"box", StrTbl::PLURAL_ES, -1, "boxes"},
        {"dog", StrTbl::PLURAL_S, 5, "dogs"},
        {"PLAYER", StrTbl::PLURAL_S | StrTbl::PLURAL_UPPER, 2, "PLAYERS"},
        {"CITY", StrTbl::PLURAL_IES | StrTbl::PLURAL_UPPER, 2, "CITIES"},
        {"Wolf", StrTbl::PLURAL_IES, 2, "Wolves"},
        {"dog", StrTbl::PLURAL_IES, 2, "do"},
        {"sheep", StrTbl::PLURAL_NONE, 7, "sheep"},
        {"company", StrTbl::PLURAL_IES, 1, "company"},
        {"knife", 7, 1, "knife"},
        {"knife", 7, 2, none},
        {"x", 0x200 | StrTbl::PLURAL_S, 2, "xs"},  // bits above 8 mean nothing
        {"caf\xC3\xA9", StrTbl::PLURAL_IES, 2, "caf"},  // drops a whole character, not a byte
        // Texts too short for their rule: the ending is added, nothing is cut.
        {"", StrTbl::PLURAL_IES, 2, "ies"},
        {"", StrTbl::PLURAL_VES, 2, "ves"},
        {"f", StrTbl::PLURAL_VES2, 2, "fves"},
        {"", StrTbl::PLURAL_VES2 | StrTbl::PLURAL_UPPER, 2, "VES"},
    };
    for (const auto& c : cases) {
        StrTbl t("T");
        t.add(std::string(c.text), c.flags);
        EXPECT_EQ(t.get(0, c.count), c.expected) << c.text << " flags " << c.flags << " count " << c.count;
    }
}

TEST(StrTblTest, AlternatePluralAndMissingEntries) {
    StrTbl t("T");
    t.add(std::string("mouse"), std::string("mice"), StrTbl::PLURAL_ALT);
    t.add(std::string("fish"), StrTbl::PLURAL_ALT);  // no alternate text
    t.add(std::nullopt);
    EXPECT_EQ(t.get(0, 2), Text("mice"));
    EXPECT_EQ(t.get(0, 1), Text("mouse"));
    // The rule asks for the alternate text, and the singular is not used in its place.
    EXPECT_EQ(t.get(1, 2), std::nullopt);
    EXPECT_EQ(t.get(2), std::nullopt);
    EXPECT_EQ(t.get(2, 2), std::nullopt);
    EXPECT_EQ(t.get(2, Text("a")), std::nullopt);
    // Just past the three entries and just below the first. The plain form answers with a message
    // naming table and index; the forms with a count or arguments answer with nothing.
    for (int32_t index : {3, -1}) {
        EXPECT_EQ(t.get(index), Text("NULL string >>> StrTbl: T index: " + std::to_string(index)));
        EXPECT_EQ(t.get(index, 2), std::nullopt);
        EXPECT_EQ(t.get(index, Text("a")), std::nullopt);
        EXPECT_EQ(t.get(index, std::vector<Text>{"a"}), std::nullopt);
    }
    EXPECT_EQ(StrTbl().get(5), Text("NULL string >>> StrTbl: String index: 5"));
}

TEST(StrTblTest, Substitution) {
    struct Case {
        const char* text;
        Text fixed;   // with the arguments X, Y and two absent ones
        Text listed;  // with the list {X, Y}
    } cases[] = {
        {"%0 paid %1%%", "X paid Y%", "X paid Y%"},
        {"100%", "100%", "100%"},
        {"%2 and %3", "null and null", " and "},
        {"%7 stays", "%7 stays", " stays"},
        {"%a %", "%a %", "%a %"},
        {"%%0", "%0", "%0"},
        {"\xE2\x82\xAC%0\xE2\x82\xAC", "\xE2\x82\xAC" "X\xE2\x82\xAC", "\xE2\x82\xAC" "X\xE2\x82\xAC"},
    };
    // The two forms differ on what they cannot fill. Fixed arguments know %0 to %3: an absent one
    // prints "null" and %7 stays as written. The list drops a number beyond its end. In both, %%
    // gives one percent sign that is not read again, so "%%0" becomes "%0".
    for (const auto& c : cases) {
        StrTbl t("T");
        t.add(std::string(c.text));
        EXPECT_EQ(t.get(0, Text("X"), Text("Y")), c.fixed) << c.text;
        EXPECT_EQ(t.get(0, std::vector<Text>{"X", "Y"}), c.listed) << c.text;
    }
    StrTbl t("T");
    t.add(std::string("%0%1%2%3%9"));
    EXPECT_EQ(t.get(0, Text("a"), Text("b"), Text("c"), Text("d")), Text("abcd%9"));
    EXPECT_EQ(t.get(0, Text("a")), Text("anullnullnull%9"));
    // With ten entries the list reaches %9. An absent entry inside the list prints "null", unlike
    // a number beyond its end.
    EXPECT_EQ(t.get(0, std::vector<Text>{"0", std::nullopt, "2", "3", "4", "5", "6", "7", "8", "9"}),
              Text("0null239"));
}

std::vector<uint8_t> written(const StrTbl& t) {
    UnsyncByteArrayOutputStream bytes;
    VRKDataOutputStream out(bytes);
    t.writeResource(out);
    return bytes.toByteArray();
}

TEST(StrTblTest, RecordWrittenAndReadBack) {
    StrTbl t("Shell");
    t.add(std::string("A"));
    t.add(std::nullopt, std::string("b"), 0x106);
    // A two-byte length and the name, a four-byte entry count, then text, alternate text and
    // four-byte flags for each entry. FF FF in place of a length marks an absent text, which keeps
    // it apart from an empty one.
    const std::vector<uint8_t> expected = {0x00, 0x05, 'S', 'h', 'e', 'l', 'l', 0x00, 0x00, 0x00, 0x02,
                                           0x00, 0x01, 'A',  0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
                                           0xFF, 0xFF, 0x00, 0x01, 'b',  0x00, 0x00, 0x01, 0x06};
    const auto bytes = written(t);
    EXPECT_EQ(bytes, expected);

    UnsyncByteArrayInputStream source(bytes);
    VRKDataInputStream in(source);
    StrTbl back;
    ASSERT_TRUE(back.readResource(in));
    EXPECT_EQ(back.getID(), "Shell");
    EXPECT_EQ(back.get(0), Text("A"));
    EXPECT_EQ(back.get(1), std::nullopt);
    // The singular of this entry is absent, yet the plural is found, so the alternate text does
    // not depend on it.
    EXPECT_EQ(back.get(1, 3), Text("b"));  // 0x106: the alternate-text rule (the upper flag changes nothing)
    EXPECT_EQ(back.get(2), Text("NULL string >>> StrTbl: Shell index: 2"));
}

TEST(StrTblTest, BrokenRecordIsReported) {
    StrTbl t("Order");
    t.add(std::string("one"));
    t.add(std::string("two"));
    const auto bytes = written(t);
    // The cuts fall before the name, inside it, inside the count (bytes 7 to 10, of which three
    // remain) and just before the last byte of the final flags.
    for (size_t cut : {size_t(0), size_t(3), size_t(10), bytes.size() - 1}) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        UnsyncByteArrayInputStream source(part);
        VRKDataInputStream in(source);
        StrTbl back;
        EXPECT_FALSE(back.readResource(in)) << cut;
    }
    // A count far beyond the bytes that follow is refused before anything is allocated.
    std::vector<uint8_t> huge = {0x00, 0x01, 'T', 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
    UnsyncByteArrayInputStream source(huge);
    VRKDataInputStream in(source);
    StrTbl back;
    EXPECT_FALSE(back.readResource(in));
    EXPECT_EQ(back.get(0, 2), std::nullopt);
}

TEST(StrTblTest, TextTooLongToEncodeIsRefusedBeforeWriting) {
    StrTbl t("T");
    t.add(std::string("fine"));
    // This length would fit an unsigned two-byte field, so the limit lies below that. The entry is
    // second on purpose for the check below: had the texts been tested one by one while writing,
    // the name and "fine" would already be out.
    t.add(std::string(40000, 'x'));
    UnsyncByteArrayOutputStream bytes;
    VRKDataOutputStream out(bytes);
    EXPECT_THROW(t.writeResource(out), platform::UTFDataFormatException);
    EXPECT_EQ(bytes.size(), 0);
}

}  // namespace
