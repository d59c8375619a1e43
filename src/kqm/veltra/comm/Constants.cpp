#include "kqm/veltra/comm/Constants.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "platform/Exceptions.h"
#include "platform/Resolver.h"

namespace kqm::veltra::comm {

namespace {
std::mutex& localHostLock() {
    static std::mutex lock;
    return lock;
}

std::optional<platform::InetAddress>& localHost() {
    static std::optional<platform::InetAddress> address;
    return address;
}

[[noreturn]] void unresolvableLocalHost() {
    std::cout << "Incomplete Network configuration:\n"
              << "Unable to resolve localhost. \n"
              << "Check your system 'hosts' file and network properties.\n"
              << std::flush;
    std::fflush(nullptr);
    // No exit handlers: other threads of the process may still be running.
    std::_Exit(127);
}
}  // namespace

platform::InetAddress Constants::LOCAL_HOST() {
    const std::lock_guard<std::mutex> held(localHostLock());
    std::optional<platform::InetAddress>& address = localHost();
    if (!address) {
        try {
            address = platform::Resolver::getLocalHost().address;
        } catch (const platform::UnknownHostException&) {
            unresolvableLocalHost();
        }
    }
    return *address;
}

void Constants::setLocalHost(std::optional<platform::InetAddress> address) {
    const std::lock_guard<std::mutex> held(localHostLock());
    localHost() = address;
}

}  // namespace kqm::veltra::comm
