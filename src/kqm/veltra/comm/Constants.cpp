/*
 * Keeps one address for the whole process behind a mutex, either set from outside or resolved at
 * its first use.
 */
#include "kqm/veltra/comm/Constants.h"

#include <mutex>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Resolver.h"

namespace kqm::veltra::comm {

namespace {
// Made at the first call, so the lock exists even for a caller that runs during static
// initialization.
std::mutex& localHostLock() {
    static std::mutex lock;
    return lock;
}

std::optional<platform::InetAddress>& localHost() {
    static std::optional<platform::InetAddress> address;
    return address;
}

}  // namespace

platform::InetAddress Constants::LOCAL_HOST() {
    // Held through the resolver call too: threads that ask at the same time wait and share one
    // result.
    const std::lock_guard<std::mutex> held(localHostLock());
    std::optional<platform::InetAddress>& address = localHost();
    // A failure is not remembered: the next use asks again.
    if (!address) {
        try {
            address = platform::Resolver::getLocalHost().address;
        } catch (const platform::UnknownHostException& e) {
            throw platform::UnknownHostException(
                std::string("this machine's own address cannot be resolved; check the system's hosts file and network "
                            "settings (") +
                e.what() + ")");
        }
    }
    // The copy is made before the lock is released, so a later setLocalHost cannot change it.
    return *address;
}

void Constants::setLocalHost(std::optional<platform::InetAddress> address) {
    const std::lock_guard<std::mutex> held(localHostLock());
    localHost() = address;
}

}  // namespace kqm::veltra::comm
