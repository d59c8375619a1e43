/*
 * Defines the event kind for session and connection changes: numeric ids, an internal-only default
 * route and factories for the optional payloads. Each factory that takes an id goes through the
 * base's helpers, which take a pooled or new event, reset it, set its sender and route, and then
 * fill in the id and the int, string or object. The constructor alone leaves the receiver mask
 * empty, so an event gets its route from create().
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vrk/ge/event/PooledEvent.h"

namespace vrk::ge::event {

// An event of the session and its connections. Internal by default (the input bit clear).
class SystemEvent : public PooledEvent<SystemEvent> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.event.SystemEvent")
    static constexpr const char* CNAME = "SystemEvent";
    static constexpr bool DB = false;

    // Ids travel as plain integers in the serialized event, so both ends must agree on them; a
    // changed value also has to change in the idName() table.
    static constexpr int32_t NO_OP = 0;
    static constexpr int32_t SERVER_AVAILABLE = 10;
    static constexpr int32_t PASSWORD_PREFS = 15;
    static constexpr int32_t CONNECT_REQUEST = 20;
    static constexpr int32_t CONNECT_REPLY = 30;
    static constexpr int32_t RECONNECT_REQUEST = 40;
    static constexpr int32_t RECONNECT_REPLY = 50;
    static constexpr int32_t ADD_PLAYER = 70;
    static constexpr int32_t REMOVE_PLAYER = 80;
    static constexpr int32_t SET_CREATOR_NAME = 90;
    static constexpr int32_t CLIENT_CONNECT = 100;
    static constexpr int32_t CLIENT_RECONNECT = 101;
    static constexpr int32_t CLIENT_DISCONNECT = 110;
    static constexpr int32_t CLIENT_QUIT = 111;
    static constexpr int32_t CANCEL_CONNECT = 112;
    static constexpr int32_t RECREATE_START = 120;
    static constexpr int32_t RECREATE_START_CREATOR = 121;
    static constexpr int32_t RECREATE_END = 130;
    static constexpr int32_t CONNECT_START = 150;
    static constexpr int32_t CONNECT_SUCCEED = 160;
    static constexpr int32_t CONNECT_FAIL = 170;
    static constexpr int32_t LAN_SEARCH_START = 180;
    static constexpr int32_t LAN_SEARCH_SUCCEED = 190;
    static constexpr int32_t LAN_SEARCH_FAIL = 200;
    static constexpr int32_t GAME_CANCELLED = 210;
    static constexpr int32_t GAME_INFO_REQUEST = 220;
    static constexpr int32_t GAME_INFO = 221;
    static constexpr int32_t SEND_UI_EVENT = 666;

    // Whether a client or the creator left of its own will or by an error (not event ids).
    static constexpr int32_t CLIENT_VOLUNTARY = 0;
    static constexpr int32_t CLIENT_ERROR = 1;
    static constexpr int32_t CREATOR_VOLUNTARY = 2;
    static constexpr int32_t CREATOR_ERROR = 3;

    // Internal only.
    static constexpr int32_t DEFAULT_ROUTE = PLAYER_MASK[INTERNAL];

    SystemEvent() : PooledEvent(io::VRKSerialTypes::SYSTEMEVENT) {}

    using PooledEvent::create;
    // The overloads from here on would hide the base's create() and its decoding variants; the
    // using line above keeps them callable.
    static std::shared_ptr<SystemEvent> create(int32_t id) { return createWithId(id); }
    static std::shared_ptr<SystemEvent> create(int32_t id, int32_t value) { return createWithInt(id, value); }
    static std::shared_ptr<SystemEvent> create(int32_t id, const std::string& s) { return createWithString(id, s); }
    // An exact match for string literals, so that they need no conversion to reach an overload. s
    // must not be null, since a std::string is built from it.
    static std::shared_ptr<SystemEvent> create(int32_t id, const char* s) {
        return createWithString(id, std::string(s));
    }
    // The object becomes the first entry of the payload vector, where getPayload(0) finds it.
    static std::shared_ptr<SystemEvent> create(int32_t id, const platform::Value& o) { return createWithObject(id, o); }

    std::string getIDName() const override;

    // The name of a system id ("UNKNOWN" for an id without one).
    static std::string idName(int32_t id);
};

}  // namespace vrk::ge::event
