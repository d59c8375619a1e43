/*
 * Registers the system event record with the serializer and turns system ids into text for event
 * descriptions. The name table has an entry for each event id the class declares, so a new id
 * needs its name here too.
 */
#include "vrk/ge/event/SystemEvent.h"

#include <unordered_map>

#include "vrk/ge/io/SerialMgr.h"

namespace vrk::ge::event {

namespace {

// The factory hands out events through create(), so an event about to be decoded starts reset,
// with the default route standing until read() overwrites it.
const bool kSystemEventRegistered = io::SerialMgr::registerRecord(
    io::VRKSerialTypes::SYSTEMEVENT, io::VRKSerialTypes::SYSTEMEVENT_ARRAY, SystemEvent::CLASS_NAME,
    [] { return platform::ObjectPtr(SystemEvent::create()); }, 448);

}  // namespace

std::string SystemEvent::idName(int32_t id) {
    static const std::unordered_map<int32_t, const char*> kNames = {
        {0, "NO_OP"}, {10, "SERVER_AVAILABLE"}, {15, "PASSWORD_PREFS"}, {20, "CONNECT_REQUEST"},
        {30, "CONNECT_REPLY"}, {40, "RECONNECT_REQUEST"}, {50, "RECONNECT_REPLY"}, {70, "ADD_PLAYER"},
        {80, "REMOVE_PLAYER"}, {90, "SET_CREATOR_NAME"}, {100, "CLIENT_CONNECT"}, {101, "CLIENT_RECONNECT"},
        {110, "CLIENT_DISCONNECT"}, {111, "CLIENT_QUIT"}, {112, "CANCEL_CONNECT"}, {120, "RECREATE_START"},
        {121, "RECREATE_START_CREATOR"}, {130, "RECREATE_END"}, {150, "CONNECT_START"}, {160, "CONNECT_SUCCEED"},
        {170, "CONNECT_FAIL"}, {180, "LAN_SEARCH_START"}, {190, "LAN_SEARCH_SUCCEED"}, {200, "LAN_SEARCH_FAIL"},
        {210, "GAME_CANCELLED"}, {220, "GAME_INFO_REQUEST"}, {221, "GAME_INFO"}, {666, "SEND_UI_EVENT"},
    };
    // An unlisted id gets the fixed text: 101 gives CLIENT_RECONNECT, 102 gives UNKNOWN.
    auto it = kNames.find(id);
    return it == kNames.end() ? "UNKNOWN" : it->second;
}

std::string SystemEvent::getIDName() const {
    checkReadable();
    return idName(getID());
}

}  // namespace vrk::ge::event
