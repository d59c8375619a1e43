#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vrk/ge/event/PooledEvent.h"

namespace vrk::ge::event {

// A chat message: id NO_OP with the text as string payload. Broadcast, external and
// internal by default.
class ChatEvent : public PooledEvent<ChatEvent> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.event.ChatEvent")
    static constexpr const char* CNAME = "ChatEvent";
    static constexpr bool DB = false;

    static constexpr int32_t NO_OP = 0;

    // Broadcast, external, internal.
    static constexpr int32_t DEFAULT_ROUTE = BROADCAST_MASK | PLAYER_MASK[INTERNAL];

    ChatEvent() : PooledEvent(io::VRKSerialTypes::CHATEVENT) {}

    using PooledEvent::create;
    static std::shared_ptr<ChatEvent> create(int32_t id) { return createWithId(id); }
    static std::shared_ptr<ChatEvent> create(int32_t id, const std::string& s) { return createWithString(id, s); }
    static std::shared_ptr<ChatEvent> create(int32_t id, const char* s) { return createWithString(id, std::string(s)); }
};

}  // namespace vrk::ge::event
