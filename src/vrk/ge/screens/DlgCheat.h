#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vrk/ge/gui/VDialog.h"

namespace vrk::ge {
class QLZState;
}
namespace vrk::ge::gui {
class VTextComponent;
}

namespace vrk::ge::screens {

// The developer's cheat dialog "CHEAT": a key field ("CHEAT:CHEAT"), a value field
// ("CHEAT:VALUE") and buttons. CASH gives the local corporation 50000, CP and LP give the
// player's own companies 5000 hacking or legal points, VIEW ALL reveals every company; VIEW
// shows the session parameter named by the key, SET sets it (during order submission the
// keys "cash", "cp", "lp" and "viewall", in any case, act on the game instead: a value that
// is not a decimal integer of 0 or more changes nothing). CASH, CP and LP show only during
// order submission. VIEW and SET leave the dialog open; every other button closes it and
// hands the click to the receiver it was opened for.
//
// The game screen opens it only in a single-player game (a cheat on one machine of a
// networked game would part the machines); should it be open in a networked game all the
// same, nothing but VIEW acts.
//
// Threads: shown and clicked under the graphics lock, which also guards the game state that
// it changes.
class DlgCheat : public gui::VDialog {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.DlgCheat")
    static constexpr const char* CNAME = "DlgCheat";
    static constexpr bool DB = false;
    static constexpr int32_t CHEAT_CASH = 50000;
    static constexpr int32_t CHEAT_POINTS = 5000;

    bool processEventFromChild(event::VRKEvent& e) override;
    // Both fields emptied; the game state, the local player and the phase read anew; CASH,
    // CP and LP shown only during order submission.
    void doVisibleSetup() override;

private:
    // The points of every company of the local corporation that the local player owns.
    void setLegalPoints(int32_t points);
    void setComputerPoints(int32_t points);
    void viewAll();
    void set(const std::string& key, const std::string& value);

    std::shared_ptr<gui::VTextComponent> mCheatText;
    std::shared_ptr<gui::VTextComponent> mValueText;
    int32_t mPlayer = 0;
    int32_t mPhase = 0;
    QLZState* mState = nullptr;
};

}  // namespace vrk::ge::screens
