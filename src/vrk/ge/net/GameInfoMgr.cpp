#include "vrk/ge/net/GameInfoMgr.h"

#include <algorithm>
#include <vector>

#include "platform/Value.h"
#include "vrk/ge/GameDescriptor.h"
#include "vrk/ge/io/SerialMgr.h"

namespace vrk::ge::net {

GameInfoMgr::FindDatagram GameInfoMgr::findDatagram() {
    FindDatagram bytes{};
    std::copy(DATAGRAM_PREFIX.begin(), DATAGRAM_PREFIX.end(), bytes.begin());
    std::copy(GAME_CODE_BYTES.begin(), GAME_CODE_BYTES.end(), bytes.begin() + DATAGRAM_PREFIX_LENGTH);
    return bytes;
}

int32_t GameInfoMgr::findMismatch(std::span<const uint8_t> received) {
    static const FindDatagram pattern = findDatagram();
    if (received.size() != pattern.size()) return FIND_PACKET_LENGTH - 1;
    for (int32_t i = FIND_PACKET_LENGTH - 1; i >= 0; --i) {
        if (received[static_cast<size_t>(i)] != pattern[static_cast<size_t>(i)]) return i;
    }
    return -1;
}

std::optional<GameInfoMgr::InfoDatagram> GameInfoMgr::makeInfoDatagram(io::SerialMgr& serial, GameDescriptor& record) {
    const std::optional<std::vector<uint8_t>> bytes = serial.writeToByteArray(record);
    if (!bytes || bytes->size() > static_cast<size_t>(INFO_PACKET_LENGTH - DATAGRAM_PREFIX_LENGTH)) return std::nullopt;
    InfoDatagram datagram{};
    std::copy(DATAGRAM_PREFIX.begin(), DATAGRAM_PREFIX.end(), datagram.begin());
    std::copy(bytes->begin(), bytes->end(), datagram.begin() + DATAGRAM_PREFIX_LENGTH);
    return datagram;
}

bool GameInfoMgr::hasPrefix(std::span<const uint8_t> received) {
    return received.size() >= DATAGRAM_PREFIX.size() &&
           std::equal(DATAGRAM_PREFIX.begin(), DATAGRAM_PREFIX.end(), received.begin());
}

std::shared_ptr<GameDescriptor> GameInfoMgr::readInfoDatagram(io::SerialMgr& serial, std::span<const uint8_t> received) {
    if (!hasPrefix(received)) return nullptr;
    const size_t length = std::min(received.size(), static_cast<size_t>(INFO_PACKET_LENGTH));
    return serial
        .readFromByteArray(received.data() + DATAGRAM_PREFIX_LENGTH, length - DATAGRAM_PREFIX_LENGTH)
        .tryAs<GameDescriptor>();
}

}  // namespace vrk::ge::net
