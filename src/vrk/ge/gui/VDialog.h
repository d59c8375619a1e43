#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::gui {

// A dialog: a container shown modally by its DialogMgr parent, drawn as a panel of black
// at PANEL_OPACITY inside a frame of eight pieces (four corners, four border pieces repeated
// every 50 pixels). Its children's IDs are the dialog's ID, ':' and their own name
// ("CHEAT:OK"); the text child is "<ID>:TEXT".
//
// Closing: a COMPONENT_SELECT from a child whose own name (the part of its ID after the
// dialog's ID and ':'; the whole ID when it lacks that prefix) holds '*' closes the dialog:
// a VISIBLE_OFF of its own (which hides it and reaches the manager), its rectangle marked,
// and then the click handed to the receiver the dialog was opened for (getCameFrom), which
// tells the choice by the child's ID. VISIBLE_ON goes on to the parent while the parent is
// hidden. Everything returns false.
//
// Frame. Each dialog holds its own eight pieces (not owned: the image registry keeps its
// images). The class-wide defaults are image ids of the registry (-1 none), so that a
// default never outlives the registry's pictures; useDefaults gives the dialog the
// registry's images of those ids (none for an id the registry lacks). The last writer of a
// default wins: a dialog record, a message box's init, or the text form.
//
// The record: the container's, then the eight default ids in the order upper-left,
// upper-right, lower-left, lower-right, left, right, bottom, upper border. Reading takes
// every id other than -1 as the new default once all eight have been read, then (also
// after a failed read) applies the defaults. Writing first prefixes "<ID>:" to every child
// ID without a ':'.
//
// Threads: as every widget (VComponent); the defaults are atomic.
class VDialog : public VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VDialog")
    static constexpr const char* CNAME = "VDialog";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = -1;
    // Border pieces are drawn this far apart; a remainder shorter than this gets none.
    static constexpr int32_t BORDER_STEP = 50;
    // The panel's colour id (GameColorID BLACK) and opacity: dark enough that text on it
    // keeps a contrast of 4.5 : 1 over the lightest of the board (white comes through as
    // 8 %, against red or the shell's cyan text).
    static constexpr int32_t PANEL_OPACITY = 92;
    // The panel lies PANEL_LEFT and PANEL_TOP inside the dialog's left and top edges and RAIL
    // inside its right and bottom edges. The frame's pieces are drawn over the panel's edges:
    // the general frame's rails (the DLG_GEN pictures, assets/art/frames.txt) reach 3 pixels
    // onto it, and the plates in its corners, PLATE_WIDTH wide and 32 tall, further; a child
    // that stands at the panel's edge lies on them.
    static constexpr int32_t PANEL_LEFT = 15;
    static constexpr int32_t PANEL_TOP = 20;
    static constexpr int32_t RAIL = 20;
    static constexpr int32_t PLATE_WIDTH = 30;

    // The pieces in the record's order.
    enum Piece : int32_t {
        UPPER_LEFT,
        UPPER_RIGHT,
        LOWER_LEFT,
        LOWER_RIGHT,
        LEFT_BORDER,
        RIGHT_BORDER,
        BOTTOM_BORDER,
        TOP_BORDER,
        PIECE_COUNT
    };
    using FrameIDs = std::array<int32_t, PIECE_COUNT>;

    // One piece of this dialog.
    virtual void setUpperLeft(Viewable* v) { mUL = v; }
    virtual void setUpperRight(Viewable* v) { mUR = v; }
    virtual void setLowerLeft(Viewable* v) { mLL = v; }
    virtual void setLowerRight(Viewable* v) { mLR = v; }
    virtual void setLeftBorder(Viewable* v) { mLB = v; }
    virtual void setRightBorder(Viewable* v) { mRB = v; }
    virtual void setBottomBorder(Viewable* v) { mBB = v; }
    virtual void setTopBorder(Viewable* v) { mUB = v; }
    Viewable* getPiece(Piece piece) const;

    // One class-wide default, by image id (-1 none).
    static void setDefaultUpperLeft(int32_t imageID) { setDefault(UPPER_LEFT, imageID); }
    static void setDefaultUpperRight(int32_t imageID) { setDefault(UPPER_RIGHT, imageID); }
    static void setDefaultLowerLeft(int32_t imageID) { setDefault(LOWER_LEFT, imageID); }
    static void setDefaultLowerRight(int32_t imageID) { setDefault(LOWER_RIGHT, imageID); }
    static void setDefaultLeftBorder(int32_t imageID) { setDefault(LEFT_BORDER, imageID); }
    static void setDefaultRightBorder(int32_t imageID) { setDefault(RIGHT_BORDER, imageID); }
    static void setDefaultBottomBorder(int32_t imageID) { setDefault(BOTTOM_BORDER, imageID); }
    static void setDefaultTopBorder(int32_t imageID) { setDefault(TOP_BORDER, imageID); }
    static void setDefault(Piece piece, int32_t imageID);
    // All eight, in the record's order.
    static void setDefaults(const FrameIDs& ids);
    static FrameIDs getDefaults();

    // The registry's images of the class-wide defaults become this dialog's pieces.
    virtual void useDefaults();
    // Sets the text of the child "<ID>:TEXT" when there is one and it is a text widget.
    virtual void setText(const std::optional<std::string>& text);

    bool processEventFromChild(event::VRKEvent& e) override;
    // The key-listener slot is ignored (the dialog manager registers its dialogs); other
    // slots as the container.
    void notifySelectedObject(bool selected, int32_t slot) override;
    // The panel, the border pieces, then the corners (see the class comment).
    void drawViewable(VRK2D& g) override;

    void writeResource(io::VRKDataOutputStream& out) override;
    void readResource(io::VRKDataInputStream& in) override;
    // The container's lines, then ".set_default_frame UL UR LL LR LB RB BB UB": eight image
    // keys ("none" for no image) that become the class-wide defaults and this dialog's
    // frame. ResourceParseException for an unknown key or a missing one.
    using VComponent::parseResourceLine;
    bool parseResourceLine(const std::string& line, int32_t a, int32_t b) override;

protected:
    // Whether the child is a closing child of this dialog (see the class comment).
    bool isClosingChild(const VComponent& child) const;
    // The panel: black at PANEL_OPACITY, the opacity back at 100 afterwards.
    static void drawPanel(VRK2D& g, int32_t x, int32_t y, int32_t w, int32_t h);
    // Hides the dialog through a VISIBLE_OFF of its own and marks its rectangle.
    void hide();
    // Hides the dialog and hands the selecting event to the receiver, if any.
    void close(event::VRKEvent& select);

    Viewable* mUL = nullptr;
    Viewable* mUR = nullptr;
    Viewable* mLL = nullptr;
    Viewable* mLR = nullptr;
    Viewable* mLB = nullptr;
    Viewable* mRB = nullptr;
    Viewable* mUB = nullptr;
    Viewable* mBB = nullptr;

private:
    // Of count border pieces placed BORDER_STEP apart from origin, each extent long, the
    // range [first, end) of those that can reach the clip's span [clipFrom, clipTo).
    static std::pair<int64_t, int64_t> stepsInView(int64_t origin, int64_t count, int64_t extent, int64_t clipFrom,
                                                   int64_t clipTo);
    static std::array<std::atomic<int32_t>, PIECE_COUNT> sDefaults;
};

}  // namespace vrk::ge::gui
