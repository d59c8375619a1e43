#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/MouseEvent.h"
#include "platform/Object.h"
#include "platform/Registration.h"
#include "vrk/ge/ClockListener.h"
#include "vrk/ge/gui/Attributes.h"
#include "vrk/ge/gui/ProcessEventInterface.h"
#include "vrk/ge/gui/SelectedObjects.h"
#include "vrk/ge/gui/Viewable.h"
#include "vrk/ge/util/VRKPoint.h"

namespace platform {
class KeyListener;
}

namespace vrk::ge {
class ClockMgr;
}

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::util {
class VRKStringTokenizer;
}

namespace vrk::ge::util {
class VRKRect;
}

namespace vrk::ge::gui {

class Audible;
class DisplayBuffer;
class VContainer;
class VRK2D;

// The base widget: a rectangle of the screen with an attribute word (Attributes), an ID, a
// help text, two free values and a state, and optionally a viewable (its picture), a tiled
// wallpaper, a background colour and a sound. Widgets never paint on their own: a change
// marks an update region, which travels up the tree (each level may drop or clip it) to the
// display buffer; the frame later draws the root into each dirty region, down the tree.
//
// Life: constructed bare (the placeholders of the selected-object table are such widgets),
// init() resets it to the defaults, then its record or the creating code sets it up and
// calls finish(). Positions: mX, mY are absolute and are what drawing, regions and hit
// tests use; mLocalX, mLocalY are relative to the parent, and calculateCoordinates(true)
// derives the absolute ones from them. Moves change the absolute position only.
//
// Ownership. Widgets live in std::shared_ptr and are shared: a container owns its children,
// and the selected-object table, the key-listener stack and every walk in progress (over a
// snapshot) hold them too, so a widget removed inside its own handler (a closing message
// box) lives until its caller returns. A widget knows its parent by a weak link; once the
// parent is gone it acts as a root. Only a shared-owned widget takes part in a tree: a
// container refuses children until it is shared-owned, and hit tests find only
// shared-owned widgets. Not owned: the viewable, wallpaper, border and sound (their
// registries keep them), the display buffer (it lives for the program) and the receiver
// of a dialog's choice (a weak link).
//
// Registrations: registerClock and keepRegistration tie the widget's registrations with the
// clock and with observables to its life; whatever is still registered is undone when the
// widget is freed. The clock does not wait for a tick in progress, so a subclass whose
// animate uses its own members calls unregisterClock() in its own destructor.
//
// Threads: the toolkit's input thread, the clock thread and the display thread all touch
// widgets. Once a widget belongs to a display buffer, its state is read and changed under
// that buffer's graphics lock (lockTree): input dispatch, broadcasts, tree changes and
// drawing hold it. The attribute word is atomic, so a bit tested on another thread is never
// torn, and so is the flag that keeps one more region after hiding. addUpdateRegion reads
// the geometry of the widget and its ancestors and adds to the screen device's queue, which
// has its own lock. The graphics lock is taken before any lock of a widget's own, never
// inside one.
//
// Overloads: moveTo, translate and addUpdateRegion have one virtual form (the one with all
// arguments) that the short forms call; a subclass overriding it adds `using
// VComponent::name;`.
class VComponent : public platform::Object,
                   public Viewable,
                   public ClockListener,
                   public ProcessEventInterface,
                   public Attributes,
                   public SelectedObjects {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VComponent")
    static constexpr const char* CNAME = "VComponent";
    static constexpr bool DB = false;
    // A widget is drawn only with both bits, and takes the mouse only with all three.
    static constexpr int32_t DRAWABLE = VISIBLE | CLIP_VISIBLE;
    static constexpr int32_t CLICKABLE = VISIBLE | CLIP_VISIBLE | OPAQUE;
    // The bits that init turns on.
    static constexpr int32_t DEFAULT = CLICKABLE;

    VComponent();
    ~VComponent() override;
    VComponent(const VComponent&) = delete;
    VComponent& operator=(const VComponent&) = delete;

    // A share of this widget; null when it is not shared-owned.
    std::shared_ptr<VComponent> self();

    // Resets the widget to its defaults: no receiver, the DEFAULT bits on (others kept), in
    // no slot (-1), the three flags off, no sound, opacity 100, both values -1. Identity,
    // parent, geometry, help text, state, viewable, wallpaper and colour stay. True; false
    // only when something inside fails (subclasses then stop their own init).
    virtual bool init();
    // Copies every field of the base widget from source except the parent: references are
    // shared, not cloned.
    virtual void copy(const VComponent& source);
    // Completes derived values after the creating code has set the widget up; nothing here.
    virtual void finish() {}
    // "[" + dotted class name + "] " + ID + a line feed.
    std::string toString() const override;

    // Plain accessors.
    virtual void setCameFrom(std::weak_ptr<ProcessEventInterface> receiver) { mCameFrom = std::move(receiver); }
    std::shared_ptr<ProcessEventInterface> getCameFrom() const { return mCameFrom.lock(); }
    virtual void setValue(int32_t value) { mValue = value; }
    virtual void setValue2(int32_t value) { mValue2 = value; }
    virtual void setState(int32_t state) { mState = state; }
    virtual int32_t getValue() const { return mValue; }
    virtual int32_t getValue2() const { return mValue2; }
    int32_t getState() const { return mState; }
    virtual int32_t getX() const { return mX; }
    virtual int32_t getY() const { return mY; }
    virtual int32_t getLocalX() const { return mLocalX; }
    virtual int32_t getLocalY() const { return mLocalY; }
    virtual void setAudible(Audible* audible) { mAudible = audible; }
    virtual Audible* getAudible() const { return mAudible; }
    virtual void setStretchToChildren(bool stretch) { mStretchToChildren = stretch; }
    virtual void setSelectedObjectIndex(int32_t slot) { mSelectedObjectIndex = slot; }
    virtual int32_t getSelectedObjectIndex() const { return mSelectedObjectIndex; }
    // A missing ID (nullopt) differs from an empty one.
    virtual void setID(std::optional<std::string> id) { mID = std::move(id); }
    virtual const std::optional<std::string>& getID() const { return mID; }
    virtual void setHelpText(std::optional<std::string> text) { mHelpText = std::move(text); }
    virtual const std::optional<std::string>& getHelpText() const { return mHelpText; }
    // Set by the container that takes the widget.
    virtual void setParent(const std::shared_ptr<VContainer>& parent);
    virtual std::shared_ptr<VContainer> getParent() const { return mParent.lock(); }
    // Containers pass it on to their children.
    virtual void setDisplayBuffer(DisplayBuffer* displayBuffer) { mDisplayBuffer = displayBuffer; }
    virtual DisplayBuffer* getDisplayBuffer() const { return mDisplayBuffer; }
    virtual void setColor(std::optional<platform::Color> color) { mBackgroundColor = color; }
    virtual void setWallpaper(Viewable* wallpaper) { mWallpaper = wallpaper; }
    virtual void setBorder(Viewable* border) { mBorder = border; }
    virtual void setViewable(Viewable* viewable) { mViewable = viewable; }
    Viewable* getViewable() const { return mViewable; }
    int32_t getWidth() const override { return mW; }
    int32_t getHeight() const override { return mH; }
    virtual void setWidth(int32_t w) { mW = w; }
    virtual void setHeight(int32_t h) { mH = h; }
    // Nothing recalculated, nothing redrawn.
    virtual void setLocalLocation(int32_t x, int32_t y) {
        mLocalX = x;
        mLocalY = y;
    }

    // Hooks with nothing to do in the base widget.
    // Once on the whole tree after loading.
    virtual void postProcess() {}
    // On each child of a container that is being shown.
    virtual void resetOnParentVisible() {}
    // By setSize.
    virtual void updateLayout() {}
    // A plain widget has no children: -1.
    virtual int32_t add(std::shared_ptr<VComponent> child) { return -1; }
    // The clock's tick, for blinking subclasses (registerClock).
    void animate(int64_t now) override {}
    // Told when the widget leaves a tree: its container removed it (remove, removeAll,
    // replaceChild) or removed a container above it. A widget undoes here what it keeps
    // registered only while shown (a blinking button's clock); nothing in the base.
    virtual void leftTree() {}

    // Attributes. setAttribute sets (on) or clears every bit of the mask and nothing else;
    // subclasses override it to react to single bits. getAttribute needs every bit.
    virtual void setAttribute(int32_t mask, bool on);
    virtual bool getAttribute(int32_t mask) const { return (mAttributes & mask) == mask; }
    // The setters below do nothing when the bit already has the value.
    // Hiding keeps one more update region (so the area is repainted), marks the rectangle,
    // and resumes keys and mouse on the display buffer.
    virtual void setVisible(bool visible);
    // Always marks the rectangle.
    virtual void setHighlight(bool highlight);
    // Mark the rectangle only while VISIBLE.
    virtual void setOpaque(bool opaque);
    virtual void setEnabled(bool enabled);
    virtual void setMinimized(bool minimized);
    // PRESSED and HAS_FOCUS together; nothing is redrawn.
    virtual void setPressed(bool pressed);
    // For a SELECTABLE, AUTO_HIGHLIGHT widget: HIGHLIGHTED follows, and the rectangle is
    // marked when it changes.
    virtual void notifySelected(bool selected);

    // Update regions. A region passes up only while every widget on the way is VISIBLE (or
    // keeps one pending region after being hidden); a CLIP_CHILDREN widget that is not
    // DRAGGED cuts it to itself; empty regions die; a root hands it to its display buffer.
    void addUpdateRegion();
    void addUpdateRegion(const util::VRKRect& r);
    virtual void addUpdateRegion(int32_t x, int32_t y, int32_t w, int32_t h);

    // Marks the rectangle when v differs from the viewable it has.
    virtual void setAndDrawViewable(Viewable* viewable);
    // The viewable's cel count; 1 without a viewable or when it fails.
    int32_t getCelCount() const override;
    void setCelCount(int32_t columns, int32_t rows) override {}

    // Geometry.
    // mW, mH, then updateLayout(); nothing redrawn.
    virtual void setSize(int32_t w, int32_t h);
    void moveTo(int32_t x, int32_t y) { moveTo(x, y, true); }
    // With redraw, the old and the new rectangle are marked. The local position stays.
    virtual void moveTo(int32_t x, int32_t y, bool redraw);
    void translate(int32_t dx, int32_t dy) { translate(dx, dy, true); }
    // With redraw, the union of the old and the new rectangle is marked. With
    // CLIP_AGAINST_PARENT, CLIP_VISIBLE follows whether the widget overlaps its parent; a
    // root keeps CLIP_VISIBLE as it is.
    virtual void translate(int32_t dx, int32_t dy, bool redraw);
    // true: absolute from local (plus the parent's position); false: local from absolute.
    // Nothing redrawn.
    virtual void calculateCoordinates(bool fromLocal);
    // Strict overlap with the absolute rectangle: touching edges do not intersect.
    virtual bool intersects(int32_t x, int32_t y, int32_t w, int32_t h) const;
    // intersects with the parent's rectangle; false without a parent.
    virtual bool intersectsParent() const;
    // (x, y) relative to the top-left corner, right and bottom edges excluded. The Viewable
    // form ignores attributes and cel.
    bool contains(int32_t x, int32_t y) override;
    bool contains(int32_t x, int32_t y, int32_t attributes, int32_t cel) override;
    // The widget under the absolute point: itself when CLICKABLE, not DRAGGED and its
    // viewable's hit test for its state (its own rectangle without a viewable) takes the
    // point; else null. Containers search their children first.
    virtual std::shared_ptr<VComponent> componentAt(int32_t x, int32_t y);

    // Events (ProcessEventInterface). From the parent, UI events only: REDRAW marks the
    // rectangle; SET_ATTRIBUTE_ON/OFF, SET_LOCAL_X/Y and SET_VALUE set the field from the
    // int payload (nothing recalculated or redrawn); these give false.
    // REPLACE_SELECTED_OBJECT puts the widget in its slot and gives true. Anything else:
    // false. From a child: false, nothing done.
    bool processEventFromParent(event::VRKEvent& e) override;
    bool processEventFromChild(event::VRKEvent& e) override;
    // The reaction to entering (true) or leaving (false) a slot of the selected-object table:
    // 0 sets or clears DRAGGED and marks the rectangle when it changes; 1 sets or clears
    // DROP_TARGET of a DROPPABLE widget (no redraw); 2 and 3 notifySelected; 6 sends
    // MOUSE_OVER or MOUSE_OFF to the parent; other slots nothing.
    virtual void notifySelectedObject(bool selected, int32_t slot);

    // Mouse, called by the display buffer's input routing.
    // A DRAGGABLE widget (META_DRAGGABLE with the meta bit) starts a drag: it notes the
    // pointer and becomes the dragged object; any other empties the dragged-object slot.
    virtual void mousePressed(const platform::MouseEvent& e);
    // One drag step: the parent's restrictDrag with DRAG_OBEYS_PARENT, else the pointer's
    // move; DRAG_MOVE translates by it; then COMPONENT_DRAGGED to the parent.
    virtual void mouseDragged(const platform::MouseEvent& e);
    // COMPONENT_SELECT to the parent.
    virtual void mouseReleased(const platform::MouseEvent& e);
    virtual void mouseClicked(const platform::MouseEvent& e) {}
    virtual void mouseEntered(const platform::MouseEvent& e) {}
    virtual void mouseExited(const platform::MouseEvent& e) {}
    virtual void mouseMoved(const platform::MouseEvent& e) {}
    // Back to where the drag began, marking the old and the new rectangle.
    virtual void undoDrag();
    // On the dragged widget with the drop target (null when none).
    virtual void processDropTarget(platform::Object* target) {}
    // On the drop target with the dragged widget.
    virtual void processDroppedObject(platform::Object* dropped) {}

    // What a container asks of its key target: the listener that takes keys now (a text
    // widget with KEY_TARGET, ENABLED and an editable style); null for other widgets.
    virtual platform::KeyListener* getKeyInput() { return nullptr; }
    // Whether a click on the widget makes it the holder of its selection group's slot
    // (a radio-style button); false for other widgets.
    virtual bool isRadioStyle() const { return false; }

    // Drawing (the Viewable contract; the position, attribute and cel arguments are
    // ignored: a widget draws where it is). A DRAWABLE widget whose rectangle meets the
    // surface's update region draws its body: background colour, wallpaper tiled from the
    // top-left corner and cut at the edges, then drawPreViewable, the viewable (cel 0; or
    // drawDefault without one), drawPostViewable. The border is kept, not drawn.
    void draw(VRK2D& g, int32_t x, int32_t y, int32_t attributes, int32_t cel) override;
    virtual void drawBody(VRK2D& g);
    virtual void drawBackground(VRK2D& g);
    virtual void drawPreViewable(VRK2D& g) {}
    virtual void drawViewable(VRK2D& g);
    virtual void drawPostViewable(VRK2D& g) {}
    virtual void drawDefault(VRK2D& g) {}

    // --- The resource record and the text form ---
    // Records nest at most this deep (the root is 1); a deeper one fails.
    static constexpr int32_t MAX_RESOURCE_DEPTH = 64;
    // The fewest bytes a widget record takes (empty class name, ID and help text).
    static constexpr int32_t MIN_RECORD_BYTES = 2 + 2 + 6 * 4 + 1 + 1 + 4 + 2 + 3 * 4;

    // Writes the widget's record: its class name, ID, local position, size, attribute
    // word, slot, opacity, no-background flag, whether it occupies its slot now, value,
    // help text, and the registry ids of its image viewable, image wallpaper and registry
    // sound (-1 for none or another kind). Subclasses write this first and append their own
    // fields. A failure is logged and leaves the stream failed.
    virtual void writeResource(io::VRKDataOutputStream& out);
    // Reads the record from the ID on into this widget. Image, wallpaper and sound ids
    // must name entries of their registries, and a selected flag a slot of the
    // selected-object table; the selection is made through ResourceTreeRead. A failure
    // (including such a check) is logged, leaves the stream failed and the widget as it
    // was; subclasses stop then.
    virtual void readResource(io::VRKDataInputStream& in);
    // Reads a class name, makes a widget of that registered widget class, inits it and lets
    // it read its record. Null, the failure logged and the stream failed, for an unknown
    // class, a failing init or record, or records nested deeper than MAX_RESOURCE_DEPTH.
    static std::shared_ptr<VComponent> readWidget(io::VRKDataInputStream& in);

    // One line of the widget's text form; parseResourceLine(line) is (line, -1, -1), the
    // two numbers being for subclasses. A first token without a leading "." makes the line
    // the first line: ID, then four integer expressions for local x, local y, width and
    // height, then doAfterFirstLine(). Otherwise the token is "." + a keyword
    // (".selection_group n", 1..MAX_SELECTION_GROUPS, puts the widget in the selection group
    // of slot SO_LAST_ONE + n, adding placeholder slots up to it). True for
    // the first line or a known keyword, false for an unknown one (so that a subclass can
    // try its own first and fall back to its base class's). Failures go to the caller:
    // ResourceParseException for an unknown attribute or an unknown viewable, and for
    // ".set_selected" on a widget without a slot; a malformed number or a missing token as
    // they are.
    bool parseResourceLine(const std::string& line) { return parseResourceLine(line, -1, -1); }
    virtual bool parseResourceLine(const std::string& line, int32_t a, int32_t b);
    // A text-form line that names a file (".file NAME"), given the file's bytes in place of
    // its name: a reader that opened and checked the file hands over what it read, and the
    // widget does not open the name again. False for a keyword that takes no file, as every
    // keyword does in the base widget.
    virtual bool parseResourceFile(const std::string& keyword, const std::vector<uint8_t>& bytes);
    // The next token of a text line as a decimal int: NumberFormatException when it is not
    // one, NoSuchElementException when there is none.
    static int32_t nextInt(util::VRKStringTokenizer& tokens);
    // Called after the first line; nothing here.
    virtual void doAfterFirstLine() {}
    // The viewable of a text line's remaining tokens: the image registered under the key
    // that the next token names. ResourceParseException when there is no such image.
    static Viewable* parseViewable(util::VRKStringTokenizer& tokens);

    // The display buffer's graphics lock, held; an empty lock when the widget has no
    // display buffer.
    std::unique_lock<std::recursive_mutex> lockTree() const;

    // Registers animate with the registry's clock at the period in ms (a second call
    // changes the period); undone by unregisterClock or when the widget is freed.
    void registerClock(int64_t ms);
    void unregisterClock();
    // Keeps a registration until the widget is freed.
    void keepRegistration(platform::Registration registration);

protected:
    friend class VContainer;

    // Narrows the surface's clip to a rectangle for its own lifetime (clipAgain, then
    // undoClip), so the clip is restored also when drawing fails.
    class ClipScope {
    public:
        ClipScope(VRK2D& g, int32_t x, int32_t y, int32_t w, int32_t h);
        ~ClipScope();
        ClipScope(const ClipScope&) = delete;
        ClipScope& operator=(const ClipScope&) = delete;

    private:
        VRK2D& mG;
    };

    // The class's short name, the tag of its log lines.
    std::string logTag() const;
    // The ID for log lines and texts: "null" when missing.
    std::string idText() const { return mID ? *mID : "null"; }
    // Creates a UI event with this widget as source, hands it to the parent's
    // processEventFromChild and releases it; nothing without a parent.
    void sendToParent(int32_t eventId);

    std::atomic<int32_t> mAttributes{0};
    int32_t mState = 0;
    std::weak_ptr<VContainer> mParent;
    std::optional<std::string> mID;
    std::optional<std::string> mHelpText;
    DisplayBuffer* mDisplayBuffer = nullptr;
    std::weak_ptr<ProcessEventInterface> mCameFrom;
    int32_t mSelectedObjectIndex = -1;
    // Read by world-object listeners on the clock and network threads (a board building asks
    // its layer which view is shown) while the display thread sets them.
    std::atomic<int32_t> mValue{0};
    std::atomic<int32_t> mValue2{0};
    bool mNoBackground = false;
    bool mStretchToChildren = false;
    std::atomic<bool> mOneMoreUpdate{false};  // set and cleared from any thread that marks regions
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mW = 0;
    int32_t mH = 0;
    int32_t mLocalX = 0;
    int32_t mLocalY = 0;
    int32_t mMouseOffsetX = 0;
    int32_t mMouseOffsetY = 0;
    int32_t mOriginalX = 0;
    int32_t mOriginalY = 0;
    int32_t mPreviousX = 0;
    int32_t mPreviousY = 0;
    int32_t mOpacity = 0;
    Viewable* mViewable = nullptr;
    std::optional<platform::Color> mBackgroundColor;
    Viewable* mWallpaper = nullptr;
    Viewable* mBorder = nullptr;
    int32_t mResizeAreaSize = 0;
    Audible* mAudible = nullptr;

private:
    ClockMgr* mClock = nullptr;  // the clock of mClockRegistration
    platform::Registration mClockRegistration;
    std::vector<platform::Registration> mRegistrations;
};

}  // namespace vrk::ge::gui
