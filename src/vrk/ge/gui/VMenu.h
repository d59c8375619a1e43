#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Color.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::gui {

// A pop-up menu: its children are its entries, stacked in one column in child order. finish()
// lays them out (the menu as wide as its first entry of non-zero width and as high as all of
// them) and names entry i "i:" + the menu's ID, which getComponent(i) finds. A pick (an
// entry's COMPONENT_SELECT) is kept as the selected entry, clears every entry's highlight,
// hides the menu (VISIBLE_OFF to itself) and passes the entry's event on to the parent, so
// that the screen hears the entry as the source. While shown, the menu stretches its
// parent's extent (setStretchToChildren); hiding it redraws what it covered, also beyond
// the parent. Threads: as every container's (the graphics lock for tree changes).
class VMenu : public VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VMenu")
    static constexpr const char* CNAME = "VMenu";
    static constexpr bool DB = false;

    using VContainer::getComponent;
    using VContainer::init;
    // The widget's description followed by each entry's class name, run together.
    std::string toString() const override;
    // The container's init (false ends it), then no entry picked.
    bool init() override;
    // Lays the entries out and names them (see the class comment), then places the menu.
    void finish() override;
    // The container's setVisible; hidden, the menu's rectangle is redrawn on the display
    // buffer; the parent's stretch-to-children flag follows.
    void setVisible(bool visible) override;
    // The container's rules; a COMPONENT_SELECT picks its source (see the class comment).
    // False.
    bool processEventFromChild(event::VRKEvent& e) override;

    // The border colour of every entry that is a text widget.
    virtual void changeBorderColor(platform::Color color);
    // The entry picked last, kept across openings; null before the first pick.
    virtual std::shared_ptr<VComponent> getSelectedComponent() const { return mSelectedComponent; }
    // The entry named index + ":" + the menu's ID, or null.
    virtual std::shared_ptr<VComponent> getComponent(int32_t index) const;

private:
    // The name finish gives the entry at index.
    std::string entryID(int32_t index) const { return std::to_string(index) + ":" + idText(); }

    std::shared_ptr<VComponent> mSelectedComponent;
};

}  // namespace vrk::ge::gui
