/*
 * Connects the chat manager to the event manager at init and disconnects it on destruction; events
 * in between are accepted and have no effect. The system, game and chat handlers run one accessor
 * of the event inside guarded, so the answer is false only when that accessor throws a standard
 * exception.
 */
#include "vrk/ge/ChatMgr.h"

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

namespace {

// Runs the check of an event; a failure is logged with its trace and answers false.
template <class F>
bool guarded(const char* what, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& ex) {
        util::Debug::out(ChatMgr::CNAME, std::string(what) + " " + platform::describe(ex), 0);
        return false;
    }
}

}  // namespace

ChatMgr::ChatMgr() = default;

ChatMgr::~ChatMgr() {
    // Compares the stored pointer with the registry's current one before using it, so a manager
    // that the registry has since replaced or dropped is not called.
    if (mEventMgr && Mgr::getEventMgr() == mEventMgr) mEventMgr->removeChatEventProcessor(this);
}

void ChatMgr::init() {
    mEventMgr = Mgr::getEventMgr();
    mSessionMgr = Mgr::getSessionMgr();
    if (mEventMgr) mEventMgr->addChatEventProcessor(this);
}

bool ChatMgr::processSystemEvent(const std::shared_ptr<event::SystemEvent>& e) {
    // A null event skips the accessor and still answers true.
    return guarded("processSystemEvent()", [&] { if (e) e->getID(); });
}

bool ChatMgr::processGameEvent(const std::shared_ptr<event::GameEvent>& e) {
    return guarded("processGameEvent()", [&] { if (e) e->getID(); });
}

bool ChatMgr::processChatEvent(const std::shared_ptr<event::ChatEvent>& e) {
    return guarded("processChatEvent()", [&] { if (e) e->getPayloadString(); });
}

bool ChatMgr::processUIEvent(const std::shared_ptr<event::UIEvent>& /*e*/) { return true; }

bool ChatMgr::flushEvents() { return true; }

void ChatMgr::keyPressed(const platform::KeyEvent& e) { static_cast<void>(e.getKeyCode()); }

}  // namespace vrk::ge
