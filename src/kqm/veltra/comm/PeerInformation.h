#pragma once

#include <cstdint>
#include <string>

#include "platform/InetAddress.h"

namespace kqm::veltra::comm {

// The text by which a peer's UDP endpoint travels over the command link:
// "udp:" + dotted host address + ":" + UDP port + ":" + peer number, both in decimal
// ("udp:127.0.0.1:4000:3"). The server's own entry has peer number 0.
struct PeerInformation {
    platform::InetAddress host;
    int32_t port = 0;
    int32_t peerNumber = 0;

    // Reads a peer information string as a client does. The text must begin with "udp"
    // (IOException "Unable to match protocol for peer:  " + text otherwise); split at every
    // ":", the second field is the host, resolved by name or dotted address
    // (UnknownHostException), the third the port, 0 to 65535, and the fourth the peer number,
    // decimal int32s (NumberFormatException for a field missing, not a number or out of
    // range). Fields after the fourth are not read.
    static PeerInformation parse(const std::string& text);

    std::string toString() const;
};

}  // namespace kqm::veltra::comm
