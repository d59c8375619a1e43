#pragma once

#include <cstdint>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/id/CEOID.h"
#include "vrk/ge/id/CorpID.h"
#include "vrk/ge/id/DialogsID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/id/SoundID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/id/TraitsID.h"

namespace vrk::ge::id {

// A run of consecutive ids of one identifier table that the code reaches from its first id
// by arithmetic (a skin, a direction, an order kind added to the first). The build's check
// of the ids in use (tools/check_ids) takes every id of every run in IdIndex::RANGES as in
// use, besides the ids that the code and the widget trees name.
struct IdRange {
    const char* table;  // the identifier table's name, "ImageID"
    int32_t first;
    int32_t count;
    const char* use;  // what the code reaches through it, for the check's messages

    constexpr int32_t last() const { return first + count - 1; }
    constexpr bool contains(int32_t id) const { return id >= first && id <= last(); }
};

// Entries of the identifier tables that are found by arithmetic over their laid-out
// groups. Every function checks its arguments and throws
// platform::IndexOutOfBoundsException outside the group, so a bad index never silently
// names a neighbouring entry of another group.
class IdIndex {
    static constexpr int32_t kOrderCategories =
        OrderID::ORDER_CORP_START - OrderID::ORDER_CAT_CORPORATE;
    static constexpr int32_t kOrderKinds = OrderID::ORDER_HELP_START - OrderID::ORDER_CORP_START;
    static constexpr int32_t kPhotos = 6;
    static constexpr int32_t kExecutiveTypes = (CEOID::NAME_EVIL - CEOID::NAME_0) / kPhotos;
    static constexpr int32_t kCorpNamesPerPlayer = 15;
    static constexpr int32_t kCorpPlayers =
        (CorpID::CORP_89 - CorpID::CORP_0 + 1) / kCorpNamesPerPlayer;
    static constexpr int32_t kTraits = TraitsID::TRAIT_DESC_0 - TraitsID::TRAIT_0;
    static constexpr int32_t kHeadlines = DialogsID::DESC_EXEC_DIES - DialogsID::EXEC_DIES;
    static constexpr int32_t kColorPlaces = GameColorID::JUSTICE - GameColorID::RED;
    static constexpr int32_t kSkinSounds = SoundID::COMPUTER_WELL - SoundID::FIRE_WELL;
    static constexpr int32_t kDarkColors = GameColorID::DARK_RED - GameColorID::RED;
    // The six scenarios (the campaign's name is apart).
    static constexpr int32_t kScenarioNames = ShellID::SCENARIO_5 - ShellID::SCENARIO_0 + 1;
    // The campaign (0) and the six scenarios.
    static constexpr int32_t kScenarios = ShellID::SCENARIO_DESCRIPTION_6 - ShellID::SCENARIO_DESCRIPTION_0 + 1;

public:
    IdIndex() = delete;

    // The runs that the functions below and the code's own arithmetic reach. A run is
    // declared here once; an id that the code reaches as "first + n" lies in one of them.
    static constexpr IdRange ORDER_CATEGORY_NAMES{"OrderID", OrderID::ORDER_CAT_CORPORATE, kOrderCategories,
                                                  "order category names"};
    static constexpr IdRange ORDER_NAMES{"OrderID", OrderID::ORDER_CORP_START, kOrderKinds, "order names"};
    static constexpr IdRange ORDER_HELPS{"OrderID", OrderID::ORDER_HELP_START, kOrderKinds, "order help texts"};
    static constexpr IdRange ORDER_CLASSES{"OrderID", OrderID::ORDER_CLASS_START, kOrderKinds,
                                           "order builder class names"};
    static constexpr IdRange ORDER_DESCRIPTIONS{"OrderID", OrderID::ORDER_HELP_0, kOrderKinds,
                                                "order descriptions"};
    // The evil executive follows the sixteen types' six photos in both.
    static constexpr IdRange EXECUTIVE_NAMES{"CEOID", CEOID::NAME_0, kExecutiveTypes * kPhotos + 1,
                                             "executive last names by photo"};
    static constexpr IdRange EXECUTIVE_PORTRAITS{"ImageID", ImageID::EXEC_START, kExecutiveTypes * kPhotos + 1,
                                                 "executive portraits by photo"};
    static constexpr IdRange CORPORATION_NAMES{"CorpID", CorpID::CORP_0, kCorpPlayers * kCorpNamesPerPlayer,
                                               "corporation names by player and roll"};
    static constexpr IdRange TRAIT_NAMES{"TraitsID", TraitsID::TRAIT_0, kTraits, "trait names"};
    static constexpr IdRange TRAIT_DESCRIPTIONS{"TraitsID", TraitsID::TRAIT_DESC_0, kTraits, "trait descriptions"};
    static constexpr IdRange TRAIT_HELPS{"TraitsID", TraitsID::HELP_TRAIT_0, kTraits, "trait help texts"};
    static constexpr IdRange HEADLINE_BODIES{"DialogsID", DialogsID::DESC_EXEC_DIES, kHeadlines,
                                             "headline bodies by title"};
    static constexpr IdRange SKIN_SOUNDS{"SoundID", SoundID::FIRE_WELL, kColorPlaces * kSkinSounds,
                                         "the eight sounds of each skin"};
    static constexpr IdRange BUILDINGS{"ImageID", ImageID::BLDG_RED_FIRE, kColorPlaces, "company buildings by skin"};
    // The game screen's frame by the local skin: the bar under the ticker and the header.
    static constexpr IdRange SKIN_BARS{"ImageID", ImageID::SKIN_BAR_START, kColorPlaces, "the game screen's bar by skin"};
    static constexpr IdRange HEAD_BUTTONS{"ImageID", ImageID::BUTTON_HEAD_FIRE, kColorPlaces,
                                          "the game screen's header by skin"};
    // The game screen's bottom bar by skin.
    static constexpr IdRange BOTTOM_BARS{"ImageID", ImageID::MFD_START, kColorPlaces, "the bottom bar by skin"};
    // The pop-up of a pick (the order editor's department menu) by the local skin.
    static constexpr IdRange DEAL_PICKS{"ImageID", ImageID::MFD_DEALS_PICK_RED, kColorPlaces,
                                        "the pop-up of a pick by skin"};
    // "Order" table: the help lines of the three firewall, virus and frame buttons.
    static constexpr IdRange MODIFIER_HELPS{"OrderID", OrderID::HELP_FIREWALL_VIRUS_SHIELD,
                                            OrderID::HELP_FRAME_FELONIOUS - OrderID::HELP_FIREWALL_VIRUS_SHIELD + 1,
                                            "the order editor's modifier help lines"};
    // The skinned scroll bars of the in-game lists: up arrows, down arrows and thumbs, each
    // eight by skin.
    static constexpr IdRange SCROLL_BAR_PIECES{"ImageID", ImageID::ARROW_UP_RED, 3 * kColorPlaces,
                                               "skinned scroll-bar arrows and thumbs"};
    // "Order" table: the refusals of a failed resolver test, by its "errCode" (0 to 6).
    static constexpr IdRange ORDER_ERROR_CODES{"OrderID", OrderID::ERR_CODE_CANT_AFFORD,
                                               OrderID::ERR_CODE_CO_OPTED - OrderID::ERR_CODE_CANT_AFFORD + 1,
                                               "refusals by resolver error code"};
    static constexpr IdRange MARKET_SQUARES{"ImageID", ImageID::MARKET_SQ_RED, kColorPlaces,
                                            "market squares by owner's skin"};
    static constexpr IdRange MARKET_SQUARES_PATTERNED{"ImageID", ImageID::MARKET_SQ2_RED, kColorPlaces,
                                                      "colour-blind market squares by owner's skin"};
    // The pieces of the skinned frames: face and wing of each skin, then the corners and
    // borders of each skin followed by the general frame's.
    static constexpr IdRange DIALOG_FRAMES{"ImageID", ImageID::DLG_RED_FACE,
                                           ImageID::DLG_GEN_UL - ImageID::DLG_RED_FACE + 1,
                                           "skinned frame pieces by skin"};
    static constexpr IdRange NETWORK_LINES{"ImageID", ImageID::NET_CONNECT_START,
                                           ImageID::NET_CONNECT_NW - ImageID::NET_CONNECT_START + 1,
                                           "network lines by direction"};
    static constexpr IdRange DEPARTMENT_NAMES{"StringID", StringID::DEPT_PRODUCT,
                                              StringID::DEPT_COMPUTER_CORE - StringID::DEPT_PRODUCT + 1,
                                              "department names by type"};
    static constexpr IdRange CULTURE_NAMES{"StringID", StringID::CULTURE_0,
                                           StringID::CULTURE_9 - StringID::CULTURE_0 + 1,
                                           "corporate culture names"};
    static constexpr IdRange DEAL_ACTIONS{"StringID", StringID::DEAL_LEGAL_ATTACK,
                                          StringID::DEAL_VIRUS_SCAN - StringID::DEAL_LEGAL_ATTACK + 1,
                                          "deal action names"};
    // The outside forces' tickers and names by corporation index (8 to 10).
    static constexpr IdRange FORCE_TICKERS{"StringID", StringID::JUSTICE_TICKER, 3, "outside forces' tickers"};
    static constexpr IdRange FORCE_NAMES{"StringID", StringID::JUSTICE_NAME, 3, "outside forces' names"};
    // The information panel's help lines of each department type and of its three counters.
    static constexpr IdRange DEPARTMENT_HELPS{"StringID", StringID::HELP_DEPT_PRODUCT,
                                              StringID::HELP_DEPT_COMPUTER_CORE - StringID::HELP_DEPT_PRODUCT + 1,
                                              "department help lines by type"};
    static constexpr IdRange COUNTER_HELPS{"StringID", StringID::HELP_ICON_0,
                                           StringID::HELP_ICON_2 - StringID::HELP_ICON_0 + 1, "counter help lines"};
    // What a player's departure shows, by the departure's reason (0 to 3).
    static constexpr IdRange DEPARTURE_TEXTS{"StringID", StringID::CLIENT_VOLUNTARY, 4, "player departures by reason"};
    // The history sentences, some reached from an order id, a firewall variant or a virus kind.
    static constexpr IdRange HISTORY_SENTENCES{"StringID", StringID::HIST_EXEC_BUILD_DEPT,
                                               StringID::HIST_CORP_FOUNDED - StringID::HIST_EXEC_BUILD_DEPT + 1,
                                               "history sentences"};
    // The headlines screen's picture of each headline kind.
    static constexpr IdRange HEADLINE_PICTURES{"ImageID", ImageID::HEADLINE_PIC_0, kHeadlines,
                                               "headline pictures by kind"};
    // The bottom bar's help lines over the six figures of a corporation.
    static constexpr IdRange CORP_INFO_HELPS{"StringID", StringID::HELP_CORP_INFO_0,
                                             StringID::HELP_CORP_INFO_5 - StringID::HELP_CORP_INFO_0 + 1,
                                             "the bottom bar's figure help lines"};
    // The outside forces' arrival and departure sounds (justice, mafia, hackers).
    static constexpr IdRange FORCE_SOUNDS{"SoundID", SoundID::GLOBAL_JUSTICE,
                                          SoundID::GLOBAL_HACKERS_LEAVING - SoundID::GLOBAL_JUSTICE + 1,
                                          "outside forces' arrival and departure sounds"};
    // "Shell" table: the description of each scenario, the campaign's first.
    static constexpr IdRange SCENARIO_DESCRIPTIONS{"ShellID", ShellID::SCENARIO_DESCRIPTION_0, kScenarios,
                                                   "scenario descriptions"};
    // "Shell" table: the name of each scenario, the campaign's first.
    static constexpr IdRange SCENARIO_NAMES{"ShellID", ShellID::SCENARIO_C, kScenarios, "scenario names"};

    static constexpr IdRange RANGES[] = {
        ORDER_CATEGORY_NAMES, ORDER_NAMES, ORDER_HELPS, ORDER_CLASSES, ORDER_DESCRIPTIONS,
        EXECUTIVE_NAMES, EXECUTIVE_PORTRAITS, CORPORATION_NAMES, TRAIT_NAMES, TRAIT_DESCRIPTIONS,
        TRAIT_HELPS, HEADLINE_BODIES, SKIN_SOUNDS, BUILDINGS, SKIN_BARS, HEAD_BUTTONS, BOTTOM_BARS,
        DEAL_PICKS, MODIFIER_HELPS, SCROLL_BAR_PIECES, ORDER_ERROR_CODES, MARKET_SQUARES,
        MARKET_SQUARES_PATTERNED, DIALOG_FRAMES, NETWORK_LINES, DEPARTMENT_NAMES, CULTURE_NAMES, DEAL_ACTIONS,
        FORCE_TICKERS, FORCE_NAMES, DEPARTMENT_HELPS, COUNTER_HELPS, DEPARTURE_TEXTS, HISTORY_SENTENCES,
        SCENARIO_DESCRIPTIONS, SCENARIO_NAMES, HEADLINE_PICTURES, FORCE_SOUNDS, CORP_INFO_HELPS};

    // "Shell" table: the description of scenario s (0, the campaign, to 6).
    static constexpr int32_t scenarioDescription(int32_t scenario) {
        return SCENARIO_DESCRIPTIONS.first + check(scenario, 0, kScenarios - 1, "scenario");
    }

    // "Shell" table: the name of scenario s (0, the campaign, to 6).
    static constexpr int32_t scenarioName(int32_t scenario) {
        return SCENARIO_NAMES.first + check(scenario, 0, kScenarios - 1, "scenario");
    }

    // "Order" table: the name of order category c (0-8).
    static constexpr int32_t orderCategoryName(int32_t category) {
        return ORDER_CATEGORY_NAMES.first + check(category, 0, kOrderCategories - 1, "order category");
    }
    // "Order" table, for order kind k (0-67): its name, the help text of the single-order
    // screen, the builder class name (without its package) and the description of the
    // orders screen.
    static constexpr int32_t orderName(int32_t kind) {
        return ORDER_NAMES.first + orderKind(kind);
    }
    static constexpr int32_t orderHelp(int32_t kind) {
        return ORDER_HELPS.first + orderKind(kind);
    }
    static constexpr int32_t orderClass(int32_t kind) {
        return ORDER_CLASSES.first + orderKind(kind);
    }
    static constexpr int32_t orderDescription(int32_t kind) {
        return ORDER_DESCRIPTIONS.first + orderKind(kind);
    }

    // "Order" table: the refusal of a failed resolver test with error code e (0-6).
    static constexpr int32_t orderErrorCode(int32_t code) {
        return ORDER_ERROR_CODES.first + check(code, 0, ORDER_ERROR_CODES.count - 1, "order error code");
    }

    // An executive of type t (0-15) with photo p (0-5): the last name in the "CEO" table
    // and the portrait image. The evil executive has CEOID::NAME_EVIL and ImageID::EXEC_EVIL.
    static constexpr int32_t executiveName(int32_t type, int32_t photo) {
        return EXECUTIVE_NAMES.first + executive(type, photo);
    }
    static constexpr int32_t executivePortrait(int32_t type, int32_t photo) {
        return EXECUTIVE_PORTRAITS.first + executive(type, photo);
    }

    // "Corp" table: the corporation name for player index i (0-5) and a roll d (1-15) of a
    // 15-sided die; each player index has its own fifteen names.
    static constexpr int32_t corporationName(int32_t playerIndex, int32_t roll) {
        return CORPORATION_NAMES.first +
               kCorpNamesPerPlayer * check(playerIndex, 0, kCorpPlayers - 1, "player index") +
               check(roll, 1, kCorpNamesPerPlayer, "corporation name roll") - 1;
    }

    // "Traits" table, for trait number n (0-19: sixteen traits, then four flaws): name,
    // description and help text.
    static constexpr int32_t traitName(int32_t trait) {
        return TRAIT_NAMES.first + traitNum(trait);
    }
    static constexpr int32_t traitDescription(int32_t trait) {
        return TRAIT_DESCRIPTIONS.first + traitNum(trait);
    }
    static constexpr int32_t traitHelp(int32_t trait) {
        return TRAIT_HELPS.first + traitNum(trait);
    }

    // A scenario of the six that a game is played in (the campaign, 0, is none of them).
    static constexpr bool isScenario(int32_t scenario) { return scenario >= 1 && scenario <= kScenarioNames; }

    // "Dialogs" table: the body of the headline title at value v (0-41).
    static constexpr int32_t headlineBody(int32_t title) {
        return HEADLINE_BODIES.first + check(title, 0, kHeadlines - 1, "headline title");
    }

    // Image groups that exist once per colour place (0-7: red, blue, green, yellow,
    // orange, purple, brown, grey or evil) or once per skin (the same eight places), given
    // by their first member: ImageID::THUMB_RED, ImageID::BLDG_RED_FIRE, ...
    static constexpr int32_t colorImage(int32_t first, int32_t place) {
        return first + check(place, 0, kColorPlaces - 1, "colour place");
    }
    // The picture of headline kind k (0-41).
    static constexpr int32_t headlinePicture(int32_t kind) {
        return HEADLINE_PICTURES.first + check(kind, 0, kHeadlines - 1, "headline kind");
    }
    // Sound registry: an outside force's arrival or departure (0-5: justice in, out, mafia
    // in, out, hackers in, out).
    static constexpr int32_t forceSound(int32_t n) {
        return FORCE_SOUNDS.first + check(n, 0, FORCE_SOUNDS.count - 1, "outside force sound");
    }
    // The bottom bar's help line over figure n (0-5).
    static constexpr int32_t corpInfoHelp(int32_t n) {
        return CORP_INFO_HELPS.first + check(n, 0, CORP_INFO_HELPS.count - 1, "figure");
    }
    // Dialog frame groups (ImageID::DLG_RED_UR, DLG_RED_LR, ...): the eight colour places,
    // then the general frame at 8.
    static constexpr int32_t dialogFrameImage(int32_t first, int32_t member) {
        return first + check(member, 0, kColorPlaces, "dialog frame member");
    }

    // Sound registry: sound s (0-7: well, calamity, excellent, poor, sting, terrible,
    // theme, bad sting) of skin k (0-7: fire, computer, eco, clock, rust, medieval,
    // startup, evil).
    static constexpr int32_t skinSound(int32_t skin, int32_t sound) {
        return SKIN_SOUNDS.first + kSkinSounds * check(skin, 0, kColorPlaces - 1, "skin") +
               check(sound, 0, kSkinSounds - 1, "skin sound");
    }

    // Colour table: the darker variant of colour c (0-10: the eight colour places and the
    // three outside forces).
    static constexpr int32_t darkColor(int32_t color) {
        return GameColorID::DARK_RED + check(color, 0, kDarkColors - 1, "colour");
    }

private:
    static constexpr int32_t check(int32_t value, int32_t low, int32_t high, const char* what) {
        if (value < low || value > high) {
            throw platform::IndexOutOfBoundsException(
                std::string("IdIndex: ") + what + " " + std::to_string(value) + " outside " +
                std::to_string(low) + "-" + std::to_string(high));
        }
        return value;
    }
    static constexpr int32_t orderKind(int32_t kind) {
        return check(kind, 0, kOrderKinds - 1, "order kind");
    }
    static constexpr int32_t traitNum(int32_t trait) {
        return check(trait, 0, kTraits - 1, "trait");
    }
    static constexpr int32_t executive(int32_t type, int32_t photo) {
        return kPhotos * check(type, 0, kExecutiveTypes - 1, "executive type") +
               check(photo, 0, kPhotos - 1, "executive photo");
    }
};

}  // namespace vrk::ge::id
