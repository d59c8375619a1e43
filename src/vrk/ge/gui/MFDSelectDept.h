#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/MFDBuildInfo.h"

namespace vrk::ge::gui {

class VButton;

// The panel "MFD SELECT DEPT": while an order waits for a department, the picked building's
// departments as buttons ("DEPT 0".."DEPT 5"), one per built department in slot order, each
// holding its department slot as value. The frame and header are the building panel's; a
// translucent column backs the buttons in use.
//
// Choosing: the pressed button becomes the holder of the panel's own slot of the display
// buffer's selected-object table (the radio-style buttons show themselves down while they
// hold it, so they act as one group), and the COMPONENT_SELECT goes on to the game screen.
// A CONFIRM_ON that the game screen forwards once a department is chosen locks every
// button until the panel is shown again; before a choice it changes nothing.
//
// The panel's slot is appended to the table the first time the panel needs it (not when it
// is made, so that reading the resource file back adds no slot to what the file records).
// The selection kept here is the panel's own, taken when it is shown; the inherited header
// reads the game screen's again at each drawing. A missing "DEPT n" child is left out.
class MFDSelectDept : public MFDBuildInfo {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.MFDSelectDept")
    static constexpr const char* CNAME = "MFDSelectDept";
    static constexpr bool DB = true;
    static constexpr int32_t DEBUG_LEVEL = -1;
    static constexpr int32_t BUTTONS = 6;

    MFDSelectDept();
    ~MFDSelectDept() override;

    // The building panel's init; six empty button places, no departments, no bars.
    bool init() override;
    // The building panel's handling first; then the department buttons' choice and help,
    // and CONFIRM_ON (see the class comment).
    bool processEventFromChild(event::VRKEvent& e) override;
    // The frame.
    void drawPreViewable(VRK2D& g) override;
    // The backing of the buttons in use.
    void drawPostViewable(VRK2D& g) override;
    // The selection and skin; the slot emptied; every button up and hidden; then one shown
    // button per department of a company the local player can see.
    void doVisibleSetup() override;

    int32_t getBlackBars() const { return mBlackBars; }
    // The panel's slot of the selected-object table, appended when it has none; -1 for a
    // panel that is not shared-owned (in no tree).
    int32_t getDeptSlot();

private:
    // The panel's own selection, not the inherited fields of the header.
    std::shared_ptr<Building> mBuilding;
    WorldLink<Company> mCompany;
    std::array<std::shared_ptr<VButton>, BUTTONS> mButton;
    int32_t mBlackBars = 0;
    std::array<int32_t, DEPT_SLOTS> mDepts{};
};

}  // namespace vrk::ge::gui
