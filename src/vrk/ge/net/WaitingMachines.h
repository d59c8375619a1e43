#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vrk::ge::net {

// The machines (the host addresses of universal names) that have held a seat of the host's
// pending table without their player arriving, each with the time at which its first such
// seat was taken. A machine's wait runs on while it joins again, under any of its names, and
// while it holds no seat; only a player of its address arriving ends it (or clear), so that
// neither joining again nor leaving and joining again starts it anew. A machine that has
// waited longer than the join time has spent it (expire): a seat it holds then gives way to a
// join from a machine that has not (seatToTake). A player whose join is slow keeps its seat
// for the whole join time; two players behind one address each wait afresh, one after the
// other.
//
// At most MAX_MACHINES machines are remembered: a new one takes the place of the one that
// began to wait first among those that hold no seat.
//
// Not locked: the network manager keeps it with its pending table, under that table's lock.
class WaitingMachines {
public:
    static constexpr size_t MAX_MACHINES = 256;

    // The machine of a universal name: its host's address as text; none for a name whose
    // host is no address.
    static std::optional<std::string> machineOf(const std::string& universalName);

    // A seat was given to a join of the machine at the time (ms); its wait begins unless it
    // runs already. waiting: the names that hold seats now (the pending table's).
    void seated(const std::string& machine, int64_t now, const std::vector<std::string>& waiting);
    // A player of the machine arrived: its wait ends.
    void arrived(const std::string& machine);
    // The machines that have waited longer than the limit (ms) by now have spent their time.
    void expire(int64_t now, int64_t limit);
    bool spent(const std::string& machine) const;
    // Of the waiting names, the one whose seat a join from the machine may take when no seat
    // is free: the name of the machine that began to wait first among those that have spent
    // their time. None when the machine has spent its own time, or no seat may be taken.
    std::optional<std::string> seatToTake(const std::string& machine, const std::vector<std::string>& waiting) const;
    void clear() { mWaits.clear(); }
    size_t size() const { return mWaits.size(); }

private:
    struct Wait {
        int64_t since = 0;
        bool spent = false;
    };
    std::map<std::string, Wait> mWaits;
};

}  // namespace vrk::ge::net
