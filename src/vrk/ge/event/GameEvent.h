#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vrk/ge/event/PooledEvent.h"

namespace vrk::ge::event {

// An event of the game: everything the rules act on and every answer of the rules. Made
// input and internal by default, so that a screen's action reaches the game manager.
// The ids 100 and up are the rules' own; their names are known here for the event's text.
class GameEvent : public PooledEvent<GameEvent> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.event.GameEvent")
    static constexpr const char* CNAME = "GameEvent";
    static constexpr bool DB = false;

    static constexpr int32_t NO_OP = 0;
    static constexpr int32_t START_GAME = 1;
    static constexpr int32_t END_GAME = 2;
    static constexpr int32_t START_ROUND = 3;
    static constexpr int32_t END_ROUND = 4;
    static constexpr int32_t START_PHASE = 5;
    static constexpr int32_t END_PHASE = 6;
    static constexpr int32_t GAME_SETUP = 7;
    static constexpr int32_t ADD_PLAYER = 8;
    static constexpr int32_t REMOVE_PLAYER = 9;
    static constexpr int32_t GAME_STARTED = 10;
    static constexpr int32_t PLAYER_STATUS = 11;
    static constexpr int32_t GAME_RESTORE = 12;
    static constexpr int32_t PLAYER_DISCONNECT = 13;
    static constexpr int32_t GAME_OVER = 14;
    static constexpr int32_t CREATE_GAME = 15;

    // Input and internal.
    static constexpr int32_t DEFAULT_ROUTE = PLAYER_MASK[INPUT] | PLAYER_MASK[INTERNAL];
    // The host's results of the order phase carry every seat's order set: six sets of up to
    // 21 orders of up to about 350 bytes each pass the 32000 bytes of the other kinds.
    static constexpr size_t MAX_PAYLOAD_SIZE = 64 * 1024;

    GameEvent() : PooledEvent(io::VRKSerialTypes::GAMEEVENT) {}

    using PooledEvent::create;
    static std::shared_ptr<GameEvent> create(int32_t id) { return createWithId(id); }
    static std::shared_ptr<GameEvent> create(int32_t id, int32_t value) { return createWithInt(id, value); }
    static std::shared_ptr<GameEvent> create(int32_t id, const std::string& s) { return createWithString(id, s); }
    static std::shared_ptr<GameEvent> create(int32_t id, const char* s) { return createWithString(id, std::string(s)); }
    static std::shared_ptr<GameEvent> create(int32_t id, const platform::Value& o) { return createWithObject(id, o); }

    // The base copy, then the other game event's phase id; ClassCastException when the
    // base copy succeeded from an event of another kind.
    bool copy(const io::Copyable& other) override;
    using VRKEvent::copy;
    std::string getIDName() const override;
    // The base text followed by "<phaseID: " phase id ">".
    std::string toString(int32_t n) const override;
    using VRKEvent::toString;
    // The base record followed by the phase id.
    void write(io::VRKDataOutputStream& out) override;
    void read(io::VRKDataInputStream& in) override;

    int32_t getPhaseId() const { return mPhaseId; }

    // The name of a game id ("UNKNOWN" for an id without one).
    static std::string idName(int32_t id);

private:
    // Survives reset; changed only by copy and read.
    int32_t mPhaseId = 0;
};

}  // namespace vrk::ge::event
