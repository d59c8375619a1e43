/*
 * Guards the numbering of the id tables, on which code that adds an index to a group's first id
 * depends. The first two tests walk kIdTableListings and check structure: counts, gaps, duplicates
 * and the place of aliases. The spot checks then pin single constants from the headers to fixed
 * numbers, which the structural walk cannot do, since two swapped names would still be numbered
 * without a gap. The last test ties both sides together by comparing listing entries with header
 * constants.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "vrk/ge/id/CEOID.h"
#include "vrk/ge/id/CorpID.h"
#include "vrk/ge/id/DialogsID.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdTableListing.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/id/SoundID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/id/TraitsID.h"

using namespace vrk::ge::id;

namespace {

// The figures of a row depend on each other: names equals last - first + 1 + aliases. For OrderID
// that is 373 + 12 = 385, and for ImageID, which starts at 1, 482 + 4 = 486. Adding an id changes
// names and last; adding an alias changes names and aliases.
struct TableShape {
    const char* table;
    int32_t names;
    int32_t first;
    int32_t last;
    int32_t aliases;
};

// Every table with the number of its names, its first and last value and its aliases
// (group markers and second names).
const TableShape kShapes[] = {
    {"StringID", 332, 0, 331, 0},   {"ShellID", 142, 0, 141, 0},
    {"DialogsID", 95, 0, 94, 0},    {"TraitsID", 60, 0, 59, 0},
    {"CEOID", 97, 0, 96, 0},        {"CorpID", 90, 0, 89, 0},
    {"OrderID", 385, 0, 372, 12},   {"ImageID", 486, 1, 482, 4},
    {"SoundID", 112, 0, 111, 0},    {"FontID", 14, 0, 13, 0},
    {"GameColorID", 40, 0, 36, 3},  {"ArtID", 1, 0, 0, 0},
};

// Returns a pointer into the listing itself, or null if no table has that name, so callers assert
// on it before use.
const IdTableListing* findTable(const char* name) {
    for (const auto& t : kIdTableListings) {
        if (std::strcmp(t.table, name) == 0) return &t;
    }
    return nullptr;
}

}  // namespace

// The layout rule of every table: names unique, values consecutive from the first with no
// gap, aliases repeating a value given before them.
TEST(IdTables, EveryTableFollowsTheLayoutRule) {
    // Equal sizes, together with every shape being found below, mean that no listed table goes
    // unchecked. A new table therefore needs a row in kShapes.
    ASSERT_EQ(std::size(kIdTableListings), std::size(kShapes));
    for (const auto& shape : kShapes) {
        SCOPED_TRACE(shape.table);
        const IdTableListing* t = findTable(shape.table);
        // An assertion and not an expectation, because the next lines read through the pointer.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->count, shape.names);
        EXPECT_EQ(t->first, shape.first);

        std::set<std::string> names;
        std::set<int32_t> values;
        // The value that the next entry without an alias mark must have.
        int32_t next = shape.first;
        int32_t aliases = 0;
        for (int32_t i = 0; i < t->count; ++i) {
            const IdTableEntry& e = t->entries[i];
            // insert reports false in second when the name is already in the set.
            EXPECT_TRUE(names.insert(e.name).second) << "duplicate name " << e.name;
            if (e.alias) {
                ++aliases;
                // Only values seen so far are in the set, so an alias listed ahead of its target
                // fails. An alias does not move next: ORDER_START repeats 0, and the entry after
                // it must still be 1.
                EXPECT_TRUE(values.count(e.value)) << e.name << " repeats no earlier value";
            } else {
                EXPECT_EQ(e.value, next) << e.name;
                values.insert(e.value);
                // Continuing from the value found, and not from the one expected, makes a single
                // gap fail once and not for every entry behind it.
                next = e.value + 1;
            }
        }
        // After the walk next is one past the last value.
        EXPECT_EQ(next - 1, shape.last);
        EXPECT_EQ(aliases, shape.aliases);
        EXPECT_EQ(static_cast<int32_t>(values.size()), shape.last - shape.first + 1);
    }
}

// A group marker takes the value of the member listed just before it.
TEST(IdTables, GroupMarkersRepeatTheirFirstMember) {
    // The key is the marker and the value is the group's first member. The 12 ORDER markers and
    // the 4 image markers match the alias counts of these two tables in kShapes, so a new marker
    // has to be entered in both places.
    const std::map<std::string, std::string> markers = {
        {"ORDER_START", "ORDER_CAT_CORPORATE"},
        {"ORDER_CORP_START", "ORDER_CORP_BUILD_PRODUCT"},
        {"ORDER_MAR_START", "ORDER_MAR_REPOSITION_COMP"},
        {"ORDER_RND_START", "ORDER_RND_CREATE_IDEA"},
        {"ORDER_ADMIN_START", "ORDER_ADMIN_MOVE_EXEC"},
        {"ORDER_HR_START", "ORDER_HR_FIND_PROSPECT"},
        {"ORDER_ACQ_START", "ORDER_ACQ_DUE_DILIGENCE"},
        {"ORDER_LEGAL_START", "ORDER_LEGAL_RESEARCH_LAWSUIT"},
        {"ORDER_CRIM_START", "ORDER_CRIM_SECURITY_FORCE"},
        {"ORDER_SEC_START", "ORDER_SEC_FIREWALL"},
        {"ORDER_HELP_START", "ORDER_HELP_CORP_BUILD_PRODUCT"},
        {"ORDER_CLASS_START", "ORDER_CLASS_CORP_BUILD_PRODUCT"},
        {"NET_CONNECT_START", "NET_CONNECT_NORTH"},
        {"SKIN_BAR_START", "SKIN_BAR_FIRE"},
        {"MFD_START", "MFD_RED_FIRE"},
        {"EXEC_START", "EXEC_LOYAL_0"},
    };
    int found = 0;
    // GameColorID has aliases too, but they are second names and not group markers:
    // DEFAULT_PRESSED repeats YELLOW, a colour from further back, so the rule about the entry just
    // before would not fit.
    for (const char* table : {"OrderID", "ImageID"}) {
        const IdTableListing* t = findTable(table);
        ASSERT_NE(t, nullptr);
        // Starts at 1 because each alias is compared with the entry before it.
        for (int32_t i = 1; i < t->count; ++i) {
            const IdTableEntry& e = t->entries[i];
            if (!e.alias) continue;
            auto m = markers.find(e.name);
            // The iterator is read right after this, so an unknown alias has to stop the test.
            ASSERT_NE(m, markers.end()) << "unexpected alias " << e.name;
            EXPECT_EQ(m->second, t->entries[i - 1].name) << e.name;
            EXPECT_EQ(e.value, t->entries[i - 1].value) << e.name;
            ++found;
        }
    }
    // The loop finds aliases that the map lacks; this count finds map entries that the tables
    // lack.
    EXPECT_EQ(found, static_cast<int>(markers.size()));
}

// The numbers sit mostly at the edges of groups, where an inserted or removed name shows first.
// HELP_CORP_INFO_0 to _5 fill 251 to 256, for instance, so HELP_ORDERS_BUTTON must be 257.
TEST(IdTables, StringAndShellSpotChecks) {
    EXPECT_EQ(StringID::SCENARIO, 0);
    EXPECT_EQ(StringID::CANT_PLACE_COMPANY, 11);
    EXPECT_EQ(StringID::DEPT_PRODUCT, 12);
    EXPECT_EQ(StringID::NONE, 48);
    EXPECT_EQ(StringID::BID_INSTRUCTION_PICK_PLAYER_MAN, 149);
    EXPECT_EQ(StringID::HIST_EXEC_BUILD_DEPT, 164);
    EXPECT_EQ(StringID::HIST_CORP_FOUNDED, 240);
    EXPECT_EQ(StringID::HELP_CORP_INFO_0, 251);
    EXPECT_EQ(StringID::HELP_CORP_INFO_5, 256);
    EXPECT_EQ(StringID::HELP_ORDERS_BUTTON, 257);
    EXPECT_EQ(StringID::CULTURE_0, 309);
    EXPECT_EQ(StringID::CULTURE_9, 318);
    EXPECT_EQ(StringID::CANT_HAVE_EMPTY_TARGET, 319);
    EXPECT_EQ(StringID::MONEY_FORMAT, 324);

    // Numbering starts afresh in each table: SCENARIO is 0 here and in StringID, so an id means
    // nothing without its table.
    EXPECT_EQ(ShellID::SCENARIO, 0);
    EXPECT_EQ(ShellID::CLOSE, 12);
    EXPECT_EQ(ShellID::ERR_CANCELLED_CONNECT, 48);
    EXPECT_EQ(ShellID::SCENARIO_C, 49);
    EXPECT_EQ(ShellID::SCENARIO_0, 50);
    EXPECT_EQ(ShellID::SCENARIO_5, 55);
    // Six SCENARIO entries, 50 to 55, are followed by seven descriptions, 56 to 62, so the two
    // groups do not have the same length.
    EXPECT_EQ(ShellID::SCENARIO_DESCRIPTION_0, 56);
    EXPECT_EQ(ShellID::SCENARIO_DESCRIPTION_6, 62);
    EXPECT_EQ(ShellID::FILE_DESCRIPTION, 70);
    EXPECT_EQ(ShellID::OTHER_CREDITS, 71);
    EXPECT_EQ(ShellID::SUBMIT, 107);
    EXPECT_EQ(ShellID::MULTIPLAYER_INSTRUCTIONS, 138);
}

// Titles and bodies of the headlines lie 42 apart: EXEC_DIES 0 and 42, JUSTICE_DEPT_IN 9 and 51,
// VIRUS_SPREADS 41 and 83. The entries from 84 on are outside that pairing.
TEST(IdTables, DialogsTraitsNamesAndCorporationsSpotChecks) {
    EXPECT_EQ(DialogsID::EXEC_DIES, 0);
    EXPECT_EQ(DialogsID::JUSTICE_DEPT_IN, 9);
    EXPECT_EQ(DialogsID::VIRUS_SPREADS, 41);
    EXPECT_EQ(DialogsID::DESC_EXEC_DIES, 42);
    EXPECT_EQ(DialogsID::DESC_GOVT_EYES_INDUSTRY, 51);
    EXPECT_EQ(DialogsID::DESC_GOVT_SHIFT_FOCUS, 52);
    EXPECT_EQ(DialogsID::DESC_VIRUS_SPREADS, 83);
    EXPECT_EQ(DialogsID::DESC_TAKEOVER0, 84);
    EXPECT_EQ(DialogsID::DESC_TAKEOVER3, 87);
    EXPECT_EQ(DialogsID::DESC_LAWSUIT_THROWN_OUT0, 94);

    EXPECT_EQ(TraitsID::TRAIT_0, 0);
    EXPECT_EQ(TraitsID::TRAIT_19, 19);
    EXPECT_EQ(TraitsID::TRAIT_DESC_0, 20);
    EXPECT_EQ(TraitsID::HELP_TRAIT_0, 40);
    EXPECT_EQ(TraitsID::HELP_TRAIT_19, 59);

    EXPECT_EQ(CEOID::NAME_0, 0);
    EXPECT_EQ(CEOID::NAME_47, 47);
    EXPECT_EQ(CEOID::NAME_95, 95);
    // Six names for each of 16 executive types fill 0 to 95, and this one comes after them.
    EXPECT_EQ(CEOID::NAME_EVIL, 96);

    EXPECT_EQ(CorpID::CORP_0, 0);
    EXPECT_EQ(CorpID::CORP_44, 44);
    EXPECT_EQ(CorpID::CORP_89, 89);
}

// The order table is a row of blocks: 9 categories from 0, then 68 names from 9, 68 help texts
// from 77 and 68 class names from 146. The same kind keeps its place in each, so ADMIN_SWAP_EXECS,
// kind 21, is 30, 98 and 167.
TEST(IdTables, OrderSpotChecks) {
    EXPECT_EQ(OrderID::ORDER_START, 0);
    EXPECT_EQ(OrderID::ORDER_CAT_CORPORATE, 0);
    EXPECT_EQ(OrderID::ORDER_CAT_HACKING, 8);
    EXPECT_EQ(OrderID::ORDER_CORP_START, 9);
    EXPECT_EQ(OrderID::ORDER_CORP_BUILD_PRODUCT, 9);
    EXPECT_EQ(OrderID::ORDER_MAR_START, 21);
    EXPECT_EQ(OrderID::ORDER_ADMIN_SWAP_EXECS, 30);
    EXPECT_EQ(OrderID::ORDER_CRIM_START, 49);
    EXPECT_EQ(OrderID::ORDER_SEC_START, 66);
    EXPECT_EQ(OrderID::ORDER_SEC_DESTROY_FIREWALL, 76);
    EXPECT_EQ(OrderID::ORDER_HELP_START, 77);
    EXPECT_EQ(OrderID::ORDER_HELP_CORP_BUILD_PRODUCT, 77);
    EXPECT_EQ(OrderID::ORDER_HELP_ADMIN_SWAP_EXCES, 98);
    EXPECT_EQ(OrderID::ORDER_HELP_SEC_DESTROY_FIREWALL, 144);
    // This single entry sits between help texts and class names, so those blocks start 69 apart
    // and not 68.
    EXPECT_EQ(OrderID::ORDER_NOT_DONE, 145);
    EXPECT_EQ(OrderID::ORDER_CLASS_START, 146);
    EXPECT_EQ(OrderID::ORDER_CLASS_CORP_BUILD_PRODUCT, 146);
    EXPECT_EQ(OrderID::ORDER_CLASS_ADMIN_SWAP_EXECS, 167);
    EXPECT_EQ(OrderID::ORDER_CLASS_SEC_DESTROY_FIREWALL, 213);
    EXPECT_EQ(OrderID::FIREWALL_VIRUS_SHIELD, 214);
    EXPECT_EQ(OrderID::ERR_PICK_YOUR_OWN_COMPANY, 232);
    EXPECT_EQ(OrderID::ERR_CANT_FIRE_CEO, 302);
    // The numbered descriptions form a fourth block, so kind k has its text at 303 + k, up to 370
    // for kind 67.
    EXPECT_EQ(OrderID::ORDER_HELP_0, 303);
    EXPECT_EQ(OrderID::ORDER_HELP_21, 324);
    EXPECT_EQ(OrderID::ORDER_HELP_67, 370);
}

// Image ids start at 1, so 0 is no image. The 42 headline pictures, 73 to 114, are as many as the
// headline titles.
TEST(IdTables, ImageSoundFontAndColourSpotChecks) {
    EXPECT_EQ(ImageID::SHELL_BACKGROUND, 1);
    EXPECT_EQ(ImageID::ARROW_UP_RED, 44);
    EXPECT_EQ(ImageID::HEADLINE_PIC_0, 73);
    EXPECT_EQ(ImageID::HEADLINE_PIC_41, 114);
    EXPECT_EQ(ImageID::BUTTON_CORP, 115);
    EXPECT_EQ(ImageID::NET_CONNECT_START, 157);
    EXPECT_EQ(ImageID::SKIN_BAR_START, 165);
    EXPECT_EQ(ImageID::MFD_START, 197);
    EXPECT_EQ(ImageID::DLG_GEN_UR, 267);
    EXPECT_EQ(ImageID::DLG_GEN_UL, 330);
    EXPECT_EQ(ImageID::HIGHLIGHT_EXEC, 331);
    EXPECT_EQ(ImageID::EXEC_START, 332);
    EXPECT_EQ(ImageID::EXEC_LOYAL_0, 332);
    // Portraits follow 332 + 6 * type + photo: TIGHT is type 4, which gives 332 + 24 + 5 = 361,
    // and FRUGAL starts right behind it.
    EXPECT_EQ(ImageID::EXEC_TIGHT_5, 361);
    EXPECT_EQ(ImageID::EXEC_FRUGAL_0, 362);
    EXPECT_EQ(ImageID::EXEC_ZORVANE_0, 398);
    EXPECT_EQ(ImageID::EXEC_EVIL, 428);
    EXPECT_EQ(ImageID::ANIM_CORP_BUILD_DEPT_BEGIN, 429);
    EXPECT_EQ(ImageID::ANIM_COMP_ATTACK_FIREWALL, 479);

    EXPECT_EQ(SoundID::SHELL_CREDITS, 0);
    EXPECT_EQ(SoundID::FIRE_WELL, 12);
    EXPECT_EQ(SoundID::EVIL_BAD_STING, 75);
    EXPECT_EQ(SoundID::SND_CORP_BUILD_DEPT_BEGIN, 76);
    EXPECT_EQ(SoundID::SND_COMP_FIREWALL, 111);

    EXPECT_EQ(FontID::FONT_DEFAULT, 0);
    EXPECT_EQ(FontID::ARIAL_12, 7);
    EXPECT_EQ(FontID::COURIER_14, 13);

    EXPECT_EQ(GameColorID::RED, 0);
    EXPECT_EQ(GameColorID::BLACK, 24);
    // The aliases are compared with the colour they stand for, so renumbering the palette would
    // not break these lines.
    EXPECT_EQ(GameColorID::EVIL, GameColorID::GREY);
    EXPECT_EQ(GameColorID::MFD_TEXT, 25);
    EXPECT_EQ(GameColorID::DEFAULT_PRESSED, GameColorID::YELLOW);
    EXPECT_EQ(GameColorID::DEFAULT_HIGHLIGHT, GameColorID::WHITE);
    EXPECT_EQ(GameColorID::NUMBER_COLOR, 35);
    EXPECT_EQ(GameColorID::NUMBER_BG, 36);
}

// The checking listing and the headers come out of one generator run; they must agree.
TEST(IdTables, ListingAgreesWithTheHeaders) {
    const std::map<std::string, int32_t> sample = {
        {"MONEY_FORMAT", StringID::MONEY_FORMAT},
        {"ORDER_HELP_ADMIN_SWAP_EXCES", OrderID::ORDER_HELP_ADMIN_SWAP_EXCES},
        {"EXEC_EVIL", ImageID::EXEC_EVIL},
        {"DEFAULT_HIGHLIGHT", GameColorID::DEFAULT_HIGHLIGHT},
    };
    // The lookup goes by name alone, whatever the table, so the samples must be names that occur
    // in one table only. A name such as SCENARIO, which two tables have, would be counted twice,
    // and a missing name would leave the count short.
    int matched = 0;
    for (const auto& t : kIdTableListings) {
        for (int32_t i = 0; i < t.count; ++i) {
            auto s = sample.find(t.entries[i].name);
            if (s == sample.end()) continue;
            EXPECT_EQ(t.entries[i].value, s->second) << t.table << "::" << s->first;
            ++matched;
        }
    }
    EXPECT_EQ(matched, static_cast<int>(sample.size()));
}
