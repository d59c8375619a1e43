#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/Collections.h"
#include "vrk/ge/GameObjectImpl.h"

namespace vrk::ge {

// The spokes of one board tile: the directions (at most MAX_SPOKES) in which network line
// segments leave it. Every tile owns one; the market lays and lifts the segments.
//
// Direction codes name the step from this tile to its neighbour (x is the board's first
// index): NORTH (+1,-1), NE (+1,0), EAST (+1,+1), SE (0,+1), SOUTH (-1,+1), SW (-1,0),
// WEST (-1,-1), NW (0,-1). Seen from the other end a code d becomes ((d + 3) mod 8) + 1.
//
// Slots fill lowest first and a freed slot is reused, so slot order is not direction
// order; a code is stored at most once.
//
// Record (type code 1250): the id as int32, then the slot array as a byte-array value. A
// record whose array is not MAX_SPOKES direction codes is refused.
class Connection : public GameObjectImpl {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Connection")
    static constexpr const char* CNAME = "Connection";
    static constexpr int DEBUG_LEVEL = 1;

    static constexpr int8_t NO_CONN = 0;
    static constexpr int8_t NORTH = 1;
    static constexpr int8_t NE = 2;
    static constexpr int8_t EAST = 3;
    static constexpr int8_t SE = 4;
    static constexpr int8_t SOUTH = 5;
    static constexpr int8_t SW = 6;
    static constexpr int8_t WEST = 7;
    static constexpr int8_t NW = 8;
    static constexpr int8_t MAX_SPOKES = 4;

    // The spoke codes of a connection as they were when the list was made, in slot order;
    // later changes of the connection do not show in it.
    class ConnList {
    public:
        bool hasMoreElements() const { return mIndex < mNumElements; }
        // The next code; no value (and no advance) once the list is exhausted.
        std::optional<int8_t> nextElement();

    private:
        friend class Connection;
        int32_t mIndex = 0;
        int32_t mNumElements = 0;
        std::array<int8_t, MAX_SPOKES> mElements{};
    };

    // No spokes; not registered.
    Connection();

    // Registers the connection, then empties its slots.
    void init() override;
    // Every slot becomes NO_CONN.
    void reset();

    // Whether a slot holds d; for NO_CONN, whether a slot is empty.
    bool hasConnection(int8_t d) const;
    bool isFull() const;
    int32_t getNumSpokes() const;
    // Stores d in the lowest empty slot; true also when d is already there; false when
    // every slot is taken.
    bool addConnection(int8_t d);
    // Empties every slot holding d.
    void removeConnection(int8_t d);

    // The live slot array (board views draw from it), not a copy.
    const std::shared_ptr<platform::ByteArray>& getSpokesArray() const { return mSpokes; }
    ConnList getList() const;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;
    bool survivesReset() const override { return true; }

private:
    std::shared_ptr<platform::ByteArray> mSpokes;
};

}  // namespace vrk::ge
