#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/screens/ChatProcessor.h"

namespace vrk::ge {
class SessionMgr;
}

namespace vrk::ge::screens {

// The waiting room, a plainer pre-game room that no screen switches to: a resource file
// that holds its tree makes it available under the tree's ID. It lists the connected
// players ("PLAYERS", one name a line, in the local player's skin colour), carries a plain
// chat ("CHAT", typed into "CHAT ENTRY"), offers START to the controlling machine (the host,
// or a machine whose "server" setting is above 0) from two players on, and CANCEL to all.
//
// While shown it acts on the game's GAME_STARTED (the executive set-up takes over), GET_SKIN
// (on the host: the skin booking of RoomSkins), SET_SKIN (the list's colour; a skin that is
// no player skin shows SHELL_TEXT), and the system's player arrivals and departures (the
// list rewritten) and GAME_CANCELLED (a message box "GAME CANCELLED" whose OK returns to
// "MAIN"). The chat lines it shows are ChatLine's: a peer's line carries the name of the
// player its connection proves, without mark-up or control characters.
//
// Threads: as every screen, handlers run on the clock thread (events, through the root
// container) and the input thread, under the graphics lock; no lock of its own.
class VCLimbo : public gui::VContainer, public ChatProcessor {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.VCLimbo")
    static constexpr const char* CNAME = "VCLimbo";
    static constexpr bool DB = true;
    static constexpr const char* CANCELLED_BOX = "GAME CANCELLED";
    static constexpr const char* CANCELLED_TEXT = "Creator cancelled game";

    // While shown, the events above: true when acted on (see the class comment; SET_SKIN and
    // a GET_SKIN that found no skin left give false). Hidden: false.
    bool processEventFromParent(event::VRKEvent& e) override;
    // The container's rules first (true is passed on); then CHAT ENTRY's activation and,
    // while shown, CANCEL, START and the cancelled-game box's OK. False.
    bool processEventFromChild(event::VRKEvent& e) override;
    // Chat registration; on the host its own skin booked from its first preference; on the
    // controller START shown and disabled.
    void doVisibleSetup() override;
    void doVisibleCleanup() override;

    // The chat event's line appended to "CHAT"; true (false when that failed, logged).
    bool processChatEvent(const std::shared_ptr<event::ChatEvent>& e) override;

    // "PLAYERS" rewritten from the session's client table: the number of names written.
    int32_t fillPlayerList();
    // The text of "CHAT ENTRY" as typed goes out when it is not empty; the entry empties.
    void sendChat();

private:
    bool isHost() const;
    bool isController() const;
    void setPlayersColor(int32_t skin);
    void leaveFor(const char* screen);

    SessionMgr* mSessionMgr = nullptr;
};

}  // namespace vrk::ge::screens
