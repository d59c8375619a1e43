#pragma once

#include <optional>
#include <string>

#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::gui {

// A dialog: a container shown modally by its DialogMgr parent. A click on a child whose ID
// holds '*' closes the dialog and hands that click to the receiver the dialog was opened
// for (getCameFrom), which tells the choice by the clicked child's ID.
//
// Events from children: the container's rule first; then VISIBLE_ON goes on to the parent
// while the parent is hidden, VISIBLE_OFF always goes on to the parent, and a
// COMPONENT_SELECT from a closing child hides the dialog (a VISIBLE_OFF of its own), marks
// its rectangle and reaches the receiver. Always false.
class VDialog : public VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VDialog")
    static constexpr const char* CNAME = "VDialog";
    static constexpr bool DB = false;

    // The dialog's message text; nothing is redrawn.
    virtual void setText(std::optional<std::string> text) { mText = std::move(text); }
    const std::optional<std::string>& getText() const { return mText; }

    bool processEventFromChild(event::VRKEvent& e) override;

protected:
    std::optional<std::string> mText;
};

}  // namespace vrk::ge::gui
