#pragma once

#include <cstdint>
#include <memory>

#include "platform/Color.h"
#include "vrk/ge/gui/MFD.h"

namespace vrk::ge::util {
class StrTbl;
}

namespace vrk::ge::gui {

// The panel "MFD EXEC ORDER", shown when a building is picked while an order waits for an
// executive: the nearest executive of the building's company with portrait, level and
// experience, and the name over the discovered traits on the trait labels with their help
// texts. It draws no panel frame: an outline of its own rectangle in the colour of the
// company owner's skin.
//
// Without a company the outline takes the local player's skin; without an executive only
// the outline is drawn and the labels stay empty.
class MFDExecOrder : public MFD {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.MFDExecOrder")
    static constexpr const char* CNAME = "MFDExecOrder";
    static constexpr bool DB = true;
    static constexpr int32_t DEBUG_LEVEL = -1;

    MFDExecOrder();
    ~MFDExecOrder() override;

    // The container's init, then the "Traits" string table.
    bool init() override;
    // Trait help on MOUSE_OVER, the empty help on MOUSE_OFF; other UI events to the parent.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The outline, the portrait, level and experience, and the name on the title row of the
    // trait column.
    void drawDefault(VRK2D& g) override;
    // The building, company and its nearest executive, skin and colour, then the labels.
    void doVisibleSetup() override;

    const platform::Color& getColor() const { return mColor; }

private:
    platform::Color mColor;
    std::shared_ptr<util::StrTbl> mTraitTbl;
};

}  // namespace vrk::ge::gui
