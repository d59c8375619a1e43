/*
 * Turns a host and port, given as text or as an address, into a new client session that the caller
 * owns. The shorter overloads fill in defaults and lead to the five-argument one, where the
 * session is constructed.
 */
#include "kqm/veltra/client/Client.h"

#include "kqm/veltra/client/ClientSessionImpl.h"
#include "kqm/veltra/comm/Constants.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Resolver.h"

namespace kqm::veltra::client {

std::unique_ptr<ClientSession> Client::createSession(const std::string& hostAndPort) {
    // The first colon splits the text: "alpha:7000" gives host "alpha" and port text "7000", while
    // any further colon stays in the port text.
    const size_t colon = hostAndPort.find(':');
    if (colon == std::string::npos) throw platform::NumberFormatException("no port in \"" + hostAndPort + "\"");
    const std::string portText = hostAndPort.substr(colon + 1);
    const std::optional<int32_t> port = platform::num::parseInt(portText);
    // The port is checked before the host is resolved, so a malformed one fails without a name
    // lookup.
    if (!port) throw platform::NumberFormatException("For input string: \"" + portText + "\"");
    return createSession(platform::Resolver::byName(hostAndPort.substr(0, colon)), *port);
}

std::unique_ptr<ClientSession> Client::createSession(const platform::InetAddress& host, int32_t port) {
    return createSession(host, port, 0, -1, comm::Constants::VAL_VISIBILITY_INFINITE);
}

std::unique_ptr<ClientSession> Client::createSession(const platform::InetAddress& host) {
    return createSession(host, -1, 0, -1, comm::Constants::VAL_VISIBILITY_INFINITE);
}

std::unique_ptr<ClientSession> Client::createSession(const platform::InetAddress& host, int32_t port, int32_t sprayCapacity,
                                                     int64_t latency, float visibilityRange) {
    return std::make_unique<ClientSessionImpl>(host, port, sprayCapacity, latency, visibilityRange);
}

}  // namespace kqm::veltra::client
