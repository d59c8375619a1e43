#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/screens/ChatProcessor.h"

namespace vrk::ge {
class QLZState;
}
namespace vrk::ge::gui {
class ImageMgr;
class VDynamicScroll;
class VRK2D;
class VTextComponent;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

// The chat panel "CHAT" of the game screen in a multiplayer game: the lines received
// ("TEXT BOX"), an entry line ("CHAT ENTRY": Enter sends it to every player, the sender
// included) and the names of the human players still connected, in their colours
// ("PLAYER0" .. "PLAYER5"). The game screen opens and closes it and registers it as a
// chat-event processor when the game starts; a line that arrives while the panel is closed
// makes the chat button blink.
//
// Lines are shown as ChatLine makes them: a peer's line in the colour and under the name of
// the player its connection proves, without mark-up, at most ChatLine::MAX_UNITS long.
//
// Threads: lines arrive on the clock thread, keys and clicks through the display buffer;
// the list's own changes take the graphics lock. The panel takes no lock of its own.
class Chat : public gui::VContainer, public ChatProcessor {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.Chat")
    static constexpr const char* CNAME = "Chat";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t NUM_SLOTS = 6;

    Chat();
    ~Chat() override;

    using gui::VContainer::init;
    bool init() override;
    bool processEventFromParent(event::VRKEvent& e) override;
    // COMPONENT_ACTIVATE from "CHAT ENTRY" while shown sends the line.
    bool processEventFromChild(event::VRKEvent& e) override;
    void drawDefault(gui::VRK2D& g) override;
    // Binds the children, colours the entry and the list's scroll bar by the local skin,
    // joins the display buffer's permanent key listeners and fills the name slots.
    void doVisibleSetup() override;
    // While shown, typed keys (not with Ctrl or Alt) and released keys go to the entry.
    void keyTyped(const platform::KeyEvent& e) override;
    void keyReleased(const platform::KeyEvent& e) override;

    // A line added to the list; false. A failure is logged and the panel stays as it was.
    bool processChatEvent(const std::shared_ptr<event::ChatEvent>& e) override;
    // Sends the entry's text (trimmed; nothing when blank) and empties the entry.
    virtual void sendChat();

    int32_t getCount() const { return mCount; }
    int32_t getNumPlayers() const { return mNumPlayers; }

private:
    std::shared_ptr<gui::VTextComponent> entry() const;

    gui::ImageMgr* mImageMgr = nullptr;
    QLZState* mQLZState = nullptr;
    int32_t mPlayer = 0;
    int32_t mSkinID = 0;
    std::shared_ptr<gui::VDynamicScroll> mScroll;
    std::array<std::shared_ptr<gui::VTextComponent>, NUM_SLOTS> mPlayers{};
    int32_t mCount = 0;
    int32_t mNumPlayers = 0;
};

}  // namespace vrk::ge::screens
