/*
 * Keeps a table of waits keyed by machine and decides from it which pending seat may pass to
 * another machine. An entry opens in seated, is marked by expire and goes in arrived; seatToTake
 * reads only the marks, so a long wait costs nobody a seat until expire has run.
 */
#include "vrk/ge/net/WaitingMachines.h"

#include <set>

#include "platform/InetAddress.h"

namespace vrk::ge::net {

std::optional<std::string> WaitingMachines::machineOf(const std::string& universalName) {
    const std::optional<platform::InetAddress> host = platform::InetAddress::parse(universalName.substr(0, universalName.find(':')));
    if (!host) return std::nullopt;
    return host->toString();
}

void WaitingMachines::seated(const std::string& machine, int64_t now, const std::vector<std::string>& waiting) {
    // Keeps the running wait's start and its spent mark when the machine is seated again.
    if (mWaits.count(machine)) return;
    if (mWaits.size() >= MAX_MACHINES) {
        std::set<std::string> holding;
        for (const std::string& name : waiting)
            if (const std::optional<std::string> m = machineOf(name)) holding.insert(*m);
        auto first = mWaits.end();
        for (auto it = mWaits.begin(); it != mWaits.end(); ++it)
            if (!holding.count(it->first) && (first == mWaits.end() || it->second.since < first->second.since)) first = it;
        if (first != mWaits.end()) mWaits.erase(first);
    }
    mWaits[machine] = Wait{now, false};
}

void WaitingMachines::arrived(const std::string& machine) { mWaits.erase(machine); }

void WaitingMachines::expire(int64_t now, int64_t limit) {
    // The comparison is strict: with a limit of 30000, a wait begun at 1000 is unspent at 31000
    // and spent at 31001.
    for (auto& [machine, wait] : mWaits)
        if (now - wait.since > limit) wait.spent = true;
}

bool WaitingMachines::spent(const std::string& machine) const {
    const auto found = mWaits.find(machine);
    return found != mWaits.end() && found->second.spent;
}

std::optional<std::string> WaitingMachines::seatToTake(const std::string& machine, const std::vector<std::string>& waiting) const {
    // Without this, two machines that have both spent their time could keep taking the seat from
    // each other.
    if (spent(machine)) return std::nullopt;
    std::optional<std::string> taken;
    int64_t since = 0;
    for (const std::string& name : waiting) {
        const std::optional<std::string> holder = machineOf(name);
        if (!holder || *holder == machine || !spent(*holder)) continue;
        // An entry must exist here, since spent is true only for a machine found in the table.
        const int64_t holderSince = mWaits.at(*holder).since;
        if (!taken || holderSince < since) {
            taken = name;
            since = holderSince;
        }
    }
    return taken;
}

}  // namespace vrk::ge::net
