#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

// What the machines of a networked game must hold alike, taken from the world that the
// registry serves (see WorldPair). Single-threaded; the world's log lines are the caller's.

using Bytes = std::vector<uint8_t>;

// What record gives while the game state holds only what every machine holds: without the
// scenario's settings that only the host loads (the seat limit, whether a rival plays), this
// machine's own skin and the names of the skins' holders that this machine knows.
Bytes asShared(const std::function<Bytes()>& record);

// Every game object of the registry in the order of its id, each with its id, class and
// record (links as ids), the counter of the shared id sequence, each seat's standing and the
// phase manager's record, the game state as asShared leaves it; without what is the
// machine's own: the player manager (this machine's seat) and the players' records, which
// each machine makes for itself under ids and names of its own, and the corporations'
// executive summaries and corporate histories, display records that order entry adds on the
// composing machine only and that no rule or computer player reads (each machine's save
// keeps its own).
Bytes worldDigest();

// The digest's parts, in its order: each with a label that names it ("object <id> <class>",
// "id counter", "seats", "phases") and its bytes; worldDigest is their bytes end to end. They
// tell where two machines' worlds first part.
struct WorldPart {
    std::string label;
    Bytes bytes;
};
std::vector<WorldPart> worldParts();

}  // namespace test
