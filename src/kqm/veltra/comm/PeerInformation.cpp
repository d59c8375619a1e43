/*
 * Turns a peer's endpoint text into its fields and back, checking the two numbers before the host
 * is looked up.
 */
#include "kqm/veltra/comm/PeerInformation.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Resolver.h"
#include "platform/Strings.h"

namespace kqm::veltra::comm {

namespace {
// Reads one field as a decimal int32. A field that is missing and one that does not parse both end
// in the same exception, which names the field and quotes the whole text.
int32_t number(const std::vector<std::string_view>& parts, size_t index, const char* what, const std::string& text) {
    const std::optional<int32_t> value = index < parts.size() ? platform::num::parseInt(parts[index]) : std::nullopt;
    if (!value) throw platform::NumberFormatException(std::string("no ") + what + " in peer information: " + text);
    return *value;
}
}  // namespace

PeerInformation PeerInformation::parse(const std::string& text) {
    if (!platform::str::startsWith(text, "udp"))
        throw platform::IOException("Unable to match protocol for peer:  " + text);
    const std::vector<std::string_view> parts = platform::str::split(text, ':');
    PeerInformation peer;
    peer.port = number(parts, 2, "port", text);
    if (peer.port < 0 || peer.port > 65535)
        throw platform::NumberFormatException("port out of range in peer information: " + text);
    peer.peerNumber = number(parts, 3, "peer number", text);
    // Field 1 is sure to exist, since fields 2 and 3 were found. Resolving last spares a lookup
    // for text with bad numbers.
    peer.host = platform::Resolver::byName(std::string(parts[1]));
    return peer;
}

std::string PeerInformation::toString() const {
    return "udp:" + host.toString() + ":" + std::to_string(port) + ":" + std::to_string(peerNumber);
}

}  // namespace kqm::veltra::comm
