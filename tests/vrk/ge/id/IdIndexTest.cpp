/*
 * Checks the functions that turn small game indices, such as an order kind, an executive type with
 * a photo number or a colour, into ids of the big tables. Where a whole group is walked, the id
 * that comes back is looked up in kIdTableListings and its name is compared with a name built from
 * the index, so a shifted or reordered group fails by name and not just by number. Fixed constants
 * cover the group edges. The last test leaves each group by a step or more and expects an
 * exception.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/IdTableListing.h"

using namespace vrk::ge::id;

namespace {

// The first name that the table gives to a value (never an alias).
std::string nameOf(const char* table, int32_t value) {
    // A linear search through all listings is enough here, as the tables have a few hundred
    // entries at the most.
    for (const auto& t : kIdTableListings) {
        if (std::strcmp(t.table, table) != 0) continue;
        for (int32_t i = 0; i < t.count; ++i) {
            // Skipping aliases makes the answer unique: value 0 of OrderID belongs to both
            // ORDER_CAT_CORPORATE and ORDER_START, and only the first is returned.
            if (t.entries[i].value == value && !t.entries[i].alias) return t.entries[i].name;
        }
    }
    // An unknown table or value gives a text that matches no expected name, so the comparison
    // fails with a readable message.
    return "<none>";
}

std::string withoutOrderPrefix(const std::string& kindName) {
    return kindName.substr(std::strlen("ORDER_"));
}

}  // namespace

// This one is checked while compiling: if orderName stopped being usable in a constant expression,
// the build would break before any test ran.
static_assert(IdIndex::orderName(0) == OrderID::ORDER_CORP_BUILD_PRODUCT, "usable in constants");

// Kind 21 has one place in four blocks: name 9 + 21 = 30, help 77 + 21 = 98, class 146 + 21 = 167
// and description 303 + 21 = 324. Kind 67 is the last one.
TEST(IdIndex, OrderEntriesOfTheEditCases) {
    EXPECT_EQ(IdIndex::orderCategoryName(0), OrderID::ORDER_CAT_CORPORATE);
    EXPECT_EQ(IdIndex::orderCategoryName(8), OrderID::ORDER_CAT_HACKING);
    EXPECT_EQ(IdIndex::orderName(21), OrderID::ORDER_ADMIN_SWAP_EXECS);
    EXPECT_EQ(IdIndex::orderHelp(21), OrderID::ORDER_HELP_ADMIN_SWAP_EXCES);
    EXPECT_EQ(IdIndex::orderClass(21), OrderID::ORDER_CLASS_ADMIN_SWAP_EXECS);
    EXPECT_EQ(IdIndex::orderDescription(21), OrderID::ORDER_HELP_21);
    EXPECT_EQ(IdIndex::orderName(67), OrderID::ORDER_SEC_DESTROY_FIREWALL);
    EXPECT_EQ(IdIndex::orderDescription(67), OrderID::ORDER_HELP_67);
}

// Every kind's help text and builder class name carry the kind's own name, so the three
// blocks line up entry for entry.
TEST(IdIndex, OrderBlocksLineUpForEveryKind) {
    // The 68 kinds are numbered from 0, apart from the nine categories that come before them in
    // the table.
    for (int32_t k = 0; k < 68; ++k) {
        SCOPED_TRACE(k);
        const std::string kind = withoutOrderPrefix(nameOf("OrderID", IdIndex::orderName(k)));
        // The help entry of this one kind is spelled EXCES where its name and class have EXECS, so
        // the expected text is switched for it alone.
        const std::string help = kind == "ADMIN_SWAP_EXECS" ? "ADMIN_SWAP_EXCES" : kind;
        EXPECT_EQ(nameOf("OrderID", IdIndex::orderHelp(k)), "ORDER_HELP_" + help);
        EXPECT_EQ(nameOf("OrderID", IdIndex::orderClass(k)), "ORDER_CLASS_" + kind);
        // Descriptions are named by kind number and not by kind name, so the number itself is the
        // expected ending.
        EXPECT_EQ(nameOf("OrderID", IdIndex::orderDescription(k)),
                  "ORDER_HELP_" + std::to_string(k));
    }
}

// Portraits and names share one layout of 16 types with 6 entries each, so type t and photo p
// stand at 6 * t + p. ZORVANE is type 11, which puts its first portrait 66 places after the first
// portrait of LOYAL.
TEST(IdIndex, ExecutivesCorporationsAndTraits) {
    const char* types[] = {"LOYAL",     "LAWYER",   "SHADY",    "WHIZKID",    "TIGHT",    "FRUGAL",
                           "CONNECTED", "INIT",     "CHARMING", "EMPOWERING", "SALESMAN", "ZORVANE",
                           "SMART",     "TALENTED", "STALWART", "GREEDY"};
    for (int32_t t = 0; t < 16; ++t) {
        for (int32_t p = 0; p < 6; ++p) {
            EXPECT_EQ(nameOf("ImageID", IdIndex::executivePortrait(t, p)),
                      std::string("EXEC_") + types[t] + "_" + std::to_string(p));
            EXPECT_EQ(IdIndex::executiveName(t, p), 6 * t + p);
        }
    }
    EXPECT_EQ(IdIndex::executivePortrait(11, 0), ImageID::EXEC_ZORVANE_0);
    // The last regular entry, 6 * 15 + 5 = 95, must be followed directly by the EVIL one, which
    // the type and photo pair cannot reach.
    EXPECT_EQ(IdIndex::executivePortrait(15, 5) + 1, ImageID::EXEC_EVIL);
    EXPECT_EQ(IdIndex::executiveName(15, 5) + 1, CEOID::NAME_EVIL);

    // Rolls count from 1 and players from 0, with 15 names for a player: player 1 with roll 1
    // gives 15 * 1 + 1 - 1 = 15, and player 5 with roll 15 gives 89, the last name.
    EXPECT_EQ(IdIndex::corporationName(0, 1), CorpID::CORP_0);
    EXPECT_EQ(IdIndex::corporationName(1, 1), CorpID::CORP_15);
    EXPECT_EQ(IdIndex::corporationName(5, 15), CorpID::CORP_89);

    // Names, descriptions and help texts are three blocks of 20, so trait 7 has its description at
    // 27 and trait 19 its help at 59.
    EXPECT_EQ(IdIndex::traitName(0), TraitsID::TRAIT_0);
    EXPECT_EQ(IdIndex::traitDescription(7), TraitsID::TRAIT_DESC_7);
    EXPECT_EQ(IdIndex::traitHelp(19), TraitsID::HELP_TRAIT_19);
}

// The 42 titles fill the values 0 to 41, which lets the loop variable serve as the title id. Two
// titles have bodies that are not named after them and are listed as exceptions.
TEST(IdIndex, HeadlineBodiesFollowTheirTitles) {
    for (int32_t v = 0; v < 42; ++v) {
        const std::string title = nameOf("DialogsID", v);
        std::string body = "DESC_" + title;
        if (title == "JUSTICE_DEPT_IN") body = "DESC_GOVT_EYES_INDUSTRY";
        if (title == "JUSTICE_DEPT_OUT") body = "DESC_GOVT_SHIFT_FOCUS";
        EXPECT_EQ(nameOf("DialogsID", IdIndex::headlineBody(v)), body) << title;
    }
    EXPECT_EQ(IdIndex::headlineBody(DialogsID::JUSTICE_DEPT_IN),
              DialogsID::DESC_GOVT_EYES_INDUSTRY);
}

// The order of these word lists is the order of the ids, so moving a word breaks the match. The
// lists differ on purpose in their fourth place: YELLOW for colours, CLOCK for the LR frames and
// for sounds, CLOCKS for skin images.
TEST(IdIndex, ColourSkinAndSoundGroups) {
    const char* colours[] = {"RED", "BLUE", "GREEN", "YELLOW", "ORANGE", "PURPLE", "BROWN", "GREY"};
    const char* frameColours[] = {"RED",    "BLUE",  "GREEN", "CLOCK", "ORANGE",
                                  "PURPLE", "BROWN", "GREY",  "GEN"};
    const char* skins[] = {"FIRE", "COMPUTER", "ECO",     "CLOCKS",
                           "RUST", "MEDIEVAL", "STARTUP", "EVIL"};
    const char* soundSkins[] = {"FIRE", "COMPUTER", "ECO",     "CLOCK",
                                "RUST", "MEDIEVAL", "STARTUP", "EVIL"};
    const char* sounds[] = {"WELL",  "CALAMITY", "EXCELLENT", "POOR",
                            "STING", "TERRIBLE", "THEME",     "BAD_STING"};
    for (int32_t c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(nameOf("ImageID", IdIndex::colorImage(ImageID::THUMB_RED, c)),
                  std::string("THUMB_") + colours[c]);
        EXPECT_EQ(nameOf("ImageID", IdIndex::colorImage(ImageID::MARKET_SQ2_RED, c)),
                  std::string("MARKET_SQ2_") + colours[c]);
        EXPECT_EQ(nameOf("ImageID", IdIndex::colorImage(ImageID::SKIN_BAR_FIRE, c)),
                  std::string("SKIN_BAR_") + skins[c]);
        // Colour and skin advance together here: place 1 is BLDG_BLUE_COMPUTER, not
        // BLDG_RED_COMPUTER.
        EXPECT_EQ(nameOf("ImageID", IdIndex::colorImage(ImageID::BLDG_RED_FIRE, c)),
                  std::string("BLDG_") + colours[c] + "_" + skins[c]);
        // Sounds are grouped by skin, eight to a skin, so the sound number moves fastest. The
        // block runs from FIRE_WELL at 12 to EVIL_BAD_STING at 12 + 8 * 7 + 7 = 75.
        for (int32_t s = 0; s < 8; ++s) {
            EXPECT_EQ(nameOf("SoundID", IdIndex::skinSound(c, s)),
                      std::string(soundSkins[c]) + "_" + sounds[s]);
        }
    }
    // Dialog frames have a ninth place, GEN, after the eight colours, which is why they have a
    // function and a limit of their own.
    for (int32_t m = 0; m < 9; ++m) {
        EXPECT_EQ(nameOf("ImageID", IdIndex::dialogFrameImage(ImageID::DLG_RED_LR, m)),
                  std::string("DLG_") + frameColours[m] + "_LR");
    }
    // EVIL is an alias of GREY, value 7, so it picks the last of the eight places.
    EXPECT_EQ(IdIndex::colorImage(ImageID::MFD_DEALS_PICK_RED, GameColorID::EVIL),
              ImageID::MFD_DEALS_PICK_EVIL);
    // The fourth frame is called YELLOW in the UR group but CLOCK in the LR group; the place
    // counts, not the word.
    EXPECT_EQ(IdIndex::dialogFrameImage(ImageID::DLG_RED_UR, 3), ImageID::DLG_YELLOW_UR);

    // A dark colour lies 11 after its light one, so RED 0 gives 11 and HACKER 10 gives 21, the two
    // ends of the accepted range.
    EXPECT_EQ(IdIndex::darkColor(GameColorID::RED), GameColorID::DARK_RED);
    EXPECT_EQ(IdIndex::darkColor(GameColorID::JUSTICE), GameColorID::DARK_JUSTICE);
    EXPECT_EQ(IdIndex::darkColor(GameColorID::HACKER), GameColorID::DARK_HACKER);
}

// An index outside its group would name an entry of a neighbouring group; it is refused.
TEST(IdIndex, IndicesOutsideTheirGroupThrow) {
    // Each call is wrapped in a lambda so that it runs inside EXPECT_THROW; called directly, the
    // first one would throw while the list was still being built. Many cases stand one step
    // outside a limit: category 9, for example, would otherwise land on ORDER_CORP_BUILD_PRODUCT.
    // Roll 0 is refused because rolls start at 1, and colour 11 because it is already a dark one.
    // INT_MIN and INT_MAX catch a check made only after the arithmetic, which could overflow.
    const std::vector<std::pair<const char*, std::function<int32_t()>>> cases = {
        {"category -1", [] { return IdIndex::orderCategoryName(-1); }},
        {"category 9", [] { return IdIndex::orderCategoryName(9); }},
        {"kind -1", [] { return IdIndex::orderName(-1); }},
        {"kind 68 name", [] { return IdIndex::orderName(68); }},
        {"kind 68 help", [] { return IdIndex::orderHelp(68); }},
        {"kind 68 class", [] { return IdIndex::orderClass(68); }},
        {"kind INT_MAX", [] { return IdIndex::orderDescription(INT_MAX); }},
        {"type 16", [] { return IdIndex::executiveName(16, 0); }},
        {"type -1", [] { return IdIndex::executivePortrait(-1, 0); }},
        {"photo 6", [] { return IdIndex::executivePortrait(0, 6); }},
        {"type INT_MIN", [] { return IdIndex::executiveName(INT_MIN, 0); }},
        {"player 6", [] { return IdIndex::corporationName(6, 1); }},
        {"player -1", [] { return IdIndex::corporationName(-1, 1); }},
        {"roll 0", [] { return IdIndex::corporationName(0, 0); }},
        {"roll 16", [] { return IdIndex::corporationName(0, 16); }},
        {"trait 20", [] { return IdIndex::traitName(20); }},
        {"trait -1", [] { return IdIndex::traitHelp(-1); }},
        {"trait 20 desc", [] { return IdIndex::traitDescription(20); }},
        {"title 42", [] { return IdIndex::headlineBody(42); }},
        {"title -1", [] { return IdIndex::headlineBody(-1); }},
        {"place 8", [] { return IdIndex::colorImage(ImageID::THUMB_RED, 8); }},
        {"place -1", [] { return IdIndex::colorImage(ImageID::THUMB_RED, -1); }},
        {"frame 9", [] { return IdIndex::dialogFrameImage(ImageID::DLG_RED_LR, 9); }},
        {"skin 8", [] { return IdIndex::skinSound(8, 0); }},
        {"sound 8", [] { return IdIndex::skinSound(0, 8); }},
        {"colour 11", [] { return IdIndex::darkColor(11); }},
        {"colour -1", [] { return IdIndex::darkColor(-1); }},
    };
    for (const auto& [what, call] : cases) {
        EXPECT_THROW(call(), platform::IndexOutOfBoundsException) << what;
    }
}
