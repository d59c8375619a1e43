/*
 * Fixes the numbers that announce the type of each value on the stream. They are part of the data
 * format, so changing or reusing one makes bytes written earlier decode as something else; new
 * types need unused numbers.
 */
#pragma once

#include <cstdint>

namespace vrk::ge::io {

// The engine's type codes. On the stream a code is a signed 16-bit value, high byte
// first, followed by the body that it announces. Codes 0-999 belong to the engine; every
// other code is handed to the installed plug-in (the game's codes are 1000-1999).
struct VRKSerialTypes {
    // VRKSerialMgr::getType returns this for a value whose exact type has no code.
    static constexpr int32_t UNKNOWN = 0;
    // An _ARRAY code is its base code plus 1, as in 1 and 2 here. From BOOLEAN to QUEUE the base
    // codes lie five apart: 1, 6, 11 and so on up to 91.
    static constexpr int32_t BOOLEAN = 1;
    static constexpr int32_t BOOLEAN_ARRAY = 2;
    // Base code plus 2; only BOOLEAN and BYTE have such a code.
    static constexpr int32_t BOOLEAN_ARRAY2 = 3;
    static constexpr int32_t CHARACTER = 6;
    static constexpr int32_t CHAR_ARRAY = 7;
    static constexpr int32_t BYTE = 11;
    static constexpr int32_t BYTE_ARRAY = 12;
    static constexpr int32_t BYTE_ARRAY2 = 13;
    static constexpr int32_t SHORT = 16;
    static constexpr int32_t SHORT_ARRAY = 17;
    static constexpr int32_t INT = 21;
    static constexpr int32_t INT_ARRAY = 22;
    static constexpr int32_t LONG = 26;
    static constexpr int32_t LONG_ARRAY = 27;
    static constexpr int32_t FLOAT = 31;
    static constexpr int32_t FLOAT_ARRAY = 32;
    static constexpr int32_t DOUBLE = 36;
    static constexpr int32_t DOUBLE_ARRAY = 37;
    static constexpr int32_t STRING = 41;
    static constexpr int32_t STRING_ARRAY = 42;
    static constexpr int32_t VECTOR = 46;
    static constexpr int32_t VECTOR_ARRAY = 47;
    static constexpr int32_t HASHTABLE = 51;
    static constexpr int32_t HASHTABLE_ARRAY = 52;
    static constexpr int32_t STACK = 56;
    static constexpr int32_t STACK_ARRAY = 57;
    static constexpr int32_t HASHVECTOR = 61;
    static constexpr int32_t HASHVECTOR_ARRAY = 62;
    static constexpr int32_t CLIENTDESCRIPTOR = 66;
    static constexpr int32_t CLIENTDESCRIPTOR_ARRAY = 67;
    static constexpr int32_t SYSTEMEVENT = 71;
    static constexpr int32_t SYSTEMEVENT_ARRAY = 72;
    static constexpr int32_t GAMEEVENT = 76;
    static constexpr int32_t GAMEEVENT_ARRAY = 77;
    static constexpr int32_t CHATEVENT = 81;
    static constexpr int32_t CHATEVENT_ARRAY = 82;
    static constexpr int32_t UIEVENT = 86;
    static constexpr int32_t UIEVENT_ARRAY = 87;
    static constexpr int32_t QUEUE = 91;
    static constexpr int32_t QUEUE_ARRAY = 92;
    // Breaks the step of five by following QUEUE_ARRAY directly.
    static constexpr int32_t VRKPOINT = 93;
    static constexpr int32_t VRKPOINT_ARRAY = 94;
    static constexpr int32_t GAMEDESCRIPTOR = 100;
    static constexpr int32_t GAMEDESCRIPTOR_ARRAY = 101;
    static constexpr int32_t PLAYER = 110;
    static constexpr int32_t PLAYER_ARRAY = 111;
    static constexpr int32_t AIPLAYER = 120;
    static constexpr int32_t AIPLAYER_ARRAY = 121;
    // This code and the three after it have no _ARRAY partner.
    static constexpr int32_t GAMEOBJMGR = 130;
    static constexpr int32_t PLAYERMGR = 140;
    static constexpr int32_t PHASEMGR = 150;
    static constexpr int32_t GAMEPHASES = 160;
    // The upper bound of the engine's range, not a type of its own; 1000 is the first code above
    // it that goes to the plug-in.
    static constexpr int32_t LAST_VRKSERIAL_TYPE = 999;
};

}  // namespace vrk::ge::io
