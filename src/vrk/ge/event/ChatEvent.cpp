/*
 * Hands the serial manager the chat event's type codes, class name and factory while this unit's
 * static objects are initialised.
 */
#include "vrk/ge/event/ChatEvent.h"

#include "vrk/ge/io/SerialMgr.h"

namespace vrk::ge::event {

namespace {

const bool kChatEventRegistered =
    io::SerialMgr::registerRecord(io::VRKSerialTypes::CHATEVENT, io::VRKSerialTypes::CHATEVENT_ARRAY,
                                  ChatEvent::CLASS_NAME, [] { return platform::ObjectPtr(ChatEvent::create()); }, 448);

}  // namespace

}  // namespace vrk::ge::event
