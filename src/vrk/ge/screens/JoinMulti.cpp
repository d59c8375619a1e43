/*
 * Runs the screen that picks a hosted game, found or typed in, and asks for a connection to it.
 * Found games arrive as GAME_INFO events and fill the buttons from index 0 up; mButtonArray and
 * mGDArray share that index, and mNumberFound is the first free one. join() turns the selection or
 * the typed text into a CONNECT_START event, and the outcome comes back later through
 * processEventFromParent. doVisibleSetup has to run before the rest, since it looks up the buttons
 * and the status line that the other methods work on.
 */
#include "vrk/ge/screens/JoinMulti.h"

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "platform/Exceptions.h"
#include "vrk/ge/GameDescriptor.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/screens/ContainerZero.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(JoinMulti);

using event::SystemEvent;
using event::UIEvent;
using id::ShellID;

namespace {

// Serves twice: as the whole ID of the button that connects, and as the start of the game buttons'
// IDs.
constexpr const char* GAME_BUTTON = "JOIN";
constexpr const char* RADIO = "RADIO";
constexpr const char* CANCEL_JOIN = "CANCEL JOIN";
constexpr const char* SEARCH_MODE_RADIO = "RADIO 0";
constexpr int32_t ADDRESS_MODE = 1;
// The frames of the game buttons, and of the three buttons at the bottom right.
constexpr int32_t SLOT_X = 80, SLOT_Y = 200, SLOT_STEP = 47;
constexpr int32_t FIND_SLOT_Y = 490;
// The record of the selected game: one line each, its label then its value.
constexpr int32_t RECORD_X = 292, RECORD_Y = 150, RECORD_STEP = 22;
// The values of a record's settings: scenarios 0 (the campaign) to 6; three lengths and
// difficulties; three strengths of the computer players and none.
constexpr int32_t SCENARIOS = 7, LENGTHS = 3, DIFFICULTIES = 3, AI_SETTINGS = 4;

// Index 3 gives "JOIN 3"; the space keeps these IDs apart from the plain "JOIN".
std::string gameButtonID(int32_t i) { return std::string(GAME_BUTTON) + " " + std::to_string(i); }

// The text of the entry first + value of a table when the value is one of count, else "?".
std::optional<std::string> entryOf(int32_t first, int32_t value, int32_t count,
                                   const std::function<std::optional<std::string>(int32_t)>& table) {
    // The value comes from another machine's record, so both ends are checked before it is added
    // to a table index. With a count of 7, the value 6 reads entry first + 6, while 7 and -1 give
    // "?".
    if (value < 0 || value >= count) return JoinMulti::UNKNOWN;
    return table(first + value);
}

}  // namespace

// The look-ups come before the reset because SetJoinButtonsToEmpty works on mButtonArray, and
// setStatus does nothing while mErrorText is null. A child that is absent or of another class
// leaves a null pointer, which the later uses test for.
void JoinMulti::doVisibleSetup() {
    VContainer::doVisibleSetup();
    mShellTbl = util::StrMgr::getTable("Shell");
    mSessionMgr = Mgr::getSessionMgr();
    for (int32_t i = MAX_ADDRESSES - 1; i >= 0; --i)
        mButtonArray[static_cast<size_t>(i)] = std::dynamic_pointer_cast<gui::VButton>(getComponent(gameButtonID(i)));
    mLocal = true;
    mIPAddress.reset();
    mErrorText = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("ERROR"));
    if (mErrorText) mErrorText->setText("");
    sendEventToChild("IP", UIEvent::SET_TEXT, std::string());
    sendEventToChild(CANCEL_JOIN, UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
    ShellScreens::select(*this, SEARCH_MODE_RADIO);
    SetJoinButtonsToEmpty();
}

// Texts, records, count and selection are reset together, because addGame takes mNumberFound as
// the free index of both arrays. It runs at each showing, when a search starts and when a search
// ends without a game.
void JoinMulti::SetJoinButtonsToEmpty() {
    const std::string empty = shell(ShellID::EMPTY);
    for (int32_t i = MAX_ADDRESSES - 1; i >= 0; --i) {
        const auto i_ = static_cast<size_t>(i);
        if (const auto& b = mButtonArray[i_]) {
            b->setMainText(empty);
            b->setSecondText(empty);
            // The help text holds a found game's full address, so an empty button has none.
            b->setHelpText(std::nullopt);
            b->setSize(0, 0);
            b->finish();
            b->setAttribute(ENABLED, false);
        }
        mGDArray[i_] = nullptr;
    }
    mNumberFound = 0;
    // Index 0 stays selected with no game behind it. join() notices this because 0 is not below an
    // mNumberFound of 0.
    mCurrentIndex = 0;
    mCurrentJoin = std::dynamic_pointer_cast<gui::VButton>(getComponent(gameButtonID(0)));
    if (mCurrentJoin && mCurrentJoin->getSelectedObjectIndex() >= 0)
        gui::DisplayBuffer::replaceSelectedObject(nullptr, mCurrentJoin->getSelectedObjectIndex());
    mGD = nullptr;
}

// Counts the dots and looks at nothing between them: a host name with three dots passes, a plain
// machine name does not.
bool JoinMulti::validIPAddress(std::string_view address) { return std::count(address.begin(), address.end(), '.') == 3; }

// Writes the status line and sends no event. doVisibleSetup empties that line, so the text shows
// only when this is called after it.
void JoinMulti::commandLineStart() { setStatus(ShellID::ERR_TRYING_TO_CONNECT); }

// Takes the network layer's answers. The container sees the event first, but its result is dropped
// and the method returns false on each path.
bool JoinMulti::processEventFromParent(event::VRKEvent& e) {
    VContainer::processEventFromParent(e);
    auto* system = dynamic_cast<SystemEvent*>(&e);
    if (!system) return false;
    gui::DisplayBuffer* display = getDisplayBuffer();
    // A standard exception from a handler ends here as a debug line instead of reaching the
    // sender; what the handler did before it stays done.
    try {
        switch (system->getID()) {
            case SystemEvent::CONNECT_SUCCEED:
                // Success and failure both end the wait cursor and give the mouse back, so neither
                // outcome leaves the player stuck in the waiting state.
                if (display) {
                    display->setWaitCursor(false);
                    display->resumeMouse();
                }
                // A hidden screen hears this event too, and must not pull the player away from the
                // screen that is showing.
                if (getAttribute(VISIBLE)) ShellScreens::switchTo(*this, MULTIPLAYER);
                break;
            case SystemEvent::CONNECT_FAIL:
                if (display) {
                    display->setWaitCursor(false);
                    display->resumeMouse();
                }
                setStatus(ShellID::ERR_CONNECT_FAILED);
                enableCancelJoin(false);
                if (net::NetworkMgr* n = Mgr::getNetworkMgr()) n->reset();
                break;
            case SystemEvent::LAN_SEARCH_SUCCEED:
                // The GAME_INFO events of this search have already raised the count, so the
                // closing event needs no payload of its own.
                if (mNumberFound > 0) {
                    setStatus(ShellID::ERR_SEARCHING_FOR_LAN_SUCCEED);
                } else {
                    setStatus(ShellID::ERR_NO_GAMES_AVAILABLE);
                    SetJoinButtonsToEmpty();
                }
                addUpdateRegion();
                break;
            case SystemEvent::GAME_INFO:
                addGame(*system);
                break;
            default:
                break;
        }
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "processEventFromParent() " + e.toString() + ": " + platform::describe(ex));
    }
    return false;
}

// Puts a found game on the next free button. The record comes from payload 0 and the address from
// the event's payload string; the same index then links the button to its record.
void JoinMulti::addGame(const SystemEvent& e) {
    const std::shared_ptr<GameDescriptor> record = e.hasPayload() ? e.getPayload(0).tryAs<GameDescriptor>() : nullptr;
    // A payload of another class is dropped without a message, and so is a seventh game once all
    // six buttons are taken.
    if (!record || mNumberFound >= MAX_ADDRESSES) return;
    const std::string where = e.getPayloadString().value_or("");
    // The full address, port included, identifies a game. One that is announced again is ignored
    // and keeps the record it came with first.
    for (int32_t i = 0; i < mNumberFound; ++i) {
        const auto& b = mButtonArray[static_cast<size_t>(i)];
        if (b && b->getHelpText() == where) return;
    }
    const auto& b = mButtonArray[static_cast<size_t>(mNumberFound)];
    if (!b) return;
    // Drops the port: "host:port" becomes "host". Without a colon, find() returns npos and
    // substr() keeps the whole text.
    const std::string host = where.substr(0, where.find(':'));
    b->setMainText(host);
    b->setSecondText(host);
    b->setHelpText(where);
    b->setSize(0, 0);
    b->finish();
    b->setAttribute(ENABLED, true);
    mGDArray[static_cast<size_t>(mNumberFound)] = record;
    // The first game found becomes the selection by itself, so JOIN works without a click.
    // mCurrentIndex is already 0 from the last reset.
    if (mNumberFound == 0) {
        mGD = record;
        mCurrentJoin = b;
        if (b->getSelectedObjectIndex() >= 0) gui::DisplayBuffer::replaceSelectedObject(b, b->getSelectedObjectIndex());
    }
    // Raised last, so that the early returns above leave this index free for the next game.
    ++mNumberFound;
    addUpdateRegion();
}

bool JoinMulti::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    const gui::VComponent* source = ShellScreens::selectedChild(*this, e);
    if (!source) return false;
    // The order of the tests matters: "JOIN" also begins with GAME_BUTTON, so the exact comparison
    // must come before the prefix one. "CANCEL" is compared whole and therefore does not catch
    // "CANCEL JOIN".
    const std::string id = source->getID().value_or("");
    if (id == "CANCEL") {
        if (net::NetworkMgr* n = Mgr::getNetworkMgr()) n->doClientQuit();
        ShellScreens::switchTo(*this, ShellScreens::MAIN);
    } else if (id == CANCEL_JOIN) {
        sendSystemEvent(SystemEvent::CANCEL_CONNECT, std::nullopt);
        setStatus(ShellID::ERR_CANCELLED_CONNECT);
        if (net::NetworkMgr* n = Mgr::getNetworkMgr()) n->doClientQuit();
        enableCancelJoin(false);
    } else if (id.starts_with(RADIO)) {
        // The mode follows the radio button's value, not the number in its ID: 1 makes mLocal
        // false, any other value makes it true.
        mLocal = source->getValue() != ADDRESS_MODE;
    } else if (id == "FIND LOCAL") {
        sendSystemEvent(SystemEvent::LAN_SEARCH_START, std::nullopt);
        setStatus(ShellID::ERR_SEARCHING_FOR_LAN);
        // Clears the games of the previous search, so that the new ones fill the buttons from
        // index 0 again.
        SetJoinButtonsToEmpty();
        addUpdateRegion();
    } else if (id == GAME_BUTTON) {
        join();
    } else if (id.starts_with(GAME_BUTTON)) {
        chooseGame(source);
    }
    return false;
}

// Picks the address by mode, checks it, then sends it. Each failed check writes its own status
// line and returns before "CANCEL JOIN" is enabled or an event is sent.
void JoinMulti::join() {
    if (mSessionMgr) mSessionMgr->setGameValid(true);
    if (mLocal) {
        // No game found, or none of those found chosen: the empty button's text is no
        // address to report as a bad one.
        if (!mCurrentJoin || mCurrentIndex < 0 || mCurrentIndex >= mNumberFound) {
            setStatus(ShellID::ERR_NO_IP_SELECTED);
            return;
        }
        // The second text is the host as addGame cut it, without the port; the full address stays
        // in the help text.
        mIPAddress = mCurrentJoin->getSecondText();
    } else {
        const auto field = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("IP"));
        // A missing field counts as empty text, which has no dots and so ends as an address that
        // is not valid.
        mIPAddress = field ? field->getText().value_or("") : "";
    }
    if (!validIPAddress(*mIPAddress)) {
        setStatus(ShellID::ERR_IP_ADDRESS_NOT_VALID);
        return;
    }
    // Status and button are set before the event goes out, so that an answer handled during the
    // send has the last word on both.
    setStatus(ShellID::ERR_TRYING_TO_CONNECT);
    enableCancelJoin(true);
    sendSystemEvent(SystemEvent::CONNECT_START, mIPAddress);
}

void JoinMulti::chooseGame(const gui::VComponent* button) {
    mCurrentJoin = std::dynamic_pointer_cast<gui::VButton>(getComponent(button->getID().value_or("")));
    // Stays -1 when the pressed button is not in mButtonArray, and join() then reports that no
    // game is selected.
    mCurrentIndex = -1;
    for (int32_t i = MAX_ADDRESSES - 1; i >= 0; --i) {
        if (mButtonArray[static_cast<size_t>(i)].get() == button) {
            // Index and record are taken from the same place, so the record drawn belongs to the
            // game that JOIN would use.
            mCurrentIndex = i;
            mGD = mGDArray[static_cast<size_t>(i)];
            break;
        }
    }
    addUpdateRegion();
}

void JoinMulti::setStatus(int32_t shellId) {
    if (!mErrorText) return;
    mErrorText->setText(shell(shellId));
    mErrorText->addUpdateRegion();
}

void JoinMulti::enableCancelJoin(bool on) {
    sendEventToChild(CANCEL_JOIN, on ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
    sendEventToChild(CANCEL_JOIN, UIEvent::REDRAW, -1);
}

// Without a text the event is made with no payload string. It is destroyed here whether or not
// there is an event manager to process it.
void JoinMulti::sendSystemEvent(int32_t id, const std::optional<std::string>& text) {
    auto e = text ? SystemEvent::create(id, *text) : SystemEvent::create(id);
    if (event::EventMgr* events = Mgr::getEventMgr()) events->processSystemEvent(e);
    e->destroy();
}

// Looks the table up again when doVisibleSetup has not stored it yet. A missing table or entry
// gives an empty string.
std::string JoinMulti::shell(int32_t id) const {
    const auto table = mShellTbl ? mShellTbl : util::StrMgr::getTable("Shell");
    return table ? table->get(id).value_or("") : "";
}

// The six frames step down by SLOT_STEP: i = 0 is drawn at y 200 and i = 5 at 200 + 47 * 5 = 435,
// above the separate one at 490.
void JoinMulti::drawPostViewable(gui::VRK2D& g) {
    for (int32_t i = 0; i < MAX_ADDRESSES; ++i)
        ShellScreens::drawImage(g, id::ImageID::SCENARIO_SMALL_SLOT, SLOT_X, SLOT_Y + SLOT_STEP * i);
    ShellScreens::drawImage(g, id::ImageID::SCENARIO_SMALL_SLOT, ShellScreens::START_SLOT_X, FIND_SLOT_Y);
    ShellScreens::drawSetUpFrames(g);
    if (mGD) drawRecord(g);
}

// Needs a non-null mGD, which drawPostViewable has tested. Without the font nothing is drawn.
void JoinMulti::drawRecord(gui::VRK2D& g) {
    gui::VRKFont* font = Mgr::getFontMgr() ? Mgr::getFontMgr()->get(id::FontID::DISORDER_18) : nullptr;
    if (!font) return;
    g.setFont(font);
    const auto fromShell = [this](int32_t id) -> std::optional<std::string> { return shell(id); };
    const auto fromDefault = [](int32_t id) { return util::StrMgr::get(id); };
    const GameDescriptor& r = *mGD;
    const std::array<std::pair<std::string, std::string>, 7> lines{{
        {shell(ShellID::NAME) + ": ", r.mName ? ContainerZero::displayName(*r.mName, NAME_UNITS) : "<\?\?\?>"},
        {shell(ShellID::MULTI_SCENARIO), entryOf(ShellID::SCENARIO_C, r.mScenario, SCENARIOS, fromShell).value_or("")},
        {shell(ShellID::MULTI_MAX_PLAYERS), std::to_string(r.mMaxPlayers)},
        {shell(ShellID::MULTI_CURR_PLAYERS), std::to_string(r.mCurrentPlayers)},
        {shell(ShellID::MULTI_GAME_LENGTH), entryOf(id::StringID::GL_SHORT, r.mLength, LENGTHS, fromDefault).value_or("")},
        {shell(ShellID::MULTI_DIFFICULTY), entryOf(id::StringID::EASY, r.mDifficulty, DIFFICULTIES, fromDefault).value_or("")},
        {shell(ShellID::MULTI_AI_SETTING), entryOf(id::StringID::NOVICE, r.mAISetting, AI_SETTINGS, fromDefault).value_or("")},
    }};
    // Seven lines, 22 apart, put the baselines at 150, 172 and so on down to 282.
    int32_t y = RECORD_Y;
    for (const auto& [label, value] : lines) {
        g.setColor(id::GameColor::get(id::GameColorID::SHELL_TEXT));
        g.drawString(label, RECORD_X, y);
        g.setColor(id::GameColor::get(id::GameColorID::WHITE));
        // The value starts where its label ends, so the label's width has to be measured in the
        // same font that draws it.
        g.drawString(value, RECORD_X + font->stringWidth(label), y);
        y += RECORD_STEP;
    }
}

}  // namespace vrk::ge::screens
