/*
 * Keeps the multiplayer overlays in step with the game and handles a player's departure.
 * processEventFromParent locks the tree, lets the children have the event, then hands it to
 * startPhase, playerSubmit, showTimer, hideTimer or clientDisconnect. An INITIAL_PLACEMENT phase
 * must fill mPlayers before a later phase or submission can paint a square; clearSquares empties
 * it again. watchTimer and unwatchTimer change mTimer and mTimerWatch together, and the other
 * methods take a non-null mTimer to mean that a timer is on show. clearSquares locks the tree
 * inside callers that already hold the lock, so the lock has to be re-entrant.
 */
#include "vrk/ge/screens/ContainerZero.h"

#include <iostream>
#include <vector>

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/event/VRKEventConstants.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/Timer.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(ContainerZero);

using event::GameEvent;
using event::SystemEvent;
using gui::VComponent;
using gui::VTextComponent;

namespace {

constexpr const char* TIMER_ID = "TIMER";
constexpr const char* DIALOG_MGR_ID = "DIALOG MGR";

std::string squareID(int32_t i) { return "PLAYER" + std::to_string(i); }

// The colour goes by the player's skin, not by the index: the index is first turned into a skin
// and the skin into a colour.
const platform::Color& playerColour(int32_t player) { return id::GameColor::get(QLZState::get().getSkin(player)); }

// Without a session the game counts as single-player, which keeps startPhase and playerSubmit from
// running.
bool isSinglePlayer() {
    const SessionMgr* session = Mgr::getSessionMgr();
    return !session || session->getParameterBoolean("single_player");
}

// The departing player's name: the first payload object when it is a text, else the
// string payload; empty when the event carries neither.
std::string departingName(const SystemEvent& e) {
    const platform::Value first = e.getPayload();
    if (first.is(platform::Value::Kind::String)) return first.asString();
    return e.getPayloadString().value_or("");
}

}  // namespace

ContainerZero::~ContainerZero() = default;

bool ContainerZero::init() {
    if (!VContainer::init()) return false;
    mPlayers.fill(nullptr);
    mTimerText.reset();
    // A repeated init must also end an observation left from before, or the timer would go on
    // notifying a root that shows no timer.
    unwatchTimer();
    return true;
}

std::shared_ptr<VTextComponent> ContainerZero::getSquare(int32_t i) const {
    return i >= 0 && i < NUM_SQUARES ? mPlayers[static_cast<size_t>(i)] : nullptr;
}

// The cast gives null both for a missing child and for one that is not a text widget, so callers
// need a single check.
std::shared_ptr<VTextComponent> ContainerZero::timerText() const {
    return std::dynamic_pointer_cast<VTextComponent>(getComponent(TIMER_ID));
}

void ContainerZero::hideAndRedraw(VComponent& c) {
    // The area is marked while the widget is still visible, and the widget is hidden afterwards.
    c.addUpdateRegion();
    c.setVisible(false);
}

std::string ContainerZero::timeText(const util::Timer& timer) {
    const int32_t seconds = timer.getSecondsLeft();
    // Seconds below ten get a leading zero: 1 minute and 5 seconds give "1:05". This relies on
    // getSecondsLeft() being what is left over from the full minutes, not the whole time in
    // seconds.
    return std::to_string(timer.getMinutesLeft()) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds);
}

std::string ContainerZero::displayName(std::string_view name, int32_t maxUnits) {
    std::u16string kept;
    for (char16_t c : platform::str::toUtf16(name))
        if (c >= 0x20 && !(c >= 0x7F && c < 0xA0)) kept += c;
    if (static_cast<int32_t>(kept.size()) > maxUnits) {
        // A negative maxUnits counts as 0 and gives an empty name. With the limit of 32, a name
        // whose 32nd unit is the first half of a pair is cut to 31 units.
        size_t cut = static_cast<size_t>(std::max(maxUnits, 0));
        // Not between the two halves of a surrogate pair.
        if (cut > 0 && kept[cut - 1] >= 0xD800 && kept[cut - 1] <= 0xDBFF) --cut;
        kept.resize(cut);
    }
    return platform::str::fromUtf16(kept);
}

bool ContainerZero::processEventFromParent(event::VRKEvent& e) {
    auto lock = lockTree();
    VContainer::processEventFromParent(e);
    try {
        if (auto* game = dynamic_cast<GameEvent*>(&e)) {
            switch (game->getID()) {
                case GameEvent::START_PHASE:
                    // The timer cases below have no such test, so the timer is shown in
                    // single-player games too.
                    if (!isSinglePlayer()) startPhase(game->getPayloadInt());
                    break;
                case QLZRules::PLAYER_SUBMIT:
                    if (!isSinglePlayer() && mPlayers[0]) playerSubmit(game->getPayloadInt());
                    break;
                case QLZRules::SHOW_TIMER:
                    showTimer();
                    break;
                case QLZRules::HIDE_TIMER:
                    if (mTimer) hideTimer();
                    break;
                default:
                    break;
            }
        } else if (auto* system = dynamic_cast<SystemEvent*>(&e)) {
            if (system->getID() == SystemEvent::CLIENT_DISCONNECT) clientDisconnect(*system);
        }
    } catch (const std::exception& ex) {
        // A failure in the root's own reaction ends here in the log and does not reach the sender
        // of the event. The children's handling lies before the try and is not covered.
        VRK_DEBUG(CNAME, 0, "processEventFromParent() " + e.toString() + ": " + platform::describe(ex));
    }
    return false;
}

// Placement looks the squares up afresh, since clearSquares may have dropped them. TURN_PROCESSING
// returns early, so the colours that show who has submitted stay as they are during that phase.
void ContainerZero::startPhase(int32_t phase) {
    if (phase == QLZPhases::INITIAL_PLACEMENT)
        for (int32_t i = 0; i < NUM_SQUARES; ++i)
            mPlayers[static_cast<size_t>(i)] = std::dynamic_pointer_cast<VTextComponent>(getComponent(squareID(i)));
    else if (phase == QLZPhases::TURN_PROCESSING)
        return;
    // The first square stands for all six: while it is unknown, no square is painted.
    if (mPlayers[0]) recolourSquares();
}

void ContainerZero::recolourSquares() {
    const PlayerMgr* players = Mgr::getPlayerMgr();
    if (!players) throw platform::IllegalStateException("no player manager");
    SessionMgr* session = Mgr::getSessionMgr();
    const bool noSixthSeat = session && session->getParameterInt("scenario") == 2;
    // p runs over the players and k over the squares, so skipped players leave no gap. With four
    // players of whom player 1 is a zombie, squares 0, 1 and 2 get the values 0, 2 and 3, and
    // squares 3 to 5 are hidden.
    int32_t k = 0;
    for (int32_t p = 0; p < players->getNumPlayers() && k < NUM_SQUARES; ++p) {
        const Player* player = players->getPlayer(p);
        if (!player || player->mIsZombie || (noSixthSeat && p == 5)) continue;
        if (const auto& square = mPlayers[static_cast<size_t>(k)]) {
            square->setBorderColor(playerColour(p));
            // Black also wipes the fill that playerSubmit gave the square in an earlier phase.
            square->setBackgroundColor(id::GameColor::get(id::GameColorID::BLACK));
            square->setVisible(true);
            square->setValue(p);
            square->addUpdateRegion();
        }
        // The place is used up even when its widget is missing, so the players after it keep their
        // squares.
        ++k;
    }
    for (; k < NUM_SQUARES; ++k) {
        if (const auto& square = mPlayers[static_cast<size_t>(k)]) {
            hideAndRedraw(*square);
            // No submission can match -1, because playerSubmit turns negative players away.
            square->setValue(-1);
        }
    }
}

void ContainerZero::playerSubmit(int32_t player) {
    const PlayerMgr* players = Mgr::getPlayerMgr();
    if (player < 0 || !players) return;
    const int32_t n = std::min(players->getNumPlayers(), NUM_SQUARES);
    for (int32_t i = 0; i < n; ++i) {
        const auto& square = mPlayers[static_cast<size_t>(i)];
        // The square is found by its value, not its position: when player 1 is a zombie, player
        // 2's submission fills square 1.
        if (!square || square->getValue() != player) continue;
        square->setBackgroundColor(playerColour(player));
        square->addUpdateRegion();
    }
}

void ContainerZero::watchTimer() {
    auto rules = std::dynamic_pointer_cast<QLZRules>(Mgr::share(Mgr::getGameRules()));
    if (!rules) throw platform::IllegalStateException("no turn timer: the rules are not the game's own");
    util::Timer& timer = rules->getTimer();
    // The old observation must end before the new one begins. If it ended only at the assignment
    // below, its deleteObserver would remove the observer just added to the same timer.
    mTimerWatch.reset();
    // The class has two Observer bases, so the cast names the one that takes timer notices; the
    // removal must name the same one.
    timer.addObserver(static_cast<platform::Observer<util::Timer*>*>(this));
    // The share keeps the rules, and so the timer, until the observation ends.
    mTimerWatch = platform::Registration([rules, &timer, this] {
        timer.deleteObserver(static_cast<platform::Observer<util::Timer*>*>(this));
    });
    mTimer = &timer;
}

void ContainerZero::unwatchTimer() {
    // This may release the last share of the rules and the timer with them, so mTimer must not be
    // used after it and is cleared at once.
    mTimerWatch.reset();
    mTimer = nullptr;
}

void ContainerZero::showTimer() {
    try {
        // The observation comes first because it sets mTimer, which the text below reads.
        watchTimer();
        mTimerText = timerText();
        if (!mTimerText) throw platform::NullPointerException("no TIMER");
        mTimerText->setText(timeText(*mTimer));
        mTimerText->setVisible(true);
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, std::string("SHOW_TIMER ") + platform::describe(ex));
        std::cerr << util::Debug::getStackTrace(ex) << std::endl;
    }
}

void ContainerZero::hideTimer() {
    try {
        // Done before the widget is looked up, so the observation ends even when "TIMER" is
        // missing.
        unwatchTimer();
        mTimerText = timerText();
        if (!mTimerText) throw platform::NullPointerException("no TIMER");
        mTimerText->setText("");
        hideAndRedraw(*mTimerText);
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, std::string("HIDE_TIMER ") + platform::describe(ex));
    }
}

void ContainerZero::clientDisconnect(SystemEvent& e) {
    VRK_DEBUG(CNAME, 1, "processEvent() client_disconnect handler IN");
    // An event without a reason gets -1 and is turned away by the range check. That check matters
    // further down, where the reason is added to StringID::CLIENT_VOLUNTARY to choose the message.
    const int32_t reason = e.hasPayloadInt() ? e.getPayloadInt() : -1;
    if (reason < SystemEvent::CLIENT_VOLUNTARY || reason > SystemEvent::CREATOR_ERROR) {
        VRK_DEBUG(CNAME, 0, "processEvent() client_disconnect ignored: no reason " + std::to_string(reason));
        return;
    }
    const std::string name = departingName(e);
    const bool creatorLeft = reason == SystemEvent::CREATOR_VOLUNTARY || reason == SystemEvent::CREATOR_ERROR;
    auto dialogs = std::dynamic_pointer_cast<gui::DialogMgr>(getComponent(DIALOG_MGR_ID));
    // The open dialogs are closed before the departure box is added; the other way round the box
    // would be closed with them.
    if (creatorLeft && dialogs) dialogs->turnOffAllDialogs();

    const SessionMgr* session = Mgr::getSessionMgr();
    const bool isMe = session && session->getParameterString("name") == name;
    if (!isMe) {
        const std::string text =
            util::StrMgr::get(id::StringID::CLIENT_VOLUNTARY + reason, displayName(name)).value_or(displayName(name));
        auto box = std::make_shared<gui::VMessageBox>();
        if (dialogs && box->init(text)) {
            dialogs->add(box);
            dialogs->displayDialog(std::static_pointer_cast<VContainer>(self()), text, text);
        }
    } else {
        VRK_DEBUG(CNAME, 1, "processEvent() client_disconnect trapped message box for self");
    }

    if (creatorLeft) {
        auto cancel = GameEvent::create(QLZRules::CANCEL_GAME);
        cancel->addReceiver(event::VRKEventConstants::INTERNAL);
        if (event::EventMgr* events = Mgr::getEventMgr()) events->processGameEvent(cancel);
        cancel->destroy();
        if (auto mainMenu = getComponent("MAIN")) sendVisible(*mainMenu, this, true);
        if (auto game = getComponent("GAME")) sendVisible(*game, this, false);
    }
    // When another player leaves with reason 0 or 1, neither condition holds: the box appears and
    // the squares and the timer stay.
    if ((creatorLeft || isMe) && mTimer) clearSquares();
    if (creatorLeft)
        if (net::NetworkMgr* network = Mgr::getNetworkMgr()) network->doClientQuit();
    VRK_DEBUG(CNAME, 1, "processEvent() client_disconnect handler OUT");
}

void ContainerZero::bringToFront(VComponent* c) {
    auto lock = lockTree();
    std::vector<const VComponent*> top{c};
    std::vector<std::shared_ptr<VComponent>> overlays{getComponent(TIMER_ID)};
    for (int32_t i = 0; i < NUM_SQUARES; ++i) overlays.push_back(getComponent(squareID(i)));
    overlays.push_back(getComponent(DIALOG_MGR_ID));
    // A widget that is itself an overlay is already first in the list and must not be listed
    // twice.
    for (const auto& o : overlays)
        if (o && o.get() != c) top.push_back(o.get());
    liftToTop(top);
    if (c) c->addUpdateRegion();
    if (auto dialogs = overlays.back()) dialogs->addUpdateRegion();
}

void ContainerZero::update(platform::Observable<util::Timer*>& /*source*/, util::Timer* const& arg) {
    if (arg) return;  // the expiry notice
    auto lock = lockTree();
    // clearSquares may have run on another thread while this notice waited for the lock, so mTimer
    // is tested after locking.
    if (mTimer && mTimerText) mTimerText->setText(timeText(*mTimer));
}

void ContainerZero::update(platform::Observable<std::string>& /*source*/, const std::string& arg) {
    if (arg != SessionMgr::GAME_END) return;
    auto lock = lockTree();
    clearSquares();
    if (mDisplayBuffer)
        mDisplayBuffer->addUpdateRegion(0, 0, gui::DisplayBuffer::SCREEN_WIDTH, gui::DisplayBuffer::SCREEN_HEIGHT);
}

void ContainerZero::clearSquares() {
    auto lock = lockTree();
    for (int32_t i = 0; i < NUM_SQUARES; ++i) {
        // The squares are looked up by name rather than taken from mPlayers, so they are hidden
        // even if no placement phase ever found them.
        if (auto square = getComponent(squareID(i))) square->setVisible(false);
        mPlayers[static_cast<size_t>(i)].reset();
    }
    // The observation ends before the text is emptied, so that no later notice writes a time into
    // it.
    unwatchTimer();
    try {
        if (auto text = timerText()) {
            text->setText("");
            hideAndRedraw(*text);
        }
    } catch (const std::exception&) {
        // The timer's text stays as it was.
    }
}

}  // namespace vrk::ge::screens
