/*
 * Converts IPv4 addresses between dotted text and a number in host byte order. parse makes one
 * pass, shifting each part in from the right; toString takes them out from the top.
 */
#include "platform/InetAddress.h"

namespace platform {

std::optional<InetAddress> InetAddress::parse(std::string_view dotted) {
    uint32_t address = 0;
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= dotted.size() || dotted[at] != '.') return std::nullopt;
            ++at;
        }
        const size_t start = at;
        uint32_t value = 0;
        // Stopping after three digits keeps value within 999; a fourth fails the test for a dot or
        // the end.
        while (at < dotted.size() && dotted[at] >= '0' && dotted[at] <= '9' && at - start < 3) {
            value = value * 10 + static_cast<uint32_t>(dotted[at] - '0');
            ++at;
        }
        if (at == start || value > 255) return std::nullopt;
        address = (address << 8) | value;
    }
    if (at != dotted.size()) return std::nullopt;
    return InetAddress(address);
}

std::string InetAddress::toString() const {
    return std::to_string(mAddress >> 24) + "." + std::to_string((mAddress >> 16) & 0xFF) + "." +
           std::to_string((mAddress >> 8) & 0xFF) + "." + std::to_string(mAddress & 0xFF);
}

}  // namespace platform
