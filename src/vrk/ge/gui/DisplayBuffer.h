#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/KeyListener.h"
#include "platform/Object.h"
#include "vrk/ge/ResetListener.h"
#include "vrk/ge/ShutdownListener.h"
#include "vrk/ge/gui/AnimListener.h"
#include "vrk/ge/gui/SelectedObjects.h"

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::gui {

class VComponent;
class VRKAudio;
class VRKGraphics;

// The display surface, in the registry's role of the UI manager. The registry makes it,
// shuts it down, resets it and passes the main window's deactivation and activation on to
// it. It keeps the program's selected-object table, the key-listener stack, the input
// switches, the fade requests, the screen device that takes the widgets' update regions,
// and the graphics lock; the frame loop and the input routing arrive with the display
// subsystem.
//
// Selected-object table (static: one for the program). Slot i holds the widget that has
// role i at the moment (SelectedObjects): slots 0 to 6 exist from the start, filled with
// placeholder widgets that have no parent and no role; slots above 6 are selection groups,
// appended by the resource file or by code. replaceSelectedObject tells the old holder that
// it leaves and the new one that it enters, so widgets react (drag, hover, key listening).
// The table shares its widgets: a widget stays alive while it holds a slot.
//
// Key listeners: a stack whose top entry receives routed keys (entry 0 is the display
// buffer itself once the routing starts) and a keep list of listeners that receive every
// routed key. Both share their listeners.
//
// Threads: the table, the stack and the keep list serve the input thread, the clock thread
// and the display thread; each access takes the lock of its list, and no lock of theirs is
// held while a widget is told anything. The input switches and fade requests are atomic.
// The graphics lock (recursive) is held by input dispatch into the widget tree, by
// broadcasts, by tree changes and by every redraw; it is taken before the screen device's
// update-queue lock and before any widget's own lock, never inside them.
class DisplayBuffer : public platform::Object, public ShutdownListener, public ResetListener {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.DisplayBuffer")
    static constexpr const char* CNAME = "DisplayBuffer";
    static constexpr bool DB = false;
    static constexpr int32_t DEFAULT_VECTOR_CAPACITY = 20;
    // The most slots a resource file may add to the table.
    static constexpr int32_t MAX_SELECTION_GROUPS = 1000;

    DisplayBuffer();
    // Empties the key lists and puts the table back to its placeholders: the widgets in
    // them belong to this display.
    ~DisplayBuffer() override;
    DisplayBuffer(const DisplayBuffer&) = delete;
    DisplayBuffer& operator=(const DisplayBuffer&) = delete;

    void shutdown() override;
    void reset() override;
    void suspend();
    void resume();
    // The audio device, owned by the display buffer; none until the display makes one.
    VRKAudio* getAudio();

    // Selected-object table.
    // o enters the slot: nothing when it is already there; otherwise the old holder (when
    // there is one) gets notifySelectedObject(false, slot), then o (when not null) gets
    // notifySelectedObject(true, slot), then the slot holds o. IndexOutOfBoundsException
    // for a slot the table does not have.
    static void replaceSelectedObject(std::shared_ptr<VComponent> o, int32_t slot);
    // Puts o in the slot without telling anybody. IndexOutOfBoundsException for a slot the
    // table does not have.
    static void storeSelectedObject(std::shared_ptr<VComponent> o, int32_t slot);
    // Appends o and returns the first slot holding it (an earlier slot when o was in the
    // table already; the table grows all the same).
    static int32_t addSelectedObject(std::shared_ptr<VComponent> o);
    // IndexOutOfBoundsException for a slot the table does not have.
    static std::shared_ptr<VComponent> getSelectedObject(int32_t slot);
    static int32_t getSelectedObjectCount();
    // Slot 5.
    static std::shared_ptr<VComponent> getKeyTarget();
    // The table's record in the resource file: one int, the number of slots beyond the
    // fixed ones (0 for a fresh table), so that a table read from a record writes that record
    // back.
    static void writeSelectedObjects(io::VRKDataOutputStream& out);
    // Reads one int n and appends n placeholder slots. A stream failure, or an n below 0
    // or above MAX_SELECTION_GROUPS, is logged, leaves the stream failed and the table
    // unchanged, and gives false.
    static bool readSelectedObjects(io::VRKDataInputStream& in);
    // Back to the seven placeholders, telling nobody (a new resource file, the end of the
    // program, tests).
    static void clearSelectedObjects();

    // Key-listener stack. A widget whose ID equals the ID of a widget on the stack (or that
    // is on it) is not pushed again; any other listener is appended.
    void addKBListener(std::shared_ptr<platform::KeyListener> l);
    // Removes l when the stack holds it.
    void removeKBListener(const platform::KeyListener* l);
    // The same on the keep list.
    void addKBListenerKeep(std::shared_ptr<platform::KeyListener> l);
    void removeKBListenerKeep(const platform::KeyListener* l);
    // Does nothing.
    void postKBEvent(const platform::KeyEvent& e) {}
    // Copies of the lists, for routing one event over one consistent view (last = top).
    std::vector<std::shared_ptr<platform::KeyListener>> getKBListeners() const;
    std::vector<std::shared_ptr<platform::KeyListener>> getKBListenersKeep() const;

    // Frame listeners, told the frame time once per frame. A listener is held weakly (a
    // widget that goes is dropped) and is added once however often it asks.
    void addFrameListener(const std::shared_ptr<AnimListener>& l);
    // Drops l (found by identity); nothing when it is not listening.
    void removeFrameListener(const AnimListener* l);
    // The listeners still alive, in the order they were added.
    std::vector<std::shared_ptr<AnimListener>> getFrameListeners() const;

    // Input switches.
    void suspendKeys() { mKeysSuspended.store(true); }
    void resumeKeys() { mKeysSuspended.store(false); }
    void suspendMouse() { mMouseSuspended.store(true); }
    void resumeMouse() { mMouseSuspended.store(false); }
    bool areKeysSuspended() const { return mKeysSuspended.load(); }
    bool isMouseSuspended() const { return mMouseSuspended.load(); }
    // Does nothing.
    void setPressedObject(VComponent* o) {}

    // Fade requests, served by the next redraw.
    void fadeIn() { mDoFadeIn.store(true); }
    void fadeOut() { mDoFadeOut.store(true); }
    bool isFadeInRequested() const { return mDoFadeIn.load(); }
    bool isFadeOutRequested() const { return mDoFadeOut.load(); }

    // The screen device that takes update regions. Set once, before widgets mark regions
    // from other threads.
    void setGraphics(std::shared_ptr<VRKGraphics> graphics) { mGraphics = std::move(graphics); }
    VRKGraphics* getGraphics() const { return mGraphics.get(); }
    // Hands the rectangle to the screen device's queue; nothing before there is a device.
    // A failure is logged. Any thread.
    void addUpdateRegion(int32_t x, int32_t y, int32_t w, int32_t h);

    std::recursive_mutex& getGraphicsLock() { return mGraphicsMutex; }

    // The one display buffer (the registry's UI manager); null before the registry makes it.
    static DisplayBuffer* getDisplayBuffer();
    // The splash screen's progress, clamped to 0..100; set while the resource file loads.
    void setPercentDone(int32_t percent);
    int32_t getPercentDone() const { return mProgressPercent; }

private:
    using Listeners = std::vector<std::shared_ptr<platform::KeyListener>>;
    static void addListener(Listeners& list, std::shared_ptr<platform::KeyListener> l);
    // The removed listener, for the caller to release outside the lock.
    static std::shared_ptr<platform::KeyListener> removeListener(Listeners& list, const platform::KeyListener* l);

    std::shared_ptr<VRKGraphics> mGraphics;
    mutable std::mutex mKBListenersLock;  // guards both lists
    Listeners mKBListeners;
    Listeners mKBListenersKeep;
    mutable std::mutex mFrameListenersLock;  // guards mFrameListeners
    std::vector<std::weak_ptr<AnimListener>> mFrameListeners;
    std::atomic<bool> mKeysSuspended{false};
    std::atomic<bool> mMouseSuspended{false};
    std::atomic<bool> mDoFadeIn{false};
    std::atomic<bool> mDoFadeOut{false};
    std::recursive_mutex mGraphicsMutex;
    std::atomic<int32_t> mProgressPercent{0};
};

}  // namespace vrk::ge::gui
