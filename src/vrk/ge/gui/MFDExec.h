#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/gui/MFD.h"

namespace vrk::ge::util {
class StrTbl;
}

namespace vrk::ge::gui {

// The panel "MFD EXEC", shown by the bottom bar's executive button: the salary of the
// executive the game screen presents, the experience still needed for the next level (left
// out from the top level on), and the executive's discovered traits on the trait labels (the
// first seven text children whose IDs begin with "TRAIT"), each giving its help text with
// the executive's own value under the mouse.
//
// The set-up reads the game screen's selected company (for the skin) and presented
// executive; without a company the frame takes the local player's skin, and without an
// executive the panel shows its frame only and its labels stay empty.
class MFDExec : public MFD {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.MFDExec")
    static constexpr const char* CNAME = "MFDExec";
    static constexpr bool DB = true;
    // From this level on no further experience is needed.
    static constexpr int32_t TOP_LEVEL = 10;

    MFDExec();
    ~MFDExec() override;

    // The container's init, then the "Traits" string table.
    bool init() override;
    // Trait help on MOUSE_OVER, the empty help on MOUSE_OFF; other UI events to the parent.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The frame.
    void drawPreViewable(VRK2D& g) override;
    // The salary and the experience needed.
    void drawDefault(VRK2D& g) override;
    // The company, skin, local player and executive, then the trait labels.
    void doVisibleSetup() override;

private:
    std::shared_ptr<util::StrTbl> mTraitTbl;
};

}  // namespace vrk::ge::gui
