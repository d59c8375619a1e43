#pragma once

#include <array>
#include <cstdint>

namespace vrk::ge::event {

// The constants of the event model: the kinds, the receiver-mask bits and masks and the
// content-mask bits. Classes that work with events derive from it to name them unqualified.
class VRKEventConstants {
public:
    // The four event kinds.
    static constexpr int32_t SYSTEM = 0, GAME = 1, CHAT = 2, UI = 3;
    static constexpr int32_t EVENT_TYPES = 4;
    // The two event states (nothing reads them).
    static constexpr int32_t OBJECT = 0, SERIAL = 1;
    static constexpr int32_t EVENT_STATES = 2;

    // Receiver-mask bit numbers. Bits 0-24 name players; bit 25 is never set.
    static constexpr int32_t IMMEDIATE_SEND = 26;
    static constexpr int32_t ALL_PLAYERS = 27;
    static constexpr int32_t BROADCAST = 27;
    static constexpr int32_t CREATOR = 28;
    static constexpr int32_t INPUT = 29;
    static constexpr int32_t EXTERNAL = 30;
    static constexpr int32_t INTERNAL = 31;
    // Index of the route-flag entry of PLAYER_MASK.
    static constexpr int32_t ROUTE_FLAGS = 32;

    // Entry i is bit i (i = 0..31); entry 32 holds the route flags input, external, internal.
    static constexpr std::array<int32_t, 33> PLAYER_MASK = [] {
        std::array<int32_t, 33> m{};
        for (int i = 0; i < 32; ++i) m[i] = static_cast<int32_t>(uint32_t{1} << i);
        m[32] = static_cast<int32_t>(0xE0000000u);
        return m;
    }();

    static constexpr int32_t BROADCAST_MASK = PLAYER_MASK[BROADCAST] | PLAYER_MASK[EXTERNAL];  // 0x48000000
    static constexpr int32_t CREATOR_MASK = PLAYER_MASK[CREATOR];                              // 0x10000000
    static constexpr int32_t EXTERNAL_CREATOR_MASK = PLAYER_MASK[EXTERNAL] | CREATOR_MASK;     // 0x50000000
    static constexpr int32_t PLAYERS_BITS = 0x01FFFFFF;
    static constexpr int32_t ROUTE_BITS = static_cast<int32_t>(0xFE000000u);

    // Byte offsets kept for compatibility; they do not describe the serialized form.
    static constexpr int32_t ROUTE_BYTE_OFFSET = 8;
    static constexpr int32_t RECEIVER_BYTE_OFFSET = 8;
    static constexpr int32_t SENDER_BYTE_OFFSET = 12;
    static constexpr int32_t SIZE_BYTE_OFFSET = 4;

    static constexpr int32_t DEFAULT_RECEIVERS = 0;

    // Content-mask bits: which optional parts an event carries.
    static constexpr uint8_t TIMESTAMP_MASK = 0x80;
    static constexpr uint8_t PAYLOAD_OBJECT_MASK = 0x40;
    static constexpr uint8_t PAYLOAD_INT_MASK = 0x20;
    static constexpr uint8_t PAYLOAD_STRING_MASK = 0x10;
    static constexpr uint8_t CREATOR_EVENT_MASK = 0x08;

    // Bytes of the fixed head of the record: mask 4, sender 1, id 4, content mask 1.
    static constexpr int32_t BASE_SIZE = 10;

protected:
    ~VRKEventConstants() = default;
};

}  // namespace vrk::ge::event
