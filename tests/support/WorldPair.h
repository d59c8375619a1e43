#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vrk/ge/Mgr.h"

namespace test {

// A host world and a client world in one process, side by side: two complete registries
// that Mgr serves in turn, joined by a loopback wire.
//
// Neither world runs a clock thread: tick() runs one pass of each world's clock in turn on
// the caller's thread, at a time of the pair's own that starts at the latest pass either
// clock made and advances by 100 ms a tick. The
// wire carries only serialized bytes of game and system events. What a world's event
// manager hands to the network is kept until deliver(), which hands it to the other world
// as its network layer would: decoded there with the origin that the connection proves
// (the sending world's seat, and whether that world hosts), whatever the bytes claim.
// Bytes addressed to other seats only (the computer seats on the host) reach no one.
//
// Besides the registry, each world keeps the process-wide creator event number of its own;
// serving a world swaps both in, and points the computer players' brain at the served
// world's game state. The rest of the computer players' statics (the driver's seat cursor,
// the placement templates) are shared by the two worlds.
//
// Every operation leaves the world it served served. Single-threaded.
class WorldPair {
public:
    using Bytes = std::vector<uint8_t>;
    enum Side { HOST = 0, CLIENT = 1 };
    enum Kind { SYSTEM, GAME };
    static constexpr int64_t TICK_MILLIS = 100;

    // build makes the side's world in the empty registry (create, init, the session); it
    // runs for the host, then for the client, which is then served. What the registry held
    // is set aside until the pair goes. A clock thread that build leaves running is stopped.
    // seat is the seat each side's connection proves.
    WorldPair(const std::function<void(Side)>& build, int32_t hostSeat, int32_t clientSeat);
    // Tears both worlds down, each while it is served, and gives the registry back what it
    // held before the pair was made.
    ~WorldPair();
    WorldPair(const WorldPair&) = delete;
    WorldPair& operator=(const WorldPair&) = delete;

    void serve(Side side);
    Side served() const { return mServed; }
    static Side other(Side side) { return side == HOST ? CLIENT : HOST; }
    int32_t seatOf(Side side) const;

    // One clock pass of the host's world, then of the client's, then deliver().
    void tick();
    // Hands what each world sent since the last delivery to the other, the host's first, in
    // the order sent; the receivers queue it for their next pass.
    void deliver();
    // Hands the bytes to the side as arriving over its wire from the other side: true when
    // its event manager queued an event decoded from them.
    bool receive(Side to, Kind kind, const Bytes& bytes);
    // What the side sent since the last delivery, taken off the wire undelivered.
    std::vector<Bytes> takeSent(Side from, Kind kind);
    // How many bytes were dropped for being addressed to no one on the other side.
    int droppedFor(Side to) const;

private:
    class Wire;
    struct World {
        vrk::ge::Mgr::Contents contents;
        int32_t creatorEventNumber = 0;
        std::unique_ptr<Wire> wire;
        int32_t seat = 0;
        int dropped = 0;
    };

    World& world(Side side) { return mWorlds[side == HOST ? 0 : 1]; }
    const World& world(Side side) const { return mWorlds[side == HOST ? 0 : 1]; }
    bool addressedTo(Side to, const Bytes& bytes) const;

    World mWorlds[2];
    Side mServed = HOST;
    // The world the caller's registry held, set aside while the pair lives.
    vrk::ge::Mgr::Contents mOutside;
    int32_t mOutsideCreatorEventNumber = 0;
    int64_t mNow = 0;
};

}  // namespace test
