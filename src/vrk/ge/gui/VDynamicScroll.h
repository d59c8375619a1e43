#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/gui/VScrollableContainer.h"

namespace vrk::ge::gui {

// The scrolling list of a growing stream of lines (the lobby chat): it holds at most CUTOFF
// lines, dropping the oldest for each one beyond, and after every line it scrolls to the end
// (slider 1 at the end of its range, without SLIDER_MOVED), so the newest line is in view
// at the bottom once the lines overflow the list. Without slider 1 it still stacks its lines,
// unscrolled. Threads as the list's.
class VDynamicScroll : public VScrollableContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VDynamicScroll")
    static constexpr const char* CNAME = "VDynamicScroll";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t CUTOFF = 500;

    using VScrollableContainer::init;
    // The list's init, then no lines counted and none added last.
    bool init() override;
    // The line stacked below the others (the oldest taken out first when the list holds
    // CUTOFF, the others moving up by its height), the ranges recomputed, then scrolled to
    // the end. Refused (logged) without an inner container.
    void listboxAdd(std::shared_ptr<VComponent> entry) override;
    // The list's emptying; the count starts from 0 again.
    void removeAllScrollableComponents() override;

    // The lines the list holds, as counted by listboxAdd.
    int32_t getCutoff() const { return mCutoff; }
    std::shared_ptr<VComponent> getLastAdded() const { return mLastAdded; }

private:
    // Takes out the first line and moves every other up by its height.
    void removeFirst();

    std::shared_ptr<VComponent> mLastAdded;
    int32_t mCutoff = 0;
};

}  // namespace vrk::ge::gui
