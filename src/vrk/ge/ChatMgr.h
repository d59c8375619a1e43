#pragma once

#include <cstdint>
#include <memory>

#include "platform/KeyListener.h"
#include "vrk/ge/event/EventProcessor.h"

namespace vrk::ge {

class SessionMgr;
namespace event {
class EventMgr;
}

// The chat manager: a chat-event processor of the event manager for the whole session. The
// registry makes it at start-up and calls init, which joins the chat processors. It takes
// every event without acting on it and sends nothing: sending is the chat panels' own (the
// game screen's "CHAT" and the bidding screen). As a key listener it drops every key.
class ChatMgr : public event::EventProcessor, public platform::KeyListener {
public:
    static constexpr const char* CNAME = "ChatMgr";
    static constexpr int32_t DEFAULT_CHAT_WIDTH = 400;
    static constexpr int32_t DEFAULT_CHAT_HEIGHT = 180;

    ChatMgr();
    // Leaves the registry's event manager when it is the one that init joined.
    ~ChatMgr() override;
    ChatMgr(const ChatMgr&) = delete;
    ChatMgr& operator=(const ChatMgr&) = delete;

    // Takes the registry's event and session managers and joins the chat-event processors.
    void init();

    // True; a failure is logged with its trace and gives false.
    bool processSystemEvent(const std::shared_ptr<event::SystemEvent>& e) override;
    bool processGameEvent(const std::shared_ptr<event::GameEvent>& e) override;
    // Reads the line and keeps nothing of it.
    bool processChatEvent(const std::shared_ptr<event::ChatEvent>& e) override;
    bool processUIEvent(const std::shared_ptr<event::UIEvent>& e) override;
    bool flushEvents() override;
    // Nothing: the manager sends no line.
    void sendChat() {}

    void keyTyped(const platform::KeyEvent& e) override {}
    void keyPressed(const platform::KeyEvent& e) override;
    void keyReleased(const platform::KeyEvent& e) override {}

    event::EventMgr* getEventMgr() const { return mEventMgr; }
    SessionMgr* getSessionMgr() const { return mSessionMgr; }

private:
    event::EventMgr* mEventMgr = nullptr;
    SessionMgr* mSessionMgr = nullptr;
};

}  // namespace vrk::ge
