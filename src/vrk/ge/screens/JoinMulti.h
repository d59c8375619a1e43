#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge {
class GameDescriptor;
class SessionMgr;
namespace event {
class SystemEvent;
}
namespace gui {
class VButton;
class VTextComponent;
}  // namespace gui
namespace util {
class StrTbl;
}
}  // namespace vrk::ge

namespace vrk::ge::screens {

// The join screen "JOIN GAME": the player joins a game hosted on another machine, either
// one found by a search of the local network ("FIND LOCAL"; up to MAX_ADDRESSES games on
// the radio buttons "JOIN 0" .. "JOIN 5", the selected one described in the information
// box) or one whose address is typed into "IP"; the radio buttons "RADIO ..." choose (value
// 1: the typed address; any other: the selected game). JOIN asks the network layer to
// connect (CONNECT_START) when the address has three dots; "CANCEL JOIN" abandons the
// attempt; CANCEL leaves for the main menu. The status line "ERROR" tells each step.
//
// Events: the screen talks to the network layer by the system events LAN_SEARCH_START,
// CONNECT_START and CANCEL_CONNECT and by the network manager's doClientQuit and reset;
// it hears GAME_INFO (a found game), LAN_SEARCH_SUCCEED (the search is over),
// CONNECT_SUCCEED (on to the pre-game room "MULTIPLAYER" when shown) and CONNECT_FAIL,
// whether it is shown or not. A found game's name is shown without control characters
// and cut to NAME_UNITS; a setting outside its range shows UNKNOWN.
//
// Threads: the root container hands the system events over on the clock thread, input
// comes through the display buffer; both under the graphics lock, as the drawing is. The
// screen takes no lock of its own.
class JoinMulti : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.JoinMulti")
    static constexpr const char* CNAME = "JoinMulti";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t MAX_ADDRESSES = 6;
    static constexpr const char* MULTIPLAYER = "MULTIPLAYER";
    static constexpr int32_t NAME_UNITS = 32;
    static constexpr const char* UNKNOWN = "?";

    // The container's rules, then the system events above; false.
    bool processEventFromParent(event::VRKEvent& e) override;
    // The container's rules first (true when they consumed it); then, for a COMPONENT_SELECT
    // while shown, the button's action. False.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The slot frames, the information box and, with a game selected, its record.
    void drawPostViewable(gui::VRK2D& g) override;
    // Search mode, no address, empty status line and address field, "CANCEL JOIN" disabled,
    // "RADIO 0" chosen, every game button empty.
    void doVisibleSetup() override;
    // A connection started without JOIN: the status line says so.
    virtual void commandLineStart();

    // Every game button empty ("Shell" EMPTY) and disabled; no game found or selected.
    void SetJoinButtonsToEmpty();
    // JOIN's test of an address: exactly three dots.
    static bool validIPAddress(std::string_view address);

    int32_t getNumberFound() const { return mNumberFound; }
    int32_t getCurrentIndex() const { return mCurrentIndex; }
    const std::shared_ptr<GameDescriptor>& getSelectedGame() const { return mGD; }
    bool isSearchMode() const { return mLocal; }

private:
    void addGame(const event::SystemEvent& e);
    void join();
    void chooseGame(const gui::VComponent* button);
    void setStatus(int32_t shellId);
    // "CANCEL JOIN" enabled or disabled, and redrawn.
    void enableCancelJoin(bool on);
    void sendSystemEvent(int32_t id, const std::optional<std::string>& text);
    std::string shell(int32_t id) const;
    void drawRecord(gui::VRK2D& g);

    SessionMgr* mSessionMgr = nullptr;
    bool mLocal = true;
    std::optional<std::string> mIPAddress;
    std::shared_ptr<util::StrTbl> mShellTbl;
    std::shared_ptr<gui::VButton> mCurrentJoin;
    std::shared_ptr<gui::VTextComponent> mErrorText;
    int32_t mCurrentIndex = 0;
    std::shared_ptr<GameDescriptor> mGD;
    int32_t mNumberFound = 0;
    std::array<std::shared_ptr<gui::VButton>, MAX_ADDRESSES> mButtonArray;
    std::array<std::shared_ptr<GameDescriptor>, MAX_ADDRESSES> mGDArray;
};

}  // namespace vrk::ge::screens
