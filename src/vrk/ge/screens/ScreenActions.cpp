/*
 * Helpers shared by the screens for reaching the game's managers, sending game events, pressing a
 * screen's own buttons and moving work onto the clock. Managers are looked up afresh at each call;
 * a missing one leads to a fallback or to no action, except in the game state's accessor, which
 * throws. Both event senders end in one routine that hands the event over and destroys it.
 */
#include "vrk/ge/screens/ScreenActions.h"

#include "platform/Exceptions.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/event/VRKEventConstants.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VStaticText.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::screens {

using event::GameEvent;
using event::UIEvent;

bool ScreenActions::isSinglePlayer() {
    const SessionMgr* session = Mgr::getSessionMgr();
    // No session counts as single player.
    return !session || session->getParameterBoolean("single_player");
}

bool ScreenActions::inValidGame(const char* screenTag) {
    const SessionMgr* session = Mgr::getSessionMgr();
    if (session && session->isGameValid()) return true;
    VRK_DEBUG(screenTag, 0, "*** got game event during invalid game ***");
    return false;
}

int32_t ScreenActions::myPlayerIndex() {
    const PlayerMgr* players = Mgr::getPlayerMgr();
    // Callers can't tell this fallback from a real index 0.
    return players ? players->getMyPlayerIndex() : 0;
}

QLZState& ScreenActions::state() {
    // The cast gives null both for no state and for a state of another type, so either one throws.
    auto* s = dynamic_cast<QLZState*>(Mgr::getGameState());
    if (!s) throw platform::IllegalStateException("no game state of the game's own rules");
    return *s;
}

namespace {

bool handToEventMgr(const std::shared_ptr<GameEvent>& e) {
    e->addReceiver(event::VRKEventConstants::INTERNAL);
    event::EventMgr* events = Mgr::getEventMgr();
    // The result is stored first because the event is destroyed before returning; false also
    // covers a missing event manager.
    const bool sent = events && events->processGameEvent(e);
    e->destroy();
    return sent;
}

}  // namespace

bool ScreenActions::sendGameEvent(int32_t id, const platform::Value& payload) {
    return handToEventMgr(GameEvent::create(id, payload));
}

bool ScreenActions::sendIntGameEvent(int32_t id, std::optional<int32_t> value) {
    // An empty value creates an event without a payload, which differs from one carrying 0.
    return handToEventMgr(value ? GameEvent::create(id, *value) : GameEvent::create(id));
}

void ScreenActions::showMessage(gui::VContainer& receiver, const std::string& text) {
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    auto dialogs = std::dynamic_pointer_cast<gui::DialogMgr>(resources ? resources->getResource("DIALOG MGR") : nullptr);
    if (!dialogs) {
        VRK_DEBUG(CNAME, 0, "showMessage(): no DIALOG MGR for \"" + text + "\"");
        return;
    }
    dialogs->displayMessageBoxOK(std::static_pointer_cast<gui::VContainer>(receiver.self()), text);
}

void ScreenActions::pressOwnButton(gui::VContainer& screen, std::string_view childID, int32_t value) {
    const std::shared_ptr<gui::VComponent> button = screen.getComponent(childID);
    if (!button) return;
    const std::shared_ptr<UIEvent> e = UIEvent::create(button.get(), UIEvent::COMPONENT_SELECT, value);
    // The screen handles the press directly, so its reaction has run by the time this method
    // returns. A missing button means no press at all.
    screen.processEventFromChild(*e);
    e->destroy();
}

void ScreenActions::setButtonText(gui::VContainer& screen, std::string_view id, const std::string& text) {
    auto button = std::dynamic_pointer_cast<gui::VButton>(screen.getComponent(id));
    if (!button) return;
    button->setMainText(text);
    button->addUpdateRegion();
}

void ScreenActions::cancelIfHostLeft(gui::VContainer& screen, event::VRKEvent& e) {
    auto* system = dynamic_cast<event::SystemEvent*>(&e);
    // The payload is read only once it is known to be an int. The comparison is strict: a code
    // equal to CLIENT_ERROR does not cancel, the next higher one does. Hidden screens ignore the
    // event.
    if (system && system->getID() == event::SystemEvent::CLIENT_DISCONNECT && screen.getAttribute(gui::VComponent::VISIBLE) &&
        system->hasPayloadInt() && system->getPayloadInt() > event::SystemEvent::CLIENT_ERROR)
        pressOwnButton(screen, "CANCEL");
}

void ScreenActions::runOnClock(gui::VComponent& widget, std::function<void()> work) {
    ClockMgr* clock = Mgr::getClockMgr();
    if (!clock) {
        // With no clock the work runs at once in the calling thread, still under the tree lock, so
        // callers must not count on it being deferred.
        auto lock = widget.lockTree();
        work();
        return;
    }
    // The queued task holds the widget weakly, so it doesn't prolong the widget's life, and the
    // work is dropped if the widget is gone by then. Only this widget is checked; other objects
    // that the work refers to must be kept alive by its own captures.
    std::weak_ptr<gui::VComponent> alive = widget.self();
    clock->post([alive, work = std::move(work)] {
        // Declared before the lock, so the widget is released only after the lock on its tree.
        const std::shared_ptr<gui::VComponent> w = alive.lock();
        if (!w) return;
        auto lock = w->lockTree();
        work();
    });
}

void ScreenActions::drawScenarioTitle(gui::VContainer& screen, gui::VRK2D& g) {
    auto label = std::dynamic_pointer_cast<gui::VStaticText>(screen.getComponent("TITLE"));
    gui::VRKFont* font = label ? label->getFont() : nullptr;
    const std::shared_ptr<util::StrTbl> shell = util::StrMgr::getTable("Shell");
    SessionMgr* session = Mgr::getSessionMgr();
    // A font implies a label, which is why the label is used below without a test of its own.
    if (!font || !shell || !session) return;
    const int32_t scenario = session->getParameterInt("scenario");
    // Scenario 0 stands for the campaign and passes; other numbers must be known scenarios, or no
    // title is drawn.
    if (scenario != 0 && !id::IdIndex::isScenario(scenario)) return;
    const std::optional<std::string> title =
        shell->get(scenario == 0 ? id::ShellID::CAMPAIGN : id::IdIndex::scenarioName(scenario));
    if (!title) return;
    // The title continues where the label's text ends: a label at 100 with text 60 wide puts it at
    // 160. The baseline ignores the label's own y; ascent 12 and descent 3 give 54.
    const int32_t x = label->getX() + font->stringWidth(label->getText().value_or(""));
    const int32_t y = font->getAscent() - font->getDescent() + 45;
    g.setFont(font);
    g.setColor(id::GameColor::get(id::GameColorID::BLACK));
    // The black shadow, two units right and down, must come first so that the orange text lies
    // over it.
    g.drawString(*title, x + 2, y + 2);
    g.setColor(id::GameColor::get(id::GameColorID::SHELL_ORANGE));
    g.drawString(*title, x, y);
}

}  // namespace vrk::ge::screens
