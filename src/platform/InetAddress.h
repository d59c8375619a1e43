#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An IPv4 host address, a plain value. Names become addresses only through the Resolver;
// this class parses dotted text and nothing else, so it never asks a name server.
class InetAddress {
public:
    // 0.0.0.0: the wildcard address of a bind.
    InetAddress() = default;
    // From the address in host byte order (127.0.0.1 is 0x7F000001).
    explicit constexpr InetAddress(uint32_t hostOrder) : mAddress(hostOrder) {}

    static constexpr InetAddress any() { return InetAddress(0); }
    static constexpr InetAddress loopback() { return InetAddress(0x7F000001u); }
    static constexpr InetAddress broadcast() { return InetAddress(0xFFFFFFFFu); }

    // Four decimal numbers 0-255 joined by dots ("192.168.0.7"); no value for any other
    // text (names, blanks, a fifth part, leading signs, numbers above 255).
    static std::optional<InetAddress> parse(std::string_view dotted);

    uint32_t toHostOrder() const { return mAddress; }
    // The dotted text, "127.0.0.1".
    std::string toString() const;
    // In 127.0.0.0/8.
    bool isLoopback() const { return (mAddress >> 24) == 127; }
    bool isAny() const { return mAddress == 0; }

    bool operator==(const InetAddress&) const = default;

private:
    uint32_t mAddress = 0;
};

}  // namespace platform
