/*
 * Runs the room where players gather before a network game: the settings, the player list and the
 * chat. The settings live as session parameters; initComponents selects the buttons from them, and
 * a pressed button goes through pressSetting, which applies the choice and, where mGod is set,
 * sends it to the clients. A client checks such an event in replay and feeds it back through
 * processEventFromChild as a press of its own button. Local connects and disconnects lead to
 * refresh, which opens or closes START and the scenarios by player count. doVisibleSetup finds the
 * widgets that chat and description need and registers for chat events, doVisibleCleanup
 * unregisters.
 */
#include "vrk/ge/screens/Multiplayer.h"

#include "vrk/ge/screens/RoomSkins.h"

#include <algorithm>
#include <array>
#include <exception>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "platform/KeyEvent.h"
#include "platform/Strings.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VDynamicScroll.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/net/ClientDescriptor.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/screens/ChatLine.h"
#include "vrk/ge/screens/ContainerZero.h"
#include "vrk/ge/screens/ExecutiveSetup.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(Multiplayer);

using event::GameEvent;
using event::SystemEvent;
using event::UIEvent;
using gui::VComponent;

namespace {

// The settings groups: the buttons' ID prefix and how many buttons the group has. The
// scenario group stands first; the others in the order enableComponents takes them.
struct Group {
    const char* prefix;
    int32_t count;
};
// The count is also the bound for indexing SCENARIO_LIMITS in allowScenarios, so that table needs
// an entry for each button added here.
constexpr Group SCENARIOS{"SCENARIO", 6};
constexpr Group LENGTHS{"GL", 3};
constexpr Group AIS{"AI", 4};
constexpr Group DIFFICULTIES{"DIFFICULTY", 3};
// The scenario group has to stay at index 0: pressSetting recognises it by its address in this
// array.
constexpr std::array<Group, 4> SETTINGS{SCENARIOS, DIFFICULTIES, AIS, LENGTHS};

// Builds an ID from the prefix, a space and the number from 0, so the second length button is "GL
// 1".
std::string buttonID(const Group& g, int32_t n) { return std::string(g.prefix) + " " + std::to_string(n); }

// The group whose buttons the ID names ("AI 2" belongs to AI, "AIRPORT" to none).
const Group* groupOf(std::string_view id) {
    // Only the prefix and the space after it are compared; what follows is left to the callers, so
    // "AI 99" still yields the AI group. The result points into SETTINGS, which lets callers
    // compare groups by address.
    for (const Group& g : SETTINGS) {
        const std::string_view prefix(g.prefix);
        if (id.size() > prefix.size() && id.substr(0, prefix.size()) == prefix && id[prefix.size()] == ' ') return &g;
    }
    return nullptr;
}

// Payload of the selection that replay makes. It tells pressSetting that the host chose, so that a
// client stores the scenario although its mGod is false.
constexpr const char* FROM_SERVER = "FROM SERVER";

// Drawing, in screen pixels.
constexpr int32_t SLOT_X = 80, SLOT_Y = 200, SLOT_STEP = 47;
constexpr int32_t PLAYER_BOX_X = 289, PLAYER_BOX_Y = 128, PLAYER_BOX_W = 304, PLAYER_BOX_H = 102;
constexpr int32_t CHAT_BOX_X = 289, CHAT_BOX_Y = 236, CHAT_BOX_W = 304, CHAT_BOX_H = 294;
// Names run down the player box from y 143 in steps of 16: the sixth stands at 143 + 5 * 16 = 223,
// just above the lower edge at 128 + 102 = 230.
constexpr int32_t NAME_X = 296, NAME_Y = 143, NAME_STEP = 16;
constexpr int32_t BOX_OPACITY = 50;

}  // namespace

bool Multiplayer::init() {
    if (!VContainer::init()) return false;
    mShellTbl = util::StrMgr::getTable("Shell");
    return true;
}

bool Multiplayer::isHost() const { return mSessionMgr && mSessionMgr->isCreator(); }

// Decides who may change settings for the others and start the game: the creator, or a program
// whose session has a "server" parameter above 0. Without a session it is false. The result is
// kept in mGod, which doVisibleSetup and refresh renew.
bool Multiplayer::computeGod() const { return isHost() || (mSessionMgr && mSessionMgr->getParameterInt("server") > 0); }

// ---- Showing ----------------------------------------------------------------------------------

void Multiplayer::doVisibleSetup() {
    if (event::EventMgr* events = Mgr::getEventMgr()) events->addChatEventProcessor(this);
    mSessionMgr = Mgr::getSessionMgr();
    mChat = std::dynamic_pointer_cast<gui::VDynamicScroll>(getComponent("CHAT"));
    if (mChat) {
        // The list is emptied on each showing, so that lines from an earlier room do not reappear.
        mChat->removeAllScrollableComponents();
        mChat->setSlider1BorderColor(id::GameColor::get(id::GameColorID::SHELL_DARK_ORANGE));
        mChat->setSlider1Increment(CHAT_STEP);
    }
    mChatEntry = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("CHAT ENTRY"));
    if (mChatEntry) mChatEntry->setText(std::string());
    mTextBox = std::dynamic_pointer_cast<gui::VScrollableContainer>(getComponent("DESCRIPTION"));
    // The text component sits inside the scroll container, so it is looked up there and stays null
    // when the container is not found.
    mText = mTextBox ? std::dynamic_pointer_cast<gui::VTextComponent>(mTextBox->getInternalComponent("TEXT")) : nullptr;
    if (mTextBox && mText) {
        mTextBox->setSlider1BorderColor(id::GameColor::get(id::GameColorID::SHELL_DARK_ORANGE));
        mTextBox->setSlider1Increment(mText->getLineHeight());
    }
    // Must come before the description is set, because it reads mScenario from the session.
    initComponents();
    ShellScreens::describe(mTextBox.get(), mText.get(), id::IdIndex::scenarioDescription(mScenario), 0, true);
    enableComponents(isHost());
    mGod = computeGod();
    if (mGod) {
        // enableComponents may just have switched START on; it is switched off again here, and
        // refresh opens it once two players are in.
        sendEventToChild("START", UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
        sendEventToChild("START", UIEvent::SET_ATTRIBUTE_ON, VISIBLE);
        // The players already in (the host's own entry may be there before the room shows).
        allowScenarios(playerCount());
    }
    // The button toggles the info mode, so its state is reset together with the mode to keep the
    // two in step.
    if (auto info = getComponent("INFO_HISTORY")) info->setState(gui::VButton::STATE_NORMAL);
    setInfoMode(false);
    if (isHost()) {
        try {
            QLZState& state = ScreenActions::state();
            // The host takes its first preferred skin without asking and marks it as taken in the
            // game state. Joiners ask for theirs with GET_SKIN instead. If this fails, the room
            // still shows and mSkinID keeps its former value.
            const int32_t skin = mSessionMgr->getSkinPreferences()[0];
            state.setMySkin(skin);
            state.setSkinTaken(skin);
            mSkinID = skin;
        } catch (const std::exception& ex) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "doVisibleSetup(): the host's skin: " + platform::describe(ex));
        }
    }
    if (gui::DisplayBuffer* display = getDisplayBuffer()) {
        // Key events for the chat entry arrive through this registration; keyTyped and keyReleased
        // pass them on.
        display->addKBListenerKeep(std::dynamic_pointer_cast<VContainer>(self()));
        display->fadeIn();
    }
}

void Multiplayer::doVisibleCleanup() {
    // Counterpart of the registration in doVisibleSetup; a hidden room takes no more chat lines.
    if (event::EventMgr* events = Mgr::getEventMgr()) events->removeChatEventProcessor(this);
}

// ---- Settings ---------------------------------------------------------------------------------

void Multiplayer::initComponents() {
    if (!mSessionMgr) mSessionMgr = Mgr::getSessionMgr();
    if (!mSessionMgr) return;
    // Brings the buttons in line with the session's parameters. It runs at showing, after a change
    // in the player list, on a new skin and after a replayed setting, so a choice not stored in
    // the session is lost at the next call.
    const int32_t d = mSessionMgr->getParameterInt("difficulty");
    const int32_t a = mSessionMgr->getParameterInt("ai_setting");
    const int32_t g = mSessionMgr->getParameterInt("game_length");
    mScenario = mSessionMgr->getParameterInt("scenario");
    // Scenarios are stored from 1, and 0 counts as none chosen. The default is written back so
    // that the session and the screen agree.
    if (mScenario == 0) {
        mScenario = 1;
        mSessionMgr->putParameter("scenario", 1);
    }
    ShellScreens::select(*this, buttonID(LENGTHS, g));
    ShellScreens::select(*this, buttonID(AIS, a));
    // Stored scenarios count from 1 and buttons from 0: scenario 3 selects "SCENARIO 2".
    ShellScreens::select(*this, buttonID(SCENARIOS, mScenario - 1));
    // Comes after the length and AI selections, because it changes the state of the button it
    // finds selected in each of those groups.
    changeScenario(mScenario);
    ShellScreens::select(*this, buttonID(DIFFICULTIES, d));
}

void Multiplayer::enableComponents(bool on) {
    const int32_t id = on ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF;
    // The scenario buttons are left out; allowScenarios opens and closes them by player count.
    for (const Group& g : {LENGTHS, AIS, DIFFICULTIES})
        for (int32_t n = 0; n < g.count; ++n) sendEventToChild(buttonID(g, n), id, ENABLED);
    sendEventToChild("START", id, ENABLED);
}

void Multiplayer::allowScenarios(int32_t players) {
    auto lock = lockTree();
    for (int32_t n = 0; n < SCENARIOS.count; ++n) {
        // A limit of 0 or less means no limit, and a room exactly at the limit is still allowed:
        // with a limit of 4, four players keep the button open and the fifth closes it.
        const int32_t limit = SCENARIO_LIMITS[n];
        const bool closed = limit > 0 && players > limit;
        if (const auto button = getComponent(buttonID(SCENARIOS, n))) {
            button->setAttribute(ENABLED, !closed);
            button->addUpdateRegion();
        }
    }
}

std::shared_ptr<VComponent> Multiplayer::groupChoice(const char* firstID) const {
    const auto first = getComponent(firstID);
    // Any button of a group leads to its selected one through the shared selection index; a
    // negative index means the button belongs to no such group. The callers have to expect null.
    if (!first || first->getSelectedObjectIndex() < 0) return nullptr;
    return gui::DisplayBuffer::getSelectedObject(first->getSelectedObjectIndex());
}

void Multiplayer::setGroupEnabled(const char* prefix, int32_t count, bool on) {
    for (int32_t n = 0; n < count; ++n)
        sendEventToChild(std::string(prefix) + " " + std::to_string(n),
                         on ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
}

void Multiplayer::changeScenario(int32_t scenario) {
    auto lock = lockTree();
    const auto gl = groupChoice("GL 0");
    const auto ai = groupChoice("AI 0");
    // Scenario 5 fixes both the length and the computer players, 6 only the length.
    const bool lengthChosen = ShellScreens::allowsGameLength(scenario);
    const bool aiChosen = scenario != 5;
    // Only the look of the selected button changes here; the stored length and AI setting stay as
    // they are. For scenario 5 both buttons are released, for 6 only the length.
    if (gl) gl->setState(lengthChosen ? gui::VButton::STATE_PRESSED : gui::VButton::STATE_NORMAL);
    if (ai) ai->setState(aiChosen ? gui::VButton::STATE_PRESSED : gui::VButton::STATE_NORMAL);
    if (gl) gl->addUpdateRegion();
    if (ai) ai->addUpdateRegion();
    // Without mGod the two groups must not be enabled here, or a client could change settings that
    // the host decides.
    if (!mGod) return;
    setGroupEnabled(LENGTHS.prefix, LENGTHS.count, lengthChosen);
    setGroupEnabled(AIS.prefix, AIS.count, aiChosen);
}

void Multiplayer::pressSetting(const VComponent& button, const std::optional<std::string>& payload) {
    const std::string id = button.getID().value_or("");
    const Group* group = groupOf(id);
    const int32_t v = button.getValue();
    // The value is used as the choice rather than the number in the ID, so it is checked against
    // the group's size before anything is stored or sent.
    if (!group || v < 0 || v >= group->count) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "processEventFromChild(): " + id + " has no choice " + std::to_string(v));
        return;
    }
    if (group == &SETTINGS[0]) {
        const bool fromServer = payload == std::optional<std::string>(FROM_SERVER);
        // Button 2 stores scenario 3. A client that clicks a scenario itself skips this: it sees
        // the description and the effect on the other groups, but its session keeps the host's
        // choice.
        if ((mGod || fromServer) && mSessionMgr) mSessionMgr->putParameter("scenario", v + 1);
        ShellScreens::describe(mTextBox.get(), mText.get(), id::IdIndex::scenarioDescription(v + 1), 0, false);
        changeScenario(v + 1);
    } else {
        ShellScreens::storeChoice(id, v);
    }
    // A client without mGod sends nothing, so a replayed setting is not echoed back to the host.
    if (mGod) sendUIEventToClients(id, v);
    addUpdateRegion();
}

void Multiplayer::sendUIEventToClients(const std::string& id, int32_t value) {
    try {
        // The button ID travels as the string payload and the choice as the integer payload;
        // replay needs both. External and broadcast make the event go out to the other players
        // instead of staying local.
        auto e = SystemEvent::create(SystemEvent::SEND_UI_EVENT, id);
        e->setExternal();
        e->setBroadcast();
        e->setPayload(value);
        if (event::EventMgr* events = Mgr::getEventMgr()) events->processSystemEvent(e);
        e->destroy();
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "sendUIEventToClients(): " + platform::describe(ex));
    }
}

bool Multiplayer::isMirroredSetting(std::string_view id, int32_t value) {
    const Group* group = groupOf(id);
    if (!group || value < 0 || value >= group->count) return false;
    // The ID has to match the rebuilt one exactly, so number and value must agree: "GL 1" with 1
    // passes, while "GL 1" with 2, "GL 01" with 1 and "GL 3" with 3 are refused.
    return id == buttonID(*group, value);
}

void Multiplayer::replay(SystemEvent& e) {
    // Only a client takes the host's settings, and only those the host can have sent.
    if (isHost() || !getAttribute(VISIBLE)) return;
    const int32_t sender = e.getSenderPlayerNum();
    // The event must have come over the network and from the creator's seat, so that one client
    // cannot change the settings of another.
    if (!e.isFromPeer() || !mSessionMgr || !mSessionMgr->isCreatorIndex(sender)) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL,
                  "SEND_UI_EVENT from player #" + std::to_string(sender) + " refused: not the host's");
        return;
    }
    const std::string id = e.getPayloadString().value_or("");
    // A missing integer becomes -1, which isMirroredSetting refuses.
    const int32_t value = e.hasPayloadInt() ? e.getPayloadInt() : -1;
    if (!isMirroredSetting(id, value)) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL,
                  "SEND_UI_EVENT for \"" + ContainerZero::displayName(id) + "\" " + std::to_string(value) +
                      " refused: no such setting");
        return;
    }
    const auto button = getComponent(id);
    if (!button) return;
    // pressSetting reads the choice from the button, so the value has to be set before the
    // selection is processed.
    button->setValue(value);
    auto select = UIEvent::create(button.get(), UIEvent::COMPONENT_SELECT, FROM_SERVER);
    processEventFromChild(*select);
    select->destroy();
    // The replayed press stores the setting but does not select the button; this does, from the
    // session. "SCENARIO 2" with 2 is stored as scenario 3, which then selects "SCENARIO 2".
    initComponents();
    addUpdateRegion();
}

// ---- Events -----------------------------------------------------------------------------------

bool Multiplayer::processEventFromParent(event::VRKEvent& e) {
    if (!mSessionMgr) mSessionMgr = Mgr::getSessionMgr();
    try {
        if (auto* game = dynamic_cast<GameEvent*>(&e)) {
            auto lock = lockTree();
            // Outside a valid game the event ends here, reported as handled.
            if (!ScreenActions::inValidGame(CNAME)) return true;
            switch (game->getID()) {
                case GameEvent::GAME_STARTED:
                    // A hidden room has nothing to leave, and the executive set-up may be in use.
                    if (!getAttribute(VISIBLE)) return false;
                    sendVisible(*this, this, false);
                    if (auto exec = std::dynamic_pointer_cast<ExecutiveSetup>(
                            Mgr::getResourceMgr() ? Mgr::getResourceMgr()->getResource("EXECUTIVE SETUP") : nullptr))
                        exec->resetGameStuff();
                    return false;
                case QLZRules::GET_SKIN:
                    // Only the room that shows answers: the waiting room may hold the joiner.
                    if (isHost() && getAttribute(VISIBLE)) getSkin(*game);
                    // Reported as handled even when this room does not answer.
                    return true;
                case QLZRules::SET_SKIN: {
                    const int32_t skin = game->hasPayloadInt() ? game->getPayloadInt() : -1;
                    // The skin later picks the colour of chat lines, so a missing or out-of-range
                    // one is dropped and mSkinID stays.
                    if (skin < 0 || skin >= NUM_SKINS) return false;
                    mSkinID = skin;
                    initComponents();
                    addUpdateRegion();
                    return false;
                }
                default: return false;
            }
        }
        if (auto* system = dynamic_cast<SystemEvent*>(&e)) {
            auto lock = lockTree();
            switch (system->getID()) {
                case SystemEvent::CLIENT_CONNECT:
                case SystemEvent::CLIENT_RECONNECT:
                    // Only the program's own connection events count; the same event sent by a
                    // peer is ignored, as it is for disconnects below.
                    if (!system->isFromPeer()) refresh();
                    return false;
                case SystemEvent::CLIENT_DISCONNECT:
                    if (!system->isFromPeer()) clientDisconnect(*system);
                    return false;
                case SystemEvent::SEND_UI_EVENT: replay(*system); return false;
                default: return false;
            }
        }
    } catch (const std::exception& ex) {
        // An exception from a handler ends here, so one bad event does not reach the caller as a
        // failure.
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "processEventFromParent() " + e.toString() + ": " + platform::describe(ex));
        return false;
    }
    // Game and system events have returned by now; only other kinds go on to the container.
    return VContainer::processEventFromParent(e);
}

void Multiplayer::refresh() {
    const int32_t n = playerCount();
    mGod = computeGod();
    if (mGod) {
        // A network game needs at least two players. When one of two leaves, START closes again.
        sendEventToChild("START", n >= 2 ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
        allowScenarios(n);
    }
    initComponents();
    addUpdateRegion();
}

void Multiplayer::clientDisconnect(SystemEvent& e) {
    // A missing reason becomes -1 and is meant for the last branch, which only logs.
    const int32_t reason = e.hasPayloadInt() ? e.getPayloadInt() : -1;
    if (reason == SystemEvent::CLIENT_VOLUNTARY || reason == SystemEvent::CLIENT_ERROR) {
        // One client has left and the room stays open, so only the buttons that depend on the
        // player count are renewed.
        refresh();
    } else if (reason == SystemEvent::CREATOR_VOLUNTARY || reason == SystemEvent::CREATOR_ERROR) {
        // The host's own departure is its own doing: only a client leaves with it.
        if (!isHost()) ScreenActions::pressOwnButton(*this, "QUIT");
    } else {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "CLIENT_DISCONNECT ignored: no reason " + std::to_string(reason));
    }
}

void Multiplayer::getSkin(GameEvent& e) {
    const std::optional<std::string> name = e.getPayloadString();
    if (!name) return;
    // A false result means that no skin was left for the joiner; that is logged and the room goes
    // on.
    if (!RoomSkins::book(e))
        VRK_DEBUG(CNAME, 0,
                  "Exception in VCLimbo: GET_SKIN:  No skins left! (" + ContainerZero::displayName(*name) + ")");
}

bool Multiplayer::processEventFromChild(event::VRKEvent& e) {
    // The container goes first; what it handles is not looked at again.
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    const auto* source = dynamic_cast<const VComponent*>(ui->getSource());
    // Activating the chat entry sends its text. Activation of other components is ignored, since
    // buttons act on selection.
    if (ui->getID() == UIEvent::COMPONENT_ACTIVATE) {
        if (source && source->getID() == std::optional<std::string>("CHAT ENTRY")) sendChat();
        return false;
    }
    source = ShellScreens::selectedChild(*this, e);
    if (!source) return false;
    const std::string id = source->getID().value_or("");
    if (id == "QUIT") {
        quit();
    } else if (id == "START") {
        start();
    } else if (id == "INFO_HISTORY") {
        setInfoMode(!mInfoMode);
        addUpdateRegion();
    } else if (groupOf(id)) {
        // The payload is passed along because it tells a replayed press from a click.
        pressSetting(*source, ui->getPayloadString());
    }
    return false;
}

void Multiplayer::quit() {
    // The role is read before the screen is left, so that leaving cannot change which of the two
    // quit calls follows.
    const bool host = isHost();
    ShellScreens::cancelToMain(*this);
    if (net::NetworkMgr* network = Mgr::getNetworkMgr()) {
        if (host)
            network->doCreatorQuit();
        else
            network->doClientQuit();
    }
}

void Multiplayer::start() {
    // Checked here as well as by the disabled button, so a START press without mGod has no effect.
    if (!mGod) return;
    if (mSessionMgr) mSessionMgr->setGameStarted(true);
    ShellScreens::createAndStart(*this);
}

void Multiplayer::setInfoMode(bool info) {
    mInfoMode = info;
    // The description shares its place with the chat, so the two are switched in opposite
    // directions.
    const int32_t description = info ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF;
    const int32_t chat = info ? UIEvent::SET_ATTRIBUTE_OFF : UIEvent::SET_ATTRIBUTE_ON;
    sendEventToChild("DESCRIPTION", description, VISIBLE);
    sendEventToChild("CHAT", chat, VISIBLE);
    sendEventToChild("CHAT ENTRY", chat, VISIBLE);
    // Shown again, the box shows its scroll bar only when the description overflows it.
    if (info && mTextBox) {
        auto lock = lockTree();
        if (const auto bar = mTextBox->getSlider1()) bar->setVisible(mTextBox->calcRanges());
    }
}

// ---- Chat ---------------------------------------------------------------------------------------

void Multiplayer::keyTyped(const platform::KeyEvent& e) {
    if (e.isControlDown() || e.isAltDown() || !getAttribute(VISIBLE)) return;
    // In info mode the entry is hidden, and typing must not fill it unseen.
    if (!mChatEntry || !mChatEntry->getAttribute(VISIBLE)) return;
    if (!mChatEntry->getDrawCursor()) mChatEntry->setDrawCursor(true);
    mChatEntry->keyTyped(e);
}

void Multiplayer::keyReleased(const platform::KeyEvent& e) {
    if (getAttribute(VISIBLE) && mChatEntry && mChatEntry->getAttribute(VISIBLE)) mChatEntry->keyReleased(e);
}

void Multiplayer::sendChat() {
    try {
        auto lock = lockTree();
        if (!mChatEntry) return;
        // The entry is cleared only after the line was sent; a refused line stays there for the
        // player to change or send again.
        if (!ChatLine::send(mChatEntry->getText().value_or(""), mSkinID)) return;
        mChatEntry->setText(std::string());
        mChatEntry->addUpdateRegion();
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "sendChat(): " + platform::describe(ex));
    }
}

std::string Multiplayer::chatLine(const std::string& sender, const std::string& text) {
    // Name and text are each cut to their own limit, so that a long name cannot push out the text.
    return "[" + ContainerZero::displayName(sender, MAX_NAME_UNITS) + "] " +
           ContainerZero::displayName(text, MAX_CHAT_UNITS);
}

std::string Multiplayer::senderName(const event::ChatEvent& e) const {
    SessionMgr* session = mSessionMgr ? mSessionMgr : Mgr::getSessionMgr();
    if (!session) return "?";
    // A line from this program has no peer seat to look up, so the session's own name is used.
    if (!e.isFromPeer()) return session->getParameterString("name").value_or("");
    const int32_t seat = e.getSenderPlayerNum();
    // The seat is an index into the client table, which is held locked from the range check to the
    // reading of the name, so that it cannot shrink in between. An empty seat, a seat out of range
    // or a missing name gives "?".
    std::lock_guard<std::recursive_mutex> tables(session->getClientTableLock());
    const util::HashVector& clients = *session->getClientTable();
    if (seat < 0 || seat >= clients.size()) return "?";
    const auto record = clients.elementAt(seat).tryAs<net::ClientDescriptor>();
    return record ? record->getName().value_or("?") : "?";
}

bool Multiplayer::processChatEvent(const std::shared_ptr<event::ChatEvent>& e) {
    if (!e) return false;
    try {
        auto lock = lockTree();
        if (!mChat) return false;
        // Whatever name the line carries, it shows under the sender's proven one.
        const std::string text = chatLine(senderName(*e), ChatLine::spoken(*e));
        const int32_t skin = e->hasPayloadInt() ? e->getPayloadInt() : -1;
        // A valid skin number is used directly as the colour's ID, so a line appears in its
        // sender's colour; without one it takes the normal text colour.
        const int32_t colour = skin >= 0 && skin < NUM_SKINS ? skin : id::GameColorID::SHELL_TEXT;
        auto line = std::make_shared<gui::VTextComponent>();
        line->init();
        line->setInsets(0, 0, 0, 1);
        if (gui::FontMgr* fonts = Mgr::getFontMgr()) line->setFont(fonts->get(id::FontID::ARIAL_14));
        line->setTextColor(id::GameColor::get(colour));
        // The font has to be set before this, as the width is measured with it. The line is as
        // wide as its text plus 2 pixels, up to the list's width less the margin; longer text
        // grows in height through the style below. The lower bound of 1 keeps the size positive in
        // a very narrow list.
        const int32_t width = std::min(line->stringWidth(text) + 2, mChat->getWidth() - CHAT_LINE_MARGIN);
        line->setSize(std::max(width, 1), CHAT_LINE_HEIGHT);
        line->setStyle(gui::VTextComponent::NO_BACKGROUND | gui::VTextComponent::ADJUST_HEIGHT_TO_TEXT);
        line->setID("-");
        line->setText(text);
        mChat->listboxAdd(line);
        addUpdateRegion();
        return true;
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "processChatEvent() " + platform::describe(ex), 0);
        return false;
    }
}

// ---- Players ------------------------------------------------------------------------------------

std::vector<std::string> Multiplayer::playerNames() const {
    std::vector<std::string> names;
    SessionMgr* session = mSessionMgr ? mSessionMgr : Mgr::getSessionMgr();
    if (!session) return names;
    std::lock_guard<std::recursive_mutex> tables(session->getClientTableLock());
    const util::HashVector& clients = *session->getClientTable();
    for (int32_t i = 0; i < clients.size(); ++i) {
        const auto record = clients.elementAt(i).tryAs<net::ClientDescriptor>();
        // A seat without a descriptor or name gives an empty string rather than being skipped, so
        // an index in the result is the seat number.
        names.push_back(record ? record->getName().value_or("") : std::string());
    }
    return names;
}

int32_t Multiplayer::playerCount() const {
    SessionMgr* session = mSessionMgr ? mSessionMgr : Mgr::getSessionMgr();
    if (!session) return 0;
    std::lock_guard<std::recursive_mutex> tables(session->getClientTableLock());
    // Counts seats, including those without a descriptor, and so matches the length of
    // playerNames.
    return session->getClientTable()->size();
}

// ---- Drawing ------------------------------------------------------------------------------------

void Multiplayer::drawPostViewable(gui::VRK2D& g) {
    // Six slots at y 200, 247 and so on to 200 + 5 * 47 = 435, one behind each scenario button.
    for (int32_t i = 0; i < SCENARIOS.count; ++i)
        ShellScreens::drawImage(g, id::ImageID::SCENARIO_SMALL_SLOT, SLOT_X, SLOT_Y + SLOT_STEP * i);
    ShellScreens::drawImage(g, id::ImageID::SCENARIO_SMALL_SLOT, ShellScreens::START_SLOT_X,
                            ShellScreens::START_SLOT_Y);
    ShellScreens::drawImage(g, id::ImageID::SCENARIO_SMALL_SLOT, ShellScreens::START_SLOT_X, ShellScreens::BACK_SLOT_Y);
    ShellScreens::drawImage(g, id::ImageID::SCENARIO_TEXT_BOX, ShellScreens::TEXT_BOX_X, ShellScreens::TEXT_BOX_Y);
    // The player and chat boxes belong to the chat view; in info mode the description takes their
    // place.
    if (!mInfoMode) {
        g.setColor(id::GameColor::get(id::GameColorID::BLACK));
        g.setOpacity(BOX_OPACITY);
        g.fillRect(PLAYER_BOX_X, PLAYER_BOX_Y, PLAYER_BOX_W, PLAYER_BOX_H);
        g.fillRect(CHAT_BOX_X, CHAT_BOX_Y, CHAT_BOX_W, CHAT_BOX_H);
        // Back to full opacity before the frames and names are drawn, or they would be as faint as
        // the box background.
        g.setOpacity(100);
        g.setColor(id::GameColor::get(id::GameColorID::SHELL_ORANGE));
        g.drawRect(PLAYER_BOX_X, PLAYER_BOX_Y, PLAYER_BOX_W, PLAYER_BOX_H);
        g.drawRect(CHAT_BOX_X, CHAT_BOX_Y, CHAT_BOX_W, CHAT_BOX_H);
        gui::FontMgr* fonts = Mgr::getFontMgr();
        // Without the font the names are left out, while the boxes are still drawn.
        if (gui::VRKFont* font = fonts ? fonts->get(id::FontID::ARIAL_14) : nullptr) {
            g.setFont(font);
            const std::vector<std::string> names = playerNames();
            for (size_t i = 0; i < names.size(); ++i)
                g.drawString(ContainerZero::displayName(names[i], MAX_NAME_UNITS), NAME_X,
                             NAME_Y + NAME_STEP * static_cast<int32_t>(i));
        }
    }
    ScreenActions::drawScenarioTitle(*this, g);
}

}  // namespace vrk::ge::screens
