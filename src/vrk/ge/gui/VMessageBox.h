#pragma once

#include <memory>
#include <optional>
#include <string>

#include "vrk/ge/gui/VDialog.h"

namespace vrk::ge::gui {

class VButton;
class VTextComponent;

// A dialog made in code for one message: a title, a text and one or two buttons, in the
// general frame (the DLG_GEN pictures, which init makes the class-wide defaults). Made per
// use: init(name), optionally setTitle and setButtonArrangement, then the dialog manager
// adds it (replacing a box of the same ID), displays it with setText, and removes it when
// it closes.
//
// Layout: MIN_WIDTH x MIN_HEIGHT at (230, 215) in its parent, which centres it on the
// screen; the text area TEXT_W x TEXT_H at (TEXT_X, TEXT_Y), the title above it, the
// right-hand button mButton1 ("<name>:OK*", value 0) in the bottom-right corner of the
// panel, BUTTON1_OFFSET above the panel's bottom edge and left of the lower-right corner
// plate (PLATE_WIDTH from the box's right edge), and the left-hand one mButton2
// ("<name>:CANCEL*", value 1, hidden) BUTTON1_OFFSET left of it, both with the
// DIALOG_BUTTON picture. setText widens the box in steps of X_DIFF up to MAX_WIDTH
// while the text takes more than one line, keeping it centred (its height stays).
//
// Closing: the buttons' '*' closes the box through the dialog's rule; a select from a
// child whose ID ends in ":OK", ":CANCEL", ":YES" or ":NO" closes it too (the yes and no
// buttons have no '*').
class VMessageBox : public VDialog {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VMessageBox")
    static constexpr const char* CNAME = "VMessageBox";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = -1;
    static constexpr int32_t MIN_WIDTH = 340;
    static constexpr int32_t MIN_HEIGHT = 170;
    static constexpr int32_t MAX_WIDTH = 640;
    static constexpr int32_t MAX_HEIGHT = 370;
    static constexpr int32_t X_DIFF = 20;
    static constexpr int32_t Y_DIFF = 15;
    // The gap between the right-hand button and the panel's bottom edge and the corner
    // plate, and between the buttons.
    static constexpr int32_t BUTTON1_OFFSET = 10;
    static constexpr int32_t TEXT_W = 280;
    static constexpr int32_t TEXT_H = 105;
    static constexpr int32_t TEXT_X = 30;
    static constexpr int32_t TEXT_Y = 45;
    static constexpr int32_t TITLE_W = 200;
    static constexpr int32_t TITLE_H = 20;
    static constexpr int32_t TITLE_X = 30;
    static constexpr int32_t TITLE_Y = 35;
    static constexpr int32_t BUTTON_OK = 1;
    static constexpr int32_t BUTTON_OKCANCEL = 2;
    static constexpr int32_t BUTTON_YESNO = 3;
    // The box's place in its parent.
    static constexpr int32_t LEFT = 230;
    static constexpr int32_t TOP = 215;
    // The size of a button when the registry has no DIALOG_BUTTON picture, so that the box
    // can always be closed.
    static constexpr int32_t FALLBACK_BUTTON_WIDTH = 80;
    static constexpr int32_t FALLBACK_BUTTON_HEIGHT = 24;

    using VDialog::init;
    // Builds the box as above; name becomes its ID. Must be shared-owned. False when the
    // container's init or a part fails (logged); the caller then shows nothing.
    virtual bool init(const std::string& name);
    // The widget's finish, the class-wide frame, and the coordinates from the local ones.
    void finish() override;

    // Sizes the box to the text (see the class comment) and shows the text.
    void setText(const std::optional<std::string>& text) override;
    virtual void setTitle(const std::optional<std::string>& title);
    // BUTTON_OK: as built. BUTTON_OKCANCEL: the CANCEL button shown. BUTTON_YESNO: the
    // right-hand button becomes "<name>:NO" with the text of StringID NO, the left-hand one
    // "<name>:YES" with the text of StringID YES, shown. Another value changes nothing.
    virtual void setButtonArrangement(int32_t arrangement);

    std::shared_ptr<VButton> getButton1() const { return mButton1; }
    std::shared_ptr<VButton> getButton2() const { return mButton2; }
    std::shared_ptr<VTextComponent> getTextArea() const { return mText; }
    std::shared_ptr<VTextComponent> getTitleArea() const { return mTitle; }

    // The dialog's rule, then the suffix rule of the class comment.
    bool processEventFromChild(event::VRKEvent& e) override;

private:
    std::shared_ptr<VButton> makeButton(const std::string& id, const std::string& text, int32_t value);

    std::shared_ptr<VTextComponent> mText;
    std::shared_ptr<VTextComponent> mTitle;
    std::shared_ptr<VButton> mButton1;
    std::shared_ptr<VButton> mButton2;
};

}  // namespace vrk::ge::gui
