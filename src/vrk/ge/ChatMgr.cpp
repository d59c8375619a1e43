#include "vrk/ge/ChatMgr.h"

#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/EventMgr.h"

namespace vrk::ge {

ChatMgr::ChatMgr() = default;

ChatMgr::~ChatMgr() {
    if (mEventMgr && Mgr::getEventMgr() == mEventMgr) mEventMgr->removeChatEventProcessor(this);
}

void ChatMgr::init() {
    mEventMgr = Mgr::getEventMgr();
    if (mEventMgr) mEventMgr->addChatEventProcessor(this);
}

bool ChatMgr::processSystemEvent(const std::shared_ptr<event::SystemEvent>& /*e*/) { return true; }

bool ChatMgr::processGameEvent(const std::shared_ptr<event::GameEvent>& /*e*/) { return true; }

bool ChatMgr::processChatEvent(const std::shared_ptr<event::ChatEvent>& /*e*/) { return true; }

bool ChatMgr::processUIEvent(const std::shared_ptr<event::UIEvent>& /*e*/) { return true; }

bool ChatMgr::flushEvents() { return true; }

}  // namespace vrk::ge
