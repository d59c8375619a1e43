#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KeyListener.h"
#include "vrk/ge/gui/VComponent.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge::gui {

// The widget that holds other widgets: every screen, panel, dialog and the root of the
// display. It keeps its children in index order (the order of adding) and draws them in a
// drawing order of its own (the last drawn is on top), finds the topmost child under the
// mouse, moves its children with itself, holds the key-listener slot while shown, passes
// keys to its key target and moves the key target with Tab.
//
// Children. The children of one moment are an immutable Children value: a change (add,
// remove, reorder) makes a new one and swaps it in. Every walk (drawing, hit tests,
// broadcasts, moves) runs over the snapshot it took at its start, so a child added or
// removed meanwhile, by the walk's own handlers or by another thread, never shifts an index
// under it, and the snapshot keeps every child it names alive until the walk ends. The
// capacity doubles when full (from 2 for init()). Invariant: the first count entries of the
// drawing order are a permutation of 0 .. count - 1. A child knows its container by a weak
// link and gets its display buffer; a removed child keeps both links.
//
// Events: processEventFromParent applies the base rule to the container, then hands the
// event to every child from the last index to the first (depth first); a failing child is
// logged and skipped and the result is always true. processEventFromChild keeps the tab
// index of a click, the holder of a radio group's slot, and shows (VISIBLE_ON) or hides
// (VISIBLE_OFF) the container; it always gives false and passes nothing further up.
//
// Threads: tree changes (add, remove, removeAll, updateDrawingOrder, bringToFront), the
// broadcast, processEventFromChild and clearVisibleContainers take the display buffer's
// graphics lock themselves (recursive, so handlers inside them may change the tree);
// input dispatch and drawing hold it from their callers. The children's own lock guards
// only the swap of the snapshot and is never held while calling out. A subclass with a
// lock of its own takes the graphics lock first.
class VContainer : public VComponent, public platform::KeyListener {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VContainer")
    static constexpr const char* CNAME = "VContainer";
    static constexpr bool DB = false;
    static constexpr bool DEBUG_TAB = false;
    static constexpr bool DEBUG_FIND_COMPONENT = false;
    static constexpr int32_t DEFAULT_CAPACITY = 2;

    // The children of one moment; see the class comment.
    struct Children {
        // Index order; capacity entries, empty from count on.
        std::vector<std::shared_ptr<VComponent>> array;
        // Child indices, entry 0 drawn first (bottom); capacity entries, count used.
        std::vector<int32_t> drawingOrder;
        int32_t count = 0;

        int32_t capacity() const { return static_cast<int32_t>(array.size()); }
        // The child drawn i-th (0 = bottom); i < count.
        const std::shared_ptr<VComponent>& drawnAt(int32_t i) const { return array[drawingOrder[i]]; }
    };

    VContainer();
    ~VContainer() override;

    using VComponent::moveTo;
    using VComponent::translate;

    // init(DEFAULT_CAPACITY).
    bool init() override;
    // The base widget's init, then no children with arrays of the capacity, tab index -1,
    // key listener off. A negative capacity (or any failure) prints "Exception in
    // VContainer.init(int)" and gives false.
    virtual bool init(int32_t capacity);
    // The base widget's copy; from a container also its children (the same widgets; each
    // container changes only its own list afterwards), selected child, tab index and
    // key-listener flag.
    void copy(const VComponent& source) override;
    // Its own, then every child's, from the last to the first; a failing child is skipped.
    void setDisplayBuffer(DisplayBuffer* displayBuffer) override;
    // On every child, from the last to the first.
    void postProcess() override;

    // Children.
    // Appends the child (the arrays double when full), becomes its parent, gives it the
    // display buffer and rebuilds the drawing order; returns the child's index. Nothing is
    // placed or redrawn. NullPointerException for no child; IllegalArgumentException for
    // the container itself or one of its ancestors (a cycle); IllegalStateException while
    // the container is not shared-owned. A widget added twice is a child twice.
    int32_t add(std::shared_ptr<VComponent> child) override;
    // Removes the child of the highest index that is c, marking its rectangle first when it
    // is DRAWABLE; later children move down one place; the drawing order is rebuilt. Null or
    // a widget that is not a child does nothing.
    virtual void remove(VComponent* c);
    // No children; the drawing order is not rebuilt and nothing is redrawn.
    virtual void removeAll();
    // Each child is told too (remove, removeAll and replaceChild tell the children they
    // take out).
    void leftTree() override;
    // The snapshot of this moment.
    std::shared_ptr<const Children> getChildren() const;
    // The children, in index order.
    std::vector<std::shared_ptr<VComponent>> getComponents() const;
    int32_t getComponentCount() const;
    int32_t getComponentCapacity() const;
    // The direct child with that ID, searching from the last child; children without an
    // ID are skipped; grandchildren are not searched. Null when none.
    virtual std::shared_ptr<VComponent> getComponent(std::string_view id) const;
    std::shared_ptr<VComponent> getSelectedChild() const { return mSelectedChild; }
    int32_t getTabTargetIndex() const { return mTabTargetIndex; }
    // The step a DRAG_OBEYS_PARENT child may move by with the pointer at (x, y): any step
    // here (the pointer's move since the child's previous step).
    virtual util::VRKPoint restrictDrag(VComponent& child, int32_t x, int32_t y);
    // A UI event from this container with the text or int payload, given to the direct
    // child with that ID (processEventFromParent) and released; nothing without such a child.
    // A failure of the child is logged and goes no further.
    virtual void sendEventToChild(std::string_view id, int32_t eventId, const std::string& text);
    virtual void sendEventToChild(std::string_view id, int32_t eventId, int32_t value);

    // Drawing order.
    // Index order, then the selected child (if any) on top.
    virtual void updateDrawingOrder();
    // Index order with c last (on top), then c's rectangle is marked. Only one child is
    // lifted: another call puts the first back at its index position.
    virtual void bringToFront(VComponent* c);

    // Placement. The offset is taken before the move; the children follow without redraw
    // (the container's two rectangles cover them).
    void moveTo(int32_t x, int32_t y, bool redraw) override;
    // The container, then its children with the same redraw.
    void translate(int32_t dx, int32_t dy, bool redraw) override;
    void translateChildren(int32_t dx, int32_t dy) { translateChildren(dx, dy, false); }
    // translate on every child, from the last to the first; a failing child is skipped.
    virtual void translateChildren(int32_t dx, int32_t dy, bool redraw);
    // The container, then every child (from the last); a failing child is skipped.
    void calculateCoordinates(bool fromLocal) override;

    // Showing and hiding.
    // The base widget's setVisible; shown (also when it already was): empties the mouse and
    // key target slots, takes the key-listener slot and calls resetOnParentVisible on every
    // child; hidden: empties the key-listener slot. The tab index becomes -1 either way.
    void setVisible(bool visible) override;
    // The one way to show or hide a screen, panel or dialog: a UI event VISIBLE_ON (shown)
    // or VISIBLE_OFF with the source, handed to the target's processEventFromChild (which
    // runs its set-up or clean-up and fades a FULL_SCREEN container in) and released.
    static void sendVisible(VComponent& target, platform::Object* source, bool visible);
    // Hooks of VISIBLE_ON (before showing) and VISIBLE_OFF (after hiding).
    virtual void doVisibleSetup() {}
    virtual void doVisibleCleanup() {}
    // Hides every child from the last to the first: a VISIBLE child gets one VISIBLE_OFF
    // through its processEventFromChild; then each child's VISIBLE bit is cleared directly
    // (a plain widget is hidden without an update region).
    virtual void clearVisibleContainers();
    // The key-listener slot: entering registers the container as a key listener of the
    // display buffer; leaving drops it only once the container is no longer VISIBLE. Other
    // slots: the base widget's reaction.
    void notifySelectedObject(bool selected, int32_t slot) override;

    // Events (see the class comment).
    bool processEventFromParent(event::VRKEvent& e) override;
    bool processEventFromChild(event::VRKEvent& e) override;
    // The base widget's release, then notifySelected(true).
    void mouseReleased(const platform::MouseEvent& e) override;

    // Hit test: null for a container that is not CLICKABLE or is DRAGGED (its whole subtree
    // is hidden from the mouse) and, with CLIP_CHILDREN, for a point outside it; otherwise
    // the first answer of the children from the top of the drawing order down, else the
    // container's own hit test.
    std::shared_ptr<VComponent> componentAt(int32_t x, int32_t y) override;

    // Keys (nothing while not VISIBLE). The key target (slot 5) takes a key only when it has
    // a key input (VComponent::getKeyInput). Typed keys go to it only when it is a direct
    // child; pressed and released keys whatever container holds it. A pressed Tab (Shift:
    // backwards) moves the key target to the next child with TAB_TARGET in index order,
    // wrapping once; with none the key target stays.
    void keyTyped(const platform::KeyEvent& e) override;
    void keyPressed(const platform::KeyEvent& e) override;
    void keyReleased(const platform::KeyEvent& e) override;

    // The record: the base widget's, then the child count and each child's record (from its
    // class name on) in index order.
    void writeResource(io::VRKDataOutputStream& out) override;
    // The base widget's fields, then the children: each is made from its registered widget
    // class, inited, read and added; a child container is stored for the resource manager
    // (ResourceTreeRead). The count is checked against the bytes left and MAX_CHILDREN. A
    // child that cannot be made or read is logged and fails this whole record (records
    // carry no length, so nothing after it could be trusted).
    void readResource(io::VRKDataInputStream& in) override;
    // A single tree in a file of its own: calculateCoordinates(true), then the
    // selected-object record and this container's record. False (logged) when the file
    // cannot be written whole; the file is replaced only by a whole one.
    bool writeResourceFile(const std::string& file);
    // Reads such a file into this container (the class name is read but not used). The
    // tree's selections and containers take effect only when it reads whole. False
    // (logged) for a file that cannot be read or a bad record.
    bool readResourceFile(const std::string& file);
    // The most children a record may announce.
    static constexpr int32_t MAX_CHILDREN = 1 << 16;

    // Drawing: a DRAWABLE container whose rectangle meets the update region (or that
    // stretches to its children) draws its body and then its children in drawing order,
    // clipped to itself with CLIP_CHILDREN. A failing child is logged and skipped.
    void draw(VRK2D& g, int32_t x, int32_t y, int32_t attributes, int32_t cel) override;
    void drawBody(VRK2D& g) override;
    virtual void drawChildren(VRK2D& g);

protected:
    // The drawing order becomes index order with the given children (those that are
    // children; each once, however often given) drawn last, in the given order, the last on
    // top. Nothing is redrawn.
    void liftToTop(std::span<const VComponent* const> top);
    // Kept on top whenever the drawing order is rebuilt; set by subclasses.
    void setSelectedChild(std::shared_ptr<VComponent> child) { mSelectedChild = std::move(child); }
    // The drawing order becomes the index order stably sorted by the key of each child
    // (smaller keys drawn first, equal keys in index order). Takes the graphics lock.
    void sortDrawingOrder(const std::function<int64_t(const VComponent&)>& key);
    bool isChild(const VComponent* c) const;
    // Puts c in the place of the child at index (same index), becomes its parent, gives it
    // the display buffer and rebuilds the drawing order. IndexOutOfBoundsException outside
    // the children.
    void replaceChild(int32_t index, std::shared_ptr<VComponent> c);

    std::shared_ptr<VComponent> mSelectedChild;
    int32_t mTabTargetIndex = -1;
    bool mKeyListenerOn = false;

private:
    // Builds the next snapshot from a copy of the present one and swaps it in; the old one
    // is released outside the lock.
    template <class Change>
    void changeChildren(Change&& change);
    // Calls f on every child from the last index to the first, over one snapshot; a child
    // that fails is logged under `what` and skipped.
    template <class F>
    void forEachChildFromLast(const char* what, F&& f);
    void deliverToChild(std::string_view id, event::VRKEvent& e);
    void moveTabTarget(bool backward);
    // The key target's key input when it takes keys now; the target is held in `holder`.
    platform::KeyListener* keyInput(std::shared_ptr<VComponent>& holder) const;

    mutable std::mutex mChildrenLock;  // guards the swap of mChildren only
    std::shared_ptr<const Children> mChildren;
};

}  // namespace vrk::ge::gui
