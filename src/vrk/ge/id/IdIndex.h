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
#include "vrk/ge/id/SoundID.h"
#include "vrk/ge/id/TraitsID.h"

namespace vrk::ge::id {

// Entries of the identifier tables that are found by arithmetic over their laid-out
// groups. Every function checks its arguments and throws
// platform::IndexOutOfBoundsException outside the group, so a bad index never silently
// names a neighbouring entry of another group.
class IdIndex {
public:
    IdIndex() = delete;

    // "Order" table: the name of order category c (0-8).
    static constexpr int32_t orderCategoryName(int32_t category) {
        return OrderID::ORDER_CAT_CORPORATE +
               check(category, 0, kOrderCategories - 1, "order category");
    }
    // "Order" table, for order kind k (0-67): its name, the help text of the single-order
    // screen, the builder class name (without its package) and the description of the
    // orders screen.
    static constexpr int32_t orderName(int32_t kind) {
        return OrderID::ORDER_CORP_START + orderKind(kind);
    }
    static constexpr int32_t orderHelp(int32_t kind) {
        return OrderID::ORDER_HELP_START + orderKind(kind);
    }
    static constexpr int32_t orderClass(int32_t kind) {
        return OrderID::ORDER_CLASS_START + orderKind(kind);
    }
    static constexpr int32_t orderDescription(int32_t kind) {
        return OrderID::ORDER_HELP_0 + orderKind(kind);
    }

    // An executive of type t (0-15) with photo p (0-5): the last name in the "CEO" table
    // and the portrait image. The evil executive has CEOID::NAME_EVIL and ImageID::EXEC_EVIL.
    static constexpr int32_t executiveName(int32_t type, int32_t photo) {
        return CEOID::NAME_0 + executive(type, photo);
    }
    static constexpr int32_t executivePortrait(int32_t type, int32_t photo) {
        return ImageID::EXEC_START + executive(type, photo);
    }

    // "Corp" table: the corporation name for player index i (0-5) and a roll d (1-15) of a
    // 15-sided die; each player index has its own fifteen names.
    static constexpr int32_t corporationName(int32_t playerIndex, int32_t roll) {
        return CorpID::CORP_0 +
               kCorpNamesPerPlayer * check(playerIndex, 0, kCorpPlayers - 1, "player index") +
               check(roll, 1, kCorpNamesPerPlayer, "corporation name roll") - 1;
    }

    // "Traits" table, for trait number n (0-19: sixteen traits, then four flaws): name,
    // description and help text.
    static constexpr int32_t traitName(int32_t trait) {
        return TraitsID::TRAIT_0 + traitNum(trait);
    }
    static constexpr int32_t traitDescription(int32_t trait) {
        return TraitsID::TRAIT_DESC_0 + traitNum(trait);
    }
    static constexpr int32_t traitHelp(int32_t trait) {
        return TraitsID::HELP_TRAIT_0 + traitNum(trait);
    }

    // "Dialogs" table: the body of the headline title at value v (0-41).
    static constexpr int32_t headlineBody(int32_t title) {
        return DialogsID::DESC_EXEC_DIES + check(title, 0, kHeadlines - 1, "headline title");
    }

    // Image groups that exist once per colour place (0-7: red, blue, green, yellow,
    // orange, purple, brown, grey or evil) or once per skin (the same eight places), given
    // by their first member: ImageID::THUMB_RED, ImageID::BLDG_RED_FIRE, ...
    static constexpr int32_t colorImage(int32_t first, int32_t place) {
        return first + check(place, 0, kColorPlaces - 1, "colour place");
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
        return SoundID::FIRE_WELL + kSkinSounds * check(skin, 0, kColorPlaces - 1, "skin") +
               check(sound, 0, kSkinSounds - 1, "skin sound");
    }

    // Colour table: the darker variant of colour c (0-10: the eight colour places and the
    // three outside forces).
    static constexpr int32_t darkColor(int32_t color) {
        return GameColorID::DARK_RED + check(color, 0, kDarkColors - 1, "colour");
    }

private:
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
