/*
 * Looks up IPv4 addresses through the system's resolver and picks one to stand for this machine.
 * localHost passes the host name to lookup and turns to the list of network interfaces only when
 * that yields no address beyond loopback. A failed lookup is an empty list, not an exception, so
 * the interfaces are still tried after it.
 */
#include "platform/SystemResolver.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

std::vector<InetAddress> SystemResolver::lookup(const std::string& name) {
    std::vector<InetAddress> out;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo may list an address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return out;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(sockaddr_in)) continue;
        const InetAddress address(ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr));
        // Drops repeats but keeps the resolver's order, on which localHost's choice of the first
        // address depends.
        if (std::find(out.begin(), out.end(), address) == out.end()) out.push_back(address);
    }
    freeaddrinfo(found);
    return out;
}

std::optional<LocalHost> SystemResolver::localHost() {
    // The last byte is never offered to gethostname, so a name cut short still ends in zero.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return std::nullopt;
    const std::vector<InetAddress> named = lookup(name);
    for (const InetAddress& a : named)
        if (!a.isLoopback()) return LocalHost{name, a};
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) == 0) {
        std::optional<InetAddress> up;
        for (ifaddrs* i = interfaces; i && !up; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
                (i->ifa_flags & IFF_LOOPBACK))
                continue;
            up = InetAddress(ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr));
        }
        freeifaddrs(interfaces);
        if (up) return LocalHost{name, *up};
    }
    if (!named.empty()) return LocalHost{name, named.front()};
    return std::nullopt;
}

}  // namespace platform
