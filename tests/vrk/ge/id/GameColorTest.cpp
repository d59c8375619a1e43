/*
 * Checks that a colour id leads to its fixed colour and that ids beyond the palette are refused.
 * The expected colours stand in kPalette, which the first test walks, while the others pass ids to
 * GameColor::get directly. The 40 names cover only 37 values, 0 to 36, because three of them are
 * aliases, and the alias and range tests both rest on that difference.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/Exceptions.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"

using vrk::ge::id::GameColor;
using vrk::ge::id::GameColorID;

namespace {

struct ColourCase {
    const char* name;
    int32_t id;
    // Eight bits per channel with red highest and no alpha; the test adds the opaque byte itself.
    uint32_t rgb;
};

// Every name of the palette, aliases included, with its colour.
const ColourCase kPalette[] = {
    {"RED", GameColorID::RED, 0xFF0000},
    {"BLUE", GameColorID::BLUE, 0x009BFF},
    {"GREEN", GameColorID::GREEN, 0x00FF00},
    {"YELLOW", GameColorID::YELLOW, 0xFFFF00},
    {"ORANGE", GameColorID::ORANGE, 0xFF8200},
    {"PURPLE", GameColorID::PURPLE, 0xFF00FF},
    {"BROWN", GameColorID::BROWN, 0xC89664},
    {"GREY", GameColorID::GREY, 0x9696C8},
    {"JUSTICE", GameColorID::JUSTICE, 0x4E59D7},
    {"MAFIA", GameColorID::MAFIA, 0x4CAAA8},
    {"HACKER", GameColorID::HACKER, 0x4DA645},
    {"DARK_RED", GameColorID::DARK_RED, 0x800000},
    {"DARK_BLUE", GameColorID::DARK_BLUE, 0x004C80},
    {"DARK_GREEN", GameColorID::DARK_GREEN, 0x008014},
    {"DARK_YELLOW", GameColorID::DARK_YELLOW, 0x808000},
    {"DARK_ORANGE", GameColorID::DARK_ORANGE, 0x804200},
    {"DARK_PURPLE", GameColorID::DARK_PURPLE, 0x733273},
    {"DARK_BROWN", GameColorID::DARK_BROWN, 0x563E25},
    {"DARK_GREY", GameColorID::DARK_GREY, 0x46465A},
    {"DARK_JUSTICE", GameColorID::DARK_JUSTICE, 0x1B2166},
    {"DARK_MAFIA", GameColorID::DARK_MAFIA, 0x0C3938},
    {"DARK_HACKER", GameColorID::DARK_HACKER, 0x2D4F18},
    {"CYAN", GameColorID::CYAN, 0x00FFFF},
    {"WHITE", GameColorID::WHITE, 0xFFFFFF},
    {"BLACK", GameColorID::BLACK, 0x000000},
    {"EVIL", GameColorID::EVIL, 0x9696C8},
    {"MFD_TEXT", GameColorID::MFD_TEXT, 0x44899D},
    {"SHELL_TEXT", GameColorID::SHELL_TEXT, 0x0090B0},
    {"SHELL_TEXT_DARK", GameColorID::SHELL_TEXT_DARK, 0x006070},
    {"START", GameColorID::START, 0x00B200},
    {"SHELL_QUIT", GameColorID::SHELL_QUIT, 0xD84323},
    {"SHELL_CHECK_NORMAL", GameColorID::SHELL_CHECK_NORMAL, 0x326074},
    {"SHELL_ORANGE", GameColorID::SHELL_ORANGE, 0xDA9742},
    {"SHELL_DARK_ORANGE", GameColorID::SHELL_DARK_ORANGE, 0x8D5916},
    {"ORDER_CAT", GameColorID::ORDER_CAT, 0x005070},
    {"ORDER_COLOR", GameColorID::ORDER_COLOR, 0x404050},
    {"DEFAULT_PRESSED", GameColorID::DEFAULT_PRESSED, 0xFFFF00},
    {"DEFAULT_HIGHLIGHT", GameColorID::DEFAULT_HIGHLIGHT, 0xFFFFFF},
    {"NUMBER_COLOR", GameColorID::NUMBER_COLOR, 0x7EF0BE},
    {"NUMBER_BG", GameColorID::NUMBER_BG, 0x11253D},
};

}  // namespace

// Both the packed value and the single channels are compared, so a getter that picks the wrong
// byte shows up. BLUE, 0x009BFF, must give 0xFF009BFF, then red 0, green 155 and blue 255.
TEST(GameColor, EveryNameHasItsColour) {
    for (const auto& c : kPalette) {
        const platform::Color& colour = GameColor::get(c.id);
        EXPECT_EQ(colour.toARGB(), 0xFF000000u | c.rgb) << c.name;
        // Red needs no mask because the table sets nothing above bit 23.
        EXPECT_EQ(colour.getRed(), static_cast<int32_t>(c.rgb >> 16)) << c.name;
        EXPECT_EQ(colour.getGreen(), static_cast<int32_t>((c.rgb >> 8) & 0xFF)) << c.name;
        EXPECT_EQ(colour.getBlue(), static_cast<int32_t>(c.rgb & 0xFF)) << c.name;
        EXPECT_EQ(colour.getAlpha(), 255) << c.name;
    }
}

// Addresses are compared, not colours: two equal but separate objects would fail here.
TEST(GameColor, AliasesShareTheirColourObject) {
    EXPECT_EQ(&GameColor::get(GameColorID::EVIL), &GameColor::get(GameColorID::GREY));
    EXPECT_EQ(&GameColor::get(GameColorID::DEFAULT_PRESSED), &GameColor::get(GameColorID::YELLOW));
    EXPECT_EQ(&GameColor::get(GameColorID::DEFAULT_HIGHLIGHT), &GameColor::get(GameColorID::WHITE));
    EXPECT_EQ(&GameColor::get(36), &GameColor::get(GameColorID::NUMBER_BG));
}

// The channels are summed because a dark colour may exceed its light one in a single channel:
// DARK_PURPLE has green 0x32 where PURPLE has 0, yet its sum is 280 against 510.
TEST(GameColor, DarkVariantsAreElevenOn) {
    for (int32_t c = GameColorID::RED; c <= GameColorID::HACKER; ++c) {
        const platform::Color& light = GameColor::get(c);
        const platform::Color& dark = GameColor::get(c + 11);
        EXPECT_LE(dark.getRed() + dark.getGreen() + dark.getBlue(),
                  light.getRed() + light.getGreen() + light.getBlue())
            << c;
    }
    EXPECT_EQ(GameColor::get(GameColorID::JUSTICE + 11), platform::Color::fromRGB(0x1B2166));
}

// 37 is the first id past the last value. 40 is the number of names, so a bound that counted the
// aliases as well would let 37 through.
TEST(GameColor, IdsOutsideThePaletteThrow) {
    for (int32_t id : {-1, 37, 40, INT_MIN, INT_MAX}) {
        EXPECT_THROW(GameColor::get(id), platform::IndexOutOfBoundsException) << id;
    }
}
