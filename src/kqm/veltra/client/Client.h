#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kqm/veltra/client/ClientSession.h"
#include "platform/InetAddress.h"

namespace kqm::veltra::client {

// The framework's factory of client sessions. Each session comes with its backplane running
// and is not yet joined (ClientSession::connect).
class Client {
public:
    Client() = delete;

    // "host:port": the host by name or dotted address (platform::UnknownHostException), the
    // port in decimal (platform::NumberFormatException; also for a text without a colon).
    static std::unique_ptr<ClientSession> createSession(const std::string& hostAndPort);
    // Spray capacity 0, latency -1, visibility infinite.
    static std::unique_ptr<ClientSession> createSession(const platform::InetAddress& host, int32_t port);
    // The default command port as well.
    static std::unique_ptr<ClientSession> createSession(const platform::InetAddress& host);
    static std::unique_ptr<ClientSession> createSession(const platform::InetAddress& host, int32_t port, int32_t sprayCapacity,
                                                        int64_t latency, float visibilityRange);
};

}  // namespace kqm::veltra::client
