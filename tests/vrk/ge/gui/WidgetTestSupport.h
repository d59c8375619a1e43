#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GraphicsTestSupport.h"
#include "platform/KeyListener.h"
#include "platform/MouseEvent.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRKGraphics.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace guitest {

using vrk::ge::gui::DisplayBuffer;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;

// What the recording widgets heard, as "ID:what" lines in order.
struct EventLog {
    std::vector<std::string> lines;
    std::string take() { return test::takeJoined(lines, " "); }
};

// A widget's ID for the log: "null" when it has none, "none" for no widget.
inline std::string idOf(const platform::Object* o) {
    auto* c = dynamic_cast<const VComponent*>(o);
    return c ? c->getID().value_or("null") : "none";
}

// The name of a UI event id, for the log.
inline std::string eventName(vrk::ge::event::VRKEvent& e) {
    using vrk::ge::event::UIEvent;
    switch (e.getID()) {
        case UIEvent::COMPONENT_SELECT: return "SELECT";
        case UIEvent::COMPONENT_DRAGGED: return "DRAGGED";
        case UIEvent::SLIDER_MOVED: return "MOVED";
        case UIEvent::VISIBLE_ON: return "VISIBLE_ON";
        case UIEvent::VISIBLE_OFF: return "VISIBLE_OFF";
        case UIEvent::MOUSE_OVER: return "OVER";
        case UIEvent::MOUSE_OFF: return "OFF";
        default: return std::to_string(e.getID());
    }
}

// A widget's record as its writeResource writes it, from the class name on.
inline std::vector<uint8_t> recordOf(VComponent& w) {
    vrk::ge::io::UnsyncByteArrayOutputStream bytes;
    vrk::ge::io::VRKDataOutputStream out(bytes);
    w.writeResource(out);
    return bytes.toByteArray();
}

// Reads such a record into w (the class name is skipped, as the creator reads it); false
// when the stream failed or bytes are left over.
inline bool readRecord(VComponent& w, const std::vector<uint8_t>& record) {
    vrk::ge::io::UnsyncByteArrayInputStream in(record);
    vrk::ge::io::VRKDataInputStream din(in);
    din.readUTF();
    w.readResource(din);
    return !din.hasFailed() && din.remaining() == 0;
}

// A widget (or container) that logs the events, mouse calls and drop calls it gets, then
// does what its base does. It can be told to consume broadcasts or to fail on them.
template <class Base>
class Logged : public Base {
public:
    bool processEventFromParent(vrk::ge::event::VRKEvent& e) override {
        note("down" + std::to_string(e.getID()));
        if (failOnBroadcast) throw std::runtime_error("broken widget");
        const bool consumed = Base::processEventFromParent(e);
        return consumeBroadcast || consumed;
    }
    bool processEventFromChild(vrk::ge::event::VRKEvent& e) override {
        note(eventName(e) + "<" + idOf(e.getSource()));
        return Base::processEventFromChild(e);
    }
    void mousePressed(const platform::MouseEvent& e) override {
        note("pressed");
        Base::mousePressed(e);
    }
    void mouseReleased(const platform::MouseEvent& e) override {
        note("released");
        Base::mouseReleased(e);
    }
    void processDropTarget(platform::Object* target) override {
        note("dropOn " + idOf(target));
    }
    void processDroppedObject(platform::Object* dropped) override {
        note("took " + idOf(dropped));
    }

    EventLog* log = nullptr;
    bool consumeBroadcast = false;
    bool failOnBroadcast = false;

private:
    void note(const std::string& what) {
        if (log) log->lines.push_back(this->idText() + ":" + what);
    }
};

// A stand-in for a text widget: it takes keys while it has KEY_TARGET and ENABLED.
class KeyField : public Logged<VComponent>, public platform::KeyListener {
public:
    platform::KeyListener* getKeyInput() override {
        return getAttribute(KEY_TARGET | ENABLED) ? this : nullptr;
    }
    void keyTyped(const platform::KeyEvent& e) override { keyNote("typed", e); }
    void keyPressed(const platform::KeyEvent& e) override { keyNote("keyPressed", e); }
    void keyReleased(const platform::KeyEvent& e) override { keyNote("keyReleased", e); }

private:
    void keyNote(const char* what, const platform::KeyEvent& e) {
        if (log) log->lines.push_back(idText() + ":" + what + std::to_string(e.getKeyCode()));
    }
};

using LogWidget = Logged<VComponent>;
using LogContainer = Logged<VContainer>;

// A recording widget or container, initialised, with its ID, local position, size and
// extra attribute bits; placed when its root's coordinates are calculated.
template <class T = LogWidget>
std::shared_ptr<T> widget(EventLog& log, const std::string& id, int32_t x, int32_t y, int32_t w, int32_t h,
                          int32_t attributes = 0) {
    auto c = std::make_shared<T>();
    EXPECT_TRUE(c->init());
    c->log = &log;
    c->setID(id);
    c->setLocalLocation(x, y);
    c->setSize(w, h);
    c->setAttribute(attributes, true);
    return c;
}

// A display buffer with an 800 x 600 screen device, and a clean selected-object table.
class WidgetTest : public ::testing::Test {
protected:
    WidgetTest() {
        DisplayBuffer::clearSelectedObjects();
        auto graphics = std::make_shared<vrk::ge::gui::VRKGraphics>();
        EXPECT_TRUE(graphics->init(nullptr, 800, 600, 16, 50));
        db.setGraphics(graphics);
    }
    ~WidgetTest() override { DisplayBuffer::clearSelectedObjects(); }

    // The root container "ROOT" of 800 x 600 on this display buffer, with its children
    // added and the tree placed.
    std::shared_ptr<LogContainer> root(const std::vector<std::shared_ptr<VComponent>>& children = {}) {
        auto r = widget<LogContainer>(log, "ROOT", 0, 0, 800, 600);
        r->setDisplayBuffer(&db);
        for (const auto& c : children) r->add(c);
        r->calculateCoordinates(true);
        return r;
    }
    // The regions committed since the last call, "x,y,w,h" joined with " | "; "none".
    std::string regions() {
        std::vector<std::string> r = commitAndRead(*db.getGraphics());
        return test::takeJoined(r, " | ");
    }
    static std::string slotID(int32_t slot) {
        return idOf(DisplayBuffer::getSelectedObject(slot).get());
    }

    DisplayBuffer db;
    EventLog log;
};

// The display buffer's routing of mouse and key events into a tree, as the input thread
// does it: under the graphics lock, the mouse target following every move and drag.
class Router {
public:
    Router(DisplayBuffer& db, std::shared_ptr<VContainer> root) : mDb(db), mRoot(std::move(root)) {}

    void move(int32_t x, int32_t y) {
        std::lock_guard<std::recursive_mutex> lock(mDb.getGraphicsLock());
        moved(platform::MouseEvent(platform::MouseEvent::MOUSE_MOVED, x, y));
    }
    void press(int32_t x, int32_t y, int32_t modifiers = 0) {
        std::lock_guard<std::recursive_mutex> lock(mDb.getGraphicsLock());
        platform::MouseEvent e(platform::MouseEvent::MOUSE_PRESSED, x, y, modifiers);
        moved(e);
        auto t = DisplayBuffer::getSelectedObject(VComponent::SO_MOUSE_TARGET);
        if (!t) t = mRoot->componentAt(x, y);
        if (t) {
            if (!e.isMetaDown()) t->setAttribute(VComponent::SELECTED, true);
            t->mousePressed(e);
        }
        DisplayBuffer::storeSelectedObject(t, VComponent::SO_MOUSE_TARGET);
    }
    void drag(int32_t x, int32_t y) {
        std::lock_guard<std::recursive_mutex> lock(mDb.getGraphicsLock());
        platform::MouseEvent e(platform::MouseEvent::MOUSE_DRAGGED, x, y);
        moved(e);
        auto d = DisplayBuffer::getSelectedObject(VComponent::SO_DRAGGED_OBJECT);
        auto t = DisplayBuffer::getSelectedObject(VComponent::SO_MOUSE_TARGET);
        if (!d) return;
        d->mouseDragged(e);
        if (d->getAttribute(VComponent::DROPPABLE)) DisplayBuffer::replaceSelectedObject(t, VComponent::SO_DROP_TARGET);
    }
    void release(int32_t x, int32_t y) {
        std::lock_guard<std::recursive_mutex> lock(mDb.getGraphicsLock());
        platform::MouseEvent e(platform::MouseEvent::MOUSE_RELEASED, x, y);
        auto d = DisplayBuffer::getSelectedObject(VComponent::SO_DRAGGED_OBJECT);
        auto drop = DisplayBuffer::getSelectedObject(VComponent::SO_DROP_TARGET);
        if (d) d->processDropTarget(drop.get());
        if (drop) drop->processDroppedObject(d.get());
        DisplayBuffer::replaceSelectedObject(nullptr, VComponent::SO_DRAGGED_OBJECT);
        DisplayBuffer::replaceSelectedObject(nullptr, VComponent::SO_DROP_TARGET);
        auto c = mRoot->componentAt(x, y);
        auto prev = DisplayBuffer::getSelectedObject(VComponent::SO_MOUSE_TARGET);
        DisplayBuffer::storeSelectedObject(c, VComponent::SO_MOUSE_TARGET);
        DisplayBuffer::replaceSelectedObject(c, VComponent::SO_KEY_TARGET);
        if (!c) return;
        c->setAttribute(VComponent::SELECTED, false);
        if (c != prev) return;
        c->mouseReleased(e);
        DisplayBuffer::replaceSelectedObject(c, VComponent::SO_SELECTED_CHILD);
    }
    void click(int32_t x, int32_t y) {
        press(x, y);
        release(x, y);
    }
    // A key pressed, typed (when it has a character) and released, each to the top of the
    // key-listener stack (these tests push no entry of the display buffer's own).
    void key(int32_t code, char16_t ch = platform::KeyEvent::CHAR_UNDEFINED, int32_t modifiers = 0) {
        using platform::KeyEvent;
        route([&](platform::KeyListener& l) { l.keyPressed(KeyEvent(KeyEvent::KEY_PRESSED, code, KeyEvent::CHAR_UNDEFINED, modifiers)); });
        if (ch != KeyEvent::CHAR_UNDEFINED)
            route([&](platform::KeyListener& l) { l.keyTyped(KeyEvent(KeyEvent::KEY_TYPED, KeyEvent::VK_UNDEFINED, ch, modifiers)); });
        route([&](platform::KeyListener& l) { l.keyReleased(KeyEvent(KeyEvent::KEY_RELEASED, code, KeyEvent::CHAR_UNDEFINED, modifiers)); });
    }

private:
    void moved(const platform::MouseEvent& e) {
        auto c = mRoot->componentAt(e.x, e.y);
        if (!c) return;
        if (c != DisplayBuffer::getSelectedObject(VComponent::SO_MOUSE_TARGET))
            DisplayBuffer::replaceSelectedObject(c, VComponent::SO_MOUSE_TARGET);
        c->mouseMoved(e);
    }
    template <class Call>
    void route(Call&& call) {
        std::lock_guard<std::recursive_mutex> lock(mDb.getGraphicsLock());
        auto stack = mDb.getKBListeners();
        if (!stack.empty()) call(*stack.back());
    }

    DisplayBuffer& mDb;
    std::shared_ptr<VContainer> mRoot;
};

}  // namespace guitest
