#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::screens {

// The header at the front of a saved game: the format date of the writing program, the
// player's description, the scenario, the round of saving and the game's last round, and
// from FIRST_DATED_VERSION on a version text and the date of saving.
//
// A saved game is outside input: read refuses a string longer than MAX_TEXT bytes, and
// the screen shows a header string without control characters, cut to SHOWN_UNITS
// (ContainerZero::displayName).
struct SavedGameHeader {
    static constexpr int32_t FIRST_DATED_VERSION = 19981024;
    // The longest header string read (the stream's strings can hold 64 KB).
    static constexpr size_t MAX_TEXT = 256;
    // A save slot is one line of the list; what is shown of a header string is cut here.
    static constexpr size_t SHOWN_UNITS = 40;

    int32_t version = -1;
    std::string description;
    int32_t scenario = -1;
    int32_t round = -1;
    int32_t limit = -1;
    std::string versionText;
    std::string date;

    void write(io::VRKDataOutputStream& out) const;
    // Reads field by field; what was read stays in the header when a later field fails.
    // False (stream failed) for a cut header or a string beyond MAX_TEXT.
    bool read(io::VRKDataInputStream& in);

    // Today's date as the header stores it, "yyyy-mm-dd" (UTC).
    static std::string today();
};

}  // namespace vrk::ge::screens
