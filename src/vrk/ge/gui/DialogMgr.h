#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::gui {

class VDialog;

// The container that shows a screen's dialogs modally. Its children are dialogs (unique
// IDs; adding one with an ID already there replaces the old one), added hidden. While at
// least one is open the manager is VISIBLE and OPAQUE: it lies over the screen and takes
// every click that misses the dialogs; each open dialog is a key listener of the display
// buffer, the one opened last on top. A dialog is opened for a receiver, which gets the
// click on the dialog's closing child when the dialog closes (VDialog's rule).
//
// mOpenDialogCount counts openings not yet closed; the manager hides itself when it falls
// to 0, when turnOffAllDialogs runs, or when a hit test finds it open with nothing shown.
// Replacing an open dialog counts as closing it.
//
// Threads: opening and closing take the display buffer's graphics lock (recursive), as the
// container's tree changes do. The receiver is held weakly.
class DialogMgr : public VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.DialogMgr")
    static constexpr const char* CNAME = "DialogMgr";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = -1;

    using Receiver = std::shared_ptr<ProcessEventInterface>;

    // The dialog hidden, in the place of a child with its ID (searched from the last) or
    // appended; then every dialog is placed. The dialog's index.
    int32_t add(std::shared_ptr<VComponent> dialog) override;

    // The forms by ID find the dialog child (nothing happens without one), set its value,
    // state and, when given, its text, and open it.
    void displayDialog(const Receiver& receiver, std::string_view id);
    void displayDialog(const Receiver& receiver, std::string_view id, int32_t value, int32_t state);
    void displayDialog(const Receiver& receiver, std::string_view id, int32_t value, const std::string& text);
    void displayDialog(const Receiver& receiver, std::string_view id, const std::string& text);
    virtual void displayDialog(const Receiver& receiver, std::string_view id, int32_t value, int32_t state,
                               const std::optional<std::string>& text);
    // Opens a dialog that is not open: receiver, on top, shown, counted, key listener. An
    // open dialog is left alone.
    virtual void displayDialog(const Receiver& receiver, const std::shared_ptr<VDialog>& dialog);
    // A message box named by the text, with one OK button, opened for the receiver and
    // removed when it closes.
    virtual void displayMessageBoxOK(const Receiver& receiver, const std::string& text);
    // Closes every dialog at once; no receiver hears of it. A failure is logged and ends it.
    virtual void turnOffAllDialogs();

    int32_t getOpenDialogCount() const { return mOpenDialogCount; }

    // VISIBLE_ON opens the manager; VISIBLE_OFF from a dialog counts a closing (the manager
    // closes at 0), drops the dialog as key listener and removes a message box. False.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The key-listener slot is ignored: the dialogs take the keys, not the manager.
    void notifySelectedObject(bool selected, int32_t slot) override;
    // Null while closed; the container's hit test while a dialog shows (the manager itself
    // where no dialog is); open with nothing shown, the manager closes and gives null.
    std::shared_ptr<VComponent> componentAt(int32_t x, int32_t y) override;
    // The dialogs only: no background of its own.
    void drawBody(VRK2D& g) override;

private:
    // One closing counted: at 0 or below the manager hides and lets the mouse through.
    void countClosing();
    void close();

    int32_t mOpenDialogCount = 0;
};

}  // namespace vrk::ge::gui
