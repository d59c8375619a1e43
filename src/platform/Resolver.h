#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/InetAddress.h"

namespace platform {

// This machine as the resolver knows it: its host name and the address by which others on
// the network reach it.
struct LocalHost {
    std::string name;
    InetAddress address;
};

// The one place where host names become addresses and where this machine's own name and
// address come from. The process has one installed resolver, the system's (SystemResolver)
// until another is installed; tests install their own, so that no test asks a name server.
// Dotted text never reaches a resolver: byName parses it itself.
class Resolver {
public:
    virtual ~Resolver() = default;

    // The IPv4 addresses of a host name, the preferred first; empty when the name is unknown.
    // May block while a name server answers. Called from any thread.
    virtual std::vector<InetAddress> lookup(const std::string& name) = 0;
    // This machine's name and address; no value when they cannot be told.
    virtual std::optional<LocalHost> localHost() = 0;

    // The installed resolver.
    static std::shared_ptr<Resolver> current();
    // Installs a resolver for the whole process (null: the system's again) and returns the
    // one it replaces. A lookup running meanwhile finishes with the resolver it started with.
    static std::shared_ptr<Resolver> install(std::shared_ptr<Resolver> resolver);

    // Dotted text as that address; the empty text as the loopback address, as the original
    // runtime had it; any other text through the installed resolver, its first address.
    // UnknownHostException when it has none.
    static InetAddress byName(const std::string& host);
    // The installed resolver's local host; UnknownHostException when it has none.
    static LocalHost getLocalHost();
};

}  // namespace platform
