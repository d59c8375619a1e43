#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
class Value;
}
namespace vrk::ge::event {
class GameEvent;
}

namespace vrk::ge::screens {

// The host's part in giving each joining player a skin, as the pre-game rooms do it on
// GET_SKIN: the first skin of the player's preference list that the game state has not
// booked is booked for the player and announced to the network.
//
// The preference list comes from the network: at most PREFERENCES entries are read, and
// entries that are no player skin (0..5) are skipped. A GET_SKIN without a list (the
// joiner's credentials carry none) tries the skins in their own order. Static only; called
// on the clock thread, where the game state's skins are changed.
class RoomSkins {
public:
    static constexpr const char* CNAME = "RoomSkins";
    static constexpr int32_t PREFERENCES = 6;
    static constexpr int32_t PLAYER_SKINS = 6;

    RoomSkins() = delete;

    // The skins of a preference list (an int array or a vector of ints), in order; none for
    // anything else.
    static std::optional<std::vector<int32_t>> preferences(const platform::Value& list);
    // The first skin of the preferences that `taken` says is free; with no preferences, the
    // first free skin of all; none when every one tried is taken.
    static std::optional<int32_t> choose(const std::optional<std::vector<int32_t>>& prefs,
                                         const std::function<bool(int32_t)>& taken);
    // GET_SKIN (string: the player's universal name; object: the preference list): the skin
    // booked for the player, after SET_SKIN with the name and the skin went out as an output
    // event to the network only (a failure to send is logged); none, with nothing booked
    // or sent, when every skin tried is taken or there is no game state.
    static std::optional<int32_t> book(const event::GameEvent& getSkin);
};

}  // namespace vrk::ge::screens
