#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "vrk/ge/gui/SkinContainer.h"

namespace vrk::ge {
class SessionMgr;
}
namespace vrk::ge::gui {
class Audible;
}

namespace vrk::ge::screens {

// The options screen "OPTIONS": the player's name ("PLAYER NAME"), the preferred
// corporation name ("CORP NAME") and ticker ("TICKER"), the master volume ("SOUND
// SLIDER"), sound on or off ("SOUND"), patterned board tiles ("COLOR BLIND") and the skin
// order ("SKIN CYCLE" gives the local player the next skin), framed in the local player's
// skin with a sample board tile. SAVE checks the entries, writes the preferences file
// "prefs.cfg" of the program folder and only then puts the values into the session;
// CANCEL drops every change. Every opening reloads the controls from the session.
//
// Threads: shown and clicked under the graphics lock on the input thread.
class VCOptions : public gui::SkinContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.VCOptions")
    static constexpr const char* CNAME = "VCOptions";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = -1;
    static constexpr int32_t NUM_SKINS = 6;
    static constexpr const char* PREFS_FILE = "prefs.cfg";

    bool init() override;
    bool processEventFromChild(event::VRKEvent& e) override;
    void drawPostViewable(gui::VRK2D& g) override;
    void doVisibleSetup() override;

    // Checks the entries (a message box names the first refused one: false), writes the
    // preferences file and puts its values into the session; a file that cannot be written
    // is reported and changes nothing: false.
    bool saveOptions();
    // The local player takes skin (above 5: 0); the player who had it takes the old one.
    void setSkin(int32_t skin);

    // The string-table entry that refuses the entries, or -1 when they pass. Names and
    // tickers are trimmed first.
    static int32_t refusal(const std::string& corp, const std::string& ticker, const std::string& player);
    // The preferences file's text for the values (a header line, an empty line, one key
    // and value a line). A line longer than the configuration reader takes is left out (and
    // logged): the file holds nothing that the next start would skip.
    static std::string prefsText(const std::string& header, const std::string& player, const std::string& corp,
                                 const std::string& ticker, int32_t volume, bool sound, bool colorBlind,
                                 const std::array<int32_t, NUM_SKINS>& skinOfSlot);
    // A value as the configuration reader reads it back: control characters dropped, a
    // double quote or a backslash preceded by a backslash.
    static std::string escaped(const std::string& value);

    const std::array<int32_t, NUM_SKINS>& getSkinPrefs() const { return mSkinPrefs; }
    int32_t getNextSound() const { return mNextSound; }
    bool isColorBlind() const { return mColorBlind; }

private:
    std::string entryText(const char* id) const;

    SessionMgr* mSessionMgr = nullptr;
    gui::Audible* mCurrentSound = nullptr;
    int32_t mNextSound = 0;
    bool mColorBlind = false;
    bool mMusic = false;
    bool mSound = true;
    int32_t mPerformance = 0;
    std::array<int32_t, NUM_SKINS> mSkinPrefs{};
};

}  // namespace vrk::ge::screens
