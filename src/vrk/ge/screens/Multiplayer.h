#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/screens/ChatProcessor.h"

namespace vrk::ge {
class SessionMgr;
namespace event {
class GameEvent;
class SystemEvent;
}  // namespace event
namespace util {
class StrTbl;
}
}  // namespace vrk::ge
namespace vrk::ge::gui {
class VDynamicScroll;
class VScrollableContainer;
class VTextComponent;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

// The pre-game room "MULTIPLAYER": the host of a network game and the players who joined it
// meet here before the game starts. It lists the connected players (the session's client
// table, drawn over the background), carries a chat ("CHAT", a dynamic list, and the entry
// "CHAT ENTRY"), shows the game's settings, gives each joining player a skin on the host,
// and lets the host start the game; QUIT leaves it on every machine.
//
// Roles: the host is the session's creator; the controller (mGod) is the host or a machine
// whose "server" is above 0. The controller enables START (from two players on) and the
// scenario buttons that the number of players allows, and mirrors every settings change to
// the clients with SEND_UI_EVENT.
//
// Settings: four radio groups whose choices are the session's "scenario" ("SCENARIO n" for
// scenario n + 1), "difficulty" ("DIFFICULTY 0".."2"), "ai_setting" ("AI 0".."3") and
// "game_length" ("GL 0".."2"). They are shown from the session at every showing, arrival,
// departure, SET_SKIN and replay (initComponents).
//
// What another machine sends is taken with care:
//  - SEND_UI_EVENT is replayed only on a client, only when the network layer proved that the
//    host sent it, only while the room shows, and only for a settings button whose value is
//    the digit of its ID; anything else changes nothing.
//  - CLIENT_CONNECT, CLIENT_RECONNECT and CLIENT_DISCONNECT count only when this machine's
//    own network layer posted them; a departure of the host (reasons 2 and 3) makes a client
//    leave the room as QUIT does, and is ignored on the host.
//  - A chat line goes out in the chat's wire form (ChatLine: "[" + name + "] " + the
//    trimmed text, the skin as int payload); the receiver shows what was typed under the
//    name of the sender the network layer proved (its own session's name for a line of this
//    machine), whatever name the line carries, without control characters and cut to
//    MAX_CHAT_UNITS, in the skin colour the line carries (SHELL_TEXT for a skin outside 0..5).
//  - Names (players) are shown without control characters, cut to MAX_NAME_UNITS.
//  - A joiner's skin preferences are read to six entries and entries outside 0..5 skipped.
//
// Threads: game and system events arrive on the clock thread through the root, chat lines on
// the clock thread through the event manager's chat dispatch, clicks and keys through the
// display buffer. Each takes the display buffer's graphics lock while it changes the tree.
class Multiplayer : public gui::VContainer, public ChatProcessor {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.Multiplayer")
    static constexpr const char* CNAME = "Multiplayer";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;

    static constexpr int32_t NUM_SKINS = 6;
    // The longest chat text and player name shown, in 16-bit units.
    static constexpr int32_t MAX_CHAT_UNITS = 200;
    static constexpr int32_t MAX_NAME_UNITS = 32;
    // The chat list's step and the room between a line and the list's edge.
    static constexpr int32_t CHAT_STEP = 18;
    static constexpr int32_t CHAT_LINE_MARGIN = 20;
    static constexpr int32_t CHAT_LINE_HEIGHT = 16;

    // The most players for which each scenario button ("SCENARIO 0".."5") stays enabled;
    // 0 for no limit.
    static constexpr int32_t SCENARIO_LIMITS[] = {5, 5, 4, 0, 2, 0};

    using gui::VContainer::init;
    // The container's init, then the "Shell" table; false when either fails.
    bool init() override;
    // Game and system events broadcast by the root (see the class comment). True after a
    // game event in an invalid game and after GET_SKIN; false otherwise.
    bool processEventFromParent(event::VRKEvent& e) override;
    // The container's rules first (true when they took it); then COMPONENT_ACTIVATE of the
    // chat entry sends the line, and a COMPONENT_SELECT while shown QUIT, START,
    // INFO_HISTORY or a settings button. False.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The slots, the description's box, the player and chat boxes with the players' names
    // (in chat mode) and the scenario's title.
    void drawPostViewable(gui::VRK2D& g) override;
    // Each showing: chat registration, empty chat and entry, the settings from the session,
    // the buttons by role, START shown but disabled on the controller, chat mode, the host's
    // own skin booked, the room a kept key listener.
    void doVisibleSetup() override;
    void doVisibleCleanup() override;
    // While the room and its chat entry show, typed keys (not with Ctrl or Alt) and released
    // keys go to the entry.
    void keyTyped(const platform::KeyEvent& e) override;
    void keyReleased(const platform::KeyEvent& e) override;

    // Sends the entry's text (trimmed; nothing when blank) and empties the entry.
    virtual void sendChat();
    // Selects the stored settings' buttons (a stored scenario of 0 becomes 1).
    virtual void initComponents();
    // ENABLED on or off for the game-length, AI and difficulty buttons and START.
    virtual void enableComponents(bool on);
    // Adds the line to the chat list; false when it could not be shown.
    bool processChatEvent(const std::shared_ptr<event::ChatEvent>& e) override;

    // Enables each scenario button whose limit admits that many players.
    void allowScenarios(int32_t players);
    // Shows the game-length and AI groups as the scenario allows them; on the controller
    // also enables or disables them.
    void changeScenario(int32_t scenario);
    // true: the description instead of the chat.
    void setInfoMode(bool info);
    // One settings change to every client (SEND_UI_EVENT); a failure is dropped.
    void sendUIEventToClients(const std::string& id, int32_t value);

    bool isGod() const { return mGod; }
    bool isInfoMode() const { return mInfoMode; }
    int32_t getSkinID() const { return mSkinID; }

    // Whether SEND_UI_EVENT may name this button with this value: a settings button whose
    // value is the digit of its ID.
    static bool isMirroredSetting(std::string_view id, int32_t value);
    // The line to show for a chat text and the name of its sender.
    static std::string chatLine(const std::string& sender, const std::string& text);

private:
    void refresh();
    void getSkin(event::GameEvent& e);
    void clientDisconnect(event::SystemEvent& e);
    void replay(event::SystemEvent& e);
    void pressSetting(const gui::VComponent& button, const std::optional<std::string>& payload);
    void quit();
    void start();
    // The names of the client table's entries, in table order.
    std::vector<std::string> playerNames() const;
    int32_t playerCount() const;
    // The chat line's sender: this machine's "name" for its own line, else the name of the
    // client-table entry that the network layer proved.
    std::string senderName(const event::ChatEvent& e) const;
    // The button of the group's prefix held in that group's selected-object slot.
    std::shared_ptr<gui::VComponent> groupChoice(const char* firstID) const;
    void setGroupEnabled(const char* prefix, int32_t count, bool on);
    bool isHost() const;
    bool computeGod() const;

    std::shared_ptr<gui::VTextComponent> mText;
    std::shared_ptr<gui::VTextComponent> mChatEntry;
    std::shared_ptr<gui::VScrollableContainer> mTextBox;
    std::shared_ptr<gui::VDynamicScroll> mChat;
    SessionMgr* mSessionMgr = nullptr;
    bool mInfoMode = false;
    int32_t mSkinID = 0;
    int32_t mScenario = 1;
    bool mGod = false;
    std::shared_ptr<util::StrTbl> mShellTbl;
};

}  // namespace vrk::ge::screens
