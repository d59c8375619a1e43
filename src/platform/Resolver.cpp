/*
 * Answers address questions through one process-wide resolver, created on first use and guarded by
 * a mutex. Callers copy the shared_ptr under the lock and use it after the lock is released, so a
 * slow lookup does not hold up install.
 */
#include "platform/Resolver.h"

#include <mutex>

#include "platform/Exceptions.h"
#include "platform/SystemResolver.h"

namespace platform {

namespace {
std::mutex& installedLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<Resolver>& installed() {
    static std::shared_ptr<Resolver> resolver = std::make_shared<SystemResolver>();
    return resolver;
}
}  // namespace

std::shared_ptr<Resolver> Resolver::current() {
    std::lock_guard<std::mutex> lock(installedLock());
    return installed();
}

std::shared_ptr<Resolver> Resolver::install(std::shared_ptr<Resolver> resolver) {
    if (!resolver) resolver = std::make_shared<SystemResolver>();
    std::lock_guard<std::mutex> lock(installedLock());
    // After the swap the parameter holds the previous resolver, which is then returned.
    installed().swap(resolver);
    return resolver;
}

InetAddress Resolver::byName(const std::string& host) {
    if (host.empty()) return InetAddress::loopback();
    if (std::optional<InetAddress> dotted = InetAddress::parse(host)) return *dotted;
    // The temporary shared_ptr lasts until this statement ends, so a resolver replaced during the
    // lookup stays alive until it has answered.
    const std::vector<InetAddress> addresses = current()->lookup(host);
    if (addresses.empty()) throw UnknownHostException(host);
    return addresses.front();
}

LocalHost Resolver::getLocalHost() {
    if (std::optional<LocalHost> local = current()->localHost()) return *local;
    throw UnknownHostException("the local host");
}

}  // namespace platform
