#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge {
class Corporation;
class Executive;
class QLZState;
}  // namespace vrk::ge

namespace vrk::ge::screens {

// "HIRE PROSPECT", the hiring dialog of the game screen: the prospects that the local
// player's corporation has found (the pool's executives visible to it), three to a page,
// each with name, portrait and the texts of his traits (never his flaws), and the choice of
// one. The hiring builder opens it through the order editor and the game screen; CONFIRM
// closes it and answers the game screen with NEW_EXEC carrying the chosen prospect, CANCEL
// only closes it. It builds no order itself.
//
// The list is rebuilt once a round (setExecutiveList, by the game screen at the start of the
// round's orders and after a load); within the round a prospect chosen once stays listed,
// but cannot be chosen again. CONFIRM is on only while the selected slot holds a prospect
// still to be chosen, so that no choice indexes past the list or hires a prospect twice.
//
// Children it relies on: "EXEC NAME i", "EXEC BOX i" (a scrolling list holding "TEXT") and
// the radio buttons "SELECT i" (value i) for the slots i = 0..2; "MORE EXECS" with its
// captions "MORE" and "EXECS"; "CONFIRM", "CANCEL"; the labels "CORP NAME" and "TICKER".
//
// Threads: the presses and the game screen's calls arrive under the display's graphics lock.
// The dialog holds its prospects alive; the world keeps every executive until it is reset.
class HireProspectScreen : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.HireProspectScreen")
    static constexpr const char* CNAME = "HireProspectScreen";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t PAGE_SIZE = 3;

    using gui::VContainer::init;
    bool init() override;
    // The container's rules first (true when they took the event); then, while shown, the
    // presses of MORE EXECS, SELECT i, CONFIRM and CANCEL. False otherwise.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The info bars, the shown prospects' portraits, the connectors and the button slots; a
    // failure is logged and ends the frame's drawing of them.
    void drawPostViewable(gui::VRK2D& g) override;
    // Each showing starts at the first page, with the corporation's name and ticker.
    void doVisibleSetup() override;

    // The prospects of the local player, in the pool's order, each still to be chosen. A
    // failure is logged ("setExecList() Exception: ") and keeps the list as far as it got.
    virtual void setExecutiveList();
    // The select buttons of the shown page: on for a slot with a prospect still to be chosen;
    // slot 0 selected; CONFIRM follows the selected slot.
    virtual void enableSelectButtons();
    // The names and trait boxes of the shown page (empty past the list).
    virtual void generateExecs();

    // Whether some prospect of the list can still be chosen this round.
    bool hasProspectToChoose() const;
    int32_t getNumExecs() const { return mNumExecs; }

private:
    // The list index of the prospect in the selected slot, or -1 when the slot holds none
    // that can be chosen.
    int32_t choosable() const;
    void updateConfirm();
    // Hides the dialog and tells the game screen so.
    void close();
    void confirm();

    std::vector<std::shared_ptr<Executive>> mExecutiveList;
    std::vector<bool> mExecAvailable;
    int32_t mNumExecs = 0;
    QLZState* mQLZState = nullptr;
    int32_t mPlayer = 0;
    int32_t mSelectedExecIndex = 0;
    WorldLink<Corporation> mCorp;
    int32_t mIndex = 0;
};

}  // namespace vrk::ge::screens
