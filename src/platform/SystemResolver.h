#pragma once

#include "platform/Resolver.h"

namespace platform {

// The system's name service (getaddrinfo, IPv4 only). This machine's address is the first
// address of its host name that is not a loopback address; when its name gives only
// loopback addresses (Debian maps it to 127.0.1.1), the first IPv4 address of a running
// interface other than the loopback; when there is none, the loopback address the name gave.
class SystemResolver : public Resolver {
public:
    std::vector<InetAddress> lookup(const std::string& name) override;
    std::optional<LocalHost> localHost() override;
};

}  // namespace platform
