#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "vrk/ge/net/NetworkConstants.h"

namespace vrk::ge {
class GameDescriptor;
namespace io {
class SerialMgr;
}
}  // namespace vrk::ge

namespace vrk::ge::net {

// The LAN game finder's own UDP exchange, apart from the session framework. A joining machine
// sends a find datagram (the prefix and the game code, exactly FIND_PACKET_LENGTH bytes) to
// the find port of the broadcast address or of one host; a host answers each one with an
// info datagram to the info port of the sender's address: the prefix, then the lobby record
// with its type code, zero-filled to INFO_PACKET_LENGTH bytes.
class GameInfoMgr : public NetworkConstants {
public:
    static constexpr const char* CNAME = "GameInfoMgr";
    static constexpr int64_t SEARCH_TIME_MSEC = 4000;
    static constexpr int64_t CHECK_INTERVAL_MSEC = 500;
    static constexpr int32_t MODE_IDLE = 0;
    static constexpr int32_t MODE_LAN_BROADCAST = 1;
    static constexpr int32_t MODE_INFO_REQUEST = 2;
    // A host answers one source address at most this often in any second, so that forged
    // sources cannot turn it into a reflector.
    static constexpr int32_t MAX_ANSWERS_PER_SECOND = 4;

    using FindDatagram = std::array<uint8_t, FIND_PACKET_LENGTH>;
    using InfoDatagram = std::array<uint8_t, INFO_PACKET_LENGTH>;

    // The find datagram that every finder sends and compares received ones with.
    static FindDatagram findDatagram();
    // The index of the first differing byte, counted from the last down, of received bytes
    // that are not the find datagram; -1 for the find datagram. Only exactly
    // FIND_PACKET_LENGTH bytes can be one: a shorter or longer datagram differs at the last
    // byte.
    static int32_t findMismatch(std::span<const uint8_t> received);
    // The info datagram carrying the record, or none when the record does not write or does
    // not fit after the prefix.
    static std::optional<InfoDatagram> makeInfoDatagram(io::SerialMgr& serial, GameDescriptor& record);
    // True when the received bytes start with the prefix.
    static bool hasPrefix(std::span<const uint8_t> received);
    // The lobby record of received info bytes (only those that arrived, at most
    // INFO_PACKET_LENGTH), or null when they hold none.
    static std::shared_ptr<GameDescriptor> readInfoDatagram(io::SerialMgr& serial, std::span<const uint8_t> received);
};

}  // namespace vrk::ge::net
