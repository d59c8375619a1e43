#include "platform/Resolver.h"

#include "platform/Exceptions.h"
#include "platform/Installed.h"
#include "platform/SystemResolver.h"

namespace platform {

using InstalledResolver = Installed<Resolver, SystemResolver>;

std::shared_ptr<Resolver> Resolver::current() { return InstalledResolver::current(); }

std::shared_ptr<Resolver> Resolver::install(std::shared_ptr<Resolver> resolver) {
    return InstalledResolver::install(std::move(resolver));
}

InetAddress Resolver::byName(const std::string& host) {
    if (host.empty()) return InetAddress::loopback();
    if (std::optional<InetAddress> dotted = InetAddress::parse(host)) return *dotted;
    const std::vector<InetAddress> addresses = current()->lookup(host);
    if (addresses.empty()) throw UnknownHostException(host);
    return addresses.front();
}

LocalHost Resolver::getLocalHost() {
    if (std::optional<LocalHost> local = current()->localHost()) return *local;
    throw UnknownHostException("the local host");
}

}  // namespace platform
