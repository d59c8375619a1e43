/*
 * Checks who holds a widget and for how long: the selected-object table, which is static and
 * shared, and the key listener lists of a single display buffer. The table is filled by slot or by
 * appending, and is written to and read from a stream as a group count. A display buffer going
 * away resets the table, so tests start from seven slots whatever an earlier one appended. The
 * last test covers the resource manager's current instance, which follows construction and
 * destruction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "platform/Exceptions.h"
#include "support/Bytes.h"
#include "support/SerialFixture.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

using guitest::EventLog;
using guitest::LogWidget;
using guitest::widget;
using guitest::WidgetTest;
using vrk::ge::gui::DisplayBuffer;
using vrk::ge::gui::VComponent;
using vrk::ge::io::UnsyncByteArrayInputStream;
using vrk::ge::io::UnsyncByteArrayOutputStream;
using vrk::ge::io::VRKDataInputStream;
using vrk::ge::io::VRKDataOutputStream;

namespace {

class DisplayBufferTable : public WidgetTest {
protected:
    // Gives the record as hex text. The flush comes before the bytes are taken, so nothing is left
    // behind in the data stream.
    static std::string write() {
        UnsyncByteArrayOutputStream bytes;
        VRKDataOutputStream out(bytes);
        DisplayBuffer::writeSelectedObjects(out);
        out.flush();
        return test::hexOf(bytes.toByteArray());
    }
    // Reports a refusal in two ways, by the result and by the stream's own failed flag, since
    // callers may look at either one.
    static bool read(const std::string& hex, bool& failed) {
        const std::vector<uint8_t> data = test::bytesOf(hex);
        UnsyncByteArrayInputStream bytes(data);
        VRKDataInputStream in(bytes);
        const bool ok = DisplayBuffer::readSelectedObjects(in);
        failed = in.hasFailed();
        return ok;
    }
};

// A key listener that is no widget and has no ID, so the stack cannot match it by one.
struct PlainListener : platform::KeyListener {
    void keyTyped(const platform::KeyEvent&) override {}
    void keyPressed(const platform::KeyEvent&) override {}
    void keyReleased(const platform::KeyEvent&) override {}
};

// A widget that listens to keys, as containers do.
struct ListeningWidget : LogWidget, PlainListener {};

std::shared_ptr<ListeningWidget> listening(std::optional<std::string> id) {
    auto l = std::make_shared<ListeningWidget>();
    l->setID(std::move(id));
    return l;
}

// The listeners by ID, bottom first; "other" for one that is no widget.
std::string ids(const std::vector<std::shared_ptr<platform::KeyListener>>& listeners) {
    // The cast goes sideways from the listener to the widget part of the same object and gives
    // null for a plain listener. A widget without an ID shows as "null".
    std::string s;
    for (const auto& l : listeners) {
        auto* w = dynamic_cast<VComponent*>(l.get());
        s += (s.empty() ? "" : ",") + (w ? guitest::idOf(w) : std::string("other"));
    }
    return s;
}

}  // namespace

TEST_F(DisplayBufferTable, AFreshTableWritesNoGroupsAndARecordReadWritesBack) {
    EXPECT_EQ(DisplayBuffer::getSelectedObjectCount(), 7);
    for (int32_t slot = 0; slot <= VComponent::SO_LAST_ONE; ++slot) EXPECT_NE(DisplayBuffer::getSelectedObject(slot), nullptr);
    EXPECT_EQ(write(), "00 00 00 00");
    bool failed = false;
    // The record is a four-byte count, high byte first. Reading 1 appends one group to the seven
    // slots, and writing gives the same 1 back.
    EXPECT_TRUE(read("00000001", failed));
    EXPECT_EQ(DisplayBuffer::getSelectedObjectCount(), 8);
    EXPECT_EQ(write(), "00 00 00 01");

    // Refused records leave the table as it was and the stream failed.
    iotest::LogCapture capture;
    // Read as a signed number the first is -1, the second is 1001, one above the accepted limit,
    // and the third ends after two of its four bytes.
    for (const char* bad : {"ffffffff", "000003e9", "0000"}) {
        EXPECT_FALSE(read(bad, failed)) << bad;
        EXPECT_TRUE(failed) << bad;
        EXPECT_EQ(DisplayBuffer::getSelectedObjectCount(), 8) << bad;
    }
    EXPECT_EQ(capture.count("readSelectedObjects() Exception: "), 3);
    // 1000 is the largest count accepted. Groups are added to those present, hence 8 + 1000 =
    // 1008.
    EXPECT_TRUE(read("000003e8", failed));
    EXPECT_EQ(DisplayBuffer::getSelectedObjectCount(), 1008);
}

TEST_F(DisplayBufferTable, SlotsAreFilledTellingTheHolders) {
    auto a = widget(log, "A", 0, 0, 5, 5);
    auto r = root({a});
    DisplayBuffer::replaceSelectedObject(a, VComponent::SO_MOUSE_TARGET);
    EXPECT_EQ(log.take(), "ROOT:OVER<A");
    DisplayBuffer::replaceSelectedObject(a, VComponent::SO_MOUSE_TARGET);
    // Storing changes the slot without telling anyone, unlike replacing. The empty log below
    // covers this call and the repeated replace before it, which has no change to report.
    DisplayBuffer::storeSelectedObject(nullptr, VComponent::SO_MOUSE_TARGET);
    EXPECT_EQ(log.take(), "");
    EXPECT_EQ(DisplayBuffer::getSelectedObject(VComponent::SO_MOUSE_TARGET), nullptr);

    DisplayBuffer::replaceSelectedObject(a, VComponent::SO_SELECTED_CHILD);
    // The widget is appended as slot 7 all the same, but the answer is the first slot that holds
    // it, here the selected child's slot 3. The count therefore grows to 8, and the next new
    // widget gets 8.
    EXPECT_EQ(DisplayBuffer::addSelectedObject(a), 3);
    EXPECT_EQ(DisplayBuffer::getSelectedObjectCount(), 8);
    EXPECT_EQ(DisplayBuffer::addSelectedObject(r), 8);

    DisplayBuffer::replaceSelectedObject(a, VComponent::SO_KEY_TARGET);
    EXPECT_EQ(DisplayBuffer::getKeyTarget(), a);
    // Two appends made nine slots, 0 to 8, so these are the nearest indexes outside on both sides.
    for (int32_t slot : {-1, 9}) {
        EXPECT_THROW(DisplayBuffer::getSelectedObject(slot), platform::IndexOutOfBoundsException);
        EXPECT_THROW(DisplayBuffer::replaceSelectedObject(a, slot), platform::IndexOutOfBoundsException);
        EXPECT_THROW(DisplayBuffer::storeSelectedObject(a, slot), platform::IndexOutOfBoundsException);
    }
}

// The table shares its widgets: one removed from its tree lives on while it holds a slot.
TEST_F(DisplayBufferTable, AWidgetLivesWhileItHoldsASlot) {
    auto a = widget(log, "A", 0, 0, 5, 5);
    std::weak_ptr<VComponent> watch = a;
    DisplayBuffer::replaceSelectedObject(a, VComponent::SO_SELECTED_CHILD);
    // From here the table is the sole owner, so the watch tells whether the slot really shares the
    // widget.
    a.reset();
    EXPECT_FALSE(watch.expired());
    DisplayBuffer::replaceSelectedObject(nullptr, VComponent::SO_SELECTED_CHILD);
    EXPECT_TRUE(watch.expired());
}

// Widgets with equal IDs stack once (a widget without an ID once per object); other
// listeners every time.
TEST_F(DisplayBufferTable, KeyListenerStackAndKeepList) {
    auto same = listening("SAME");
    auto twin = listening("SAME");
    auto unnamed = listening(std::nullopt);
    auto unnamed2 = listening(std::nullopt);
    auto plain = std::make_shared<PlainListener>();
    for (const std::shared_ptr<platform::KeyListener>& l :
         std::vector<std::shared_ptr<platform::KeyListener>>{same, twin, plain, plain, unnamed, unnamed, unnamed2})
        db.addKBListener(l);
    // The twin is skipped for its equal ID and the repeated unnamed widget for being the same
    // object. Two missing IDs do not count as equal, so the second unnamed widget gets its own
    // entry.
    EXPECT_EQ(ids(db.getKBListeners()), "SAME,other,other,null,null");
    // Takes off one entry per call, so the plain listener's other entry stays. Removal goes by
    // object, not by ID: the twin's removal leaves SAME in place.
    db.removeKBListener(plain.get());
    db.removeKBListener(twin.get());  // not on the stack
    EXPECT_EQ(ids(db.getKBListeners()), "SAME,other,null,null");

    db.addKBListenerKeep(same);
    db.addKBListenerKeep(twin);
    // The keep list is separate from the stack but follows the same ID rule.
    EXPECT_EQ(ids(db.getKBListenersKeep()), "SAME");
    db.removeKBListenerKeep(same.get());
    EXPECT_TRUE(db.getKBListenersKeep().empty());
}

// Uses no fixture, because the buffer has to end inside the test while the watch is still there to
// look.
TEST(DisplayBufferLife, ADisplayBufferTakesItsWidgetsAlongWhenItGoes) {
    EventLog log;
    auto a = widget(log, "A", 0, 0, 5, 5);
    std::weak_ptr<VComponent> watch = a;
    {
        DisplayBuffer db;
        a->setDisplayBuffer(&db);
        DisplayBuffer::replaceSelectedObject(a, VComponent::SO_SELECTED_CHILD);
        // A second hold in an appended slot: the widget can go only if that slot is emptied as
        // well as the fixed one.
        DisplayBuffer::addSelectedObject(a);
        a.reset();
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(DisplayBuffer::getSelectedObjectCount(), 7);
}

TEST(ResourceMgrSingleton, IsTheLastOneMade) {
    // Holds only while no other live manager exists in the process.
    EXPECT_EQ(vrk::ge::gui::ResourceMgr::getResourceMgr(), nullptr);
    {
        vrk::ge::gui::ResourceMgr first;
        auto second = std::make_unique<vrk::ge::gui::ResourceMgr>();
        EXPECT_EQ(vrk::ge::gui::ResourceMgr::getResourceMgr(), second.get());
        second.reset();
        // The first manager is still alive here, yet it does not become current again once the
        // later one is gone.
        EXPECT_EQ(vrk::ge::gui::ResourceMgr::getResourceMgr(), nullptr);
    }
}
