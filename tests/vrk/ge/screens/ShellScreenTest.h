#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/DialogRails.h"
#include "support/ScreenHarness.h"
#include "support/WidgetTree.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/screens/ShellScreens.h"

namespace shelltest {

// The game events that the screens send to the rules (input events), by id, with the seat
// that sent each.
class InputSpy : public vrk::ge::event::EventProcessor {
public:
    std::vector<int32_t> ids;
    std::vector<int32_t> senders;
    // Each event's int payload, 0 for one without.
    std::vector<int32_t> payloads;
    bool processSystemEvent(const std::shared_ptr<vrk::ge::event::SystemEvent>&) override { return true; }
    bool processGameEvent(const std::shared_ptr<vrk::ge::event::GameEvent>& e) override {
        ids.push_back(e->getID());
        senders.push_back(e->getSenderPlayerNum());
        payloads.push_back(e->hasPayloadInt() ? e->getPayloadInt() : 0);
        return true;
    }
    // How many events of the id the seat sent.
    int count(int32_t id, int32_t sender) const {
        int n = 0;
        for (size_t i = 0; i < ids.size(); ++i) n += ids[i] == id && senders[i] == sender;
        return n;
    }
    // The payload of the seat's latest event of the id; -1 when it sent none.
    int32_t lastPayload(int32_t id, int32_t sender) const {
        for (size_t i = ids.size(); i-- > 0;)
            if (ids[i] == id && senders[i] == sender) return payloads[i];
        return -1;
    }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>&) override { return true; }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return true; }
    bool flushEvents() override { return true; }

    // The ids among those given, in the order they came.
    std::vector<int32_t> only(const std::vector<int32_t>& wanted) const {
        std::vector<int32_t> out;
        for (int32_t id : ids)
            if (std::find(wanted.begin(), wanted.end(), id) != wanted.end()) out.push_back(id);
        return out;
    }
};

// Success when what every visible child of the shell screen (scenario, campaign,
// multiplayer, load and save) draws stands inside the framed box of its lists, as that box's
// picture draws, or clear of the box's edge.
inline ::testing::AssertionResult clearOfTheTextBox(const vrk::ge::gui::VContainer& screen) {
    using vrk::ge::screens::ShellScreens;
    const test::Box box = test::DrawnPixels::of([](vrk::ge::gui::VRK2D& g) {
                              ShellScreens::drawImage(g, vrk::ge::id::ImageID::SCENARIO_TEXT_BOX,
                                                      ShellScreens::TEXT_BOX_X, ShellScreens::TEXT_BOX_Y);
                          }).bounds();
    if (box.w == 0) return ::testing::AssertionFailure() << "no text box";
    return test::clearOfTheEdge(box, screen.getComponents());
}

// The texts of the message boxes that the game's dialog manager shows.
inline std::vector<std::string> messageBoxTexts(const test::ScreenHarness& h) {
    std::vector<std::string> out;
    const auto dialogs = std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"));
    if (!dialogs) return out;
    for (const auto& c : dialogs->getComponents())
        if (auto* box = dynamic_cast<vrk::ge::gui::VMessageBox*>(c.get()))
            if (box->getAttribute(vrk::ge::gui::VComponent::VISIBLE)) out.push_back(box->getTextArea()->getText().value_or(""));
    return out;
}

// The game as a player starts it, on the main menu, with the game events that its screens
// send noted.
class ShellScreenTest : public ::testing::Test {
protected:
    explicit ShellScreenTest(std::vector<std::string> args = {"-name", "Ann"}) : h(std::move(args)) {}
    void SetUp() override {
        ASSERT_TRUE(h.startedUp());
        vrk::ge::Mgr::getEventMgr()->addInputGameEventProcessor(&spy);
        h.run(500);
        ASSERT_EQ(h.visibleScreen(), "MAIN");
    }
    void TearDown() override {
        if (vrk::ge::Mgr::getEventMgr()) vrk::ge::Mgr::getEventMgr()->removeInputGameEventProcessor(&spy);
    }

    // The screen of that ID (a button of the menu may have the same ID).
    static std::shared_ptr<vrk::ge::gui::VContainer> screen(const std::string& id) {
        return std::dynamic_pointer_cast<vrk::ge::gui::VContainer>(vrk::ge::Mgr::getResourceMgr()->getResource(id));
    }
    // A click on the child of that ID of the screen (several screens have a "START").
    bool clickOn(const std::string& screenId, const std::string& id) {
        const auto s = screen(screenId);
        const auto w = s ? s->getComponent(id) : nullptr;
        if (!w) {
            ADD_FAILURE() << "no " << id << " on " << screenId;
            return false;
        }
        h.click(w->getX() + w->getWidth() / 2, w->getY() + w->getHeight() / 2);
        return true;
    }
    // A click, then the passes that carry it out: the clock's pass that runs a selection of
    // the menu, and the event manager's next dispatch of the events sent.
    void choose(const std::string& screenId, const std::string& id) {
        ASSERT_TRUE(clickOn(screenId, id));
        h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
    }
    // The widget of that ID anywhere inside the container (several screens have a CANCEL).
    static std::shared_ptr<vrk::ge::gui::VComponent> inTree(const vrk::ge::gui::VContainer& c, const std::string& id) {
        return test::widgetIn(c, id);
    }
    // Whether the screen, else the widget, of that ID is shown.
    bool shown(const std::string& id) const {
        const std::shared_ptr<vrk::ge::gui::VComponent> w = screen(id) ? screen(id) : h.widget(id);
        return w && w->getAttribute(vrk::ge::gui::VComponent::VISIBLE);
    }

    test::ScreenHarness h;
    InputSpy spy;
};

}  // namespace shelltest
